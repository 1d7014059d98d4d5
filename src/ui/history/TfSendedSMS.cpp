/*
 * Browses the sent-message records page by page, with a second tab for failed or unknown sends. A
 * SendedMsgPages object holds the paging state; Load rebuilds it on the current main connection
 * with the chosen date range, and every paging, delete or refresh action ends by copying its
 * current page into the grid model. The last range is kept in m_range, so showing the window and
 * 刷新 reapply it while 无条件 clears it. Resending, from either tab, only emits a signal for the owner
 * to act on.
 */
#include "ui/history/TfSendedSMS.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "core/db/TDMData.h"
#include "ui/history/GridExportOpener.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/TpFailedSends.h"
#include "ui/history/TpSendedMsgDateFilter.h"
#include "ui/history/TpSendedSMSPopup.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QSqlDatabase MainDb()
{
    return QSqlDatabase::database(TDMData::MainConnectionName(), false);
}

} // namespace

TfSendedSMS::TfSendedSMS(Dialogs& dialogs, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_pages(std::make_unique<SendedMsgPages>(MainDb()))
{
    setObjectName(QStringLiteral("TfSendedSMS"));
    setWindowTitle(QStringLiteral("已发短信"));
    // Two pages: the recorded batches, and the requests that failed or whose result is unknown.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    outer->addWidget(m_tabs);
    auto* sentPage = new QWidget(m_tabs);
    auto* layout = new QVBoxLayout(sentPage);
    auto* top = new QHBoxLayout;
    // Buttons are named after their captions so button() can find them; the spaces inside some
    // captions are part of those names.
    auto add = [&](const QString& caption, void (TfSendedSMS::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        connect(b, &QPushButton::clicked, this, slot);
        top->addWidget(b);
    };
    add(QStringLiteral("无条件"), &TfSendedSMS::AllClick);
    add(QStringLiteral("上一页"), &TfSendedSMS::PriorClick);
    add(QStringLiteral("下一页"), &TfSendedSMS::NextClick);
    top->addWidget(new QLabel(QStringLiteral("第"), this));
    m_pageBox = new QLineEdit(QStringLiteral("1"), this);
    // The page number only shows where the list stands.
    m_pageBox->setReadOnly(true);
    m_pageBox->setFixedWidth(60);
    m_pageBox->setAlignment(Qt::AlignCenter);
    top->addWidget(m_pageBox);
    top->addWidget(new QLabel(QStringLiteral("页"), this));
    add(QStringLiteral("刷   新"), &TfSendedSMS::RefreshClick);
    add(QStringLiteral("日期过滤"), &TfSendedSMS::DateFilterClick);
    add(QStringLiteral("删   除"), &TfSendedSMS::DeleteClick);
    add(QStringLiteral("导   出"), &TfSendedSMS::ExportClick);
    add(QStringLiteral("重发"), &TfSendedSMS::ResendClick);
    top->addStretch();
    layout->addLayout(top);

    m_model = new SendedPageModel(this);
    m_grid = NewReadOnlyGrid(m_model, this);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    // Hidden only from view; delete, resend and the popup read the id and numbers from the row's
    // record.
    m_grid->setColumnHidden(SendedPageModel::Title, true);
    m_grid->setColumnHidden(SendedPageModel::MobileNumber, true);
    m_grid->setColumnHidden(SendedPageModel::ID, true);
    m_grid->setColumnWidth(SendedPageModel::SendTime, 140);
    layout->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, &TfSendedSMS::GridDblClick);

    m_tabs->addTab(sentPage, QStringLiteral("已发短信"));
    m_failed = new TpFailedSends(dialogs, m_tabs);
    m_tabs->addTab(m_failed, QStringLiteral("失败与未知"));
    // The failed-sends tab's requests are passed on unchanged as this window's
    // resendToQueueRequested signal.
    connect(m_failed, &TpFailedSends::resendRequested, this, &TfSendedSMS::resendToQueueRequested);

    m_dateFilter = new TpSendedMsgDateFilter(clock, this);
    m_popup = new TpSendedSMSPopup(dialogs, this);
}

TfSendedSMS::~TfSendedSMS() = default;

QPushButton* TfSendedSMS::button(const QString& caption) const
{
    return findChild<QPushButton*>(caption);
}

void TfSendedSMS::showEvent(QShowEvent* event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TfSendedSMS::FormShow()
{
    Load(m_range);
}

void TfSendedSMS::Load(const std::optional<SendDateRange>& range)
{
    // Stored before loading so that later refreshes and shows reuse the same filter.
    m_range = range;
    // The connection may have been reopened since (restore, compaction).
    m_pages = std::make_unique<SendedMsgPages>(MainDb());
    QString error;
    // A failed load is reported, and the page the new pager holds is still shown.
    Report(m_pages->Load(m_range, &error), error);
    ShowCurrentPage();
}

void TfSendedSMS::ShowCurrentPage()
{
    m_model->setRows(m_pages->page());
    m_pageBox->setText(QString::number(m_pages->currentPage()));
    // Selecting the first row gives delete, resend and the popup a current record at once.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

void TfSendedSMS::Report(bool ok, const QString& error)
{
    if (!ok)
        m_dialogs.ShowWarn(QStringLiteral("读取已发短信失败：") + error, false);
}

const SendedRow* TfSendedSMS::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->rowAt(current.row()) : nullptr;
}

void TfSendedSMS::AllClick()
{
    Load(std::nullopt);
}

void TfSendedSMS::RefreshClick()
{
    Load(m_range);
}

void TfSendedSMS::PriorClick()
{
    QString error;
    // Errors are reported, and the grid is refreshed to whatever page the pager now stands on.
    Report(m_pages->PreviousPage(&error), error);
    ShowCurrentPage();
}

void TfSendedSMS::NextClick()
{
    QString error;
    Report(m_pages->NextPage(&error), error);
    ShowCurrentPage();
}

void TfSendedSMS::DateFilterClick()
{
    // An empty answer from AskRange keeps the current list and range.
    if (const auto range = m_dateFilter->AskRange())
        Load(range);
}

void TfSendedSMS::DeleteClick()
{
    const SendedRow* row = currentRow();
    if (!row)
        return;
    // Kept to leave the selection near the deleted row: deleting index 4 of 5 rows leaves 4 rows
    // and selects index 3.
    const int at = m_grid->currentIndex().row();
    QString error;
    if (!m_pages->DeleteRecord(row->ID, &error)) {
        m_dialogs.ShowWarn(QStringLiteral("删除失败：") + error, false);
        return;
    }
    m_model->setRows(m_pages->page());
    if (m_model->rowCount() > 0)
        m_grid->selectRow(std::min(at, m_model->rowCount() - 1));
}

void TfSendedSMS::ExportClick()
{
    ExportAndOpenGrid(*m_grid, QStringLiteral("已经短信"), m_dialogs);
}

void TfSendedSMS::ResendClick()
{
    const SendedRow* row = currentRow();
    if (!row)
        return;
    // The stored numbers are split with the separator from the app state and handed on with the
    // content; nothing is sent from here.
    emit resendRequested(NumbersForSeparator(row->MobileNumber, TheAppState().numberSeparator),
                         row->Content);
}

void TfSendedSMS::GridDblClick()
{
    const SendedRow* row = currentRow();
    if (!row)
        return;
    // The one popup is reused: it is pointed at the record's id and run modally.
    m_popup->setRecordId(row->ID);
    m_popup->exec();
}
