// velmora-cli stoplist as a user runs it: the built program on a data folder of its own.

#include "TestRegistry.h"

#include "CliProcess.h"

#include "core/base/GbkText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Result = testsupport::CliResult;

} // namespace

// Runs the built command-line program as a separate process, with its data folder set to a
// temporary directory of each test's own.
class StopListCliTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before every test function, so each test starts in a new directory with no
        // database; replacing the unique_ptr removes the previous one.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // An empty segment database: nothing here looks up cities.
        QFile segments(m_dir->filePath("myid.dll"));
        QVERIFY(segments.open(QIODevice::WriteOnly));
    }

    void addImportRemoveList()
    {
        // 1380013800 has only ten digits and is reported as no number; 13800138000 and
        // 139-0013-9000 are stored with the reason 投诉.
        Result r = run({"stoplist", "add", "13800138000", "+86 139-0013-9000", "1380013800",
                        "--reason", QStringLiteral("投诉")});
        QCOMPARE(r.exitCode, 0);
        // "+86" and "139-0013-9000" are two words: the first is no number, the second is one.
        QCOMPARE(r.out.trimmed(), QStringLiteral("添加了2个号码，2项不是号码：+86、1380013800"));

        QFile file(m_dir->filePath("numbers.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // GBK with CRLF endings: the title line and the word before 13700137000 are not numbers
        // and 13800138000 is listed already, so one number is added, with the default reason 退订 as
        // the listing below shows.
        file.write(GbkBytes(QStringLiteral("退订名单\r\n13800138000\r\n张三 13700137000\r\n")));
        file.close();
        r = run({"stoplist", "import", file.fileName()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("添加了1个号码，1个已在名单中"));

        r = run({"stoplist", "list"});
        QCOMPARE(r.exitCode, 0);
        // Three entries, one line each, ordered by number: the number, a tab, the reason, a tab
        // and more.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("13700137000\t退订\t")));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("13800138000\t投诉\t")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("13900139000\t投诉\t")));

        // 13600000000 was never added, so one number goes and one is reported as not on the list.
        r = run({"stoplist", "remove", "13800138000", "13600000000"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("移出了1个号码，1个不在名单中"));
        r = run({"stoplist", "list", "--search", "137"});
        // Left are 13700137000 and 13900139000, and the search for 137 matches one of them.
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts).size(), 1);

        const QString exported = m_dir->filePath("out.txt");
        r = run({"stoplist", "export", exported});
        QCOMPARE(r.exitCode, 0);
        QFile back(exported);
        QVERIFY(back.open(QIODevice::ReadOnly));
        // The export is GBK with CRLF endings and holds only number and reason on each line.
        QCOMPARE(FromGbk(back.readAll()),
                 QStringLiteral("13700137000\t退订\r\n13900139000\t投诉\r\n"));
    }

    void importsASheetColumn()
    {
        // The column is given in lower case, f2, and the import is expected to succeed with it.
        const Result r = run({"stoplist", "import",
                              QStringLiteral(VELMORA_TEST_DATA "/recipients.xlsx"), "--column",
                              "f2"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("添加了")), qPrintable(r.out));
        QVERIFY(run({"stoplist", "list", "--search", "13600000000"}).out.contains("13600000000"));
    }

    void mistakesChangeNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList({"stoplist"}) << "stoplist 需要";
        QTest::newRow("unknown action") << QStringList({"stoplist", "purge"}) << "purge";
        QTest::newRow("add without numbers") << QStringList({"stoplist", "add"}) << "参数不对";
        QTest::newRow("missing file")
            << QStringList({"stoplist", "import", "/nonexistent/numbers.txt"}) << "numbers.txt";
        QTest::newRow("bad sheet")
            << QStringList({"stoplist", "import", "x.xlsx", "--sheet", "0"}) << "--sheet";
        QTest::newRow("unknown option")
            << QStringList({"stoplist", "list", "--colour", "red"}) << "--colour";
    }
    void mistakesChangeNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Result r = run(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // No data.mdb afterwards shows that a refused command did not create the database.
        QVERIFY(!QFile::exists(m_dir->filePath("data.mdb")));
    }

private:
    Result run(const QStringList& args)
    {
        // Each run is given a 60000 ms limit.
        return testsupport::RunCli(QStringLiteral(VELMORA_CLI), m_dir->path(), args, 60000);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

VELMORA_TEST(StopListCliTest)
#include "tst_StopListCli.moc"
