#pragma once

#include "WireText.h"

#include <QFile>

#include <mutex>

// Appends every gateway request as one JSON object per line, so a test can assert on exactly
// what the client put on the wire. Each line is flushed before the request is answered.
class RequestRecorder {
public:
    // An empty path records nothing.
    bool Open(const QString& path, QString* error);
    void Record(const SimRequest& request);
    // Empties the record file (control endpoint /__sim/reset).
    void Truncate();

private:
    std::mutex mutex_;
    QFile file_;
};
