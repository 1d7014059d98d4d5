#include "core/db/Maintenance.h"

#include "core/base/AppState.h"
#include "core/db/JetConverter.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

// The tables every main database of this program holds (the schema creates them all).
const char* const kMainTables[] = {"ContactCat", "ContactInfo", "MsgCat", "CommonMSG",
                                   "SendedMsg"};

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A connection of its own for one maintenance step, removed again when it goes out of scope.
class ScopedConnection {
public:
    ScopedConnection(const QString& path, bool readOnly)
    {
        static QAtomicInt counter;
        m_name = QStringLiteral("maintenance-%1").arg(counter.fetchAndAddRelaxed(1));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        m_db.setConnectOptions(options);
        if (!m_db.open())
            m_error = m_db.lastError().text();
    }
    ~ScopedConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return m_db; }

    // VACUUM INTO target: a compacted, consistent snapshot of every committed row. The target
    // must not exist or be an empty file.
    bool VacuumInto(const QString& target, QString* error)
    {
        QSqlQuery q(m_db);
        if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
            *error = q.lastError().text();
            return false;
        }
        q.addBindValue(target);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        return true;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

bool CheckOpenDatabase(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    // The first statement is where SQLite notices a file that is no database at all.
    if (!q.exec(QStringLiteral("PRAGMA quick_check"))) {
        *error = q.lastError().text();
        return false;
    }
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            problems << line;
    }
    if (!problems.isEmpty()) {
        *error = problems.join(QLatin1Char('\n'));
        return false;
    }
    QStringList present;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        present << q.value(0).toString().toLower();
    for (const char* table : kMainTables) {
        if (!present.contains(QString::fromLatin1(table).toLower())) {
            *error = QStringLiteral("缺少数据表 %1").arg(QLatin1String(table));
            return false;
        }
    }
    return true;
}

bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Renames from over to in one step, replacing to when it exists.
bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    if (ec) {
        *error = QStringLiteral("无法将 %1 改名为 %2: %3")
                     .arg(Native(from), Native(to), QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    return true;
}

// Once every connection of this process is closed, SQLite has folded the write-ahead log back
// into the file and removed it. A log that is still there with content belongs to a connection
// elsewhere; replacing the file under it would let that log be applied to the wrong database.
bool NoPendingLog(const QString& path, QString* error)
{
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists() && wal.size() > 0) {
        *error = QStringLiteral("数据库 %1 正被其他程序使用").arg(Native(path));
        return false;
    }
    return true;
}

// Leaves the database as it was: the work file goes, the main connection opens again.
void Reopen(TDMData& data)
{
    if (data.ReopenMain())
        data.ApplySchemaChanges();
}

// Keeps the file at path under keptPath without it ever being missing at path: a second name for
// the same file where the file system has hard links, a full copy elsewhere.
bool KeepAlongside(const QString& path, const QString& keptPath, QString* error)
{
    std::error_code ec;
    std::filesystem::create_hard_link(std::filesystem::path(path.toStdU16String()),
                                      std::filesystem::path(keptPath.toStdU16String()), ec);
    if (!ec)
        return true;
    QFile source(path);
    if (source.copy(keptPath))
        return true;
    *error = QStringLiteral("无法保留原数据库 %1: %2").arg(Native(path), source.errorString());
    return false;
}

// A backup of an earlier installation is an Access file: a copy of it is converted beside the
// database and given this program's tables, then restored like any backup of ours. The chosen
// file itself is only read. *converted gets the converted copy, which the caller removes.
bool ConvertJetBackup(const QString& from, const QString& converted, QString* error)
{
    QFile::remove(converted);
    QFile source(from);
    if (!source.copy(converted)) {
        *error = QStringLiteral("无法复制 %1: %2").arg(Native(from), source.errorString());
        return false;
    }
    // The converter keeps the Jet original beside its result; here that is our own copy.
    const QString jetCopy = JetBackupName(converted);
    if (!ConvertJetToSqlite(converted, error)) {
        QFile::remove(converted);
        return false;
    }
    QFile::remove(jetCopy);
    ScopedConnection con(converted, false);
    if (!con.isOpen()) {
        *error = con.error();
        return false;
    }
    return CreateMainSchema(con.db(), error) && ApplySchemaChanges(con.db(), error);
}

} // namespace

QString RestoreKeptName(const QString& databasePath, const QDateTime& when)
{
    const QString base =
        databasePath + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int i = 1; QFileInfo::exists(name); ++i)
        name = base + QStringLiteral("-%1").arg(i);
    return name;
}

QString MainDatabasePath()
{
    const AppState& app = TheAppState();
    return app.appDir + app.dbFileName;
}

QString CompactionWorkPath(const QString& databasePath)
{
    return databasePath + QLatin1Char('1');
}

bool CheckProgramDatabase(const QString& path, QString* error)
{
    QString err;
    bool ok = false;
    if (!QFileInfo(path).isFile()) {
        err = QStringLiteral("找不到文件 %1").arg(Native(path));
    } else {
        ScopedConnection con(path, true);
        if (!con.isOpen())
            err = con.error();
        else
            ok = CheckOpenDatabase(con.db(), &err);
        if (!ok)
            err = QStringLiteral("%1 不是本程序的数据库文件: %2").arg(Native(path), err);
    }
    if (error)
        *error = err;
    return ok;
}

bool BackupMainDatabase(const QString& folder, QString* target, QString* error)
{
    QString err;
    const QString source = MainDatabasePath();
    const QString dest = QDir(folder).filePath(TheAppState().dbFileName);
    if (target)
        *target = dest;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };

    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("找不到数据库文件 %1").arg(Native(source)));
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("目录 %1 不存在").arg(Native(folder)));
    if (SameFile(source, dest))
        return fail(QStringLiteral("不能备份到数据库所在的目录"));

    // The copy is written under a temporary name in the chosen folder and renamed over an older
    // backup only when complete, so a failed backup never destroys the previous one.
    QTemporaryFile work(QDir(folder).filePath(TheAppState().dbFileName + QStringLiteral(".XXXXXX")));
    if (!work.open())
        return fail(QStringLiteral("无法写入目录 %1: %2").arg(Native(folder), work.errorString()));
    work.close();
    {
        ScopedConnection con(source, false);
        if (!con.isOpen())
            return fail(con.error());
        if (!con.VacuumInto(work.fileName(), &err))
            return fail(err);
    }
    if (!ReplaceFile(work.fileName(), dest, &err))
        return fail(err);
    work.setAutoRemove(false);
    return true;
}

bool RestoreMainDatabase(TDMData& data, const QString& folder, QString* source, QString* error,
                         QString* kept)
{
    QString err;
    const QString dest = MainDatabasePath();
    const QString from = QDir(folder).filePath(TheAppState().dbFileName);
    if (source)
        *source = from;
    if (kept)
        kept->clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };

    if (!QFileInfo(from).isFile())
        return fail(QStringLiteral("找不到备份文件 %1").arg(Native(from)));
    if (SameFile(from, dest))
        return fail(QStringLiteral("%1 就是正在使用的数据库").arg(Native(from)));

    // Copies are made beside the database, so that the final rename stays within one folder.
    const QString staged = dest + QStringLiteral(".restore");
    const QString converted = dest + QStringLiteral(".restore-jet");
    QString readFrom = from;
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() { QFile::remove(path); }
    } convertedGoes{converted};
    if (IsJetFile(from)) {
        if (!ConvertJetBackup(from, converted, &err))
            return fail(QStringLiteral("%1 无法转换: %2").arg(Native(from), err));
        readFrom = converted;
    }
    if (!CheckProgramDatabase(readFrom, &err))
        return fail(readFrom == from ? err : err.replace(Native(converted), Native(from)));

    QFile::remove(staged);
    {
        ScopedConnection con(readFrom, true);
        if (!con.isOpen() || !con.VacuumInto(staged, &err)) {
            QFile::remove(staged);
            return fail(con.isOpen() ? err : con.error());
        }
    }
    if (!CheckProgramDatabase(staged, &err)) {
        QFile::remove(staged);
        return fail(err);
    }

    data.CloseMain();
    auto undo = [&](const QString& why) {
        QFile::remove(staged);
        Reopen(data);
        return fail(why);
    };
    if (!NoPendingLog(dest, &err))
        return undo(err);

    // The replaced database stays beside the restored one under a dated name, and it gets that
    // name before anything moves: the main file is replaced by one rename, so that at every
    // moment there is a complete database under the main name.
    const bool hadCurrent = QFileInfo::exists(dest);
    const QString keptName = RestoreKeptName(dest, QDateTime::currentDateTime());
    if (hadCurrent && !KeepAlongside(dest, keptName, &err))
        return undo(err);
    if (!ReplaceFile(staged, dest, &err))
        return undo(err);
    if (!data.ReopenMain()) {
        err = data.lastError();
        data.CloseMain();
        QFile::remove(dest + QStringLiteral("-wal"));
        QFile::remove(dest + QStringLiteral("-shm"));
        // Put the previous database back under the main name; its dated copy stays as well.
        if (hadCurrent) {
            const QString back = dest + QStringLiteral(".back");
            QString ignored;
            if (KeepAlongside(keptName, back, &ignored))
                ReplaceFile(back, dest, &ignored);
        }
        return undo(err);
    }
    data.ApplySchemaChanges();
    if (kept && hadCurrent)
        *kept = keptName;
    return true;
}

bool CompactMainDatabase(TDMData& data, QString* error)
{
    QString err;
    const QString path = MainDatabasePath();
    const QString work = CompactionWorkPath(path);
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("找不到数据库文件 %1").arg(Native(path)));

    data.CloseMain();
    auto undo = [&](const QString& why) {
        QFile::remove(work);
        Reopen(data);
        return fail(why);
    };
    // A work file left by an interrupted run is of no use; the database itself was never touched.
    QFile::remove(work);
    {
        ScopedConnection con(path, false);
        if (!con.isOpen())
            return undo(con.error());
        if (!con.VacuumInto(work, &err))
            return undo(err);
    }
    if (!CheckProgramDatabase(work, &err))
        return undo(err);
    if (!NoPendingLog(path, &err))
        return undo(err);
    if (!ReplaceFile(work, path, &err))
        return undo(err);
    if (!data.ReopenMain())
        return fail(data.lastError());
    data.ApplySchemaChanges();
    return true;
}
