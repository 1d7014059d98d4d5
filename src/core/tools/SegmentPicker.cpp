/*
 * Builds and runs the segment picker's query on vinfo, then maps its rows to the picker grid. The
 * filter's area becomes one escaped LIKE pattern bound as a value, and its two check boxes add a
 * Type clause. The form picks city-only matching with a 100-row limit, or city or city_county with
 * no limit. Each result row is copied into a SegmentPickerRow, which SegmentPickerValue maps to
 * grid columns in the order of SegmentPickerTitles. SegmentPickerChoice turns a clicked row into
 * the segment and description.
 */
#include "core/tools/SegmentPicker.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A LIKE pattern that finds the text anywhere, with the pattern characters of the text itself
// taken literally.
QString SubstringPattern(const QString& text)
{
    // Each backslash, '%' or '_' gets a backslash before it, matching the query's escape '\\'; for
    // example 5%_a becomes %5\%\_a%.
    QString escaped;
    // Two extra characters for the surrounding '%'; escapes may still grow the string past this.
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

QStringList SegmentPickerTitles()
{
    // The order must match the cases of SegmentPickerValue, column by column.
    return {QStringLiteral("开始号码"), QStringLiteral("结束号码"), QStringLiteral("地区"),
            QStringLiteral("城市"),     QStringLiteral("类型"),     QStringLiteral("县市"),
            QStringLiteral("区号"),     QStringLiteral("邮编")};
}

QVariant SegmentPickerValue(const SegmentPickerRow& row, int column)
{
    // A column outside 0 to 7 gives an invalid QVariant, so the cell stays empty.
    switch (column) {
    case 0: return row.HB;
    case 1: return row.HE;
    case 2: return row.Sec;
    case 3: return row.city;
    case 4: return row.Type;
    case 5: return row.city_county;
    case 6: return row.zip;
    case 7: return row.post;
    default: return QVariant();
    }
}

bool QuerySegmentPicker(QSqlDatabase db, const SegmentPickerFilter& filter, SegmentPickerForm form,
                        QVector<SegmentPickerRow>* rows, QString* error)
{
    // Cleared first, so every failure return leaves *rows empty.
    rows->clear();
    // "where 1=1" lets each filter append " and ..." without tracking whether it is the first
    // condition.
    QString sql = QStringLiteral(
        "select ID, HB, HE, Sec, city, Type, city_county, zip, post from vinfo where 1=1");
    QVariantList values;
    if (!filter.area.isEmpty()) {
        // The pattern is built once and bound once or twice, depending on the form.
        const QString pattern = SubstringPattern(filter.area);
        if (form == SegmentPickerForm::OnShow) {
            sql += QStringLiteral(" and city like ? escape '\\'");
            values << pattern;
        } else {
            // Two placeholders, so the pattern is bound twice, in placeholder order.
            sql += QStringLiteral(" and (city like ? escape '\\' or city_county like ? escape '\\')");
            values << pattern << pattern;
        }
    }
    // With both boxes or neither box checked, no Type condition is added.
    if (filter.unicom && !filter.mobile)
        sql += QStringLiteral(" and Type like '%联通%'");
    else if (filter.mobile && !filter.unicom)
        sql += QStringLiteral(" and Type like '%移动%'");
    // The table's own order, as the segment database was written (ranges ascending).
    sql += QStringLiteral(" order by ID");
    if (form == SegmentPickerForm::OnShow)
        sql += QStringLiteral(" limit 100");

    QSqlQuery q(db);
    // Rows are read once, front to back, so no scrolling cursor is needed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Values are bound by position, in the same order as the placeholders were appended.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        SegmentPickerRow r;
        r.ID = q.value(0).toLongLong();
        // A null HB stays a null QVariant, which SegmentPickerChoice refuses; toLongLong alone
        // would turn it into 0.
        r.HB = q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toLongLong());
        r.HE = q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toLongLong());
        r.Sec = q.value(3).toString();
        r.city = q.value(4).toString();
        r.Type = q.value(5).toString();
        r.city_county = q.value(6).toString();
        r.zip = q.value(7).toString();
        r.post = q.value(8).toString();
        rows->append(r);
    }
    return true;
}

bool SegmentPickerChoice(const SegmentPickerRow& row, QString* segment, QString* description)
{
    // For HB 1300000, city A and Type B, the segment is "1300000" and the description "AB".
    if (row.HB.isNull() || !row.HB.isValid())
        return false;
    *segment = QString::number(row.HB.toLongLong());
    *description = row.city + row.Type;
    return true;
}
