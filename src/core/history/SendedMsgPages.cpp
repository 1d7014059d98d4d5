/*
 * Pages through SendedMsg by key: the shown page's rows are kept in m_rows, and the next or
 * previous page is read as the rows beyond its last or before its first row in (SendTime, ID)
 * order, so paging steps from row to row even when rows are added or deleted meanwhile. A jump to
 * a page number counts the rows once, caches the count in m_total until Load resets it, and reads
 * with an offset from whichever end of the list is nearer. Load picks the order: newest first
 * without a date range, oldest first with one. The free helpers split and rewrite a batch's number
 * list.
 */
#include "core/history/SendedMsgPages.h"

#include "core/base/SplitList.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// Dates are written zero-padded so the text comparisons on SendTime order them the way the dates
// are ordered.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kColumns =
    QStringLiteral("select ID, Title, SendTime, MobileNumber, Content, AllCount, SendFlag "
                   "from SendedMsg");

SendedRow RowOf(const QSqlQuery& q)
{
    SendedRow r;
    r.ID = q.value(0).toLongLong();
    r.Title = q.value(1).toLongLong();
    r.SendTime = q.value(2).toString();
    r.MobileNumber = q.value(3).toString();
    r.Content = q.value(4).toString();
    r.AllCount = q.value(5).toInt();
    r.SendFlag = q.value(6).toInt();
    // The messages the batch counts for; SendFlag is widened to 64 bits before multiplying.
    r.AllSum = qint64(r.SendFlag) * r.AllCount;
    return r;
}

bool Fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

QString SendDateRange::lowerBound() const
{
    return from.toString(kDateFormat);
}

QString SendDateRange::upperExclusive() const
{
    // Example: a range ending on 2011-10-25 gives "2011-10-26", so every SendTime of the 25th,
    // whatever its time part, sorts below it.
    return to.addDays(1).toString(kDateFormat);
}

SendedMsgPages::SendedMsgPages(const QSqlDatabase& db)
    : m_db(db)
{
}

bool SendedMsgPages::Load(const std::optional<SendDateRange>& range, QString* error)
{
    m_range = range;
    m_newestFirst = !range;
    // -1 marks the count as unknown, so the next Count queries it again under the new range.
    m_total = -1;
    m_page = 1;
    m_rows.clear();
    return ShowAtPosition(1, error);
}

bool SendedMsgPages::Count(QString* error)
{
    // Counted once per Load; rows added or deleted later are not reflected in m_total until the
    // next Load.
    if (m_total >= 0)
        return true;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("select count(*) from SendedMsg");
    if (m_range)
        sql += QStringLiteral(" where SendTime >= ? and SendTime < ?");
    if (!q.prepare(sql))
        return Fail(q, error);
    if (m_range) {
        q.addBindValue(m_range->lowerBound());
        q.addBindValue(m_range->upperExclusive());
    }
    if (!q.exec() || !q.next())
        return Fail(q, error);
    m_total = q.value(0).toInt();
    return true;
}

int SendedMsgPages::rowCount()
{
    return Count(nullptr) ? m_total : -1;
}

int SendedMsgPages::pageCount()
{
    // Ceiling division: with 20 rows a page, 45 rows give (45 + 19) / 20 = 3 pages.
    return Count(nullptr) ? (m_total + kPageSize - 1) / kPageSize : -1;
}

bool SendedMsgPages::ShowPage(int n, QString* error)
{
    // Rereading the shown page starts from its own first row, so rows added or removed since are
    // picked up without moving the page.
    if (m_page == n && !m_rows.isEmpty())
        return Fetch(Edge::FromFirst, 0, false, kPageSize, m_rows, error);
    if (n == m_page + 1)
        return NextPage(error);
    if (n == m_page - 1)
        return PreviousPage(error);
    return ShowAtPosition(n, error);
}

bool SendedMsgPages::NextPage(QString* error)
{
    if (m_rows.isEmpty())
        return ShowAtPosition(m_page + 1, error);
    // A short page is the last one: it is read again. A full one may be the last as well,
    // which only the read after it shows.
    QVector<SendedRow> rows;
    // A full page reads the rows after its last row; if none come back, the fall-through below
    // rereads the current page and m_page stays.
    if (m_rows.size() == kPageSize) {
        if (!Fetch(Edge::AfterLast, 0, false, kPageSize, rows, error))
            return false;
        if (!rows.isEmpty()) {
            m_rows = rows;
            ++m_page;
            return true;
        }
    }
    return Fetch(Edge::FromFirst, 0, false, kPageSize, m_rows, error);
}

bool SendedMsgPages::PreviousPage(QString* error)
{
    if (m_page <= 1)
        return ShowAtPosition(1, error);
    if (m_rows.isEmpty())
        return ShowAtPosition(m_page - 1, error);
    QVector<SendedRow> rows;
    if (!Fetch(Edge::BeforeFirst, 0, true, kPageSize, rows, error))
        return false;
    // A full previous page is required; fewer rows mean the current page no longer stands where
    // its number says.
    if (rows.size() < kPageSize) {
        // Rows before this page were deleted meanwhile: place the page by its number.
        return ShowAtPosition(m_page - 1, error);
    }
    m_rows = rows;
    --m_page;
    return true;
}

bool SendedMsgPages::ShowAtPosition(int n, QString* error)
{
    if (n <= 1) {
        m_page = 1;
        return Fetch(Edge::None, 0, false, kPageSize, m_rows, error);
    }
    if (!Count(error))
        return false;
    const int pages = (m_total + kPageSize - 1) / kPageSize;
    // Clamped to 1 through pages; with no rows pages is 0, so m_page becomes 1 and count 0, and
    // the read returns nothing.
    m_page = std::max(1, std::min(n, pages));
    const int start = (m_page - 1) * kPageSize;
    const int count = std::max(0, std::min(kPageSize, m_total - start));
    const int fromEnd = std::max(0, m_total - (start + count));
    // Reads from the nearer end. Example: with 100 rows and 20 a page, page 4 has start 60, count
    // 20 and fromEnd 20, so it skips 20 rows from the far end, reads 20 reversed and turns them
    // back.
    if (start <= fromEnd)
        return Fetch(Edge::None, start, false, count, m_rows, error);
    return Fetch(Edge::None, fromEnd, true, count, m_rows, error);
}

bool SendedMsgPages::Fetch(Edge edge, int offset, bool reversed, int limit,
                           QVector<SendedRow>& rows, QString* error)
{
    // The list's order and its reverse: (SendTime, ID) descending for the newest-first list,
    // ascending for a date range. Both are the order of the SendTime index.
    const bool descending = m_newestFirst != reversed;
    // reversed flips the list's order for reading backwards; Fetch turns the rows back into list
    // order before returning them.
    const QString dir = descending ? QStringLiteral("desc") : QStringLiteral("asc");
    QStringList where;
    QVariantList values;
    if (m_range) {
        where << QStringLiteral("SendTime >= ? and SendTime < ?");
        values << m_range->lowerBound() << m_range->upperExclusive();
    }
    // The key conditions use the first or last row of m_rows; when no page is shown the edge is
    // ignored and the read counts the offset from the list's start.
    if (edge != Edge::None && !m_rows.isEmpty()) {
        const SendedRow& key = edge == Edge::AfterLast ? m_rows.last() : m_rows.first();
        // Rows beyond the key in the direction read (the key itself too when the page is read
        // again from its first row): SendTime first, ties by ID.
        const QString idTest = edge == Edge::FromFirst ? (descending ? QStringLiteral("ID <= ?")
                                                                     : QStringLiteral("ID >= ?"))
                                                       : (descending ? QStringLiteral("ID < ?")
                                                                     : QStringLiteral("ID > ?"));
        where << (descending ? QStringLiteral("SendTime <= ? and (SendTime < ? or %1)")
                             : QStringLiteral("SendTime >= ? and (SendTime > ? or %1)"))
                     .arg(idTest);
        // Example, descending, with a key row of SendTime "2011-10-25 10:00" and ID 9: AfterLast
        // keeps rows with an earlier time, or the same time and an ID below 9.
        values << key.SendTime << key.SendTime << key.ID;
    }
    QString sql = kColumns;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // Both keys run in the same direction as the key test, so rows with equal SendTime are ordered
    // by ID.
    sql += QStringLiteral(" order by SendTime %1, ID %1 limit ? offset ?").arg(dir);
    values << limit << offset;

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return Fail(q, error);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return Fail(q, error);
    QVector<SendedRow> read;
    read.reserve(limit);
    while (q.next())
        read.push_back(RowOf(q));
    if (reversed)
        std::reverse(read.begin(), read.end());
    // rows may be m_rows itself, whose first or last row supplied the key above; it is replaced
    // only after the whole read has succeeded.
    rows = read;
    return true;
}

bool SendedMsgPages::DeleteRecord(qint64 id, QString* error)
{
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("delete from SendedMsg where ID = ?")))
        return Fail(q, error);
    q.addBindValue(id);
    if (!q.exec())
        return Fail(q, error);
    // Only the deleted row leaves the shown page; m_total keeps its old count and the page is not
    // refilled.
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [id](const SendedRow& r) { return r.ID == id; }),
                 m_rows.end());
    return true;
}

std::optional<SendedRow> SendedMsgPages::Find(const QSqlDatabase& db, qint64 id, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(kColumns + QStringLiteral(" where ID = ?"))) {
        Fail(q, error);
        return std::nullopt;
    }
    q.addBindValue(id);
    if (!q.exec()) {
        Fail(q, error);
        return std::nullopt;
    }
    // No row with this ID gives nullopt without touching *error, the same result as a failure.
    if (!q.next())
        return std::nullopt;
    return RowOf(q);
}

QStringList BatchNumbers(const QString& mobileNumber)
{
    // A list holding any comma is split on commas, otherwise on semicolons; empty pieces, as from
    // a trailing separator, are dropped, so "a;b;" gives two numbers.
    const QChar at = mobileNumber.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(';');
    QStringList out;
    for (const QString& piece : SplitList(mobileNumber, at)) {
        if (!piece.isEmpty())
            out << piece;
    }
    return out;
}

QString NumbersForSeparator(const QString& mobileNumber, QChar separator)
{
    QString out = mobileNumber;
    // Both separators become the chosen one; for example "a,b;c" with ';' gives "a;b;c".
    if (separator != QLatin1Char(','))
        out.replace(QLatin1Char(','), separator);
    if (separator != QLatin1Char(';'))
        out.replace(QLatin1Char(';'), separator);
    return out;
}
