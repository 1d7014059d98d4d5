/*
 * Lists received messages between two dates, or all of them, in a read-only grid with a count
 * above it. Both queries go through ReceivedMessages on the main connection and end in Show, which
 * fills the model and the count label together.
 */
#include "ui/history/TfReceiveSMS.h"

#include "core/base/Clock.h"
#include "core/db/TDMData.h"
#include "ui/history/HistoryModels.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QSqlDatabase MainDb()
{
    return QSqlDatabase::database(TDMData::MainConnectionName(), false);
}

} // namespace

TfReceiveSMS::TfReceiveSMS(const Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfReceiveSMS"));
    setWindowTitle(QStringLiteral("接收短信"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto addButton = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        top->addWidget(b);
        return b;
    };
    top->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    // The range starts 30 days before the clock's today and ends on today.
    m_from = new QDateEdit(clock.today().addDays(-30), this);
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    m_to = new QDateEdit(clock.today(), this);
    top->addWidget(m_to);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    connect(addButton(QStringLiteral("查询")), &QPushButton::clicked, this,
            &TfReceiveSMS::QueryClick);
    connect(addButton(QStringLiteral("全部显示")), &QPushButton::clicked, this,
            &TfReceiveSMS::ShowAllClick);
    const QString notYet = QStringLiteral("本程序暂不接收短信，此功能尚未开通");
    // These buttons get no slot; only their tooltip tells the user that receiving is not
    // available, and the three auto-setting buttons below are hidden as well.
    for (const char* caption : {"全选", "短信回复", "删除", "导出"})
        addButton(QString::fromUtf8(caption))->setToolTip(notYet);
    for (const char* caption : {"设置自动转发", "设置自动回复", "设置自动接收"}) {
        QPushButton* b = addButton(QString::fromUtf8(caption));
        b->setToolTip(notYet);
        b->hide();
    }
    top->addStretch();
    layout->addLayout(top);

    m_count = new QLabel(this);
    layout->addWidget(m_count);
    m_model = new RecvMsgModel(this);
    m_grid = NewReadOnlyGrid(m_model, this);
    layout->addWidget(m_grid, 1);
    // Starts empty with a count of 0 until the user queries.
    Show({});
}

QPushButton* TfReceiveSMS::button(const QString& caption) const
{
    return findChild<QPushButton*>(caption);
}

void TfReceiveSMS::Show(const QVector<RecvRow>& rows)
{
    m_model->setRows(rows);
    m_count->setText(QStringLiteral("共收到短信 %1 条").arg(rows.size()));
}

void TfReceiveSMS::QueryClick()
{
    QDate from = m_from->date();
    QDate to = m_to->date();
    // A reversed pair is swapped rather than rejected, so it queries the same days as the pair
    // given the right way round.
    if (to < from)
        std::swap(from, to);
    Show(ReceivedMessages(MainDb(), SendDateRange{from, to}));
}

void TfReceiveSMS::ShowAllClick()
{
    Show(ReceivedMessages(MainDb(), std::nullopt));
}
