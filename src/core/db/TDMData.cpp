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

bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error)
{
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
    if (!ExecSql(db, QStringLiteral("PRAGMA journal_mode=WAL"), &err)
        || !ExecSql(db, QStringLiteral("PRAGMA synchronous=FULL"), &err)
        // The contact book of a business reads its 100,000 rows again each time a group is
        // picked; with the default page cache of 2 MB every such read goes back to the file.
        || !ExecSql(db, QStringLiteral("PRAGMA cache_size=-65536"), &err)
        || !RegisterJetFunctions(db)) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("cannot prepare the database") : err;
        db.close();
        return false;
    }
    return true;
}

TDMData::TDMData(QObject* parent)
    : QObject(parent)
{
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
