#pragma once

#include <QString>
#include <memory>

class QLockFile;

// The guard that keeps one copy of the program running. The lock lives in the system's
// temporary folder under the name "sms"; the operating system frees it when the holder dies, so
// a crashed run never blocks the next start.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();

    // True when this process now holds the guard; false when another running copy does.
    bool Acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
