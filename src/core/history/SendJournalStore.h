#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// One request of a send run as the journal keeps it. A row is written "pending" and committed
// before its request goes out; its outcome replaces the state once the gateway has answered.
struct JournalEntry {
    qint64 ID = 0;
    QString RunID;
    QString Numbers;
    QString Content;
    QString Schedule;   // empty for an immediate send
    QString State;      // see the constants of SendJournalStore
    int Title = 0;      // the gateway's answer, once there is one
    QString StartedAt;  // "yyyy-mm-dd hh:nn:ss"
    QString EndedAt;
};

// The send journal (table SendJournal): the requests of the send runs with what became of them.
// A request that has no SendedMsg row and no "failed" entry either was still waiting for its
// answer when the program ended, so the user is shown it instead of it being forgotten or sent
// a second time without a word.
//
// Like SendedMsgStore it keeps its statements prepared and belongs to the thread of the
// connection. It never opens transactions itself: a send run puts a request's outcome, its
// SendedMsg row and the next request's intent into one.
class SendJournalStore {
public:
    static const QString kPending;   // the request may be on its way
    static const QString kAccepted;  // the gateway accepted it; its SendedMsg row exists
    static const QString kFailed;    // the gateway refused it, or it never left
    static const QString kUnknown;   // no answer came (time limit, abandoned, program ended)
    static const QString kResolved;  // an unknown request the user has dealt with

    explicit SendJournalStore(const QSqlDatabase& db);

    bool Open(QString* error = nullptr);

    // Writes a pending row; its ID, or 0 with the driver's message.
    qint64 AddPending(const JournalEntry& entry, QString* error = nullptr);
    // The outcome of a request: state, the gateway's answer and when it came.
    bool SetOutcome(qint64 id, const QString& state, int title, const QString& endedAt,
                    QString* error = nullptr);
    // Removes the intent of a request that never went out (its run ended before it).
    bool RemovePending(qint64 id, QString* error = nullptr);

    // How many unknown requests carry exactly these numbers with exactly this text.
    int CountUnknown(const QString& numbers, const QString& content, QString* error = nullptr);

    // Rows left pending by a run that is no longer running become unknown. Call only while no
    // run of this program is active. The number of rows changed, or -1 on failure.
    int MarkInterrupted(QString* error = nullptr);
    // The unknown requests, oldest first.
    QList<JournalEntry> Unknown(QString* error = nullptr);
    // Marks unknown requests as dealt with. False when a statement failed.
    bool Resolve(const QList<qint64>& ids, QString* error = nullptr);
    // The failed and unknown requests, newest first, for the history's "失败与未知" page.
    QList<JournalEntry> FailedAndUnknown(QString* error = nullptr);
    // Deletes failed and unknown requests; pending and accepted ones are never touched (a
    // pending row belongs to a request that may be on its way). False when a statement failed;
    // nothing is deleted then.
    bool RemoveFailedOrUnknown(const QList<qint64>& ids, QString* error = nullptr);
    // One entry by ID; an entry with ID 0 when there is none.
    JournalEntry Entry(qint64 id);

private:
    // The entries matching a condition of this class's own (never the user's text).
    QList<JournalEntry> Select(const char* where, const char* order, QString* error);

    QSqlDatabase m_db;
    QSqlQuery m_add;
    QSqlQuery m_outcome;
    QSqlQuery m_remove;
    QSqlQuery m_unknownCount;
    bool m_open = false;
};
