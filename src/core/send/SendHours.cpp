/*
 * Reads the sending hours from the [Sms] section of config.ini, decides whether a time of day
 * falls inside them, and asks the user before a send outside them. FromConfig fills a SendHours.
 * ConfirmSendHours passes either the schedule or the clock's current time to Allows, and shows
 * SendHoursQuestion only when that time is outside the hours.
 */
#include "core/send/SendHours.h"

#include "core/base/Clock.h"
#include "core/base/ConfigIni.h"
#include "core/base/Dialogs.h"

namespace {

const QString kSection = QStringLiteral("Sms");

QTime ReadTime(const ConfigIni& config, const QString& key, const QTime& def)
{
    const QString text = config.ReadString(kSection, key, QString());
    // Both "8:30" and "8:30:15" style values are accepted; an empty or unparsable value keeps def.
    for (const char* format : {"H:mm", "H:mm:ss"}) {
        const QTime t = QTime::fromString(text, QString::fromLatin1(format));
        if (t.isValid())
            return t;
    }
    return def;
}

QString Hm(const QTime& t)
{
    return t.toString(QStringLiteral("hh:mm"));
}

} // namespace

SendHours SendHours::FromConfig(const ConfigIni& config)
{
    SendHours h;
    h.from = ReadTime(config, QStringLiteral("SendHoursFrom"), h.from);
    h.to = ReadTime(config, QStringLiteral("SendHoursTo"), h.to);
    h.check = config.ReadBool(kSection, QStringLiteral("SendHoursCheck"), true);
    return h;
}

bool SendHours::Allows(const QTime& time) const
{
    // Equal bounds mean no window at all, so every time is allowed.
    if (!check || from == to)
        return true;
    // The window is half-open: with 08:00 to 21:00, 20:59 is allowed and 21:00 is not.
    if (from < to)
        return time >= from && time < to;
    // Hours across midnight, say 20:00 to 02:00.
    return time >= from || time < to;
}

QString SendHoursQuestion(const SendHours& hours, const QDateTime& when, bool scheduled)
{
    const QString span = Hm(hours.from) + QLatin1Char('-') + Hm(hours.to);
    if (scheduled)
        return QStringLiteral("定时发送时间%1不在发送时段%2内，是否继续？")
            .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm")), span);
    return QStringLiteral("现在是%1，不在发送时段%2内，是否继续发送？").arg(Hm(when.time()), span);
}

bool ConfirmSendHours(const SendHours& hours, const Clock& clock, const QDateTime& schedule,
                      Dialogs& dialogs)
{
    const bool scheduled = schedule.isValid();
    const QDateTime when = scheduled ? schedule : clock.now();
    if (hours.Allows(when.time()))
        return true;
    // Only a reply of 1 from the warning counts as going on.
    return dialogs.ShowWarn(SendHoursQuestion(hours, when, scheduled), true) == 1;
}
