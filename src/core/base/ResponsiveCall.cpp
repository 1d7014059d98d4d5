#include "core/base/ResponsiveCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <thread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// How often a local loop asks its stop check.
constexpr int kStopPollMs = 50;

// How long a call is awaited by simply blocking before a local loop takes over. A nearby server
// answers well within this, and then a pass through the event loop (timers, a queued quit, the
// dispatcher's wake-up) would cost as much as the request itself; a window does not notice a
// pause this short.
constexpr auto kBlockingWait = std::chrono::milliseconds(8);

// Before it sleeps, the waiting thread first keeps yielding for this long: a call to a nearby
// server ends within it, and the answer is then picked up without the wake-up of a sleeping
// thread, which on a virtual machine costs as much as a small request. Yielding leaves the
// processor to the call's thread whenever it has work.
constexpr auto kYieldingWait = std::chrono::microseconds(1500);

// While calls keep finishing inside the blocking wait, the thread's pending events are still
// handled at least this often, so a window repaints and takes a click on "停止" during a long run
// of quick calls.
constexpr qint64 kEventPassMs = 15;

// The threads the calls run on, kept between calls: a send run makes a thousand calls in a row,
// and a new thread for each costs about as much as a request to a nearby server. The pool is
// never deleted, so that a call abandoned while its server keeps it waiting does not hold up
// the end of the program; the process takes it along. Abandoned calls keep their thread until
// the HTTP time limits end them, so the pool has room beside them.
QThreadPool& CallThreads()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(32);
        return p;
    }();
    return *pool;
}

// When this thread last handled its events inside a call; invalid before the first one.
QElapsedTimer& LastEventPass()
{
    thread_local QElapsedTimer last;
    return last;
}

// Handles the thread's pending events when the last pass is long enough ago.
void KeepEventsFlowing()
{
    QElapsedTimer& last = LastEventPass();
    if (last.isValid() && last.elapsed() < kEventPassMs)
        return;
    QCoreApplication::processEvents();
    last.start();
}

// Keeps yielding the processor while done answers false, for at most the yielding wait. True
// when the work ended meanwhile.
bool YieldWhileRunning(const std::function<bool()>& done)
{
    const auto yieldUntil = std::chrono::steady_clock::now() + kYieldingWait;
    while (!done() && std::chrono::steady_clock::now() < yieldUntil)
        std::this_thread::yield();
    return done();
}

// Quits loop as soon as stop answers true; the timer lives as long as the loop runs.
void WatchStop(QEventLoop& loop, QTimer& poll, const StopCheck& stop, bool* stopped)
{
    if (!stop)
        return;
    poll.setInterval(kStopPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &stop, stopped] {
        if (stop()) {
            *stopped = true;
            loop.quit();
        }
    });
    poll.start();
}

} // namespace

bool RunOffThread(std::function<void()> work, const StopCheck& stop)
{
    if (stop && stop())
        return false;
    // What the call and the waiting side share. The call may outlive the wait (abandoned), so
    // it tells the loop only while the waiting side still has it; the mutex keeps the loop
    // from going away between the check and the post.
    struct Handover {
        std::mutex mutex;
        std::condition_variable finished;
        QEventLoop* loop = nullptr;
        bool done = false;
        // done once more, readable without the mutex while the waiting side is yielding
        std::atomic<bool> doneSeen{false};
    };
    auto handover = std::make_shared<Handover>();
    CallThreads().start([handover, work = std::move(work)] {
        work();
        const std::lock_guard<std::mutex> lock(handover->mutex);
        handover->done = true;
        handover->doneSeen.store(true, std::memory_order_release);
        handover->finished.notify_one();
        if (handover->loop)
            QMetaObject::invokeMethod(handover->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // A quick call: no loop at all, only the regular pass over pending events. The mutex below
    // makes everything the call wrote visible here, also after the yielding saw it end.
    YieldWhileRunning([&] { return handover->doneSeen.load(std::memory_order_acquire); });
    std::optional<QEventLoop> loop;
    {
        std::unique_lock<std::mutex> lock(handover->mutex);
        if (handover->finished.wait_for(lock, kBlockingWait, [&] { return handover->done; })) {
            lock.unlock();
            KeepEventsFlowing();
            return true;
        }
        // Still running: from now on the call ends the loop below. Set under the lock, so a
        // call that finishes right now either sees the loop or has set done first.
        loop.emplace();
        handover->loop = &*loop;
    }
    QTimer poll;
    bool stopped = false;
    WatchStop(*loop, poll, stop, &stopped);
    loop->exec();
    LastEventPass().start();
    std::unique_lock<std::mutex> lock(handover->mutex);
    handover->loop = nullptr; // a quit still queued goes with the loop
    if (stopped)
        return handover->done; // abandoned, unless it ended just now
    // The loop ends before the work does only when the program is quitting (a loop started
    // then returns at once). The caller is about to read what the work produced, so it waits
    // here for the end, which the work's own time limits bound.
    handover->finished.wait(lock, [&] { return handover->done; });
    return true;
}

void StartOffThread(std::function<void()> work)
{
    CallThreads().start(std::move(work));
}

bool AwaitResponsive(const std::function<bool()>& done, std::function<void()> block,
                     const StopCheck& stop)
{
    if (YieldWhileRunning(done)) {
        KeepEventsFlowing();
        return true;
    }
    return RunOffThread(std::move(block), stop) || done();
}

void RunInBackground(QObject* context, std::function<int()> work, std::function<void(int)> done)
{
    auto result = std::make_shared<int>(0);
    // The thread object has no parent: it must outlive a window that closes while the gateway
    // is still answering, and it deletes itself (on the thread that made it) once it has ended.
    QThread* thread = QThread::create([result, work = std::move(work)] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context,
                     [result, done = std::move(done)] {
                         if (done)
                             done(*result);
                     });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

bool WaitResponsive(int ms, const StopCheck& stop)
{
    if (stop && stop())
        return false;
    if (ms <= 0)
        return true;
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    bool stopped = false;
    WatchStop(loop, poll, stop, &stopped);
    done.start(ms);
    loop.exec();
    LastEventPass().start();
    return !stopped;
}
