/*
 * These tests cover reading and writing INI files through ConfigIni. Reading a missing file
 * returns the defaults and does not create it; integers, booleans, case-insensitive names,
 * trimming, and GBK or UTF-8 content are each checked in turn. Writing keeps comments and foreign
 * lines, puts new keys at the end of their section and new sections at the end of the file, and
 * saves GB18030 with CR LF endings. When a saved text could also be read as UTF-8, the file gets a
 * UTF-8 byte-order mark instead, and a write that fails leaves the old file and no leftovers.
 */
#include "TestRegistry.h"

#include "core/base/ConfigIni.h"
#include "core/base/GbkText.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Writes exact bytes, so tests can lay down GBK, UTF-8 and mixed line endings as they are.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A missing or unreadable file gives an empty array.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestConfigIni : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("config.ini"); }

private slots:
    // Each test starts without the file, so the tests cannot see each other's writes.
    void init() { QFile::remove(path()); }

    void missingFileGivesDefaults()
    {
        ConfigIni ini(path());
        QCOMPARE(ini.ReadString("Sms", "port", "8080;8080;8080"), QStringLiteral("8080;8080;8080"));
        QCOMPARE(ini.ReadInteger("Sms", "index", 1), 1);
        QCOMPARE(ini.ReadBool("SysInfo", "BasicAuthentication", true), true);
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(path()));
    }

    void integers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "7" << 7;
        QTest::newRow("negative") << "-2" << -2;
        QTest::newRow("hex") << "0x1F" << 31;
        QTest::newRow("hex upper X") << "0X10" << 16;
        // A value that is not a whole number, such as letters, trailing characters or nothing at
        // all, gives the default 3; blanks around a number are ignored, and hex is accepted with
        // either "0x" or "0X".
        QTest::newRow("letters") << "abc" << 3;
        QTest::newRow("trailing junk") << "12px" << 3;
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("blanks around") << "  9 " << 9;
    }
    void integers()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        WriteFile(path(), "[Sms]\r\nmaxTimelyDay=" + value.toLatin1() + "\r\n");
        QCOMPARE(ConfigIni(path()).ReadInteger("Sms", "maxTimelyDay", 3), expected);
    }

    void booleans()
    {
        // The value 2 reads as true, so any nonzero number counts as true, not only 1.
        WriteFile(path(), "[SysInfo]\nProxy=1\nProxyUP=0\nBasicAuthentication=2\nBad=yes\n");
        ConfigIni ini(path());
        QVERIFY(ini.ReadBool("SysInfo", "Proxy", false));
        QVERIFY(!ini.ReadBool("SysInfo", "ProxyUP", true));
        QVERIFY(ini.ReadBool("SysInfo", "BasicAuthentication", false));
        QVERIFY(ini.ReadBool("SysInfo", "Bad", true));
    }

    void namesIgnoreCaseAndValuesAreTrimmed()
    {
        // The section and key names match regardless of case, the value loses its surrounding
        // blanks, and the same key in another section is not used.
        WriteFile(path(), "[sms]\n  Server =  a.cn;b.cn  \n[Other]\nServer=wrong\n");
        QCOMPARE(ConfigIni(path()).ReadString("Sms", "server", ""), QStringLiteral("a.cn;b.cn"));
    }

    void readsGbkAndUtf8()
    {
        const QString title = QString::fromUtf8("短信通");
        // The same title as GBK bytes and as UTF-8 bytes must read back identically.
        WriteFile(path(), GbkBytes("[Sms]\r\nSoftName=" + title + "\r\n"));
        QCOMPARE(ConfigIni(path()).ReadString("Sms", "SoftName", ""), title);
        WriteFile(path(), ("[Sms]\nSoftName=" + title + "\n").toUtf8());
        QCOMPARE(ConfigIni(path()).ReadString("Sms", "SoftName", ""), title);
    }

    void writeKeepsOtherLines()
    {
        const QByteArray before = GbkBytes(QString::fromUtf8(
            "; 短信服务器\r\n[SysInfo]\r\nUserID=alice\r\n\r\n[Sms]\r\nServer=a;b\r\n"
            "# note\r\nindex=0\r\n"));
        WriteFile(path(), before);
        ConfigIni ini(path());
        QVERIFY(ini.WriteString("Sms", "index", "2"));
        QVERIFY(ini.WriteString("SysInfo", "Password", "ABCD"));
        QVERIFY(ini.WriteString("Sms", "EmpCatID", "5"));
        QVERIFY(ini.WriteString("New", "Key", QString::fromUtf8("值")));
        const QByteArray after = ReadFile(path());
        // Existing keys are changed in place, new keys go after the last entry of their section
        // before its blank line, a new section is appended after a blank line, and the comment
        // lines survive.
        QCOMPARE(FromGbk(after), QString::fromUtf8(
            "; 短信服务器\r\n[SysInfo]\r\nUserID=alice\r\nPassword=ABCD\r\n\r\n[Sms]\r\n"
            "Server=a;b\r\n# note\r\nindex=2\r\nEmpCatID=5\r\n\r\n[New]\r\nKey=值\r\n"));
        QCOMPARE(ini.ReadString("New", "Key", ""), QString::fromUtf8("值"));
    }

    void writeCreatesFileAndStoresGb18030()
    {
        ConfigIni ini(path());
        QVERIFY(ini.WriteString("Sms", "SoftName", QString::fromUtf8("短信")));
        QVERIFY(ini.WriteBool("SysInfo", "Proxy", true));
        // A new file gets CR LF line endings, a blank line between sections, and true written as
        // 1.
        QCOMPARE(ReadFile(path()), GbkBytes(QString::fromUtf8(
                                       "[Sms]\r\nSoftName=短信\r\n\r\n[SysInfo]\r\nProxy=1\r\n")));
    }

    // Whatever is saved reads back the same, also a text whose GB18030 bytes happen to be valid
    // UTF-8 ("楼" is C2 A5, the UTF-8 of "¥"): such a file is written as UTF-8 with a byte-order
    // mark. Everything else stays GB18030.
    void savedTextsReadBackAsSaved_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("gb18030");
        QTest::newRow("GBK pair that is also UTF-8") << QString::fromUtf8("楼") << false;
        QTest::newRow("several such pairs") << QString::fromUtf8("楼楼 user") << false;
        QTest::newRow("plain Chinese") << QString::fromUtf8("张三") << true;
        QTest::newRow("mixed: one pair that is no UTF-8") << QString::fromUtf8("楼张") << true;
        QTest::newRow("ASCII") << QStringLiteral("demo") << true;
    }
    void savedTextsReadBackAsSaved()
    {
        QFETCH(QString, value);
        QFETCH(bool, gb18030);
        ConfigIni ini(path());
        QVERIFY(ini.WriteString("SysInfo", "UserID", value));
        QVERIFY(ini.WriteString("Sms", "Server", "a;b"));
        QCOMPARE(ini.ReadString("SysInfo", "UserID", ""), value);
        QCOMPARE(ini.ReadString("Sms", "Server", ""), QStringLiteral("a;b"));
        const QByteArray bytes = ReadFile(path());
        // A byte-order mark appears only when GB18030 could not be used; in that case only the
        // read-back above is checked.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), !gb18030);
        if (gb18030)
            QCOMPARE(bytes, GbkBytes("[SysInfo]\r\nUserID=" + value
                                     + "\r\n\r\n[Sms]\r\nServer=a;b\r\n"));
    }

    void failedWriteLeavesFileIntact()
    {
        // A full disk, simulated by a file size limit: the write fails and the old contents stay
        // whole (root ignores folder permissions, but not this limit).
        const QByteArray before = "[Sms]\r\nindex=1\r\n";
        WriteFile(path(), before);
        // The file size limit is lowered to 4096 bytes, below the 20000-character value, so the
        // write runs out of room.
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the test
        // process; both the limit and the handler are restored before any check can return early.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool wrote = ConfigIni(path()).WriteString("Sms", "SoftName", QString(20000, 'x'));
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        QVERIFY(!wrote);
        QCOMPARE(ReadFile(path()), before);
        // Only config.ini remains: a failed write leaves no temporary file behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"config.ini"});
    }
};

VELMORA_TEST(TestConfigIni)
#include "tst_ConfigIni.moc"
