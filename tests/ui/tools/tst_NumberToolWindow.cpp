// The number tool window over NumberTool: its buttons and context commands change the two lists
// shown in the editors, "添加发送" hands the result list on and closes the window, and the lists
// survive between openings.

#include "TestRegistry.h"

#include "ScriptedDialogs.h"

#include "core/tools/NumberTool.h"
#include "ui/tools/TFSetText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class NumberToolWindowTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Each test builds its own Fixture, so the tool, the scripted dialogs and the window all
        // start empty.
        NumberTool tool;
        ScriptedDialogs dialogs;
        QList<QStringList> queued;
        // Declared last, so the tool, dialogs and queued list are built before the window that
        // uses them; the callback collects every list that "添加发送" hands on.
        TFSetText window{tool, dialogs, [this](const QStringList& n) { queued << n; }};
    };

    // Splits the editor text on newlines; an empty editor gives an empty list rather than one
    // empty line.
    static QStringList Lines(const QPlainTextEdit* e)
    {
        const QString text = e->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Looks up the button by its caption and fails the test if no such button exists.
    static void Click(TFSetText& w, const char* caption)
    {
        QPushButton* b = w.button(QString::fromUtf8(caption));
        QVERIFY2(b, caption);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void workListCommands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("去重复") << "去重复" << "2\n10\n2" << QStringList{"10", "2"};
        QTest::newRow("去掉空行") << "去掉空行" << "a\n \n\nb " << QStringList{"a", "b "};
        // Trimming removes blanks and tabs at the ends of each line but keeps the blank inside "a
        // b", while removing blank lines keeps the trailing blank in "b ".
        QTest::newRow("除去空格字符") << "除去空格字符" << " a b \n\tc" << QStringList{"a b", "c"};
        QTest::newRow("清空") << "清空" << "1\n2" << QStringList{};
        QTest::newRow("去掉中间字符") << "去掉中间字符" << "a(x)b(y)c" << QStringList{"abc"};
    }
    void workListCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, work);
        QFETCH(QStringList, after);
        Fixture f;
        f.window.workEditor()->setPlainText(work);
        // For cutting text out, the search box holds the opening mark and the replace box the
        // closing one. Every stretch from "(" to ")" is removed, so "a(x)b(y)c" becomes "abc".
        if (button == QStringLiteral("去掉中间字符")) {
            f.window.searchBox()->setText(QStringLiteral("("));
            f.window.replaceBox()->setText(QStringLiteral(")"));
        }
        Click(f.window, button.toUtf8().constData());
        QCOMPARE(Lines(f.window.workEditor()), after);
        // The tooltip is recomputed from the new list with the tool's own line count hint.
        QCOMPARE(f.window.workEditor()->toolTip(), NumberTool::LineCountHint(after));
        QVERIFY(f.window.button(button)->isEnabled());
    }

    void replaceWithLineBreak()
    {
        Fixture f;
        f.window.workEditor()->setPlainText(QStringLiteral("13800138000,13900000001"));
        // With the line-break box checked, the single line is split at the comma into two numbers.
        f.window.lineBreakBox()->setChecked(true);
        Click(f.window, "替换");
        QCOMPARE(Lines(f.window.workEditor()), QStringList({"13800138000", "13900000001"}));
    }

    void carriersAndRepeats()
    {
        Fixture f;
        f.window.workEditor()->setPlainText(
            QStringLiteral("15500000000\n17050000000\n13300000000\n13300000000\n13300000000\n"
                           "07551234567\n075512345"));
        Click(f.window, "提取移动号码");
        QCOMPARE(Lines(f.window.resultEditor()), QStringList({"15500000000", "17050000000"}));
        Click(f.window, "提取联通号码");
        QCOMPARE(Lines(f.window.resultEditor()), QStringList({"15500000000"}));
        Click(f.window, "提取小灵通");
        QCOMPARE(Lines(f.window.resultEditor()), QStringList({"07551234567"}));
        // The "." button lists the repeats: a number seen three times yields two copies, and the
        // work list still keeps all seven lines.
        Click(f.window, ".");
        QCOMPARE(Lines(f.window.resultEditor()), QStringList({"13300000000", "13300000000"}));
        QCOMPARE(Lines(f.window.workEditor()).size(), 7);

        f.window.resultEditor()->setPlainText(QStringLiteral("13300000000\n18900000000"));
        // The context command drops 13300000000, which the work list also holds, and reports
        // completion in an info dialog.
        f.window.runContextCommand(QStringLiteral("取没有重复的"));
        QCOMPARE(Lines(f.window.resultEditor()), QStringList({"18900000000"}));
        QCOMPARE(f.dialogs.infos, QStringList{"完成"});
    }

    void clipboardThenAddToSend()
    {
        Fixture f;
        // Extraction finds three numbers inside the surrounding text; the last one loses its
        // leading 0.
        f.dialogs.clipboard = QStringLiteral("客户13800138000、13900000001；013900000002号");
        Click(f.window, "从剪贴板提取号码");
        QCOMPARE(Lines(f.window.workEditor()),
                 QStringList({"13800138000", "13900000001", "13900000002"}));
        Click(f.window, ">>");
        QCOMPARE(Lines(f.window.resultEditor()), Lines(f.window.workEditor()));

        f.window.show();
        // Handing on queues the result list once, accepts and hides the window, and clears only
        // the result editor.
        Click(f.window, "添加发送");
        QCOMPARE(f.queued, QList<QStringList>({{"13800138000", "13900000001", "13900000002"}}));
        QVERIFY(!f.window.isVisible());
        QCOMPARE(f.window.result(), int(QDialog::Accepted));
        QVERIFY(f.window.resultEditor()->toPlainText().isEmpty());
        // The work list stays for the next opening.
        f.window.show();
        QCOMPARE(Lines(f.window.workEditor()).size(), 3);
    }

    void nonDigitsKeepTheWindowOpen()
    {
        Fixture f;
        f.window.show();
        // A blank inside a number blocks handing on: a warning appears, nothing is queued, the
        // window stays open and the list is unchanged.
        f.window.resultEditor()->setPlainText(QStringLiteral("13800138000\n139 0000 0001"));
        Click(f.window, "添加发送");
        QCOMPARE(f.dialogs.warnTexts(), QStringList{"有非数字字符!"});
        QVERIFY(f.queued.isEmpty());
        QVERIFY(f.window.isVisible());
        QCOMPARE(Lines(f.window.resultEditor()).size(), 2);
    }

    void saveAndOpen()
    {
        Fixture f;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Mobile.txt"));
        f.window.workEditor()->setPlainText(QStringLiteral("13800138000\n13900000001"));
        // Each scripted file answer is used by the next file dialog; the third answer points at a
        // file that does not exist.
        f.dialogs.fileAnswers.enqueue(file);
        Click(f.window, "保存号码");
        f.window.workEditor()->clear();
        f.dialogs.fileAnswers.enqueue(file);
        Click(f.window, "打开号码");
        QCOMPARE(Lines(f.window.workEditor()), QStringList({"13800138000", "13900000001"}));
        // A file that cannot be read is reported and changes nothing.
        f.dialogs.fileAnswers.enqueue(dir.filePath(QStringLiteral("missing.txt")));
        Click(f.window, "打开号码");
        QCOMPARE(f.dialogs.warns.size(), 1);
        QCOMPARE(Lines(f.window.workEditor()).size(), 2);
        // Both dialogs propose "Mobile.txt" with the text filter.
        QCOMPARE(f.dialogs.fileRequests.size(), 3);
        for (const ScriptedDialogs::FileRequest& r : f.dialogs.fileRequests) {
            QCOMPARE(r.proposal, QStringLiteral("Mobile.txt"));
            QCOMPARE(r.filter, QStringLiteral("Text文本文件(*.txt)"));
        }
    }
};

VELMORA_TEST(NumberToolWindowTest)
#include "tst_NumberToolWindow.moc"
