// velmora-cli as a user runs it: the built program against the loopback simulator, with a data
// folder of its own (config.ini, the databases), standard input not a terminal.

#include "TestRegistry.h"
#include "SimSession.h"

#include "CliProcess.h"
#include "DatabaseRows.h"
#include "GatewaySim.h"

#include "core/base/GbkText.h"
#include "core/base/PasswordScramble.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "core/base/ConfigIni.h"
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// Sixteen characters: above the minimum that refusalsBeforeTheFirstRequest trips on and well
// within one 70-character message.
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");
// The simulator's signature for every account, appended by the send run.
const QString kSent = kText + QStringLiteral("Velmora");

// Empty when the build defines no VELMORA_CLI; initTestCase then fails the whole case.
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

// n numbers in a row counting from 13900000000 + first: Numbers(3, 5) gives 13900000005,
// 13900000006 and 13900000007.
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
    void stopListCheckAndHoursInASend();
    void questionsWithoutTerminalCountAsNo();
    void balanceStopExitsNonZero();
    void balance();
    void wrongPasswordEndsBeforeAnything();
    void configReadsAndWritesKeys();
    void setupErrors_data();
    void setupErrors();
    void refusalsBeforeTheFirstRequest_data();
    void refusalsBeforeTheFirstRequest();

    void killedSendLeavesNoSilentRequest_data();
    void killedSendLeavesNoSilentRequest();

private:
    void writeConfig(bool savedPassword, int kind = 3);
    QString writeFile(const QString& name, const QByteArray& bytes);
    CliRun run(const QStringList& args);
    QList<QJsonObject> sendRequests() const;
    // (MobileNumber, Content, SendFlag) of every SendedMsg row.
    QList<QStringList> sendedRows();
    // Every row of a statement on the data folder's database, values as texts.
    QList<QStringList> query(const QString& sql);

    GatewaySim m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dataDir;
};

void VelmoraCliTest::initTestCase()
{
    // Both checks come before any test function; when one fails, none of them runs.
    QVERIFY2(!Cli().isEmpty() && QFile::exists(Cli()), "velmora-cli is not built");
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void VelmoraCliTest::init()
{
    // The simulator runs for the whole case; reset and setAccount give each test the demo account
    // again, with a balance of 100000 and the signature Velmora.
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000, QStringLiteral("Velmora")));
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
    // With savedPassword the file holds the scrambled demo password, so runs log in with no
    // --password; without it the Password key is empty.
    const QString scrambled =
        savedPassword ? ScramblePassword(kDemoPassword, QStringLiteral("kestal")) : QString();
    // Server and port point at the simulator; the tests below count groups of 100 numbers and
    // speak of 70- and 58-character limits, as SendCount and CharCount are set here.
    const QString ini = QStringLiteral("[SysInfo]\r\nSaveUserInfo=Y\r\nUserID=%1\r\nPassword=%2\r\n"
                                       "\r\n[Sms]\r\nServer=127.0.0.1\r\nport=%3\r\nType=%4\r\n"
                                       "LiChar=;\r\nSendCount=100\r\nCharCount=70;58\r\nindex=0\r\n"
                                       "maxTimelyDay=30\r\n"
                                       // Sends at any hour; the hours have a test of their own.
                                       "SendHoursCheck=0\r\n")
                            .arg(kDemoUser, scrambled)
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
    // Returns an empty path when the file cannot be written.
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

CliRun VelmoraCliTest::run(const QStringList& args)
{
    const testsupport::CliResult r = testsupport::RunCli(Cli(), m_dataDir, args);
    return {r.exitCode, r.out, r.err};
}

QList<QJsonObject> VelmoraCliTest::sendRequests() const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : m_sim.requests()) {
        // Requests to any other path are left out, so the counts in the tests are send requests
        // only.
        if (r.value(QStringLiteral("path")).toString() == QLatin1String("/msgsend.do"))
            out << r;
    }
    return out;
}

QList<QStringList> VelmoraCliTest::sendedRows()
{
    return query(QStringLiteral("select MobileNumber, Content, SendFlag from SendedMsg order by ID"));
}

QList<QStringList> VelmoraCliTest::query(const QString& sql)
{
    // The database is created as "data.mdb" when the configured "Data.mdb" is missing.
    return testsupport::CommittedRows(m_dataDir + QStringLiteral("/data.mdb"), sql);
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

    // 250 numbers plus 13900000250 from the line with 86 in front make 251; 13900000005 is a
    // repeat, and 号码 and 备注 are no numbers. Groups of 100 give 3 requests: 100, 100 and 51.
    const CliRun r = run({"send", "--numbers", numbers, "--text", kText});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.contains(QStringLiteral("发送成功3组 共有251个")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QStringLiteral("进度 3/3 组")), qPrintable(r.err));

    const QList<QJsonObject> requests = sendRequests();
    QCOMPARE(requests.size(), 3);
    const QStringList expected = Numbers(251);
    const QJsonObject params = requests.first().value("params").toObject();
    QCOMPARE(params.value("Mobiles").toString(), expected.mid(0, 100).join(';'));
    // The content that went out has the simulator's signature appended, which is kSent.
    QCOMPARE(params.value("Content").toString(), kSent);
    const QList<QStringList> rows = sendedRows();
    QCOMPARE(rows.size(), 3);
    // The third row holds the last 51 numbers joined with ';', the signed text and 51 in SendFlag.
    QCOMPARE(rows.at(2), (QStringList{expected.mid(200).join(';'), kSent, "51"}));

    // The saved login is left as it was.
    QVERIFY(config.open(QIODevice::ReadOnly));
    QCOMPARE(config.readAll(), configBefore);
}

void VelmoraCliTest::sendsASpreadsheetWithTheGivenAccount()
{
    // No saved password, so the login comes only from --user and --password.
    writeConfig(false);
    const CliRun r = run({"send", "--user", kDemoUser, "--password", kDemoPassword, "--numbers",
                          Data("recipients.xlsx"), "--text", kText, "--yes"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The mobile numbers of every cell (a remark and 86 in front fall away, a repeat goes
    // once, a 10-digit value is no number), then the PHS number in a row of its own.
    const QList<QJsonObject> requests = sendRequests();
    // Two requests: the seven mobile numbers in one group and the PHS number alone, eight in all.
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
    // Two days ahead at 08:30, well within maxTimelyDay=30; the gateway gets the same text as
    // SetTime.
    const QString at = QDateTime::currentDateTime().addDays(2).toString("yyyy-MM-dd 08:30:00");
    CliRun r = run({"send", "--numbers", numbers, "--text", kText, "--at", at});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sendRequests().size(), 1);
    QCOMPARE(sendRequests().first().value("params").toObject().value("SetTime").toString(), at);

    // 31 days ahead is past maxTimelyDay=30: exit 2 and no new request, so the count stays at 1.
    const QString tooFar = QDateTime::currentDateTime().addDays(31).toString("yyyy-MM-dd hh:mm:ss");
    r = run({"send", "--numbers", numbers, "--text", kText, "--at", tooFar});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(QStringLiteral("定时发送设置的日期超过了最大值30天")), qPrintable(r.out));
    QCOMPARE(sendRequests().size(), 1);
}

void VelmoraCliTest::stopListCheckAndHoursInASend()
{
    // Hours that begin an hour from now: the send starts outside them, whatever the time.
    const QTime now = QTime::currentTime();
    ConfigIni ini(m_dataDir + "/config.ini");
    QVERIFY(ini.WriteString("Sms", "SendHoursFrom", now.addSecs(3600).toString("hh:mm")));
    QVERIFY(ini.WriteString("Sms", "SendHoursTo", now.addSecs(7200).toString("hh:mm")));
    QVERIFY(ini.WriteBool("Sms", "SendHoursCheck", true));
    // 150 numbers, two of which go on the stop list: 148 are left, in groups of 100 and 48.
    const QStringList numbers = Numbers(150);
    const QString file = writeFile("numbers.txt", numbers.join("\n").toLatin1());
    CliRun r = run({"stoplist", "add", numbers.at(3), numbers.at(120)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

    // Nobody at a terminal to agree to the hours: refused before the first request.
    r = run({"send", "--numbers", file, "--text", kText});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(QStringLiteral("不在发送时段")), qPrintable(r.out));
    QCOMPARE(sendRequests().size(), 0);

    r = run({"send", "--numbers", file, "--text", kText, "--yes"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The check's summary, then the closing one.
    QVERIFY2(r.out.contains(QStringLiteral("共2组，148个号码")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("已排除退订号码：2个")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("发送成功2组 共有148个 已排除退订号码2个")),
             qPrintable(r.out));
    QStringList sent;
    for (const QJsonObject& request : sendRequests())
        sent += request.value("params").toObject().value("Mobiles").toString().split(';');
    QCOMPARE(sent.size(), 148);
    QVERIFY(!sent.contains(numbers.at(3)));
    QVERIFY(!sent.contains(numbers.at(120)));
}

void VelmoraCliTest::repeatWithoutTerminalIsNotSent()
{
    // 150 numbers make two groups, of 100 and 50.
    const QString numbers = writeFile("numbers.txt", Numbers(150).join("\n").toLatin1());
    CliRun r = run({"send", "--numbers", numbers, "--text", kText});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    QCOMPARE(sendRequests().size(), 2);

    // The same again: asked, nobody at a terminal to say yes, so nothing goes out.
    r = run({"send", "--numbers", numbers, "--text", kText});
    QCOMPARE(r.exitCode, 1);
    // The question comes once per group, so twice for the two groups.
    QCOMPARE(r.out.count(QStringLiteral("同样的手机和内容今天已经发过了1一次，\n你是否要重复发?")), 2);
    QVERIFY2(r.out.contains(QStringLiteral("没有重复发送: 2组")), qPrintable(r.out));
    QCOMPARE(sendRequests().size(), 2);

    // --yes answers the other questions, never this one: the rows are skipped unasked.
    r = run({"send", "--numbers", numbers, "--text", kText, "--yes"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.out.contains(QStringLiteral("你是否要重复发?")));
    QVERIFY2(r.out.contains(QStringLiteral("没有重复发送: 2组")), qPrintable(r.out));
    QCOMPARE(sendRequests().size(), 2);

    // --resend sends them again.
    r = run({"send", "--numbers", numbers, "--text", kText, "--yes", "--resend"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // Two more requests and two more rows: 4 of each in all.
    QCOMPARE(sendRequests().size(), 4);
    QCOMPARE(sendedRows().size(), 4);
}

void VelmoraCliTest::questionsWithoutTerminalCountAsNo()
{
    // 100 characters on an account of 300 with single messages of 70: the multi-part question.
    const QString numbers = writeFile("numbers.txt", Numbers(3).join("\n").toLatin1());
    // One character repeated 100 times, past the 70 of a single message, so two parts.
    const QString text = QString(100, QChar(0x4F60));
    const QString textFile = writeFile("text.txt", text.toUtf8() + "\n");
    // No --yes and no terminal: the multi-part question counts as no, so the run ends with exit 2
    // and nothing is sent.
    CliRun r = run({"send", "--numbers", numbers, "--text-file", textFile});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(QStringLiteral("内容超过70字,将分2条发出去!!!")), qPrintable(r.out));
    QVERIFY(sendRequests().isEmpty());

    r = run({"send", "--numbers", numbers, "--text-file", textFile, "--yes"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    // The content goes out whole, with the signature added.
    QCOMPARE(sendRequests().first().value("params").toObject().value("Content").toString(),
             text + QStringLiteral("Velmora"));
}

void VelmoraCliTest::balanceStopExitsNonZero()
{
    // A balance of 150 is enough for the first group of 100 but not the second; two requests are
    // seen and only the first is stored as sent.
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
    // The value is read back through ConfigIni, the way the program reads it.
    QCOMPARE(ConfigIni(m_dataDir + "/config.ini").ReadString("Sms", "SoftName", ""),
             QString::fromUtf8("短信通"));
    // Section and key given in lower case still find the value written under Sms and SoftName.
    const CliRun read = run({"config", "sms", "softname"});
    QCOMPARE(read.exitCode, 0);
    QCOMPARE(read.out.trimmed(), QString::fromUtf8("短信通"));
    // --if-missing keeps a key the file has and adds one it lacks.
    QCOMPARE(run({"config", "Sms", "SoftName", "Other", "--if-missing"}).exitCode, 0);
    QCOMPARE(run({"config", "Sms", "QQ", "800044111", "--if-missing"}).exitCode, 0);
    ConfigIni ini(m_dataDir + "/config.ini");
    QCOMPARE(ini.ReadString("Sms", "SoftName", ""), QString::fromUtf8("短信通"));
    QCOMPARE(ini.ReadString("Sms", "QQ", ""), QStringLiteral("800044111"));
    // A section with no key is refused with exit 2.
    QCOMPARE(run({"config", "Sms"}).exitCode, 2);
}

void VelmoraCliTest::wrongPasswordEndsBeforeAnything()
{
    const QString numbers = writeFile("numbers.txt", Numbers(3).join("\n").toLatin1());
    const CliRun r = run({"send", "--user", kDemoUser, "--password", "wrong-one", "--numbers",
                          numbers, "--text", kText});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(QStringLiteral("用户名及密码验证失败!")), qPrintable(r.out));
    QVERIFY(sendRequests().isEmpty());
    // A failed login ends the run before the database is created.
    QVERIFY(!QFile::exists(m_dataDir + QStringLiteral("/data.mdb")));
}

void VelmoraCliTest::setupErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // The @ names in each row's arguments are replaced with real file paths by setupErrors; every
    // case must exit with 2, name the problem on standard error and send nothing.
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
    // 301 characters are over the 300 maximum by themselves; 296 plus the seven characters of the
    // signature Velmora make 303, also over it.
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
    // The files are written again for every data row, each into that row's new folder.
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
    // The placeholders are replaced only once the files exist, so each row gets real paths.
    args.replaceInStrings(QStringLiteral("@numbers"), numbers);
    args.replaceInStrings(QStringLiteral("@empty"), empty);
    args.replaceInStrings(QStringLiteral("@damaged"), damaged);
    args.replaceInStrings(QStringLiteral("@cut"), cut);
    const CliRun r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(sendRequests().isEmpty());
}

void VelmoraCliTest::refusalsBeforeTheFirstRequest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The file holds one PHS number; 短内容 is under the minimum, and 60 characters are past the 58
    // allowed for PHS. --yes is passed, so exit 2 comes from the refusal, not from an unanswered
    // question.
    QTest::newRow("too short") << QStringLiteral("短内容") << "内容要大于15个字";
    QTest::newRow("PHS row with a long text")
        << QString(60, QChar(0x597D)) << "发小灵通字数不能超过58个字";
}

void VelmoraCliTest::refusalsBeforeTheFirstRequest()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString numbers = writeFile("numbers.txt", "075512345678\n");
    const CliRun r = run({"send", "--numbers", numbers, "--text", text, "--yes"});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(message), qPrintable(r.out));
    QVERIFY(sendRequests().isEmpty());
}

void VelmoraCliTest::killedSendLeavesNoSilentRequest_data()
{
    QTest::addColumn<int>("killAfterAnswer"); // 0: killed from outside
    QTest::addColumn<int>("killAfterRequests");
    QTest::newRow("between the first answer and its commit") << 1 << 0;
    QTest::newRow("between the fourth answer and its commit") << 4 << 0;
    QTest::newRow("from outside after three requests") << 0 << 3;
    QTest::newRow("from outside after seven requests") << 0 << 7;
}

void VelmoraCliTest::killedSendLeavesNoSilentRequest()
{
    QFETCH(int, killAfterAnswer);
    QFETCH(int, killAfterRequests);
    // 1000 numbers make 10 groups of 100, so a kill after seven requests still falls in the middle
    // of the run.
    const QString numbers = writeFile("numbers.txt", Numbers(1000).join("\n").toLatin1());
    if (killAfterRequests > 0) // slow answers, so the kill meets the run in the middle
        QVERIFY(m_sim.setFault(QStringLiteral("delay"), 80, -1, QStringLiteral("/msgsend.do")));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only --data-dir names the data folder, with VELMORA_HOME taken out of the child's
    // environment.
    env.remove(QStringLiteral("VELMORA_HOME"));
    if (killAfterAnswer > 0)
        env.insert(QStringLiteral("VELMORA_CLI_KILL_AFTER_ANSWER"), QString::number(killAfterAnswer));
    p.setProcessEnvironment(env);
    p.start(Cli(), {"--data-dir", m_dataDir, "send", "--numbers", numbers, "--text", kText});
    QVERIFY(p.waitForStarted(10000));
    // Standard input is closed, so there is no terminal to answer questions.
    p.closeWriteChannel();
    if (killAfterRequests > 0) {
        QTRY_VERIFY_WITH_TIMEOUT(sendRequests().size() >= killAfterRequests, 60000);
        p.kill(); // SIGKILL
    }
    QVERIFY(p.waitForFinished(60000));
    // Both ways of stopping, the kill inside the program and SIGKILL from outside, must end as a
    // crash exit.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    // The fault is cleared so the repeat run below gets prompt answers.
    QVERIFY(m_sim.setFault(QStringLiteral("none")));

    // Every request the gateway saw has its SendedMsg row or a journal row still waiting for
    // its answer.
    QStringList traces;
    for (const QStringList& row : sendedRows())
        traces << row.at(0);
    for (const QStringList& row : query("select Numbers from SendJournal where State = 'pending'"))
        traces << row.at(0);
    const QList<QJsonObject> before = sendRequests();
    QVERIFY(!before.isEmpty());
    QStringList sentOnce;
    for (const QJsonObject& request : before) {
        const QString mobiles = request.value("params").toObject().value("Mobiles").toString();
        // Each request's number list must be found among the SendedMsg rows or the pending journal
        // rows.
        QVERIFY2(traces.contains(mobiles), qPrintable(mobiles.left(40)));
        sentOnce << mobiles;
    }
    // The database must pass SQLite's integrity check after the kill.
    QCOMPARE(query("PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
    const int unknown = query("select count(*) from SendJournal where State = 'pending'")
                            .at(0).at(0).toInt();
    // At least one request must be left with an unknown result for the rest of the test to mean
    // anything.
    QVERIFY(unknown >= 1);

    // The same send again: the unknown requests are listed and asked about, not sent again.
    CliRun r = run({"send", "--numbers", numbers, "--text", kText});
    // Each pending request is reported once; with no terminal the run ends with exit 1, and each
    // list of numbers sent before the kill is seen by the gateway exactly once.
    QVERIFY2(r.out.count(QStringLiteral("发送结果未知: 编号")) == unknown, qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("可能已经发送过")), qPrintable(r.out));
    QCOMPARE(r.exitCode, 1);
    QStringList all;
    for (const QJsonObject& request : sendRequests())
        all << request.value("params").toObject().value("Mobiles").toString();
    for (const QString& mobiles : sentOnce)
        QCOMPARE(all.count(mobiles), 1);

    // The journal command lists them and marks them dealt with.
    r = run({"journal"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.count(QStringLiteral("发送结果未知: 编号")), unknown);
    // --resolve-all marks every pending request dealt with, so the next listing finds none.
    r = run({"journal", "--resolve-all"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    r = run({"journal"});
    QVERIFY2(r.out.contains(QStringLiteral("没有发送结果未知的请求")), qPrintable(r.out));
}

VELMORA_TEST(VelmoraCliTest)
#include "tst_VelmoraCli.moc"
