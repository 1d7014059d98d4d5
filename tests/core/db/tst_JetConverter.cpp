/*
 * Checks the Jet-to-SQLite conversion against two fixture databases: header recognition with
 * IsJetFile, date text with JetDateText, backup naming with JetBackupName, full conversion with
 * ConvertJetToSqlite, and TDMData, which converts a Jet main database it finds when it opens.
 * Fixtures are copied into temporary folders before any conversion, because conversion works on
 * the file in place and leaves a backup beside it. initTestCase converts both fixtures once into
 * m_converted. The value, blob and column-type slots then read those copies through CheckDb, a
 * read-only SQLite connection under its own name. The damage tests write cut or noisy files and
 * expect a refusal that leaves the folder untouched.
 */
#include "TestDataFolder.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/db/JetConverter.h"
#include "core/db/TDMData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// Expected values were read from the fixtures with mdbtools' own command line tools
// (mdb-tables, mdb-count, mdb-export), independently of the converter.

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using testsupport::Entries;

// Resolves a file in the mdb folder of the directory that VELMORA_TEST_DATA names as a string
// literal.
QString Fixture(const QString& name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/mdb/") + name;
}

// An SQLite file opened under its own connection name for the checks.
class CheckDb {
public:
    // Each instance takes a fresh connection name from the counter, so two CheckDb objects never
    // share a Qt connection. The result of open is not checked here; convertsEveryTable asserts
    // isOpen.
    explicit CheckDb(const QString& path)
        : m_name(QStringLiteral("jetCheck%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Read-only, so a check cannot change the converted copies that later slots read again.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    // Closes and removes the connection. Queries on it should be gone by then, which holds where
    // the QSqlQuery is declared after the CheckDb.
    ~CheckDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // The false argument looks the connection up without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    QVariant Scalar(const QString& sql) const
    {
        QSqlQuery q(db());
        // On a failed query or an empty result, the error text is returned in place of a value, so
        // text comparisons show the reason.
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<failed: %1>").arg(q.lastError().text());
        return q.value(0);
    }
    QStringList Tables() const
    {
        QStringList names;
        QSqlQuery q(db());
        // LIKE treats _ as a wildcard, so it is escaped; that way only names beginning with
        // sqlite_ are skipped, which removes SQLite's own tables such as sqlite_sequence from the
        // list.
        q.exec(QStringLiteral("select name from sqlite_master where type = 'table' and name "
                              "not like 'sqlite\\_%' escape '\\' order by name"));
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

private:
    // Shared counter behind the connection names; it is only ever incremented.
    static int s_count;
    QString m_name;
};
int CheckDb::s_count = 0;

} // namespace

class TestJetConverter : public QObject {
    Q_OBJECT
    // Both fixtures converted once, for the value checks.
    QTemporaryDir m_converted;
    // Each converted copy keeps the fixture's file name inside m_converted, so slots find it by
    // fixture name.
    QString convertedPath(const QString& fixture) const { return m_converted.filePath(fixture); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_converted.isValid());
        // Converted once here rather than per case: keepsValues, keepsOleBytes and
        // declaresColumnTypes only read these copies.
        for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb"}) {
            const QString path = convertedPath(QLatin1String(name));
            QVERIFY(QFile::copy(Fixture(QLatin1String(name)), path));
            // The copy is made readable and writable for its owner before the conversion works on
            // it in place.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QString error;
            QVERIFY2(ConvertJetToSqlite(path, &error), qPrintable(error));
        }
    }

    void recognisesJetHeaders_data()
    {
        // head is the whole content of the file, and jet the answer IsJetFile must give.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("jet");
        const QByteArray pad(32, '\0');
        // The first 64 bytes of the real fixtures, one fixture of each format version.
        QTest::newRow("Jet 3") << ReadFile(Fixture("nwind.mdb")).left(64) << true;
        QTest::newRow("Jet 4") << ReadFile(Fixture("DateTestDatabase.mdb")).left(64) << true;
        // The explicit lengths keep the embedded NUL bytes that a plain literal would end at. The
        // padding brings this header to 52 bytes, so the cut case below differs only by being
        // short.
        QTest::newRow("ACE") << QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20) + pad
                             << true;
        QTest::newRow("SQLite") << QByteArray("SQLite format 3\x00", 16) + pad << false;
        // Only 16 bytes, ending inside the signature text, so a prefix of the signature is not
        // enough.
        QTest::newRow("cut inside the name") << QByteArray("\x00\x01\x00\x00Standard Jet", 16)
                                             << false;
        // One extra zero byte moves the text to offset 5, and the result must be false, so the
        // signature is checked at a fixed offset rather than searched for.
        QTest::newRow("name at another offset")
            << QByteArray("\x00\x01\x00\x00\x00Standard Jet DB\x00", 21) + pad << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void recognisesJetHeaders()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, jet);
        QTemporaryDir dir;
        const QString path = dir.filePath("Data.mdb");
        QVERIFY(WriteFile(path, head));
        QCOMPARE(IsJetFile(path), jet);
        // A file that does not exist is not a Jet file either.
        QVERIFY(!IsJetFile(dir.filePath("missing.mdb")));
    }

    void formatsJetDates_data()
    {
        // value counts days from day zero, with the time of day as the fraction; text is the
        // expected formatting, null when the value is out of range.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("day zero") << 0.0 << "1899-12-30 00:00:00";
        QTest::newRow("time only") << 0.5 << "1899-12-30 12:00:00";
        // 36526 whole days from day zero reach the start of 2000, and .75 of a day is 18:00.
        QTest::newRow("date and time") << 36526.75 << "2000-01-01 18:00:00";
        // For -1.25 the whole part counts one day back, and the fraction .25 is added forward as
        // 06:00 rather than subtracted.
        QTest::newRow("negative: days back, time forward") << -1.25 << "1899-12-29 06:00:00";
        // -0.25 has whole part 0, so it stays on day zero, at 06:00.
        QTest::newRow("negative below one day") << -0.25 << "1899-12-30 06:00:00";
        // Less than a second short of 2, the time rounds up to midnight starting day 2.
        QTest::newRow("rounds up to the next day") << 1.999999999 << "1900-01-01 00:00:00";
        // Whole part -1 gives the day before day zero, and the fraction .999999999 rounds up to
        // midnight, which lands back on day zero, not on day -2.
        QTest::newRow("negative rounds up to the next day") << -1.999999999
                                                            << "1899-12-30 00:00:00";
        QTest::newRow("first Access date") << -657434.0 << "0100-01-01 00:00:00";
        QTest::newRow("last Access second") << 2958465.99999 << "9999-12-31 23:59:59";
        // One day outside the range on either side gives a null string, and so does NaN.
        QTest::newRow("before the first date") << -657435.0 << QString();
        QTest::newRow("after the last date") << 2958466.0 << QString();
        QTest::newRow("not a number") << std::nan("") << QString();
    }
    void formatsJetDates()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(JetDateText(value), text);
    }

    // Every user table arrives with all its rows; the original is kept byte for byte beside the
    // converted file, and nothing else is left in the folder.
    void convertsEveryTable_data()
    {
        // rowCounts maps every expected user table to its row count; the converted table list must
        // match its keys exactly.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QVariantMap>("rowCounts");
        // One table name holds a non-ASCII character, so the test checks that names survive in the
        // catalogue and in queries.
        QTest::newRow("Jet 3 Northwind") << "nwind.mdb"
                                         << QVariantMap{{"Categories", 8},
                                                        {"Customers", 91},
                                                        {"Employees", 9},
                                                        {"Order Details", 2155},
                                                        {"Orders", 830},
                                                        {"Products", 77},
                                                        {"Shippers", 3},
                                                        {"Suppliers", 29},
                                                        {QStringLiteral("Umsätze"), 830}};
        QTest::newRow("Jet 4 dates") << "DateTestDatabase.mdb" << QVariantMap{{"DateTest", 6}};
    }
    void convertsEveryTable()
    {
        QFETCH(QString, fixture);
        QFETCH(QVariantMap, rowCounts);
        QTemporaryDir dir;
        const QString path = dir.filePath("Data.mdb");
        QVERIFY(QFile::copy(Fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Read before conversion so the backup can be compared byte for byte.
        const QByteArray original = ReadFile(path);

        QString error;
        QVERIFY2(ConvertJetToSqlite(path, &error), qPrintable(error));

        // With no older backup present, the backup name is the file name plus .jet.bak;
        // keepsOlderBackups covers the numbered names.
        const QString backup = path + ".jet.bak";
        // Exactly two entries, so no temporary file of the conversion remains.
        QCOMPARE(Entries(dir.path()), QStringList({"Data.mdb", "Data.mdb.jet.bak"}));
        QVERIFY(ReadFile(backup) == original);
        QVERIFY(IsJetFile(backup));
        QVERIFY(!IsJetFile(path)); // so it is never converted a second time

        CheckDb check(path);
        QVERIFY(check.db().isOpen());
        // Sorted to match Tables, which orders by name.
        QStringList expectedTables = rowCounts.keys();
        expectedTables.sort();
        QCOMPARE(check.Tables(), expectedTables);
        for (auto it = rowCounts.cbegin(); it != rowCounts.cend(); ++it) {
            // The name is double-quoted because it may hold spaces, as Order Details does, or
            // non-ASCII characters.
            const QVariant count = check.Scalar(QStringLiteral("select count(*) from \"%1\"")
                                                    .arg(it.key()));
            QCOMPARE(count.toInt(), it.value().toInt());
        }
    }

    void keepsValues_data()
    {
        QTest::addColumn<QString>("fixture");
        // Each query must return one value; the type of expected picks the comparison in
        // keepsValues.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        const QString nwind = "nwind.mdb";
        const QString dates = "DateTestDatabase.mdb";
        QTest::newRow("text") << nwind << "select LastName from Employees where EmployeeID = 1"
                              << QVariant("Davolio");
        QTest::newRow("text with line break")
            << nwind << "select Address from Employees where EmployeeID = 1"
            << QVariant("507 - 20th Ave. E.\r\nApt. 2A");
        QTest::newRow("non-ASCII text")
            << nwind << "select Address from Customers where CustomerID = 'ANATR'"
            << QVariant(QStringLiteral("Avda. de la Constitución 2222"));
        QTest::newRow("non-ASCII table and value")
            << nwind << QStringLiteral("select count(*) from \"Umsätze\" where ShipCity = 'München'")
            << QVariant(15);
        // Dates come back as text in yyyy-MM-dd HH:mm:ss form, and the time is written even at
        // midnight.
        QTest::newRow("date") << nwind << "select BirthDate from Employees where EmployeeID = 1"
                              << QVariant("1948-12-08 00:00:00");
        QTest::newRow("date is text") << nwind
                                      << "select typeof(OrderDate) from Orders where OrderID = 10248"
                                      << QVariant("text");
        // NULL dates and texts must stay NULL and not turn into empty text; the Region = '' count
        // of 0 checks the latter.
        QTest::newRow("NULL date stays NULL")
            << nwind << "select count(*) from Orders where ShippedDate is null" << QVariant(21);
        QTest::newRow("NULL text stays NULL")
            << nwind << "select count(*) from Customers where Region is null" << QVariant(60);
        QTest::newRow("NULL text is no empty text")
            << nwind << "select count(*) from Customers where Region = ''" << QVariant(0);
        QTest::newRow("integers of every row")
            << nwind << "select sum(Quantity) from \"Order Details\"" << QVariant(51317);
        // Summing price times quantity over every row catches a single wrong row; rounding to 2
        // places absorbs floating-point error.
        QTest::newRow("currency of every row")
            << nwind << "select round(sum(UnitPrice * Quantity), 2) from \"Order Details\""
            << QVariant(1354458.59);
        QTest::newRow("currency") << nwind << "select UnitPrice from Products where ProductID = 1"
                                  << QVariant(18.0);
        // Yes is stored as 1.
        QTest::newRow("yes/no") << nwind << "select count(*) from Products where Discontinued = 1"
                                << QVariant(8);
        // The full length of one long memo, and below it the last 39 characters of another, so
        // neither the start nor the end of the text is lost.
        QTest::newRow("memo in full")
            << nwind << "select length(Notes) from Employees where EmployeeID = 2" << QVariant(448);
        QTest::newRow("memo end")
            << nwind << "select substr(Notes, -39) from Employees where EmployeeID = 1"
            << QVariant("a member of Toastmasters International.");
        QTest::newRow("OLE object") << nwind
                                    << "select length(Photo) from Employees where EmployeeID = 1"
                                    << QVariant(21626);
        QTest::newRow("OLE object is a blob")
            << nwind << "select typeof(Picture) from Categories where CategoryID = 1"
            << QVariant("blob");
        // seq equals the highest EmployeeID, 9, so the next row inserted gets 10.
        QTest::newRow("AutoNumber continues after the highest id")
            << nwind << "select seq from sqlite_sequence where name = 'Employees'" << QVariant(9);
        // This Jet 4 text is stored compressed in the fixture; the expected value is the expanded
        // text.
        QTest::newRow("Jet 4 compressed text")
            << dates << "select ShortTextCol from DateTest where IDCol = 2" << QVariant("Year 1999");
        QTest::newRow("Jet 4 memo with line break")
            << dates << "select LongTextCol from DateTest where IDCol = 6"
            << QVariant("New line\r\nin field");
        // Dates at the top of the range, before day zero and before the year 1000, where the
        // whole-day and fraction rules of JetDateText apply.
        QTest::newRow("year 9999") << dates << "select DateTimeCol from DateTest where IDCol = 2"
                                   << QVariant("9999-01-01 00:00:00");
        QTest::newRow("before 1899-12-30")
            << dates << "select DateTimeCol from DateTest where IDCol = 3"
            << QVariant("1898-01-01 00:00:00");
        QTest::newRow("first days of 1900") << dates
                                            << "select TimeCol from DateTest where IDCol = 3"
                                            << QVariant("1900-01-01 00:00:00");
        QTest::newRow("before the year 1000")
            << dates << "select DateCol from DateTest where IDCol = 4"
            << QVariant("0633-01-01 00:00:00");
    }
    void keepsValues()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        CheckDb check(convertedPath(fixture));
        const QVariant value = check.Scalar(sql);
        // Doubles go through QCOMPARE's fuzzy floating-point comparison. Integers are compared as
        // 64-bit values, since counts and sums may come back that wide. Everything else is
        // compared as text.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(value.toDouble(), expected.toDouble());
        else if (expected.typeId() == QMetaType::Int)
            QCOMPARE(value.toLongLong(), expected.toLongLong());
        else
            QCOMPARE(value.toString(), expected.toString());
    }

    // Long binary values span many pages; their bytes must arrive unchanged.
    void keepsOleBytes_data()
    {
        // md5 is the lowercase hex digest that the column's bytes must hash to.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("md5");
        QTest::newRow("employee photo")
            << "select Photo from Employees where EmployeeID = 1"
            << QByteArray("bfc7175746f175a1a18de18840986ba2");
        QTest::newRow("category picture")
            << "select Picture from Categories where CategoryID = 1"
            << QByteArray("a98253ec45703183b598e5beaf5ac7c6");
    }
    void keepsOleBytes()
    {
        QFETCH(QString, sql);
        QFETCH(QByteArray, md5);
        CheckDb check(convertedPath("nwind.mdb"));
        // If the query fails, the error text is hashed instead, and the digest will not match.
        const QByteArray bytes = check.Scalar(sql).toByteArray();
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(), md5);
    }

    void declaresColumnTypes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("key");
        const QString nwind = "nwind.mdb";
        const QString dates = "DateTestDatabase.mdb";
        QTest::newRow("AutoNumber key") << nwind << "Employees" << "EmployeeID" << "INTEGER" << true;
        QTest::newRow("AutoNumber key, deleted column before it")
            << nwind << "Suppliers" << "SupplierID" << "INTEGER" << true;
        QTest::newRow("Long") << nwind << "Employees" << "ReportsTo" << "INTEGER" << false;
        // Expected false: OrderID is not marked as a primary key column, although the key of the
        // source table spans it and another column.
        QTest::newRow("Long in a two-column key")
            << nwind << "Order Details" << "OrderID" << "INTEGER" << false;
        // Text widths come from the source table: 20 here, 255 for the Jet 4 column.
        QTest::newRow("Jet 3 text") << nwind << "Employees" << "LastName" << "VARCHAR(20)" << false;
        QTest::newRow("Jet 4 text") << dates << "DateTest" << "ShortTextCol" << "VARCHAR(255)"
                                    << false;
        QTest::newRow("memo") << nwind << "Employees" << "Notes" << "TEXT" << false;
        QTest::newRow("OLE") << nwind << "Employees" << "Photo" << "BLOB" << false;
        QTest::newRow("date") << nwind << "Employees" << "BirthDate" << "DATETIME" << false;
        // Currency and single both become REAL, and yes/no becomes INTEGER.
        QTest::newRow("currency") << nwind << "Products" << "UnitPrice" << "REAL" << false;
        QTest::newRow("single") << nwind << "Order Details" << "Discount" << "REAL" << false;
        QTest::newRow("yes/no") << nwind << "Products" << "Discontinued" << "INTEGER" << false;
    }
    void declaresColumnTypes()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, key);
        CheckDb check(convertedPath(fixture));
        QSqlQuery q(check.db());
        // The table name is quoted because it may contain spaces.
        QVERIFY(q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(table)));
        bool found = false;
        while (q.next()) {
            if (q.value("name").toString() != column)
                continue;
            found = true;
            QCOMPARE(q.value("type").toString(), type);
            // pk is 0 for a column outside the primary key and its position within the key
            // otherwise.
            QCOMPARE(q.value("pk").toInt() != 0, key);
        }
        // Fails if the column does not exist at all.
        QVERIFY(found);
    }

    // A backup left by an earlier conversion is never overwritten.
    void keepsOlderBackups()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Data.mdb");
        QVERIFY(QFile::copy(Fixture("DateTestDatabase.mdb"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = ReadFile(path);
        // An unrelated file already holds the plain backup name.
        QVERIFY(WriteFile(path + ".jet.bak", "older backup"));
        // With .jet.bak taken, the next free name gets the suffix .1.
        QCOMPARE(JetBackupName(path), path + ".jet.bak.1");

        QString error;
        QVERIFY2(ConvertJetToSqlite(path, &error), qPrintable(error));
        // The older backup is untouched, and the unconverted file went to .jet.bak.1; with both
        // names taken, the next one is .jet.bak.2.
        QCOMPARE(ReadFile(path + ".jet.bak"), QByteArray("older backup"));
        QVERIFY(ReadFile(path + ".jet.bak.1") == original);
        QCOMPARE(JetBackupName(path), path + ".jet.bak.2");
    }

    // A damaged or cut-short file is refused with a reason; the original stays as it was and
    // nothing is left beside it.
    void refusesDamagedFiles_data()
    {
        // content is the whole file; reason is a part that the error text must contain.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QByteArray nwind = ReadFile(Fixture("nwind.mdb"));
        const QByteArray dates = ReadFile(Fixture("DateTestDatabase.mdb"));
        QByteArray noise;
        // A fixed seed gives the same 262144 bytes on every run. Each step keeps only the top
        // byte, since the low bits of this kind of generator repeat after short cycles.
        quint32 seed = 12345;
        for (int i = 0; i < 64 * 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            noise += char(seed >> 24);
        }
        // 1500000 is not a multiple of the 2048-byte page (732 pages plus 864 bytes), so the file
        // size alone rejects it.
        QTest::newRow("cut inside a page") << nwind.left(1500000) << "not a whole number of";
        // Cut at page boundaries (an interrupted block copy): libmdb reads past the end.
        QTest::newRow("cut at a page, catalogue rows lost")
            << nwind.left(650 * 2048) << "list of tables is incomplete";
        // Cut after 780 pages, the last table loses rows, and the error gives the count found
        // against the count expected.
        QTest::newRow("cut at a page, table rows lost")
            << nwind.left(780 * 2048) << QStringLiteral("table Umsätze: only 380 of 830 rows");
        QTest::newRow("cut at a page, reader runs away")
            << nwind.left(747 * 2048) << "probably damaged";
        // Only the first 4096-byte page of the Jet 4 fixture.
        QTest::newRow("header page only") << dates.left(4096) << "incomplete";
        // A valid header followed by zero pages or by noise: the list of tables cannot be read.
        QTest::newRow("header page and zeros")
            << dates.left(4096) + QByteArray(64 * 4096, '\0') << "list of tables cannot be read";
        QTest::newRow("header page and noise")
            << dates.left(4096) + noise << "list of tables cannot be read";
        // An SQLite header, so the file is no Jet file at all.
        QTest::newRow("not an Access file")
            << QByteArray("SQLite format 3\x00", 16) + noise << "not an Access database";
    }
    void refusesDamagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("Data.mdb");
        QVERIFY(WriteFile(path, content));

        QString error;
        QVERIFY(!ConvertJetToSqlite(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // On failure nothing is written to the file or beside it.
        QVERIFY(ReadFile(path) == content);
        QCOMPARE(Entries(dir.path()), QStringList({"Data.mdb"}));
    }

    // The data module converts a Jet main database found at start and works on the result;
    // its own tables are created beside the converted ones.
    void dataModuleConvertsMainDatabase()
    {
        // TheAppState is global, so it is reset before and after the test to keep appDir and
        // dbFileName from reaching other tests.
        ResetAppState();
        QTemporaryDir dir;
        // Trailing slash, because file names are appended directly to appDir.
        const QString appDir = dir.path() + "/";
        TheAppState().appDir = appDir;
        QVERIFY(QFile::copy(Fixture("nwind.mdb"), appDir + "Data.mdb"));
        QFile::setPermissions(appDir + "Data.mdb", QFile::ReadOwner | QFile::WriteOwner);
        // A ready segment database, so that opening does not have to build one.
        QVERIFY(testsupport::MakeSegmentDatabase(appDir + "myid.dll"));
        {
            // TDMData lives in an inner scope so it is destroyed before the state is reset.
            TDMData data;
            QVERIFY2(data.Open(), qPrintable(data.lastError()));
            // The converted file keeps its name; only the backup is new.
            QCOMPARE(TheAppState().dbFileName, QStringLiteral("Data.mdb"));
            QVERIFY(!IsJetFile(appDir + "Data.mdb"));
            QVERIFY(ReadFile(appDir + "Data.mdb.jet.bak") == ReadFile(Fixture("nwind.mdb")));
            QVERIFY(data.ADOConnection1().isOpen());

            // Both the converted tables and, below, the data module's own tables must be visible
            // through oCon.
            QSqlQuery q(data.oCon());
            QVERIFY(q.exec(QStringLiteral("select count(*) from \"Umsätze\"")) && q.next());
            QCOMPARE(q.value(0).toInt(), 830);
            QVERIFY(q.exec("select count(*) from Orders") && q.next());
            QCOMPARE(q.value(0).toInt(), 830);
            const QStringList tables = data.oCon().tables();
            for (const char* own : {"ContactCat", "ContactInfo", "SendedMsg", "TsendBak"})
                QVERIFY2(tables.contains(QLatin1String(own)), own);
            // Schema changes must also apply on top of the converted tables.
            QVERIFY(data.ApplySchemaChanges());
        }
        ResetAppState();
    }
};

VELMORA_TEST(TestJetConverter)
#include "tst_JetConverter.moc"
