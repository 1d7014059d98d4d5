/*
 * Tests SpreadsheetReader through its two-step use: Open a file, then ReadSheet(0, &table,
 * &error). Legacy .xls files must give stored formula results, and .xls files with a damaged sheet
 * table must fail at Open. .xlsx and .ods files that declare a huge extent must fail at ReadSheet
 * and leave the table untouched, while sparse sheets within the limits are read in full. Workbooks
 * are built in memory by the Xlsx and Ods helpers and written to one temporary folder shared by
 * the whole class.
 */
#include "SmallWorkbooks.h"
#include "TestRegistry.h"

#include "core/files/SpreadsheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace smallworkbooks;

// Workbooks whose declared size is far beyond what they hold, and cells that hold formulas.
class TestSpreadsheetReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path even when writing fails, so the Open that follows fails visibly after the
    // warning.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!WriteBytes(path, bytes))
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void storedFormulaResultsOfXls_data()
    {
        QTest::addColumn<QString>("file");
        // The two files come from different producers but hold the same three cells.
        QTest::newRow("written by LibreOffice") << "formula_min_lo.xls";
        QTest::newRow("written by Gnumeric") << "formula_min_gn.xls";
    }
    void storedFormulaResultsOfXls()
    {
        QFETCH(QString, file);
        SpreadsheetReader reader;
        QString error;
        QVERIFY2(reader.Open(QStringLiteral(VELMORA_TEST_DATA "/") + file, &error),
                 qPrintable(error));
        SheetTable table;
        QVERIFY2(reader.ReadSheet(0, &table, &error), qPrintable(error));
        // A1 =13800000000+ROW(), A2 a plain number, A3 ="1370000000"&ROW().
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.columnCount(), 1);
        // The stored result 13800000000 + 1 is returned as text, not the formula; row 3 likewise
        // joins the text with 3.
        QCOMPARE(table.value(0, 0), QStringLiteral("13800000001"));
        QCOMPARE(table.value(1, 0), QStringLiteral("13900000002"));
        QCOMPARE(table.value(2, 0), QStringLiteral("13700000003"));
    }

    // The sheet table of a legacy workbook is checked before FreeXL reads it: FreeXL copies a
    // sheet name with whatever length the file claims.
    void damagedXlsSheetTableIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QFile recipients(QStringLiteral(VELMORA_TEST_DATA "/recipients.xls"));
        QVERIFY(recipients.open(QIODevice::ReadOnly));
        const QByteArray good = recipients.readAll();
        // The first sheet record: type 0x0085, then a 16-bit length of 8 + the name.
        const int at = good.indexOf(QByteArray::fromHex("8500"));
        QVERIFY(at > 0);
        QByteArray nameTooLong = good;
        // A count of 200 characters runs past the end of the record.
        nameTooLong[at + 4 + 6] = char(200); // past the end of its record
        QByteArray nameEmpty = good;
        nameEmpty[at + 4 + 6] = 0;
        QByteArray badFlags = good;
        badFlags[at + 4 + 7] = char(0x0C);
        QTest::newRow("name past its record") << nameTooLong;
        QTest::newRow("empty name") << nameEmpty;
        QTest::newRow("unknown string flags") << badFlags;
        QFile found(QStringLiteral(VELMORA_TEST_DATA "/xls-sheet-name-past-buffer.xls"));
        QVERIFY(found.open(QIODevice::ReadOnly));
        QTest::newRow("damaged container and sheet table") << found.readAll();
        // 512 bytes in all: an 8-byte header followed by 504 zero bytes.
        QTest::newRow("no workbook at all") << QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
    }
    void damagedXlsSheetTableIsRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString path = Write(QStringLiteral("damaged.xls"), bytes);
        SpreadsheetReader reader;
        QString error;
        // Damage must be caught at Open, with an error message, before any sheet is read.
        QVERIFY(!reader.Open(path, &error));
        QVERIFY(!error.isEmpty());
    }

    void declaredSizeBeyondValuesIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Two cells at opposite corners make the declared extent the full 1048576 rows by 16384
        // columns.
        QTest::newRow("xlsx, cells A1 and XFD1048576")
            << "corner.xlsx"
            << Xlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                    "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>");
        QTest::newRow("ods, one row repeated over the whole sheet")
            << "repeated.ods"
            << Ods("<table:table-row table:number-rows-repeated=\"1048576\">"
                   "<table:table-cell table:number-columns-repeated=\"16384\" "
                   "office:value-type=\"float\" office:value=\"1\"/></table:table-row>");
    }
    void declaredSizeBeyondValuesIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // The file is tiny, so any refusal is due to the declared size, not the file size.
        QVERIFY(bytes.size() < 2048);
        const QString path = Write(name, bytes);
        SpreadsheetReader reader;
        QString error;
        QVERIFY2(reader.Open(path, &error), qPrintable(error));
        SheetTable table;
        // A sentinel column name shows that a failed ReadSheet leaves the table untouched.
        table.columnNames << "untouched";
        QVERIFY(!reader.ReadSheet(0, &table, &error));
        // The error must name the file and contain the "too large" text.
        QVERIFY2(error.contains(name) && error.contains(QStringLiteral("过大")), qPrintable(error));
        QCOMPARE(table.columnNames, QStringList("untouched"));
    }

    void sparseSheetsWithinLimitsAreRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("aboveLast"); // the cell above the last one
        // A shared-string header in A1 and a number in C200000 give 200000 rows by 3 columns, with
        // an empty cell above the last one.
        QTest::newRow("xlsx, A1 and C200000")
            << "far.xlsx"
            << Xlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                    "<row r=\"200000\"><c r=\"C200000\"><v>13800138000</v></c></row>",
                    {"号码"})
            << 200000 << 3 << QString();
        // The three value rows set the extent; the trailing repeated rows hold no values, so they
        // do not count toward the size limit.
        QTest::newRow("ods, a value repeated over three rows, empty rows repeated after")
            << "repeat.ods"
            << Ods("<table:table-row table:number-rows-repeated=\"3\">"
                   "<table:table-cell table:number-columns-repeated=\"2\"/>"
                   "<table:table-cell office:value-type=\"float\" office:value=\"13800138000\"/>"
                   "</table:table-row>"
                   "<table:table-row table:number-rows-repeated=\"1048573\">"
                   "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>")
            << 3 << 3 << "13800138000";
    }
    void sparseSheetsWithinLimitsAreRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, aboveLast);
        SpreadsheetReader reader;
        QString error;
        QVERIFY2(reader.Open(Write(name, bytes), &error), qPrintable(error));
        SheetTable table;
        QVERIFY2(reader.ReadSheet(0, &table, &error), qPrintable(error));
        QCOMPARE(table.rowCount(), rows);
        QCOMPARE(table.columnCount(), columns);
        QCOMPARE(table.value(rows - 1, columns - 1), QStringLiteral("13800138000"));
        QCOMPARE(table.value(rows - 2, columns - 1), aboveLast);
        // A1 is empty (null) only in the .ods case; in the .xlsx case it holds the shared string.
        QCOMPARE(table.value(0, 0).isNull(), name == "repeat.ods");
    }
};

VELMORA_TEST(TestSpreadsheetReader)
#include "tst_SpreadsheetReader.moc"
