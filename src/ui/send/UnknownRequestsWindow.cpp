/*
 * Lists journal requests whose outcome is unknown and lets the user send them again or mark them
 * as handled. Load must run first: it marks rows left pending by an ended run as interrupted, then
 * reads the unknown rows into the model. Both actions work on the selected rows, or on all rows
 * when nothing is selected. Resend emits one resendRequested per entry and then marks them
 * resolved, while Resolve only marks them. Resolved rows leave the model, and the dialog accepts
 * itself once none are left.
 */
#include "ui/send/UnknownRequestsWindow.h"

#include "core/base/Dialogs.h"
#include "core/send/UnknownRequestsModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Velmora");
} // namespace

UnknownRequestsWindow::UnknownRequestsWindow(const QSqlDatabase& db, Dialogs& dialogs,
                                             QWidget* parent)
    : QDialog(parent)
    , m_journal(db)
    , m_dialogs(dialogs)
    , m_model(new UnknownRequestsModel(this))
{
    setWindowTitle(QStringLiteral("发送结果未知"));
    auto* note = new QLabel(QStringLiteral(
        "上次发送时，以下短信已经发往网关，但程序没有收到回答就结束了，它们可能已经发出。\n"
        "请确认后选择重新发送，或者标记为已处理。"),
                            this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("unknownRequests"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Fixed widths for the first three columns; the last section stretches to fill the rest.
    m_view->setColumnWidth(0, 180);
    m_view->setColumnWidth(1, 260);
    m_view->setColumnWidth(2, 140);
    m_resend = new QPushButton(QStringLiteral("重新发送"), this);
    m_resolve = new QPushButton(QStringLiteral("标记为已处理"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_resend);
    buttons->addWidget(m_resolve);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    resize(720, 360);

    connect(m_resend, &QPushButton::clicked, this, &UnknownRequestsWindow::Resend);
    connect(m_resolve, &QPushButton::clicked, this, &UnknownRequestsWindow::Resolve);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool UnknownRequestsWindow::Load()
{
    QString error;
    // A negative result from MarkInterrupted means failure. The unknown rows are not read in that
    // case.
    if (m_journal.MarkInterrupted(&error) < 0) {
        m_dialogs.ShowWarn(QStringLiteral("无法读取发送日志:") + error, false, kCaption);
        return false;
    }
    const QList<JournalEntry> entries = m_journal.Unknown(&error);
    // Unknown reports failure only through the error text, so a non-empty text counts as failure
    // even when entries came back.
    if (!error.isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("无法读取发送日志:") + error, false, kCaption);
        return false;
    }
    m_model->setEntries(entries);
    return true;
}

int UnknownRequestsWindow::count() const
{
    return m_model->rowCount();
}

QList<JournalEntry> UnknownRequestsWindow::Chosen() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // With nothing selected, every listed entry is chosen.
    if (rows.isEmpty())
        return m_model->entries();
    QList<JournalEntry> chosen;
    for (const QModelIndex& index : rows)
        chosen << m_model->entries().at(index.row());
    return chosen;
}

bool UnknownRequestsWindow::MarkResolved(const QList<JournalEntry>& entries)
{
    QList<qint64> ids;
    for (const JournalEntry& e : entries)
        ids << e.ID;
    QString error;
    // When the journal update fails, the warning is shown and the model is left untouched, so the
    // rows stay listed.
    if (!m_journal.Resolve(ids, &error)) {
        m_dialogs.ShowWarn(QStringLiteral("无法更新发送日志:") + error, false, kCaption);
        return false;
    }
    m_model->removeIds(ids);
    // Resolving the last row closes the dialog with accept.
    if (m_model->rowCount() == 0)
        accept();
    return true;
}

void UnknownRequestsWindow::Resend()
{
    const QList<JournalEntry> chosen = Chosen();
    if (chosen.isEmpty())
        return;
    // One text at a time goes into the queue with its numbers; the send itself asks again
    // before repeating anything.
    for (const JournalEntry& e : chosen)
        emit resendRequested(SplitJournalNumbers(e.Numbers), e.Content);
    // Entries are handed on first and marked resolved afterwards, as one batch.
    MarkResolved(chosen);
}

void UnknownRequestsWindow::Resolve()
{
    const QList<JournalEntry> chosen = Chosen();
    if (!chosen.isEmpty())
        MarkResolved(chosen);
}
