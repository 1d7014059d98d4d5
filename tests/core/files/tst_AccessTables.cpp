/*
 * Tests the AccessTables reader and ConvertAccessCopy against fixture .mdb files, checking that a
 * picked file's bytes and the contents of its folder are the same after use. PickedFile copies a
 * fixture into its own temporary folder, makes it owner-read-only and records its bytes for later
 * comparison. The tests open the file, list and read tables or convert a copy, and the rows of
 * refusesWhatItCannotRead_data feed refusesWhatItCannotRead with file contents and the error text
 * each must produce.
 */
#include "TestFiles.h"
#include "TestRegistry.h"

#include "core/files/AccessTables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// A file the user picked is read, never changed: the checks compare its bytes and its folder
// before and after.

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using testsupport::Entries;

QString Fixture(const QString& name)
{
    // VELMORA_TEST_DATA must expand to a string literal, since it is joined to "/mdb/" at compile
    // time inside QStringLiteral.
    return QStringLiteral(VELMORA_TEST_DATA "/mdb/") + name;
}

// A read-only copy of a fixture in a folder of its own, as a file the user might pick.
struct PickedFile {
    // The folder is a member, so it and the copy inside it are removed together with the
    // PickedFile.
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
    explicit PickedFile(const QString& fixture)
    {
        path = dir.filePath(fixture);
        QFile::copy(Fixture(fixture), path);
        // Only the owner may read, so any attempt by the reader to write the file would fail.
        QFile::setPermissions(path, QFile::ReadOwner);
        bytes = ReadFile(path);
    }
};

} // namespace

class TestAccessTables : public QObject {
    Q_OBJECT
private slots:
    void listsAndReadsTablesWithoutTouchingTheFile()
    {
        PickedFile picked(QStringLiteral("nwind.mdb"));
        AccessTables tables;
        QString error;
        QVERIFY2(tables.Open(picked.path, &error), qPrintable(error));

        // The names are sorted first, so the order TableNames returns is not part of the check;
        // the list includes a non-ASCII name.
        QStringList names = tables.TableNames();
        names.sort();
        QCOMPARE(names, QStringList({"Categories", "Customers", "Employees", "Order Details",
                                     "Orders", "Products", "Shippers", "Suppliers",
                                     QStringLiteral("Umsätze")}));

        AccessTable shippers;
        QVERIFY2(tables.ReadTable(QStringLiteral("Shippers"), &shippers, &error),
                 qPrintable(error));
        QCOMPARE(shippers.columns, QStringList({"ShipperID", "CompanyName", "Phone"}));
        QCOMPARE(shippers.rows.size(), 3);
        QCOMPARE(shippers.rows.at(0).at(0).toInt(), 1);
        QCOMPARE(shippers.rows.at(0).at(1).toString(), QStringLiteral("Speedy Express"));

        AccessTable umsatz;
        QVERIFY2(tables.ReadTable(QStringLiteral("Umsätze"), &umsatz, &error), qPrintable(error));
        QCOMPARE(umsatz.rows.size(), 830);
        // Every row must be exactly as wide as the column list.
        for (const QVariantList& row : umsatz.rows)
            QCOMPARE(row.size(), umsatz.columns.size());

        // Reading a missing table fails and names that table in the error.
        QVERIFY(!tables.ReadTable(QStringLiteral("NoSuchTable"), &shippers, &error));
        QVERIFY(error.contains("NoSuchTable"));

        QVERIFY(ReadFile(picked.path) == picked.bytes);
        // The folder must still hold only the picked file, with no lock or journal file left
        // beside it.
        QCOMPARE(Entries(picked.dir.path()), QStringList({"nwind.mdb"}));
    }

    // Dates arrive as the text the rest of the program stores them in; NULL stays NULL.
    void readsDatesAsText()
    {
        PickedFile picked(QStringLiteral("DateTestDatabase.mdb"));
        AccessTables tables;
        QString error;
        QVERIFY2(tables.Open(picked.path, &error), qPrintable(error));
        QCOMPARE(tables.TableNames(), QStringList({"DateTest"}));
        AccessTable dates;
        QVERIFY2(tables.ReadTable(QStringLiteral("DateTest"), &dates, &error), qPrintable(error));
        QCOMPARE(dates.rows.size(), 6);
        bool sawDate = false;
        // At least one value must be text of the form yyyy-MM-dd hh:mm:ss.
        for (const QVariantList& row : dates.rows) {
            for (const QVariant& v : row) {
                if (v.typeId() == QMetaType::QString
                    && QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)")
                           .match(v.toString())
                           .hasMatch())
                    sawDate = true;
            }
        }
        QVERIFY(sawDate);
    }

    // A copy goes to a new file only; an existing file there is never overwritten, and a
    // failed copy leaves nothing behind.
    void convertsACopyIntoANewFileOnly()
    {
        PickedFile picked(QStringLiteral("DateTestDatabase.mdb"));
        QTemporaryDir out;
        const QString target = out.filePath("copy.sqlite");
        QString error;
        QVERIFY2(ConvertAccessCopy(picked.path, target, &error), qPrintable(error));
        QVERIFY(!IsAccessFile(target));
        // The target starts with the SQLite file header.
        QVERIFY(ReadFile(target).startsWith("SQLite format 3"));
        const QByteArray first = ReadFile(target);

        // A second run onto the same target must fail with "exists already" and leave the first
        // copy byte for byte.
        QVERIFY(!ConvertAccessCopy(picked.path, target, &error));
        QVERIFY2(error.contains("exists already"), qPrintable(error));
        QVERIFY(ReadFile(target) == first);

        const QString damaged = out.filePath("cut.mdb");
        // The input is cut to 650 pages of 2048 bytes, so conversion fails as incomplete, and the
        // folder shows that no cut.sqlite was left behind.
        QVERIFY(WriteFile(damaged, ReadFile(Fixture("nwind.mdb")).left(650 * 2048)));
        QVERIFY(!ConvertAccessCopy(damaged, out.filePath("cut.sqlite"), &error));
        QVERIFY2(error.contains("incomplete"), qPrintable(error));
        QCOMPARE(Entries(out.path()), QStringList({"copy.sqlite", "cut.mdb"}));
        QVERIFY(ReadFile(picked.path) == picked.bytes);
    }

    // Files that are no Access database, or a damaged one, are refused with the reason and leave
    // the reader closed.
    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The 16-byte constructor keeps the header's trailing NUL, so the file begins with the
        // full SQLite header.
        QTest::newRow("SQLite file") << QByteArray("SQLite format 3\x00", 16) + QByteArray(8192, 'x')
                                     << "not an Access database";
        QTest::newRow("spreadsheet text") << QByteArray("name,mobile\r\n") << "not an Access database";
        // 1500000 bytes is 732.4 pages of 2048 bytes, or 366.2 of 4096, so the size is not a
        // multiple of the page size.
        QTest::newRow("cut inside a page")
            << ReadFile(Fixture("nwind.mdb")).left(1500000) << "not a whole number of";
        // A valid header page followed by zero pages leaves the table list unreadable.
        QTest::newRow("header page and zeros")
            << ReadFile(Fixture("DateTestDatabase.mdb")).left(4096) + QByteArray(64 * 4096, '\0')
            << "list of tables cannot be read";
    }
    // Each row is written to a fresh folder; after the refusal the reader reports closed with no
    // table names, and the file and folder are unchanged.
    void refusesWhatItCannotRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.mdb");
        QVERIFY(WriteFile(path, content));
        AccessTables tables;
        QString error;
        QVERIFY(!tables.Open(path, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!tables.isOpen());
        QVERIFY(tables.TableNames().isEmpty());
        QVERIFY(ReadFile(path) == content);
        QCOMPARE(Entries(dir.path()), QStringList({"old.mdb"}));
    }
};

VELMORA_TEST(TestAccessTables)
#include "tst_AccessTables.moc"
