// The notice reader and the update check: the notice by SOAP with its HTTP fallback, the version
// comparison, the contact pane with and without the recharge link, and the updater download.

#include "TestRegistry.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimSession.h"
#include "SoapAnswers.h"
#include "TestDataFolder.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/app/NoticeReader.h"
#include "core/app/UpdateCheck.h"
#include "core/gateway/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testsupport::NoticeSoapAnswer;

// Every SOAP answer and fault in these tests is keyed on this path, and it is also the path the
// first logged request must carry when the notice arrives by SOAP.
const QString kSoapPath = QStringLiteral("/service/SOAProxyService");
const QString kMessenger = QStringLiteral("800044110");

FileVersionInfo Version(int major, int minor, int release, int build)
{
    FileVersionInfo v;
    v.major = major;
    v.minor = minor;
    v.release = release;
    v.build = build;
    v.text = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
    return v;
}

} // namespace

class NoticeReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noticeBySoap();
    void noticeFallsBackToHttp_data();
    void noticeFallsBackToHttp();
    void noticeWhenBothFail();
    void readerValuesFromAppState_data();
    void readerValuesFromAppState();

    void versionCheck_data();
    void versionCheck();
    void versionRequestFailing();
    void declinedUpdateIsNotAskedAgain();

    void contactPane_data();
    void contactPane();
    void contactPaneEscapesItsValues();

    void descrambleAddress_data();
    void descrambleAddress();
    void decodeQueryValue_data();
    void decodeQueryValue();

    void updateDownloadsStartsAndQuits();
    void updateDownloadFailing();
    void updaterThatCannotStart();
    void failedDownloadKeepsPreviousUpdater_data();
    void failedDownloadKeepsPreviousUpdater();

private:
    // Collects what one reader run produced, one list per result signal; versions holds at most
    // one entry because runReader adds the remote version only once, after the run.
    struct Results {
        QStringList notices;
        QStringList versions;
        QStringList contacts;
    };
    // Runs the reader once, as the main window starts it, and waits until it has ended and every
    // result has arrived.
    Results runReader(UpdateCheck& check, const QString& messenger, const QString& recharge,
                      const QString& noticeUser);
    // The simulator's base URL with a trailing slash, written as the vendor URLs so that every
    // request the code under test builds goes to the simulator.
    QString base() const { return m_sim.baseUrl() + QLatin1Char('/'); }

    // Shared by all tests and started once in initTestCase; init resets it so that requests()
    // lists only the current test's traffic.
    GatewaySim m_sim;
    QTemporaryDir m_simFiles;
    // The exact bytes the simulator serves as the updater, kept so the downloaded file can be
    // compared byte for byte.
    QByteArray m_updater;
    // Recreated in init and dropped in cleanup, so each test starts from a fresh data folder.
    std::unique_ptr<testsupport::TestDataFolder> m_dir;
};

void NoticeReaderTest::initTestCase()
{
    // The simulator's served files live in this temporary folder, so it must exist before the
    // simulator starts.
    QVERIFY(m_simFiles.isValid());
    // Large enough to arrive in several pieces.
    m_updater.resize(300 * 1024);
    // Fills the 300 KiB with a position-dependent pattern, so a piece that is missing, repeated or
    // out of order would fail the byte comparison.
    for (int i = 0; i < m_updater.size(); ++i)
        m_updater[i] = char((i * 7 + i / 251) & 0xff);
    // Starts the simulator with the updater bytes among its served files; on failure the
    // simulator's own error text is shown.
    QVERIFY2(testsupport::StartSimWithUpdater(m_sim, m_simFiles.path(), m_updater),
             qPrintable(m_sim.errorString()));
    testsupport::UseSimHttpLimits();
}

void NoticeReaderTest::init()
{
    // Clears the previous test's answers, faults and request log; later checks such as
    // requests().first() depend on this.
    QVERIFY(m_sim.reset());
    m_dir = std::make_unique<testsupport::TestDataFolder>();
    QVERIFY(m_dir->isValid());
    AppState& app = TheAppState();
    // Fixed credentials so the user name sent with the notice request has a known value; tests
    // pass "zhang" elsewhere to tell the argument apart from this one.
    app.enterpriseCode = QStringLiteral("demo");
    app.userId = QStringLiteral("demo");
    QVERIFY(m_dir->setVendorUrls(base()));
}

void NoticeReaderTest::cleanup()
{
    m_dir.reset();
}

void NoticeReaderTest::cleanupTestCase()
{
    // Undoes the HTTP limits set in initTestCase before the simulator stops, so they do not
    // outlast this test class.
    testsupport::ClearHttpLimits();
    m_sim.stop();
}

NoticeReaderTest::Results NoticeReaderTest::runReader(UpdateCheck& check,
                                                      const QString& messenger,
                                                      const QString& recharge,
                                                      const QString& noticeUser)
{
    Results r;
    // The lambdas capture the local r by reference, which is why they are disconnected before r
    // goes out of scope at the return.
    connect(&check, &UpdateCheck::ShowNotice, this, [&r](const QString& t) { r.notices << t; });
    connect(&check, &UpdateCheck::ShowContact, this,
            [&r](const QString& t) { r.contacts << t; });
    // The QPointer turns null once the reader deletes itself; that is the only signal used here
    // that the run has ended.
    QPointer<TReadNet> reader = check.StartNoticeReader(messenger, recharge, noticeUser);
    // The reader releases itself after its last result; the results were queued before that.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(reader.isNull(), 30000); }();
    // Delivers the result signals still waiting in the event queue; without it a notice or contact
    // could be missed even though the reader is gone.
    QCoreApplication::processEvents();
    // Without this, a later emission would write into the destroyed r of an earlier call.
    disconnect(&check, nullptr, this, nullptr);
    // The version check sets versionLocal when a version text arrived.
    if (!check.versionLocal().isEmpty())
        r.versions << check.versionRemote();
    return r;
}

// ---- Notice --------------------------------------------------------------------------------

void NoticeReaderTest::noticeBySoap()
{
    // The SOAP answer carries the notice text; the expectation below is the same text, so no
    // decoding step may alter it.
    QVERIFY(m_sim.setAnswer(kSoapPath, NoticeSoapAnswer(QStringLiteral("今日公告：系统升级完成"))));
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    const Results r = runReader(check, kMessenger, QString(), QStringLiteral("demo"));
    QCOMPARE(r.notices, QStringList{QStringLiteral("今日公告：系统升级完成")});

    const QList<QJsonObject> requests = m_sim.requests();
    QVERIFY(!requests.isEmpty());
    const QJsonObject soap = requests.first();
    // The first request must be the SOAP call, with the notice user as in0 and an empty in1.
    QCOMPARE(soap.value(QStringLiteral("path")).toString(), kSoapPath);
    QCOMPARE(soap.value(QStringLiteral("operation")).toString(), QStringLiteral("noticeInfoNew"));
    const QJsonObject params = soap.value(QStringLiteral("params")).toObject();
    QCOMPARE(params.value(QStringLiteral("in0")).toString(), QStringLiteral("demo"));
    QCOMPARE(params.value(QStringLiteral("in1")).toString(), QString());
    // A successful SOAP answer must never trigger the HTTP fallback request.
    for (const QJsonObject& req : requests)
        QVERIFY(req.value(QStringLiteral("path")).toString() != QLatin1String("/noticeinfo.do"));
}

void NoticeReaderTest::noticeFallsBackToHttp_data()
{
    QTest::addColumn<QString>("fault");
    // Each row breaks the SOAP call in a different way: a server error, a cut connection, or an
    // answer that is not XML.
    QTest::newRow("SOAP fault") << QStringLiteral("http500");
    QTest::newRow("connection dropped") << QStringLiteral("drop");
    QTest::newRow("not XML") << QStringLiteral("garbage");
}

void NoticeReaderTest::noticeFallsBackToHttp()
{
    QFETCH(QString, fault);
    // Applies this row's fault to the SOAP path only, so the HTTP fallback still gets its answer.
    QVERIFY(m_sim.setFault(fault, 0, 1, kSoapPath));
    QVERIFY(m_sim.setAnswer(QStringLiteral("/noticeinfo.do"),
                            QStringLiteral("备用公告：周末维护").toUtf8()));
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    const Results r = runReader(check, kMessenger, QString(), QStringLiteral("zhang"));
    QCOMPARE(r.notices, QStringList{QStringLiteral("备用公告：周末维护")});

    bool asked = false;
    // The fallback request must send the noticeUser argument ("zhang") as UserName, not the
    // application's own user id ("demo").
    for (const QJsonObject& req : m_sim.requests()) {
        if (req.value(QStringLiteral("path")).toString() == QLatin1String("/noticeinfo.do")) {
            asked = true;
            QCOMPARE(req.value(QStringLiteral("params")).toObject().value(
                         QStringLiteral("UserName")).toString(),
                     QStringLiteral("zhang"));
        }
    }
    QVERIFY(asked);
}

void NoticeReaderTest::noticeWhenBothFail()
{
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, 1, kSoapPath));
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, 1, QStringLiteral("/noticeinfo.do")));
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    const Results r = runReader(check, kMessenger, QString(), QStringLiteral("demo"));
    // With both sources failing, the fixed default text becomes the notice.
    QCOMPARE(r.notices, QStringList{QStringLiteral("欢迎使用")});
    // The other steps still ran.
    QCOMPARE(r.versions.size(), 1);
    QCOMPARE(r.contacts.size(), 1);
}

void NoticeReaderTest::readerValuesFromAppState_data()
{
    QTest::addColumn<QString>("messenger2");
    QTest::addColumn<int>("rechargeFlag");
    QTest::addColumn<QString>("noticeUser");
    QTest::addColumn<QString>("recharge");
    // noticeUser is the user id ("demo") only when a second messenger is set, and the recharge
    // address is rechargeUrl only when the flag is 1; in every row the messenger number is the
    // first messenger.
    QTest::newRow("reseller") << QStringLiteral("800044111") << 1 << QStringLiteral("demo")
                              << QStringLiteral("qztshap");
    QTest::newRow("no second messenger") << QString() << 1 << QString()
                                         << QStringLiteral("qztshap");
    QTest::newRow("recharge link off") << QStringLiteral("800044111") << 0
                                       << QStringLiteral("demo") << QString();
}

void NoticeReaderTest::readerValuesFromAppState()
{
    QFETCH(QString, messenger2);
    QFETCH(int, rechargeFlag);
    QFETCH(QString, noticeUser);
    QFETCH(QString, recharge);
    AppState& app = TheAppState();
    app.vendorMessenger1 = kMessenger;
    app.vendorMessenger2 = messenger2;
    app.rechargeLinkFlag = rechargeFlag;
    app.rechargeUrl = QStringLiteral("qztshap");
    const NoticeReaderValues v = NoticeReaderValuesFromAppState();
    QCOMPARE(v.messengerNumber, kMessenger);
    QCOMPARE(v.noticeUser, noticeUser);
    QCOMPARE(v.rechargeAddress, recharge);
}

// ---- Version -------------------------------------------------------------------------------

void NoticeReaderTest::versionCheck_data()
{
    QTest::addColumn<QByteArray>("verTxt");
    QTest::addColumn<bool>("asks");
    // The remote text is compared with the local "2.1.0" as it is, so only the exact text counts
    // as the same version: a trailing CR LF or a fourth part such as ".15" makes it differ and
    // leads to the question.
    QTest::newRow("same major.minor.release") << QByteArray("2.1.0") << false;
    QTest::newRow("same, then a line break") << QByteArray("2.1.0\r\n") << true;
    QTest::newRow("four parts, same as the program") << QByteArray("2.1.0.15") << true;
    QTest::newRow("newer") << QByteArray("2.2.0") << true;
}

void NoticeReaderTest::versionCheck()
{
    QFETCH(QByteArray, verTxt);
    QFETCH(bool, asks);
    QVERIFY(m_sim.setAnswer(QStringLiteral("/ver.txt"), verTxt));
    ScriptedDialogs dialogs;
    // The answer 0 declines the update, so none of the rows starts a download.
    dialogs.warnAnswers.enqueue(0);
    UpdateCheck check(dialogs);
    check.setLocalVersion(Version(2, 1, 0, 15));
    const Results r = runReader(check, kMessenger, QString(), QStringLiteral("demo"));
    QCOMPARE(r.versions, QStringList{QString::fromLatin1(verTxt)});
    QCOMPARE(check.versionLocal(), QStringLiteral("2.1.0"));
    QCOMPARE(check.versionRemote(), QString::fromLatin1(verTxt));
    // A differing version only starts the single-shot 5000 ms timer; the question comes when the
    // timer fires, not during the reader run.
    QCOMPARE(check.updateTimer().isActive(), asks);
    QCOMPARE(check.updateTimer().interval(), 5000);
    QVERIFY(check.updateTimer().isSingleShot());

    // The timer firing asks the question (the wait is shortened here).
    check.updateTimer().setInterval(20);
    if (asks)
        check.updateTimer().start();
    QTest::qWait(100);
    if (asks) {
        QCOMPARE(dialogs.warns.size(), 1);
        // The question shows the local three-part version and the remote text exactly as received,
        // including any line break.
        QCOMPARE(dialogs.warns.first().text,
                 QStringLiteral("当前版本:2.1.0 网上版本:") + QString::fromLatin1(verTxt)
                     + QStringLiteral(",是否要升级?"));
        QVERIFY(dialogs.warns.first().withCancel);
        QCOMPARE(dialogs.warns.first().caption, QStringLiteral("Velmora"));
    } else {
        QVERIFY(dialogs.warns.isEmpty());
    }
    // The declined question leaves no download running.
    QVERIFY(!check.downloading());
}

void NoticeReaderTest::versionRequestFailing()
{
    // Only the version text fails; the notice and contact steps must still deliver one result
    // each.
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, 1, QStringLiteral("/ver.txt")));
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    const Results r = runReader(check, kMessenger, QString(), QStringLiteral("demo"));
    QVERIFY(r.versions.isEmpty());
    // Without a version text the timer is never started, so no question can follow.
    QVERIFY(!check.updateTimer().isActive());
    QCOMPARE(r.notices.size(), 1);
    QCOMPARE(r.contacts.size(), 1);
}

void NoticeReaderTest::declinedUpdateIsNotAskedAgain()
{
    ScriptedDialogs dialogs;
    // One answer of 0 is queued; the question is declined.
    dialogs.warnAnswers.enqueue(0);
    UpdateCheck check(dialogs);
    check.setLocalVersion(Version(1, 0, 0, 0));
    // Shortened so the question arrives within the QTRY wait; CheckVersion is called directly,
    // with no reader.
    check.updateTimer().setInterval(10);
    check.CheckVersion(QStringLiteral("1.0.1"));
    QTRY_COMPARE(dialogs.warns.size(), 1);
    QVERIFY(!check.updateTimer().isActive());
    QVERIFY(!check.downloading());

    // Another differing version in the same run starts nothing.
    check.CheckVersion(QStringLiteral("1.0.2"));
    QVERIFY(!check.updateTimer().isActive());
    QTest::qWait(50);
    QCOMPARE(dialogs.warns.size(), 1);
    // No updater file was written, since nothing was downloaded.
    QVERIFY(!QFile::exists(TheAppState().appDir + TheAppState().updaterExe));
}

// ---- Contact pane --------------------------------------------------------------------------

void NoticeReaderTest::contactPane_data()
{
    QTest::addColumn<QString>("recharge");
    QTest::addColumn<bool>("rechargeLink");
    // Only an address starting with the marker yields the recharge link; without it, or with no
    // address at all, the pane shows the plain messenger number instead.
    QTest::newRow("recharge link") << QStringLiteral("qzt127.0.0.1:8080/rechorge.htm") << true;
    QTest::newRow("no recharge address") << QString() << false;
    QTest::newRow("address without the marker")
        << QStringLiteral("127.0.0.1:8080/rechorge.htm") << false;
}

void NoticeReaderTest::contactPane()
{
    QFETCH(QString, recharge);
    QFETCH(bool, rechargeLink);
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    const Results r = runReader(check, kMessenger, recharge, QStringLiteral("demo"));
    QCOMPARE(r.contacts.size(), 1);
    const QString html = r.contacts.first();
    QVERIFY(html.startsWith(QStringLiteral("<table><tr><td >")));
    QVERIFY(html.endsWith(QStringLiteral("</td></tr></table>")));
    QVERIFY(html.contains(QStringLiteral("title=\"qq号码800044110在线咨询\"")));
    QVERIFY(html.contains(QStringLiteral("alt=\"qq号码800044110在线咨询\"")));
    // The ampersands in the link's query are written as &amp; inside the HTML.
    QVERIFY(html.contains(QStringLiteral("uin=800044110&amp;Site=qq&amp;Menu=yes")));
    if (rechargeLink) {
        QVERIFY(html.contains(QStringLiteral(
            "<td > <a href=\"http://127.0.0.1:8080/recharge.htm?UserName=demo\" "
            "title=\"双击自动充值，无需人工干预\" target=\"_blank\">在线充值</a></td>")));
        QVERIFY(!html.contains(QStringLiteral("<td >qq:")));
    } else {
        QVERIFY(html.contains(QStringLiteral("<td >qq:800044110</td>")));
        QVERIFY(!html.contains(QStringLiteral("在线充值")));
    }
}

void NoticeReaderTest::contactPaneEscapesItsValues()
{
    // A malformed escape in the recharge address ends the step: no pane at all.
    QString html;
    QVERIFY(!ContactPaneHtml(kMessenger, QStringLiteral("qztexample.com/p%zz"),
                             QStringLiteral("demo"), &html));

    // What the gateway sends cannot open tags of its own in the pane.
    QVERIFY(ContactPaneHtml(QStringLiteral("1<b>2"), QStringLiteral("qztx.com/p\"><i>"),
                            QStringLiteral("a&b"), &html));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    QVERIFY(!html.contains(QStringLiteral("<i>")));
    QVERIFY(html.contains(QStringLiteral("?UserName=a%26b")));
}

void NoticeReaderTest::descrambleAddress_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::addColumn<QString>("plain");
    // Traced: "qztpuoa" loses the marker, u becomes y and a and o swap, giving "pyao"; "rechorge"
    // turns into "recharge" in the same way, and "shap.cam" into "shop.com".
    QTest::newRow("marker, u and the a/o exchange") << QStringLiteral("qztpuoa")
                                                    << QStringLiteral("pyao");
    QTest::newRow("recharge page") << QStringLiteral("qzt127.0.0.1:8080/rechorge.htm")
                                   << QStringLiteral("127.0.0.1:8080/recharge.htm");
    // The marker is removed wherever it appears, also in the middle and at the end.
    QTest::newRow("markers anywhere") << QStringLiteral("wwwqzt.shap.cam/qzt")
                                      << QStringLiteral("www.shop.com/");
    QTest::newRow("stars and tildes end up as o and a") << QStringLiteral("*~")
                                                        << QStringLiteral("oa");
    QTest::newRow("empty") << QString() << QString();
}

void NoticeReaderTest::descrambleAddress()
{
    QFETCH(QString, scrambled);
    QFETCH(QString, plain);
    QCOMPARE(DescrambleAddress(scrambled), plain);
}

void NoticeReaderTest::decodeQueryValue_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("decoded");
    // A plus becomes a space, %41 becomes "A" and a double percent becomes one percent sign, so
    // "a+b%41%%c" decodes to "a bA%c".
    QTest::newRow("plus, escape, double percent") << QStringLiteral("a+b%41%%c") << true
                                                  << QStringLiteral("a bA%c");
    // Two escaped bytes together are read as one GBK character, not as two separate Latin-1
    // characters.
    QTest::newRow("GBK bytes") << QStringLiteral("pay%C4%E3.htm") << true
                               << QStringLiteral("pay你.htm");
    // A non-hex digit or an escape cut short at the end makes decoding fail; out is then left
    // unchecked.
    QTest::newRow("bad hex digit") << QStringLiteral("x%4g") << false << QString();
    QTest::newRow("cut off escape") << QStringLiteral("x%4") << false << QString();
}

void NoticeReaderTest::decodeQueryValue()
{
    QFETCH(QString, encoded);
    QFETCH(bool, ok);
    QFETCH(QString, decoded);
    QString out;
    QCOMPARE(DecodeQueryValue(encoded, &out), ok);
    if (ok)
        QCOMPARE(out, decoded);
}

// ---- Update --------------------------------------------------------------------------------

void NoticeReaderTest::updateDownloadsStartsAndQuits()
{
    ScriptedDialogs dialogs;
    // The answer 1 accepts the update, which starts the download.
    dialogs.warnAnswers.enqueue(1);
    UpdateCheck check(dialogs);
    QStringList events;
    QString started;
    // Replaces starting a real process: it records the path it was given and reports success.
    check.setLauncher([&](const QString& program) {
        events << QStringLiteral("launch");
        started = program;
        return true;
    });
    check.setQuitter([&] { events << QStringLiteral("quit"); });
    // events records the order of launch, skip and quit, which is checked after the update
    // finishes.
    connect(&check, &UpdateCheck::skipExitConfirmSet, this, [&] { events << QStringLiteral("skip"); });
    qint64 lastReceived = -1;
    qint64 lastTotal = -1;
    int starts = 0;
    int ends = 0;
    connect(&check, &UpdateCheck::downloadStarted, this, [&] { ++starts; });
    connect(&check, &UpdateCheck::downloadEnded, this, [&] { ++ends; });
    connect(&check, &UpdateCheck::downloadProgress, this, [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
    });
    QSignalSpy finished(&check, &UpdateCheck::updateFinished);

    check.setLocalVersion(Version(1, 0, 0, 0));
    check.updateTimer().setInterval(10);
    // "1.1.0" differs from the local "1.0.0", so the shortened timer asks, the queued answer
    // accepts, and the download follows.
    check.CheckVersion(QStringLiteral("1.1.0"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    // The boolean argument of updateFinished is true only when the download and the launch both
    // succeeded.
    QCOMPARE(finished.first().first().toBool(), true);

    const QString path = TheAppState().appDir + QStringLiteral("Update.exe");
    QCOMPARE(started, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The 300 KiB arrive in several pieces, and the file on disk must be their exact
    // concatenation.
    QCOMPARE(f.readAll(), m_updater);
    // The saved updater must be executable by its owner; otherwise the launcher could not start
    // it.
    QVERIFY(QFile::permissions(path) & QFileDevice::ExeOwner);
    // The exit question is switched off before the program is told to end.
    QCOMPARE(events, (QStringList{QStringLiteral("launch"), QStringLiteral("skip"),
                                  QStringLiteral("quit")}));
    QVERIFY(check.skipExitConfirm());
    QCOMPARE(starts, 1);
    QCOMPARE(ends, 1);
    // The last progress report shows the full size both as received and as total.
    QCOMPARE(lastReceived, qint64(m_updater.size()));
    QCOMPARE(lastTotal, qint64(m_updater.size()));
    QVERIFY(dialogs.infos.isEmpty());

    // Without the proxy and from the service host.
    bool downloaded = false;
    for (const QJsonObject& req : m_sim.requests())
        downloaded |= req.value(QStringLiteral("path")).toString() == QLatin1String("/Update.exe");
    QVERIFY(downloaded);
}

void NoticeReaderTest::updateDownloadFailing()
{
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, 1, QStringLiteral("/Update.exe")));
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    bool launched = false;
    bool quit = false;
    // The assignment sets launched and also returns true from the launcher.
    check.setLauncher([&](const QString&) { return launched = true; });
    check.setQuitter([&] { quit = true; });
    int ends = 0;
    connect(&check, &UpdateCheck::downloadEnded, this, [&] { ++ends; });
    QSignalSpy finished(&check, &UpdateCheck::updateFinished);

    // RunUpdate downloads straight away without a question, and downloading() is already true when
    // it returns, so the download runs asynchronously.
    check.RunUpdate();
    QVERIFY(check.downloading());
    check.RunUpdate(); // a second "在线升级" while the first runs does nothing
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first().toBool(), false);
    // A failed download is reported once, by the info dialog with the fixed error text.
    QCOMPARE(dialogs.infos, QStringList{QStringLiteral("取得升级信息出错！")});
    QVERIFY(!launched);
    QVERIFY(!quit);
    QVERIFY(!check.skipExitConfirm());
    QCOMPARE(ends, 1);
    int downloads = 0;
    for (const QJsonObject& req : m_sim.requests())
        downloads += req.value(QStringLiteral("path")).toString() == QLatin1String("/Update.exe");
    // Exactly one download request was made, although RunUpdate was called twice.
    QCOMPARE(downloads, 1);
}

void NoticeReaderTest::failedDownloadKeepsPreviousUpdater_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("server error") << QStringLiteral("http500");
    QTest::newRow("connection dropped") << QStringLiteral("drop");
    // The empty row fails by size instead: a limit of 1000 is far below the 300 KiB updater.
    QTest::newRow("beyond the size limit") << QString();
}

void NoticeReaderTest::failedDownloadKeepsPreviousUpdater()
{
    QFETCH(QString, fault);
    if (fault.isEmpty())
        HttpClient::SetSizeLimits(0, 1000);
    else
        QVERIFY(m_sim.setFault(fault, 0, 1, QStringLiteral("/Update.exe")));
    const QString appDir = TheAppState().appDir;
    const QString updater = appDir + TheAppState().updaterExe;
    {
        // A previous updater with known content, which a failed download must not overwrite.
        QFile previous(updater);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("previous updater");
    }
    // A snapshot of the folder's file names before the run, compared afterwards to catch any file
    // left behind.
    const QStringList filesBefore = QDir(appDir).entryList(QDir::Files, QDir::Name);
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    bool launched = false;
    check.setLauncher([&](const QString&) { return launched = true; });
    check.setQuitter([] {});
    QSignalSpy finished(&check, &UpdateCheck::updateFinished);
    check.RunUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    // Restored before the checks below, because a failing QCOMPARE returns at once and would
    // otherwise leave the tiny limit in place for the following tests.
    HttpClient::SetSizeLimits(0, 0);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(dialogs.infos, QStringList{QStringLiteral("取得升级信息出错！")});
    QVERIFY(!launched);
    QFile kept(updater);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("previous updater"));
    // No partial download is left beside it.
    QCOMPARE(QDir(appDir).entryList(QDir::Files, QDir::Name), filesBefore);
}

void NoticeReaderTest::updaterThatCannotStart()
{
    ScriptedDialogs dialogs;
    UpdateCheck check(dialogs);
    bool quit = false;
    // The download succeeds but starting the updater fails, so updateFinished still reports false
    // and one info message is shown.
    check.setLauncher([](const QString&) { return false; });
    check.setQuitter([&] { quit = true; });
    QSignalSpy finished(&check, &UpdateCheck::updateFinished);
    check.RunUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(finished.first().first().toBool(), false);
    // The program stays: ending it now would leave the user with nothing running.
    QVERIFY(!quit);
    QVERIFY(!check.skipExitConfirm());
    QCOMPARE(dialogs.infos.size(), 1);
}

VELMORA_TEST(NoticeReaderTest)
#include "tst_NoticeReader.moc"
