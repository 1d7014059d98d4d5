#include "core/send/SendRun.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/TrimControl.h"
#include "core/send/MessageRules.h"
#include "core/send/SendQueue.h"

namespace {

const QString kCaption = QStringLiteral("Velmora");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString EmptyQueueMessage()
{
    return QStringLiteral("请输入手机号码!\n\r如果你是导入的要点【添加手机号码】");
}

QString ScheduleInvalidMessage()
{
    return QStringLiteral("定时时间格式有误");
}

// Where a row of the run is now. It stays at `hint` unless the queue changed meanwhile; then it
// is found by its ID and numbers, or -1 when it is gone.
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

// Marks a run in progress for as long as it lives, questions before the first request included.
class RunningScope {
public:
    RunningScope(bool& flag, SendRun& run)
        : m_flag(flag)
        , m_run(run)
    {
        m_flag = true;
        emit m_run.runningChanged(true);
    }
    ~RunningScope()
    {
        m_flag = false;
        emit m_run.runningChanged(false);
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& m_flag;
    SendRun& m_run;
    SendEngine::Activity m_activity;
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

QString ScheduleTooFarMessage(int maxTimelyDays)
{
    return QStringLiteral("定时发送设置的日期超过了最大值") + QString::number(maxTimelyDays)
        + QStringLiteral("天");
}

QString ScheduleCheckMessage(const QString& scheduleText, const QDateTime& now,
                             int maxTimelyDays)
{
    const QDateTime at = ParseScheduleText(scheduleText);
    if (!at.isValid())
        return ScheduleInvalidMessage();
    const double days = double(now.msecsTo(at)) / (24.0 * 3600.0 * 1000.0);
    if (days > double(maxTimelyDays))
        return ScheduleTooFarMessage(maxTimelyDays);
    return QString();
}

SendRun::SendRun(SendQueue& queue, Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
    , m_engine(new SendEngine(dialogs, this))
{
    connect(m_engine, &SendEngine::runStarted, this, &SendRun::runStarted);
    connect(m_engine, &SendEngine::itemStarted, this, &SendRun::rowStarted);
    connect(m_engine, &SendEngine::waitingForGateway, this, &SendRun::waitingForGateway);
    connect(m_engine, &SendEngine::runEnded, this, &SendRun::runEnded);
}

SendRun::~SendRun() = default;

void SendRun::setClock(const Clock* clock)
{
    m_clock = clock;
    m_engine->setClock(clock);
}

void SendRun::setServer(const GatewayServer& server)
{
    m_engine->setServer(server);
}

void SendRun::setDatabase(const QSqlDatabase& db)
{
    m_engine->setDatabase(db);
}

bool SendRun::AnyRunning()
{
    return SendEngine::AnyRunning();
}

void SendRun::requestStop()
{
    if (!m_running)
        return;
    if (m_engine->running())
        m_engine->requestStop();
    else
        m_stopBeforeStart = true;
}

SendRunResult SendRun::Run(const SendRunInput& input)
{
    if (SendEngine::AnyRunning()) {
        SendRunResult busy;
        busy.end = SendRunEnd::AlreadyRunning;
        return busy;
    }
    m_stopBeforeStart = false;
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
        const QString refusal =
            ScheduleCheckMessage(scheduleText, clock.now(), app.maxTimelyDays);
        if (!refusal.isEmpty()) {
            m_dialogs.ShowWarn(refusal, false, kCaption);
            result.end = SendRunEnd::Refused;
            return result;
        }
    }
    if (m_stopBeforeStart) {
        result.end = SendRunEnd::Stopped;
        return result;
    }

    // 6. and 7. One item per queue row, as the rows stand now.
    QVector<SendItem> items;
    QVector<QueueRow> rows;
    items.reserve(m_queue.size());
    rows.reserve(m_queue.size());
    for (int i = 0; i < m_queue.size(); ++i) {
        const QueueRow& row = m_queue.row(i);
        SendItem item;
        item.numbers = TrimControl(row.mobileNumber);
        item.recordNumbers = row.mobileNumber;
        item.text = text;
        item.timed = input.timed;
        item.schedule = scheduleText;
        item.sendFlag = row.fLength;
        item.numberCount = row.fLength;
        items.append(item);
        rows.append(row);
    }

    // The queue follows the run: accepted and skipped rows leave it, failed ones keep their
    // result, unanswered ones show "结果未知", the rest stays "未发送".
    int hint = 0;
    const QMetaObject::Connection done = connect(
        m_engine, &SendEngine::itemDone, this, [&](int index, ItemOutcome outcome, int r) {
            const QueueRow& row = rows.at(index);
            // The request that met an empty balance was answered too, though it stays unsent.
            if (outcome != ItemOutcome::Skipped && (outcome != ItemOutcome::Unsent || r != 0))
                emit rowAnswered(row.ID, row.fLength, r);
            const int at = LocateRow(m_queue, hint, row.ID, row.mobileNumber);
            if (at < 0)
                return;
            hint = at;
            switch (outcome) {
            case ItemOutcome::Accepted:
            case ItemOutcome::Skipped:
                m_queue.removeRowAt(at);
                break;
            case ItemOutcome::Failed:
                m_queue.setRowResult(at, r);
                hint = at + 1;
                break;
            case ItemOutcome::Unknown:
                m_queue.setRowResult(at, SendQueue::kResultUnknown);
                hint = at + 1;
                break;
            case ItemOutcome::Unsent:
                hint = at + 1;
                break;
            }
        });
    SendPolicy policy = SendPolicy::Queue();
    policy.repeatAnswer = m_repeatAnswer;
    SendRunResult run = m_engine->Run(items, policy);
    disconnect(done);
    run.message = text;
    return run;
}
