/*
 * Tests reading recipient spreadsheets and text files and turning their cells into mobile and PHS
 * numbers. SpreadsheetReader opens an xls, xlsx or ods workbook and lists its sheets. It then
 * fills a SheetTable whose columns are named F1, F2 and so on, where the tests expect every row to
 * be the same width and empty cells to be null. The text helpers read and write line lists in GBK
 * or UTF-8. CollectMobileNumbers and CollectPhsNumbers filter candidate texts under option
 * structs, and the mobile path can also check a SendQueue for numbers already queued; the last
 * tests pin the cell-to-text rules for number display, format kinds and serial dates.
 */
#include "TestRegistry.h"

#include "core/files/CellText.h"
#include "core/send/RecipientImport.h"
#include "core/send/SendQueue.h"
#include "core/files/SpreadsheetReader.h"
#include "core/files/TextLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

// Fixtures: recipients.xls and recipients.xlsx (sheet "联系人": a title row, then name / mobile /
// content / schedule rows with numeric and text mobiles, a remark in front, an 86 prefix, a PHS
// number with a hyphen, a 10-digit value, an empty content cell and a repeated number);
// recipients.ods (sheet "号码表": a numeric mobile whose shown text is "1.38E+10", a date-time, a
// time, a repeated row, spaces, an annotation and runs of repeated empty rows and cells).

namespace {

QString Data(const char* name)
{
    // Fixture paths join the VELMORA_TEST_DATA directory with a name taken as UTF-8.
    return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromUtf8(name);
}

QStringList Column(const SheetTable& table, int column)
{
    // Every row's text in one column, nulls included, so list positions match row numbers.
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r)
        values << table.value(r, column);
    return values;
}

// The non-null values of a column, as the add buttons collect them.
QStringList Candidates(const SheetTable& table, int column)
{
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (!table.value(r, column).isNull())
            values << table.value(r, column);
    }
    return values;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed QVERIFY here returns only from this helper, though the failure is still recorded
    // for the running test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSpreadsheetImport : public QObject {
    Q_OBJECT
private slots:
    void workbookSheetsAndColumns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<int>("rows");
        // The xlsx sheet has two more rows than the xls one; xlsxDateAndFloatCells reads them as
        // rows 9 and 10.
        QTest::newRow("xls") << Data("recipients.xls") << int(SpreadsheetReader::Format::Xls)
                             << QStringList{QString::fromUtf8("联系人"), "Sheet2"} << 9;
        QTest::newRow("xlsx") << Data("recipients.xlsx") << int(SpreadsheetReader::Format::Xlsx)
                              << QStringList{QString::fromUtf8("联系人"), QString::fromUtf8("空表")}
                              << 11;
    }
    void workbookSheetsAndColumns()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QStringList, sheets);
        QFETCH(int, rows);
        SpreadsheetReader reader;
        QString error;
        // QVERIFY2 prints the reader's error text if opening fails.
        QVERIFY2(reader.Open(file, &error), qPrintable(error));
        QCOMPARE(int(reader.format()), format);
        QCOMPARE(reader.SheetNames(), sheets);

        SheetTable table;
        QVERIFY2(reader.ReadSheet(0, &table, &error), qPrintable(error));
        // Column names are made up as F1 to F4 rather than taken from the title row, which stays
        // as data in row 0.
        QCOMPARE(table.columnNames, QStringList({"F1", "F2", "F3", "F4"}));
        QCOMPARE(table.rowCount(), rows);
        // No header row: the title row is data.
        QCOMPARE(table.value(0, 0), QString::fromUtf8("姓名"));
        QCOMPARE(table.value(0, 1), QString::fromUtf8("手机"));
        // The mobile column as the user sees it: numeric cells read as their digits.
        const QStringList mobiles = Column(table, 1);
        // Rows 1 to 8 of the mobile column: numeric cells such as 13800138000 come back as plain
        // digits, and text cells come back exactly as typed.
        QCOMPARE(mobiles.mid(1, 8),
                 QStringList({"13800138000", "13912345678", QString::fromUtf8("手机:15555555555"),
                              "8618612345678", "0755-12345678", "1381234567", "13700000000",
                              "13800138000"}));
        QCOMPARE(table.value(1, 2),
                 QString::fromUtf8("柏嘉禾先生您好，本月工资9000元【测试】"));
        // The schedule cell, stored as a date-time, comes back as date and time text with seconds.
        QCOMPARE(table.value(1, 3), "2030-05-01 08:30:00");
        // The empty content cell is null, not an empty text.
        QVERIFY(table.value(7, 2).isNull());
        // Reading the row vector directly must agree with value(), so the null is stored in the
        // row and not made by the accessor.
        QVERIFY(table.rows.at(7).at(2).isNull());
        // Every row is as wide as the column list, even where trailing cells are empty.
        for (const QStringList& row : table.rows)
            QCOMPARE(row.size(), 4);
    }

    void xlsxDateAndFloatCells()
    {
        SpreadsheetReader reader;
        QVERIFY(reader.Open(Data("recipients.xlsx")));
        SheetTable table;
        QVERIFY(reader.ReadSheet(QString::fromUtf8("联系人"), &table));
        QCOMPARE(table.value(9, 1), "13600000000");
        QCOMPARE(table.value(9, 3), "2030-05-01 08:30:00"); // 47604.35416666666 as yyyy-mm-dd h:mm:ss
        // A fractional number keeps its decimals, 12.5.
        QCOMPARE(table.value(10, 2), "12.5");
        SheetTable empty;
        // Sheet 1 holds no cells, yet it reads successfully as a table with zero rows and zero
        // columns.
        QVERIFY(reader.ReadSheet(1, &empty));
        QCOMPARE(empty.rowCount(), 0);
        QCOMPARE(empty.columnCount(), 0);
    }

    // A workbook as another program writes it: shared strings, sparse cells, number formats.
    void xlsxFromAnotherWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("written.xlsx");
        // libxlsxwriter writes the file; its row and column indices start at zero, so (1, 1) is
        // B2, as the trailing comments note.
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* first = workbook_add_worksheet(wb, "名单");
        workbook_add_worksheet(wb, "Empty");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
        lxw_format* time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm:ss");
        lxw_format* percent = workbook_add_format(wb);
        format_set_num_format(percent, "0.00%");
        worksheet_write_string(first, 1, 1, "A&B <x> \"q\"", nullptr);   // B2
        // A PHS number stored as a number has lost its leading zero, and all 11 remaining digits
        // must be printed.
        worksheet_write_number(first, 4, 3, 75512345678.0, nullptr);       // D5
        worksheet_write_number(first, 4, 0, 47604, date);                  // A5
        // 0.75 of a day is 18 hours, so the time format yields 18:00:00.
        worksheet_write_number(first, 5, 0, 0.75, time);                   // A6
        // The percent format is not applied: 0.125 reads back as 0.125.
        worksheet_write_number(first, 5, 1, 0.125, percent);               // B6
        worksheet_write_boolean(first, 5, 2, 1, nullptr);                  // C6
        // The formula's cached result, A&B!, is what the reader must return for D6.
        worksheet_write_formula_str(first, 5, 3, "=B2&\"!\"", nullptr, "A&B!"); // D6
        worksheet_write_string(first, 6, 4, "13800138000", nullptr);       // E7
        // Closing writes the file; LXW_NO_ERROR confirms it before the reader opens it.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        SpreadsheetReader reader;
        QString error;
        QVERIFY2(reader.Open(path, &error), qPrintable(error));
        QCOMPARE(reader.SheetNames(), QStringList({QString::fromUtf8("名单"), "Empty"}));
        SheetTable table;
        QVERIFY2(reader.ReadSheet(0, &table, &error), qPrintable(error));
        QCOMPARE(table.columnCount(), 5); // from column A, though A1 is empty
        // E7 is the last written cell, so there are seven rows.
        QCOMPARE(table.rowCount(), 7);
        // A1 was never written, so it is null rather than an empty string.
        QVERIFY(table.value(0, 0).isNull());
        QCOMPARE(table.value(1, 1), "A&B <x> \"q\"");
        QCOMPARE(table.value(4, 3), "75512345678");
        // 47604 with the Chinese date format becomes a plain date, and the quoted literals are
        // dropped.
        QCOMPARE(table.value(4, 0), "2030-05-01");
        QCOMPARE(table.value(5, 0), "18:00:00");
        QCOMPARE(table.value(5, 1), "0.125");
        QCOMPARE(table.value(5, 2), "TRUE");
        QCOMPARE(table.value(5, 3), "A&B!");
        QCOMPARE(table.value(6, 4), "13800138000");
        QVERIFY(table.value(6, 0).isNull());
    }

    void xlsSecondSheet()
    {
        SpreadsheetReader reader;
        QVERIFY(reader.Open(Data("recipients.xls")));
        SheetTable table;
        // A sheet can also be chosen by its name.
        QVERIFY(reader.ReadSheet("Sheet2", &table));
        // A sheet with one used column gets the single name F1.
        QCOMPARE(table.columnNames, QStringList{"F1"});
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.value(0, 0), QString::fromUtf8("只有一列"));
    }

    void odsCells()
    {
        SpreadsheetReader reader;
        QString error;
        QVERIFY2(reader.Open(Data("recipients.ods"), &error), qPrintable(error));
        QCOMPARE(reader.format(), SpreadsheetReader::Format::Ods);
        QCOMPARE(reader.SheetNames(), QStringList({QString::fromUtf8("号码表"), "Sheet2"}));
        SheetTable table;
        QVERIFY2(reader.ReadSheet(0, &table, &error), qPrintable(error));
        // Trailing runs of empty rows and cells do not make the table any bigger.
        QCOMPARE(table.columnCount(), 4);
        QCOMPARE(table.rowCount(), 5);
        // The cell displayed as 1.38E+10 reads as its full digits, so the stored value is used and
        // not the displayed text.
        QCOMPARE(table.value(1, 1), "13800138000");
        QCOMPARE(table.value(1, 2), "2030-05-01 08:30:00");
        QCOMPARE(table.value(1, 3), "12.5");
        // A repeated row is there twice; the annotation is not part of the text.
        for (int r : {2, 3}) {
            // Both spaces inside the text are kept.
            QCOMPARE(table.value(r, 0), QString::fromUtf8("重复  行"));
            QCOMPARE(table.value(r, 1), QString::fromUtf8("手机:15555555555"));
        }
        QVERIFY(table.value(4, 0).isNull());
        // The date-only cell has no time part; the time cell keeps its seconds.
        QCOMPARE(table.value(4, 2), "2030-05-02");
        QCOMPARE(table.value(4, 3), "08:05:09");
        SheetTable second;
        QVERIFY(reader.ReadSheet(1, &second));
        // The three equal cells of Sheet2 come back as three separate entries in one row.
        QCOMPARE(second.rows, QVector<QStringList>({QStringList{QString::fromUtf8("同"),
                                                               QString::fromUtf8("同"),
                                                               QString::fromUtf8("同")}}));
    }

    void mobileColumnToNumbers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << Data("recipients.xls");
        QTest::newRow("xlsx") << Data("recipients.xlsx");
    }
    void mobileColumnToNumbers()
    {
        QFETCH(QString, file);
        SpreadsheetReader reader;
        QVERIFY(reader.Open(file));
        SheetTable table;
        QVERIFY(reader.ReadSheet(0, &table));
        // The first nine non-null values are the 手机 title plus the numbers of rows 1 to 8, so both
        // formats give the same list and xlsx's row 9 is left out.
        const QStringList candidates = Candidates(table, table.columnIndex("F2")).mid(0, 9);

        // The remark in front and the 86 prefix fall away with the last 11 characters.
        QCOMPARE(CollectMobileNumbers(candidates, {}),
                 QStringList({"13800138000", "13912345678", "15555555555", "18612345678",
                              "13700000000", "13800138000"}));
        // With "号码里面有其它字串" the 13-digit run is no mobile number.
        MobileImportOptions extract;
        extract.extractFromText = true;
        // In extract mode 8618612345678 yields nothing, while the digits after the remark are
        // still found.
        QCOMPARE(CollectMobileNumbers(candidates, extract),
                 QStringList({"13800138000", "13912345678", "15555555555", "13700000000",
                              "13800138000"}));
        // "添加时过滤重复号码": not twice, and not what is queued already.
        SendQueue queue;
        queue.setCityLookup({});
        // 13912345678 is queued with batch size 100 and separator ';', so the dedupe pass must
        // treat it as present.
        queue.AddNumbersToQueue({"13912345678"}, {100, QLatin1Char(';')});
        MobileImportOptions dedupe;
        dedupe.skipDuplicates = true;
        // 13912345678 is dropped as queued and the second 13800138000 as a repeat; 18612345678
        // comes back as it does without extraction.
        QCOMPARE(CollectMobileNumbers(candidates, dedupe, &queue),
                 QStringList({"13800138000", "15555555555", "18612345678", "13700000000"}));
    }

    void remarkAfterTheNumberNeedsExtraction()
    {
        const QStringList candidates = {QString::fromUtf8("15555555555号码"),
                                        QString::fromUtf8("  备注15555555555 ")};
        // Without extraction only one of the two texts yields a number.
        QCOMPARE(CollectMobileNumbers(candidates, {}), QStringList{"15555555555"});
        MobileImportOptions extract;
        extract.extractFromText = true;
        // With extraction a number is found in both texts, and with no dedupe both copies remain.
        QCOMPARE(CollectMobileNumbers(candidates, extract),
                 QStringList({"15555555555", "15555555555"}));
    }

    void phsNumbers()
    {
        const QStringList candidates = {"0755-12345678", "1234567", "12345678", "123456789",
                                        "0755-12345678", "13800138000"};
        // By default only 0755-12345678 qualifies, twice and without its hyphen; the short local
        // numbers and the mobile are dropped.
        QCOMPARE(CollectPhsNumbers(candidates, {}), QStringList({"075512345678", "075512345678"}));

        PhsImportOptions area;
        area.addAreaCode = true;
        area.areaCode = "0755";
        area.addBelowDigits = 9;
        area.skipDuplicates = true;
        // 7 and 8 digits get the area code; 9 digits do not and are too short.
        QCOMPARE(CollectPhsNumbers(candidates, area),
                 QStringList({"075512345678", "07551234567"}));

        PhsImportOptions extract;
        extract.extractFromText = true;
        extract.extractLength = 12;
        // Only the hyphenated text yields a number, 07551234567; the space-separated one followed
        // by a letter gives none.
        QCOMPARE(CollectPhsNumbers({QString::fromUtf8("电话0755-1234567"),
                                    QString::fromUtf8("电话0755 1234567a")},
                                   extract),
                 QStringList{"07551234567"});
    }

    void phsNumbersAlreadyQueuedAreAddedAgain()
    {
        // The PHS path does not look into the queue.
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue({"075512345678"}, {100, QLatin1Char(';')});
        PhsImportOptions dedupe;
        dedupe.skipDuplicates = true;
        // Although 075512345678 is already queued, the result still contains it.
        QCOMPARE(CollectPhsNumbers({"0755-12345678"}, dedupe), QStringList{"075512345678"});
    }

    void textFilesInGbkAndUtf8ReadAlike()
    {
        QStringList gbk, utf8;
        QString error;
        QVERIFY2(ReadTextFileLines(Data("numbers-gbk.txt"), &gbk, &error), qPrintable(error));
        QVERIFY2(ReadTextFileLines(Data("numbers-utf8.txt"), &utf8, &error), qPrintable(error));
        // Both encodings decode to identical lines, so the reader must detect the encoding rather
        // than assume one.
        QCOMPARE(gbk, utf8);
        QCOMPARE(gbk.size(), 11);
        QCOMPARE(gbk.first(), QString::fromUtf8("客户名单 2024"));
        // The blank ninth line is kept as an empty string, not removed.
        QCOMPARE(gbk.at(8), QString());
        // The default pass keeps repeats: 13800138000 appears three times.
        QCOMPARE(CollectMobileNumbers(gbk, {}),
                 QStringList({"13800138000", "13912345678", "18612345678", "13800138000",
                              "13800138000"}));
        MobileImportOptions both;
        both.extractFromText = true;
        both.skipDuplicates = true;
        // Extraction finds 15555555555 inside text, dedupe keeps one of each number, and
        // 18612345678 from the default pass is not found here.
        QCOMPARE(CollectMobileNumbers(gbk, both),
                 QStringList({"13800138000", "13912345678", "15555555555"}));
        // The PHS pass over the same lines finds the hyphenated number twice.
        QCOMPARE(CollectPhsNumbers(gbk, {}), QStringList({"075512345678", "075512345678"}));
    }

    void writtenLinesReadBackAsWritten_data()
    {
        QTest::addColumn<QStringList>("lines");
        // "楼" is C2 A5 in GB18030, which is also valid UTF-8 ("¥").
        QTest::newRow("GBK that looks like UTF-8")
            << QStringList{QString::fromUtf8("楼"), "13800138000"};
        QTest::newRow("plain GBK") << QStringList{QString::fromUtf8("客户名单"), "13800138000"};
    }
    void writtenLinesReadBackAsWritten()
    {
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("numbers.txt");
        QString error;
        // The writer chooses the encoding; reading back must pick the same one, even when the
        // first row is ambiguous.
        QVERIFY2(WriteTextFileLines(path, lines, &error), qPrintable(error));
        QStringList back;
        QVERIFY2(ReadTextFileLines(path, &back, &error), qPrintable(error));
        QCOMPARE(back, lines);
    }

    void splitLinesLikeAListOfLines()
    {
        // \r\n, \n and \r each end a line.
        QCOMPARE(SplitTextLines(u"a\r\nb\nc\rd"), QStringList({"a", "b", "c", "d"}));
        // A final terminator adds no empty last line, but a blank line before it is kept.
        QCOMPARE(SplitTextLines(u"a\r\n"), QStringList{"a"});
        QCOMPARE(SplitTextLines(u"a\r\n\r\n"), QStringList({"a", ""}));
        // Empty input gives an empty list.
        QCOMPARE(SplitTextLines(u""), QStringList());
    }

    void unreadableFilesChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: the file does not exist
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("text named .xlsx") << QByteArray("13800138000\r\n13912345678\r\n");
        QTest::newRow("broken zip")
            << QByteArray("PK\x03\x04" "garbage that is not a zip at all");
        QTest::newRow("broken xls") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                                           + QByteArray(600, '\0');
    }
    void unreadableFilesChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.xlsx");
        // For the missing row no file is created at all.
        if (!bytes.isEmpty())
            WriteFile(path, bytes);
        SpreadsheetReader reader;
        // A good workbook is opened first, so the test can check that the failed Open leaves it in
        // place.
        QVERIFY(reader.Open(Data("recipients.xls")));
        QString error;
        QVERIFY(!reader.Open(path, &error));
        // The error message carries the failure text and the file name.
        QVERIFY(error.contains(QString::fromUtf8("无法读取文件")));
        QVERIFY(error.contains("bad.xlsx"));
        // Still the workbook opened before.
        QCOMPARE(reader.path(), Data("recipients.xls"));
        QCOMPARE(reader.SheetNames().size(), 2);
        SheetTable table;
        // The earlier workbook's second sheet still reads.
        QVERIFY(reader.ReadSheet(1, &table));
    }

    void sheetOfAVanishedFileLeavesTheTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("copy.xlsx");
        QVERIFY(QFile::copy(Data("recipients.xlsx"), path));
        SpreadsheetReader reader;
        QVERIFY(reader.Open(path));
        // With the file gone, ReadSheet must fail and report why.
        QFile::remove(path);
        SheetTable table;
        // A marker column list shows whether a failed read touches the output table.
        table.columnNames = {"F1"};
        QString error;
        QVERIFY(!reader.ReadSheet(0, &table, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(table.columnNames, QStringList{"F1"});
        // A failed text read likewise leaves its output list as it was.
        QVERIFY(!ReadTextFileLines(dir.filePath("none.txt"), &table.columnNames, &error));
        QCOMPARE(table.columnNames, QStringList{"F1"});
    }

    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("mobile") << 13800138000.0 << "13800138000";
        // Stored numerically, the PHS number has lost its leading zero, and the text keeps the
        // remaining 11 digits.
        QTest::newRow("PHS without its zero") << 75512345678.0 << "75512345678";
        QTest::newRow("fraction") << 12.5 << "12.5";
        // 0.1 + 0.2 is 0.30000000000000004 in binary floating point, and the display text rounds
        // that away.
        QTest::newRow("binary fraction") << 0.1 + 0.2 << "0.3";
        QTest::newRow("negative") << -3.0 << "-3";
        // Very large values are shown with a capital E and a signed exponent.
        QTest::newRow("huge") << 1e20 << "1E+20";
        // Negative zero prints without a sign.
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberDisplayText(value), text);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        // Built-in ids come with no code string: 14 is a date and 22 a date-time, while 0 and 49
        // are plain numbers.
        QTest::newRow("general") << 0 << "" << int(CellValueKind::Number);
        QTest::newRow("built-in date") << 14 << "" << int(CellValueKind::Date);
        QTest::newRow("built-in date-time") << 22 << "" << int(CellValueKind::DateTime);
        QTest::newRow("custom date-time") << 164 << "yyyy-mm-dd h:mm:ss" << int(CellValueKind::DateTime);
        QTest::newRow("minutes and seconds") << 165 << "mm:ss" << int(CellValueKind::Time);
        // A bracketed h is an elapsed-time token, so it makes a time; a bracketed colour name does
        // not.
        QTest::newRow("elapsed hours") << 166 << "[h]:mm" << int(CellValueKind::Time);
        QTest::newRow("colour is not a time") << 167 << "[Magenta]0.00" << int(CellValueKind::Number);
        // Letters inside quotes are literal text, so the d in days does not make a date.
        QTest::newRow("quoted text") << 168 << "0\"days\"" << int(CellValueKind::Number);
        // Quoted Chinese literals do not hide the y, m and d tokens.
        QTest::newRow("Chinese date") << 169 << "yyyy\"年\"m\"月\"d\"日\"" << int(CellValueKind::Date);
        QTest::newRow("text") << 49 << "" << int(CellValueKind::Number);
    }
    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(int, kind);
        QCOMPARE(int(NumberFormatKind(id, code)), kind);
    }

    void serialDates()
    {
        // The whole part of 47604.35416666666 is the date; .35416666 of a day is 8.5 hours, which
        // gives 08:30:00.
        QCOMPARE(SerialDateText(47604.35416666666, CellValueKind::DateTime), "2030-05-01 08:30:00");
        QCOMPARE(SerialDateText(47604.35416666666, CellValueKind::Date), "2030-05-01");
        // 0.5 of a day is noon.
        QCOMPARE(SerialDateText(0.5, CellValueKind::Time), "12:00:00");
        QCOMPARE(SerialDateText(1, CellValueKind::Date), "1900-01-01");
        // In the 1900 date system serial 60 is the nonexistent 29 February 1900, so 61 falls on 1
        // March.
        QCOMPARE(SerialDateText(61, CellValueKind::Date), "1900-03-01");
        // With the third argument set, serial 0 counts from 1904-01-01.
        QCOMPARE(SerialDateText(0, CellValueKind::Date, true), "1904-01-01");
    }
};

VELMORA_TEST(TestSpreadsheetImport)
#include "tst_SpreadsheetImport.moc"
