#include "core/base/SingleInstance.h"

#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire()
{
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("sms.lock")));
    // A lock left by a process that no longer runs counts as stale and is taken over; a live
    // holder keeps it however old it is.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
