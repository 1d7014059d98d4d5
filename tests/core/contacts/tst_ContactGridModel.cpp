/*
 * Tests ContactGridModel, the table model of the contact grid. Rows and group names are loaded
 * with SetRows, then sorted by column or title click, filtered per column, marked, and written out
 * as CSV. Row builds a contact with an id, group id, name and optional mobile, Column reads one
 * column's shown text for every visible row, and Groups supplies three named groups. Marks live
 * only in the model, so a reload through ContactStore loses them.
 */
#include "ContactBook.h"
#include "TestRegistry.h"

#include "core/base/GbkText.h"
#include "core/contacts/ContactGridModel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::ContactBook;

namespace {

ContactRow Row(qint64 id, const QString& name, qint64 cat, const QString& mobile = QString())
{
    ContactRow r;
    r.ID = id;
    r.CatID = cat;
    r.hasCatID = true;
    r.Set(ContactText::Name, name);
    r.Set(ContactText::Mobile, mobile);
    return r;
}

// This goes through CellText, so it sees only the visible rows in their current order.
QStringList Column(const ContactGridModel& m, ContactColumn c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.CellText(r, c);
    return out;
}

GroupNames Groups()
{
    return GroupNames({{1, "通讯录", 0}, {2, "乙组", 1}, {3, "甲组", 1}});
}

} // namespace

class TestContactGridModel : public QObject {
    Q_OBJECT

private slots:
    void passesTheModelTester()
    {
        ContactGridModel model;
        // The tester watches every signal the model emits from here on and fails the test on any
        // breach of the item-model rules. Each call below therefore also checks how reset, sort,
        // filter and setData are signalled. Group 9 is absent from Groups, so an unknown group is
        // covered too.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetRows({Row(1, "张三", 2), Row(2, "李四", 3), Row(3, "王五", 9)}, Groups());
        model.sort(int(ContactColumn::Name));
        model.SetFilter(int(ContactColumn::Name), "李");
        model.SetFilter(int(ContactColumn::Name), QString());
        QVERIFY(model.setData(model.index(0, int(ContactColumn::Sel)), Qt::Checked,
                              Qt::CheckStateRole));
        model.SetRows({}, Groups());
        QCOMPARE(model.rowCount(), 0);
    }

    void columnsTitlesAndValues()
    {
        ContactGridModel model;
        // There are 25 columns, and two of them, Seq and Other4, share the title 序号.
        QCOMPARE(model.columnCount(), 25);
        QCOMPARE(model.headerData(int(ContactColumn::Other4), Qt::Horizontal).toString(),
                 QString("序号"));
        QCOMPARE(model.headerData(int(ContactColumn::CatName), Qt::Horizontal).toString(),
                 QString("组别"));
        ContactRow r = Row(7, "张三", 3);
        r.hasScore = true;
        r.Score = 2.5;
        model.SetRows({Row(6, "李四", 99), r}, Groups());
        // Seq numbers the shown rows from 1. Group 99 is absent from Groups, so its name shows
        // empty, and an unset score shows empty while EditRole gives the stored number.
        QCOMPARE(Column(model, ContactColumn::Seq), (QStringList{"1", "2"}));
        QCOMPARE(Column(model, ContactColumn::CatName), (QStringList{"", "甲组"}));
        QCOMPARE(Column(model, ContactColumn::Score), (QStringList{"", "2.5"}));
        QCOMPARE(model.data(model.index(1, int(ContactColumn::Score)), Qt::EditRole), QVariant(2.5));
    }

    void titleClickSorts()
    {
        ContactGridModel model;
        // Group 3 is "甲组", group 2 "乙组": the group column sorts by id, not by name.
        model.SetRows({Row(1, "b", 3), Row(2, "a", 2), Row(3, "c", 3)}, Groups());
        // The first click sorts ascending by group id, putting id 2 ('a') before id 3, and 'b' and
        // 'c' keep their load order.
        QVERIFY(model.SortByTitleClick(int(ContactColumn::CatName)));
        QCOMPARE(Column(model, ContactColumn::Name), (QStringList{"a", "b", "c"}));
        // A second click on the same column flips to descending, and 'b' and 'c' still keep their
        // order, so equal rows are not reversed.
        QVERIFY(model.SortByTitleClick(int(ContactColumn::CatName)));
        QCOMPARE(model.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(Column(model, ContactColumn::Name), (QStringList{"b", "c", "a"}));
        // Clicking another column sorts it ascending, and Seq is renumbered in the new order.
        QVERIFY(model.SortByTitleClick(int(ContactColumn::Name)));
        QCOMPARE(Column(model, ContactColumn::Name), (QStringList{"a", "b", "c"}));
        QCOMPARE(Column(model, ContactColumn::Seq), (QStringList{"1", "2", "3"}));
        // The Seq column ignores a title click and leaves the sort column as it was.
        QVERIFY(!model.SortByTitleClick(int(ContactColumn::Seq)));
        QCOMPARE(model.sortColumn(), int(ContactColumn::Name));
    }

    // Text columns sort as the grid shows them, by UTF-16 code units: a character outside the
    // basic plane comes before the full-width forms, NULL and empty are equal and keep their
    // order, and the descending sort keeps equal rows in their order too.
    void textColumnsSortAsShown()
    {
        ContactGridModel model;
        model.SetRows({Row(1, "（甲）", 2), Row(2, "𠀀", 2), Row(3, "b", 2),
                       Row(4, QLatin1String(""), 2), Row(5, QString(), 2), Row(6, "B", 2)},
                      Groups());
        model.sort(int(ContactColumn::Name), Qt::AscendingOrder);
        // Ascending order puts empty and NULL first in load order (4, 5), then 'B' before 'b'. The
        // U+20000 character, whose first code unit is 0xD840, comes before the full-width bracket
        // at 0xFF08.
        QCOMPARE(Column(model, ContactColumn::ID), (QStringList{"4", "5", "6", "3", "2", "1"}));
        model.sort(int(ContactColumn::Name), Qt::DescendingOrder);
        // Descending order reverses distinct values, but 4 still comes before 5.
        QCOMPARE(Column(model, ContactColumn::ID), (QStringList{"1", "2", "3", "6", "4", "5"}));
        // After sorting, index 4 is id 4, with a non-null empty name, and index 5 is id 5, whose
        // name stays a null string.
        QCOMPARE(model.data(model.index(4, int(ContactColumn::Name))).toString().isNull(), false);
        QCOMPARE(model.CellText(5, ContactColumn::Name).isNull(), true);
    }

    void filterRowAndMarks()
    {
        ContactGridModel model;
        model.SetRows({Row(1, "Anna", 2, "138"), Row(2, "bob", 2, "139"), Row(3, "ANN", 3, "138")},
                      Groups());
        // The filter ignores case, so 'ann' keeps both 'Anna' and 'ANN'.
        model.SetFilter(int(ContactColumn::Name), "ann");
        QCOMPARE(Column(model, ContactColumn::Name), (QStringList{"Anna", "ANN"}));
        // A second column's filter applies together with the first; both remaining rows have
        // mobile 138.
        model.SetFilter(int(ContactColumn::Mobile), "138");
        QCOMPARE(model.rowCount(), 2);
        // Marks act on the rows shown.
        InterruptFlag interrupt{true};
        model.MarkAll(interrupt);
        QCOMPARE(model.MarkedIds(), (QVector<qint64>{1, 3}));
        model.SetFilter(int(ContactColumn::Name), QString());
        model.SetFilter(int(ContactColumn::Mobile), QString());
        // Clearing the filters shows every row again, and the marks made while filtered stay in
        // place.
        QCOMPARE(model.MarkedIds(), (QVector<qint64>{1, 3}));
        // Inverting over all three rows leaves only id 2 marked; the rows are unsorted, so index 1
        // is id 2 and reads as Checked.
        model.InvertMarks(interrupt);
        QCOMPARE(model.MarkedIds(), QVector<qint64>{2});
        QCOMPARE(model.data(model.index(1, int(ContactColumn::Sel)), Qt::CheckStateRole),
                 QVariant(Qt::Checked));
    }

    void invertTurnsEveryOtherMarkToN()
    {
        ContactGridModel model;
        ContactRows rows{Row(1, "a", 2), Row(2, "b", 2), Row(3, "c", 2)};
        // Only 'N' turns into 'Y'; both 'Y' and an empty mark turn into 'N'.
        rows[0].Sel = QLatin1Char('N');
        rows[1].Sel = QChar(); // an empty mark from an older table
        rows[2].Sel = QLatin1Char('Y');
        model.SetRows(rows, Groups());
        InterruptFlag interrupt{false};
        model.InvertMarks(interrupt);
        QCOMPARE(Column(model, ContactColumn::Sel), (QStringList{"Y", "N", "N"}));
    }

    void interruptStopsTheMarkLoop()
    {
        ContactGridModel model;
        model.SetRows({Row(1, "a", 2), Row(2, "b", 2), Row(3, "c", 2), Row(4, "d", 2)}, Groups());
        InterruptFlag interrupt{false};
        int rows = 0;
        // The callback runs after each row is marked, so setting the flag after the second row
        // stops the loop before rows 3 and 4.
        model.MarkAll(interrupt, [&] {
            if (++rows == 2)
                interrupt = true;
        });
        QCOMPARE(model.MarkedIds(), (QVector<qint64>{1, 2}));
        model.MarkAll(interrupt); // the next loop starts with the flag cleared
        QCOMPARE(model.MarkedIds().size(), 4);
    }

    void marksAreLostOnReload()
    {
        ContactBook book;
        QVERIFY2(book.ok(), qPrintable(book.error()));
        book.contact(1, "甲");
        book.contact(1, "乙");
        ContactStore store(book.db());
        ContactGridModel model;
        const ContactView view = store.GroupView(1);
        ContactRows rows;
        QVERIFY(store.Load(view, &rows));
        model.SetRows(rows, GroupNames(store.Groups()));
        InterruptFlag interrupt{false};
        model.MarkAll(interrupt);
        QCOMPARE(model.MarkedIds().size(), 2);
        // The table never gets a Sel='Y' row, and loading the same view again gives rows with no
        // marks.
        QCOMPARE(book.count("where Sel='Y'"), 0); // never written to the table
        QVERIFY(store.Load(view, &rows));
        model.SetRows(rows, GroupNames(store.Groups()));
        QVERIFY(model.MarkedIds().isEmpty());
    }

    void csvExport()
    {
        QTemporaryDir dir;
        ContactGridModel model;
        const QString empty = dir.filePath("empty.csv");
        // An empty model still writes the title line, in GBK and ending with CR LF.
        QVERIFY(WriteContactCsv(model, empty));
        QFile e(empty);
        QVERIFY(e.open(QIODevice::ReadOnly));
        const QString titles =
            "序号,选择,姓名,性别,生日,手机,电话,传真,QQ,MSN,EMail,公司,部门,职位,通讯地址1,"
            "通讯地址2,积分,备注,其它1,其它2,其它3,ID,序号,增加日期,组别\r\n";
        QCOMPARE(FromGbk(e.readAll()), titles);

        // The name contains quotes, which the CSV doubles, and the mobile contains commas, which
        // the export removes: 138,0013,8000 becomes 13800138000.
        ContactRow r = Row(42, "王\"小\"二", 3, "138,0013,8000");
        r.Sel = QLatin1Char('Y');
        r.hasScore = true;
        r.Score = 3;
        r.Set(ContactText::Remark, "\"");
        model.SetRows({r, Row(43, "李四", 2)}, Groups());
        // The rows are sorted by ID descending, so 43 is written before 42; the file follows the
        // shown order.
        model.sort(int(ContactColumn::ID), Qt::DescendingOrder);
        const QString path = dir.filePath("out.csv");
        QVERIFY(WriteContactCsv(model, path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = FromGbk(f.readAll()).split("\r\n");
        QCOMPARE(lines.size(), 4); // titles, two rows, the empty text after the last CR LF
        // Every field is quoted, Seq is written empty, and an unset mark is written as N.
        QCOMPARE(lines[1], QString(R"("","N","李四","","","","","","","","","","","","","","","","","","","43","","","乙组")"));
        QCOMPARE(lines[2], QString(R"("","Y","王""小""二","","","13800138000","","","","","","","","","","","3","""","","","","42","","","甲组")"));
        // The file name is the timestamp as year, month, day, hour, minute, second in digits, plus
        // .csv, inside the given folder.
        QCOMPARE(ContactCsvPath(dir.path(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
                 dir.filePath("20260304050607.csv"));
    }
};

VELMORA_TEST(TestContactGridModel)
#include "tst_ContactGridModel.moc"
