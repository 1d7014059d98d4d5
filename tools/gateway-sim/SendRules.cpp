/*
 * Implements the gateway's send checks as stateless functions: counting message parts, validating
 * number lists, and the two scheduled-time formats, each checked by regular expression and then by
 * calendar range.
 */
#include "SendRules.h"

#include <QDate>
#include <QTime>
#include <QRegularExpression>

namespace sendrules {

int Parts(const QString& content)
{
    const qsizetype length = content.size();
    if (length <= 70)
        return 1;
    // Rounds up by 67: 71 characters give (71+66)/67 = 2 parts, 134 give 2, and 135 give 3.
    return int((length + 66) / 67);
}

int CountNumbers(const QString& numbers)
{
    static const QRegularExpression separators(QStringLiteral("[,;|\\s]+"));
    static const QRegularExpression number(QStringLiteral("^[0-9]{10,12}$"));
    const QStringList items = numbers.split(separators, Qt::SkipEmptyParts);
    if (items.isEmpty())
        return -1;
    // Each item is a copy, so hyphens are stripped only for the check: "0571-1234567" passes as 11
    // digits, while one bad item fails the whole list.
    for (QString item : items) {
        item.remove(QLatin1Char('-'));
        if (!number.match(item).hasMatch())
            return -1;
    }
    return int(items.size());
}

// Checks the calendar values themselves rather than a local date-time, so a time that falls
// into a daylight-saving gap of the machine running the simulator is not refused.
static bool IsValidMoment(int y, int mo, int d, int h, int mi, int s)
{
    return QDate::isValid(y, mo, d) && QTime::isValid(h, mi, s);
}

bool IsDashedTime(const QString& time)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2}) (\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch m = shape.match(time);
    // Month 13 or second 60 matches the shape but fails the calendar check.
    if (!m.hasMatch())
        return false;
    return IsValidMoment(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                         m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
}

bool IsCompactTime(const QString& time)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = shape.match(time);
    if (!m.hasMatch())
        return false;
    return IsValidMoment(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                         m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
}

} // namespace sendrules
