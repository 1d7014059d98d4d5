#include "core/db/TDMData.h"

#include "core/base/AppState.h"
#include "core/db/JetConverter.h"
#include "core/db/JetFunctions.h"
#include "core/db/Schema.h"
#include "core/db/SegmentDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
TDMData* g_instance = nullptr;

// A Jet file of an earlier installation is converted in place before it is opened.
bool ConvertIfJet(const QString& path, QString* error)
{
    if (!IsJetFile(path))
        return true;
    return ConvertJetToSqlite(path, error);
}
} // namespace

bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error,
                          int cacheKiB)
{
    // Any earlier connection under this name is closed and removed first, so opening the same name
    // again starts fresh.
    CloseDatabaseConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // The first statement shows whether the file is a database at all.
    QString err;
    // A negative cache_size counts KiB rather than pages, so the default of 65536 asks for a 64
    // MiB cache.
    if (!ExecSql(db, QStringLiteral("PRAGMA journal_mode=WAL"), &err)
        || !ExecSql(db, QStringLiteral("PRAGMA synchronous=FULL"), &err)
        || !ExecSql(db, QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB), &err)
        || !RegisterJetFunctions(db)) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("cannot prepare the database") : err;
        // The name stays registered but closed; the next open under it removes it first.
        db.close();
        return false;
    }
    return true;
}

TDMData::TDMData(QObject* parent)
    : QObject(parent)
{
    // The instance constructed last is the one Instance returns; the destructor clears it only
    // while it is still this one.
    g_instance = this;
}

TDMData::~TDMData()
{
    CloseMain();
    CloseSegments();
    if (g_instance == this)
        g_instance = nullptr;
}

TDMData* TDMData::Instance()
{
    return g_instance;
}

QSqlDatabase TDMData::oCon() const
{
    return QSqlDatabase::database(MainConnectionName(), false);
}

QSqlDatabase TDMData::ADOConnection1() const
{
    return QSqlDatabase::database(SegmentConnectionName(), false);
}

void TDMData::CloseMain()
{
    CloseDatabaseConnection(MainConnectionName());
}

void TDMData::CloseSegments()
{
    CloseDatabaseConnection(SegmentConnectionName());
}

bool TDMData::OpenMainFile(const QString& path)
{
    m_lastError.clear();
    if (!ConvertIfJet(path, &m_lastError))
        return false;
    if (!OpenSqliteConnection(MainConnectionName(), path, &m_lastError))
        return false;
    return CreateMainSchema(oCon(), &m_lastError);
}

bool TDMData::OpenSegmentFile(const QString& path)
{
    m_lastError.clear();
    // Only a missing segment file is built; an existing file is used as it is, after conversion if
    // it is a Jet file.
    if (!QFileInfo::exists(path) && !BuildSegmentDatabase(path, &m_lastError))
        return false;
    if (!ConvertIfJet(path, &m_lastError))
        return false;
    return OpenSqliteConnection(SegmentConnectionName(), path, &m_lastError);
}

bool TDMData::Open()
{
    AppState& app = TheAppState();
    CloseMain();
    // For example, with dbFileName "x.mdb" missing from appDir, the name becomes "data.mdb", and
    // later ReopenMain calls use that name too.
    if (!QFileInfo::exists(app.appDir + app.dbFileName))
        app.dbFileName = QStringLiteral("data.mdb");
    const QString mainPath = app.appDir + app.dbFileName;
    if (!QFileInfo::exists(mainPath)) {
        const QString templatePath = app.appDir + QStringLiteral("dataInit.mdb");
        // Without a template the schema is created from code when the new file is opened.
        if (QFileInfo::exists(templatePath))
            QFile::copy(templatePath, mainPath);
    }
    if (!OpenMainFile(mainPath))
        return false;

    CloseSegments();
    return OpenSegmentFile(app.appDir + QStringLiteral("myid.dll"));
}

bool TDMData::ApplySchemaChanges()
{
    m_lastError.clear();
    return ::ApplySchemaChanges(oCon(), &m_lastError);
}

bool TDMData::ReopenMain()
{
    AppState& app = TheAppState();
    return OpenMainFile(app.appDir + app.dbFileName);
}

SideConnection::SideConnection(const QSqlDatabase& of, const QString& connectionName)
    : m_of(of)
    , m_name(connectionName)
{
    const QString path = of.databaseName();
    // Without a file of its own there is nothing to open, so m_open stays false and database()
    // returns the other connection.
    if (!of.isOpen() || path.isEmpty() || path == QLatin1String(":memory:")
        || path.startsWith(QLatin1String("file::memory:")))
        return;
    QSqlQuery q(of);
    const QString synchronous =
        q.exec(QStringLiteral("PRAGMA synchronous")) && q.next() ? q.value(0).toString()
                                                                  : QStringLiteral("FULL");
    q.finish();
    m_open = OpenSqliteConnection(m_name, path, nullptr, kSmallCacheKiB)
        && ExecSql(QSqlDatabase::database(m_name, false),
                   QStringLiteral("PRAGMA synchronous=%1").arg(synchronous));
    // A failed open leaves no registered name behind, so the destructor has nothing to remove when
    // m_open is false.
    if (!m_open)
        CloseDatabaseConnection(m_name);
}

SideConnection::~SideConnection()
{
    if (m_open)
        CloseDatabaseConnection(m_name);
}

QSqlDatabase SideConnection::database() const
{
    return m_open ? QSqlDatabase::database(m_name, false) : m_of;
}

void CloseDatabaseConnection(const QString& connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}
