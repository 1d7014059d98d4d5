#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// The data module: the two database connections every window works through.
//   oCon          the main database (AppState::dbFileName in AppState::appDir)
//   ADOConnection1 the number-segment database "myid.dll"
// Both are SQLite files. A file of an earlier installation that turns out to be an Access (Jet)
// database is converted once on opening, and the original kept beside it.
class TDMData : public QObject {
    Q_OBJECT
public:
    explicit TDMData(QObject* parent = nullptr);
    ~TDMData() override;

    // The instance created at start-up (null before that and after it is gone).
    static TDMData* Instance();

    // Connection names in QSqlDatabase's registry.
    static QString MainConnectionName() { return QStringLiteral("oCon"); }
    static QString SegmentConnectionName() { return QStringLiteral("ADOConnection1"); }

    QSqlDatabase oCon() const;
    QSqlDatabase ADOConnection1() const;

    // The opening sequence run after a successful login:
    //  1. close the main connection;
    //  2. when dbFileName does not exist in appDir, use "data.mdb";
    //  3. when that does not exist either, copy "dataInit.mdb" to it (never overwriting), or,
    //     without a template, create the database from the built-in schema;
    //  4. open the main database (converting a Jet file first);
    //  5. open "myid.dll" (building it from the segment data when absent).
    // Returns false at the first step that failed; lastError() says why.
    bool Open();
    // The start-up schema changes on the open main database.
    bool ApplySchemaChanges();

    void CloseMain();
    void CloseSegments();
    // Opens the main database file as it is now (after a restore or compaction).
    bool ReopenMain();

    QString lastError() const { return m_lastError; }

private:
    bool OpenMainFile(const QString& path);
    bool OpenSegmentFile(const QString& path);

    QString m_lastError;
};

// The page cache of the main connection: the contact book of a business reads its 100,000
// rows again each time a group is picked; with SQLite's default of 2 MB every such read goes
// back to the file.
constexpr int kMainCacheKiB = 65536;
// A connection that only writes and looks up a few rows keeps SQLite's default.
constexpr int kSmallCacheKiB = 2000;

// Opens an SQLite file under a connection name with the program's settings: WAL journal,
// synchronous=FULL, the Jet functions registered, a page cache of cacheKiB.
bool OpenSqliteConnection(const QString& connectionName, const QString& path, QString* error,
                          int cacheKiB = kMainCacheKiB);
// Closes a named connection and forgets its name; nothing when there is none.
void CloseDatabaseConnection(const QString& connectionName);

// A connection of its own to the database file of another one, for as long as the object
// lives, for work that commits often (a send run commits every few requests). SQLite walks the
// whole page cache of a connection at every commit, and the main connection keeps a large one
// for the contact book: there each commit costs a fraction of a millisecond of processor time,
// here almost nothing. It writes as the other connection does (the same synchronous mode).
// A database without a file of its own (in memory) is used through the other connection.
class SideConnection {
public:
    SideConnection(const QSqlDatabase& of, const QString& connectionName);
    ~SideConnection();
    SideConnection(const SideConnection&) = delete;
    SideConnection& operator=(const SideConnection&) = delete;

    // The side connection, or the other one when it could not be opened.
    QSqlDatabase database() const;

private:
    QSqlDatabase m_of;
    QString m_name;
    bool m_open = false;
};
