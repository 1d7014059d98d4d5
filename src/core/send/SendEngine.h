#pragma once

#include "core/gateway/GatewayClient.h"
#include "core/history/SendedMsgStore.h"
#include "core/send/MessageRules.h"
#include "core/send/SendCheck.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class Clock;
class Dialogs;
class SendActivityNotifier;

// One request of a send run: the numbers, the text, when it is to arrive, and what its
// SendedMsg row says.
struct SendItem {
    QString numbers;        // as sent (blanks removed at both ends)
    QString recordNumbers;  // MobileNumber of the SendedMsg row; empty: numbers
    QString text;           // as sent, signature included
    bool timed = false;
    QString schedule;       // timed: "yyyy-mm-dd hh:nn:ss"
    QString scheduleShown;  // the time as the user gave it, for the schedule-format message
    PartCountRule partRule = PartCountRule::Ordinary;
    int sendFlag = 1;       // SendFlag of the SendedMsg row
    int numberCount = 1;    // numbers in the request, for the counts of the summary
    // Counted as failed without a request (a sheet row whose text is too long or whose number
    // is malformed).
    bool refused = false;
};

// How the run answers the repeat question (an earlier record, or a request whose result is
// unknown, with the same numbers and text).
enum class RepeatAnswer {
    Ask,        // ask the user, who may apply the answer to every later repeated row
    SkipAll,    // never send a repeated row again
    ResendAll,  // send repeated rows without asking
};

// Which gateway answers mean that the balance is used up and stop the run.
enum class BalanceStopRule {
    // -1 from BusinessService (kind 1 and what the facade serves as 1), -13 from the others.
    EveryKind,
    // The named send: -1 from kind 1, -13 from kind 2 only.
    KindsOneAndTwo,
};

enum class SummaryStyle {
    Rows,     // "发送成功3组 共有250个 ..."
    Numbers,  // "发送成功12个 发送失败1个"
};

// What differs between the ways of sending.
struct SendPolicy {
    bool repeatCheck = true;          // ask before sending what SendedMsg already holds
    RepeatAnswer repeatAnswer = RepeatAnswer::Ask;
    bool setBalanceStale = true;      // the balance window queries again afterwards
    BalanceStopRule balanceStop = BalanceStopRule::EveryKind;
    bool phsStop = true;              // a PHS row with a text over 58 characters ends the run
    bool paceBusinessService = true;  // 2 ms per number between BusinessService requests
    bool reportBadSchedule = false;   // -23 (not kind 1): a message naming the row
    SummaryStyle summary = SummaryStyle::Rows;
    // Numbers on the stop list are taken out of every item before the first request.
    bool stopList = true;
    // A send starting, or scheduled, outside the sending hours of config.ini asks first.
    bool sendHours = true;
    // The check window (see SendCheckPresenter) sums the send up before the first request.
    bool checkBeforeSend = true;

    // "发送短信" with the queue.
    static SendPolicy Queue();
    // "发带姓名短信": one text per contact.
    static SendPolicy Named();
    // "个性短信": one text and time per sheet row.
    static SendPolicy Sheet();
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
    DatabaseFailure,  // SendedMsg or the journal could not be read or written; the run ended
};

// What became of one item.
enum class ItemOutcome {
    Accepted,  // the gateway accepted it (result 1 or more)
    Failed,    // refused by the gateway, refused before sending, or never delivered
    Unknown,   // no answer: a time limit or an abandoned wait; it may well have been sent
    Skipped,   // not sent: the repeat question said no
    Unsent,    // the run ended before it (the request that met an empty balance is one too)
};

struct SendRunResult {
    SendRunEnd end = SendRunEnd::Refused;
    int acceptedRows = 0;     // 组 sent
    int acceptedNumbers = 0;  // 个 sent
    int failedRows = 0;
    int failedNumbers = 0;
    int unknownRows = 0;      // no answer came; see the journal
    int unknownNumbers = 0;
    int skippedRows = 0;      // dropped at the repeat question
    int unsentRows = 0;       // not tried because the run ended early
    QString message;          // the text as sent (signature appended); empty when refused first
    QString summary;          // the closing summary shown; empty when the run never started
    QString databaseError;    // the driver's message when end is DatabaseFailure
    QString runId;            // RunID of the journal rows of this run
    // Numbers the stop list took out before the first request, and the items left with no
    // number at all (they are reported Skipped through itemDone and never sent).
    qsizetype stopListed = 0;
    int stopListedRows = 0;
    // Requests the gateway accepted whose SendedMsg row could not be written. The failure
    // message names them; their journal rows stay pending, so they show up as unknown later.
    QVector<SendedRecord> unrecorded;

    // True when the run went through and every row it tried was accepted.
    bool allAccepted() const
    {
        return end == SendRunEnd::Completed && failedRows == 0 && unknownRows == 0;
    }
};

// How a program shows the check before sending: a window, velmora-cli's printout, a test's script.
class SendCheckPresenter {
public:
    virtual ~SendCheckPresenter() = default;
    // The send about to go out. True goes on; false ends the send with nothing sent.
    // removeRepeats, empty when no number repeats, takes the repeated numbers out of the send and
    // returns the new summary.
    virtual bool ConfirmSend(const SendCheckSummary& summary,
                             const std::function<SendCheckSummary()>& removeRepeats) = 0;
};

// The one send loop of the program: the queue, the named send, the sheet send and velmora-cli
// all hand it a list of items and a policy.
//
// Every request is journalled. Its intent (a "pending" SendJournal row) is committed before the
// request leaves; its outcome, with the SendedMsg row of an accepted request, is committed in
// one transaction after the answer. A commit waits for the disk far longer than a request to a
// nearby gateway takes, so the requests go out on a thread of their own, one after the other,
// while this thread commits: each commit carries the outcomes answered so far together with the
// intents of the next window of items that need no question, and it is written while up to a
// window of requests already journalled go out. Whatever instant the program dies at, every
// request that may have reached the gateway has either its SendedMsg row or a pending journal
// row; the next start shows the latter as "发送结果未知" (up to two windows of them may not have
// left at all: the user is asked, never ignored). After an answer other than an acceptance
// nothing more leaves until this thread has looked at it.
//
// Run() returns when the run is over; meanwhile the calling thread (the one that owns the
// database connection) keeps handling its events, so a window repaints and takes "停止".
class SendEngine : public QObject {
    Q_OBJECT
public:
    explicit SendEngine(Dialogs& dialogs, QObject* parent = nullptr);
    ~SendEngine() override;

    // Defaults: the computer's clock, the server of AppState (taken when a run starts) and the
    // data module's main connection.
    void setClock(const Clock* clock);
    void setServer(const GatewayServer& server);
    void setDatabase(const QSqlDatabase& db);

    // Called after each answer, before it is committed: the answer's count in the run (1, 2,
    // ...) and the result. Only for tests that end the process there.
    // Who shows the check before sending; nullptr: the program's default (see
    // SetDefaultCheckPresenter), and without one no check is shown.
    void setCheckPresenter(SendCheckPresenter* presenter);
    static void SetDefaultCheckPresenter(SendCheckPresenter* presenter);
    // Entries the caller skipped while reading its numbers in, for the check's summary.
    void setInvalidSkipped(qsizetype count) { m_invalidSkipped = count; }

    void setAnswerHook(std::function<void(int answers, int result)> hook);
    // Every answer is settled (itemDone) before the next request leaves, as for an answer
    // other than an acceptance. Slower; only for tests that change the gateway between two
    // requests.
    void setOneRequestAtATime(bool on) { m_oneAtATime = on; }

    // Runs the items; the account comes from AppState. Shows the policy's messages and the
    // closing summary through the dialogs.
    SendRunResult Run(const QVector<SendItem>& items, const SendPolicy& policy);

    bool running() const { return m_running; }
    // True while any send of the program is in progress (including its questions before the
    // first request, see Activity).
    static bool AnyRunning();
    // Asks every running send to stop after its request in flight (the program is closing).
    static void RequestStopAll();
    // Emits idle() whenever the last send of the program has ended, so that a window that
    // waits for it (the exit during a send) can go on.
    static SendActivityNotifier& Notifier();

    // Held by a caller for as long as its send lasts, from its first question on, so that
    // AnyRunning() already answers true then (exit, backup and restore wait or refuse).
    class Activity {
    public:
        Activity();
        ~Activity();
        Activity(const Activity&) = delete;
        Activity& operator=(const Activity&) = delete;
    };

public slots:
    // First call: the run ends once the request in flight is answered and recorded. A second
    // call while the run waits for an answer abandons the wait; that request becomes unknown.
    void requestStop();

signals:
    void runningChanged(bool running);
    void runStarted(int items);
    // An item's request is going out (or a refused item is counted): the count so far and the
    // items at the start.
    void itemStarted(int step, int items);
    // While an answer is slow to come: seconds left of the request's time limit, once a second.
    void waitingForGateway(int secondsLeft);
    // An item is settled: its index in the list, the outcome and the gateway's result (0
    // when there was none).
    void itemDone(int index, ItemOutcome outcome, int result);
    // The loop is over; the summary follows.
    void runEnded();

private:
    class Loop;
    friend class Loop;

    // The stop list, the sending hours and the check, before the loop. False when the user
    // said no or the stop list could not be read (result says which); items and origin then
    // hold what is left to send and where each came from.
    bool Prepare(QVector<SendItem>& items, QVector<int>& origin, const SendPolicy& policy,
                 SendRunResult& result);

    Dialogs& m_dialogs;
    const Clock* m_clock = nullptr;
    std::optional<GatewayServer> m_server;
    std::optional<QSqlDatabase> m_db;
    std::function<void(int, int)> m_answerHook;
    bool m_oneAtATime = false;
    bool m_running = false;
    int m_stopPresses = 0;
    SendCheckPresenter* m_checkPresenter = nullptr;
    qsizetype m_invalidSkipped = 0;
};

// The object behind SendEngine::Notifier().
class SendActivityNotifier : public QObject {
    Q_OBJECT
signals:
    void idle();
};

// The closing summary in the queue's words: "发送成功3组 共有250个", with failures
// "发送成功2组 共有200个 发送失败1组 共有50个", then the unknown and unsent rows when there are
// any: " 结果未知1组 共有100个", " 未发送3组".
QString SendSummaryText(const SendRunResult& r);
QString SendSummaryText(int acceptedRows, int acceptedNumbers, int failedRows, int failedNumbers);
// The same in single recipients: "发送成功12个 发送失败1个", plus " 结果未知1个", " 未发送3个".
QString SendCountSummaryText(const SendRunResult& r);

// True when the gateway's result means the balance is used up: -1 from BusinessService
// (ServerKind 1, and every kind the facade serves as 1), -13 from the other protocols.
bool IsBalanceExhausted(int serverKind, int result);
bool IsBalanceExhausted(BalanceStopRule rule, int serverKind, int result);

// The message of a sheet row whose schedule the gateway refused as badly formed.
QString BadScheduleMessage(const QString& numbers, const QString& scheduleShown);
// The repeat questions: the ordinary one, and the one about a request whose result is unknown.
QString RepeatQuestion(int times);
QString UnknownRepeatQuestion(int unknown);
QString RepeatForAllQuestion();
