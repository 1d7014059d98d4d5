#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

class Clock;
class ConfigIni;
class Dialogs;

// The hours in which messages may go out. A send started, or scheduled, outside them asks first:
// a text that reaches people at night is the commonest complaint about bulk messages.
//
// config.ini, section [Sms]:
//   SendHoursFrom=08:00   first minute of the hours (inclusive)
//   SendHoursTo=21:00     end of the hours (exclusive); earlier than From spans midnight
//   SendHoursCheck=1      0 switches the question off
struct SendHours {
    QTime from{8, 0};
    QTime to{21, 0};
    bool check = true;

    // The keys of config.ini; a missing or unreadable time keeps its default.
    static SendHours FromConfig(const ConfigIni& config);
    // True when a message may go out at this time of day (always when the check is off).
    bool Allows(const QTime& time) const;
};

// "现在是07:59，不在发送时段08:00-21:00内，是否继续发送？", or for a scheduled send
// "定时发送时间2026-12-12 22:30不在发送时段08:00-21:00内，是否继续？".
QString SendHoursQuestion(const SendHours& hours, const QDateTime& when, bool scheduled);

// Before a send: the time it goes out is the schedule when one is given (valid), else the
// clock's now. Outside the hours the question is asked with a cancel button; true to go on.
bool ConfirmSendHours(const SendHours& hours, const Clock& clock, const QDateTime& schedule,
                      Dialogs& dialogs);
