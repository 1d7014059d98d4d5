#pragma once

#include "core/gateway/GatewayClient.h"
#include "core/history/SendedMsgStore.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

class Clock;
class Dialogs;
class SendQueue;

// What "发送短信" sends: the message as it stands in the message box and the send mode.
struct SendRunInput {
    QString message;
    bool timed = false;      // "定时发送"
    QString scheduleText;    // timed mode: "yyyy-mm-dd hh:nn:ss" (date picker, blank, time picker)
};

// How a run ended.
enum class SendRunEnd {
    AlreadyRunning,   // another run is in progress; nothing was done
    Refused,          // a check before the run said no (minimum length, no rows, schedule)
    Cancelled,        // the multi-part question was cancelled
    Completed,        // every row was tried
    PhsLimit,         // a PHS row with a text over 58 characters stopped the run
    BalanceStop,      // the gateway reported an empty balance
    Stopped,          // the user asked the run to stop
    DatabaseFailure,  // SendedMsg could not be read or written; the run ended there
};

struct SendRunResult {
    SendRunEnd end = SendRunEnd::Refused;
    int acceptedRows = 0;     // 组 sent
    int acceptedNumbers = 0;  // 个 sent
    int failedRows = 0;
    int failedNumbers = 0;
    int skippedRows = 0;      // dropped at the repeat question
    QString message;          // the text as sent (signature appended); empty when refused first
    QString summary;          // the closing summary shown; empty when the run never started
    QString databaseError;    // the driver's message when end is DatabaseFailure
    // Requests the gateway accepted whose SendedMsg row could not be written. The failure
    // message names them; the caller may keep them elsewhere.
    QVector<SendedRecord> unrecorded;

    // True when the run went through and every row it tried was accepted.
    bool allAccepted() const { return end == SendRunEnd::Completed && failedRows == 0; }
};

// The send run of "发送短信": checks the message and the schedule, then submits one request per
// queue row through the gateway facade, records every accepted request as a SendedMsg row
// (committed on its own), marks failed rows with the gateway's result and ends with a summary.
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

    // One press of "发送短信". The account, server kind, limits, signature and maxTimelyDays come
    // from AppState; balanceStale is set once the run starts.
    SendRunResult Run(const SendRunInput& input);

    bool running() const { return m_running; }
    // True while any send run of the program is in progress.
    static bool AnyRunning();

public slots:
    // Ends the run once the request in flight has been answered and recorded; a pause before
    // the next request ends at once. No effect when no run is in progress.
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
    // The loop is over; the summary follows.
    void runEnded();

private:
    SendRunResult Execute(const SendRunInput& input);
    bool stopRequested() const { return m_stop; }

    SendQueue& m_queue;
    Dialogs& m_dialogs;
    const Clock* m_clock = nullptr;
    std::optional<GatewayServer> m_server;
    std::optional<QSqlDatabase> m_db;
    bool m_running = false;
    bool m_stop = false;
};

// The schedule text as a date-time: "yyyy-mm-dd hh:nn:ss", or without seconds, or a date alone.
// An invalid QDateTime when it is none of these.
QDateTime ParseScheduleText(const QString& text);

// The closing summary: "发送成功3组 共有250个", or with failures
// "发送成功2组 共有200个 发送失败1组 共有50个".
QString SendSummaryText(int acceptedRows, int acceptedNumbers, int failedRows, int failedNumbers);

// The refusal of a schedule too far ahead: "定时发送设置的日期超过了最大值30天".
QString ScheduleTooFarMessage(int maxTimelyDays);

// True when the gateway's result means the balance is used up: -1 from BusinessService
// (ServerKind 1, and every kind the facade serves as 1), -13 from the other protocols.
bool IsBalanceExhausted(int serverKind, int result);
