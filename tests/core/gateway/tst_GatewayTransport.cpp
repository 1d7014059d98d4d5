// The transport under the facade: the proxy settings of config.ini, time limits, dropped
// connections, calls from several threads at once, and the vendor requests.

#include "TestRegistry.h"

#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "SimSession.h"

#include "core/gateway/GatewayClient.h"
#include "core/gateway/HttpClient.h"
#include "core/gateway/VendorRequests.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace gwtest;

// Qt test object for the gateway transport. initTestCase starts one simulator that every test
// shares. init gives each test a new config directory and a reset simulator. cleanup sets the
// static time and size limits back, so a test's limits do not carry into the next one.
class GatewayTransportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void proxyCarriesEveryPlainRequest_data();
    void proxyCarriesEveryPlainRequest();
    void proxyLogin_data();
    void proxyLogin();
    void proxySettingsAreReadForEveryRequest();
    void soapCallsAndDownloadIgnoreTheProxy();
    void unreachableProxyFailsTheRequest();

    void delayedServerTimesOut_data();
    void delayedServerTimesOut();
    void droppedConnectionFails_data();
    void droppedConnectionFails();

    void callsRunOnSeveralThreadsAtOnce();

    void noticeBySoap();
    void noticeFallsBackToHttp();
    void noticeWhenBothFail();
    void versionTextExactlyAsReceived();
    void updaterDownloadReportsProgress();
    void updaterDownloadOfMissingFileFails();
    void answersBeyondTheirLimitFail();
    void testAccountApplication();

private:
    // config.ini sits in the per-test directory. A test has no such file until setProxy or a
    // WriteString creates it.
    QString configPath() const { return m_dir->filePath(QStringLiteral("config.ini")); }
    ConfigIni config() const { return ConfigIni(configPath()); }
    // A port of -1 points the proxy at the simulator's own port, so the simulator itself acts as
    // the proxy and records what reaches it.
    void setProxy(const QString& proxyUP, int port = -1, bool basic = true);
    // Gives the base URL with a trailing slash, which is the form the vendor helpers take. The far
    // gateway gets the same slash appended each time it is used.
    QString vendorBase() const { return m_sim.baseUrl() + QLatin1Char('/'); }

    // A single simulator serves as gateway, vendor server and proxy, and records every request it
    // receives; the tests compare against those records.
    GatewaySim m_sim;
    // Holds the files the simulator serves, the updater among them, for the whole run.
    QTemporaryDir m_simFiles;
    // Held by pointer so that init can swap in a new directory for each test. Destroying the old
    // QTemporaryDir removes it along with its config.ini.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The expected updater bytes, which the download tests compare byte for byte.
    QByteArray m_updater;
};

namespace {
// A gateway that cannot be reached directly: whatever arrives for it came through the proxy.
const QString kFarGateway = QStringLiteral("http://127.0.0.1:1");
using testsupport::kDemoPassword;
using testsupport::kDemoUser;
} // namespace

void GatewayTransportTest::initTestCase()
{
    QVERIFY(m_simFiles.isValid());
    // An updater of a few hundred kilobytes, so that it arrives in several pieces.
    m_updater.resize(300 * 1024);
    // The bytes vary with position within each 256-byte stretch; for example, index 37 gives 259 &
    // 0xFF = 3. A misplaced piece therefore shows in the comparison instead of matching constant
    // filler.
    for (int i = 0; i < m_updater.size(); ++i)
        m_updater[i] = char((i * 7) & 0xFF);
    // The vendor version text ends in CR LF. versionTextExactlyAsReceived expects those two
    // characters back unchanged.
    QVERIFY2(testsupport::StartSimWithUpdater(m_sim, m_simFiles.path(), m_updater,
                                              {QStringLiteral("--vendor-version"),
                                               QStringLiteral("2.1.0\r\n")}),
             qPrintable(m_sim.errorString()));
}

void GatewayTransportTest::init()
{
    // Assigning a new directory destroys the previous test's directory.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tests count recorded requests exactly, so the count must start from zero in each test.
    QVERIFY(m_sim.reset());
    // 100000 is the balance that every balance check expects. The thread test expects it to drop
    // by one for each message sent.
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000));
}

void GatewayTransportTest::cleanup()
{
    // The limits are set through static class-wide calls, so without this reset a test that
    // tightens them would affect later tests.
    HttpClient::SetTimeouts(0, 0);
    HttpClient::SetSizeLimits(0, 0);
}

void GatewayTransportTest::cleanupTestCase()
{
    m_sim.stop();
}

void GatewayTransportTest::setProxy(const QString& proxyUP, int port, bool basic)
{
    ConfigIni ini = config();
    const QString s = QStringLiteral("SysInfo");
    QVERIFY(ini.WriteString(s, QStringLiteral("Proxy"), QStringLiteral("1")));
    QVERIFY(ini.WriteString(s, QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1")));
    // A negative port stands for the simulator's port; any other value is written as given, such
    // as the closed port 1.
    QVERIFY(ini.WriteInteger(s, QStringLiteral("ProxyPort"), port < 0 ? m_sim.port() : port));
    QVERIFY(ini.WriteString(s, QStringLiteral("ProxyUP"), proxyUP));
    QVERIFY(ini.WriteString(s, QStringLiteral("ProxyUsername"), QStringLiteral("alice")));
    // The password contains a colon. proxyLogin expects base64 of "alice:s3cret:x", so the
    // credentials go in joined as they are.
    QVERIFY(ini.WriteString(s, QStringLiteral("ProxyPassword"), QStringLiteral("s3cret:x")));
    // The key is written only when basic authentication is off. With the key absent, the first
    // proxyLogin row shows that basic authentication is on.
    if (!basic)
        QVERIFY(ini.WriteString(s, QStringLiteral("BasicAuthentication"), QStringLiteral("0")));
}

// ---- Proxy -----------------------------------------------------------------------------------

void GatewayTransportTest::proxyCarriesEveryPlainRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("path");

    // These paths are spelled exactly as the gateway spells them, acountinfo.do included.
    QTest::newRow("balance") << "balance" << "/acountinfo.do";
    QTest::newRow("user information") << "userinfo" << "/getuserinfo.do";
    QTest::newRow("password change") << "password" << "/mpassword.do";
    QTest::newRow("signature change") << "sign" << "/msign.do";
    QTest::newRow("send") << "send" << "/msgsend.do";
    QTest::newRow("notice fallback") << "notice" << "/noticeinfo.do";
    QTest::newRow("version file") << "version" << "/ver.txt";
    QTest::newRow("account application") << "apply" << "/autoadduser.do";
}

void GatewayTransportTest::proxyCarriesEveryPlainRequest()
{
    QFETCH(QString, request);
    QFETCH(QString, path);
    setProxy(QStringLiteral("1"));

    // Kind 3 is the HTTP query API, as the delayedServerTimesOut rows name it. Nothing listens at
    // the gateway address, so a request can only reach the simulator by way of the proxy.
    const GatewayClient c = ClientFor(kFarGateway, 3, config());
    const QString far = kFarGateway + QLatin1Char('/');
    // The results and out-values are ignored, since only the request the simulator saw is checked.
    int o1 = 0, o2 = 0, o3 = 0;
    QString text;
    if (request == QLatin1String("balance"))
        c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword);
    else if (request == QLatin1String("userinfo"))
        c.QueryUserInfo(kDemoUser, kDemoUser, kDemoPassword, o1, o2, o3);
    else if (request == QLatin1String("password"))
        c.ChangePassword(kDemoUser, kDemoUser, kDemoPassword, kDemoPassword);
    else if (request == QLatin1String("sign"))
        c.ChangeSign(kDemoUser, kDemoUser, kDemoPassword, QStringLiteral("【S】"));
    else if (request == QLatin1String("send"))
        c.SendNow(kDemoUser, kDemoUser, kDemoPassword, QStringLiteral("13800000000"), QStringLiteral("hi"));
    else if (request == QLatin1String("notice"))
        FetchNoticeHttp(far, kDemoUser, config(), &text);
    else if (request == QLatin1String("version"))
        FetchVersionText(far, config(), &text);
    else
        ApplyTestAccount(far, QStringLiteral("12345"), QStringLiteral("13800000000"), config(),
                         &text);

    const QList<QJsonObject> requests = m_sim.requests();
    // Exactly one request means there was neither a second try nor a direct attempt.
    QCOMPARE(requests.size(), 1);
    // A proxy request names the whole target address.
    QCOMPARE(Path(requests.first()), kFarGateway + path);
    // The Host header names the far gateway, not the proxy it was sent to.
    QCOMPARE(Header(requests.first(), QStringLiteral("Host")), QStringLiteral("127.0.0.1:1"));
}

void GatewayTransportTest::proxyLogin_data()
{
    QTest::addColumn<QString>("proxyUP");
    QTest::addColumn<bool>("basic");
    QTest::addColumn<QString>("authorization"); // null: no header

    // With ProxyUP 1 and basic authentication on, the header is "Basic " followed by base64 of
    // username:password.
    QTest::newRow("ProxyUP 1") << QStringLiteral("1") << true
                               << QStringLiteral("Basic ")
            + QString::fromLatin1(QByteArray("alice:s3cret:x").toBase64());
    // ProxyUP 0 sends no credentials even though a username and password are stored.
    QTest::newRow("ProxyUP 0, login stored") << QStringLiteral("0") << true << QString();
    // Without basic authentication the credentials wait for a proxy that asks for another
    // scheme; none is sent up front.
    QTest::newRow("basic authentication off") << QStringLiteral("1") << false << QString();
}

void GatewayTransportTest::proxyLogin()
{
    QFETCH(QString, proxyUP);
    QFETCH(bool, basic);
    QFETCH(QString, authorization);
    setProxy(proxyUP, -1, basic);

    // The answer is ignored; only the request line and headers matter here.
    ClientFor(kFarGateway, 3, config()).QueryBalance(kDemoUser, kDemoUser, kDemoPassword);
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(Path(requests.first()), kFarGateway + QStringLiteral("/acountinfo.do"));
    QCOMPARE(Header(requests.first(), QStringLiteral("Proxy-Authorization")), authorization);
}

void GatewayTransportTest::proxySettingsAreReadForEveryRequest()
{
    // The client is built before config.ini exists and is reused throughout, so any change in
    // routing must come from the file being read again on each call.
    const GatewayClient c = ClientFor(m_sim.baseUrl(), 3, config());
    // No config.ini at all: direct.
    QCOMPARE(c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), 100000);
    setProxy(QStringLiteral("1"));
    // Goes through the proxy: the simulator records the full URL as the path.
    c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword);
    QVERIFY(config().WriteString(QStringLiteral("SysInfo"), QStringLiteral("Proxy"),
                                 QStringLiteral("0")));
    QCOMPARE(c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), 100000);
    // An edit made outside the program counts as well.
    QFile edited(configPath());
    QVERIFY(edited.open(QIODevice::ReadWrite));
    // The text is the original with one character changed, plus an appended INI comment. It is
    // longer than the file, so writing from offset 0 overwrites everything and leaves no old tail.
    const QByteArray text = edited.readAll().replace("Proxy=0", "Proxy=1") + "; edited\r\n";
    QVERIFY(edited.seek(0));
    QCOMPARE(edited.write(text), text.size());
    edited.close();
    c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword);

    const QList<QJsonObject> requests = m_sim.requests();
    // The four requests alternate between direct and proxied: requests 0 and 2 carry a bare path,
    // requests 1 and 3 the full URL.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(Path(requests.at(0)), QStringLiteral("/acountinfo.do"));
    // A direct request carries no proxy credentials.
    QVERIFY(Header(requests.at(0), QStringLiteral("Proxy-Authorization")).isNull());
    QCOMPARE(Path(requests.at(1)), m_sim.baseUrl() + QStringLiteral("/acountinfo.do"));
    QCOMPARE(Path(requests.at(2)), QStringLiteral("/acountinfo.do"));
    QCOMPARE(Path(requests.at(3)), m_sim.baseUrl() + QStringLiteral("/acountinfo.do"));
}

void GatewayTransportTest::soapCallsAndDownloadIgnoreTheProxy()
{
    // The proxy points at a closed port: whatever used it would fail.
    setProxy(QStringLiteral("1"), 1);
    // Kinds 4 (SOAP) and 2 both reach the simulator directly despite the dead proxy.
    QCOMPARE(ClientFor(m_sim.baseUrl(), 4, config()).QueryBalance(kDemoUser, kDemoUser, kDemoPassword),
             100000);
    QCOMPARE(ClientFor(m_sim.baseUrl(), 2, config()).QueryBalance(kDemoUser, kDemoUser, kDemoPassword),
             100000);
    QString notice;
    // The SOAP notice and the updater download also bypass it.
    QVERIFY(FetchNoticeSoap(vendorBase(), kDemoUser, &notice));
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(DownloadUpdater(vendorBase(), QStringLiteral("Update.exe"), file));
    // The plain requests do use it, and fail.
    QCOMPARE(ClientFor(m_sim.baseUrl(), 3, config()).QueryBalance(kDemoUser, kDemoUser, kDemoPassword),
             kTransportFailure);
    // The version file is a plain request, so it goes to the dead proxy and fails.
    QVERIFY(!FetchVersionText(vendorBase(), config(), &notice));
}

void GatewayTransportTest::unreachableProxyFailsTheRequest()
{
    // ProxyUP 0 with the dead port 1: credentials are not involved, and the connection alone
    // fails.
    setProxy(QStringLiteral("0"), 1);
    const GatewayClient c = ClientFor(m_sim.baseUrl(), 3, config());
    QCOMPARE(
        c.SendNow(kDemoUser, kDemoUser, kDemoPassword, QStringLiteral("13800000000"), QStringLiteral("hi")),
        kTransportFailure);
    int o1 = 0, o2 = 0, o3 = 0;
    // The user information call reports a transport failure as -99999, not as kTransportFailure.
    QCOMPARE(c.QueryUserInfo(kDemoUser, kDemoUser, kDemoPassword, o1, o2, o3), -99999);
    // A port that is no number counts as 0, which no proxy listens on.
    QVERIFY(config().WriteString(QStringLiteral("SysInfo"), QStringLiteral("ProxyPort"),
                                 QStringLiteral("eighty")));
    QCOMPARE(c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), kTransportFailure);
    // Nothing reached the simulator, which shows every call was routed to the proxy port.
    QCOMPARE(m_sim.requests().size(), 0);
}

// ---- Time limits and dropped connections -----------------------------------------------------

void GatewayTransportTest::delayedServerTimesOut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("sendResult");
    // No answer is no gateway code: never -1, which would read as a wrong password.
    QTest::newRow("HTTP query API") << 3 << kTransportFailure;
    QTest::newRow("SOAP") << 4 << kTransportFailure;
}

void GatewayTransportTest::delayedServerTimesOut()
{
    QFETCH(int, kind);
    QFETCH(int, sendResult);
    // The comment below counts 1.5 s for each call, which is the second of these two values.
    HttpClient::SetTimeouts(1000, 1500);
    // The server holds its answers for 8000 ms, far beyond the limit. The last argument is a
    // request count, as droppedConnectionFails shows, and 2 covers the two calls below.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 8000, 2));

    const GatewayClient c = ClientFor(m_sim.baseUrl(), kind, config());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(c.SendNow(kDemoUser, kDemoUser, kDemoPassword, QStringLiteral("13800000000"),
                       QStringLiteral("hi")),
             sendResult);
    int o1 = 0, o2 = 0, o3 = 0;
    QCOMPARE(c.QueryUserInfo(kDemoUser, kDemoUser, kDemoPassword, o1, o2, o3), -99999);
    // Two calls, each given up at its 1.5 s limit, long before the server would answer.
    QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
}

void GatewayTransportTest::droppedConnectionFails_data()
{
    QTest::addColumn<int>("kind");
    // All four kinds face the same dropped connections.
    for (int kind : {1, 2, 3, 4})
        QTest::newRow(QByteArray::number(kind)) << kind;
}

void GatewayTransportTest::droppedConnectionFails()
{
    QFETCH(int, kind);
    // Three dropped requests cover exactly the three failing calls below, so the fourth call gets
    // a normal answer.
    QVERIFY(m_sim.setFault(QStringLiteral("drop"), 0, 3));
    const GatewayClient c = ClientFor(m_sim.baseUrl(), kind, config());
    QCOMPARE(
        c.SendNow(kDemoUser, kDemoUser, kDemoPassword, QStringLiteral("13800000000"), QStringLiteral("hi")),
        kTransportFailure);
    QCOMPARE(c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), kTransportFailure);
    int o1 = 0, o2 = 0, o3 = 0;
    QCOMPARE(c.QueryUserInfo(kDemoUser, kDemoUser, kDemoPassword, o1, o2, o3), -99999);
    // The next call, on a fresh connection, goes through.
    QCOMPARE(c.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), 100000);
}

// ---- Threads ---------------------------------------------------------------------------------

void GatewayTransportTest::callsRunOnSeveralThreadsAtOnce()
{
    // Clients are made on this thread and handed over, as a window hands its call to a worker.
    const GatewayServer servers[] = {
        {EndpointFor(m_sim.baseUrl(), 3), 3, config()},
        {EndpointFor(m_sim.baseUrl(), 4), 4, config()},
        {EndpointFor(m_sim.baseUrl(), 2), 2, config()},
        {EndpointFor(m_sim.baseUrl(), 1), 1, config()},
    };
    // Four threads at 15 sends each make 60 messages.
    constexpr int kPerThread = 15;
    // Each thread writes only to its own vector, so no lock is needed. The vectors are read only
    // after join.
    std::vector<std::vector<int>> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value so that each thread keeps its own index; servers and results are
        // shared by reference.
        threads.emplace_back([&, t] {
            // Each thread builds its own client from a GatewayServer made on the main thread.
            const GatewayClient c(servers[t]);
            for (int i = 0; i < kPerThread; ++i)
                results[t].push_back(c.SendNow(kDemoUser, kDemoUser, kDemoPassword,
                                               QStringLiteral("13800000000"),
                                               QStringLiteral("线程")));
        });
    }
    // Joining all threads before the checks makes their results visible and complete.
    for (std::thread& th : threads)
        th.join();

    QSet<int> ids;
    for (const std::vector<int>& r : results) {
        for (int id : r) {
            // Every send must return a positive message id; any failure code shows in the message.
            QVERIFY2(id > 0, qPrintable(QString::number(id)));
            ids.insert(id);
        }
    }
    // All 60 ids are distinct, so no two concurrent sends received the same answer.
    QCOMPARE(ids.size(), 4 * kPerThread);
    // One recorded request per send means no retries occurred.
    QCOMPARE(m_sim.requests().size(), 4 * kPerThread);
    // The balance drops by one per message: 100000 - 60 = 99940.
    QCOMPARE(ClientFor(m_sim.baseUrl(), 3, config()).QueryBalance(kDemoUser, kDemoUser, kDemoPassword),
             100000 - 4 * kPerThread);
}

// ---- Vendor requests -------------------------------------------------------------------------

void GatewayTransportTest::noticeBySoap()
{
    // The second address is the HTTP fallback. It points at the unreachable gateway, so success
    // here can only come from the SOAP call.
    const QString notice = ReadNotice(vendorBase(), kFarGateway + QLatin1Char('/'),
                                      QStringLiteral("张三"), config());
    QVERIFY2(notice.contains(QStringLiteral("张三")), qPrintable(notice));
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(Path(requests.first()), kProxyServicePath);
    QCOMPARE(Operation(requests.first()), QStringLiteral("noticeInfoNew"));
    // The user name is sent as in0, and in1 is sent empty.
    QCOMPARE(SentParams(requests.first()), (QStringList{"in0=张三", "in1="}));
}

void GatewayTransportTest::noticeFallsBackToHttp()
{
    // Fails only the next SOAP request, with HTTP 500, which forces the HTTP fallback.
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, 1, kProxyServicePath));
    const QString notice = ReadNotice(vendorBase(), vendorBase(), QStringLiteral("张 三"), config());
    QVERIFY2(notice.contains(QStringLiteral("张 三")), qPrintable(notice));
    const QList<QJsonObject> requests = m_sim.requests();
    // The two requests are the failed SOAP call followed by the HTTP fallback.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(Path(requests.at(1)), QStringLiteral("/noticeinfo.do"));
    // Each of the two characters goes out as two percent-escaped bytes, and the space as a plus
    // sign.
    QCOMPARE(requests.at(1).value(QStringLiteral("query")).toString(),
             QStringLiteral("UserName=%D5%C5+%C8%FD"));
}

void GatewayTransportTest::noticeWhenBothFail()
{
    // With both routes unreachable, a fixed welcome text is returned instead of an error.
    QCOMPARE(ReadNotice(kFarGateway + QLatin1Char('/'), kFarGateway + QLatin1Char('/'), kDemoUser,
                        config()),
             QStringLiteral("欢迎使用"));
}

void GatewayTransportTest::versionTextExactlyAsReceived()
{
    QString version;
    QVERIFY(FetchVersionText(vendorBase(), config(), &version));
    // The text is kept exactly as served, trailing CR LF included.
    QCOMPARE(version, QStringLiteral("2.1.0\r\n"));
    // A failed fetch returns false.
    QVERIFY(!FetchVersionText(kFarGateway + QLatin1Char('/'), config(), &version));
}

void GatewayTransportTest::updaterDownloadReportsProgress()
{
    // Even with a total limit below what the transfer takes, the download goes on.
    HttpClient::SetTimeouts(1000, 1000, 10000);
    // Only the updater's request is delayed, by 1500 ms, which is more than each of the first two
    // limits set above.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 1500, 1, QStringLiteral("/Update.exe")));
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    QList<qint64> received;
    qint64 total = 0;
    // The callback receives bytes so far and total size; returning true lets the download
    // continue.
    QVERIFY(DownloadUpdater(vendorBase(), QStringLiteral("Update.exe"), file,
                            [&](qint64 now, qint64 size) {
                                received << now;
                                total = size;
                                return true;
                            }));
    QCOMPARE(file.data(), m_updater);
    QCOMPARE(total, qint64(m_updater.size()));
    // At least two reports show that the 300 KB arrived in pieces.
    QVERIFY(received.size() >= 2);
    QCOMPARE(received.last(), qint64(m_updater.size()));
    // Progress is non-decreasing, and the last report equals the full size.
    QVERIFY(std::is_sorted(received.begin(), received.end()));

    // Returning false cancels.
    QBuffer cancelled;
    QVERIFY(cancelled.open(QIODevice::WriteOnly));
    QVERIFY(!DownloadUpdater(vendorBase(), QStringLiteral("Update.exe"), cancelled,
                             [](qint64, qint64) { return false; }));
    // The cancelled download stopped before all the bytes arrived.
    QVERIFY(cancelled.data().size() < m_updater.size());
}

void GatewayTransportTest::updaterDownloadOfMissingFileFails()
{
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A missing file makes the download return false.
    QVERIFY(!DownloadUpdater(vendorBase(), QStringLiteral("Missing.exe"), file));
    // The error page does not end up in the file.
    QCOMPARE(file.data().size(), 0);
}

void GatewayTransportTest::answersBeyondTheirLimitFail()
{
    // A SOAP answer is a few hundred bytes, the updater 300 KB.
    HttpClient::SetSizeLimits(100, 100 * 1024);
    const GatewayClient soap = ClientFor(m_sim.baseUrl(), 4, config());
    QCOMPARE(soap.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), kTransportFailure);
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Uses HttpClient directly so that tooLarge and errorText can be checked after the failure.
    HttpClient client;
    QVERIFY(!client.Download(
        (vendorBase() + QStringLiteral("Update.exe")).toUtf8(),
        [&file](const char* data, qint64 size) { return file.write(data, size) == size; }, {}));
    QVERIFY(client.tooLarge());
    QVERIFY(!client.errorText().isEmpty());
    // Writing stops at or below the limit rather than taking in the whole file.
    QVERIFY(file.data().size() <= 100 * 1024);

    HttpClient::SetSizeLimits(0, 0);
    // The same client succeeds once the limits are cleared, so the limits are read on each call.
    QCOMPARE(soap.QueryBalance(kDemoUser, kDemoUser, kDemoPassword), 100000);
}

void GatewayTransportTest::testAccountApplication()
{
    QString answer;
    QVERIFY(ApplyTestAccount(vendorBase(), QStringLiteral("12345"), QStringLiteral("13812345678"),
                             config(), &answer));
    // The first application is answered "1". The second, with the same name and number, is
    // answered "-1" yet still returns true: the vendor's answer is passed through as text.
    QCOMPARE(answer, QStringLiteral("1"));
    QVERIFY(ApplyTestAccount(vendorBase(), QStringLiteral("12345"), QStringLiteral("13812345678"),
                             config(), &answer));
    QCOMPARE(answer, QStringLiteral("-1"));
    const QList<QJsonObject> requests = m_sim.requests();
    QCOMPARE(requests.size(), 2);
    // Only the first request's parameters are checked: the user name and mobile number.
    QCOMPARE(SentParams(requests.first()),
             (QStringList{"UserName=12345", "Mobile=13812345678"}));
    // An unreachable vendor address makes the call itself fail.
    QVERIFY(!ApplyTestAccount(kFarGateway + QLatin1Char('/'), QStringLiteral("12345"),
                              QStringLiteral("13812345678"), config(), &answer));
}

// Registers the class with the test registry. The moc include that follows supplies the Q_OBJECT
// code for a class declared in this .cpp.
VELMORA_TEST(GatewayTransportTest)
#include "tst_GatewayTransport.moc"
