/*
 * Lists the journal's refused and unanswered requests in a grid that allows several rows to be
 * selected, and acts on the selected rows. Every action starts from selectedRows, which turns the
 * selection into sorted row indexes into the model's entries. Resend and delete read those
 * entries, delete writes to the journal before it changes the model, and refresh replaces all the
 * entries. Each action opens its own SendJournalStore on the main connection rather than keeping
 * one.
 */
#include "ui/history/TpFailedSends.h"

#include "core/base/Dialogs.h"
#include "core/db/TDMData.h"
#include "core/history/SendJournalStore.h"
#include "core/send/FailedSendsModel.h"
#include "core/send/UnknownRequestsModel.h"
#include "ui/history/HistoryModels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fetches the main connection by name; passing false does not open it, so it must already be open
// when a store uses it.
QSqlDatabase MainDb()
{
    return QSqlDatabase::database(TDMData::MainConnectionName(), false);
}

} // namespace

TpFailedSends::TpFailedSends(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TpFailedSends"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // Each button is named with the prefix "failed " followed by its caption, which is how
    // button() finds it again.
    auto add = [&](const QString& caption, void (TpFailedSends::*slot)()) {
        auto* b = new QPushButton(caption, this);
        // Apart from the first page's buttons of the same captions.
        b->setObjectName(QStringLiteral("failed ") + caption);
        connect(b, &QPushButton::clicked, this, slot);
        top->addWidget(b);
    };
    add(QStringLiteral("刷新"), &TpFailedSends::RefreshClick);
    add(QStringLiteral("重发"), &TpFailedSends::ResendClick);
    add(QStringLiteral("删除"), &TpFailedSends::DeleteClick);
    add(QStringLiteral("导出"), &TpFailedSends::ExportClick);
    top->addStretch();
    layout->addLayout(top);

    m_model = new FailedSendsModel(this);
    m_grid = NewReadOnlyGrid(m_model, this);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setWordWrap(false);
    m_grid->setColumnWidth(FailedSendsModel::Time, 140);
    m_grid->setColumnWidth(FailedSendsModel::Numbers, 180);
    m_grid->setColumnWidth(FailedSendsModel::Content, 260);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);
}

QPushButton* TpFailedSends::button(const QString& caption) const
{
    // Returns null when no button carries that caption.
    return findChild<QPushButton*>(QStringLiteral("failed ") + caption);
}

void TpFailedSends::showEvent(QShowEvent* event)
{
    // The list is read again on every showing, so entries written while the page was hidden
    // appear.
    RefreshClick();
    QWidget::showEvent(event);
}

void TpFailedSends::RefreshClick()
{
    SendJournalStore journal(MainDb());
    QString error;
    const QList<JournalEntry> entries = journal.FailedAndUnknown(&error);
    // On a read error the warning is shown and the grid keeps its previous entries.
    if (!error.isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("读取发送记录失败：") + error, false);
        return;
    }
    m_model->setEntries(entries);
}

QList<int> TpFailedSends::selectedRows() const
{
    QList<int> rows;
    // selectedRows() gives one index per fully selected row; when there are none, the row of the
    // current cell is used instead.
    if (QItemSelectionModel* selection = m_grid->selectionModel()) {
        for (const QModelIndex& i : selection->selectedRows())
            rows << i.row();
    }
    if (rows.isEmpty() && m_grid->currentIndex().isValid())
        rows << m_grid->currentIndex().row();
    // Sorting puts the rows in the grid's order, whatever order they were selected in; ResendClick
    // takes its text from the first of them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TpFailedSends::ResendClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("请先选择要重发的记录"), false);
        return;
    }
    // The send window holds one message, so rows of different texts are resent one text at a
    // time.
    const QString content = m_model->entries().at(rows.first()).Content;
    QStringList numbers;
    for (int row : rows) {
        const JournalEntry& e = m_model->entries().at(row);
        if (e.Content != content) {
            m_dialogs.ShowWarn(QStringLiteral("选中的记录内容不同，请按内容分别重发"), false);
            return;
        }
        // A number found in several rows is kept once, at its first place.
        for (const QString& n : SplitJournalNumbers(e.Numbers)) {
            if (!numbers.contains(n))
                numbers << n;
        }
    }
    emit resendRequested(numbers, content);
}

void TpFailedSends::DeleteClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Only a return of 1 from the confirming warning goes on to delete.
    if (m_dialogs.ShowWarn(QStringLiteral("确定要删除选中的%1条记录吗?").arg(rows.size()), true) != 1)
        return;
    QList<qint64> ids;
    for (int row : rows)
        ids << m_model->entries().at(row).ID;
    // The journal is changed first, and the model drops the rows only when that succeeded, so a
    // failure leaves the grid unchanged.
    SendJournalStore journal(MainDb());
    QString error;
    if (!journal.RemoveFailedOrUnknown(ids, &error)) {
        m_dialogs.ShowWarn(QStringLiteral("删除失败：") + error, false);
        return;
    }
    m_model->removeIds(ids);
}

void TpFailedSends::ExportClick()
{
    if (m_model->rowCount() == 0) {
        m_dialogs.ShowWarn(QStringLiteral("没有可以导出的记录"), false);
        return;
    }
    const QString path = m_dialogs.SaveFileName(QStringLiteral("导出"),
                                                QStringLiteral("文本文件 (*.txt)"),
                                                QStringLiteral("失败与未知.txt"));
    // An empty path ends here without writing anything.
    if (path.isEmpty())
        return;
    QString error;
    // Every entry in the model is exported, not just the selected ones.
    if (!ExportFailedSends(m_model->entries(), path, &error))
        m_dialogs.ShowWarn(QStringLiteral("导出失败：") + error, false);
}
