#include "core/send/SendRun.h"

#include "core/base/SendActivity.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/TrimControl.h"
#include "core/base/ResponsiveCall.h"
#include "core/db/TDMData.h"
#include "core/history/SendedMsgStore.h"
#include "core/send/MessageRules.h"
#include "core/send/SendQueue.h"

#include <QCoreApplication>
#include <QSqlError>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QString kCaption = QStringLiteral("Velmora");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Send runs in progress in this program. Every run lives on the user-interface thread, so a
// plain counter is enough to keep a second one from starting while the first lets events in.
int g_runsInProgress = 0;

QString EmptyQueueMessage()
{
    return QStringLiteral("请输入手机号码!\n\r如果你是导入的要点【添加手机号码】");
}

QString RepeatQuestion(int times)
{
    return QStringLiteral("同样的手机和内容今天已经发过了") + QString::number(times)
        + QStringLiteral("一次，\n\r你是否要重复发?");
}

QString ScheduleInvalidMessage()
{
    return QStringLiteral("定时时间格式有误");
}

QString ReadFailureMessage(const QString& error)
{
    return QStringLiteral("读取发送记录失败，发送已停止。\n") + error;
}

// The requests went out and were accepted, so the user must learn which ones have no record:
// they are not in the queue any more (sending them again would reach the same people twice)
// and not in the history either. Usually one; two when the next request was already on its way
// while the failing record was written.
QString WriteFailureMessage(const QString& error, const QVector<SendedRecord>& lost)
{
    QString text = QStringLiteral("发送记录无法保存，发送已停止。\n");
    for (const SendedRecord& rec : lost) {
        text += QStringLiteral("已发出但没有记录的一组：编号%1，%2个号码（%3…），时间%4。\n")
                    .arg(rec.Title)
                    .arg(rec.SendFlag)
                    .arg(rec.MobileNumber.left(12), rec.SendTime);
    }
    return text + error;
}

// One gateway request of the run. It runs on a worker thread and owns everything it touches;
// the run reads result only once done is set.
struct SendJob {
    GatewayClient client;
    QString code, user, password, numbers, content, sendTime;
    bool timed = false;
    int result = 0;

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // done once more, readable without the mutex while the run waits by yielding
    std::atomic<bool> doneSeen{false};

    void send()
    {
        const int r = timed ? client.SendTimed(code, user, password, sendTime, numbers, content)
                            : client.SendNow(code, user, password, numbers, content);
        const std::lock_guard<std::mutex> lock(mutex);
        result = r;
        done = true;
        doneSeen.store(true, std::memory_order_release);
        finished.notify_all();
    }
    void waitDone()
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
};

// The thread a request runs on while the run writes the previous row's record. It lives as long
// as the program (a new thread per request costs about as much as a request to a nearby
// server) and is never deleted, so the end of the program does not wait on it; the run always
// waits for its request, so one thread is enough. After a request it keeps looking for the next
// one for a moment before it sleeps: in a run the next one follows within a fraction of a
// millisecond, and waking a sleeping thread on a virtual machine costs a good part of that.
class RequestThread {
public:
    static RequestThread& Instance()
    {
        static RequestThread* thread = new RequestThread;
        return *thread;
    }

    void start(std::shared_ptr<SendJob> job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
            m_pending.store(true, std::memory_order_release);
        }
        m_wake.notify_one();
    }

private:
    RequestThread() { std::thread([this] { serve(); }).detach(); }

    void serve()
    {
        constexpr auto kLookingOn = std::chrono::milliseconds(2);
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kLookingOn;
            while (!m_pending.load(std::memory_order_acquire)
                   && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            std::shared_ptr<SendJob> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_pending.load(std::memory_order_relaxed); });
                job = std::move(m_job);
                m_pending.store(false, std::memory_order_relaxed);
            }
            job->send();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<SendJob> m_job;
    std::atomic<bool> m_pending{false};
};

// Waits for a request started on the RequestThread. It usually ends about when the record written
// meanwhile is committed, so the wait is the responsive one of RunOffThread: a quick answer is
// picked up by yielding, a slower one while the window keeps repainting and takes a click on
// "停止" (the request is answered all the same).
void AwaitRequest(const std::shared_ptr<SendJob>& job)
{
    AwaitResponsive([job] { return job->doneSeen.load(std::memory_order_acquire); },
                    [job] { job->waitDone(); });
}

// Where the row that was just sent is now. It stays at `hint` unless the queue changed while
// the request was on its way; then it is found by its ID and numbers, or -1 when it is gone.
int LocateRow(const SendQueue& queue, int hint, int id, const QString& numbers)
{
    auto same = [&](int i) {
        const QueueRow& r = queue.row(i);
        return r.ID == id && r.mobileNumber == numbers;
    };
    if (hint >= 0 && hint < queue.size() && same(hint))
        return hint;
    for (int i = 0; i < queue.size(); ++i) {
        if (same(i))
            return i;
    }
    return -1;
}

// The facade speaks BusinessService to every kind but 2, 3 and 4, so its pacing and its answer
// codes apply to all of them.
bool IsBusinessServiceKind(int serverKind)
{
    return serverKind != kSmsServiceKind && serverKind != kHttpQueryKind
        && serverKind != kSoaProxyServiceKind;
}

// SendTime of the records: the clock's time as text, formatted anew only when the second
// changes (formatting a date costs more than the rest of a record).
class RecordTime {
public:
    explicit RecordTime(const Clock& clock)
        : m_clock(clock)
    {
    }
    QString now()
    {
        const QDateTime at = m_clock.now();
        const qint64 second = at.toSecsSinceEpoch();
        if (m_text.isNull() || second != m_second) {
            m_second = second;
            m_text = at.toString(kTimeFormat);
        }
        return m_text;
    }

private:
    const Clock& m_clock;
    qint64 m_second = 0;
    QString m_text;
};

// Marks a run in progress for as long as it lives.
class RunningScope {
public:
    RunningScope(bool& flag, SendRun& run)
        : m_flag(flag)
        , m_run(run)
    {
        m_flag = true;
        ++g_runsInProgress;
        emit m_run.runningChanged(true);
    }
    ~RunningScope()
    {
        m_flag = false;
        --g_runsInProgress;
        emit m_run.runningChanged(false);
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& m_flag;
    SendRun& m_run;
};

} // namespace

QDateTime ParseScheduleText(const QString& text)
{
    const QString t = TrimControl(text);
    for (const QString& format : {kTimeFormat, QStringLiteral("yyyy-MM-dd hh:mm"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime at = QDateTime::fromString(t, format);
        if (at.isValid())
            return at;
    }
    return QDateTime();
}

QString SendSummaryText(int acceptedRows, int acceptedNumbers, int failedRows, int failedNumbers)
{
    QString text = QStringLiteral("发送成功") + QString::number(acceptedRows)
        + QStringLiteral("组 共有") + QString::number(acceptedNumbers) + QStringLiteral("个");
    if (failedRows > 0) {
        text += QStringLiteral(" 发送失败") + QString::number(failedRows) + QStringLiteral("组 共有")
            + QString::number(failedNumbers) + QStringLiteral("个");
    }
    return text;
}

QString ScheduleTooFarMessage(int maxTimelyDays)
{
    return QStringLiteral("定时发送设置的日期超过了最大值") + QString::number(maxTimelyDays)
        + QStringLiteral("天");
}

bool IsBalanceExhausted(int serverKind, int result)
{
    return IsBusinessServiceKind(serverKind) ? result == -1 : result == -13;
}

SendRun::SendRun(SendQueue& queue, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
{
}

SendRun::~SendRun() = default;

void SendRun::setClock(const Clock* clock)
{
    m_clock = clock;
}

void SendRun::setServer(const GatewayServer& server)
{
    m_server = server;
}

void SendRun::setDatabase(const QSqlDatabase& db)
{
    m_db = db;
}

bool SendRun::AnyRunning()
{
    return g_runsInProgress > 0;
}

void SendRun::requestStop()
{
    if (m_running)
        m_stop = true;
}

SendRunResult SendRun::Run(const SendRunInput& input)
{
    if (g_runsInProgress > 0) {
        SendRunResult busy;
        busy.end = SendRunEnd::AlreadyRunning;
        return busy;
    }
    m_stop = false;
    RunningScope scope(m_running, *this);
    return Execute(input);
}

SendRunResult SendRun::Execute(const SendRunInput& input)
{
    AppState& app = TheAppState();
    const Clock& clock = m_clock ? *m_clock : SystemTime();
    const MessageLimits limits = MessageLimits::FromAppState();
    SendRunResult result;

    // 1. Minimum length.
    if (!MeetsOrdinaryMinimum(input.message)) {
        m_dialogs.ShowWarn(OrdinaryMinimumMessage(), false, kCaption);
        result.end = SendRunEnd::Refused;
        return result;
    }

    // 2. The signature, written back to the message box.
    const QString text = AppendSignature(input.message, app.defaultSign);
    result.message = text;
    emit messagePrepared(text);

    // 3. A text that goes out in several parts is sent only when the user agrees.
    if (!ConfirmMultiPart(text, limits, m_dialogs)) {
        result.end = SendRunEnd::Cancelled;
        return result;
    }

    // 4. Something to send.
    if (m_queue.isEmpty()) {
        m_dialogs.ShowWarn(EmptyQueueMessage(), false, kCaption);
        result.end = SendRunEnd::Refused;
        return result;
    }

    // 5. A schedule no further ahead than the account allows (fractions of a day count; a time
    // in the past is the gateway's business).
    const QString scheduleText = TrimControl(input.scheduleText);
    if (input.timed) {
        const QDateTime at = ParseScheduleText(scheduleText);
        if (!at.isValid()) {
            m_dialogs.ShowWarn(ScheduleInvalidMessage(), false, kCaption);
            result.end = SendRunEnd::Refused;
            return result;
        }
        const double days = double(clock.now().msecsTo(at)) / (24.0 * 3600.0 * 1000.0);
        if (days > double(app.maxTimelyDays)) {
            m_dialogs.ShowWarn(ScheduleTooFarMessage(app.maxTimelyDays), false, kCaption);
            result.end = SendRunEnd::Refused;
            return result;
        }
    }

    // 6. The run proper. Everything the worker thread needs is copied now.
    const int rowsAtStart = m_queue.size();
    const int serverKind = app.serverKind;
    const QString code = app.enterpriseCode;
    const QString user = app.userId;
    const QString password = app.password;
    const GatewayClient client(m_server ? *m_server : GatewayServer::Current());
    const QSqlDatabase db =
        m_db ? *m_db : QSqlDatabase::database(TDMData::MainConnectionName(), false);
    const int parts = PartCount(MessageLength(text), limits, PartCountRule::Ordinary);
    app.balanceStale = true;
    emit runStarted(rowsAtStart);

    result.end = SendRunEnd::Completed;
    SendedMsgStore store(db);
    RecordTime recordTime(clock);
    QString storeError;
    const bool prepared = store.Open(&storeError);
    if (!prepared) {
        result.end = SendRunEnd::DatabaseFailure;
        result.databaseError = storeError;
        m_dialogs.ShowWarn(ReadFailureMessage(result.databaseError), false, kCaption);
    }

    const StopCheck stopCheck = [this] { return m_stop; };
    auto makeJob = [&](const QString& numbers) {
        auto job = std::make_shared<SendJob>();
        job->client = client;
        job->code = code;
        job->user = user;
        job->password = password;
        job->numbers = numbers;
        job->content = text;
        job->sendTime = scheduleText;
        job->timed = input.timed;
        return job;
    };
    // An accepted request leaves the queue; a refused one stays with its result.
    auto recordOf = [&](const QueueRow& row, int title) {
        SendedRecord rec;
        rec.Title = title;
        rec.SendTime = recordTime.now();
        rec.MobileNumber = row.mobileNumber;
        rec.Content = text;
        rec.SendFlag = row.fLength;
        rec.AllCount = parts;
        return rec;
    };

    // True when a row with these numbers can be sent without a word to the user: no PHS row
    // with a long text, and no such request in the history. A failing read says false; the
    // check made before a row is sent on its own then reports it.
    auto needsNoQuestion = [&](const QString& numbers) {
        if (!numbers.isEmpty() && ExceedsPhsSendLimit(numbers, text))
            return false;
        return store.CountEarlier(numbers, text) == 0;
    };

    // The next row's request, started while the row before it was being recorded (7.8), with
    // the row as it was when it started.
    std::shared_ptr<SendJob> inFlight;
    QueueRow inFlightRow;
    // The row after the one in flight, when it passed needsNoQuestion then; the history did not
    // yet hold the row in flight, which is compared with it once answered.
    std::optional<QueueRow> checkedAhead;
    bool requestMade = false;
    int step = 0;
    int i = 0;
    while (prepared && i < m_queue.size()) {
        QueueRow row;
        std::shared_ptr<SendJob> job;
        if (inFlight) {
            // Its checks were made and its progress shown before it started.
            row = inFlightRow;
            job = std::move(inFlight);
            AwaitRequest(job);
        } else {
            if (m_stop) {
                result.end = SendRunEnd::Stopped;
                break;
            }
            row = m_queue.row(i);
            const QString numbers = TrimControl(row.mobileNumber);

            // 7.1 A PHS row cannot carry a long text; nothing after it is sent either.
            if (!numbers.isEmpty() && ExceedsPhsSendLimit(numbers, text)) {
                m_dialogs.ShowWarn(PhsSendLimitMessage(), false, kCaption);
                result.end = SendRunEnd::PhsLimit;
                break;
            }

            // 7.2 The same numbers with the same text sent before: ask before sending again.
            const int earlier = store.CountEarlier(numbers, text, &storeError);
            if (earlier < 0) {
                result.end = SendRunEnd::DatabaseFailure;
                result.databaseError = storeError;
                m_dialogs.ShowWarn(ReadFailureMessage(result.databaseError), false, kCaption);
                break;
            }
            if (earlier > 0
                && m_dialogs.ShowWarn(RepeatQuestion(earlier), true, kCaption) != 1) {
                // Not sent and not recorded; the row leaves the queue.
                const int at = LocateRow(m_queue, i, row.ID, row.mobileNumber);
                if (at >= 0) {
                    m_queue.removeRowAt(at);
                    i = at;
                }
                ++result.skippedRows;
                continue;
            }

            // 7.3 Progress.
            emit rowStarted(++step, rowsAtStart);

            // 7.4 BusinessService wants a pause between requests, 2 ms per number of the row.
            if (requestMade && IsBusinessServiceKind(serverKind)
                && !WaitResponsive(row.fLength * 2, stopCheck)) {
                result.end = SendRunEnd::Stopped;
                break;
            }

            // 7.5 The request, on a worker thread; a stop waits for its answer.
            job = makeJob(numbers);
            RunOffThread([job] { job->send(); });
            requestMade = true;
        }
        const int r = job->result;
        emit rowAnswered(row.ID, row.fLength, r);
        const int at = LocateRow(m_queue, i, row.ID, row.mobileNumber);

        // 7.6 Refused.
        if (r <= 0) {
            checkedAhead.reset();
            if (IsBalanceExhausted(serverKind, r)) {
                m_dialogs.ShowWarn(QStringLiteral("余额不足!"), false, kCaption);
                result.end = SendRunEnd::BalanceStop;
                break;
            }
            ++result.failedRows;
            result.failedNumbers += row.fLength;
            if (at >= 0) {
                m_queue.setRowResult(at, r);
                i = at + 1;
            }
            continue;
        }

        // 7.7 Accepted: recorded on its own commit, then gone from the queue.
        ++result.acceptedRows;
        result.acceptedNumbers += row.fLength;

        // 7.8 A commit waits for the disk about as long as a request to a nearby server takes,
        // so the next row's request goes out while this record is written, when nothing has to
        // be asked or shown before it: the run was not stopped, the row is no PHS row with a
        // long text, and neither the history nor the row just accepted (which the history is
        // about to hold) has its numbers with this text. Anything else, and BusinessService
        // with its pause between requests, waits for the commit as before.
        if (at >= 0 && at + 1 < m_queue.size() && !m_stop && !IsBusinessServiceKind(serverKind)) {
            const QueueRow next = m_queue.row(at + 1);
            const QString nextNumbers = TrimControl(next.mobileNumber);
            bool overlap = nextNumbers != row.mobileNumber && nextNumbers != TrimControl(row.mobileNumber);
            if (overlap) {
                overlap = checkedAhead && checkedAhead->ID == next.ID
                        && checkedAhead->mobileNumber == next.mobileNumber
                    ? true
                    : needsNoQuestion(nextNumbers);
            }
            if (overlap) {
                emit rowStarted(++step, rowsAtStart);
                inFlight = makeJob(nextNumbers);
                inFlightRow = next;
                const std::shared_ptr<SendJob> started = inFlight;
                RequestThread::Instance().start(started);
            }
        }

        checkedAhead.reset();
        const SendedRecord rec = recordOf(row, r);
        const bool recorded = store.Record(rec, &storeError);
        if (at >= 0) {
            m_queue.removeRowAt(at);
            i = at;
        }
        if (!recorded) {
            result.unrecorded.append(rec);
            result.end = SendRunEnd::DatabaseFailure;
            result.databaseError = storeError;
            // The next request is on its way and cannot be called back: its answer decides
            // whether it joins the unrecorded ones in the message.
            if (inFlight) {
                AwaitRequest(inFlight);
                const int nr = inFlight->result;
                inFlight.reset();
                emit rowAnswered(inFlightRow.ID, inFlightRow.fLength, nr);
                const int nextAt = LocateRow(m_queue, i, inFlightRow.ID, inFlightRow.mobileNumber);
                if (nr > 0) {
                    ++result.acceptedRows;
                    result.acceptedNumbers += inFlightRow.fLength;
                    result.unrecorded.append(recordOf(inFlightRow, nr));
                    if (nextAt >= 0)
                        m_queue.removeRowAt(nextAt);
                } else if (!IsBalanceExhausted(serverKind, nr)) {
                    ++result.failedRows;
                    result.failedNumbers += inFlightRow.fLength;
                    if (nextAt >= 0)
                        m_queue.setRowResult(nextAt, nr);
                }
                // An empty balance leaves the row looking unsent, as it does when it stops a
                // run; this run ends anyway.
            }
            m_dialogs.ShowWarn(WriteFailureMessage(result.databaseError, result.unrecorded),
                               false, kCaption);
            break;
        }
        // While the next request is on its way, the row after it is checked against the
        // history, so that its request can go out as soon as the answer is in.
        if (inFlight) {
            const int nextAt = LocateRow(m_queue, i, inFlightRow.ID, inFlightRow.mobileNumber);
            if (nextAt >= 0 && nextAt + 1 < m_queue.size()) {
                const QueueRow& after = m_queue.row(nextAt + 1);
                if (needsNoQuestion(TrimControl(after.mobileNumber)))
                    checkedAhead = after;
            }
        }
    }

    // 8. and 9.
    emit runEnded();
    SendActivity::NoteSendEnded();
    result.summary = SendSummaryText(result.acceptedRows, result.acceptedNumbers,
                                     result.failedRows, result.failedNumbers);
    m_dialogs.ShowWarn(result.summary, false, kCaption);
    return result;
}
