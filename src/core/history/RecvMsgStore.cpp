/*
 * Reads the RecvMsg rows in ID order with one prepared statement, limited to the days of a
 * SendDateRange when one is given.
 */
#include "core/history/RecvMsgStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QVector<RecvRow> ReceivedMessages(const QSqlDatabase& db,
                                  const std::optional<SendDateRange>& range, QString* error)
{
    QVector<RecvRow> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral(
        "select ID, RecvTime, MobileNumber, MobileArea, Content from RecvMsg");
    // The range is half-open on text: from the first day's date up to, but not including, the day
    // after the last, so "2011-10-25 13:00" still falls below "2011-10-26".
    if (range)
        sql += QStringLiteral(" where RecvTime >= ? and RecvTime < ?");
    sql += QStringLiteral(" order by ID");
    // A failed prepare or exec returns the empty list, the same as an empty table; only *error
    // tells them apart.
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    if (range) {
        q.addBindValue(range->lowerBound());
        q.addBindValue(range->upperExclusive());
    }
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    }
    return out;
}
