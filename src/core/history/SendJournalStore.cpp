/*
 * Keeps the SendJournal table and defines its state strings. Four statements used for each request
 * (insert a pending row, set its outcome, remove a pending row, count unknown rows) are prepared
 * once by Open and reused; each method using them calls Open first, so the first use prepares all
 * four. A row starts pending and moves to accepted, failed or unknown through SetOutcome;
 * MarkInterrupted turns leftover pending rows unknown, and Resolve or RemoveFailedOrUnknown retire
 * unknown and failed ones. The listing and maintenance methods build one-off queries instead.
 */
#include "core/history/SendJournalStore.h"

#include "core/history/SendedMsgStore.h"

#include <QSqlError>
#include <QVariant>

const QString SendJournalStore::kPending = QStringLiteral("pending");
const QString SendJournalStore::kAccepted = QStringLiteral("accepted");
const QString SendJournalStore::kFailed = QStringLiteral("failed");
const QString SendJournalStore::kUnknown = QStringLiteral("unknown");
const QString SendJournalStore::kResolved = QStringLiteral("resolved");

namespace {

bool Fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

JournalEntry EntryOf(const QSqlQuery& q)
{
    JournalEntry e;
    e.ID = q.value(0).toLongLong();
    e.RunID = q.value(1).toString();
    e.Numbers = q.value(2).toString();
    e.Content = q.value(3).toString();
    e.Schedule = q.value(4).toString();
    e.State = q.value(5).toString();
    e.Title = q.value(6).toInt();
    e.StartedAt = q.value(7).toString();
    e.EndedAt = q.value(8).toString();
    return e;
}

const char kColumns[] = "ID, RunID, Numbers, Content, Schedule, State, Title, StartedAt, EndedAt";

} // namespace

SendJournalStore::SendJournalStore(const QSqlDatabase& db)
    : m_db(db)
    , m_add(db)
    , m_outcome(db)
    , m_remove(db)
    , m_unknownCount(db)
{
}

bool SendJournalStore::Open(QString* error)
{
    // After a successful Open later calls return at once; if a prepare fails m_open stays false,
    // and the next call prepares all four again.
    if (m_open)
        return true;
    // Texts are stored the way SendedMsg stores them, so that the two compare alike.
    if (!m_add.prepare(QStringLiteral("insert into SendJournal (RunID, Numbers, Content, Schedule, "
                                      "State, Title, StartedAt) values (?, cast(? as text), "
                                      "cast(? as text), ?, ?, 0, ?)")))
        return Fail(m_add, error);
    if (!m_outcome.prepare(
            QStringLiteral("update SendJournal set State = ?, Title = ?, EndedAt = ? where ID = ?")))
        return Fail(m_outcome, error);
    if (!m_remove.prepare(
            QStringLiteral("delete from SendJournal where ID = ? and State = 'pending'")))
        return Fail(m_remove, error);
    if (!m_unknownCount.prepare(QStringLiteral(
            "select count(*) from SendJournal where State = 'unknown' "
            "and Numbers = cast(? as text) and Content = cast(? as text)")))
        return Fail(m_unknownCount, error);
    m_open = true;
    return true;
}

qint64 SendJournalStore::AddPending(const JournalEntry& entry, QString* error)
{
    if (!Open(error))
        return 0;
    m_add.bindValue(0, entry.RunID);
    // Numbers and Content pass through SendedMsgStore::SqlText and the cast(? as text) of the
    // insert, the same path CountUnknown binds through, so its equality test matches the stored
    // text.
    m_add.bindValue(1, SendedMsgStore::SqlText(entry.Numbers));
    m_add.bindValue(2, SendedMsgStore::SqlText(entry.Content));
    m_add.bindValue(3, entry.Schedule);
    // Title is written as 0 by the insert itself and EndedAt is left unset until SetOutcome.
    m_add.bindValue(4, kPending);
    m_add.bindValue(5, entry.StartedAt);
    if (!m_add.exec()) {
        Fail(m_add, error);
        return 0;
    }
    // The id the driver reports for the new row; SetOutcome and RemovePending take this id later.
    return m_add.lastInsertId().toLongLong();
}

bool SendJournalStore::SetOutcome(qint64 id, const QString& state, int title,
                                  const QString& endedAt, QString* error)
{
    if (!Open(error))
        return false;
    m_outcome.bindValue(0, state);
    m_outcome.bindValue(1, title);
    m_outcome.bindValue(2, endedAt);
    m_outcome.bindValue(3, id);
    // Updates by ID whatever the row's current state; an ID without a row still succeeds and
    // changes nothing.
    return m_outcome.exec() || Fail(m_outcome, error);
}

bool SendJournalStore::RemovePending(qint64 id, QString* error)
{
    if (!Open(error))
        return false;
    // The State = 'pending' condition keeps a row that already has an outcome, even when its ID is
    // passed.
    m_remove.bindValue(0, id);
    return m_remove.exec() || Fail(m_remove, error);
}

int SendJournalStore::CountUnknown(const QString& numbers, const QString& content, QString* error)
{
    if (!Open(error))
        return -1;
    m_unknownCount.bindValue(0, SendedMsgStore::SqlText(numbers));
    m_unknownCount.bindValue(1, SendedMsgStore::SqlText(content));
    // finish() runs on both paths so the reused statement releases its result before its next
    // exec.
    if (!m_unknownCount.exec() || !m_unknownCount.next()) {
        Fail(m_unknownCount, error);
        m_unknownCount.finish();
        return -1;
    }
    const int n = m_unknownCount.value(0).toInt();
    m_unknownCount.finish();
    return n;
}

int SendJournalStore::MarkInterrupted(QString* error)
{
    QSqlQuery q(m_db);
    // Uses a one-off query and needs no Open; numRowsAffected reports how many pending rows became
    // unknown.
    if (!q.exec(QStringLiteral("update SendJournal set State = 'unknown' where State = 'pending'")))
    {
        Fail(q, error);
        return -1;
    }
    return q.numRowsAffected();
}

QList<JournalEntry> SendJournalStore::Select(const char* where, const char* order,
                                             QString* error)
{
    QList<JournalEntry> list;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // where and order are spliced into the text rather than bound, so they must be this class's
    // own constant strings.
    if (!q.exec(QStringLiteral("select %1 from SendJournal where %2 order by %3")
                    .arg(QLatin1String(kColumns), QLatin1String(where), QLatin1String(order)))) {
        Fail(q, error);
        return list;
    }
    while (q.next())
        list.append(EntryOf(q));
    return list;
}

QList<JournalEntry> SendJournalStore::Unknown(QString* error)
{
    return Select("State = 'unknown'", "ID", error);
}

bool SendJournalStore::Resolve(const QList<qint64>& ids, QString* error)
{
    QSqlQuery q(m_db);
    // Only unknown rows change; absent IDs or rows in another state pass without error. Each ID
    // runs as its own statement with no transaction, so a failure midway leaves the earlier IDs
    // resolved.
    if (!q.prepare(QStringLiteral(
            "update SendJournal set State = 'resolved' where ID = ? and State = 'unknown'")))
        return Fail(q, error);
    for (const qint64 id : ids) {
        q.bindValue(0, id);
        if (!q.exec())
            return Fail(q, error);
    }
    return true;
}

QList<JournalEntry> SendJournalStore::FailedAndUnknown(QString* error)
{
    return Select("State in ('failed', 'unknown')", "ID desc", error);
}

bool SendJournalStore::RemoveFailedOrUnknown(const QList<qint64>& ids, QString* error)
{
    // One transaction, so a failing delete undoes the earlier ones; a failed prepare sets ok to
    // false, skips the loop and reaches the same rollback.
    if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    QSqlQuery q(m_db);
    bool ok = q.prepare(QStringLiteral(
        "delete from SendJournal where ID = ? and State in ('failed', 'unknown')"));
    for (qsizetype i = 0; ok && i < ids.size(); ++i) {
        q.bindValue(0, ids.at(i));
        ok = q.exec();
    }
    if (!ok) {
        Fail(q, error);
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        if (error)
            *error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

JournalEntry SendJournalStore::Entry(qint64 id)
{
    QSqlQuery q(m_db);
    // The prepare result is not checked; any failure, like a missing row, ends in the default
    // entry whose ID is 0.
    q.prepare(QStringLiteral("select %1 from SendJournal where ID = ?").arg(QLatin1String(kColumns)));
    q.bindValue(0, id);
    if (q.exec() && q.next())
        return EntryOf(q);
    return {};
}
