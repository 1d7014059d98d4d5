#include "core/db/JetConverter.h"

#include "core/files/AccessTables.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

// The reading itself (libmdb in a child process, every table into a new SQLite file) is the
// Access reader's; this file only puts the copy in place of the original and keeps the original.

namespace {

std::filesystem::path FsPath(const QString& path)
{
#if defined(Q_OS_WIN)
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool TakenName(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void RemoveSqliteFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

bool IsJetFile(const QString& path)
{
    return IsAccessFile(path);
}

QString JetDateText(double value)
{
    return AccessDateText(value);
}

QString JetBackupName(const QString& path)
{
    const QString base = path + QStringLiteral(".jet.bak");
    if (!TakenName(base))
        return base;
    for (int i = 1;; ++i) {
        const QString candidate = base + QLatin1Char('.') + QString::number(i);
        if (!TakenName(candidate))
            return candidate;
    }
}

bool ConvertJetToSqlite(const QString& path, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!IsJetFile(path))
        return fail(QStringLiteral("%1 is not an Access database").arg(path));

    // The new database is written beside the original, so that it can replace it by renaming.
    // A leftover of an earlier attempt that did not finish is discarded first.
    const QString temp = path + QStringLiteral(".converting");
    RemoveSqliteFiles(temp);
    if (TakenName(temp))
        return fail(QStringLiteral("cannot remove the leftover %1").arg(temp));

    QString why;
    if (!ConvertAccessCopy(path, temp, &why)) {
        RemoveSqliteFiles(temp);
        return fail(why);
    }

    // Keep the original under the backup name before the converted file takes its place. A
    // hard link costs nothing and keeps the very bytes; where links are not possible, a copy.
    // The original stays at its path throughout, so an interruption at any point leaves either
    // the Jet file (converted again next time) or the finished SQLite file there.
    const QString backup = JetBackupName(path);
    std::error_code ec;
    std::filesystem::create_hard_link(FsPath(path), FsPath(backup), ec);
    if (ec && !QFile::copy(path, backup)) {
        RemoveSqliteFiles(temp);
        return fail(QStringLiteral("cannot keep the original as %1").arg(backup));
    }
    // rename() replaces the target in one step (MoveFileEx with REPLACE_EXISTING on Windows).
    std::filesystem::rename(FsPath(temp), FsPath(path), ec);
    if (ec) {
        QFile::remove(backup);
        RemoveSqliteFiles(temp);
        return fail(QStringLiteral("cannot put the converted database in place of %1: %2")
                        .arg(path, QString::fromLocal8Bit(ec.message().c_str())));
    }
    return true;
}
