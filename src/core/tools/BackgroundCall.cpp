#include "tools/BackgroundCall.h"

#include <QObject>
#include <QThread>

#include <memory>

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
