/*
 * Shows message counts sent per day and per month, each on a DaySendPage that pairs a grid of
 * periods with a bar chart. Load asks SendStatistics for the rows, puts them in the grid's model,
 * sums them into the daily footer and then has BindChart redraw from the model's rows, so the
 * model must be filled first. Both pages share the window's one date filter, whose answer reloads
 * only the page whose button was pressed.
 */
#include "ui/history/TfDaySend.h"

#include "core/db/TDMData.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/TpSendedMsgDateFilter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// Distinct colours for neighbouring bars; a long list repeats them.
const QColor kBarColours[] = {
    QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0xe1, 0x57, 0x59),
    QColor(0x76, 0xb7, 0xb2), QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
    QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7), QColor(0x9c, 0x75, 0x5f),
    QColor(0xba, 0xb0, 0xac),
};

// Counts are shown without decimals: 12.0 prints as 12.
QString CountText(double count)
{
    return QString::number(count, 'f', 0);
}

} // namespace

DaySendPage::DaySendPage(StatisticsPeriod period, TpSendedMsgDateFilter& dateFilter,
                         QWidget* parent)
    : QWidget(parent)
    , m_period(period)
    , m_dateFilter(dateFilter)
{
    auto* layout = new QVBoxLayout(this);
    m_filter = new QPushButton(QStringLiteral("日期过滤"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_filter);
    top->addStretch();
    layout->addLayout(top);
    connect(m_filter, &QPushButton::clicked, this, &DaySendPage::DateFilterClick);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    m_model = new PeriodCountModel(this);
    m_grid = NewReadOnlyGrid(m_model, this);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 110);
    m_grid->setFixedWidth(240);
    left->addWidget(m_grid, 1);
    // Only the daily tab gets the footer, so m_footerSum stays null on the monthly tab and Load
    // has to check it.
    if (period == StatisticsPeriod::Day) {
        // The footer row under the grid: "合计" under the first column, the sum under the second.
        auto* footer = new QFrame(this);
        footer->setObjectName(QStringLiteral("DaySendFooter"));
        footer->setFrameShape(QFrame::StyledPanel);
        footer->setFixedWidth(240);
        auto* row = new QHBoxLayout(footer);
        row->setContentsMargins(6, 3, 6, 3);
        auto* caption = new QLabel(QStringLiteral("合计"), footer);
        caption->setFixedWidth(104);
        m_footerSum = new QLabel(footer);
        m_footerSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(caption);
        row->addWidget(m_footerSum, 1);
        left->addWidget(footer);
    }
    body->addLayout(left);

    m_chart = new QChart;
    m_chart->setTitle(QString());
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignLeft);
    m_chart->legend()->setVisible(true);
    QFont legendFont = m_chart->legend()->font();
    // Each legend line holds a period, a count and a share, so the legend font is shrunk to 90
    // percent.
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.9);
    m_chart->legend()->setFont(legendFont);
    m_chartView = new QChartView(m_chart, this);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    body->addWidget(m_chartView, 1);
    layout->addLayout(body, 1);
}

QString DaySendPage::LegendText(const PeriodCount& row, double total)
{
    // For example, 30 of 120 sent gives 25.0 and the text reads as the period, 30, then (25.0%); a
    // total of 0 gives a share of 0 instead of dividing by zero.
    const double share = total > 0 ? row.sendCount * 100.0 / total : 0;
    return QStringLiteral("%1 %2 (%3%)")
        .arg(row.senddate.trimmed(), CountText(row.sendCount),
             QString::number(share, 'f', 1));
}

void DaySendPage::Load(const std::optional<SendDateRange>& range)
{
    QString error;
    // With no range SendStatistics is asked for every period.
    const auto rows = SendStatistics(QSqlDatabase::database(TDMData::MainConnectionName(), false),
                                     m_period, range, &error);
    m_model->setRows(rows);
    if (m_footerSum)
        m_footerSum->setText(CountText(TotalCount(rows)));
    BindChart();
}

void DaySendPage::BindChart()
{
    // Everything from the previous load goes first, so repeated loads do not pile up series or
    // axes.
    m_chart->removeAllSeries();
    // removeAllSeries deletes the series, but removeAxis only hands an axis back.
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    const QVector<PeriodCount>& rows = m_model->rows();
    const double total = TotalCount(rows);
    // One bar per period, each a set of its own so that it has its own colour and its own
    // legend line; the value stands on top of the bar.
    auto* series = new QBarSeries;
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    // The bars share one category: a few bars stay slim instead of filling the chart.
    series->setBarWidth(std::min(0.9, 0.12 * rows.size()));
    double highest = 0;
    for (int i = 0; i < rows.size(); ++i) {
        auto* set = new QBarSet(LegendText(rows.at(i), total));
        set->append(rows.at(i).sendCount);
        // The ten colours cycle: the eleventh period gets the first colour again.
        set->setColor(kBarColours[i % std::size(kBarColours)]);
        set->setBorderColor(set->color());
        set->setLabelColor(Qt::black);
        series->append(set);
        highest = std::max(highest, rows.at(i).sendCount);
    }
    m_chart->addSeries(series);
    auto* category = new QBarCategoryAxis;
    // A single blank category holds every bar, matching the one value each set carries.
    category->append(QStringLiteral(" "));
    category->setVisible(false);
    auto* values = new QValueAxis;
    // Room above the tallest bar for its value; the axis itself is not drawn.
    values->setRange(0, highest > 0 ? highest * 1.15 : 1);
    values->setVisible(false);
    m_chart->addAxis(category, Qt::AlignBottom);
    m_chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(category);
    series->attachAxis(values);
}

void DaySendPage::DateFilterClick()
{
    // When AskRange yields no value the page stays as it is.
    if (const auto range = m_dateFilter.AskRange())
        Load(range);
}

TfDaySend::TfDaySend(const Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfDaySend"));
    setWindowTitle(QStringLiteral("发送统计"));
    // One filter, owned by the window, serves both pages through the reference each page keeps.
    m_dateFilter = new TpSendedMsgDateFilter(clock, this);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_daily = new DaySendPage(StatisticsPeriod::Day, *m_dateFilter, m_tabs);
    m_monthly = new DaySendPage(StatisticsPeriod::Month, *m_dateFilter, m_tabs);
    m_tabs->addTab(m_daily, QStringLiteral("日统计"));
    m_tabs->addTab(m_monthly, QStringLiteral("每月统计"));
    layout->addWidget(m_tabs);
    // Switching to the monthly tab, index 1, recomputes it without a range, dropping any filter
    // applied there before.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            m_monthly->Load(std::nullopt);
    });
}

void TfDaySend::showEvent(QShowEvent* event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TfDaySend::FormShow()
{
    // The daily tab is recomputed on every show; the monthly one only when it is the current tab,
    // since switching to it reloads it anyway.
    m_daily->Load(std::nullopt);
    if (m_tabs->currentIndex() == 1)
        m_monthly->Load(std::nullopt);
}
