// velmora-cli as a user runs it: the built program against the loopback simulator, with a data
// folder of its own (config.ini, the databases), standard input not a terminal.

#include "TestRegistry.h"

#include "GatewaySim.h"

#include "core/base/GbkText.h"
#include "core/base/PasswordScramble.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/base/ConfigIni.h"
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kUser = QStringLiteral("demo");
const QString kPassword = QStringLiteral("Velmora2026");
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");
// The simulator's signature for every account, appended by the send run.
const QString kSent = kText + QStringLiteral("Velmora");

QString Cli()
{
#ifdef VELMORA_CLI
    return QStringLiteral(VELMORA_CLI);
#else
    return QString();
#endif
}

QString Data(const char* name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromUtf8(name);
}

QStringList Numbers(int n, qint64 first = 0)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString::number(13900000000LL + first + i);
    return list;
}

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class VelmoraCliTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sendsATextFileWithTheSavedAccount();
    void sendsASpreadsheetWithTheGivenAccount();
    void timedSend();
    void repeatWithoutTerminalIsNotSent();
    void questionsWithoutTerminalCountAsNo();
    void balanceStopExitsNonZero();
    void balance();
    void wrongPasswordEndsBeforeAnything();
    void configReadsAndWritesKeys();
    void setupErrors_data();
    void setupErrors();

private:
    void writeConfig(bool savedPassword, int kind = 3);
    QString writeFile(const QString& name, const QByteArray& bytes);
    CliRun run(const QStringList& args);
    QList<QJsonObject> sendRequests() const;
    // (MobileNumber, Content, SendFlag) of every SendedMsg row.
    QList<QStringList> sendedRows();

    GatewaySim m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dataDir;
};

void VelmoraCliTest::initTestCase()
{
    QVERIFY2(!Cli().isEmpty() && QFile::exists(Cli()), "velmora-cli is not built");
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void VelmoraCliTest::init()
{
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.setAccount(kUser, kPassword, 100000, QStringLiteral("Velmora")));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dataDir = m_dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(m_dataDir));
    // An empty segment database: the command line looks up no cities, and building the real
    // one is not what these tests are about.
    QFile segments(m_dataDir + QStringLiteral("/myid.dll"));
    QVERIFY(segments.open(QIODevice::WriteOnly));
    segments.close();
    writeConfig(true);
}

void VelmoraCliTest::cleanup()
{
    m_dir.reset();
}

void VelmoraCliTest::cleanupTestCase()
{
    m_sim.stop();
}

void VelmoraCliTest::writeConfig(bool savedPassword, int kind)
{
    const QString scrambled =
        savedPassword ? ScramblePassword(kPassword, QStringLiteral("kestal")) : QString();
    const QString ini = QStringLiteral("[SysInfo]\r\nSaveUserInfo=Y\r\nUserID=%1\r\nPassword=%2\r\n"
                                       "\r\n[Sms]\r\nServer=127.0.0.1\r\nport=%3\r\nType=%4\r\n"
                                       "LiChar=;\r\nSendCount=100\r\nCharCount=70;58\r\nindex=0\r\n"
                                       "maxTimelyDay=30\r\n")
                            .arg(kUser, scrambled)
                            .arg(m_sim.port())
                            .arg(kind);
    QFile f(m_dataDir + QStringLiteral("/config.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(GbkBytes(ini));
}

QString VelmoraCliTest::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

CliRun VelmoraCliTest::run(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMORA_HOME"));
    p.setProcessEnvironment(env);
    p.start(Cli(), QStringList{QStringLiteral("--data-dir"), m_dataDir} + args);
    CliRun r;
    if (!p.waitForStarted(10000))
        return r;
    p.closeWriteChannel(); // standard input is a pipe at its end: nobody to ask
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QList<QJsonObject> VelmoraCliTest::sendRequests() const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : m_sim.requests()) {
        if (r.value(QStringLiteral("path")).toString() == QLatin1String("/msgsend.do"))
            out << r;
    }
    return out;
}

QList<QStringList> VelmoraCliTest::sendedRows()
{
    QList<QStringList> rows;
    const QString name = QStringLiteral("cliCheck");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The database is created as "data.mdb" when the configured "Data.mdb" is missing.
        db.setDatabaseName(m_dataDir + QStringLiteral("/data.mdb"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select MobileNumber, Content, SendFlag from SendedMsg order by ID"));
            while (q.next())
                rows << QStringList{q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString()};
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void VelmoraCliTest::sendsATextFileWithTheSavedAccount()
{
    // 250 numbers with a title line, a duplicate, an 86 prefix and a line that is no number.
    QStringList lines{QStringLiteral("号码")};
    lines += Numbers(250);
    lines << QStringLiteral("13900000005") << QStringLiteral("8613900000250")
          << QStringLiteral("备注");
    const QString numbers = writeFile("numbers.txt", GbkBytes(lines.join("\r\n") + "\r\n"));
    QFile config(m_dataDir + QStringLiteral("/config.ini"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray configBefore = config.readAll();
    config.close();

    const CliRun r = run({"send", "--numbers", numbers, "--text", kText});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("发送成功3组 共有251个")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QStringLiteral("进度 3/3 组")), qPrintable(r.err));

    const QList<QJsonObject> requests = sendRequests();
    QCOMPARE(requests.size(), 3);
    const QStringList expected = Numbers(251);
    const QJsonObject params = requests.first().value("params").toObject();
    QCOMPARE(params.value("Mobiles").toString(), expected.mid(0, 100).join(';'));
    QCOMPARE(params.value("Content").toString(), kSent);
    const QList<QStringList> rows = sendedRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2), (QStringList{expected.mid(200).join(';'), kSent, "51"}));

    // The saved login is left as it was.
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), configBefore);
}

void VelmoraCliTest::sendsASpreadsheetWithTheGivenAccount()
{
    writeConfig(false);
    const CliRun r = run({"send", "--user", kUser, "--password", kPassword, "--numbers",
                          Data("recipients.xlsx"), "--text", kText, "--yes"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The mobile numbers of every cell (a remark and 86 in front fall away, a repeat goes
    // once, a 10-digit value is no number), then the PHS number in a row of its own.
    const QList<QJsonObject> requests = sendRequests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).value("params").toObject().value("Mobiles").toString(),
             QStringLiteral("13800138000;13912345678;15555555555;18612345678;13700000000;"
                            "13600000000;13500000000"));
    QCOMPARE(requests.at(1).value("params").toObject().value("Mobiles").toString(),
             QStringLiteral("075512345678"));
    QVERIFY2(r.out.contains(QStringLiteral("发送成功2组 共有8个")), qPrintable(r.out));
    QCOMPARE(sendedRows().size(), 2);
}

void VelmoraCliTest::timedSend()
{
    const QString numbers = writeFile("numbers.txt", Numbers(3).join("\n").toLatin1());
    const QString at = QDateTime::currentDateTime().addDays(2).toString("yyyy-MM-dd 08:30:00");
    CliRun r = run({"send", "--numbers", numbers, "--text", kText, "--at", at});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sendRequests().size(), 1);
    QCOMPARE(sendRequests().first().value("params").toObject().value("SetTime").toString(), at);

    const QString tooFar = QDateTime::currentDateTime().addDays(31).toString("yyyy-MM-dd hh:mm:ss");
    r = run({"send", "--numbers", numbers, "--text", kText, "--at", tooFar});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains(QStringLiteral("定时发送设置的日期超过了最大值30天")), qPrintable(r.out));
    QCOMPARE(sendRequests().size(), 1);
}

void VelmoraCliTest::repeatWithoutTerminalIsNotSent()
{
    const QString numbers = writeFile("numbers.txt", Numbers(150).join("\n").toLatin1());
    CliRun r = run({"send", "--numbers", numbers, "--text", kText});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sendRequests().size(), 2);

    // The same again: asked, nobody at a terminal to say yes, so nothing goes out.
    r = run({"send", "--numbers", numbers, "--text", kText});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out.count(QStringLiteral("同样的手机和内容今天已经发过了1一次，\n你是否要重复发?")), 2);
    QVERIFY2(r.out.contains(QStringLiteral("没有重复发送: 2组")), qPrintable(r.out));
    QCOMPARE(sendRequests().size(), 2);

    // --yes answers the question.
    r = run({"send", "--numbers", numbers, "--text", kText, "--yes"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sendRequests().size(), 4);
    QCOMPARE(sendedRows().size(), 4);
}

void VelmoraCliTest::questionsWithoutTerminalCountAsNo()
{
    // 100 characters on an account of 300 with single messages of 70: the multi-part question.
    const QString numbers = writeFile("numbers.txt", Numbers(3).join("\n").toLatin1());
    const QString text = QString(100, QChar(0x4F60));
    const QString textFile = writeFile("text.txt", text.toUtf8() + "\n");
    CliRun r = run({"send", "--numbers", numbers, "--text-file", textFile});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains(QStringLiteral("内容超过70字,将分2条发出去!!!")), qPrintable(r.out));
    QVERIFY(sendRequests().isEmpty());

    r = run({"send", "--numbers", numbers, "--text-file", textFile, "--yes"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sendRequests().first().value("params").toObject().value("Content").toString(),
             text + QStringLiteral("Velmora"));
}

void VelmoraCliTest::balanceStopExitsNonZero()
{
    QVERIFY(m_sim.setAccount(QStringLiteral("poor"), QStringLiteral("Poor20260"), 150));
    const QString numbers = writeFile("numbers.txt", Numbers(300).join("\n").toLatin1());
    const CliRun r = run({"send", "--user", "poor", "--password", "Poor20260", "--numbers",
                          numbers, "--text", kText});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains(QStringLiteral("余额不足!")), qPrintable(r.out));
    QVERIFY(r.out.contains(QStringLiteral("发送成功1组 共有100个")));
    QVERIFY(r.out.contains(QStringLiteral("未发出: 第2组 100个号码 未发送")));
    QCOMPARE(sendRequests().size(), 2);
    QCOMPARE(sendedRows().size(), 1);
}

void VelmoraCliTest::balance()
{
    const CliRun r = run({"balance"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("目前您帐户的余额为：100000条")), qPrintable(r.out));
}

void VelmoraCliTest::configReadsAndWritesKeys()
{
    // Written as the program writes config.ini, and read back as it reads it.
    QCOMPARE(run({"config", "Sms", "SoftName", QString::fromUtf8("短信通")}).exitCode, 0);
    QCOMPARE(ConfigIni(m_dataDir + "/config.ini").ReadString("Sms", "SoftName", ""),
             QString::fromUtf8("短信通"));
    const CliRun read = run({"config", "sms", "softname"});
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.out.trimmed(), QString::fromUtf8("短信通"));
    // --if-missing keeps a key the file has and adds one it lacks.
    QCOMPARE(run({"config", "Sms", "SoftName", "Other", "--if-missing"}).exitCode, 0);
    QCOMPARE(run({"config", "Sms", "QQ", "800044111", "--if-missing"}).exitCode, 0);
    ConfigIni ini(m_dataDir + "/config.ini");
    QCOMPARE(ini.ReadString("Sms", "SoftName", ""), QString::fromUtf8("短信通"));
    QCOMPARE(ini.ReadString("Sms", "QQ", ""), QStringLiteral("800044111"));
    QCOMPARE(run({"config", "Sms"}).exitCode, 2);
}

void VelmoraCliTest::wrongPasswordEndsBeforeAnything()
{
    const QString numbers = writeFile("numbers.txt", Numbers(3).join("\n").toLatin1());
    const CliRun r = run({"send", "--user", kUser, "--password", "wrong-one", "--numbers",
                          numbers, "--text", kText});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(QStringLiteral("用户名及密码验证失败!")), qPrintable(r.out));
    QVERIFY(sendRequests().isEmpty());
    QVERIFY(!QFile::exists(m_dataDir + QStringLiteral("/data.mdb")));
}

void VelmoraCliTest::setupErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no command") << QStringList{} << "缺少命令";
    QTest::newRow("no numbers") << QStringList{"send", "--text", kText} << "--numbers";
    QTest::newRow("no text") << QStringList{"send", "--numbers", "@numbers"} << "--text";
    QTest::newRow("two texts") << QStringList{"send", "--numbers", "@numbers", "--text", kText,
                                              "--text-file", "@numbers"}
                               << "--text";
    QTest::newRow("unknown option") << QStringList{"send", "--numbers", "@numbers", "--txt", kText}
                                    << "--txt";
    QTest::newRow("missing file") << QStringList{"send", "--numbers", "@numbers", "/nonexistent/x.txt",
                                                 "--text", kText}
                                  << "/nonexistent/x.txt";
    QTest::newRow("no number in the file") << QStringList{"send", "--numbers", "@empty", "--text", kText}
                                           << "没有手机号码";
    QTest::newRow("bad schedule") << QStringList{"send", "--numbers", "@numbers", "--text", kText,
                                                 "--at", "2026-13-01 08:00:00"}
                                  << "--at";
    QTest::newRow("text over the account's maximum")
        << QStringList{"send", "--numbers", "@numbers", "--text", QString(301, QChar('x'))}
        << "内容超过300个字";
    QTest::newRow("text over the maximum with the signature")
        << QStringList{"send", "--numbers", "@numbers", "--text", QString(296, QChar('x'))}
        << "内容超过300个字";
    QTest::newRow("damaged workbook, reported by the reader")
        << QStringList{"send", "--numbers", "@damaged", "--text", kText} << "damaged.xlsx";
    QTest::newRow("message file with a character cut")
        << QStringList{"send", "--numbers", "@numbers", "--text-file", "@cut"} << "cut.txt";
}

void VelmoraCliTest::setupErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const QString numbers = writeFile("numbers.txt", "13900000000\n");
    const QString empty = writeFile("empty.txt", "no numbers here\n");
    // A zip package cut short; its raw bytes hold a number.
    const QString damaged = writeFile("damaged.xlsx",
                                      "PK\x03\x04"
                                      "\x14\x01\x02\x03"
                                      " 13900000000 \n");
    // "您好，账单已出" in UTF-8 with the last character's final byte missing.
    const QString cut =
        writeFile("cut.txt", QString::fromUtf8("您好，账单已出").toUtf8().chopped(1));
    args.replaceInStrings(QStringLiteral("@numbers"), numbers);
    args.replaceInStrings(QStringLiteral("@empty"), empty);
    args.replaceInStrings(QStringLiteral("@damaged"), damaged);
    args.replaceInStrings(QStringLiteral("@cut"), cut);
    const CliRun r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(sendRequests().isEmpty());
}

VELMORA_TEST(VelmoraCliTest)
#include "tst_VelmoraCli.moc"
