// The facade against the simulator: which request every operation makes on every kind of
// server, with which values, and how the answers become results.

#include "TestRegistry.h"

#include "GatewaySim.h"
#include "GatewayTestSupport.h"

#include "core/base/AppState.h"
#include "core/gateway/GatewayClient.h"
#include "core/gateway/HttpClient.h"

#include <QTemporaryDir>
#include <QTest>

using namespace gwtest;

// Drives GatewayClient against a local GatewaySim and checks each recorded request together with
// the value the facade returns. The simulator and config live for the whole case, while init()
// restores the account, the recorded requests and AppState before every test function and data
// row.
class GatewayRoutingTest : public QObject {
    Q_OBJECT

private slots:
    // Starts the simulator once for the whole case and points m_config at a config.ini inside the
    // temporary directory, so the clients built by client() read a file with no proxy settings.
    void initTestCase();
    // Runs before every test function and every data row, so m_sim.requests() only ever holds the
    // requests made by the current row.
    void init();
    void cleanupTestCase();

    // One row per server kind and operation, giving the exact request expected (path, SOAP
    // operation, ordered parameters) and the range the result must fall in.
    void routing_data();
    void routing();
    void sendRequestCarriesItsContentType();
    void soapRequestsAreUtf8WithAnEmptyAction();
    void defaultClientFollowsAppState();

    void balanceAnswer_data();
    void balanceAnswer();
    void userInfoAnswer_data();
    void userInfoAnswer();
    void userInfoFillsAppState();
    void userInfoIsReadAsUtf8();
    void soapUserInfoWithBalanceOnly();
    void businessServiceBalance_data();
    void businessServiceBalance();
    void failures_data();
    void failures();
    // Kinds 1, 2 and 4 only: the SOAP-based servers, where a fault envelope can come back.
    void soapFaultIsTheServicesRefusal_data();
    void soapFaultIsTheServicesRefusal();
    void unreachableServer_data();
    void unreachableServer();
    void unsafeCharactersReachTheServerIntact();

private:
    // Builds a new client for each call from the simulator's base URL, the server kind and the
    // shared config, so tests can switch kinds freely without touching AppState.
    GatewayClient client(int kind) const { return ClientFor(m_sim.baseUrl(), kind, m_config); }

    // Shared by every test; its request log and account are reset in init(), and its fault mode is
    // set per test through setFault.
    GatewaySim m_sim;
    // Holds config.ini; initTestCase verifies it is valid before m_config is pointed into it.
    QTemporaryDir m_dir;
    // Built with an empty path because the temporary directory is only checked in initTestCase,
    // which then replaces this value.
    ConfigIni m_config{QString()};
};

namespace {

// Every input carries blanks at its ends on purpose, so the routing rows can show which server
// kinds trim which fields. For example, kContent keeps its two leading spaces on kind 3 SendNow
// but loses them on kind 3 SendTimed.
const QString kCode = QStringLiteral(" demo ");
const QString kUser = QStringLiteral(" demo ");
const QString kPassword = QStringLiteral(" Velmora2026 ");
const QString kNumbers = QStringLiteral(" 13800000000;13900000000 ");
const QString kContent = QStringLiteral("  你好 world");
// Trimmed for kinds 3 and 4, sent with its blanks on kind 2, and trimmed then stripped of '-', ' '
// and ':' on kind 1, which turns it into 20300501083000.
const QString kTime = QStringLiteral(" 2030-05-01 08:30:00 ");
const QString kNewPassword = QStringLiteral(" Velmora2027 ");
const QString kSign = QStringLiteral(" 【Velmora】 ");

// Maps an operation name from the data table to one facade call and returns that call's int
// result; any name not matched falls through to QueryUserInfo.
int Run(const GatewayClient& c, const QString& operation)
{
    // Output slots for QueryUserInfo only; Run discards whatever the call writes to them.
    int o1 = -7, o2 = 0, o3 = 0;
    UserInfoFields fields;
    if (operation == QLatin1String("SendNow"))
        return c.SendNow(kCode, kUser, kPassword, kNumbers, kContent);
    if (operation == QLatin1String("SendTimed"))
        return c.SendTimed(kCode, kUser, kPassword, kTime, kNumbers, kContent);
    if (operation == QLatin1String("ChangePassword"))
        return c.ChangePassword(kCode, kUser, kPassword, kNewPassword);
    if (operation == QLatin1String("ChangeSign"))
        return c.ChangeSign(kCode, kUser, kPassword, kSign);
    if (operation == QLatin1String("QueryBalance"))
        return c.QueryBalance(kCode, kUser, kPassword);
    return c.QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3, fields);
}

} // namespace

// If the simulator cannot listen, QVERIFY2 stops the whole case and shows the simulator's own
// error text.
void GatewayRoutingTest::initTestCase()
{
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
    QVERIFY(m_dir.isValid());
    // No proxy keys: requests go direct.
    m_config = ConfigIni(m_dir.filePath(QStringLiteral("config.ini")));
}

// Re-creates the account that the trimmed kCode, kUser and kPassword log into, with a balance of
// 100000, the value the balance and user-info rows expect.
void GatewayRoutingTest::init()
{
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.setAccount(QStringLiteral("demo"), QStringLiteral("Velmora2026"), 100000,
                             QStringLiteral("Velmora")));
    // Clears AppState so fields written by earlier user-info tests or by
    // defaultClientFollowsAppState cannot leak into the next row.
    ResetAppState();
}

void GatewayRoutingTest::cleanupTestCase()
{
    // Stops the simulator and leaves AppState reset after the last test of the case.
    m_sim.stop();
    ResetAppState();
}

// ---- Routing ---------------------------------------------------------------------------------

void GatewayRoutingTest::routing_data()
{
    // Columns: the expected path (empty when the client must send nothing), the SOAP operation
    // (empty for a plain GET), the parameters in their sent order, and the inclusive bounds for
    // the returned value.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");      // empty: no request at all
    QTest::addColumn<QString>("soapOperation");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("minResult");
    QTest::addColumn<int>("maxResult");

    // INT_MAX: a send only has to return a positive value, while fixed answers pin both bounds to
    // one number.
    const int big = 2147483647;
    // Every kind expects the numbers with their outer blanks trimmed.
    const QString numbers = QStringLiteral("13800000000;13900000000");
    const QString trimmedContent = QStringLiteral("你好 world");

    // ISmsServicePortType: code first, SEQ "1", empty EXTNO and TASK.
    QTest::newRow("2 SendNow") << 2 << "SendNow" << kSmsPath << "smsSend"
                               << QStringList{"ECODE=demo", "EXTNO=", "USERNAME=demo",
                                              "PASSWORD=Velmora2026", "MOBILE=" + numbers,
                                              "CONTENT=" + trimmedContent, "SEQ=1", "SENDTIME=",
                                              "TASK="}
                               << 1 << big;
    // Kind 2 differs from the others by sending SENDTIME with kTime's blanks kept.
    QTest::newRow("2 SendTimed") << 2 << "SendTimed" << kSmsPath << "smsSend"
                                 << QStringList{"ECODE=demo", "EXTNO=", "USERNAME=demo",
                                                "PASSWORD=Velmora2026", "MOBILE=" + numbers,
                                                "CONTENT=" + trimmedContent, "SEQ=1",
                                                "SENDTIME=" + kTime, "TASK="}
                                 << 1 << big;
    // A password change on kind 2 must return exactly 1.
    QTest::newRow("2 ChangePassword") << 2 << "ChangePassword" << kSmsPath << "updatePassword"
                                      << QStringList{"ECODE=demo", "USERNAME=demo",
                                                     "PASSWORD=Velmora2026",
                                                     "NEWPASSWORD=Velmora2027"}
                                      << 1 << 1;
    // Kind 2 has no sign operation, so the client makes no request and returns 0.
    QTest::newRow("2 ChangeSign") << 2 << "ChangeSign" << QString() << QString() << QStringList()
                                  << 0 << 0;
    // On kind 2, balance and user info both use the "account" operation, and both return the
    // balance.
    QTest::newRow("2 QueryBalance") << 2 << "QueryBalance" << kSmsPath << "account"
                                    << QStringList{"ECODE=demo", "USERNAME=demo",
                                                   "PASSWORD=Velmora2026"}
                                    << 100000 << 100000;
    QTest::newRow("2 QueryUserInfo") << 2 << "QueryUserInfo" << kSmsPath << "account"
                                     << QStringList{"ECODE=demo", "USERNAME=demo",
                                                    "PASSWORD=Velmora2026"}
                                     << 100000 << 100000;

    // HTTP query API: the content of an immediate send keeps its blanks, a timed one loses them.
    QTest::newRow("3 SendNow") << 3 << "SendNow" << "/msgsend.do" << QString()
                               << QStringList{"UserName=demo", "Password=Velmora2026",
                                              "Mobiles=" + numbers, "Content=" + kContent,
                                              "SetTime="}
                               << 1 << big;
    // Against the immediate send above, both the content and SetTime arrive trimmed.
    QTest::newRow("3 SendTimed") << 3 << "SendTimed" << "/msgsend.do" << QString()
                                 << QStringList{"UserName=demo", "Password=Velmora2026",
                                                "Mobiles=" + numbers,
                                                "Content=" + trimmedContent,
                                                "SetTime=2030-05-01 08:30:00"}
                                 << 1 << big;
    // Kind 3 uses a separate .do path for each operation, all sent as GET queries.
    QTest::newRow("3 ChangePassword") << 3 << "ChangePassword" << "/mpassword.do" << QString()
                                      << QStringList{"UserName=demo", "Password=Velmora2026",
                                                     "NewPassword=Velmora2027"}
                                      << 1 << 1;
    // The sign is trimmed, and its non-ASCII brackets must arrive unchanged.
    QTest::newRow("3 ChangeSign") << 3 << "ChangeSign" << "/msign.do" << QString()
                                  << QStringList{"UserName=demo", "Password=Velmora2026",
                                                 "Sign=【Velmora】"}
                                  << 1 << 1;
    QTest::newRow("3 QueryBalance") << 3 << "QueryBalance" << "/acountinfo.do" << QString()
                                    << QStringList{"UserName=demo", "Password=Velmora2026"}
                                    << 100000 << 100000;
    QTest::newRow("3 QueryUserInfo") << 3 << "QueryUserInfo" << "/getuserinfo.do" << QString()
                                     << QStringList{"UserName=demo", "Password=Velmora2026"}
                                     << 100000 << 100000;

    // SOAProxyServicePortType: content unchanged, the send time trimmed.
    QTest::newRow("4 SendNow") << 4 << "SendNow" << kProxyServicePath << "sendMsg"
                               << QStringList{"in0=demo", "in1=Velmora2026", "in2=" + numbers,
                                              "in3=" + kContent}
                               << 1 << big;
    // The timed variant uses another operation and appends the trimmed time as in4.
    QTest::newRow("4 SendTimed") << 4 << "SendTimed" << kProxyServicePath << "sendTimelyMsg"
                                 << QStringList{"in0=demo", "in1=Velmora2026", "in2=" + numbers,
                                                "in3=" + kContent, "in4=2030-05-01 08:30:00"}
                                 << 1 << big;
    QTest::newRow("4 ChangePassword") << 4 << "ChangePassword" << kProxyServicePath
                                      << "modifyPassword"
                                      << QStringList{"in0=demo", "in1=Velmora2026",
                                                     "in2=Velmora2027"}
                                      << 1 << 1;
    QTest::newRow("4 ChangeSign") << 4 << "ChangeSign" << kProxyServicePath << "modifySign"
                                  << QStringList{"in0=demo", "in1=Velmora2026", "in2=【Velmora】"}
                                  << 1 << 1;
    // Balance and user info use different operations here (msgCount and userInfo) on the same
    // path.
    QTest::newRow("4 QueryBalance") << 4 << "QueryBalance" << kProxyServicePath << "msgCount"
                                    << QStringList{"in0=demo", "in1=Velmora2026"} << 100000
                                    << 100000;
    QTest::newRow("4 QueryUserInfo") << 4 << "QueryUserInfo" << kProxyServicePath << "userInfo"
                                     << QStringList{"in0=demo", "in1=Velmora2026"} << 100000
                                     << 100000;

    // BusinessService: the send time without separators, content unchanged.
    QTest::newRow("1 SendNow") << 1 << "SendNow" << kBusinessPath << "sendBatchMessage"
                               << QStringList{"account=demo", "password=Velmora2026",
                                              "destmobile=" + numbers, "msgText=" + kContent}
                               << 1 << big;
    // Here the date comes before destmobile, so sendDateTime is not just appended at the end.
    QTest::newRow("1 SendTimed") << 1 << "SendTimed" << kBusinessPath << "sendTimelyMessage"
                                 << QStringList{"account=demo", "password=Velmora2026",
                                                "sendDateTime=20300501083000",
                                                "destmobile=" + numbers, "msgText=" + kContent}
                                 << 1 << big;
    // Kind 1 names the current password oldPassword rather than password.
    QTest::newRow("1 ChangePassword") << 1 << "ChangePassword" << kBusinessPath
                                      << "modifyPassword"
                                      << QStringList{"account=demo", "oldPassword=Velmora2026",
                                                     "newPassword=Velmora2027"}
                                      << 1 << 1;
    // Like kind 2, kind 1 has no sign operation and returns 0 without a request.
    QTest::newRow("1 ChangeSign") << 1 << "ChangeSign" << QString() << QString() << QStringList()
                                  << 0 << 0;
    // Balance and user info share getUserInfo on kind 1, and both read the balance out of its
    // answer.
    QTest::newRow("1 QueryBalance") << 1 << "QueryBalance" << kBusinessPath << "getUserInfo"
                                    << QStringList{"account=demo", "password=Velmora2026"}
                                    << 100000 << 100000;
    QTest::newRow("1 QueryUserInfo") << 1 << "QueryUserInfo" << kBusinessPath << "getUserInfo"
                                     << QStringList{"account=demo", "password=Velmora2026"}
                                     << 100000 << 100000;

    // Kinds other than 2, 3 and 4 are served as BusinessService, even on the smsService path
    // that Type 5 gets at login (where the service does not know the operation).
    QTest::newRow("5 QueryBalance") << 5 << "QueryBalance" << kSmsPath << "getUserInfo"
                                    << QStringList{"account=demo", "password=Velmora2026"} << -1
                                    << -1;
    // Kind 0 builds the same request as kind 1.
    QTest::newRow("0 SendNow") << 0 << "SendNow" << kBusinessPath << "sendBatchMessage"
                               << QStringList{"account=demo", "password=Velmora2026",
                                              "destmobile=" + numbers, "msgText=" + kContent}
                               << 1 << big;
}

// Makes one call on a fresh client, then checks the simulator's log for that call alone.
void GatewayRoutingTest::routing()
{
    QFETCH(int, kind);
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, soapOperation);
    QFETCH(QStringList, params);
    QFETCH(int, minResult);
    QFETCH(int, maxResult);

    const int result = Run(client(kind), operation);
    const QList<QJsonObject> requests = m_sim.requests();
    // Rows with an empty path require that nothing reached the server.
    if (path.isEmpty()) {
        QCOMPARE(requests.size(), 0);
    } else {
        QCOMPARE(requests.size(), 1);
        const QJsonObject& r = requests.first();
        QCOMPARE(Path(r), path);
        // The method is derived from the row: a SOAP operation means POST, and no operation means
        // GET.
        QCOMPARE(r.value(QStringLiteral("method")).toString(),
                 soapOperation.isEmpty() ? QStringLiteral("GET") : QStringLiteral("POST"));
        QCOMPARE(Operation(r), soapOperation);
        // The parameter list is compared in order, so reordering the fields a client sends fails
        // the row.
        QCOMPARE(SentParams(r), params);
    }
    // Prints the actual result when it falls outside the row's range.
    QVERIFY2(result >= minResult && result <= maxResult, qPrintable(QString::number(result)));
}

// Kind 3: only the send request carries a Content-Type header, and its content goes out
// percent-encoded as UTF-8.
void GatewayRoutingTest::sendRequestCarriesItsContentType()
{
    const GatewayClient c = client(3);
    QVERIFY(c.SendNow(kCode, kUser, kPassword, QStringLiteral("13800000000"),
                      QStringLiteral("你好")) > 0);
    // The second request is needed only to show that a query carries no Content-Type.
    QVERIFY(c.QueryBalance(kCode, kUser, kPassword) >= 0);
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(Header(requests.at(0), QStringLiteral("Content-Type")),
             QStringLiteral("text/html; charset=UTF8"));
    // The '&' on both sides shows Content sits between other parameters, matching the routing row
    // where SetTime follows it.
    QVERIFY(requests.at(0).value(QStringLiteral("query")).toString().contains(
        QStringLiteral("&Content=%E4%BD%A0%E5%A5%BD&")));
    // Only the send carries it.
    QVERIFY(Header(requests.at(1), QStringLiteral("Content-Type")).isNull());
}

// Kind 4: the SOAPAction header is a pair of quote characters, the content type names UTF-8 (case
// ignored), and the content appears as raw characters inside in3.
void GatewayRoutingTest::soapRequestsAreUtf8WithAnEmptyAction()
{
    QVERIFY(client(4).SendNow(kCode, kUser, kPassword, QStringLiteral("13800000000"),
                              QStringLiteral("你好")) > 0);
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(Header(requests.at(0), QStringLiteral("SOAPAction")), QStringLiteral("\"\""));
    QVERIFY(Header(requests.at(0), QStringLiteral("Content-Type"))
                .contains(QLatin1String("charset=utf-8"), Qt::CaseInsensitive));
    QVERIFY(requests.at(0).value(QStringLiteral("body")).toString().contains(
        QStringLiteral("<in3>你好</in3>")));
}

void GatewayRoutingTest::defaultClientFollowsAppState()
{
    // A default-made client reads the server of AppState at every call.
    const GatewayClient c;
    // The trailing slash makes appDir a directory prefix, and it points at the directory that
    // holds the test config.
    TheAppState().appDir = m_dir.path() + QLatin1Char('/');
    TheAppState().serverKind = 3;
    // Blanks around the URL must not stop the call from reaching the simulator.
    TheAppState().serverUrl = QLatin1Char(' ') + m_sim.baseUrl() + QLatin1Char(' ');
    QCOMPARE(c.QueryBalance(kCode, kUser, kPassword), 100000);
    TheAppState().serverKind = 4;
    // Switching AppState to kind 4 with its endpoint makes the same client object route the next
    // call through SOAP.
    TheAppState().serverUrl = EndpointFor(m_sim.baseUrl(), 4);
    QCOMPARE(c.QueryBalance(kCode, kUser, kPassword), 100000);

    const QList<QJsonObject> requests = m_sim.requests();
    // The first request went to the kind 3 balance path and the second used kind 4's msgCount, so
    // the client re-read AppState between the two calls.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(Path(requests.at(0)), QStringLiteral("/acountinfo.do"));
    QCOMPARE(Operation(requests.at(1)), QStringLiteral("msgCount"));
}

// ---- Answers ---------------------------------------------------------------------------------

void GatewayRoutingTest::balanceAnswer_data()
{
    // Either a raw body served on the kind 3 balance path or a named simulator fault, with the
    // value QueryBalance must return.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");

    QTest::newRow("digits") << QByteArray("1234") << QString() << 1234;
    // A trailing line break makes the body no longer a plain integer, so it reads as -1.
    QTest::newRow("digits and line break") << QByteArray("1234\r\n") << QString() << -1;
    // A negative code from the server is passed through as it is.
    QTest::newRow("refusal code") << QByteArray("-2") << QString() << -2;
    QTest::newRow("empty") << QByteArray() << QString() << -1;
    // No answer is no refusal: -1 would read as a wrong password.
    QTest::newRow("HTTP 500") << QByteArray() << QStringLiteral("http500") << kTransportFailure;
    // An answer that cannot be read counts as the server's failure (-1), not a transport failure.
    QTest::newRow("garbage") << QByteArray() << QStringLiteral("garbage") << -1;
    QTest::newRow("dropped") << QByteArray() << QStringLiteral("drop") << kTransportFailure;
}

void GatewayRoutingTest::balanceAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, fault);
    QFETCH(int, result);
    // An empty fault column means a normal answer with the given body; otherwise the simulator is
    // put into that fault mode.
    if (fault.isEmpty())
        QVERIFY(m_sim.setAnswer(QStringLiteral("/acountinfo.do"), answer));
    else
        QVERIFY(m_sim.setFault(fault));
    QCOMPARE(client(3).QueryBalance(kCode, kUser, kPassword), result);
}

void GatewayRoutingTest::userInfoAnswer_data()
{
    // The answer is a semicolon-separated record. Field 0 is the result and field 1 goes to o1;
    // field 8 goes to o2 and field 10 to o3 only when eleven fields are present; field 2 is the
    // title and field 9 the default sign.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mobileLimit");
    QTest::addColumn<int>("singleChars");
    QTest::addColumn<int>("partChars");
    QTest::addColumn<QString>("fullTitle"); // "-": not taken
    QTest::addColumn<QString>("defaultSign");

    // Each case runs on kind 3 (plain body) and kind 4 (SOAP "out" element) with the same
    // expectations, so both parse the same record format.
    for (int kind : {3, 4}) {
        const QByteArray k = QByteArray::number(kind) + ' ';
        // A single field gives the result, sets o1 to 0, and leaves o2 and o3 at their start
        // values of 33 and 44.
        QTest::newRow(k + "one field") << kind << QStringLiteral("120") << 120 << 0 << 33 << 44
                                       << QStringLiteral("-") << QStringLiteral("-");
        QTest::newRow(k + "seven fields")
            << kind << QStringLiteral("500;64;Title;400-1;400-2;8888;1") << 500 << 64 << 33 << 44
            << QStringLiteral("Title") << QStringLiteral("-");
        // With eleven fields, o2 and o3 come from fields 8 and 10 (65 and 67), and the default
        // sign from field 9.
        QTest::newRow(k + "eleven fields")
            << kind << QStringLiteral("500;64;Title;400-1;400-2;8888;1;qztx;65;【S】;67") << 500
            << 64 << 65 << 67 << QStringLiteral("Title") << QStringLiteral("【S】");
        // A title containing a space keeps only the part before the space.
        QTest::newRow(k + "title with a space")
            << kind << QStringLiteral("500;64;Velmora Pro;400-1;400-2;8888") << 500 << 64 << 33
            << 44 << QStringLiteral("Velmora") << QStringLiteral("-");
        // A negative field 0 becomes -1, not the number the server sent.
        QTest::newRow(k + "field 0 of -5") << kind << QStringLiteral("-5") << -1 << 0 << 33 << 44
                                           << QStringLiteral("-") << QStringLiteral("-");
        // A non-numeric field 0 gives -99999, the same value as a failed exchange in failures().
        QTest::newRow(k + "field 0 of letters") << kind << QStringLiteral("abc") << -99999 << 0
                                                << 33 << 44 << QStringLiteral("-")
                                                << QStringLiteral("-");
    }
}

void GatewayRoutingTest::userInfoAnswer()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(int, mobileLimit);
    QFETCH(int, singleChars);
    QFETCH(int, partChars);
    QFETCH(QString, fullTitle);
    QFETCH(QString, defaultSign);

    // Kind 3 is served the record as a UTF-8 body, and kind 4 gets it wrapped in a userInfo SOAP
    // answer.
    if (kind == 3) {
        QVERIFY(m_sim.setAnswer(QStringLiteral("/getuserinfo.do"), answer.toUtf8()));
    } else {
        QVERIFY(m_sim.setAnswer(kProxyServicePath,
                                SoapAnswer(QStringLiteral("userInfo"), QStringLiteral("out"),
                                           answer)));
    }
    // These start values show which outputs a call overwrites: o1 changes in every row, while 33
    // and 44 survive unless eleven fields arrive.
    int o1 = 99, o2 = 33, o3 = 44;
    UserInfoFields fields;
    QCOMPARE(client(kind).QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3, fields), result);
    QCOMPARE(o1, mobileLimit);
    QCOMPARE(o2, singleChars);
    QCOMPARE(o3, partChars);
    // An unset optional becomes "-", the marker the data table uses for "not taken".
    QCOMPARE(fields.fullTitle.value_or(QStringLiteral("-")), fullTitle);
    QCOMPARE(fields.defaultSign.value_or(QStringLiteral("-")), defaultSign);
}

// The overload without UserInfoFields copies record fields 2 to 7 and 9 into the global AppState,
// from title through recharge URL to default sign.
void GatewayRoutingTest::userInfoFillsAppState()
{
    QVERIFY(m_sim.setAnswer(QStringLiteral("/getuserinfo.do"),
                            QStringLiteral("800;64;Reseller;400-1;400-2;8888;1;qztx;65;【S】;67")
                                .toUtf8()));
    // o2 and o3 are not checked here; the test only looks at AppState.
    int o1 = 0, o2 = 70, o3 = 70;
    QCOMPARE(client(3).QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3), 800);
    const AppState& s = TheAppState();
    QCOMPARE(s.fullTitle, QStringLiteral("Reseller"));
    QCOMPARE(s.vendorPhone1, QStringLiteral("400-1"));
    QCOMPARE(s.vendorPhone2, QStringLiteral("400-2"));
    QCOMPARE(s.vendorMessenger1, QStringLiteral("8888"));
    QCOMPARE(s.rechargeLinkFlag, 1);
    QCOMPARE(s.rechargeUrl, QStringLiteral("qztx"));
    QCOMPARE(s.defaultSign, QStringLiteral("【S】"));
}

// A non-ASCII title must come through as UTF-8, with the result taken from field 0 (5).
void GatewayRoutingTest::userInfoIsReadAsUtf8()
{
    QVERIFY(m_sim.setAnswer(QStringLiteral("/getuserinfo.do"),
                            QStringLiteral("5;64;短信平台;1;2;3").toUtf8()));
    int o1 = 0, o2 = 0, o3 = 0;
    UserInfoFields fields;
    QCOMPARE(client(3).QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3, fields), 5);
    QCOMPARE(fields.fullTitle.value_or(QString()), QStringLiteral("短信平台"));
}

void GatewayRoutingTest::soapUserInfoWithBalanceOnly()
{
    // The simulator's own answer when the account has no user-information fields.
    QVERIFY(m_sim.setAccount(QStringLiteral("demo"), QStringLiteral("Velmora2026"), 4321,
                             QStringLiteral("Velmora"), QStringLiteral("")));
    // Read after init() has reset AppState, so the check below shows the call wrote no title.
    const QString titleBefore = TheAppState().fullTitle;
    int o1 = 5, o2 = 33, o3 = 44;
    // The balance becomes the result, o1 is reset to 0, o2 and o3 keep 33 and 44, and the title
    // stays unchanged.
    QCOMPARE(client(4).QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3), 4321);
    QCOMPARE(o1, 0);
    QCOMPARE(o2, 33);
    QCOMPARE(o3, 44);
    QCOMPARE(TheAppState().fullTitle, titleBefore);
}

// Kind 1 reads the integer between remainFee tags in getUserInfo's return element, for both
// QueryBalance and QueryUserInfo.
void GatewayRoutingTest::businessServiceBalance_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("userInfo");

    QTest::newRow("remainFee") << QStringLiteral("<info><remainFee>125</remainFee></info>") << 125
                               << 125;
    // Without the closing tag no value is read, so both calls give -1.
    QTest::newRow("no closing tag") << QStringLiteral("<info><remainFee>125</info>") << -1 << -1;
    QTest::newRow("no remainFee") << QStringLiteral("<info/>") << -1 << -1;
    // Not an integer between the tags: a failed query, nothing escapes the facade.
    QTest::newRow("not an integer") << QStringLiteral("<remainFee>lots</remainFee>") << -1 << -1;
}

void GatewayRoutingTest::businessServiceBalance()
{
    QFETCH(QString, answer);
    QFETCH(int, balance);
    QFETCH(int, userInfo);

    // Both calls below request getUserInfo on this same path.
    QVERIFY(m_sim.setAnswer(kBusinessPath,
                            SoapAnswer(QStringLiteral("getUserInfo"), QStringLiteral("return"),
                                       answer),
                            2));
    QCOMPARE(client(1).QueryBalance(kCode, kUser, kPassword), balance);
    // In every row o1 is reset to 0 while o2 and o3 stay at 33 and 44, since kind 1 never sets
    // them.
    int o1 = 9, o2 = 33, o3 = 44;
    UserInfoFields fields;
    QCOMPARE(client(1).QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3, fields), userInfo);
    QCOMPARE(o1, 0);
    QCOMPARE(o2, 33);
    QCOMPARE(o3, 44);
}

// ---- Failures --------------------------------------------------------------------------------

void GatewayRoutingTest::failures_data()
{
    // One row per kind and fault mode: twelve rows, each giving the expected result for the two
    // sends and for the balance query.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("sendResult");
    QTest::addColumn<int>("balanceResult");

    // A call that got no answer, or an HTTP error page instead of one, gives kTransportFailure,
    // never a code the gateway could have meant; an answer that cannot be read leaves the start
    // value (the password change excepted, see failures()).
    for (int kind : {1, 2, 3, 4}) {
        for (const char* fault : {"http500", "garbage", "drop"}) {
            // "http500" and "drop" count as a lost exchange; only "garbage" is an answer the
            // client received.
            const bool lost = QByteArray(fault) != "garbage";
            QTest::newRow(QByteArray::number(kind) + ' ' + fault)
                << kind << QString::fromLatin1(fault)
                << (lost            ? kTransportFailure
                        : kind == 3 ? -1
                                    : 0)
                << (lost ? kTransportFailure : -1);
        }
    }
}

void GatewayRoutingTest::failures()
{
    QFETCH(int, kind);
    QFETCH(QString, fault);
    QFETCH(int, sendResult);
    QFETCH(int, balanceResult);
    const GatewayClient c = client(kind);

    // The fault is switched on before any call and switched back to "none" at the end of the row.
    QVERIFY(m_sim.setFault(fault, 0, -1));
    QCOMPARE(c.SendNow(kCode, kUser, kPassword, kNumbers, kContent), sendResult);
    // The timed send must fail exactly like the immediate one.
    QCOMPARE(c.SendTimed(kCode, kUser, kPassword, kTime, kNumbers, kContent), sendResult);
    // No fault here is the gateway's verdict on the old password, and the window must not say
    // it was wrong.
    QCOMPARE(c.ChangePassword(kCode, kUser, kPassword, kNewPassword), int(kTransportFailure));
    QCOMPARE(c.QueryBalance(kCode, kUser, kPassword), balanceResult);
    int o1 = 9, o2 = 33, o3 = 44;
    UserInfoFields fields;
    // Every fault gives -99999 from QueryUserInfo; o1 is reset to 0, o2 is left alone, and no
    // title is taken.
    QCOMPARE(c.QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3, fields), -99999);
    QCOMPARE(o1, 0);
    QCOMPARE(o2, 33);
    QVERIFY(!fields.fullTitle);
    QVERIFY(m_sim.setFault(QStringLiteral("none"), 0, -1));
}

void GatewayRoutingTest::soapFaultIsTheServicesRefusal_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {1, 2, 4})
        QTest::newRow(QByteArray::number(kind)) << kind;
}

// A valid SOAP fault makes ChangePassword return 0 and QueryBalance return -1, not
// kTransportFailure.
void GatewayRoutingTest::soapFaultIsTheServicesRefusal()
{
    QFETCH(int, kind);
    // A well-formed fault is the service's own answer: a refusal, not a lost exchange.
    const QByteArray fault =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>refused</faultstring>"
        "</soap:Fault></soap:Body></soap:Envelope>";
    // NamesOf gives the SOAP path for this kind, so the fault is served where the client posts.
    QVERIFY(m_sim.setAnswer(NamesOf(kind).path, fault, 2));
    const GatewayClient c = client(kind);
    QCOMPARE(c.ChangePassword(kCode, kUser, kPassword, kNewPassword), 0);
    QCOMPARE(c.QueryBalance(kCode, kUser, kPassword), -1);
}

void GatewayRoutingTest::unreachableServer_data()
{
    QTest::addColumn<int>("kind");
    for (int kind : {1, 2, 3, 4})
        QTest::newRow(QByteArray::number(kind)) << kind;
}

// Shows that with no server at all, each kind gives the transport-failure values instead of server
// codes.
void GatewayRoutingTest::unreachableServer()
{
    QFETCH(int, kind);
    // Port 1 on the loopback: the connection is refused.
    const GatewayClient c = ClientFor(QStringLiteral("http://127.0.0.1:1"), kind, m_config);
    int o1 = 9, o2 = 33, o3 = 44;
    UserInfoFields fields;
    // For each kind, user info gives -99999, and both balance and send give kTransportFailure.
    QCOMPARE(c.QueryUserInfo(kCode, kUser, kPassword, o1, o2, o3, fields), -99999);
    QCOMPARE(c.QueryBalance(kCode, kUser, kPassword), kTransportFailure);
    QCOMPARE(c.SendNow(kCode, kUser, kPassword, kNumbers, kContent), kTransportFailure);
}

// The user and password contain '&', '#', '%', '+', spaces and text that looks like a parameter;
// each must reach the kind 3 server as one unchanged value, with no extra parameter added.
void GatewayRoutingTest::unsafeCharactersReachTheServerIntact()
{
    const QString user = QStringLiteral("a&b #1");
    const QString password = QStringLiteral("p%2+q&UserName=x");
    // The three-argument setAccount is enough here because only the balance and the sign change
    // are used.
    QVERIFY(m_sim.setAccount(user, password, 777));
    const GatewayClient c = client(3);
    // The same string serves as both code and user name.
    QCOMPARE(c.QueryBalance(user, user, password), 777);
    // The sign change succeeds with 1 even though the sign itself holds the same special
    // characters.
    QCOMPARE(c.ChangeSign(user, user, password, QStringLiteral("【A&B #%+】")), 1);
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 2);
    // Comparing the decoded parameter lists shows that nothing was split at '&', cut at '#', or
    // turned from '+' into a space.
    QCOMPARE(SentParams(requests.at(0)),
             (QStringList{"UserName=" + user, "Password=" + password}));
    QCOMPARE(SentParams(requests.at(1)),
             (QStringList{"UserName=" + user, "Password=" + password, "Sign=【A&B #%+】"}));
}

VELMORA_TEST(GatewayRoutingTest)
#include "tst_GatewayRouting.moc"
