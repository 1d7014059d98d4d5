#include "core/history/SendStatistics.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>

namespace {

// One period as found from a SendTime: the text range [lower, upperExclusive) holding every
// SendTime of the period, and its label.
struct PeriodSpan {
    QString lower;
    QString upperExclusive;
    QString label;
    int year = 0;
    int month = 0; // for the calendar order of months; 0 when the time had no readable date
};

// The smallest text above `text` and every text that begins with it... except those that
// continue with a character below the blank, which a SendTime never holds.
QString JustAbove(const QString& text)
{
    return text + QLatin1Char(' ');
}

PeriodSpan DaySpan(const QString& sendTime)
{
    PeriodSpan s;
    const int blank = sendTime.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        // No time part: the day label is empty, as the date part before a blank would be.
        s.lower = sendTime;
        s.upperExclusive = JustAbove(sendTime);
        return s;
    }
    // "2011-10-25 " up to "2011-10-25!": every text that begins with the date and its blank.
    s.label = sendTime.left(blank + 1);
    s.lower = s.label;
    s.upperExclusive = sendTime.left(blank) + QLatin1Char('!');
    return s;
}

PeriodSpan MonthSpan(const QString& sendTime)
{
    static const QRegularExpression padded(QStringLiteral("^(\\d{4})-(\\d{2})-"));
    PeriodSpan s;
    if (const auto m = padded.match(sendTime); m.hasMatch()) {
        // "2011-09-" up to "2011-09.": every time of the month.
        s.year = m.captured(1).toInt();
        s.month = m.captured(2).toInt();
        s.lower = sendTime.left(8);
        s.upperExclusive = sendTime.left(7) + QLatin1Char('.');
    } else {
        // A time written some other way counts on its own, under the month it names.
        const QString datePart = sendTime.section(QLatin1Char(' '), 0, 0);
        const QDate date = QDate::fromString(datePart, QStringLiteral("yyyy-M-d"));
        if (date.isValid()) {
            s.year = date.year();
            s.month = date.month();
        }
        s.lower = sendTime;
        s.upperExclusive = JustAbove(sendTime);
    }
    if (s.month > 0)
        s.label = QStringLiteral("%1-%2").arg(s.year).arg(s.month);
    return s;
}

bool Fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

QVector<PeriodCount> SendStatistics(const QSqlDatabase& db, StatisticsPeriod period,
                                    const std::optional<SendDateRange>& range, QString* error)
{
    // Without a range the walk starts above every SendTime (a date text, never a character
    // from the top of the Unicode range) and goes down to the oldest.
    const QString lowest = range ? range->lowerBound() : QString();
    const QString floor = range ? QStringLiteral(" and SendTime >= ?") : QString();
    QSqlQuery newest(db);
    QSqlQuery sum(db);
    newest.setForwardOnly(true);
    sum.setForwardOnly(true);
    if (!newest.prepare(QStringLiteral("select max(SendTime) from SendedMsg where SendTime < ?")
                        + floor)
        || !sum.prepare(QStringLiteral("select sum(SendFlag*AllCount) from SendedMsg "
                                       "where SendTime >= ? and SendTime < ?"))) {
        Fail(newest.lastError().isValid() ? newest : sum, error);
        return {};
    }

    struct Group {
        double count = 0;
        int year = 0;
        int month = 0;
    };
    std::map<QString, Group> groups;
    QString below = range ? range->upperExclusive() : QString(QChar(0xFFFF));
    for (;;) {
        newest.bindValue(0, below);
        if (range)
            newest.bindValue(1, lowest);
        if (!newest.exec() || !newest.next()) {
            Fail(newest, error);
            return {};
        }
        const QVariant top = newest.value(0);
        newest.finish();
        if (top.isNull())
            break;
        const QString topTime = top.toString();
        const PeriodSpan span =
            period == StatisticsPeriod::Day ? DaySpan(topTime) : MonthSpan(topTime);
        sum.bindValue(0, range ? std::max(span.lower, lowest) : span.lower);
        sum.bindValue(1, std::min(span.upperExclusive, below));
        if (!sum.exec() || !sum.next()) {
            Fail(sum, error);
            return {};
        }
        Group& g = groups[span.label];
        g.count += sum.value(0).toDouble();
        g.year = span.year;
        g.month = span.month;
        sum.finish();
        if (range ? span.lower <= lowest : span.lower.isEmpty())
            break;
        below = span.lower;
    }

    QVector<PeriodCount> out;
    out.reserve(int(groups.size()));
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        out.push_back({it->first, it->second.count});
    if (period == StatisticsPeriod::Month) {
        auto key = [&groups](const PeriodCount& p) {
            const Group& g = groups.at(p.senddate);
            return std::make_pair(g.year, g.month);
        };
        std::stable_sort(out.begin(), out.end(), [&key](const PeriodCount& a,
                                                        const PeriodCount& b) {
            return key(a) > key(b);
        });
    }
    return out;
}

double TotalCount(const QVector<PeriodCount>& rows)
{
    double total = 0;
    for (const PeriodCount& r : rows)
        total += r.sendCount;
    return total;
}
