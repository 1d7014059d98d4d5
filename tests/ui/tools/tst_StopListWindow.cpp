// The stop list window on a database of its own: typed and pasted numbers, imports, search,
// removal and export, with scripted dialogs.

#include "TestRegistry.h"

#include "ScratchDatabase.h"
#include "ScriptedDialogs.h"

#include "core/base/Clock.h"
#include "core/base/GbkText.h"
#include "core/files/TextLines.h"
#include "core/history/StopListStore.h"
#include "ui/tools/StopListModel.h"
#include "ui/tools/TfStopList.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

class StopListWindowTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Fixture members are built in declaration order: the window needs the database, dialogs
        // and clock above it, and the model tester watches the window's model, so it comes last
        // and is destroyed first.
        testsupport::ScratchDatabase scratch{QStringLiteral("stopListWindow")};
        ScriptedDialogs dialogs;
        // A fixed clock makes the AddedAt stamp of every added entry predictable.
        FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 0))};
        TfStopList window{dialogs, scratch.db(), clock};
        // Checks every change the model signals against Qt's model rules and fails the running
        // test on any breach.
        QAbstractItemModelTester tester{window.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest};

        // Mobile number of each entry in the model's order; after a search the model holds only
        // the matches.
        QStringList listed() const
        {
            QStringList numbers;
            for (const StopListEntry& e : window.model()->entries())
                numbers << e.Mobile;
            return numbers;
        }
        // Writes the bytes into the scratch folder and returns the path whether or not the write
        // happened.
        QString writeFile(const QString& name, const QByteArray& bytes) const
        {
            const QString path = scratch.folder() + QLatin1Char('/') + name;
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
            return path;
        }
    };

private slots:
    void addsPastedNumbersAndKeepsTheWrongOnes()
    {
        Fixture f;
        QVERIFY2(f.scratch.isValid(), qPrintable(f.scratch.error()));
        f.window.show();
        QCOMPARE(f.window.countLabel()->text(), QStringLiteral("名单共0个号码"));
        // A full-width comma, a name beside a dashed landline, and a ten-digit entry that is one
        // digit short of a mobile number.
        f.window.numbersBox()->setPlainText("13800138000，13900139000\n张三 0755-12345678\n1380013800");
        f.window.reasonBox()->setText(QStringLiteral("投诉"));
        f.window.AddClick();
        // The dash is dropped from the landline, and the expected order is ascending by number
        // rather than the pasted order.
        QCOMPARE(f.listed(), QStringList({"075512345678", "13800138000", "13900139000"}));
        QCOMPARE(f.window.model()->entries().at(0).Reason, QStringLiteral("投诉"));
        QCOMPARE(f.window.model()->entries().at(0).AddedAt, QStringLiteral("2026-12-12 10:00:00"));
        // The wrong number is said and stays in the box to be put right.
        QCOMPARE(f.dialogs.warnTexts(),
                 QStringList({QStringLiteral("添加了3个号码，1项不是号码：1380013800")}));
        QCOMPARE(f.window.numbersBox()->toPlainText(), QStringLiteral("1380013800"));
        QCOMPARE(f.window.countLabel()->text(), QStringLiteral("名单共3个号码"));

        // Text without any digits adds nothing and leaves the box as typed.
        f.window.numbersBox()->setPlainText(QStringLiteral("没有号码"));
        f.window.AddClick();
        QCOMPARE(f.dialogs.warnTexts().last(), QStringLiteral("没有找到号码"));
        QCOMPARE(f.window.numbersBox()->toPlainText(), QStringLiteral("没有号码"));
    }

    void importsSearchesRemovesAndExports()
    {
        Fixture f;
        QVERIFY(f.scratch.isValid());
        f.window.show();
        // GBK bytes with CRLF endings and a header word that is not a number, so only the two
        // numbers are added.
        const QString text =
            f.writeFile("list.txt", GbkBytes(QStringLiteral("名单\r\n13800138000\r\n13800138001\r\n")));
        f.dialogs.fileAnswers.enqueue(text);
        f.window.ImportTextClick();
        QCOMPARE(f.listed(), QStringList({"13800138000", "13800138001"}));
        QCOMPARE(f.window.noteLabel()->text(), QStringLiteral("添加了2个号码"));

        // F2 names the sheet column that the sheet import reads numbers from.
        f.window.columnBox()->setCurrentText("F2");
        f.dialogs.fileAnswers.enqueue(QStringLiteral(VELMORA_TEST_DATA "/recipients.xlsx"));
        f.window.ImportSheetClick();
        QVERIFY(f.listed().contains("13600000000"));

        // The search keeps the entries matching these digits, here the two numbers from the text
        // file, and the count label then ends with how many are shown.
        f.window.searchBox()->setText("13800138");
        f.window.SearchClick();
        QCOMPARE(f.listed(), QStringList({"13800138000", "13800138001"}));
        QVERIFY(f.window.countLabel()->text().endsWith(QStringLiteral("显示2个")));

        // Removal asks first; "取消" keeps the numbers.
        f.window.grid()->selectRow(1);
        // Answer 0 to the removal question acts as 取消, 1 as going ahead.
        f.dialogs.warnAnswers.enqueue(0);
        f.window.RemoveClick();
        QCOMPARE(f.listed().size(), 2);
        // Row 1 of the filtered grid is 13800138001, the number that gets removed.
        f.window.grid()->selectRow(1);
        f.dialogs.warnAnswers.enqueue(1);
        f.window.RemoveClick();
        QCOMPARE(f.listed(), QStringList({"13800138000"}));

        const QString exported = f.scratch.folder() + "/out.txt";
        f.dialogs.fileAnswers.enqueue(exported);
        // Each exported line is a number, a tab and 退订; the removed number must not appear.
        f.window.ExportClick();
        QStringList lines;
        QVERIFY(ReadTextFileLines(exported, &lines));
        QVERIFY(lines.contains(QStringLiteral("13800138000\t退订")));
        QVERIFY(!lines.contains(QStringLiteral("13800138001\t退订")));
    }

    void unreadableFilesAreSaid()
    {
        Fixture f;
        QVERIFY(f.scratch.isValid());
        f.window.show();
        // A missing file and a file with an .xlsx name but no workbook inside each produce one
        // warning and add nothing.
        f.dialogs.fileAnswers.enqueue(f.scratch.folder() + "/missing.txt");
        f.window.ImportTextClick();
        QCOMPARE(f.dialogs.warns.size(), 1);
        QVERIFY(f.dialogs.warns.at(0).text.contains("missing.txt"));
        f.dialogs.fileAnswers.enqueue(f.writeFile("fake.xlsx", "not a workbook"));
        f.window.ImportSheetClick();
        QCOMPARE(f.dialogs.warns.size(), 2);
        QVERIFY(f.listed().isEmpty());
        // Nothing selected: nothing to remove.
        f.window.RemoveClick();
        QCOMPARE(f.dialogs.warnTexts().last(), QStringLiteral("请先选中要删除的号码"));
    }
};

VELMORA_TEST(StopListWindowTest)
#include "tst_StopListWindow.moc"
