#pragma once

#include <QDate>
#include <QDateTime>

#include <utility>

// Where the program takes "now" and "today" from. Logic that writes or compares dates (send
// times, schedules, birthdays, statistics) asks a Clock instead of the computer, so tests can
// put it at any moment they need.
class Clock {
public:
    virtual ~Clock() = default;
    // Local time.
    virtual QDateTime now() const = 0;
    // The seconds since 1970 of now(); cheaper to ask than the local time itself.
    virtual qint64 secondsSinceEpoch() const { return now().toSecsSinceEpoch(); }
    QDate today() const { return now().date(); }
};

// The computer's local time.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 secondsSinceEpoch() const override { return QDateTime::currentSecsSinceEpoch(); }
};

// A clock that stands where it was put until it is moved.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at = QDateTime::currentDateTime())
        : m_at(std::move(at))
    {
    }
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }
    void advanceSecs(qint64 secs) { m_at = m_at.addSecs(secs); }

private:
    QDateTime m_at;
};

// The clock of the running program: the computer's local time.
inline const Clock& SystemTime()
{
    static const SystemClock clock;
    return clock;
}
