/*
 * Tests small shared helpers with data-driven QTest cases. These cover SplitList's quoting and
 * delimiter rules, IsAllDigits, GBK byte length and text-file decoding, and FileVersion reading a
 * version marker out of a binary file. They also cover ResolveDataFolder's choice between a
 * command-line folder, VELMORA_HOME and the program folder, and the start values of the shared
 * AppState. The two slots that touch process-wide state, the environment and AppState, set or
 * reset it themselves.
 */
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/base/DataFolder.h"
#include "core/base/FileVersion.h"
#include "core/base/GbkText.h"
#include "core/base/SplitList.h"
#include "core/base/TrimControl.h"

#include <QTemporaryDir>
#include <QTest>

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void splitList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("delimiter");
        QTest::addColumn<QStringList>("items");
        // Empty items between delimiters and after a final delimiter are kept, while the blank
        // after 'a;' is skipped, so this text gives five items.
        QTest::newRow("empty items and final delimiter")
            << "a; b;;c;" << QChar(';') << QStringList{"a", "b", "", "c", ""};
        // An unquoted blank ends an item just like the delimiter does.
        QTest::newRow("blank splits an item") << "x y;z" << QChar(';') << QStringList{"x", "y", "z"};
        QTest::newRow("leading blanks skipped") << "   8080;9090" << QChar(';')
                                                << QStringList{"8080", "9090"};
        // Inside double quotes, blanks are kept and a doubled quote stands for one quote
        // character.
        QTest::newRow("quoted item keeps blanks and doubled quotes")
            << "\"a b\";\"say \"\"hi\"\"\";c" << QChar(';')
            << QStringList{"a b", "say \"hi\"", "c"};
        // With '|' as the delimiter, ';' is ordinary item text.
        QTest::newRow("pipe lists keep ';' inside items")
            << "70;58|60;50" << QChar('|') << QStringList{"70;58", "60;50"};
        QTest::newRow("separator list") << ";|,|;" << QChar('|') << QStringList{";", ",", ";"};
        // Text made only of blanks gives no items, not one empty item.
        QTest::newRow("nothing") << "  " << QChar(';') << QStringList{};
    }
    void splitList()
    {
        QFETCH(QString, text);
        QFETCH(QChar, delimiter);
        QFETCH(QStringList, items);
        QCOMPARE(SplitList(text, delimiter), items);
    }

    void isAllDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("digits");
        // Blanks around the digits are ignored, but a blank between digits fails; empty and
        // all-blank text both count as digits.
        QTest::newRow("surrounded by spaces") << " 123 " << true;
        QTest::newRow("letter after digits") << "12a" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("only blanks") << "   " << true;
        QTest::newRow("inner blank") << "12 3" << false;
        // Only ASCII digits count, so full-width digits and a leading sign give false.
        QTest::newRow("full-width digit") << QString::fromUtf8("１２") << false;
        QTest::newRow("sign") << "-12" << false;
    }
    void isAllDigits()
    {
        QFETCH(QString, text);
        QFETCH(bool, digits);
        QCOMPARE(IsAllDigits(text), digits);
    }

    void gbkLengthCountsChineseTwice()
    {
        QCOMPARE(GbkLength(QStringLiteral("abc")), 3);
        // Each Chinese character counts two and 'a' counts one: 2*2+1 = 5.
        QCOMPARE(GbkLength(QString::fromUtf8("你好a")), 5);
    }

    void decodesGbkAndUtf8Files()
    {
        const QString text = QString::fromUtf8("服务器=短信");
        QCOMPARE(DecodeTextFile(GbkBytes(text)), text);
        QCOMPARE(DecodeTextFile(text.toUtf8()), text);
        // The same text must come back from GBK bytes, from UTF-8, and from UTF-8 with a
        // byte-order mark, which must not appear in the result.
        QCOMPARE(DecodeTextFile("\xEF\xBB\xBF" + text.toUtf8()), text);
        QCOMPARE(DecodeTextFile("plain ascii"), QStringLiteral("plain ascii"));
    }

    void fileVersionOfMarkedFile()
    {
        QTemporaryDir dir;
        const QString marked = dir.filePath("Update.exe");
        QFile f(marked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The marker is put together at run time, so this test program does not carry it.
        const QByteArray marker = QByteArray("Velmora") + "FileVersion=";
        f.write(QByteArray(1000, 'x') + marker + QByteArray("\0", 1) + marker + "2.1.0.15"
                + QByteArray("\0", 1) + QByteArray(100, 'y'));
        f.close();
        FileVersionInfo v = FileVersion(marked);
        QCOMPARE(v.major, 2);
        QCOMPARE(v.minor, 1);
        QCOMPARE(v.release, 0);
        QCOMPARE(v.build, 15);
        QCOMPARE(v.text, QStringLiteral("2.1.0.15"));
    }

    void fileVersionWithoutVersion()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.bin");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no version here");
        f.close();
        // A file without the marker and a path that does not exist both give an all-zero version
        // with empty text, not an error.
        for (const QString& path : {plain, dir.filePath("missing.exe")}) {
            FileVersionInfo v = FileVersion(path);
            QCOMPARE(v.major + v.minor + v.release + v.build, 0);
            QVERIFY(v.text.isEmpty());
        }
    }

    void runningProgramReportsBuildVersion()
    {
        // The test binary must carry the same version text as BuildFileVersion, in four
        // dot-separated parts.
        const FileVersionInfo own = FileVersion(QCoreApplication::applicationFilePath());
        QCOMPARE(own.text, BuildFileVersion().text);
        QCOMPARE(own.text.count(QLatin1Char('.')), 3);
    }

    void dataFolder()
    {
        // A --data-dir argument, either separate or joined with '=', wins over VELMORA_HOME, which
        // wins over the program folder. Every result ends with '/'.
        qunsetenv("VELMORA_HOME");
        QCOMPARE(ResolveDataFolder({"velmora"}, "/opt/velmora"), QStringLiteral("/opt/velmora/"));
        QCOMPARE(ResolveDataFolder({"velmora", "--data-dir", "/tmp/d"}, "/opt/velmora"),
                 QStringLiteral("/tmp/d/"));
        qputenv("VELMORA_HOME", "/srv/home");
        QCOMPARE(ResolveDataFolder({"velmora"}, "/opt/velmora"), QStringLiteral("/srv/home/"));
        QCOMPARE(ResolveDataFolder({"velmora", "--data-dir=/tmp/e"}, "/opt/velmora"),
                 QStringLiteral("/tmp/e/"));
        // The variable is unset again so later tests see no leftover VELMORA_HOME.
        qunsetenv("VELMORA_HOME");
    }

    void appStateStartValues()
    {
        // Resetting first keeps values changed by earlier tests from leaking in.
        ResetAppState();
        const AppState& s = TheAppState();
        QCOMPARE(s.dbFileName, QStringLiteral("Data.mdb"));
        QCOMPARE(s.passwordKey, QStringLiteral("kestal"));
        QCOMPARE(s.balance, 70);
        QCOMPARE(s.maxPhsChars, 58);
        QCOMPARE(s.maxTimelyDays, 0);
        QCOMPARE(s.contactGroupId, 1);
        QCOMPARE(s.numberSeparator, QChar(';'));
        // There are 78 names: A to Z, then AA to AZ and BA to BZ, so index 26 is the first
        // two-letter name.
        QCOMPARE(s.columnLetters.size(), 78);
        QCOMPARE(s.columnLetters.first(), QStringLiteral("A"));
        QCOMPARE(s.columnLetters.at(26), QStringLiteral("AA"));
        QCOMPARE(s.columnLetters.last(), QStringLiteral("BZ"));
    }
};

VELMORA_TEST(TestHelpers)
#include "tst_SplitListAndTrim.moc"
