/*
 * Drives the contact import window against a scratch database and scripted dialogs, covering its
 * controls, a workbook import, another database as source, and the old-data button. Each slot
 * builds its own ImportTestDb, ScriptedDialogs and TfContactInfoExt, so slots share no state.
 * Answers are queued on ScriptedDialogs before the click that asks for them, and the texts shown
 * are read back afterwards. The helpers below build test data paths, list a combo box's entries
 * and find a mapping list's index from its label.
 */
#include "../../core/contacts/ImportTestDb.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "ui/contacts/SourceTableModel.h"
#include "ui/contacts/TfContactInfoExt.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

namespace {

// Appends the name to the VELMORA_TEST_DATA string literal, which the preprocessor joins with "/"
// into one literal.
QString Data(const QString& name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + name;
}

// Collects the entry texts of a combo box in order, so a whole list can be compared at once; an
// empty box gives an empty list.
QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// Gives the index into kContactImportColumns whose label equals the UTF-8 text, which is the index
// mappingList takes; -1 when no column carries that label.
int MappingOf(const char* label)
{
    for (int i = 0; i < kContactImportColumnCount; ++i) {
        if (QString::fromUtf8(kContactImportColumns[size_t(i)].label) == QString::fromUtf8(label))
            return i;
    }
    return -1;
}

} // namespace

class TestContactImportWindow : public QObject {
    Q_OBJECT
private slots:
    // A fresh window has its captions, an unchecked filter box, placeholder-only sheet and mapping
    // lists and a hidden progress bar; SetGroups then puts its names after a placeholder that
    // stays selected.
    void showsEveryControl()
    {
        ImportTestDb db;
        ScriptedDialogs dialogs;
        TfContactInfoExt window(db.db(), dialogs);
        QCOMPARE(window.excelButton()->text(), QString::fromUtf8("浏览excel"));
        QCOMPARE(window.otherDbButton()->text(), QString::fromUtf8("其它数据库"));
        QCOMPARE(window.filterCheck()->text(), QString::fromUtf8("导入时过滤重复号码"));
        QVERIFY(!window.filterCheck()->isChecked());
        QCOMPARE(window.oldDataButton()->text(), QString::fromUtf8("导入旧版数据"));
        QCOMPARE(window.importButton()->text(), QString::fromUtf8("导入"));
        QCOMPARE(window.cancelButton()->text(), QString::fromUtf8("取消"));
        QCOMPARE(Items(window.sheetList()), QStringList({QString::fromUtf8("请选择工作表")}));
        QVERIFY(window.progressBar()->isHidden());
        QStringList labels;
        // Only labels with a buddy widget are counted; exactly 20 are expected, among them the
        // five names checked next.
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->buddy())
                labels << label->text();
        }
        QCOMPARE(labels.size(), 20);
        for (const char* label : {"姓名", "单位名称", "积分", "其它四", "EMail"})
            QVERIFY(labels.contains(QString::fromUtf8(label)));
        for (int i = 0; i < kContactImportColumnCount; ++i)
            QCOMPARE(Items(window.mappingList(i)), QStringList({QString::fromUtf8("请选择列")}));

        // Names and ids go in as parallel lists; only the names are shown, each one place after
        // the placeholder at index 0.
        window.SetGroups({QString::fromUtf8("客户"), QString::fromUtf8("朋友")}, {"5", "9"});
        QCOMPARE(Items(window.groupList()),
                 QStringList({QString::fromUtf8("请选择分组"), QString::fromUtf8("客户"),
                              QString::fromUtf8("朋友")}));
        QCOMPARE(window.groupList()->currentIndex(), 0);
    }

    // A workbook: its sheets, the columns F1.. in every mapping list, the preview with
    // 120-pixel columns; "导入" asks for a group first, then imports, reports the repeated
    // numbers it left out and closes.
    void importsAWorksheet()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // Creates the group row with id 5 that SetGroups below offers as 客户.
        QVERIFY(db.Exec(QString::fromUtf8("insert into ContactCat values (5, '客户', 1)")));
        ScriptedDialogs dialogs;
        TfContactInfoExt window(db.db(), dialogs);
        // The tester checks the preview model's consistency on every change the window makes to
        // it, and reports failures through QtTest.
        QAbstractItemModelTester tester(window.previewModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.SetGroups({QString::fromUtf8("客户")}, {"5"});
        window.show();

        // The queued path is what the scripted file dialog hands back to btnExcelClick.
        dialogs.fileAnswers.enqueue(Data("recipients.xls"));
        window.btnExcelClick();
        QVERIFY(window.fileField()->text().endsWith("recipients.xls"));
        QCOMPARE(Items(window.sheetList()),
                 QStringList({QString::fromUtf8("请选择工作表"), QString::fromUtf8("联系人"),
                              "Sheet2"}));
        // The handler is called directly with the chosen row after the list is set, so the columns
        // and preview are loaded before the checks.
        window.sheetList()->setCurrentIndex(1);
        window.cbSheetChange(1);
        QCOMPARE(Items(window.mappingList(0)),
                 QStringList({QString::fromUtf8("请选择列"), "F1", "F2", "F3", "F4"}));
        QCOMPARE(window.mappingList(0)->currentIndex(), 0);
        QCOMPARE(window.previewModel()->columnCount(), 4);
        QCOMPARE(window.previewModel()->rowCount(), 9);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(window.preview()->columnWidth(c), 120);

        // Maps 姓名 to F1 and 手机 to F2; index 0, the placeholder, leaves a field unmapped.
        window.mappingList(MappingOf("姓名"))->setCurrentIndex(1);
        window.mappingList(MappingOf("手机"))->setCurrentIndex(2);
        // The group list is still at its placeholder, so the import only warns and writes no rows,
        // yet the window ends up hidden.
        window.btnImportClick();
        QCOMPARE(dialogs.warnTexts(), QStringList({QString::fromUtf8("请选择分组!")}));
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 0);
        QVERIFY(!window.isVisible());

        // Shown again, the window opens the same worksheet and keeps the mappings.
        window.previewModel()->clear();
        window.show();
        QCOMPARE(window.previewModel()->rowCount(), 9);
        QCOMPARE(window.mappingList(MappingOf("手机"))->currentText(), QStringLiteral("F2"));
        window.groupList()->setCurrentIndex(1);
        // With the filter on, one of the nine preview rows is left out as a repeated number: 8
        // imported plus 1 filtered, as the report says.
        window.filterCheck()->setChecked(true);
        // contactsChanged must fire exactly once for the whole import.
        QSignalSpy changed(&window, &TfContactInfoExt::contactsChanged);
        window.btnImportClick();
        QCOMPARE(changed.count(), 1);
        QVERIFY(window.progressBar()->isHidden());
        QCOMPARE(db.Scalar("select count(*) from ContactInfo where CatID=5").toInt(), 8);
        QCOMPARE(dialogs.warnTexts().last(),
                 QString::fromUtf8("导入 8 条联系人, 过滤重复号码 1 条"));
        // Checks the stored text of the second contact's mobile number, in ID order.
        QCOMPARE(db.Scalar("select Mobile from ContactInfo order by ID limit 1 offset 1")
                     .toString(),
                 QStringLiteral("13800138000"));
    }

    // "其它数据库": the choice is remembered for the next time; a source that cannot be opened
    // is reported and leaves the table list empty.
    void opensAnotherDatabase()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // A people table with two columns gives the other source something to list.
        QVERIFY(db.Exec("create table people (name text, mobile text)"));
        QVERIFY(db.Exec("insert into people values ('a', '13700000000')"));
        ScriptedDialogs dialogs;
        TfContactInfoExt window(db.db(), dialogs);
        OtherDatabaseChoice offered;
        // The callback records the choice the window offers, overwrites it with a SQLite file and
        // returns true to accept it.
        window.askOtherDatabase = [&](OtherDatabaseChoice* choice) {
            offered = *choice;
            choice->kind = ImportSource::Kind::SqliteFile;
            choice->text = db.filePath("Data.mdb");
            return true;
        };
        window.btnOtherDbClick();
        QVERIFY(Items(window.sheetList()).contains("people"));
        window.cbSheetChange(int(Items(window.sheetList()).indexOf("people")));
        // After the placeholder, the mapping entries are the table's column names in order.
        QCOMPARE(Items(window.mappingList(0)).mid(1), QStringList({"name", "mobile"}));

        // The second choice names a CSV file as a SQLite source; the window warns once and clears
        // the sheet list and the preview.
        window.askOtherDatabase = [&](OtherDatabaseChoice* choice) {
            offered = *choice;
            choice->kind = ImportSource::Kind::SqliteFile;
            choice->text = Data("contacts-gbk.csv");
            return true;
        };
        window.btnOtherDbClick();
        // offered holds what the window proposed the second time: the kind and path of the first
        // choice, which shows it was kept.
        QCOMPARE(int(offered.kind), int(ImportSource::Kind::SqliteFile));
        QCOMPARE(offered.text, db.filePath("Data.mdb"));
        QCOMPARE(dialogs.warns.size(), 1);
        QCOMPARE(Items(window.sheetList()), QStringList({QString::fromUtf8("请选择工作表")}));
        QCOMPARE(window.previewModel()->columnCount(), 0);
    }

    // "导入旧版数据" with the file dialog cancelled still ends with "处理完成!", the button
    // enabled and the progress bar hidden.
    void oldDataWithoutAFile()
    {
        ImportTestDb db;
        ScriptedDialogs dialogs;
        TfContactInfoExt window(db.db(), dialogs);
        // No file answer is queued on dialogs, which is how this test gets the cancelled file
        // dialog.
        window.btnOldDataClick();
        QCOMPARE(dialogs.warnTexts(), QStringList({QString::fromUtf8("处理完成!")}));
        QVERIFY(window.oldDataButton()->isEnabled());
        QVERIFY(window.progressBar()->isHidden());
    }
};

// The class is handed to the TestRegistry macro; the moc include after it is needed because a
// Q_OBJECT class is defined in this .cpp file.
VELMORA_TEST(TestContactImportWindow)
#include "tst_ContactImportWindow.moc"
