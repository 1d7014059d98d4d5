/*
 * Tests that ExportGridToSpreadsheet writes an .xlsx that a user and the program's own reader both
 * see correctly: title, bold header, typed cells, a totals row with SUM formulas, table styling
 * and fitted column widths. Each written file is unzipped with ZipPackage, and ReadBack flattens
 * its workbook, shared-string, style and sheet XML parts into a Workbook value that the checks
 * query by cell reference. Further tests cover file naming, the default export folder's
 * permissions and the removal of old files, turning a SendQueue into a grid, errors for folders
 * that cannot be created, the fallback when no application opens the file, and column letters.
 * init gives each test function its own empty temporary folder.
 */
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "core/files/GridExport.h"
#include "core/send/SendQueue.h"
#include "core/files/SpreadsheetReader.h"
#include "core/files/WorkbookParts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// What a written workbook holds, read from its XML parts: enough to check values, formats,
// formulas and the table layout.
struct Workbook {
    // One cell as read back; style is an index into Workbook::styles, which follows the order of
    // the cellXfs entries the sheet's s attribute refers to.
    struct Cell {
        QString type;    // t attribute ("s", "n", "str", ...)
        QString value;   // the shared string for t="s", else <v>
        QString formula; // <f>
        int style = 0;
    };
    // A cell format with its font and border ids already resolved, so a check can compare names
    // and sizes directly.
    struct Style {
        int numFmtId = 0;
        QString fontName;
        double fontSize = 0;
        bool bold = false;
        QStringList borders; // left, right, top, bottom styles
        QString alignment;
    };
    QString sheetName;
    QHash<QString, Cell> cells; // by reference "B3"
    QVector<Style> styles;
    // Each col element's min..max range is expanded to one entry per column.
    QHash<int, double> widths; // 1-based column -> width

    // A missing reference gives a default Cell with style 0, and an index outside styles gives a
    // default Style, so a lookup never fails; instead the comparison that follows fails.
    Style styleOf(const QString& ref) const { return styles.value(cells.value(ref).style); }
};

// Reads four parts in a fixed order: sheet name, shared strings, styles, then sheet1, because
// cells need the strings and styles read before them. If the file cannot be opened or unzipped it
// returns an empty Workbook, so the checks fail on values instead of crashing.
Workbook ReadBack(const QString& path)
{
    Workbook book;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return book;
    workbook_detail::ZipPackage zip;
    if (!zip.Load(file.readAll(), nullptr))
        return book;
    QByteArray xml;

    zip.Read("xl/workbook.xml", &xml);
    for (QXmlStreamReader r(xml); !r.atEnd();) {
        // Only the last sheet element's name is kept, which is enough for a one-sheet export.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("sheet"))
            book.sheetName = r.attributes().value("name").toString();
    }

    QStringList shared;
    zip.Read("xl/sharedStrings.xml", &xml);
    for (QXmlStreamReader r(xml); !r.atEnd();) {
        // Strings are appended in document order, so list position n matches the index n that a
        // t="s" cell stores in its v.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("t"))
            shared << r.readElementText();
    }

    struct Font {
        QString name;
        double size = 0;
        bool bold = false;
    };
    QVector<Font> fonts;
    QVector<QStringList> borders;
    zip.Read("xl/styles.xml", &xml);
    // Records which of the four containers the parser is in, so that font, border and xf elements
    // go to the right list. Because cellStyleXfs also sets it, xf entries there are skipped and
    // only cellXfs entries become styles.
    QString section;
    for (QXmlStreamReader r(xml); !r.atEnd();) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        const QStringView n = r.name();
        if (n == QLatin1String("fonts") || n == QLatin1String("borders")
            || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
            section = n.toString();
        else if (n == QLatin1String("font") && section == "fonts")
            fonts.append(Font());
        else if (n == QLatin1String("b") && section == "fonts")
            fonts.last().bold = true;
        else if (n == QLatin1String("sz") && section == "fonts")
            fonts.last().size = a.value("val").toDouble();
        else if (n == QLatin1String("name") && section == "fonts")
            fonts.last().name = a.value("val").toString();
        else if (n == QLatin1String("border") && section == "borders")
            borders.append(QStringList(4));
        else if (section == "borders" && !borders.isEmpty()) {
            // Maps a side element to its slot in the four-entry list made when its border began;
            // other child names give -1 and are ignored.
            const int side = QStringList({"left", "right", "top", "bottom"}).indexOf(n.toString());
            if (side >= 0)
                borders.last()[side] = a.value("style").toString();
        } else if (n == QLatin1String("xf") && section == "cellXfs") {
            Workbook::Style s;
            s.numFmtId = a.value("numFmtId").toInt();
            // An out-of-range fontId gives a default Font, so the style is still recorded.
            const Font f = fonts.value(a.value("fontId").toInt());
            s.fontName = f.name;
            s.fontSize = f.size;
            s.bold = f.bold;
            s.borders = borders.value(a.value("borderId").toInt());
            book.styles.append(s);
        } else if (n == QLatin1String("alignment") && section == "cellXfs") {
            book.styles.last().alignment = a.value("horizontal").toString();
        }
    }

    zip.Read("xl/worksheets/sheet1.xml", &xml);
    QString current;
    for (QXmlStreamReader r(xml); !r.atEnd();) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const auto a = r.attributes();
        if (r.name() == QLatin1String("col")) {
            // The range is inclusive: min=2, max=4, width=10 stores width 10 for columns 2, 3 and
            // 4.
            for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                book.widths.insert(c, a.value("width").toDouble());
        } else if (r.name() == QLatin1String("c")) {
            // Remembers the cell so that the v and f children that follow attach to it.
            current = a.value("r").toString();
            Workbook::Cell cell;
            cell.type = a.value("t").toString();
            cell.style = a.value("s").toInt();
            book.cells.insert(current, cell);
        } else if (r.name() == QLatin1String("v")) {
            Workbook::Cell& cell = book.cells[current];
            cell.value = r.readElementText();
            // For shared strings, v holds an index that is swapped for the string itself.
            if (cell.type == "s")
                cell.value = shared.value(cell.value.toInt());
        } else if (r.name() == QLatin1String("f")) {
            book.cells[current].formula = r.readElementText();
        }
    }
    return book;
}

// Builds a grid with one column of each kind plus a fifth numeric column. Row k holds a number
// (the first row holds "0138", which has a leading zero), quantity k + 1, a flag that is true for
// even k, a date-time whose day grows with k, and 1.5 * k. For five rows both numeric columns sum
// to 15: 1+2+3+4+5, and 0+1.5+3+4.5+6.
GridExportData HistoryGrid(int rows)
{
    GridExportData grid;
    grid.columns = {{QString::fromUtf8("号码"), GridFieldKind::Text},
                    {QString::fromUtf8("数量"), GridFieldKind::Numeric},
                    {QString::fromUtf8("已发"), GridFieldKind::Boolean},
                    {QString::fromUtf8("发送时间"), GridFieldKind::Text},
                    {QString::fromUtf8("隐藏的列"), GridFieldKind::Numeric}};
    for (int k = 0; k < rows; ++k) {
        grid.rows.append({k == 0 ? QVariant("0138") : QVariant(QString::number(13800138000LL + k)),
                          k + 1, k % 2 == 0,
                          QDateTime(QDate(2026, 1, 2 + k), QTime(10, 0, 5)), 1.5 * k});
    }
    return grid;
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // Runs before each test function; replacing the pointer deletes the previous folder and
    // everything in it.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void fiveRecordsLayoutFormatsAndTotals()
    {
        QString error;
        const QString path =
            ExportGridToSpreadsheet(HistoryGrid(5), QString::fromUtf8("已经短信"), &error, m_dir->path());
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QVERIFY(path.endsWith(".xlsx"));
        const Workbook book = ReadBack(path);
        QCOMPARE(book.sheetName, "Sheet1");

        // Title in B1, font size 12.
        QCOMPARE(book.cells.value("B1").value, QString::fromUtf8("已经短信"));
        QCOMPARE(book.styleOf("B1").fontSize, 12.0);
        // The title starts in column B; A1 stays empty.
        QVERIFY(!book.cells.contains("A1"));

        // Header row 2, bold; every column, the hidden one too.
        const QStringList headers = {QString::fromUtf8("号码"), QString::fromUtf8("数量"),
                                     QString::fromUtf8("已发"), QString::fromUtf8("发送时间"),
                                     QString::fromUtf8("隐藏的列")};
        for (int j = 0; j < headers.size(); ++j) {
            const QString ref = SpreadsheetColumnName(j) + "2";
            QCOMPARE(book.cells.value(ref).value, headers.at(j));
            QVERIFY(book.styleOf(ref).bold);
        }

        // Text cells are text-formatted, so 0138 keeps its zero; numbers stay numbers.
        QCOMPARE(book.cells.value("A3").value, "0138");
        // 49 is the built-in text number format, which keeps a leading zero from being dropped.
        QCOMPARE(book.styleOf("A3").numFmtId, 49);
        // An empty t attribute is the default, a numeric cell.
        QCOMPARE(book.cells.value("B3").type, QString()); // a number cell
        QCOMPARE(book.cells.value("B3").value, "1");
        QCOMPARE(book.styleOf("B3").numFmtId, 0);
        // Booleans are written as yes/no text: k = 0 is true (C3) and k = 1 is false (C4).
        QCOMPARE(book.cells.value("C3").value, QString::fromUtf8("是"));
        QCOMPARE(book.cells.value("C4").value, QString::fromUtf8("否"));
        QCOMPARE(book.styleOf("C4").numFmtId, 49);
        QCOMPARE(book.cells.value("D3").value, "2026-01-02 10:00:05");
        QCOMPARE(book.styleOf("D3").numFmtId, 49);
        // Row 7 is k = 4, so the value is 1.5 * 4 = 6.
        QCOMPARE(book.cells.value("E7").value, "6");

        // Totals in row n + 3 = 8: no total under the first column.
        QCOMPARE(book.cells.value("A8").value, QString::fromUtf8("合计"));
        QCOMPARE(book.cells.value("A8").formula, QString());
        QCOMPARE(book.cells.value("B8").formula, "SUM(B3:B7)");
        QCOMPARE(book.cells.value("B8").value, "15");
        QCOMPARE(book.cells.value("E8").formula, "SUM(E3:E7)");
        QCOMPARE(book.cells.value("E8").value, "15");
        // The boolean column still gets a SUM even though its cells hold text.
        QCOMPARE(book.cells.value("C8").formula, "SUM(C3:C7)");
        QVERIFY(book.styleOf("B8").numFmtId != 49); // a formula in a text cell would show as text

        // The whole table A2:E8: 宋体 9, thin borders, centred.
        for (int row = 2; row <= 8; ++row) {
            for (int j = 0; j < 5; ++j) {
                const QString ref = SpreadsheetColumnName(j) + QString::number(row);
                const Workbook::Style s = book.styleOf(ref);
                QCOMPARE(s.fontName, QString::fromUtf8("宋体"));
                QCOMPARE(s.fontSize, 9.0);
                QCOMPARE(s.borders, QStringList({"thin", "thin", "thin", "thin"}));
                QCOMPARE(s.alignment, "center");
            }
        }
        // Widths fitted: the date-time column is wider than the yes/no column.
        QVERIFY(book.widths.value(4) > book.widths.value(3));
        QVERIFY(book.widths.value(4) >= 19);

        // The program's own reader sees what a user would.
        SpreadsheetReader reader;
        QVERIFY(reader.Open(path));
        SheetTable table;
        QVERIFY(reader.ReadSheet(0, &table));
        // SheetTable indices are zero-based: row 2 is sheet row 3, and row 7 is the totals row,
        // which carries the cached SUM.
        QCOMPARE(table.rowCount(), 8);
        QCOMPARE(table.value(2, 0), "0138");
        QCOMPARE(table.value(7, 1), "15");
    }

    // With no records the totals go right under the header in row 3, and the formula range runs
    // backwards, from row 3 to row 2.
    void noRecordsTotalsInRowThree()
    {
        const QString path =
            ExportGridToSpreadsheet(HistoryGrid(0), QString::fromUtf8("号码表"), nullptr, m_dir->path());
        QVERIFY(!path.isEmpty());
        const Workbook book = ReadBack(path);
        QCOMPARE(book.cells.value("B1").value, QString::fromUtf8("号码表"));
        QCOMPARE(book.cells.value("A2").value, QString::fromUtf8("号码"));
        QCOMPARE(book.cells.value("A3").value, QString::fromUtf8("合计"));
        QCOMPARE(book.cells.value("B3").formula, "SUM(B3:B2)");
        // One title, five headers, and five totals cells (the label in A plus four formulas).
        QCOMPARE(book.cells.size(), 1 + 5 + 5);
    }

    // The only column is the label column, which never gets a total, so no cell has a formula. Two
    // records fill rows 3 and 4, and the totals go in row 5.
    void oneColumnHasNoFormulas()
    {
        GridExportData grid;
        grid.columns = {{"only", GridFieldKind::Numeric}};
        grid.rows = {{1}, {2}};
        const QString path = ExportGridToSpreadsheet(grid, "t", nullptr, m_dir->path());
        const Workbook book = ReadBack(path);
        QCOMPARE(book.cells.value("A5").value, QString::fromUtf8("合计"));
        for (const Workbook::Cell& c : book.cells)
            QVERIFY(c.formula.isEmpty());
    }

    // The same title exported twice gives two distinct files, and a slash in the title still puts
    // the file directly in the given folder.
    void twoExportsAreTwoFiles()
    {
        const QString a = ExportGridToSpreadsheet(HistoryGrid(1), "t/x", nullptr, m_dir->path());
        const QString b = ExportGridToSpreadsheet(HistoryGrid(1), "t/x", nullptr, m_dir->path());
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QVERIFY(a != b);
        QVERIFY(QFileInfo(a).size() > 0 && QFileInfo(b).size() > 0);
        QCOMPARE(QFileInfo(a).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
    }

    // Test mode makes QStandardPaths return test locations, so the user's real folder is never
    // touched. The export is called without a folder so that it uses DefaultExportFolder. A file 8
    // days old must be removed and one 6 days old kept, and neither the folder nor the file may
    // grant any group or other permission.
    void exportsGoToAPrivateFolderAndAgeOut()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString folder = DefaultExportFolder();
        QVERIFY(!folder.startsWith(QDir::tempPath()));
        QVERIFY(QDir().mkpath(folder));
        const QDateTime now = QDateTime::currentDateTime();
        // Creates an empty file and sets its modification time back by the given number of days; a
        // failure only warns, and the existence checks below then report it.
        auto aged = [&](const QString& name, int days) {
            const QString path = QDir(folder).filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly)
                || !f.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime))
                qWarning("cannot age %s", qPrintable(path));
            return path;
        };
        const QString old = aged("old.xlsx", 8);
        const QString recent = aged("recent.xlsx", 6);

        QString error;
        const QString path = ExportGridToSpreadsheet(HistoryGrid(2), "发送记录", &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(path).permissions() & others, QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(recent));

        // The test-mode folder outlives the test, so the files it made are removed.
        QFile::remove(recent);
        QFile::remove(path);
        QStandardPaths::setTestModeEnabled(false);
    }

    // Three numbers in groups of two give two rows: the first two numbers joined by ';', then the
    // third. Row 1 is marked failed with code -13, so its status cell shows the failure text with
    // that code. The count column sums 2 + 1 = 3.
    void queueGridExport()
    {
        SendQueue queue;
        queue.setCityLookup([](const QString&) { return QString::fromUtf8("深圳"); });
        queue.AddNumbersToQueue({"13800138000", "13912345678", "13700000000"}, {2, QLatin1Char(';')});
        queue.setRowResult(1, -13);
        const QString path =
            ExportGridToSpreadsheet(queue.ToGridExport(), QString::fromUtf8("号码表"), nullptr, m_dir->path());
        const Workbook book = ReadBack(path);
        QCOMPARE(book.cells.value("A2").value, QString::fromUtf8("分组序号"));
        QCOMPARE(book.cells.value("B3").value, "13800138000;13912345678");
        QCOMPARE(book.cells.value("C4").value, "1");
        QCOMPARE(book.cells.value("D4").value, QString::fromUtf8("发送失败-13:余额不足"));
        QCOMPARE(book.cells.value("C5").formula, "SUM(C3:C4)");
        QCOMPARE(book.cells.value("C5").value, "3");
    }

    // GridExportFromModel takes each column's kind from the type of its values, and
    // GridFieldKindOf maps bool to Boolean, qlonglong to Numeric and QDate to Text.
    void modelExportTakesKindsFromValues()
    {
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue({"13800138000"}, {2, QLatin1Char(';')});
        const GridExportData grid = GridExportFromModel(queue);
        QCOMPARE(grid.columns.size(), 5);
        QCOMPARE(grid.columns.at(0).title, QString::fromUtf8("分组序号"));
        QCOMPARE(grid.columns.at(0).kind, GridFieldKind::Text);
        QCOMPARE(grid.columns.at(2).kind, GridFieldKind::Numeric);
        QCOMPARE(grid.rows.size(), 1);
        QCOMPARE(GridFieldKindOf(QMetaType::fromType<bool>()), GridFieldKind::Boolean);
        QCOMPARE(GridFieldKindOf(QMetaType::fromType<qlonglong>()), GridFieldKind::Numeric);
        QCOMPARE(GridFieldKindOf(QMetaType::fromType<QDate>()), GridFieldKind::Text);
    }

    void unwritableFolderGivesAnError()
    {
        // A plain file where a directory is expected makes "file/sub" impossible to create.
        QFile blocker(m_dir->filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(ExportGridToSpreadsheet(HistoryGrid(1), "t", &error, m_dir->filePath("file/sub")).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void withoutSpreadsheetApplicationTheUserLearnsWhereTheFileIs()
    {
        ScriptedDialogs dialogs;
        // The opener callback reports failure, so one warning must name the file and the call
        // returns false.
        QVERIFY(!ShowExportedWorkbook("/tmp/x/a.xlsx", dialogs, [](const QString&) { return false; }));
        QCOMPARE(dialogs.warns.size(), 1);
        QVERIFY(dialogs.warns.first().text.contains("a.xlsx"));
        QStringList opened;
        // When the opener succeeds it receives the path, and no further warning is added.
        QVERIFY(ShowExportedWorkbook("/tmp/x/b.xlsx", dialogs, [&](const QString& p) {
            opened << p;
            return true;
        }));
        QCOMPARE(opened, QStringList{"/tmp/x/b.xlsx"});
        QCOMPARE(dialogs.warns.size(), 1);
    }

    void columnNames()
    {
        QCOMPARE(SpreadsheetColumnName(0), "A");
        QCOMPARE(SpreadsheetColumnName(25), "Z");
        QCOMPARE(SpreadsheetColumnName(26), "AA");
        // Letters count in base 26 with no zero digit: 77 = 2 × 26 + 25 gives B then Z, and 78
        // moves on to CA.
        QCOMPARE(SpreadsheetColumnName(77), "BZ");
        QCOMPARE(SpreadsheetColumnName(78), "CA");
    }
};

VELMORA_TEST(TestGridExport)
#include "tst_GridExport.moc"
