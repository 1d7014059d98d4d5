// The login window against the loopback gateway: its controls, the login results, the retries
// of an unreachable server, the demonstration user name, weak passwords, the message limits,
// the saved password, and that the window stays usable while the gateway answers.

#include "UiTestSupport.h"
#include "SimSession.h"
#include "TestRegistry.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimRequests.h"
#include "TestDataFolder.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "ui/app/TfLogIn.h"
#include "ui/gateway/TfProxySetup.h"
#include "ui/tools/TFTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Section names in the configuration file, used by writeServer and the tests.
const QString kSms = QStringLiteral("Sms");
const QString kSysInfo = QStringLiteral("SysInfo");
using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// Request path the simulator records for the user-info query. userInfoRequests filters on it, and
// setFault targets it so only the login query is dropped or delayed.
const QString kUserInfoPath = QStringLiteral("/getuserinfo.do");
// Warning texts the window shows, one for each outcome: empty fields, network failure after the
// retries, refusal, and weak password. They are compared exactly with what ScriptedDialogs
// recorded.
const QString kEmptyMessage = QStringLiteral("用户名或者密码不能为空!");
const QString kNetworkMessage = QStringLiteral("网络连接失败，请切换服务试一下，或者重新登录试一下!");
const QString kRefusedMessage = QStringLiteral("用户名及密码验证失败!");
const QString kWeakMessage =
    QStringLiteral("密码不能太简单，不能为纯数字而密码长度要大于等8位!请及时修改你的密码!");

using testsupport::Param;

} // namespace

// Drives a real TfLogIn window against the GatewaySim server, which is started once for the whole
// case. Each test gets a new data folder, cleared scripted dialogs and a reset simulator. After a
// login the tests read the application state through TheAppState and the saved settings through
// config().
class TfLogInTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void windowShape();
    void tabOrder();
    void applicationLinkFollowsTheMessengerNumber();
    void emptyUserNameOrPassword_data();
    void emptyUserNameOrPassword();
    void success();
    void enterInEitherBoxLogsIn_data();
    void enterInEitherBoxLogsIn();
    void refusedThenRetriedWithTheRightPassword();
    void unreachableGatewayIsAskedThreeTimes();
    void closedPortIsTriedThreeTimes();
    void answerAfterTwoDroppedCallsLogsIn();
    void demonstrationUserNameRefusedStillLogsIn();
    void demonstrationPasswordAloneIsRefused();
    void weakPasswords_data();
    void weakPasswords();
    void messageLimits_data();
    void messageLimits();
    void savedPasswordRoundTrip();
    void damagedSavedPasswordIsIgnored();
    void defaultSettingsSelectTheSecondServer();
    void badServerSettingsEndQuietly();
    void windowStaysResponsiveDuringTheCall();
    void exitDuringTheCallEndsTheWindow();
    void proxyButtonOpensTheProxyWindow();
    void applicationLinkOpensTheApplicationWindow();
    void dragging();

private:
    // Each call builds a new ConfigIni from AppConfig(). Tests call it again after the window acts
    // rather than holding one object.
    ConfigIni config() const { return AppConfig(); }
    // One server: the simulator (or port), query API, selected.
    void writeServer(int port);
    std::unique_ptr<TfLogIn> openWindow();
    void login(TfLogIn& w, const QString& user, const QString& password);
    QList<QJsonObject> userInfoRequests() const;
    static int ClosedPort();

    // Started in initTestCase and reset before each test; it keeps the list of requests it
    // received.
    GatewaySim m_sim;
    // Replaced in init, so each test starts with a new folder and the previous one is destroyed.
    std::unique_ptr<testsupport::TestDataFolder> m_dir;
    // Records warnings instead of showing them. The window is built with it, and tests read warns
    // and warnTexts after the window acts.
    ScriptedDialogs m_dialogs;
    // Every pause the window asked for between retries, in milliseconds, in call order.
    QList<int> m_waits;
};

// Adds accounts besides the demo one. The third argument is the balance, as messageLimits confirms
// for 10. The last argument of the limits accounts is the answer string that messageLimits checks
// field by field; limits3 gets an empty one.
void TfLogInTest::initTestCase()
{
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
    QVERIFY(m_sim.setAccount(QStringLiteral("weakdigits"), QStringLiteral("12345678"), 50));
    QVERIFY(m_sim.setAccount(QStringLiteral("weakshort"), QStringLiteral("abcdefg"), 50));
    QVERIFY(m_sim.setAccount(QStringLiteral("strongpw"), QStringLiteral("abcdefgh"), 50));
    QVERIFY(m_sim.setAccount(QStringLiteral("limits1"), QStringLiteral("limits-pw"), 10, {},
                             QStringLiteral("70|T|p1|p2|m|0|none|67|sig|64")));
    QVERIFY(m_sim.setAccount(QStringLiteral("limits2"), QStringLiteral("limits-pw"), 10, {},
                             QStringLiteral("60|T|p1|p2|m|0|none|70")));
    QVERIFY(m_sim.setAccount(QStringLiteral("limits3"), QStringLiteral("limits-pw"), 10, {},
                             QStringLiteral("")));
}

// Runs before every test. Each step is verified, so a stale folder or a failed simulator reset
// stops the test before it runs. writeServer then points the single server at the simulator's
// current port.
void TfLogInTest::init()
{
    m_dir = std::make_unique<testsupport::TestDataFolder>();
    QVERIFY(m_dir->isValid());
    m_dialogs = ScriptedDialogs();
    m_waits.clear();
    QVERIFY(m_sim.reset());
    writeServer(m_sim.port());
}

void TfLogInTest::cleanup()
{
    // Whatever a test left, the next one starts with a normal cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TfLogInTest::cleanupTestCase()
{
    m_sim.stop();
}

// Writes one loopback server with Type 3 and index 0, which success later sees as serverKind 3.
// LiChar gives ';' as the separator used in lists such as Server, port and CharCount.
void TfLogInTest::writeServer(int port)
{
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("127.0.0.1")));
    QVERIFY(ini.WriteInteger(kSms, QStringLiteral("port"), port));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Type"), QStringLiteral("3")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("LiChar"), QStringLiteral(";")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("SendCount"), QStringLiteral("100")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("CharCount"), QStringLiteral("70;58")));
    QVERIFY(ini.WriteInteger(kSms, QStringLiteral("index"), 0));
}

// Builds the window over the current config and the scripted dialogs. Its wait service is
// replaced, so retry pauses return at once and are appended to m_waits. A window that is not
// exposed only logs a warning, and the test goes on.
std::unique_ptr<TfLogIn> TfLogInTest::openWindow()
{
    auto w = std::make_unique<TfLogIn>(config(), m_dialogs);
    // The pauses between retries are recorded instead of waited for.
    LoginServices services;
    services.wait = [this](int ms) { m_waits << ms; };
    w->setLoginServices(services);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("login window not exposed");
    return w;
}

// Fills both boxes and clicks suiImageButton3 to start the attempt. Callers check loginResult
// right after the click, so the attempt has finished by the time mouseClick returns.
void TfLogInTest::login(TfLogIn& w, const QString& user, const QString& password)
{
    w.suiUserID->setText(user);
    w.suiPassword->setText(password);
    QTest::mouseClick(w.suiImageButton3, Qt::LeftButton);
}

// Keeps only the requests whose recorded path is the user-info path, so the tests can count
// retries.
QList<QJsonObject> TfLogInTest::userInfoRequests() const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : m_sim.requests()) {
        if (r.value(QStringLiteral("path")).toString() == kUserInfoPath)
            out << r;
    }
    return out;
}

// Listens on a free loopback port and closes it again, giving a port number with nothing listening
// on it. A return of 0 means listening failed, which the caller rejects.
int TfLogInTest::ClosedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// ---- The window ------------------------------------------------------------------------------

void TfLogInTest::windowShape()
{
    // Three hosts separated by ';' give three entries named from 1 to 3, and index 2 selects the
    // third. UserID fills the user box. EmpCatID and data reach TheAppState as soon as the window
    // opens; maxTimelyDays is not written here.
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("a;b;c")));
    QVERIFY(ini.WriteInteger(kSms, QStringLiteral("index"), 2));
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("UserID"), QStringLiteral("zhang")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("EmpCatID"), QStringLiteral("5")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("data"), QStringLiteral("Mine.mdb")));
    auto w = openWindow();
    QCOMPARE(w->size(), QSize(410, 227));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->windowTitle(), QStringLiteral("登录"));
    QCOMPARE(w->serverInfo->count(), 3);
    QCOMPARE(w->serverInfo->itemText(0), QStringLiteral("服务器1"));
    QCOMPARE(w->serverInfo->itemText(2), QStringLiteral("服务器3"));
    QCOMPARE(w->serverInfo->currentIndex(), 2);
    QVERIFY(!w->serverInfo->isEditable());
    QCOMPARE(w->suiPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(w->suiUserID->text(), QStringLiteral("zhang"));
    // Nothing is written for SaveUserInfo, so the box is ticked by default.
    QVERIFY(w->suiSaveUserInfo->isChecked());
    // Opening the window stores its settings at once.
    QCOMPARE(TheAppState().contactGroupId, 5);
    QCOMPARE(TheAppState().dbFileName, QStringLiteral("Mine.mdb"));
    QCOMPARE(TheAppState().maxTimelyDays, 3);
}

void TfLogInTest::tabOrder()
{
    auto w = openWindow();
    const QList<QWidget*> expected{w->suiUserID,       w->suiPassword,     w->suiSaveUserInfo,
                                   w->serverInfo,      w->suiImageButton1, w->suiImageButton2,
                                   w->suiImageButton3};
    QList<QWidget*> order;
    QWidget* x = w->suiUserID;
    // Goes once around the focus chain starting at the user box and records only the first visit
    // of each listed widget. Other widgets in the chain are ignored, and only the relative order
    // is compared.
    do {
        if (expected.contains(x) && !order.contains(x))
            order << x;
        x = x->nextInFocusChain();
    } while (x != w->suiUserID);
    QCOMPARE(order, expected);
}

// Label1 is shown only when the Sms QQ key is set, and its value is copied into vendorMessenger2.
// The first window lives in its own block, so it is destroyed before the key is written.
void TfLogInTest::applicationLinkFollowsTheMessengerNumber()
{
    {
        auto w = openWindow();
        QVERIFY(!w->Label1->isVisible());
        QVERIFY(TheAppState().vendorMessenger2.isEmpty());
    }
    QVERIFY(config().WriteString(kSms, QStringLiteral("QQ"), QStringLiteral("123456")));
    auto w = openWindow();
    QVERIFY(w->Label1->isVisible());
    QCOMPARE(w->Label1->text(), QStringLiteral("申请试用"));
    QVERIFY(w->Label1->font().italic());
    QVERIFY(w->Label1->font().underline());
    QCOMPARE(TheAppState().vendorMessenger2, QStringLiteral("123456"));
}

// ---- Results ---------------------------------------------------------------------------------

void TfLogInTest::emptyUserNameOrPassword_data()
{
    // The blank rows hold only spaces, so whitespace-only text must count as empty for either
    // field.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("blank user name") << QStringLiteral("   ") << kDemoPassword;
    QTest::newRow("empty password") << kDemoUser << QString();
    QTest::newRow("blank password") << kDemoUser << QStringLiteral("  ");
}

// The empty check comes before any request: the simulator saw nothing, there is exactly one
// warning with caption Velmora, the result stays 0 and the window stays open.
void TfLogInTest::emptyUserNameOrPassword()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    auto w = openWindow();
    login(*w, user, password);
    QCOMPARE(m_dialogs.warnTexts(), QStringList{kEmptyMessage});
    QCOMPARE(m_dialogs.warns.at(0).caption, QStringLiteral("Velmora"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->loginResult(), 0);
    QVERIFY(m_sim.requests().isEmpty());
}

// A good login sets both loginResult and the dialog's result() to 1 and hides the window. The
// query carries the typed user name and password, and the user name goes into both userId and
// enterpriseCode.
void TfLogInTest::success()
{
    auto w = openWindow();
    login(*w, kDemoUser, kDemoPassword);
    QVERIFY(m_dialogs.warns.isEmpty());
    QCOMPARE(w->loginResult(), 1);
    QCOMPARE(w->result(), 1);
    QVERIFY(!w->isVisible());

    const QList<QJsonObject> requests = userInfoRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(Param(requests.at(0), QStringLiteral("UserName")), kDemoUser);
    QCOMPARE(Param(requests.at(0), QStringLiteral("Password")), kDemoPassword);

    const AppState& s = TheAppState();
    QCOMPARE(s.userId, kDemoUser);
    QCOMPARE(s.enterpriseCode, kDemoUser);
    QCOMPARE(s.password, kDemoPassword);
    QCOMPARE(s.balance, 100000);
    QCOMPARE(s.serverKind, 3);
    QCOMPARE(s.serverUrl, m_sim.baseUrl());
    // The demo account's answer: longest message 300, single 70, parts of 67; its branding.
    QCOMPARE(s.maxMessageChars, 300);
    QCOMPARE(s.singleMessageChars, 70);
    QCOMPARE(s.partChars, 67);
    QCOMPARE(s.fullTitle, QStringLiteral("Velmora短信平台"));
    QCOMPARE(s.defaultSign, QString::fromUtf8("【Velmora】"));
    QCOMPARE(s.rechargeLinkFlag, 1);

    // The user name is saved under SysInfo, and the selected server index 0 is saved under Sms.
    const ConfigIni ini = config();
    QCOMPARE(ini.ReadString(kSysInfo, QStringLiteral("UserID"), QString()), kDemoUser);
    QCOMPARE(ini.ReadInteger(kSms, QStringLiteral("index"), -1), 0);
}

// Return logs in only from the two text boxes. In the check box and the drop-down list it does
// nothing, which the zero request count confirms.
void TfLogInTest::enterInEitherBoxLogsIn_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("logsIn");
    QTest::newRow("user name") << QStringLiteral("suiUserID") << true;
    QTest::newRow("password") << QStringLiteral("suiPassword") << true;
    QTest::newRow("check box") << QStringLiteral("suiSaveUserInfo") << false;
    QTest::newRow("drop-down list") << QStringLiteral("serverInfo") << false;
}

void TfLogInTest::enterInEitherBoxLogsIn()
{
    QFETCH(QString, box);
    QFETCH(bool, logsIn);
    auto w = openWindow();
    w->suiUserID->setText(kDemoUser);
    w->suiPassword->setText(kDemoPassword);
    // findChild searches by objectName, so the box column must match the widgets' object names.
    QWidget* target = w->findChild<QWidget*>(box);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(w->loginResult(), logsIn ? 1 : 0);
    QCOMPARE(userInfoRequests().size(), logsIn ? 1 : 0);
}

// A refusal shows one warning without Cancel and restores the button and the cursor. It leaves
// userId empty and writes no saved UserID.
void TfLogInTest::refusedThenRetriedWithTheRightPassword()
{
    auto w = openWindow();
    login(*w, kDemoUser, QStringLiteral("wrong-password"));
    QCOMPARE(m_dialogs.warnTexts(), QStringList{kRefusedMessage});
    QCOMPARE(m_dialogs.warns.at(0).withCancel, false);
    QCOMPARE(w->loginResult(), 0);
    QVERIFY(w->isVisible());
    QVERIFY(w->suiImageButton3->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(TheAppState().userId.isEmpty());
    QVERIFY(!config().HasKey(kSysInfo, QStringLiteral("UserID")));
    QCOMPARE(userInfoRequests().size(), 1); // a refusal is not retried

    // The window keeps what was typed and allows another attempt.
    QCOMPARE(w->suiUserID->text(), kDemoUser);
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(w->loginResult(), 1);
    // Still one warning, so the successful second attempt added none.
    QCOMPARE(m_dialogs.warns.size(), 1);
}

// With count -1, unlike the 2 in the test below, no user-info query gets through. Three attempts
// give two 1000 ms pauses, one between each pair, and then a single network warning.
void TfLogInTest::unreachableGatewayIsAskedThreeTimes()
{
    QVERIFY(m_sim.setFault(QStringLiteral("drop"), 0, -1, kUserInfoPath));
    auto w = openWindow();
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(userInfoRequests().size(), 3);
    QCOMPARE(m_waits, (QList<int>{1000, 1000}));
    QCOMPARE(m_dialogs.warnTexts(), QStringList{kNetworkMessage});
    QCOMPARE(w->loginResult(), 0);
    QVERIFY(w->isVisible());
    QVERIFY(w->suiImageButton3->isEnabled());
    QCOMPARE(TheAppState().balance, -99999);
}

// With nothing listening, the connection itself fails. The counting wrapper shows the query
// service is called three times. wait is set again in this new LoginServices so the pauses are
// still only recorded.
void TfLogInTest::closedPortIsTriedThreeTimes()
{
    const int port = ClosedPort();
    QVERIFY(port > 0);
    // Overwrites the simulator port that init wrote with the closed one.
    writeServer(port);
    int calls = 0;
    auto w = openWindow();
    LoginServices services;
    services.wait = [this](int ms) { m_waits << ms; };
    // Counts each call and forwards all arguments unchanged to QueryUserInfoInBackground.
    services.queryUserInfo = [&calls](const GatewayServer& server, const QString& code,
                                      const QString& user, const QString& password, int& A,
                                      int& B, int& C, UserInfoFields& fields) {
        ++calls;
        return QueryUserInfoInBackground(server, code, user, password, A, B, C, fields);
    };
    w->setLoginServices(services);
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(calls, 3);
    QCOMPARE(m_waits.size(), 2);
    QCOMPARE(m_dialogs.warnTexts(), QStringList{kNetworkMessage});
}

// Two dropped queries and then an answer: the third attempt logs in with no warning and stores the
// demo balance.
void TfLogInTest::answerAfterTwoDroppedCallsLogsIn()
{
    QVERIFY(m_sim.setFault(QStringLiteral("drop"), 0, 2, kUserInfoPath));
    auto w = openWindow();
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(userInfoRequests().size(), 3);
    QCOMPARE(w->loginResult(), 1);
    QVERIFY(m_dialogs.warns.isEmpty());
    QCOMPARE(TheAppState().balance, 100000);
}

void TfLogInTest::demonstrationUserNameRefusedStillLogsIn()
{
    auto w = openWindow();
    login(*w, QStringLiteral("demo4411demo"), QStringLiteral("1234"));
    // The server was asked and refused; the demonstration user name passes anyway, and its
    // short password draws no warning.
    QCOMPARE(userInfoRequests().size(), 1);
    QVERIFY(m_dialogs.warns.isEmpty());
    QCOMPARE(w->loginResult(), 1);
    QCOMPARE(TheAppState().userId, QStringLiteral("demo4411demo"));
}

// The counterpart of the test above: with kDemoUser this password is refused like any wrong one,
// and nothing is stored.
void TfLogInTest::demonstrationPasswordAloneIsRefused()
{
    auto w = openWindow();
    login(*w, kDemoUser, QStringLiteral("20487316092"));
    QCOMPARE(m_dialogs.warnTexts(), QStringList{kRefusedMessage});
    QCOMPARE(w->loginResult(), 0);
    QVERIFY(w->isVisible());
    QVERIFY(TheAppState().userId.isEmpty());
}

// Result 2 marks a login that succeeds with a weak password. All digits, or fewer than eight
// characters, gives 2 and one weak-password warning; eight letters gives 1 and no warning. Every
// row closes the window and stores userId.
void TfLogInTest::weakPasswords_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("eight digits") << QStringLiteral("weakdigits") << QStringLiteral("12345678")
                                  << 2;
    QTest::newRow("seven letters") << QStringLiteral("weakshort") << QStringLiteral("abcdefg")
                                   << 2;
    QTest::newRow("eight letters") << QStringLiteral("strongpw") << QStringLiteral("abcdefgh")
                                   << 1;
}

void TfLogInTest::weakPasswords()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);
    auto w = openWindow();
    login(*w, user, password);
    QCOMPARE(w->loginResult(), result);
    QCOMPARE(w->result(), result);
    QCOMPARE(m_dialogs.warnTexts(), result == 2 ? QStringList{kWeakMessage} : QStringList{});
    QVERIFY(!w->isVisible());
    QCOMPARE(TheAppState().userId, user);
}

// Expected limits from the answer strings set in initTestCase. limits1 takes fields 1, 8 and 10 as
// given. For limits2, field 8 (70) is above field 1 (60), and with no field 10 all three end at
// 60. limits3's empty string leaves 70 for each.
void TfLogInTest::messageLimits_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("maxMessageChars");
    QTest::addColumn<int>("singleMessageChars");
    QTest::addColumn<int>("partChars");
    QTest::newRow("fields 1=70, 8=67, 10=64") << QStringLiteral("limits1") << 70 << 67 << 64;
    QTest::newRow("fields 1=60, 8=70") << QStringLiteral("limits2") << 60 << 60 << 60;
    QTest::newRow("balance only") << QStringLiteral("limits3") << 70 << 70 << 70;
}

void TfLogInTest::messageLimits()
{
    QFETCH(QString, user);
    auto w = openWindow();
    login(*w, user, QStringLiteral("limits-pw"));
    QCOMPARE(w->loginResult(), 1);
    QCOMPARE(TheAppState().balance, 10);
    // QTEST compares with the named column of the current data row.
    QTEST(TheAppState().maxMessageChars, "maxMessageChars");
    QTEST(TheAppState().singleMessageChars, "singleMessageChars");
    QTEST(TheAppState().partChars, "partChars");
}

void TfLogInTest::savedPasswordRoundTrip()
{
    {
        auto w = openWindow();
        w->suiSaveUserInfo->setChecked(true);
        login(*w, kDemoUser, kDemoPassword);
        QCOMPARE(w->loginResult(), 1);
    }
    // The stored value is not empty, does not contain the plain password and is all uppercase.
    const QString saved = config().ReadString(kSysInfo, QStringLiteral("Password"), QString());
    QVERIFY(!saved.isEmpty());
    QVERIFY(!saved.contains(kDemoPassword));
    QCOMPARE(saved, saved.toUpper());
    {
        // The second window restores the user name, the password and the tick from what the first
        // one saved.
        auto w = openWindow();
        QCOMPARE(w->suiUserID->text(), kDemoUser);
        QCOMPARE(w->suiPassword->text(), kDemoPassword);
        QVERIFY(w->suiSaveUserInfo->isChecked());
        // Without the tick the password is forgotten.
        w->suiSaveUserInfo->setChecked(false);
        // Clicks directly instead of calling login(), so the restored fields are sent as they are.
        QTest::mouseClick(w->suiImageButton3, Qt::LeftButton);
        QCOMPARE(w->loginResult(), 1);
    }
    // After logging in without the tick, only the user name is restored, and SaveUserInfo holds N.
    auto w = openWindow();
    QCOMPARE(w->suiUserID->text(), kDemoUser);
    QVERIFY(w->suiPassword->text().isEmpty());
    QVERIFY(!w->suiSaveUserInfo->isChecked());
    QCOMPARE(config().ReadString(kSysInfo, QStringLiteral("SaveUserInfo"), QString()),
             QStringLiteral("N"));
}

void TfLogInTest::damagedSavedPasswordIsIgnored()
{
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("SaveUserInfo"), QStringLiteral("Y")));
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("UserID"), kDemoUser));
    // A saved value that cannot be read back leaves the password box empty without any warning,
    // while the user name still fills in.
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("Password"), QStringLiteral("3A7G-nothex")));
    auto w = openWindow();
    QVERIFY(w->isVisible());
    QCOMPARE(w->suiUserID->text(), kDemoUser);
    QVERIFY(w->suiPassword->text().isEmpty());
    QVERIFY(m_dialogs.warns.isEmpty());
    // A fresh login saves a sound value over the damaged one.
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(w->loginResult(), 1);
    auto again = openWindow();
    QCOMPARE(again->suiPassword->text(), kDemoPassword);
}

void TfLogInTest::defaultSettingsSelectTheSecondServer()
{
    // Only the hosts and ports are given; index, Type, SendCount, LiChar and CharCount take
    // their defaults.
    QFile::remove(config().path());
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"),
                            QStringLiteral("127.0.0.1;127.0.0.1;127.0.0.1")));
    // Ports in the same order as the hosts, and only the second one is the simulator's. A
    // successful login with exactly one request shows that the default index picked the second
    // server, and index 1 is then saved.
    QVERIFY(ini.WriteString(kSms, QStringLiteral("port"),
                            QStringLiteral("1;%1;1").arg(m_sim.port())));
    auto w = openWindow();
    QCOMPARE(w->serverInfo->count(), 3);
    QCOMPARE(w->serverInfo->currentIndex(), 1);
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(w->loginResult(), 1);
    QCOMPARE(TheAppState().serverKind, 3);
    QCOMPARE(TheAppState().batchSize, 100);
    QCOMPARE(TheAppState().serverUrl, m_sim.baseUrl());
    QCOMPARE(userInfoRequests().size(), 1);
    QCOMPARE(config().ReadInteger(kSms, QStringLiteral("index"), -1), 1);
}

// A SendCount that is not a number ends the attempt before any request and without a warning. The
// button and the cursor are restored, and the window stays open.
void TfLogInTest::badServerSettingsEndQuietly()
{
    QVERIFY(config().WriteString(kSms, QStringLiteral("SendCount"), QStringLiteral("lots")));
    auto w = openWindow();
    login(*w, kDemoUser, kDemoPassword);
    QVERIFY(m_dialogs.warns.isEmpty());
    QVERIFY(m_sim.requests().isEmpty());
    QCOMPARE(w->loginResult(), 0);
    QVERIFY(w->isVisible());
    QVERIFY(w->suiImageButton3->isEnabled());
    QVERIFY(!QApplication::overrideCursor());

    // Fixed settings are read again by the next attempt.
    QVERIFY(config().WriteString(kSms, QStringLiteral("SendCount"), QStringLiteral("100")));
    QTest::mouseClick(w->suiImageButton3, Qt::LeftButton);
    QCOMPARE(w->loginResult(), 1);
}

void TfLogInTest::windowStaysResponsiveDuringTheCall()
{
    // The first user-info answer is delayed by 600 ms. The 150 ms timer fires inside the attempt,
    // which shows events are still handled. It records a disabled login button and the wait
    // cursor.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 600, 1, kUserInfoPath));
    auto w = openWindow();
    bool ticked = false;
    bool buttonEnabled = true;
    bool busyCursor = false;
    QTimer::singleShot(150, w.get(), [&] {
        ticked = true;
        buttonEnabled = w->suiImageButton3->isEnabled();
        busyCursor = QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Enter in a box while the attempt runs starts no second one.
        QTest::keyClick(w->suiPassword, Qt::Key_Return);
    });
    login(*w, kDemoUser, kDemoPassword);
    QVERIFY(ticked);
    QVERIFY(!buttonEnabled);
    QVERIFY(busyCursor);
    QCOMPARE(w->loginResult(), 1);
    // Still one request, so the Return pressed during the attempt started nothing.
    QCOMPARE(userInfoRequests().size(), 1);
    QVERIFY(!QApplication::overrideCursor());
}

void TfLogInTest::exitDuringTheCallEndsTheWindow()
{
    // The 3000 ms delay leaves time to click suiImageButton2 at 150 ms. That ends the window with
    // result 0 and no attempt running.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 3000, 1, kUserInfoPath));
    auto w = openWindow();
    QTimer::singleShot(150, w.get(),
                       [&] { QTest::mouseClick(w->suiImageButton2, Qt::LeftButton); });
    login(*w, kDemoUser, kDemoPassword);
    QCOMPARE(w->loginResult(), 0);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->attemptRunning());
    // The answer that comes later is not taken.
    QVERIFY(TheAppState().userId.isEmpty());
    // The balance is not the demo answer's 100000, so the late answer was not applied.
    QCOMPARE(TheAppState().balance, 70);
    QVERIFY(!config().HasKey(kSysInfo, QStringLiteral("UserID")));
    QVERIFY(m_dialogs.warns.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void TfLogInTest::proxyButtonOpensTheProxyWindow()
{
    auto w = openWindow();
    QString opened;
    // Runs the callback once a TfProxySetup is shown. Rejecting it lets the click that opened it
    // return, and the login window stays open with result 0.
    uitest::OnceShown<TfProxySetup>(w.get(), [&](TfProxySetup* proxy) {
        opened = proxy->windowTitle();
        proxy->reject();
    });
    QTest::mouseClick(w->suiImageButton1, Qt::LeftButton);
    QCOMPARE(opened, QStringLiteral("代理"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->loginResult(), 0);
}

void TfLogInTest::applicationLinkOpensTheApplicationWindow()
{
    QVERIFY(config().WriteString(kSms, QStringLiteral("QQ"), QStringLiteral("800123")));
    auto w = openWindow();
    QString contact;
    // Clicking Label1 opens a TFTest window whose contact number is the QQ value from the
    // settings.
    uitest::OnceShown<TFTest>(w.get(), [&](TFTest* test) {
        contact = test->contactNumber();
        test->reject();
    });
    QTest::mouseClick(w->Label1, Qt::LeftButton);
    QCOMPARE(contact, QStringLiteral("800123"));
    QVERIFY(w->isVisible());
}

void TfLogInTest::dragging()
{
    auto w = openWindow();
    const QPoint start = w->pos();
    // Pressing at (200,15) and releasing at (260,55) must move the frameless window by the same
    // (60,40).
    QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
    QTest::mouseMove(w.get(), QPoint(260, 55));
    QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(260, 55));
    QCOMPARE(w->pos(), start + QPoint(60, 40));
}

VELMORA_TEST(TfLogInTest)
#include "tst_TfLogIn.moc"
