/*
 * Tests NumberTool, a two-list number editor: its operations read or rewrite workList, write
 * findings to resultList, or hand resultList to a sending callback. ScriptedDialogs supplies the
 * clipboard text and records the info and warning messages the tool shows. Clipboard extraction
 * pulls phone-number runs out of free text and appends only those not already listed, and
 * RunClipboardPipeline chains extraction, de-duplication and queueing. The other tests cover line
 * operations, carrier filters by prefix, span cutting, replacing, and saving or loading the work
 * list as GBK text.
 */
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "core/base/GbkText.h"
#include "core/tools/NumberTool.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering the enum as a metatype lets it be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(NumberTool::Carrier)

class TestNumberTool : public QObject {
    Q_OBJECT
private slots:
    void clipboardExtraction_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("numbers");
        // Full-width punctuation and Chinese text end each digit run.
        QTest::newRow("two numbers among Chinese words")
            << QString::fromUtf8("王先生：13800138000，李女士(13912345678)。谢谢！")
            << QStringList{"13800138000", "13912345678"};
        // A 12-digit run starting with 01 gives its last 11 digits.
        QTest::newRow("12-digit run beginning with 01") << "tel 013800138000."
                                                        << QStringList{"13800138000"};
        // A 22-digit run is read as two 11-digit numbers, even at the very end of the text.
        QTest::newRow("22 digits at the very end") << QString::fromUtf8("号码1380013800013912345678")
                                                   << QStringList{"13800138000", "13912345678"};
        // The second half would start with 2, so the whole run is rejected.
        QTest::newRow("22 digits whose 12th is not 1") << "1380013800023912345678" << QStringList{};
        QTest::newRow("10 and 13 digits") << "1380013800 1380013800012" << QStringList{};
        QTest::newRow("11 digits beginning with 0") << "03800138000" << QStringList{};
        QTest::newRow("the character after a run is passed over")
            << "13800138000x13912345678" << QStringList{"13800138000", "13912345678"};
        // 23 digits are read, the 24th character is passed over, the scan resumes at the 25th.
        QTest::newRow("run cut at 23 digits")
            << QStringLiteral("12345678901234567890123") + "9" + "13912345678"
            << QStringList{"13912345678"};
        // The skipped 24th character is the 1 of the next number, which leaves 3912345678, ten
        // digits, so it is rejected.
        QTest::newRow("run cut at 23 swallows the next digit")
            << QStringLiteral("12345678901234567890123") + "13912345678"
            << QStringList{};
    }
    void clipboardExtraction()
    {
        QFETCH(QString, clipboard);
        QFETCH(QStringList, numbers);
        NumberTool tool;
        // The existing line shows that extraction appends rather than replaces.
        tool.workList = {"keep"};
        ScriptedDialogs dialogs;
        dialogs.clipboard = clipboard;
        QCOMPARE(tool.ExtractFromClipboard(dialogs), numbers.size());
        QCOMPARE(tool.workList, QStringList{"keep"} + numbers);
        QVERIFY(dialogs.infos.isEmpty());
    }

    void emptyClipboardSaysSo()
    {
        NumberTool tool;
        tool.workList = {"a"};
        ScriptedDialogs dialogs;
        // With no clipboard text, nothing is added, an info message is shown instead, and the list
        // is left as it was.
        QCOMPARE(tool.ExtractFromClipboard(dialogs), 0);
        QCOMPARE(dialogs.infos, QStringList{QString::fromUtf8("没有文字")});
        QCOMPARE(tool.workList, QStringList{"a"});
    }

    // Duplicates are found however long the work list is (once there was a cut-off at 10,000).
    void extractingTwiceAddsEachNumberOnceBeyond10000Lines()
    {
        NumberTool tool;
        for (int i = 0; i < 12000; ++i)
            tool.workList << QString::number(15000000000LL + i);
        ScriptedDialogs dialogs;
        dialogs.clipboard = "13800138000 13912345678 15000000005";
        QCOMPARE(tool.ExtractFromClipboard(dialogs), 2);
        QCOMPARE(tool.ExtractFromClipboard(dialogs), 0);
        QCOMPARE(tool.workList.size(), 12002);
        QCOMPARE(tool.workList.mid(12000), QStringList({"13800138000", "13912345678"}));
    }

    void clipboardPipelineDedupesBeyond10000Lines()
    {
        // 15,000 different numbers, each pasted twice, plus one in a sentence.
        QString clipboard;
        // 30,000 lines of 15,000 distinct numbers plus one number in a sentence make 15,001
        // distinct numbers in all.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 15000; ++i)
                clipboard += QString::number(13000000000LL + i) + QStringLiteral("\r\n");
        }
        clipboard += QString::fromUtf8("请联系13800138000");
        NumberTool tool;
        tool.workList = {"old"};
        ScriptedDialogs dialogs;
        dialogs.clipboard = clipboard;
        QList<QStringList> queued;
        // The callback is called once with the whole de-duplicated list.
        QVERIFY(RunClipboardPipeline(tool, dialogs, [&](const QStringList& n) { queued << n; }));
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().size(), 15001);
        QCOMPARE(queued.first().first(), "13000000000");
        // String order puts 13000000000 first and 13800138000 after 13000014999, so the number
        // from the sentence comes last.
        QCOMPARE(queued.first().last(), "13800138000");
        QVERIFY(std::is_sorted(queued.first().begin(), queued.first().end()));
        // The list handed over is taken out of resultList.
        QVERIFY(tool.resultList.isEmpty());
        QCOMPARE(tool.workList.size(), 15001); // "清空" dropped "old"
    }

    void clipboardPipelineWithoutText()
    {
        NumberTool tool;
        ScriptedDialogs dialogs;
        bool called = false;
        // Without text the pipeline returns false before reaching the callback and asks the user
        // to copy numbers.
        QVERIFY(!RunClipboardPipeline(tool, dialogs, [&](const QStringList&) { called = true; }));
        QVERIFY(!called);
        QCOMPARE(dialogs.infos, QStringList{QString::fromUtf8("你没有复制手机号码，请复制！")});
    }

    void removeDuplicates_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("result");
        // The result is sorted as strings, so "10" comes before "2".
        QTest::newRow("2, 10, 2") << QStringList{"2", "10", "2"} << QStringList{"10", "2"};
        QTest::newRow("case ignored, first kept")
            << QStringList{"b", "Abc", "ABC", "a", "abc"} << QStringList{"a", "Abc", "b"};
        // Several empty lines become one, sorted first.
        QTest::newRow("empty lines collapse") << QStringList{"", "1", ""} << QStringList{"", "1"};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }
    void removeDuplicates()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, result);
        NumberTool tool;
        tool.workList = lines;
        tool.RemoveDuplicates();
        QCOMPARE(tool.workList, result);
    }

    void collectRepeated()
    {
        NumberTool tool;
        tool.workList = {"5", "3", "5", "4", "5", "3", "6"};
        tool.resultList = {"old"};
        // Each occurrence after a line's first goes to resultList in order: the 5 at index 2, the
        // 5 at index 4, then the 3 at index 5. The old content is replaced and workList is
        // untouched.
        tool.CollectRepeated();
        QCOMPARE(tool.resultList, QStringList({"5", "5", "3"}));
        QCOMPARE(tool.workList, QStringList({"5", "3", "5", "4", "5", "3", "6"}));
    }

    void keepNotRepeated()
    {
        NumberTool tool;
        tool.workList = {"A1", "2"};
        tool.resultList = {"3", "a1", "2", "4", "3"};
        ScriptedDialogs dialogs;
        // Lines also in workList are removed from resultList ignoring case, so a1 goes with A1; a
        // line that stays and appears twice is kept twice.
        tool.KeepNotRepeated(dialogs);
        QCOMPARE(tool.resultList, QStringList({"3", "4", "3"}));
        QCOMPARE(dialogs.infos, QStringList{QString::fromUtf8("完成")});
    }

    void copyBetweenLists()
    {
        NumberTool tool;
        tool.workList = {"1"};
        tool.resultList = {"2", "3"};
        // Each copy replaces the target list outright.
        tool.CopyToWork();
        QCOMPARE(tool.workList, QStringList({"2", "3"}));
        tool.workList = {"4"};
        tool.CopyToResult();
        QCOMPARE(tool.resultList, QStringList{"4"});
        // The hint reports the line count.
        QCOMPARE(NumberTool::LineCountHint(tool.resultList), QString::fromUtf8("1行"));
    }

    void carriers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<NumberTool::Carrier>("carrier");
        QTest::addColumn<bool>("taken");
        // Telecom matches the four- and five-digit prefixes in TelecomLongPrefixes: 1700 and 17401
        // are listed, 17409 is not.
        QTest::newRow("Telecom 1700") << "17001234567" << NumberTool::Carrier::Telecom << true;
        QTest::newRow("Telecom 17401") << "17401234567" << NumberTool::Carrier::Telecom << true;
        QTest::newRow("Telecom not 17409") << "17409234567" << NumberTool::Carrier::Telecom << false;
        // A prefix can belong to more than one carrier, so the same number is taken by both
        // filters.
        QTest::newRow("155 is Mobile") << "15512345678" << NumberTool::Carrier::Mobile << true;
        QTest::newRow("155 is Unicom too") << "15512345678" << NumberTool::Carrier::Unicom << true;
        QTest::newRow("1705 is Mobile") << "17051234567" << NumberTool::Carrier::Mobile << true;
        QTest::newRow("1705 is non-Mobile too")
            << "17051234567" << NumberTool::Carrier::NonMobile << true;
        QTest::newRow("138 is not non-Mobile")
            << "13812345678" << NumberTool::Carrier::NonMobile << false;
        QTest::newRow("PHS is not non-Mobile")
            << "07551234567" << NumberTool::Carrier::NonMobile << false;
        QTest::newRow("130 is Unicom") << "13012345678" << NumberTool::Carrier::Unicom << true;
        QTest::newRow("130 is not Mobile") << "13012345678" << NumberTool::Carrier::Mobile << false;
        // A number beginning with 0 counts as PHS at 11 characters but not at 9.
        QTest::newRow("PHS 11 characters") << "07551234567" << NumberTool::Carrier::Phs << true;
        QTest::newRow("PHS 9 characters is too short")
            << "075512345" << NumberTool::Carrier::Phs << false;
        QTest::newRow("13 characters is too long")
            << "8613812345678" << NumberTool::Carrier::NonMobile << false;
    }
    void carriers()
    {
        QFETCH(QString, number);
        QFETCH(NumberTool::Carrier, carrier);
        QFETCH(bool, taken);
        NumberTool tool;
        // The padding shows that lines are trimmed before matching and stored trimmed; x never
        // matches, and workList keeps both lines, so extraction copies rather than moves.
        tool.workList = {QStringLiteral("  ") + number + QStringLiteral("\t"), "x"};
        tool.resultList = {"old"};
        tool.ExtractByCarrier(carrier);
        QCOMPARE(tool.resultList, taken ? QStringList{number} : QStringList{});
        QCOMPARE(tool.workList.size(), 2);
    }

    void carrierDuplicatesStay()
    {
        NumberTool tool;
        // Extraction does not remove duplicates.
        tool.workList = {"13812345678", "13812345678"};
        tool.ExtractByCarrier(NumberTool::Carrier::Mobile);
        QCOMPARE(tool.resultList.size(), 2);
    }

    void prefixListsAsGiven()
    {
        // Compared character for character, including the repeated 183 and the trailing separator,
        // so any edit to the lists fails here.
        QCOMPARE(NumberTool::MobilePrefixes(),
                 "134;135;136;137;138;139;147;148;150;151;152;157;158;159;155;172;178;182;183;183;"
                 "184;187;188;195;197;198;");
        QCOMPARE(NumberTool::TelecomLongPrefixes(),
                 "1700;1701;1702;17400;17401;17402;17403;17404;17405;");
    }

    void cutSpans_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("result");
        // searchText is the start marker and replaceText the end marker; each span is removed
        // together with both markers.
        QTest::newRow("parentheses")
            << QStringList{"13800138000(张三)", "(x)13912345678(y)"} << "(" << ")"
            << QStringList{"13800138000", "13912345678"};
        // Without an end marker nothing is cut.
        QTest::newRow("end marker missing") << QStringList{"a(b", "c"} << "(" << "]"
                                            << QStringList{"a(b", "c"};
        // Lines are joined before cutting, so a span across two lines leaves one line, ad.
        QTest::newRow("span over two lines") << QStringList{"a<b", "c>d"} << "<" << ">"
                                             << QStringList{"ad"};
        // Cutting abXc from aabXcbYc leaves abYc, and its new ab…c span is cut too, which leaves
        // an empty line.
        QTest::newRow("new marker formed across the cut")
            << QStringList{"aabXcbYc"} << "ab" << "c" << QStringList{""};
        // An empty start marker leaves the list unchanged.
        QTest::newRow("empty marker") << QStringList{"a(b)"} << "" << ")" << QStringList{"a(b)"};
    }
    void cutSpans()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, result);
        NumberTool tool;
        tool.workList = lines;
        tool.searchText = start;
        tool.replaceText = end;
        tool.CutSpans();
        QCOMPARE(tool.workList, result);
    }

    void replace()
    {
        NumberTool tool;
        tool.workList = {"13800138000,13912345678,", "A,a"};
        // searchText was never set, yet commas are replaced, so the tool starts with a comma as
        // its search text.
        tool.replaceText = ";";
        tool.Replace();
        QCOMPARE(tool.workList, QStringList({"13800138000;13912345678;", "A;a"}));
        tool.searchText = ";";
        // Each match becomes a line break, and the trailing ; yields an empty line, giving five
        // lines.
        tool.replaceWithLineBreak = true;
        tool.Replace();
        QCOMPARE(tool.workList, QStringList({"13800138000", "13912345678", "", "A", "a"}));
        tool.searchText = "a";
        tool.replaceWithLineBreak = false;
        tool.replaceText = "b";
        tool.Replace(); // case-sensitive
        QCOMPARE(tool.workList.last(), "b");
        QCOMPARE(tool.workList.at(3), "A");
        tool.searchText.clear();
        // Empty search text changes nothing.
        tool.Replace();
        QCOMPARE(tool.workList.size(), 5);
    }

    void blankLinesAndTrimming()
    {
        NumberTool tool;
        tool.workList = {" 1 2 ", "", " \t", "3"};
        // Only empty and whitespace-only lines go; other lines keep their blanks until TrimLines,
        // which trims only the ends.
        tool.RemoveBlankLines();
        QCOMPARE(tool.workList, QStringList({" 1 2 ", "3"}));
        tool.TrimLines();
        QCOMPARE(tool.workList, QStringList({"1 2", "3"}));
        tool.Clear();
        QVERIFY(tool.workList.isEmpty());
    }

    void addToSend_data()
    {
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("queued");
        // True means the tool can close; blank lines are skipped and valid numbers reach the
        // callback.
        QTest::newRow("blank line ignored")
            << QStringList{"13800138000", "", "075512345678"} << true
            << QStringList{"13800138000", "075512345678"};
        // A blank inside a line or a letter refuses everything: nothing is queued, resultList is
        // kept, and one warning is shown.
        QTest::newRow("blank inside a number")
            << QStringList{"13800138000", "139 12345678"} << false << QStringList{};
        QTest::newRow("letters") << QStringList{"1380013800a"} << false << QStringList{};
        // All-digit lines of a wrong length are dropped silently: 10 digits pass, 9 and 13 do not.
        QTest::newRow("wrong lengths dropped")
            << QStringList{"123456789", "1234567890", "1234567890123"} << true
            << QStringList{"1234567890"};
        // Blanks at either end are trimmed before the check.
        QTest::newRow("blanks at the very ends") << QStringList{" 13800138000", "13912345678 "}
                                                 << true
                                                 << QStringList{"13800138000", "13912345678"};
    }
    void addToSend()
    {
        QFETCH(QStringList, result);
        QFETCH(bool, closes);
        QFETCH(QStringList, queued);
        NumberTool tool;
        tool.resultList = result;
        ScriptedDialogs dialogs;
        QStringList got;
        QCOMPARE(tool.AddToSend(dialogs, [&](const QStringList& n) { got += n; }), closes);
        QCOMPARE(got, queued);
        if (closes) {
            QVERIFY(tool.resultList.isEmpty());
            QVERIFY(dialogs.warns.isEmpty());
        } else {
            QCOMPARE(tool.resultList, result);
            QCOMPARE(dialogs.warnTexts(), QStringList{QString::fromUtf8("有非数字字符!")});
        }
    }

    void resultListIsEmptiedEvenWhenQueueingThrows()
    {
        NumberTool tool;
        tool.resultList = {"13800138000"};
        ScriptedDialogs dialogs;
        bool threw = false;
        try {
            // resultList ends up empty even though the callback throws and the exception reaches
            // the caller.
            tool.AddToSend(dialogs, [](const QStringList&) { throw std::runtime_error("db"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(tool.resultList.isEmpty());
    }

    void saveAndLoad()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Mobile.txt");
        NumberTool tool;
        tool.workList = {"13800138000", QString::fromUtf8("张三 13912345678")};
        // Lines are written with CR LF endings and Chinese text in GBK.
        QVERIFY(tool.SaveWorkList(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("13800138000\r\n") + GbkBytes(QString::fromUtf8("张三 13912345678"))
                                  + QByteArray("\r\n"));
        NumberTool other;
        other.workList = {"x"};
        // Loading replaces the existing line.
        QVERIFY(other.LoadWorkList(path));
        QCOMPARE(other.workList, tool.workList);
        QString error;
        // A missing file returns false with an error text and leaves workList alone.
        QVERIFY(!other.LoadWorkList(dir.filePath("missing.txt"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(other.workList, tool.workList);
        // Saving does not create missing folders.
        QVERIFY(!tool.SaveWorkList(dir.filePath("no/such/folder/x.txt"), &error));
    }
};

VELMORA_TEST(TestNumberTool)
#include "tst_NumberTool.moc"
