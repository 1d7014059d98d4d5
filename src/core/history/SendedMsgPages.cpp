#include "core/history/SendedMsgPages.h"

#include "core/base/SplitList.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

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
    m_total = 0;
    m_page = 1;
    m_rows.clear();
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
    return ShowPage(1, error);
}

bool SendedMsgPages::ShowPage(int n, QString* error)
{
    const int pages = pageCount();
    n = std::max(1, std::min(n, pages));
    const int previous = m_page;
    const bool hadRows = !m_rows.isEmpty();
    m_page = n;
    if (m_total == 0) {
        m_rows.clear();
        return true;
    }
    // The neighbour of the page shown continues from its edge row.
    if (hadRows && n == previous + 1)
        return Fetch(Edge::AfterLast, 0, false, kPageSize, error);
    if (hadRows && n == previous - 1)
        return Fetch(Edge::BeforeFirst, 0, true, kPageSize, error);
    // Any other page by its position, counted from the nearer end of the list.
    const int start = (n - 1) * kPageSize;
    const int count = std::min(kPageSize, m_total - start);
    const int fromEnd = m_total - (start + count);
    if (start <= fromEnd)
        return Fetch(Edge::None, start, false, count, error);
    return Fetch(Edge::None, fromEnd, true, count, error);
}

bool SendedMsgPages::Fetch(Edge edge, int offset, bool reversed, int limit, QString* error)
{
    // The list's order and its reverse: (SendTime, ID) descending for the newest-first list,
    // ascending for a date range. Both are the order of the SendTime index.
    const bool descending = m_newestFirst != reversed;
    const QString dir = descending ? QStringLiteral("desc") : QStringLiteral("asc");
    QStringList where;
    QVariantList values;
    if (m_range) {
        where << QStringLiteral("SendTime >= ? and SendTime < ?");
        values << m_range->lowerBound() << m_range->upperExclusive();
    }
    if (edge != Edge::None) {
        const SendedRow& key = edge == Edge::AfterLast ? m_rows.last() : m_rows.first();
        // Rows beyond the key in the direction read: SendTime first, ties by ID.
        where << (descending ? QStringLiteral("SendTime <= ? and (SendTime < ? or ID < ?)")
                             : QStringLiteral("SendTime >= ? and (SendTime > ? or ID > ?)"));
        values << key.SendTime << key.SendTime << key.ID;
    }
    QString sql = kColumns;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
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
    QVector<SendedRow> rows;
    rows.reserve(limit);
    while (q.next())
        rows.push_back(RowOf(q));
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    m_rows = rows;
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
    if (!q.next())
        return std::nullopt;
    return RowOf(q);
}

QStringList BatchNumbers(const QString& mobileNumber)
{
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
    if (separator != QLatin1Char(','))
        out.replace(QLatin1Char(','), separator);
    if (separator != QLatin1Char(';'))
        out.replace(QLatin1Char(';'), separator);
    return out;
}
