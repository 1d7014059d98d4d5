/*
 * Tests how TDMData picks, opens and upgrades the main SQLite file in the data folder, and the
 * helpers that let old query text run on SQLite. Each test gets a fresh TestDataFolder holding a
 * segment database and a new TDMData from init, and cleanup destroys the TDMData before the
 * folder. A typical test seeds files with MakeOldShapedDatabase, calls Open and sometimes
 * ApplySchemaChanges, then inspects oCon() with plain queries. The rows built by jetFunctions_data
 * and adaptJetSql_data feed jetFunctions and adaptJetSql, matched by name.
 */
#include "TestDataFolder.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/db/JetFunctions.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An SQLite file holding only an old-shaped SendedMsg and TsendBak (no AllCount, no AllSum),
// with two history rows.
void MakeOldShapedDatabase(const QString& path)
{
    {
        QString error;
        QVERIFY2(OpenSqliteConnection("seedOld", path, &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database("seedOld");
        QVERIFY(ExecSql(db, "create table SendedMsg (ID integer primary key autoincrement, "
                            "Title integer, SendTime varchar(20), MobileNumber text, "
                            "Content varchar(255), SendFlag integer)"));
        QVERIFY(ExecSql(db, "create table TsendBak (ID integer, Title integer, "
                            "SendTime varchar(20), MobileNumber text, Content varchar(255), "
                            "SendFlag integer)"));
        // The first row stores two numbers joined by ';' with SendFlag 2, the second one number
        // with SendFlag 1, so once AllCount defaults to 1 the weighted sum checked later is 2*1 +
        // 1*1 = 3.
        QVERIFY(ExecSql(db, "insert into SendedMsg (Title, SendTime, MobileNumber, Content, "
                            "SendFlag) values (1001, '2026-01-02 10:00:00', '13800138000;13900139000',"
                            " 'hello', 2)"));
        QVERIFY(ExecSql(db, "insert into SendedMsg (Title, SendTime, MobileNumber, Content, "
                            "SendFlag) values (1002, '2026-02-03 11:00:00', '13800138000', 'x', 1)"));
        // This index on the whole MobileNumber text is what ApplySchemaChanges is expected to
        // replace with SendedMsg_MobileHead.
        QVERIFY(ExecSql(db, "create index SendedMsg_MobileNumber on SendedMsg(MobileNumber)"));
        db.close();
    }
    // Removal comes after the inner block so that no QSqlDatabase handle for "seedOld" is still
    // alive; otherwise Qt reports the connection as still in use.
    QSqlDatabase::removeDatabase("seedOld");
}

// Returns the field names in table order; for a table that does not exist the record is empty, so
// the list is empty too.
QStringList Columns(QSqlDatabase db, const QString& table)
{
    QStringList names;
    QSqlRecord r = db.record(table);
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i);
    return names;
}

} // namespace

class TestTDMData : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDataFolder> m_dir;
    std::unique_ptr<TDMData> m_data;

    // Callers append file names directly to this text, with no separator added.
    QString dir() const { return m_dir->path(); }

private slots:
    void init()
    {
        // A ready segment database, so that opening does not have to build one.
        m_dir = std::make_unique<testsupport::TestDataFolder>();
        // Open then only has to deal with the main file, since the segment database is already
        // there.
        QVERIFY(m_dir->addSegmentDatabase());
        m_data = std::make_unique<TDMData>();
    }
    void cleanup()
    {
        // The TDMData goes first so its connections are closed before the folder and its files are
        // removed.
        m_data.reset();
        m_dir.reset();
    }

    // The configured name points at no file, so Open falls back to data.mdb, writes that name back
    // to the shared state and creates no Missing.mdb; the count of 2 shows the seeded file was
    // opened.
    void configuredFileMissingUsesDataMdb()
    {
        MakeOldShapedDatabase(dir() + "data.mdb");
        // TheAppState() is shared by all tests and cleanup does not reset it, so later tests see
        // whatever name Open left here.
        TheAppState().dbFileName = "Missing.mdb";
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QCOMPARE(TheAppState().dbFileName, QStringLiteral("data.mdb"));
        QVERIFY(!QFile::exists(dir() + "Missing.mdb"));
        QSqlQuery q(m_data->oCon());
        QVERIFY(q.exec("select count(*) from SendedMsg") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    // With Data.mdb present it is kept as the configured name, and no lowercase data.mdb is made
    // beside it.
    void configuredFilePresentIsUsed()
    {
        MakeOldShapedDatabase(dir() + "Data.mdb");
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QCOMPARE(TheAppState().dbFileName, QStringLiteral("Data.mdb"));
        QVERIFY(!QFile::exists(dir() + "data.mdb"));
    }

    // With neither file present, Open copies dataInit.mdb to data.mdb; the template bytes are read
    // before Open so they can be compared afterwards.
    void neitherPresentCopiesTemplate()
    {
        MakeOldShapedDatabase(dir() + "dataInit.mdb");
        const QByteArray templateBytes = [&] {
            QFile f(dir() + "dataInit.mdb");
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QCOMPARE(TheAppState().dbFileName, QStringLiteral("data.mdb"));
        QSqlQuery q(m_data->oCon());
        QVERIFY(q.exec("select count(*) from SendedMsg") && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // the template's rows came along
        // The main connection is closed before the template is read back.
        m_data->CloseMain();
        QFile t(dir() + "dataInit.mdb");
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), templateBytes); // the template itself is untouched
    }

    // No template exists, so Open plus ApplySchemaChanges must build every table; the column lists
    // are compared in exact order, not just as sets.
    void noTemplateCreatesSchemaFromCode()
    {
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QVERIFY2(m_data->ApplySchemaChanges(), qPrintable(m_data->lastError()));
        QSqlDatabase db = m_data->oCon();
        for (const char* table : {"ContactCat", "ContactInfo", "MsgCat", "CommonMSG", "msgSend",
                                  "SendedMsg", "TsendBak", "SingleSendedMsg", "RecvMsg", "tCSV"})
            QVERIFY2(db.tables().contains(table, Qt::CaseInsensitive), table);
        QCOMPARE(Columns(db, "SendedMsg"),
                 QStringList({"ID", "Title", "SendTime", "MobileNumber", "Content", "SendFlag",
                              "AllCount"}));
        QCOMPARE(Columns(db, "ContactInfo"),
                 QStringList({"ID", "CatID", "Sel", "Name", "Sex", "BirthDay", "Mobile", "Tel",
                              "Fax", "QQ", "MSN", "EMail", "CompanyName", "Dep", "job", "Addr1",
                              "Addr2", "Score", "Remark", "Other1", "Other2", "Other3", "Other4",
                              "theDate"}));
        QSqlQuery root(db);
        // The root category row must exist with CatID 1.
        QVERIFY(root.exec("select CatID, PCatID from ContactCat") && root.next());
        QCOMPARE(root.value(0).toInt(), 1);
        // An inserted history row gets the default part count.
        QVERIFY(ExecSql(db, "insert into SendedMsg (Title, SendFlag) values (5, 3)"));
        QSqlQuery q(db);
        QVERIFY(q.exec("select AllCount from SendedMsg") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // On the old shape the upgrade adds AllCount to both history tables and AllSum to TsendBak,
    // giving each existing row AllCount 1.
    void schemaChangesOnOldShapedDatabase()
    {
        MakeOldShapedDatabase(dir() + "Data.mdb");
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QVERIFY2(m_data->ApplySchemaChanges(), qPrintable(m_data->lastError()));
        QSqlDatabase db = m_data->oCon();
        QVERIFY(Columns(db, "SendedMsg").contains("AllCount"));
        QVERIFY(Columns(db, "TsendBak").contains("AllCount"));
        QVERIFY(Columns(db, "TsendBak").contains("AllSum"));
        // Every existing request counts once per number.
        QSqlQuery q(db);
        QVERIFY(q.exec("select sum(SendFlag*AllCount), min(AllCount), max(AllCount) from SendedMsg"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toInt(), 1);
        // The index of whole number texts gives way to the one of their heads.
        QVERIFY(q.exec("select group_concat(name) from sqlite_master "
                       "where type = 'index' and tbl_name = 'SendedMsg' and name like '%Mobile%'"));
        QVERIFY(q.next());
        // Only SendedMsg_MobileHead is listed, so the old index on whole numbers was dropped, not
        // kept beside the new one.
        QCOMPARE(q.value(0).toString(), QStringLiteral("SendedMsg_MobileHead"));
        // Applying again changes nothing and does not fail.
        QVERIFY(m_data->ApplySchemaChanges());
    }

    // When TsendBak already has AllCount but no AllSum, ApplySchemaChanges leaves it that way and
    // does not add AllSum.
    void tsendBakWithAllCountButNoAllSumStaysSo()
    {
        MakeOldShapedDatabase(dir() + "Data.mdb");
        QVERIFY(m_data->Open());
        QVERIFY(ExecSql(m_data->oCon(), "alter table TsendBak add column AllCount int default 1"));
        QVERIFY(m_data->ApplySchemaChanges());
        QVERIFY(!Columns(m_data->oCon(), "TsendBak").contains("AllSum"));
    }

    void connectionSettings()
    {
        QVERIFY(m_data->Open());
        QSqlQuery q(m_data->oCon());
        // The main connection runs in WAL journal mode with synchronous 2, and ADOConnection1 is
        // open as well after Open.
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        QCOMPARE(q.value(0).toString().toLower(), QStringLiteral("wal"));
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // FULL
        QVERIFY(m_data->ADOConnection1().isOpen());
    }

    // A side connection writes the same file as the main one, as it does, and is gone with its
    // owner; a database in memory has no file to share and is used as it is.
    void sideConnectionSharesTheFile()
    {
        QVERIFY(m_data->Open());
        QSqlDatabase main = m_data->oCon();
        // The main connection is switched to OFF so that a side connection reporting 0 shows it
        // took this setting from its main one.
        QVERIFY(ExecSql(main, "PRAGMA synchronous=OFF"));
        {
            SideConnection side(main, "sideOfMain");
            QSqlDatabase db = side.database();
            QCOMPARE(db.connectionName(), QStringLiteral("sideOfMain"));
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA synchronous") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            QVERIFY(q.exec("PRAGMA cache_size") && q.next());
            // SQLite reads a negative cache_size as a size in KiB, so this checks the side
            // connection uses kSmallCacheKiB KiB.
            QCOMPARE(q.value(0).toInt(), -kSmallCacheKiB);
            QVERIFY(q.exec("insert into SendedMsg (Title, MobileNumber, Content) "
                           "values (1, '13800138000', 'side')"));
            // A row written through the side connection is visible through the main one, which
            // shows both use the same file.
            QSqlQuery read(main);
            QVERIFY(read.exec("select count(*) from SendedMsg where Content = 'side'")
                    && read.next());
            QCOMPARE(read.value(0).toInt(), 1);
        }
        // Once the SideConnection is destroyed, its named connection is removed from Qt's
        // registry.
        QVERIFY(!QSqlDatabase::contains("sideOfMain"));

        QSqlDatabase memory = QSqlDatabase::addDatabase("QSQLITE", "memoryMain");
        memory.setDatabaseName(":memory:");
        QVERIFY(memory.open());
        {
            SideConnection side(memory, "sideOfMemory");
            // For an in-memory main database, the side connection hands back the main connection
            // itself under its own name.
            QCOMPARE(side.database().connectionName(), QStringLiteral("memoryMain"));
        }
        memory.close();
        // The last handle is dropped before removeDatabase so the connection is no longer in use.
        memory = QSqlDatabase();
        QSqlDatabase::removeDatabase("memoryMain");
    }

    // 4096 bytes of 'x' are not an SQLite file, so Open must fail and leave a non-empty lastError.
    void unreadableMainFileFailsOpening()
    {
        QFile f(dir() + "Data.mdb");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QVERIFY(!m_data->Open());
        QVERIFY(!m_data->lastError().isEmpty());
    }

    void jetFunctions_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("left") << "left('13800138000', 7)" << QVariant("1380013");
        // An invalid QVariant marks rows whose result must be SQL NULL.
        QTest::newRow("left of null") << "left(null, 3)" << QVariant();
        // The inner expression keeps the trailing blank after the date part, and CDATE still
        // returns only the zero-padded date.
        QTest::newRow("CDATE of date part with blank")
            << "CDATE(left('2026-03-04 10:11:12', instr('2026-03-04 10:11:12', ' ')))"
            << QVariant("2026-03-04");
        QTest::newRow("CDATE of date-time") << "CDATE('2026-3-4 9:05:00')"
                                            << QVariant("2026-03-04 09:05:00");
        QTest::newRow("CDATE of slashes") << "CDATE('2026/12/01')" << QVariant("2026-12-01");
        QTest::newRow("CDATE of junk") << "CDATE('soon')" << QVariant();
        // CDATE gives zero-padded text, so plain text comparison follows time order.
        QTest::newRow("CDATE compares in time order")
            << "CDATE('2026-10-02') >= '2026-09-30'" << QVariant(1);
        QTest::newRow("year") << "year('2026-03-04 10:11:12')" << QVariant(2026);
        QTest::newRow("month") << "month('2026-03-04')" << QVariant(3);
        QTest::newRow("cstr integer") << "cstr(42)" << QVariant("42");
        QTest::newRow("cstr real") << "cstr(2.5)" << QVariant("2.5");
        QTest::newRow("cstr joins texts") << "'#' || cstr(7)" << QVariant("#7");
    }
    // AdaptJetSql quotes left only where it is called as a function, with or without blanks before
    // the parenthesis; it leaves joins, quoted texts, bracketed names and longer words alone, and
    // turns #...# literals into single-quoted text.
    void adaptJetSql_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("left call") << "select left(SendTime,10) from T"
                                   << "select \"left\"(SendTime,10) from T";
        QTest::newRow("left with blank") << "select LEFT (a, 1)" << "select \"left\" (a, 1)";
        QTest::newRow("left join untouched") << "a Left Join (Select 1) as T"
                                             << "a Left Join (Select 1) as T";
        QTest::newRow("date literal")
            << "where CDATE(left(SendTime,instr(SendTime,' ')))>=#2026-01-01#"
            << "where CDATE(\"left\"(SendTime,instr(SendTime,' ')))>='2026-01-01'";
        QTest::newRow("quoted texts untouched") << "where Content='left(1) #x#' and [left]=1"
                                                << "where Content='left(1) #x#' and [left]=1";
        QTest::newRow("word ending in left") << "select cleft(1)" << "select cleft(1)";
    }
    void adaptJetSql()
    {
        QFETCH(QString, jet);
        QFETCH(QString, sqlite);
        QCOMPARE(AdaptJetSql(jet), sqlite);
    }

    // Each row opens the database, runs the adapted select and compares the first value as text,
    // or checks that it is NULL when no value is expected.
    void jetFunctions()
    {
        QFETCH(QString, expr);
        QFETCH(QVariant, value);
        QVERIFY(m_data->Open());
        QSqlQuery q(m_data->oCon());
        QVERIFY2(q.exec(AdaptJetSql("select " + expr)), qPrintable(expr));
        QVERIFY(q.next());
        if (!value.isValid())
            QVERIFY(q.value(0).isNull());
        else
            QCOMPARE(q.value(0).toString(), value.toString());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
VELMORA_TEST(TestTDMData)
#include "tst_TDMData.moc"
