#pragma once

#include "core/history/SendJournalStore.h"

#include <QDialog>

class Dialogs;
class QPushButton;
class QTableView;
class UnknownRequestsModel;

// Shown after the login when a send ended before some of its requests were answered (the
// program was closed by force, the machine lost power, a wait was abandoned): those requests may
// well have reached people. The user sends the chosen ones again through the queue ("重新发送")
// or marks them as dealt with ("标记为已处理"); either way they are not listed again.
class UnknownRequestsWindow : public QDialog {
    Q_OBJECT
public:
    UnknownRequestsWindow(const QSqlDatabase& db, Dialogs& dialogs, QWidget* parent = nullptr);

    // Rows left pending by an ended run become unknown, then the list is read. False with a
    // message when the journal cannot be read.
    bool Load();
    int count() const;

    QTableView* view() const { return m_view; }
    QPushButton* resendButton() const { return m_resend; }
    QPushButton* resolveButton() const { return m_resolve; }

signals:
    // The user wants these requests sent again: their numbers and text, for the queue.
    void resendRequested(const QStringList& numbers, const QString& text);

private:
    // The chosen entries; every one when none is chosen.
    QList<JournalEntry> Chosen() const;
    void Resend();
    void Resolve();
    bool MarkResolved(const QList<JournalEntry>& entries);

    SendJournalStore m_journal;
    Dialogs& m_dialogs;
    UnknownRequestsModel* m_model;
    QTableView* m_view;
    QPushButton* m_resend;
    QPushButton* m_resolve;
};
