/*
 * Shows the numbers of one recorded batch. setRecordId picks the record, each showing reloads it
 * from the main connection into BatchNumbersModel, and the find box and the export then act on
 * what the grid holds.
 */
#include "ui/history/TpSendedSMSPopup.h"

#include "core/db/TDMData.h"
#include "core/history/SendedMsgPages.h"
#include "ui/history/GridExportOpener.h"
#include "ui/history/HistoryModels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TpSendedSMSPopup::TpSendedSMSPopup(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("查询条件设置"));
    setObjectName(QStringLiteral("TpSendedSMSPopup"));
    resize(420, 460);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* find = new QPushButton(QStringLiteral("查找"), this);
    m_findEdit = new QLineEdit(this);
    auto* exportButton = new QPushButton(QStringLiteral("导出到Excel"), this);
    top->addWidget(close);
    top->addWidget(find);
    top->addWidget(m_findEdit, 1);
    top->addWidget(exportButton);
    layout->addLayout(top);

    m_model = new BatchNumbersModel(this);
    m_grid = NewReadOnlyGrid(m_model, this);
    // The id and send-time columns stay in the model but are hidden, so the grid shows only the
    // remaining columns.
    m_grid->setColumnHidden(BatchNumbersModel::Id, true);
    m_grid->setColumnHidden(BatchNumbersModel::SendTime, true);
    layout->addWidget(m_grid, 1);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(find, &QPushButton::clicked, this, &TpSendedSMSPopup::FindClick);
    // Enter in the find box searches just as the find button does.
    connect(m_findEdit, &QLineEdit::returnPressed, this, &TpSendedSMSPopup::FindClick);
    connect(exportButton, &QPushButton::clicked, this, &TpSendedSMSPopup::ExportClick);
}

void TpSendedSMSPopup::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TpSendedSMSPopup::FormShow()
{
    const auto record = SendedMsgPages::Find(
        QSqlDatabase::database(TDMData::MainConnectionName(), false), m_recordId);
    m_model->setRows(record ? BatchNumbers(record->MobileNumber) : QStringList());
}

void TpSendedSMSPopup::FindClick()
{
    // findPrefix gives a negative row when no number starts with the text, and then nothing is
    // selected or scrolled.
    const int row = m_model->findPrefix(m_findEdit->text());
    if (row < 0)
        return;
    m_grid->selectRow(row);
    // Scrolls to the number cell of the found row so that the match is in view.
    m_grid->scrollTo(m_model->index(row, BatchNumbersModel::Mobile));
}

void TpSendedSMSPopup::ExportClick()
{
    // Exports the grid as it stands, under the given title.
    ExportAndOpenGrid(*m_grid, QStringLiteral("已发手机号码"), m_dialogs);
}
