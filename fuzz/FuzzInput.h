#pragma once

// Small helpers shared by the fuzz targets: the input as Qt types, and a scratch file for the
// readers that only take a path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QCoreApplication>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input as text the way an answer or a file reaches the parsers after decoding.
inline QString Text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A file of this process that each run overwrites (the readers take paths, not bytes).
inline QString ScratchPath(const char* suffix)
{
    return QDir::tempPath() + QStringLiteral("/velmora-fuzz-%1%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QString::fromLatin1(suffix));
}

inline void WriteScratch(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
}

// Stops the run with a finding when a property of the code under test does not hold.
#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);        \
            abort();                                                                         \
        }                                                                                    \
    } while (0)

} // namespace fuzz
