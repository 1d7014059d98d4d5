/*
 * Maintains the StopList table: it adds and removes numbers, counts them, searches them by
 * substring, streams every number and writes the list to a text file. Add and Remove share
 * InTransaction, which commits only when the loop over the numbers finishes, so one failed insert
 * or delete undoes the earlier ones of that call. The reads run outside any transaction.
 * ForEachNumber goes straight to the sqlite3 handle when the driver exposes one, and through
 * QSqlQuery otherwise.
 */
#include "core/history/StopListStore.h"

#include "core/files/TextLines.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <iterator>

#include <sqlite3.h>

namespace {

// Stores the message when the caller asked for one and returns false, so each failing path can be
// a single return.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A LIKE pattern that takes the user's text literally: % and _ are common in pasted remarks.
QString LikePattern(const QString& text)
{
    // The backslash is escaped first, otherwise the backslashes added for % and _ would be
    // doubled. For example 50%_a becomes %50\%\_a%, which is matched with escape '\'.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Runs `body` in a transaction; commits when it returns true, rolls back otherwise.
template <typename Body>
bool InTransaction(QSqlDatabase db, QString* error, Body&& body)
{
    if (!db.transaction())
        return Fail(error, db.lastError().text());
    // body reports its own error through Fail, so only the rollback is left to do here.
    if (!body()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        // The message is taken before the rollback, which may replace the connection's last error.
        const QString text = db.lastError().text();
        db.rollback();
        return Fail(error, text);
    }
    return true;
}

} // namespace

StopListStore::StopListStore(const QSqlDatabase& db)
    : m_db(db)
{
}

QString StopListStore::TimeText(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int StopListStore::Add(const QStringList& numbers, const QString& reason, const QDateTime& at,
                       QString* error)
{
    int added = 0;
    const bool ok = InTransaction(m_db, error, [&] {
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral(
                "insert or ignore into StopList (Mobile, Reason, AddedAt) values (?, ?, ?)")))
            return Fail(error, q.lastError().text());
        const QString when = TimeText(at);
        for (const QString& n : numbers) {
            q.bindValue(0, n);
            q.bindValue(1, reason);
            q.bindValue(2, when);
            if (!q.exec())
                return Fail(error, q.lastError().text());
            // insert or ignore affects no row for a number that is already listed, so only new
            // numbers are counted. A number given twice in the list counts once.
            added += q.numRowsAffected() > 0 ? 1 : 0;
        }
        return true;
    });
    return ok ? added : -1;
}

int StopListStore::Remove(const QStringList& numbers, QString* error)
{
    int removed = 0;
    const bool ok = InTransaction(m_db, error, [&] {
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("delete from StopList where Mobile = ?")))
            return Fail(error, q.lastError().text());
        for (const QString& n : numbers) {
            q.bindValue(0, n);
            if (!q.exec())
                return Fail(error, q.lastError().text());
            // A number that is not on the list deletes nothing and is not counted.
            removed += q.numRowsAffected() > 0 ? 1 : 0;
        }
        return true;
    });
    return ok ? removed : -1;
}

qint64 StopListStore::Count(QString* error) const
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select count(*) from StopList")) || !q.next()) {
        Fail(error, q.lastError().text());
        return -1;
    }
    return q.value(0).toLongLong();
}

bool StopListStore::Search(const QString& text, int limit, QVector<StopListEntry>* entries,
                           QString* error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString trimmed = text.trimmed();
    QString sql = QStringLiteral("select Mobile, Reason, AddedAt from StopList");
    if (!trimmed.isEmpty())
        sql += QStringLiteral(" where Mobile like ? escape '\\' or Reason like ? escape '\\'");
    // The limit is always bound last, so its position is 0 without a search text and 2 with one.
    sql += QStringLiteral(" order by Mobile limit ?");
    if (!q.prepare(sql))
        return Fail(error, q.lastError().text());
    int i = 0;
    if (!trimmed.isEmpty()) {
        q.bindValue(i++, LikePattern(trimmed));
        q.bindValue(i++, LikePattern(trimmed));
    }
    // A negative limit becomes 0, which returns no rows.
    q.bindValue(i, qMax(0, limit));
    if (!q.exec())
        return Fail(error, q.lastError().text());
    QVector<StopListEntry> found;
    while (q.next())
        found.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    *entries = std::move(found);
    return true;
}

bool StopListStore::ForEachNumber(const std::function<void(QStringView)>& each,
                                  QString* error) const
{
    const QVariant handle = m_db.isOpen() ? m_db.driver()->handle() : QVariant();
    // The raw handle is used only when its type name is sqlite3*. Any other driver, or a closed
    // connection, reads through QSqlQuery instead.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select Mobile from StopList")))
            return Fail(error, q.lastError().text());
        while (q.next())
            each(q.value(0).toString());
        // A step that fails ends next() just as the end of the rows does; lastError tells the two
        // apart.
        if (q.lastError().isValid())
            return Fail(error, q.lastError().text());
        return true;
    }
    // The QVariant holds the sqlite3 pointer itself, and the statement is prepared directly on
    // that connection.
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select Mobile from StopList", -1, &stmt, nullptr) != SQLITE_OK)
        return Fail(error, QString::fromUtf8(sqlite3_errmsg(db)));
    // Numbers are ASCII: widened on the stack, anything else through a QString.
    char16_t wide[32];
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int size = sqlite3_column_bytes(stmt, 0);
        // A text longer than the 32-unit buffer, or one with any byte at 0x80 or above, goes
        // through QString::fromUtf8. For example, an 11-byte ASCII number is widened byte by byte
        // into wide.
        bool ascii = size <= int(std::size(wide));
        for (int i = 0; ascii && i < size; ++i) {
            ascii = static_cast<unsigned char>(text[i]) < 0x80;
            wide[i] = char16_t(text[i]);
        }
        if (ascii)
            each(QStringView(wide, size));
        else
            each(QString::fromUtf8(text, size));
    }
    // Any code other than SQLITE_DONE means the loop stopped on an error. The message is read
    // before finalize.
    const bool ok = rc == SQLITE_DONE;
    const QString message = ok ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok || Fail(error, message);
}

bool StopListStore::Export(const QString& path, QString* error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select Mobile, Reason from StopList order by Mobile")))
        return Fail(error, q.lastError().text());
    QStringList lines;
    while (q.next()) {
        // A reason pasted with line breaks or tabs would break the line apart on import.
        QString reason = q.value(1).toString();
        for (QChar& c : reason) {
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        }
        lines << (reason.isEmpty() ? q.value(0).toString()
                                   : q.value(0).toString() + QLatin1Char('\t') + reason);
    }
    return WriteTextFileLines(path, lines, error);
}
