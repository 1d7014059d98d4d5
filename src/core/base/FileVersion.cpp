/*
 * Gives version numbers two ways. BuildFileVersion uses the build's compile-time numbers.
 * FileVersion scans any file's bytes for the marker text that kVelmoraFileVersionBlock embeds in
 * the binary.
 */
#include "core/base/FileVersion.h"

#include "core/base/BuildVersion.h"

#include <QFile>
#include <QStringList>

// The marker FileVersion looks for. Kept in the binary even though nothing reads the variable.
#define VELMORA_FILE_VERSION_MARKER "VelmoraFileVersion="
extern "C" {
#if defined(__GNUC__)
// The used attribute keeps the compiler from dropping the unreferenced array.
__attribute__((used))
#endif
const char kVelmoraFileVersionBlock[] =
    VELMORA_FILE_VERSION_MARKER VELMORA_VERSION_TEXT;
}

FileVersionInfo BuildFileVersion()
{
    FileVersionInfo v;
    v.major = VELMORA_VERSION_MAJOR;
    v.minor = VELMORA_VERSION_MINOR;
    v.release = VELMORA_VERSION_RELEASE;
    v.build = VELMORA_VERSION_BUILD;
    v.text = QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
    return v;
}

FileVersionInfo FileVersion(const QString& path)
{
    FileVersionInfo none;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return none;
    const qint64 size = f.size();
    // Mapping avoids copying a large file into memory. An empty file, or a failed map, falls back
    // to readAll.
    uchar* data = size > 0 ? f.map(0, size) : nullptr;
    QByteArray contents;
    QByteArrayView view;
    if (data) {
        view = QByteArrayView(reinterpret_cast<const char*>(data), size);
    } else {
        contents = f.readAll();
        view = contents;
    }
    const QByteArrayView marker(VELMORA_FILE_VERSION_MARKER);
    qsizetype from = 0;
    for (;;) {
        qsizetype at = view.indexOf(marker, from);
        if (at < 0)
            return none;
        qsizetype start = at + marker.size();
        qsizetype end = start;
        // The version text ends at a zero byte, at the file's end, or after 64 bytes, whichever
        // comes first.
        while (end < view.size() && end - start < 64 && view.at(end) != '\0')
            ++end;
        const QStringList parts =
            QString::fromLatin1(view.sliced(start, end - start)).split(QLatin1Char('.'));
        // The search resumes one byte past this hit. A marker whose text is not four numbers from
        // 0 to 65535, such as "1.2.3" or "1.2.3.70000", is skipped in favour of a later one.
        from = at + 1;
        if (parts.size() != 4)
            continue;
        int n[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            n[i] = parts.at(i).toInt(&ok);
            ok = ok && n[i] >= 0 && n[i] <= 0xFFFF;
        }
        if (!ok)
            continue;
        FileVersionInfo v;
        v.major = n[0];
        v.minor = n[1];
        v.release = n[2];
        v.build = n[3];
        v.text = QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
        return v;
    }
}
