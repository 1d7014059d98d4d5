#pragma once

#include "core/gateway/GatewayClient.h"
#include "core/send/SendEngine.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>


class Clock;
class Dialogs;
class SendQueue;

// What "发送短信" sends: the message as it stands in the message box and the send mode.
struct SendRunInput {
    QString message;
    bool timed = false;      // "定时发送"
    QString scheduleText;    // timed mode: "yyyy-mm-dd hh:nn:ss" (date picker, blank, time picker)
};

// The send run of "发送短信": checks the message and the schedule, then hands one item per queue
// row to the send engine (which journals and records every request), takes accepted and
// skipped rows out of the queue, marks failed rows with the gateway's result and unanswered
// ones as "结果未知", and ends with a summary.
//
// Run() returns when the run is over. While a request is on its way the caller's thread keeps
// handling its events, so a window repaints, moves its progress bar and takes a click on "停止":
// the gateway call runs on a worker thread, everything else (the queue, SendedMsg, the
// questions) stays on the calling thread, which must be the thread that owns the database
// connection. Meanwhile the window keeps the controls that would change the queue or start
// another send disabled (running(), runningChanged); a second Run() while one is in progress,
// from this or any other SendRun, returns AlreadyRunning without doing anything.
//
// A window shows its progress window on runStarted (bar maximum = rows), steps the bar on
// rowStarted and closes it on runEnded, which comes before the closing summary.
class SendRun : public QObject {
    Q_OBJECT
public:
    SendRun(SendQueue& queue, Dialogs& dialogs, QObject* parent = nullptr);
    ~SendRun() override;

    // Defaults: the computer's clock, the server of AppState (GatewayServer::Current(), taken
    // when a run starts) and the data module's main connection (oCon).
    void setClock(const Clock* clock);
    void setServer(const GatewayServer& server);
    void setDatabase(const QSqlDatabase& db);
    // How repeated rows are treated; the default asks.
    void setRepeatAnswer(RepeatAnswer answer) { m_repeatAnswer = answer; }
    SendEngine& engine() { return *m_engine; }

    // One press of "发送短信". The account, server kind, limits, signature and maxTimelyDays come
    // from AppState; balanceStale is set once the run starts.
    SendRunResult Run(const SendRunInput& input);

    bool running() const { return m_running; }
    // True while any send run of the program is in progress.
    static bool AnyRunning();

public slots:
    // Ends the run once the request in flight has been answered and recorded; a pause before
    // the next request ends at once. A second call abandons the wait for an answer (that row
    // becomes "结果未知"). No effect when no run is in progress.
    void requestStop();

signals:
    void runningChanged(bool running);
    // Step 2: the text with the signature appended; the window writes it back to its box.
    void messagePrepared(const QString& message);
    // The checks passed and rows are about to be sent.
    void runStarted(int rows);
    // A row is about to be sent: the step count so far (1, 2, ...) and the rows at the start.
    void rowStarted(int step, int rows);
    // A row's request was answered: its queue ID, the count of its numbers and the result.
    void rowAnswered(int rowId, int numbers, int result);
    // The answer is slow to come: seconds left of the time limit.
    void waitingForGateway(int secondsLeft);
    // The loop is over; the summary follows.
    void runEnded();

private:
    SendRunResult Execute(const SendRunInput& input);

    SendQueue& m_queue;
    Dialogs& m_dialogs;
    SendEngine* m_engine;
    const Clock* m_clock = nullptr;
    RepeatAnswer m_repeatAnswer = RepeatAnswer::Ask;
    bool m_running = false;
    bool m_stopBeforeStart = false;
};

// The schedule text as a date-time: "yyyy-mm-dd hh:nn:ss", or without seconds, or a date alone.
// An invalid QDateTime when it is none of these.
QDateTime ParseScheduleText(const QString& text);

// The refusal of a schedule too far ahead: "定时发送设置的日期超过了最大值30天".
QString ScheduleTooFarMessage(int maxTimelyDays);

// The check of a timed send's schedule before any request: the message refusing a schedule that
// cannot be read or lies more than maxTimelyDays days after now (fractions of a day count), or
// the empty text when it may go. A time in the past is the gateway's business.
QString ScheduleCheckMessage(const QString& scheduleText, const QDateTime& now, int maxTimelyDays);
