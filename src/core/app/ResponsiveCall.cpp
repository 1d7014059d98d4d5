#include "app/ResponsiveCall.h"

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <mutex>

namespace {

// How often a local loop asks its stop check.
constexpr int kStopPollMs = 50;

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
        QEventLoop* loop = nullptr;
        bool done = false;
    };
    auto handover = std::make_shared<Handover>();
    QEventLoop loop;
    handover->loop = &loop;
    QTimer poll;
    bool stopped = false;
    WatchStop(loop, poll, stop, &stopped);
    CallThreads().start([handover, work = std::move(work)] {
        work();
        const std::lock_guard<std::mutex> lock(handover->mutex);
        handover->done = true;
        if (handover->loop)
            QMetaObject::invokeMethod(handover->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    const std::lock_guard<std::mutex> lock(handover->mutex);
    handover->loop = nullptr; // a quit still queued goes with the loop
    // Abandoned, unless it ended just now: the call then finishes on its own thread.
    return handover->done || !stopped;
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
    return !stopped;
}
