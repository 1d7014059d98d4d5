#include "core/send/SendEngine.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/ConfigIni.h"
#include "core/base/Dialogs.h"
#include "core/base/ResponsiveCall.h"
#include "core/base/SendActivity.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpClient.h"
#include "core/history/SendJournalStore.h"
#include "core/history/StopListStore.h"
#include "core/send/JoinedNumbers.h"
#include "core/send/NumberSet.h"
#include "core/send/SendHours.h"
#include "core/send/StopList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString kCaption = QStringLiteral("Velmora");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// Requests journalled by one commit ahead of their sending. The next commit is made once no
// more than this many wait to leave, so the disk's wait for it passes while they go out. After
// a crash at most twice this many that never left (plus the answered ones not yet recorded)
// come back as "发送结果未知".
constexpr int kJournalWindow = 16;
// While answers keep coming, the thread's events are still handled at least this often, so a
// window repaints and takes a click on "停止".
constexpr qint64 kEventPassMs = 15;

// Sends of this program in progress, from their first question on, and send loops among them.
// Every send lives on the user-interface thread, so plain counters do.
int g_activities = 0;
int g_loops = 0;
QList<SendEngine*> g_engines;
SendCheckPresenter* g_defaultCheckPresenter = nullptr;

QString ReadFailureMessage(const QString& error)
{
    return QStringLiteral("读取发送记录失败，发送已停止。\n") + error;
}

// The requests went out and were accepted, so the user must learn which ones have no record:
// they are not in the queue any more (sending them again would reach the same people twice)
// and not in the history either. Their journal rows stay pending, so the next start lists them
// as "发送结果未知" as well.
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

// One gateway request, built by the run when it is handed over. The line's thread fills in
// result and delivery; the run reads them only after the line has counted the request done
// (see RequestLine).
struct SendJob {
    PreparedSend request;
    int result = 0;
    HttpClient::Delivery delivery = HttpClient::Delivery::NotSent;
    std::chrono::steady_clock::time_point startedAt;

    void send()
    {
        result = request.Make();
        delivery = HttpClient::LastDeliveryOnThisThread();
    }
};

// The requests of one run, sent in the order handed over, one after the other on a thread of
// their own. The run hands over only requests whose intents are committed, and the thread goes
// from one answer straight to the next request: the run's own work (the answer's record, the
// next commit, the window's progress) happens beside the requests instead of between them, and
// the disk's wait for a commit is spread over the many requests sent meanwhile.
//
// After any answer other than an acceptance the line holds: nothing more leaves until the run
// has looked at that answer (an empty balance ends the run, and no request may follow it). The
// run holds it as well when the user asks to stop. Requests are counted as they start and as
// they end; since they go in order, the counts tell the run which of its requests have left
// and which are answered.
//
// The thread ends when the run closes the line. A request abandoned by its run keeps it until
// the HTTP time limits end that request; it owns everything it touches, and the program's end
// does not wait for it.
class RequestLine {
public:
    explicit RequestLine(bool holdAfterEach = false)
        : m_state(std::make_shared<State>())
    {
        m_state->holdAfterEach = holdAfterEach;
        std::thread([state = m_state] { Serve(*state); }).detach();
    }
    ~RequestLine() { Close(); }
    RequestLine(const RequestLine&) = delete;
    RequestLine& operator=(const RequestLine&) = delete;

    void Push(std::shared_ptr<SendJob> job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->queue.push_back(std::move(job));
        }
        m_state->work.notify_one();
    }
    // Requests that have left, and those answered, since the line was made.
    int started() const { return m_state->started.load(std::memory_order_acquire); }
    int done() const { return m_state->done.load(std::memory_order_acquire); }
    // Holds the line (the request on its way still ends); Resume lets it go on.
    void Hold()
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->held = true;
    }
    void Resume()
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->held = false;
        }
        m_state->work.notify_one();
    }
    bool held() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->held;
    }
    // The run is woken when the line holds, and after an answer when no more than `waiting`
    // requests wait to leave: it has something to do then (more intents to commit, the end of
    // the line to look at). Other answers are collected at its regular passes, so that it does
    // not take the processor from the requests and the gateway after every answer.
    void WakeWhenWaiting(int waiting)
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->wakeWhenWaiting = waiting;
    }
    // Waits until the line wakes the run, or until the deadline; true for the former.
    bool WaitForWake(std::chrono::steady_clock::time_point until)
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        const bool woken = m_state->answered.wait_until(lock, until, [&] { return m_state->woken; });
        m_state->woken = false;
        return woken;
    }
    // No further request leaves; the thread ends after the one on its way. The requests that
    // never left are dropped.
    void Close()
    {
        {
            const std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->closed = true;
            m_state->queue.clear();
        }
        m_state->work.notify_one();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable work;      // the thread waits here for requests
        std::condition_variable answered;  // the run waits here for answers
        std::deque<std::shared_ptr<SendJob>> queue;
        bool held = false;
        bool holdAfterEach = false;
        bool closed = false;
        int wakeWhenWaiting = std::numeric_limits<int>::max();
        bool woken = false;
        std::atomic<int> started{0};
        std::atomic<int> done{0};
    };

    static void Serve(State& s)
    {
        for (;;) {
            std::shared_ptr<SendJob> job;
            {
                std::unique_lock<std::mutex> lock(s.mutex);
                s.work.wait(lock, [&] { return s.closed || (!s.held && !s.queue.empty()); });
                if (s.closed)
                    return;
                job = std::move(s.queue.front());
                s.queue.pop_front();
                job->startedAt = std::chrono::steady_clock::now();
                s.started.fetch_add(1, std::memory_order_release);
            }
            job->send();
            bool wake = false;
            {
                const std::lock_guard<std::mutex> lock(s.mutex);
                if (job->result < 1 || s.holdAfterEach)
                    s.held = true;
                s.done.fetch_add(1, std::memory_order_release);
                wake = s.held || s.queue.size() <= size_t(s.wakeWhenWaiting);
                s.woken = s.woken || wake;
            }
            if (wake)
                s.answered.notify_one();
        }
    }

    std::shared_ptr<State> m_state;
};

// The facade speaks BusinessService to every kind but 2, 3 and 4, so its pacing and its answer
// codes apply to all of them.
bool IsBusinessServiceKind(int serverKind)
{
    return serverKind != kSmsServiceKind && serverKind != kHttpQueryKind
        && serverKind != kSoaProxyServiceKind;
}

// SendTime of the records: the clock's time as text, looked up and formatted anew only when the
// second changes (the local time and its text cost more than the rest of a record).
class RecordTime {
public:
    explicit RecordTime(const Clock& clock)
        : m_clock(clock)
    {
    }
    QString now()
    {
        const qint64 second = m_clock.secondsSinceEpoch();
        if (m_text.isNull() || second != m_second) {
            m_second = second;
            m_text = m_clock.now().toString(kTimeFormat);
        }
        return m_text;
    }

private:
    const Clock& m_clock;
    qint64 m_second = 0;
    QString m_text;
};

// The separator of an item's numbers: the queue joins them with ';' or ',' (its setting), a
// single number has none.
QChar SeparatorOf(const QString& numbers)
{
    for (const QChar c : numbers) {
        if (c == QLatin1Char(';') || c == QLatin1Char(','))
            return c;
    }
    return QLatin1Char(';');
}

QStringList SplitNumbers(const QString& numbers)
{
    return numbers.split(SeparatorOf(numbers), Qt::SkipEmptyParts);
}

// Leaves out of an item the numbers `drop` says so (each judged without the blanks at its ends),
// in what is sent and in what is recorded alike. `lookedUp` is the set drop looks in, if any.
// False when no number is left.
template <typename Drop>
bool LeaveOutNumbers(SendItem& item, const NumberSet* lookedUp, const Drop& drop,
                     qsizetype* leftOut)
{
    const QChar sep = SeparatorOf(item.numbers);
    // The recorded numbers are the sent ones before trimming: mostly the very same text.
    const bool recordApart = !item.recordNumbers.isNull() && item.recordNumbers != item.numbers;
    int kept = 0;
    std::vector<int> at;
    const int out = LeaveOutJoined(
        item.numbers, sep, lookedUp, [&drop](QStringView n) { return drop(n.trimmed()); }, &kept,
        recordApart ? &at : nullptr);
    if (out == 0)
        return true;
    *leftOut += out;
    if (recordApart) {
        // The same pieces in order lose the same places. Should they ever not match, the row
        // records the numbers as sent.
        if (LeaveOutPiecesAt(item.recordNumbers, sep, at) != kept + out)
            item.recordNumbers = QString();
    } else if (!item.recordNumbers.isNull()) {
        item.recordNumbers = item.numbers;
    }
    // The queue records the count of a row's numbers as its SendFlag.
    const bool countIsFlag = item.sendFlag == item.numberCount;
    item.numberCount = kept;
    if (countIsFlag)
        item.sendFlag = item.numberCount;
    return kept > 0;
}

// Drops the items for which leaveOut(item) answers false, keeping the order, and reports each
// through skipped(origin) in order. One pass, so a send of many single-number items that the
// stop list empties is not moved about once per item.
template <typename Keep, typename Skipped>
int RemoveEmptiedItems(QVector<SendItem>& items, QVector<int>& origin, const Keep& keep,
                       const Skipped& skipped)
{
    int to = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (!keep(items[i])) {
            skipped(origin.at(i));
            continue;
        }
        if (to != i) {
            items[to] = std::move(items[i]);
            origin[to] = origin.at(i);
        }
        ++to;
    }
    const int removed = int(items.size()) - to;
    items.resize(to);
    origin.resize(to);
    return removed;
}

bool SameRequest(const SendItem& a, const SendItem& b)
{
    return a.numbers == b.numbers && a.text == b.text;
}

} // namespace

// ---- Policies ------------------------------------------------------------------------------

SendPolicy SendPolicy::Queue()
{
    return SendPolicy();
}

SendPolicy SendPolicy::Named()
{
    SendPolicy p;
    p.repeatCheck = false;
    p.balanceStop = BalanceStopRule::KindsOneAndTwo;
    p.phsStop = false;
    p.paceBusinessService = false;
    p.summary = SummaryStyle::Numbers;
    return p;
}

SendPolicy SendPolicy::Sheet()
{
    SendPolicy p;
    p.repeatCheck = false;
    p.setBalanceStale = false;
    p.phsStop = false;
    p.paceBusinessService = false;
    p.reportBadSchedule = true;
    p.summary = SummaryStyle::Numbers;
    return p;
}

// ---- Texts ---------------------------------------------------------------------------------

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

QString SendSummaryText(const SendRunResult& r)
{
    QString text = SendSummaryText(r.acceptedRows, r.acceptedNumbers, r.failedRows, r.failedNumbers);
    if (r.unknownRows > 0) {
        text += QStringLiteral(" 结果未知%1组 共有%2个").arg(r.unknownRows).arg(r.unknownNumbers);
    }
    if (r.unsentRows > 0)
        text += QStringLiteral(" 未发送%1组").arg(r.unsentRows);
    return text;
}

QString SendCountSummaryText(const SendRunResult& r)
{
    QString text = QStringLiteral("发送成功%1个 发送失败%2个").arg(r.acceptedRows).arg(r.failedRows);
    if (r.unknownRows > 0)
        text += QStringLiteral(" 结果未知%1个").arg(r.unknownRows);
    if (r.unsentRows > 0)
        text += QStringLiteral(" 未发送%1个").arg(r.unsentRows);
    return text;
}

bool IsBalanceExhausted(int serverKind, int result)
{
    return IsBusinessServiceKind(serverKind) ? result == -1 : result == -13;
}

bool IsBalanceExhausted(BalanceStopRule rule, int serverKind, int result)
{
    if (rule == BalanceStopRule::EveryKind)
        return IsBalanceExhausted(serverKind, result);
    if (serverKind == kSmsServiceKind)
        return result == -13;
    return IsBusinessServiceKind(serverKind) && result == -1;
}

QString BadScheduleMessage(const QString& numbers, const QString& scheduleShown)
{
    return numbers + QStringLiteral("定时时间格式出错!") + scheduleShown;
}

QString RepeatQuestion(int times)
{
    return QStringLiteral("同样的手机和内容今天已经发过了") + QString::number(times)
        + QStringLiteral("一次，\n\r你是否要重复发?");
}

QString UnknownRepeatQuestion(int unknown)
{
    return QStringLiteral("同样的手机和内容可能已经发送过（%1次发送结果未知），\n\r你是否要重复发?")
        .arg(unknown);
}

QString RepeatForAllQuestion()
{
    return QStringLiteral("本次发送中以后重复的号码都按这次的选择处理吗?");
}

// ---- The engine ----------------------------------------------------------------------------

SendEngine::Activity::Activity()
{
    ++g_activities;
}

SendEngine::Activity::~Activity()
{
    if (--g_activities == 0)
        emit Notifier().idle();
}

SendActivityNotifier& SendEngine::Notifier()
{
    static SendActivityNotifier* notifier = new SendActivityNotifier;
    return *notifier;
}

void SendEngine::RequestStopAll()
{
    for (SendEngine* engine : std::as_const(g_engines))
        engine->requestStop();
}

SendEngine::SendEngine(Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
    g_engines.append(this);
}

SendEngine::~SendEngine()
{
    g_engines.removeAll(this);
}

void SendEngine::setClock(const Clock* clock)
{
    m_clock = clock;
}

void SendEngine::setServer(const GatewayServer& server)
{
    m_server = server;
}

void SendEngine::setDatabase(const QSqlDatabase& db)
{
    m_db = db;
}

void SendEngine::setCheckPresenter(SendCheckPresenter* presenter)
{
    m_checkPresenter = presenter;
}

void SendEngine::SetDefaultCheckPresenter(SendCheckPresenter* presenter)
{
    g_defaultCheckPresenter = presenter;
}

void SendEngine::setAnswerHook(std::function<void(int, int)> hook)
{
    m_answerHook = std::move(hook);
}

bool SendEngine::AnyRunning()
{
    return g_activities > 0;
}

void SendEngine::requestStop()
{
    if (m_running)
        ++m_stopPresses;
}

// One run: the items, the stores and the state of the pipeline.
class SendEngine::Loop {
public:
    Loop(SendEngine& engine, const QVector<SendItem>& items, const QVector<int>& origin,
         const SendPolicy& policy)
        : e(engine)
        , origin(origin)
        , items(items)
        , policy(policy)
        , clock(engine.m_clock ? *engine.m_clock : SystemTime())
        , recordTime(clock)
        , connection(engine.m_db ? *engine.m_db
                                 : QSqlDatabase::database(TDMData::MainConnectionName(), false),
                     QStringLiteral("sendRun"))
        , db(connection.database())
        , sended(db)
        , journal(db)
        , client(engine.m_server ? *engine.m_server : GatewayServer::Current())
        , line(engine.m_oneAtATime)
    {
        const AppState& app = TheAppState();
        serverKind = app.serverKind;
        code = app.enterpriseCode;
        user = app.userId;
        password = app.password;
        limits = MessageLimits::FromAppState();
        result.runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    void Run();

    SendRunResult result;

private:
    // An answered request whose outcome is not committed yet.
    struct Outcome {
        int index = -1;
        qint64 journalId = 0;
        QString state;
        int title = 0;
        bool accepted = false;
        SendedRecord record;
    };
    // A request whose intent is committed and which is handed to the line.
    struct Request {
        int index = -1;
        qint64 journalId = 0;
        std::shared_ptr<SendJob> job;
    };

    bool StopRequested() const { return e.m_stopPresses > 0; }
    // One transaction: the answered outcomes, the intents of the items given (their journal
    // IDs in *intentIds, in order) and the removal of intents whose requests never left.
    bool Commit(const QVector<Outcome>& outcomes, const QVector<int>& intents,
                QVector<qint64>* intentIds, const QVector<qint64>& removeIds);
    bool CommitPending(const QVector<int>& intents = {}, QVector<qint64>* intentIds = nullptr,
                       const QVector<qint64>& removeIds = {});
    bool PendingHolds(const SendItem& item) const;
    // True when an item handed to the line or answered but not committed has the same numbers
    // and text: the repeat check could not see it yet.
    bool Unsettled(const SendItem& item) const;
    // Commits the intents of the items given (with the answered outcomes) and hands their
    // requests to the line. False when the commit failed; nothing was handed over then.
    bool Dispatch(const QVector<int>& window);
    // Adds to window the items from `from` on that can follow the requests on their way (and
    // those of the window) without a word to the user, at most a journal window of them.
    void AddQuietItems(QVector<int>& window, int from);
    // Announces the requests that have left and settles the answered ones, in order.
    void Collect(bool afterEnd = false);
    // Waits for the next answer while the thread's events are handled; false when a second
    // stop abandoned the wait for the request on its way.
    bool Wait();
    void PassEvents(bool force = false);
    // Ends the line: waits for the request on its way (unless abandoned) and removes the
    // intents of the requests that never left; those items count as unsent.
    void Drain();
    void Settle(const Request& request, bool answered);
    // 0: send it; 1: skip it; -1: the database could not be read.
    int AskRepeat(int index);
    // Can this item go out without a word to the user while the requests before it are still
    // on their way and outcomes may be uncommitted?
    bool Quiet(int index);
    void Finish(int index, ItemOutcome outcome, int title);
    void FailDatabase(const QString& error);
    void CountUnsent(int from);

    SendEngine& e;
    const QVector<int>& origin;  // index in the caller's list of every item
    const QVector<SendItem>& items;
    const SendPolicy& policy;
    const Clock& clock;
    RecordTime recordTime;
    // The run's records and journal rows are written through a connection of its own.
    SideConnection connection;
    QSqlDatabase db;
    SendedMsgStore sended;
    SendJournalStore journal;
    GatewayClient client;
    MessageLimits limits;
    int serverKind = 0;
    QString code, user, password;

    QVector<Outcome> pending;   // answered, not committed
    RequestLine line;
    std::deque<Request> flight; // handed to the line, not settled; the first is the oldest
    int announced = 0;          // requests of the line announced through itemStarted
    int settled = 0;            // requests of the line settled
    bool abandoned = false;     // a second stop gave up the wait for the request on its way
    QElapsedTimer lastEventPass;
    QElapsedTimer lastWaitTick;
    std::optional<RepeatAnswer> repeatForAll;
    bool askedForAll = false;
    bool requestMade = false;
    int answers = 0;
    int step = 0;
    QString error;
    bool ended = false;
    bool writeFailed = false;
};

bool SendEngine::Loop::Commit(const QVector<Outcome>& outcomes, const QVector<int>& intents,
                              QVector<qint64>* intentIds, const QVector<qint64>& removeIds)
{
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    bool ok = true;
    const QString now = recordTime.now();
    for (const Outcome& outcome : outcomes) {
        if (outcome.accepted)
            ok = ok && sended.Record(outcome.record, &error);
        ok = ok
            && journal.SetOutcome(outcome.journalId, outcome.state, outcome.title, now, &error);
    }
    for (const int index : intents) {
        if (!ok)
            break;
        const SendItem& intent = items.at(index);
        JournalEntry entry;
        entry.RunID = result.runId;
        entry.Numbers = intent.numbers;
        entry.Content = intent.text;
        entry.Schedule = intent.timed ? intent.schedule : QString();
        entry.StartedAt = now;
        const qint64 id = journal.AddPending(entry, &error);
        ok = id != 0;
        intentIds->append(id);
    }
    for (const qint64 id : removeIds)
        ok = ok && journal.RemovePending(id, &error);
    if (ok && !db.commit()) {
        error = db.lastError().text();
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

// Commits the answered outcomes (if any) together with the next intents or removals.
bool SendEngine::Loop::CommitPending(const QVector<int>& intents, QVector<qint64>* intentIds,
                                     const QVector<qint64>& removeIds)
{
    if (pending.isEmpty() && intents.isEmpty() && removeIds.isEmpty())
        return true;
    const QVector<Outcome> outcomes = std::move(pending);
    pending.clear();
    if (intentIds)
        intentIds->clear();
    if (Commit(outcomes, intents, intentIds, removeIds))
        return true;
    writeFailed = true;
    for (const Outcome& outcome : outcomes) {
        if (outcome.accepted)
            result.unrecorded.append(outcome.record);
    }
    return false;
}

bool SendEngine::Loop::PendingHolds(const SendItem& item) const
{
    for (const Outcome& o : pending) {
        if (SameRequest(items.at(o.index), item))
            return true;
    }
    return false;
}

bool SendEngine::Loop::Unsettled(const SendItem& item) const
{
    for (const Request& r : flight) {
        if (SameRequest(items.at(r.index), item))
            return true;
    }
    return PendingHolds(item);
}

bool SendEngine::Loop::Dispatch(const QVector<int>& window)
{
    QVector<qint64> ids;
    if (!CommitPending(window, &ids))
        return false;
    for (qsizetype k = 0; k < window.size(); ++k) {
        const SendItem& item = items.at(window.at(k));
        auto job = std::make_shared<SendJob>();
        job->request = client.PrepareSend(code, user, password, item.numbers, item.text,
                                          item.timed ? std::optional(item.schedule)
                                                     : std::nullopt);
        flight.push_back({window.at(k), ids.at(k), job});
        line.Push(std::move(job));
    }
    requestMade = requestMade || !window.isEmpty();
    return true;
}

void SendEngine::Loop::AddQuietItems(QVector<int>& window, int from)
{
    const qsizetype most = window.size() + kJournalWindow;
    for (int i = from; window.size() < most && Quiet(i); ++i) {
        bool repeatsWindow = false;
        for (const int w : std::as_const(window))
            repeatsWindow = repeatsWindow || SameRequest(items.at(w), items.at(i));
        if (repeatsWindow)
            break;
        window << i;
    }
}

void SendEngine::Loop::Collect(bool afterEnd)
{
    // One request after the other, as the window shows them: a request is announced once the
    // one before it is settled, and settled once it is announced and answered.
    const int done = line.done();
    while (!flight.empty() && (afterEnd || !ended)) {
        if (announced == settled) {
            if (line.started() <= settled)
                return;
            ++announced;
            emit e.itemStarted(++step, items.size());
        }
        if (done <= settled)
            return;
        const Request request = flight.front();
        flight.pop_front();
        ++settled;
        Settle(request, true);
    }
}

void SendEngine::Loop::PassEvents(bool force)
{
    if (!force && lastEventPass.isValid() && lastEventPass.elapsed() < kEventPassMs)
        return;
    QCoreApplication::processEvents();
    lastEventPass.start();
}

bool SendEngine::Loop::Wait()
{
    for (;;) {
        const qint64 sincePass = lastEventPass.isValid() ? lastEventPass.elapsed() : kEventPassMs;
        const auto until = std::chrono::steady_clock::now()
            + std::chrono::milliseconds(qMax<qint64>(1, kEventPassMs - sincePass));
        if (line.WaitForWake(until))
            return true;
        if (line.done() > settled)
            return true;
        // The request that has left is announced meanwhile.
        const int before = settled;
        Collect(true);
        if (settled != before)
            return true;
        PassEvents(true);
        if (StopRequested())
            line.Hold();
        // The request on its way is the oldest one not settled, once it has left. A line held
        // with none on its way has nothing to wait for.
        if (flight.empty() || line.started() <= settled) {
            if (line.held())
                return true;
            continue;
        }
        if (e.m_stopPresses > 1)
            return false;
        // While an answer is slow to come, the user sees how long the time limit still runs.
        const qint64 waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - flight.front().job->startedAt)
                                  .count();
        if (waited >= 1000 && (!lastWaitTick.isValid() || lastWaitTick.elapsed() >= 1000)) {
            lastWaitTick.start();
            const qint64 left = HttpClient::TotalTimeoutMs() - waited;
            emit e.waitingForGateway(int(qMax<qint64>(0, (left + 999) / 1000)));
        }
    }
}

void SendEngine::Loop::Drain()
{
    line.Hold();
    while (!abandoned && line.started() > settled && !flight.empty()) {
        Collect(true);
        if (line.started() > settled && !flight.empty() && !Wait()) {
            abandoned = true;
            break;
        }
        Collect(true);
    }
    if (abandoned && line.started() > settled && !flight.empty()) {
        // No answer will be waited for: the request may still reach the gateway.
        const Request request = flight.front();
        flight.pop_front();
        ++settled;
        Settle(request, false);
    }
    line.Close();
    // What is left never left: its intents go, and its items stay unsent.
    QVector<qint64> never;
    for (const Request& r : flight)
        never << r.journalId;
    if (!CommitPending({}, nullptr, never))
        FailDatabase(error);
    for (const Request& r : flight)
        Finish(r.index, ItemOutcome::Unsent, 0);
    flight.clear();
}

void SendEngine::Loop::Finish(int index, ItemOutcome outcome, int title)
{
    const SendItem& item = items.at(index);
    switch (outcome) {
    case ItemOutcome::Accepted:
        ++result.acceptedRows;
        result.acceptedNumbers += item.numberCount;
        break;
    case ItemOutcome::Failed:
        ++result.failedRows;
        result.failedNumbers += item.numberCount;
        break;
    case ItemOutcome::Unknown:
        ++result.unknownRows;
        result.unknownNumbers += item.numberCount;
        break;
    case ItemOutcome::Skipped:
        ++result.skippedRows;
        break;
    case ItemOutcome::Unsent:
        ++result.unsentRows;
        break;
    }
    emit e.itemDone(origin.at(index), outcome, title);
}

// What the answer (or its absence) makes of a request; the outcome waits in `pending` for the
// next commit.
void SendEngine::Loop::Settle(const Request& request, bool answered)
{
    const SendItem& item = items.at(request.index);
    const int r = answered ? request.job->result : 0;
    ++answers;
    if (e.m_answerHook)
        e.m_answerHook(answers, r);

    Outcome o;
    o.index = request.index;
    o.journalId = request.journalId;
    o.title = r;
    if (answered && r >= 1) {
        o.state = SendJournalStore::kAccepted;
        o.accepted = true;
        o.record.Title = r;
        o.record.SendTime = recordTime.now();
        o.record.MobileNumber = item.recordNumbers.isNull() ? item.numbers : item.recordNumbers;
        o.record.Content = item.text;
        o.record.SendFlag = item.sendFlag;
        o.record.AllCount = PartCount(MessageLength(item.text), limits, item.partRule);
        pending.append(o);
        Finish(request.index, ItemOutcome::Accepted, r);
        return;
    }
    // A request that left and got no answer may have been carried out: never call it failed.
    if (!answered || request.job->delivery == HttpClient::Delivery::Unanswered) {
        o.state = SendJournalStore::kUnknown;
        pending.append(o);
        Finish(request.index, ItemOutcome::Unknown, r);
        return;
    }
    o.state = SendJournalStore::kFailed;
    pending.append(o);
    if (IsBalanceExhausted(policy.balanceStop, serverKind, r)) {
        // The row stays as if unsent, as every row after it.
        Finish(request.index, ItemOutcome::Unsent, r);
        e.m_dialogs.ShowWarn(QStringLiteral("余额不足!"), false, kCaption);
        result.end = SendRunEnd::BalanceStop;
        ended = true;
        return;
    }
    Finish(request.index, ItemOutcome::Failed, r);
    if (policy.reportBadSchedule && r == -23 && serverKind != kBusinessServiceKind)
        e.m_dialogs.ShowWarn(BadScheduleMessage(item.numbers, item.scheduleShown), false, kCaption);
}

int SendEngine::Loop::AskRepeat(int index)
{
    const SendItem& item = items.at(index);
    // The answered request before may carry the same numbers and text and is not committed
    // yet; the counts must see it, and the user may take a while to answer.
    if (PendingHolds(item) && !CommitPending()) {
        FailDatabase(error);
        return -1;
    }
    const int earlier = policy.repeatCheck ? sended.CountEarlier(item.numbers, item.text, &error) : 0;
    const int unknown = earlier < 0 ? 0 : journal.CountUnknown(item.numbers, item.text, &error);
    if (earlier < 0 || unknown < 0) {
        e.m_dialogs.ShowWarn(ReadFailureMessage(error), false, kCaption);
        result.end = SendRunEnd::DatabaseFailure;
        result.databaseError = error;
        ended = true;
        return -1;
    }
    if (earlier == 0 && unknown == 0)
        return 0;
    RepeatAnswer answer = repeatForAll.value_or(policy.repeatAnswer);
    if (answer == RepeatAnswer::Ask) {
        // The answered outcome goes to disk before the question waits for the user.
        if (!CommitPending()) {
            FailDatabase(error);
            return -1;
        }
        const QString question = unknown > 0 ? UnknownRepeatQuestion(unknown) : RepeatQuestion(earlier);
        answer = e.m_dialogs.ShowWarn(question, true, kCaption) == 1 ? RepeatAnswer::ResendAll
                                                                       : RepeatAnswer::SkipAll;
        if (!askedForAll) {
            askedForAll = true;
            if (e.m_dialogs.ShowWarn(RepeatForAllQuestion(), true, kCaption) == 1)
                repeatForAll = answer;
        }
    }
    return answer == RepeatAnswer::ResendAll ? 0 : 1;
}

bool SendEngine::Loop::Quiet(int index)
{
    if (index >= items.size() || StopRequested() || ended)
        return false;
    const SendItem& item = items.at(index);
    if (item.refused || Unsettled(item))
        return false;
    if (policy.phsStop && !item.numbers.isEmpty() && ExceedsPhsSendLimit(item.numbers, item.text))
        return false;
    if (policy.repeatCheck && sended.CountEarlier(item.numbers, item.text) != 0)
        return false;
    return journal.CountUnknown(item.numbers, item.text) == 0;
}

void SendEngine::Loop::FailDatabase(const QString& why)
{
    if (result.end != SendRunEnd::DatabaseFailure || result.databaseError.isEmpty())
        result.databaseError = why;
    result.end = SendRunEnd::DatabaseFailure;
    ended = true;
}

void SendEngine::Loop::CountUnsent(int from)
{
    for (int i = from; i < items.size(); ++i)
        Finish(i, ItemOutcome::Unsent, 0);
}

void SendEngine::Loop::Run()
{
    result.end = SendRunEnd::Completed;
    if (!sended.Open(&error) || !journal.Open(&error)) {
        FailDatabase(error);
        e.m_dialogs.ShowWarn(ReadFailureMessage(error), false, kCaption);
        CountUnsent(0);
        return;
    }
    const bool pace = policy.paceBusinessService && IsBusinessServiceKind(serverKind);
    // BusinessService wants a pause between requests anyway, so its requests go one after the
    // other; for the others the line keeps going while the next intents are committed.
    const bool overlap = !IsBusinessServiceKind(serverKind);

    int next = 0;          // the first item not handed to the line nor settled otherwise
    bool quietEnds = false; // the item at `next` needs a look of its own once the line is idle
    lastEventPass.start();
    while (!ended) {
        Collect();
        PassEvents();
        if (ended)
            break;
        if (StopRequested())
            line.Hold();
        const bool onItsWay = line.started() > settled;
        if (!flight.empty() && !onItsWay && line.held()) {
            // Every request that left is settled and the line holds: a stop, or an answer that
            // was no acceptance but lets the run go on.
            if (StopRequested()) {
                result.end = SendRunEnd::Stopped;
                break;
            }
            line.Resume();
            continue;
        }
        if (!flight.empty()) {
            // Keep a window of committed intents ahead of the line, so that the next commit is
            // written while those requests go out.
            const qsizetype waiting = qsizetype(flight.size()) - (line.started() - settled);
            if (overlap && !quietEnds && waiting <= kJournalWindow && !StopRequested()) {
                QVector<int> window;
                AddQuietItems(window, next);
                quietEnds = window.size() < kJournalWindow;
                if (!window.isEmpty() && !Dispatch(window)) {
                    FailDatabase(error);
                    break;
                }
                next += int(window.size());
                continue;
            }
            line.WakeWhenWaiting(overlap && !quietEnds ? kJournalWindow : 0);
            if (!Wait()) {
                abandoned = true;
                break;
            }
            continue;
        }

        // Nothing on its way: the item at `next` is looked at on its own.
        quietEnds = false;
        if (next >= items.size())
            break;
        if (StopRequested()) {
            result.end = SendRunEnd::Stopped;
            break;
        }
        const SendItem& item = items.at(next);
        if (item.refused) {
            emit e.itemStarted(++step, items.size());
            Finish(next++, ItemOutcome::Failed, 0);
            continue;
        }
        if (policy.phsStop && !item.numbers.isEmpty()
            && ExceedsPhsSendLimit(item.numbers, item.text)) {
            if (!CommitPending()) {
                FailDatabase(error);
                break;
            }
            e.m_dialogs.ShowWarn(PhsSendLimitMessage(), false, kCaption);
            result.end = SendRunEnd::PhsLimit;
            break;
        }
        const int repeat = AskRepeat(next);
        if (repeat < 0)
            break;
        if (repeat > 0) {
            Finish(next++, ItemOutcome::Skipped, 0);
            continue;
        }
        if (pace && requestMade) {
            // The answer before is recorded before the pause, not after it.
            if (!CommitPending()) {
                FailDatabase(error);
                break;
            }
            if (!WaitResponsive(item.numberCount * 2, [this] { return StopRequested(); })) {
                result.end = SendRunEnd::Stopped;
                break;
            }
        }
        QVector<int> window{next};
        if (overlap)
            AddQuietItems(window, next + 1);
        if (!Dispatch(window)) {
            FailDatabase(error);
            break;
        }
        next = window.last() + 1;
    }
    Drain();
    if (abandoned && result.end != SendRunEnd::DatabaseFailure)
        result.end = SendRunEnd::Stopped;
    if (!pending.isEmpty() && !CommitPending())
        FailDatabase(error);
    if (!result.databaseError.isEmpty())
        result.end = SendRunEnd::DatabaseFailure;
    if (writeFailed)
        e.m_dialogs.ShowWarn(WriteFailureMessage(result.databaseError, result.unrecorded), false,
                             kCaption);
    CountUnsent(next);
}

bool SendEngine::Prepare(QVector<SendItem>& items, QVector<int>& origin, const SendPolicy& policy,
                         SendRunResult& result)
{
    const ConfigIni config = AppConfig();
    const Clock& clock = m_clock ? *m_clock : SystemTime();

    // The sending hours: asked once, about the first item that would arrive outside them.
    if (policy.sendHours) {
        const SendHours hours = SendHours::FromConfig(config);
        QString seen;
        bool nowSeen = false;
        for (const SendItem& item : std::as_const(items)) {
            if (item.refused || (item.timed ? item.schedule == seen && !seen.isNull() : nowSeen))
                continue;
            QDateTime at;
            if (item.timed) {
                seen = item.schedule;
                at = QDateTime::fromString(item.schedule.trimmed(), kTimeFormat);
                if (!at.isValid())
                    at = QDateTime::fromString(item.schedule.trimmed(),
                                               QStringLiteral("yyyy-MM-dd hh:mm"));
            }
            nowSeen = nowSeen || !at.isValid();
            if (hours.Allows(at.isValid() ? at.time() : clock.now().time()))
                continue;
            if (!ConfirmSendHours(hours, clock, at, m_dialogs)) {
                result.end = SendRunEnd::Cancelled;
                return false;
            }
            break;
        }
    }

    // The stop list: its numbers never reach a request.
    if (policy.stopList) {
        const QSqlDatabase db =
            m_db ? *m_db : QSqlDatabase::database(TDMData::MainConnectionName(), false);
        StopListFilter filter;
        QString error;
        // A database the start-up changes have not reached has no list yet: nothing is listed.
        const bool hasList = db.tables().contains(QStringLiteral("StopList"), Qt::CaseInsensitive);
        if (hasList && !filter.Load(StopListStore(db), &error)) {
            m_dialogs.ShowWarn(QStringLiteral("读取退订名单失败，发送已停止。\n") + error, false,
                               kCaption);
            result.end = SendRunEnd::DatabaseFailure;
            result.databaseError = error;
            return false;
        }
        if (!filter.isEmpty()) {
            const auto listed = [&filter](QStringView n) { return filter.contains(n); };
            result.stopListedRows += RemoveEmptiedItems(
                items, origin,
                [&](SendItem& item) {
                    return item.refused
                        || LeaveOutNumbers(item, &filter.numbers(), listed, &result.stopListed);
                },
                [this](int at) { emit itemDone(at, ItemOutcome::Skipped, 0); });
        }
    }

    // The check before sending.
    SendCheckPresenter* presenter = m_checkPresenter ? m_checkPresenter : g_defaultCheckPresenter;
    if (policy.checkBeforeSend && presenter && !items.isEmpty()) {
        const MessageLimits limits = MessageLimits::FromAppState();
        const auto summarise = [&] {
            SendCheckInput in;
            in.items.reserve(items.size());
            for (const SendItem& item : std::as_const(items)) {
                if (item.refused)
                    continue;
                in.items.append({SplitNumbers(item.numbers), item.text});
                in.personalised = in.personalised || item.text != items.first().text;
            }
            in.message = items.first().text;
            in.stopListed = result.stopListed;
            in.invalidSkipped = m_invalidSkipped;
            in.limits = limits;
            in.partRule = items.first().partRule;
            in.balance = TheAppState().balanceStale ? -1 : TheAppState().balance;
            return SummariseSend(in);
        };
        const SendCheckSummary summary = summarise();
        std::function<SendCheckSummary()> removeRepeats;
        if (summary.repeated > 0) {
            removeRepeats = [&] {
                NumberSet seen;
                const auto repeated = [&seen](QStringView n) { return !seen.insert(n); };
                qsizetype removed = 0;
                // A row of numbers all sent earlier in this run goes away like a repeat.
                result.skippedRows += RemoveEmptiedItems(
                    items, origin,
                    [&](SendItem& item) {
                        return item.refused || LeaveOutNumbers(item, &seen, repeated, &removed);
                    },
                    [this](int at) { emit itemDone(at, ItemOutcome::Skipped, 0); });
                return summarise();
            };
        }
        if (!presenter->ConfirmSend(summary, removeRepeats)) {
            result.end = SendRunEnd::Cancelled;
            return false;
        }
    }
    return true;
}

SendRunResult SendEngine::Run(const QVector<SendItem>& items, const SendPolicy& policy)
{
    if (g_loops > 0) {
        SendRunResult busy;
        busy.end = SendRunEnd::AlreadyRunning;
        return busy;
    }
    Activity activity;
    ++g_loops;
    m_running = true;
    m_stopPresses = 0;
    emit runningChanged(true);

    QVector<SendItem> work = items;
    QVector<int> origin(items.size());
    for (int i = 0; i < origin.size(); ++i)
        origin[i] = i;
    SendRunResult prepared;
    if (!Prepare(work, origin, policy, prepared)) {
        // Nothing went out; every item stays as it was.
        for (int i : std::as_const(origin))
            emit itemDone(i, ItemOutcome::Unsent, 0);
        prepared.unsentRows = int(origin.size());
        --g_loops;
        m_running = false;
        emit runningChanged(false);
        return prepared;
    }

    if (policy.setBalanceStale)
        TheAppState().balanceStale = true;
    emit runStarted(work.size());

    Loop loop(*this, work, origin, policy);
    loop.Run();
    SendRunResult result = loop.result;
    result.stopListed = prepared.stopListed;
    result.stopListedRows = prepared.stopListedRows;
    result.skippedRows += prepared.skippedRows;

    emit runEnded();
    SendActivity::NoteSendEnded();
    --g_loops;
    m_running = false;
    emit runningChanged(false);
    result.summary = policy.summary == SummaryStyle::Rows ? SendSummaryText(result)
                                                          : SendCountSummaryText(result);
    if (result.stopListed > 0)
        result.summary += QLatin1Char(' ') + StopListExcludedMessage(result.stopListed);
    m_dialogs.ShowWarn(result.summary, false, kCaption);
    return result;
}
