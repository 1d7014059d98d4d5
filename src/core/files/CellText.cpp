#include "core/files/CellText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

QString NumberDisplayText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0"); // also -0
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

CellValueKind NumberFormatKind(int numFmtId, QStringView formatCode)
{
    // Built-in formats whose code the file does not repeat (the Chinese-locale ones included).
    switch (numFmtId) {
    case 14: case 15: case 16: case 17:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return CellValueKind::Date;
    case 18: case 19: case 20: case 21: case 45: case 46: case 47:
    case 32: case 33: case 34: case 35: case 55: case 56:
        return CellValueKind::Time;
    case 22:
        return CellValueKind::DateTime;
    default:
        break;
    }
    bool year = false, month = false, day = false, hour = false, second = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (c == u'"') {
            const qsizetype close = formatCode.indexOf(u'"', i + 1);
            i = close < 0 ? formatCode.size() : close;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is literal (or a fill/space width)
            continue;
        }
        if (c == u'[') {
            const qsizetype close = formatCode.indexOf(u']', i + 1);
            const QStringView inner = formatCode.mid(i + 1, close < 0 ? -1 : close - i - 1);
            // [h], [mm], [ss]: elapsed time; anything else is a colour, locale or condition.
            bool elapsed = !inner.isEmpty() && QStringLiteral("hHmMsS").contains(inner.front());
            for (QChar e : inner)
                elapsed = elapsed && e.toLower() == inner.front().toLower();
            if (elapsed)
                hour = true;
            i = close < 0 ? formatCode.size() : close;
            continue;
        }
        if (c == u';')
            break; // the first section decides
        switch (c.toLower().unicode()) {
        case u'y': year = true; break;
        case u'd': day = true; break;
        case u'm': month = true; break;
        case u'h': hour = true; break;
        case u's': second = true; break;
        default: break;
        }
    }
    // "General" holds none of these letters except 'e', 'n', 'r', 'a', 'l'.
    const bool time = hour || second;
    const bool date = year || day || (month && !time);
    if (date && time)
        return CellValueKind::DateTime;
    if (date)
        return CellValueKind::Date;
    if (time)
        return CellValueKind::Time;
    return CellValueKind::Number;
}

QString SerialDateText(double serial, CellValueKind kind, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return NumberDisplayText(serial);
    // The 1900 system counts a 29 February 1900 that never was; serials from 61 on therefore
    // count from 30 December 1899, the ones before from 31 December 1899.
    QDate epoch = date1904 ? QDate(1904, 1, 1)
                           : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    // Whole seconds, rounded, as a spreadsheet shows a time without fractions.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    const qint64 days = seconds / 86400;
    seconds %= 86400;
    const QDate date = epoch.addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    switch (kind) {
    case CellValueKind::Date:
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    case CellValueKind::Time:
        return time.toString(QStringLiteral("hh:mm:ss"));
    case CellValueKind::DateTime:
        return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
               + time.toString(QStringLiteral("hh:mm:ss"));
    case CellValueKind::Number:
        break;
    }
    return NumberDisplayText(serial);
}
