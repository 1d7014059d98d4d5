/*
 * Exercises backup, restore, compaction and the program-database check against a fresh program
 * folder for each test function. init builds a temporary program folder and a separate backup
 * folder, puts a ready segment database in place, writes an empty Data.mdb, then opens it through
 * TDMData and applies the schema changes; cleanup tears these down in reverse order. Each test
 * adds contact rows through the data module's connection, calls one maintenance function, and
 * checks its result, the live data and the files left in both folders. NamesInFile inspects a
 * backup or kept copy through a separate read-only connection, so the live connection is never
 * touched.
 */
#include "ContactRows.h"
#include "TestDataFolder.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/db/Maintenance.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testsupport::AddContact;
using testsupport::ContactNames;


// Reads the names of a database file through a connection of its own.
QStringList NamesInFile(const QString& path)
{
    QStringList names;
    {
        // The fixed name "peek" means two calls cannot overlap. The inner block lets db go out of
        // scope before removeDatabase, because Qt warns when a connection is removed while a
        // handle to it still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open())
            names = ContactNames(db);
        db.close();
    }
    QSqlDatabase::removeDatabase("peek");
    return names;
}

// QVERIFY inside a void helper returns only from the helper, so a failed open shows as the test's
// failed state. Truncate makes an empty array produce a zero-length file.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing or unreadable file reads as an empty array, so before-and-after comparisons also hold
// for a file that never existed.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Every test function gets its own program folder, backup folder and open data module, all rebuilt
// by init.
class TestMaintenance : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestDataFolder> m_app;
    // The backup destination lies outside the program folder; backupRefusals shows that the
    // program folder itself is refused.
    std::unique_ptr<QTemporaryDir> m_backups;
    // Reset first in cleanup, so the database is closed before the folders holding it are deleted.
    std::unique_ptr<TDMData> m_data;

    QString appDir() const { return m_app->path(); }
    // appDir() is joined without a separator, so path() must end in one. dirPath() is used below
    // with an explicit "/" instead.
    QString dbPath() const { return appDir() + "Data.mdb"; }
    QString backupDir() const { return m_backups->path(); }
    // Fetched anew on every call, so tests that run after a restore or compaction use the
    // connection as it stands then.
    QSqlDatabase db() const { return m_data->oCon(); }

    // Files in the program folder other than the segment database and the open database's log.
    QStringList ProgramFiles() const
    {
        // Sorted by name so the expected lists compare in a fixed order. The -wal and -shm files
        // come and go with the open connection, so they are dropped from the list.
        QStringList files = QDir(appDir()).entryList(QDir::Files, QDir::Name);
        files.removeAll("myid.dll");
        files.removeAll("Data.mdb-wal");
        files.removeAll("Data.mdb-shm");
        return files;
    }

private slots:
    void init()
    {
        m_app = std::make_unique<testsupport::TestDataFolder>();
        m_backups = std::make_unique<QTemporaryDir>();
        // A ready segment database, so that opening does not build the real one.
        QVERIFY(m_app->addSegmentDatabase());
        // An empty file is an empty SQLite database: the configured name stays in use.
        WriteFile(appDir() + "Data.mdb", QByteArray());
        // Open needs the empty Data.mdb and the segment database already present.
        // ApplySchemaChanges runs on the connection Open made, and the tests rely on ContactInfo
        // existing afterwards.
        m_data = std::make_unique<TDMData>();
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QVERIFY(m_data->ApplySchemaChanges());
    }
    void cleanup()
    {
        // Order matters here: the data module closes its connection before the backup and program
        // folders are removed.
        m_data.reset();
        m_backups.reset();
        m_app.reset();
    }

    void backupChangeRestoreBringsOldDataBack()
    {
        QVERIFY(AddContact(db(), "张三"));
        QVERIFY(AddContact(db(), "李四"));
        QString target, error;
        QVERIFY2(BackupMainDatabase(backupDir(), &target, &error), qPrintable(error));
        // The backup keeps the live file's name inside the chosen folder.
        QCOMPARE(target, QDir(backupDir()).filePath("Data.mdb"));

        // The backup is one self-contained file: the rows still in the live database's
        // write-ahead log are in it, with no log file beside it.
        QVERIFY(!QFileInfo::exists(target + "-wal"));
        // Copying to a fresh name shows the backup needs no log beside it. Rows that existed only
        // in a log would be missing from the copy.
        const QString alone = m_app->dirPath() + "/alone.mdb";
        QVERIFY(QFile::copy(target, alone));
        QCOMPARE(NamesInFile(alone), QStringList({"张三", "李四"}));
        QFile::remove(alone);

        QVERIFY(ExecSql(db(), "delete from ContactInfo where Name='张三'"));
        QVERIFY(AddContact(db(), "王五"));
        QCOMPARE(ContactNames(db()), QStringList({"李四", "王五"}));

        QString source, kept;
        QVERIFY2(RestoreMainDatabase(*m_data, backupDir(), &source, &error, &kept),
                 qPrintable(error));
        // Given only the folder, the restore picks the same file the backup wrote.
        QCOMPARE(source, target);
        // The data module's connection is open again after the restore, and it holds the backed-up
        // rows.
        QVERIFY(db().isOpen());
        QCOMPARE(ContactNames(db()), QStringList({"张三", "李四"}));
        // Usable at once; the replaced data stays beside it under a dated name, and no work
        // file of the restore is left behind.
        QVERIFY(AddContact(db(), "赵六"));
        QCOMPARE(ContactNames(db()).size(), 3);
        // The kept name is the database name followed by an eight-digit group, a dash and a
        // six-digit group.
        QVERIFY(
            QFileInfo(kept).fileName().contains(QRegularExpression(R"(^Data\.mdb\.\d{8}-\d{6}$)")));
        // Only the live file and the kept copy remain, so any work file the restore used has been
        // removed.
        QCOMPARE(ProgramFiles(), QStringList({"Data.mdb", QFileInfo(kept).fileName()}));
        QCOMPARE(NamesInFile(kept), QStringList({"李四", "王五"}));
        // The backup itself is untouched by the restore.
        QCOMPARE(NamesInFile(target), QStringList({"张三", "李四"}));
    }

    // A second backup to the same folder overwrites Data.mdb rather than adding another file
    // beside it.
    void secondBackupReplacesFirst()
    {
        QVERIFY(AddContact(db(), "first"));
        QString target, error;
        QVERIFY(BackupMainDatabase(backupDir(), &target, &error));
        QVERIFY(AddContact(db(), "second"));
        QVERIFY2(BackupMainDatabase(backupDir(), &target, &error), qPrintable(error));
        QCOMPARE(NamesInFile(target), QStringList({"first", "second"}));
        QCOMPARE(QDir(backupDir()).entryList(QDir::Files), QStringList({"Data.mdb"}));
    }

    void backupRefusals_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("the database's own folder") << "app";
        QTest::newRow("missing folder") << "missing";
    }
    // Both refusals must leave the live rows and the program folder unchanged; no partial backup
    // may appear beside Data.mdb.
    void backupRefusals()
    {
        QFETCH(QString, where);
        QVERIFY(AddContact(db(), "keep"));
        // In the "missing" case the subfolder is never created.
        const QString folder = where == "app" ? m_app->dirPath() : m_app->dirPath() + "/nowhere";
        QString target, error;
        QVERIFY(!BackupMainDatabase(folder, &target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ContactNames(db()), QStringList({"keep"}));
        QCOMPARE(ProgramFiles(), QStringList({"Data.mdb"}));
    }

    void restoreRefusesWhatIsNoProgramDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no file") << "none";
        QTest::newRow("text file") << "text";
        QTest::newRow("other SQLite database") << "foreign";
        QTest::newRow("truncated database") << "truncated";
    }
    // In the "none" case nothing is written, so the chosen file does not exist at all.
    void restoreRefusesWhatIsNoProgramDatabase()
    {
        QFETCH(QString, kind);
        QVERIFY(AddContact(db(), "current"));
        const QString chosen = QDir(backupDir()).filePath("Data.mdb");
        if (kind == "text") {
            WriteFile(chosen, QByteArray("name,mobile\n张三,13800138000\n").repeated(200));
        } else if (kind == "foreign") {
            // A real SQLite file that lacks the program's tables, so being SQLite is not enough to
            // pass.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            other.setDatabaseName(chosen);
            QVERIFY(other.open());
            QVERIFY(ExecSql(other, "create table notes (id integer, text varchar(20))"));
            other.close();
            // The last handle is dropped before removeDatabase, so Qt does not report the
            // connection as still in use.
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("foreign");
        } else if (kind == "truncated") {
            // Three hundred rows make the backup large enough that keeping only its first half
            // leaves the file's start intact but loses later content.
            for (int i = 0; i < 300; ++i)
                QVERIFY(AddContact(db(), QString("c%1").arg(i)));
            QString target, error;
            QVERIFY(BackupMainDatabase(backupDir(), &target, &error));
            const QByteArray whole = ReadFile(chosen);
            WriteFile(chosen, whole.left(whole.size() / 2));
        }
        // Captured after each variant is prepared, so the final comparison shows the refused
        // restore never wrote to the chosen file.
        const QByteArray chosenBefore = ReadFile(chosen);

        QString source, error;
        // The kept-path argument is left out here, unlike the successful restores.
        QVERIFY(!RestoreMainDatabase(*m_data, backupDir(), &source, &error));
        QVERIFY(!error.isEmpty());
        // The current database goes on working with its data, and nothing was left behind.
        QVERIFY(db().isOpen());
        // Before "after" is added, the live file holds only the "current" row.
        QCOMPARE(ContactNames(db()).first(), QStringLiteral("current"));
        QVERIFY(AddContact(db(), "after"));
        QCOMPARE(ProgramFiles(), QStringList({"Data.mdb"}));
        QCOMPARE(ReadFile(chosen), chosenBefore);
    }

    // Two restores from one backup, each replacing different live data; both replaced databases
    // must survive under distinct names.
    void restoresKeepEveryReplacedDatabase()
    {
        QVERIFY(AddContact(db(), "backup"));
        QString target, source, error, first, second;
        QVERIFY(BackupMainDatabase(backupDir(), &target, &error));
        QVERIFY(AddContact(db(), "one"));
        QVERIFY2(RestoreMainDatabase(*m_data, backupDir(), &source, &error, &first),
                 qPrintable(error));
        QVERIFY(AddContact(db(), "two"));
        QVERIFY2(RestoreMainDatabase(*m_data, backupDir(), &source, &error, &second),
                 qPrintable(error));
        // Two restores within one second still keep two different files.
        QVERIFY(first != second);
        QCOMPARE(NamesInFile(first), QStringList({"backup", "one"}));
        QCOMPARE(NamesInFile(second), QStringList({"backup", "two"}));
        QCOMPARE(ContactNames(db()), QStringList({"backup"}));
    }

    // The restore source is a database file from the test data rather than one this program wrote.
    void restoresAccessBackupOfEarlierInstallation()
    {
        QVERIFY(AddContact(db(), "current"));
        const QString chosen = QDir(backupDir()).filePath("Data.mdb");
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_TEST_DATA "/mdb/DateTestDatabase.mdb"), chosen));
        const QByteArray chosenBefore = ReadFile(chosen);

        QString source, error, kept;
        QVERIFY2(RestoreMainDatabase(*m_data, backupDir(), &source, &error, &kept),
                 qPrintable(error));
        QVERIFY(db().isOpen());
        QSqlQuery q(db());
        // The chosen file's own table arrives intact, with its six rows.
        QVERIFY(q.exec("select count(*) from DateTest") && q.next());
        QCOMPARE(q.value(0).toInt(), 6);
        q.finish();
        // The restored database has this program's tables and takes new rows.
        QVERIFY(AddContact(db(), "after"));
        // Only the row added after the restore shows, so the contact table is empty in the
        // restored file and not carried over from the replaced one.
        QCOMPARE(ContactNames(db()), QStringList({"after"}));
        QCOMPARE(ProgramFiles(), QStringList({"Data.mdb", QFileInfo(kept).fileName()}));
        QCOMPARE(NamesInFile(kept), QStringList({"current"}));
        QCOMPARE(ReadFile(chosen), chosenBefore);
    }

    void compactionKeepsRowsInOneFile()
    {
        // One transaction keeps the 6000 inserts from committing one at a time.
        QVERIFY(db().transaction());
        for (int i = 0; i < 6000; ++i)
            QVERIFY(AddContact(db(), QString("联系人%1").arg(i)));
        QVERIFY(db().commit());
        // Keeps only IDs divisible by three, so 2000 of the 6000 rows remain (asserted below) and
        // the freed pages give compaction something to reclaim.
        QVERIFY(ExecSql(db(), "delete from ContactInfo where ID % 3 <> 0"));
        QSqlQuery q(db());
        // The count, the ID sum and the joined names act as a fingerprint of the rows, compared
        // again after compaction.
        QVERIFY(q.exec("select count(*), sum(ID), group_concat(Name) from ContactInfo") && q.next());
        const QList<QVariant> before = {q.value(0), q.value(1), q.value(2)};
        QCOMPARE(before[0].toInt(), 2000);
        q.finish();
        // Fold the log into the file so that the size compares like with like.
        QVERIFY(ExecSql(db(), "PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 sizeBefore = QFileInfo(dbPath()).size();

        QString error;
        QVERIFY2(CompactMainDatabase(*m_data, &error), qPrintable(error));
        // CompactionWorkPath names the side file the compaction writes; after a success it must be
        // gone.
        QVERIFY(!QFileInfo::exists(CompactionWorkPath(dbPath())));
        QCOMPARE(ProgramFiles(), QStringList({"Data.mdb"}));
        QVERIFY(QFileInfo(dbPath()).size() < sizeBefore);

        QVERIFY(db().isOpen());
        QSqlQuery after(db());
        QVERIFY(after.exec("select count(*), sum(ID), group_concat(Name) from ContactInfo"));
        QVERIFY(after.next());
        QCOMPARE(after.value(0), before[0]);
        QCOMPARE(after.value(1), before[1]);
        QCOMPARE(after.value(2), before[2]);
        after.finish();
        QVERIFY(AddContact(db(), "still writable"));
    }

    void compactionFailureLeavesDatabase()
    {
        QVERIFY(AddContact(db(), "keep"));
        // Something that is not a file sits where the work file goes: the copy cannot be written.
        QVERIFY(QDir().mkpath(CompactionWorkPath(dbPath())));
        QString error;
        // The failure is reported with a message, and the live connection keeps its rows and still
        // accepts writes.
        QVERIFY(!CompactMainDatabase(*m_data, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(db().isOpen());
        QCOMPARE(ContactNames(db()), QStringList({"keep"}));
        QVERIFY(AddContact(db(), "after"));
    }

    // The live Data.mdb passes. A text file fails with its name in the error, a missing file
    // fails, and the check leaves the file it reads unchanged.
    void checkProgramDatabase()
    {
        QString error;
        QVERIFY2(CheckProgramDatabase(dbPath(), &error), qPrintable(error));
        const QString text = appDir() + "notes.txt";
        WriteFile(text, "hello");
        QVERIFY(!CheckProgramDatabase(text, &error));
        QVERIFY(error.contains("notes.txt"));
        QVERIFY(!CheckProgramDatabase(appDir() + "absent.mdb", &error));
        QCOMPARE(ReadFile(text), QByteArray("hello"));
    }
};

VELMORA_TEST(TestMaintenance)
#include "tst_Maintenance.moc"
