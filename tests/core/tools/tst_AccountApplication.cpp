// The test-account application: the input checks, the answer messages, and the request to the
// vendor's web host (the simulator on loopback), including what happens when it fails.

#include "TestRegistry.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"

#include "core/base/ConfigIni.h"
#include "core/gateway/HttpClient.h"
#include "core/tools/AccountApplication.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The contact passed to the message builder; both failure texts below embed it, so it must match
// them.
const QString kContact = QStringLiteral("800044111");
const QString kSuccess = QStringLiteral("申请成功!帐号密码已经发到你的手机上面了");
const QString kApplied = QStringLiteral("申请失败!可能已经申请过了,请与QQ:800044111联系");
const QString kFull = QStringLiteral("申请失败!可能今天自动申请已经满员了,请与QQ:800044111联系");
} // namespace

class AccountApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void inputChecks_data();
    void inputChecks();
    void answerMessages_data();
    void answerMessages();
    void applicationReachesTheVendor();
    void refusedInputSendsNothing();
    void failedRequestShowsNothing_data();
    void failedRequestShowsNothing();

private:
    // The simulator's base URL with a trailing slash, the form VendorAccountApplication is given.
    QString webBase() const { return m_sim.baseUrl() + QLatin1Char('/'); }
    // Each call builds a ConfigIni for config.ini inside the temporary folder, which lives as long
    // as the test object.
    ConfigIni config() const { return ConfigIni(m_dir.filePath(QStringLiteral("config.ini"))); }

    // Started once in initTestCase and shared by every test; init resets it between them.
    GatewaySim m_sim;
    QTemporaryDir m_dir;
};

void AccountApplicationTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void AccountApplicationTest::init()
{
    // Clears recorded requests and any answer or fault set by an earlier test, which the request
    // counts and messages below rely on.
    QVERIFY(m_sim.reset());
}

void AccountApplicationTest::cleanupTestCase()
{
    HttpClient::SetTimeouts(0, 0);
    m_sim.stop();
}

void AccountApplicationTest::inputChecks_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("messenger");
    QTest::addColumn<QString>("message"); // empty: accepted

    // The two messenger-number texts differ only in their ending: the doubled one is for a wrong
    // length, the single one for a non-digit.
    const QString badMobile = QStringLiteral("请输入正确的手机号码!");
    const QString qqLength = QStringLiteral("请输入正确的QQ号码!!");
    const QString qqDigits = QStringLiteral("请输入正确的QQ号码!");
    QTest::newRow("fine") << QStringLiteral("13800138000") << QStringLiteral("12345") << QString();
    // Four to eleven digits are accepted; three and twelve are refused.
    QTest::newRow("eleven-digit QQ") << QStringLiteral("13800138000")
                                     << QStringLiteral("12345678901") << QString();
    QTest::newRow("four-digit QQ") << QStringLiteral("13800138000") << QStringLiteral("1234")
                                   << QString();
    QTest::newRow("mobile beginning with 2") << QStringLiteral("23800138000")
                                             << QStringLiteral("12345") << badMobile;
    QTest::newRow("ten-digit mobile") << QStringLiteral("1380013800") << QStringLiteral("12345")
                                      << badMobile;
    QTest::newRow("letter in mobile") << QStringLiteral("1380013800a") << QStringLiteral("12345")
                                      << badMobile;
    QTest::newRow("blank in mobile") << QStringLiteral("1380013800 ") << QStringLiteral("12345")
                                     << badMobile;
    // Both fields are wrong, but only the mobile message comes back.
    QTest::newRow("bad mobile is told first") << QStringLiteral("2") << QStringLiteral("1")
                                              << badMobile;
    QTest::newRow("three-digit QQ") << QStringLiteral("13800138000") << QStringLiteral("123")
                                    << qqLength;
    QTest::newRow("twelve-digit QQ") << QStringLiteral("13800138000")
                                     << QStringLiteral("123456789012") << qqLength;
    // The length is within range, so it is the digit check that refuses this value.
    QTest::newRow("six characters with a letter") << QStringLiteral("13800138000")
                                                  << QStringLiteral("12a456") << qqDigits;
}

void AccountApplicationTest::inputChecks()
{
    QFETCH(QString, mobile);
    QFETCH(QString, messenger);
    QTEST(CheckAccountApplication(mobile, messenger), "message");
}

void AccountApplicationTest::answerMessages_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // "0" and "1" mean success and a trailing CR LF is ignored; "-1" means already applied, and
    // every other answer, empty included, gives the quota-full text.
    QTest::newRow("0") << QStringLiteral("0") << kSuccess;
    QTest::newRow("1") << QStringLiteral("1") << kSuccess;
    QTest::newRow("1 with a line break") << QStringLiteral("1\r\n") << kSuccess;
    QTest::newRow("-1") << QStringLiteral("-1") << kApplied;
    QTest::newRow("-9") << QStringLiteral("-9") << kFull;
    QTest::newRow("empty") << QString() << kFull;
    QTest::newRow("10") << QStringLiteral("10") << kFull;
}

void AccountApplicationTest::answerMessages()
{
    QFETCH(QString, answer);
    QTEST(AccountApplicationAnswerMessage(answer, kContact), "message");
}

void AccountApplicationTest::applicationReachesTheVendor()
{
    ScriptedDialogs dialogs;
    // One request object serves all three applications.
    const AccountApplicationRequest request = VendorAccountApplication(webBase(), config());
    // True means the request went through, even when the vendor refuses, as on the second call.
    QVERIFY(RunAccountApplication(dialogs, QStringLiteral("13912340001"), QStringLiteral("778899"),
                                  kContact, request));
    // The same numbers again: the vendor says they applied before.
    QVERIFY(RunAccountApplication(dialogs, QStringLiteral("13912340001"), QStringLiteral("778899"),
                                  kContact, request));
    QCOMPARE(dialogs.warnTexts(), (QStringList{kSuccess, kApplied}));
    QCOMPARE(dialogs.warns.at(0).caption, QStringLiteral("Velmora"));
    QCOMPARE(dialogs.warns.at(0).withCancel, false);

    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).value(QStringLiteral("path")).toString(),
             QStringLiteral("/autoadduser.do"));
    // UserName carries the messenger number and Mobile the phone number, in that order.
    QCOMPARE(requests.at(0).value(QStringLiteral("query")).toString(),
             QStringLiteral("UserName=778899&Mobile=13912340001"));

    // Anything else the vendor answers: the day's quota is full.
    QVERIFY(m_sim.setAnswer(QStringLiteral("/autoadduser.do"), "-9"));
    // Clears the two earlier messages so only the third call's text is compared.
    dialogs.warns.clear();
    QVERIFY(RunAccountApplication(dialogs, QStringLiteral("13912340002"), QStringLiteral("778800"),
                                  kContact, request));
    QCOMPARE(dialogs.warnTexts(), QStringList{kFull});
}

void AccountApplicationTest::refusedInputSendsNothing()
{
    ScriptedDialogs dialogs;
    int requests = 0;
    // Counts calls instead of sending anything and reports success, so any call that got this far
    // would show in the count.
    const AccountApplicationRequest request = [&requests](const QString&, const QString&,
                                                          QString*) {
        ++requests;
        return true;
    };
    QVERIFY(!RunAccountApplication(dialogs, QStringLiteral("23800138000"), QStringLiteral("12345"),
                                   kContact, request));
    QVERIFY(!RunAccountApplication(dialogs, QStringLiteral("13800138000"), QStringLiteral("12a456"),
                                   kContact, request));
    // Refused input stops before the request is made, and each warning names the first bad field.
    QCOMPARE(requests, 0);
    QCOMPARE(dialogs.warnTexts(), (QStringList{QStringLiteral("请输入正确的手机号码!"),
                                               QStringLiteral("请输入正确的QQ号码!")}));
    // The simulator saw nothing either.
    QCOMPARE(m_sim.requests().size(), 0);
}

void AccountApplicationTest::failedRequestShowsNothing_data()
{
    QTest::addColumn<QString>("fault"); // "closed": a port nobody listens on
    QTest::newRow("connection dropped") << QStringLiteral("drop");
    QTest::newRow("HTTP 500") << QStringLiteral("http500");
    QTest::newRow("nobody listening") << QStringLiteral("closed");
}

void AccountApplicationTest::failedRequestShowsNothing()
{
    QFETCH(QString, fault);
    QString base = webBase();
    if (fault == QLatin1String("closed")) {
        // Listening on an ephemeral loopback port and closing it at once gives a freshly freed
        // port, so the request finds no listener.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        base = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
        probe.close();
    } else {
        // Arms the named fault for the application path only.
        QVERIFY(m_sim.setFault(fault, 0, 1, QStringLiteral("/autoadduser.do")));
    }
    ScriptedDialogs dialogs;
    // A failed request returns false and shows no dialog at all, neither success nor a failure
    // message.
    QVERIFY(!RunAccountApplication(dialogs, QStringLiteral("13912340003"), QStringLiteral("778801"),
                                   kContact, VendorAccountApplication(base, config())));
    QVERIFY(dialogs.warns.isEmpty());
}

VELMORA_TEST(AccountApplicationTest)
#include "tst_AccountApplication.moc"
