// Every gateway operation against every way a gateway fails: the four server kinds, each with the
// simulator delaying past the time limit, dropping the connection, answering HTTP 500 or
// garbage, trickling its answer, or gone. No operation may wait past its time limit, each ends
// with the failure the user should see, and no message the gateway accepted may go unaccounted.

#include "MainConnection.h"
#include "SimSession.h"
#include "TestRegistry.h"

#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"

#include "core/app/Login.h"
#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/ResponsiveCall.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpClient.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"
#include "core/tools/AccountTools.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace gwtest;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// 16 Chinese characters: one part, so a row of n numbers costs n.
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 15, 27));

// Short limits keep the table quick; the faults last well past them, so a call that waits for
// the gateway instead of its limit shows up as a hang.
constexpr int kConnectMs = 1000;
constexpr int kTotalMs = 1500;
constexpr int kStallMs = 1000;
constexpr int kFaultMs = 8000;   // delay: before the answer; slow: before each byte
constexpr int kHangSlackMs = 4000;

const QString kNetworkFailure =
    QStringLiteral("网络连接失败，请切换服务试一下，或者重新登录试一下!");

enum class Op { Login, Balance, Password, Send };
enum class Fault { Delay, Drop, Http500, Garbage, Slow, Stopped };

QString FaultMode(Fault f)
{
    switch (f) {
    case Fault::Delay:
        return QStringLiteral("delay");
    case Fault::Drop:
        return QStringLiteral("drop");
    case Fault::Http500:
        return QStringLiteral("http500");
    case Fault::Garbage:
        return QStringLiteral("garbage");
    case Fault::Slow:
        return QStringLiteral("slow");
    case Fault::Stopped:
        break;
    }
    return QString();
}

// The path a kind serves an operation at (the SOAP kinds serve all at one address).
QString PathOf(int kind, Op op)
{
    switch (kind) {
    case 1:
        return kBusinessPath;
    case 2:
        return kSmsPath;
    case 4:
        return kProxyServicePath;
    default:
        break;
    }
    switch (op) {
    case Op::Login:
        return QStringLiteral("/getuserinfo.do");
    case Op::Balance:
        return QStringLiteral("/acountinfo.do");
    case Op::Password:
        return QStringLiteral("/mpassword.do");
    case Op::Send:
        break;
    }
    return QStringLiteral("/msgsend.do");
}

// n distinct mobile numbers from 13900000000.
QStringList Numbers(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString::number(13900000000LL + i);
    return list;
}

// How a send run ended, as far as the fault table cares.
struct SendOutcome {
    bool ran = false;
    int acceptedRows = 0;
    int failedRows = 0;
    int recordedNumbers = 0; // numbers in the history of sent messages
    int unknownRows = 0;     // requests whose outcome is not known
    int unknownNumbers = 0;
    QString summary;
    SendRunResult result;
};

int RecordedNumbers()
{
    int n = 0;
    QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
    if (!q.exec(QStringLiteral("select MobileNumber from SendedMsg")))
        return -1;
    while (q.next())
        n += int(q.value(0).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts).size());
    return n;
}

// The one place the table reaches a send run: the numbers are queued in rows of the account's
// batch size and sent as one press of "发送短信"; afterRow gets the count of rows answered so far
// after each answer.
SendOutcome RunSend(const QStringList& numbers, Dialogs& dialogs, const Clock& clock,
                    const std::function<void(int)>& afterRow)
{
    SendQueue queue;
    queue.setCityLookup({});
    queue.AddNumbersToQueue(numbers);
    SendRun run(queue, dialogs);
    run.setClock(&clock);
    // The fault comes between two requests, so the next one waits until the answer is seen.
    run.engine().setOneRequestAtATime(true);
    int answered = 0;
    QObject::connect(&run, &SendRun::rowAnswered, [&](int, int, int) {
        if (afterRow)
            afterRow(++answered);
    });
    const SendRunResult r = run.Run({kText, false, QString()});
    SendOutcome out;
    out.ran = r.end == SendRunEnd::Completed;
    out.acceptedRows = r.acceptedRows;
    out.failedRows = r.failedRows;
    out.recordedNumbers = RecordedNumbers();
    out.unknownRows = r.unknownRows;
    out.unknownNumbers = r.unknownNumbers;
    out.summary = r.summary;
    out.result = r;
    return out;
}

} // namespace

class GatewayFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void faultTable_data();
    void faultTable();

private:
    void login(Fault fault);
    void balance(Fault fault);
    void passwordChange(Fault fault);
    void sendRun(int kind, Fault fault);

    GatewayClient client() const;
    // Sets the fault for the operation's path, or stops the simulator.
    void applyFault(Fault fault, int count, Op op);
    // The demo account's balance as the simulator keeps it, asked over plain HTTP.
    int simBalance();

    GatewaySim m_sim;
    std::unique_ptr<testsupport::TestDataFolder> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    FixedClock m_clock{kNow};
    int m_kind = 3;
    QElapsedTimer m_clockStarted;
};

void GatewayFaultsTest::initTestCase()
{
    HttpClient::SetTimeouts(kConnectMs, kTotalMs, kStallMs);
}

void GatewayFaultsTest::init()
{
    // A simulator of its own per row: a delayed or trickled answer of the row before still
    // holds one of its threads.
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
    m_dir = std::make_unique<testsupport::TestDataFolder>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void GatewayFaultsTest::cleanup()
{
    m_sim.stop();
    testsupport::CloseMainConnection();
    m_dir.reset();
}

void GatewayFaultsTest::cleanupTestCase()
{
    HttpClient::SetTimeouts(0, 0, 0);
    ResetAppState();
}

GatewayClient GatewayFaultsTest::client() const
{
    return ClientFor(m_sim.baseUrl(), m_kind,
                     ConfigIni(m_dir->filePath(QStringLiteral("config.ini"))));
}

void GatewayFaultsTest::applyFault(Fault fault, int count, Op op)
{
    if (fault == Fault::Stopped) {
        m_sim.stop();
        return;
    }
    QVERIFY(m_sim.setFault(FaultMode(fault), kFaultMs, count, PathOf(m_kind, op)));
}

int GatewayFaultsTest::simBalance()
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(
        m_sim.baseUrl() + QStringLiteral("/acountinfo.do?UserName=%1&Password=%2")
                              .arg(kDemoUser, kDemoPassword))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    bool ok = false;
    const int value = reply->readAll().toInt(&ok);
    delete reply;
    return ok ? value : -99999;
}

void GatewayFaultsTest::faultTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("op");
    const struct {
        Fault fault;
        const char* name;
    } faults[] = {
        {Fault::Delay, "delay past the limit"}, {Fault::Drop, "dropped connection"},
        {Fault::Http500, "HTTP 500"},           {Fault::Garbage, "garbage"},
        {Fault::Slow, "slow body"},             {Fault::Stopped, "simulator stopped"},
    };
    const struct {
        Op op;
        const char* name;
    } ops[] = {{Op::Login, "login"},
               {Op::Balance, "balance"},
               {Op::Password, "password change"},
               {Op::Send, "send run"}};
    for (int kind = 1; kind <= 4; ++kind) {
        for (const auto& f : faults) {
            for (const auto& o : ops) {
                QTest::addRow("kind %d, %s, %s", kind, f.name, o.name)
                    << kind << int(f.fault) << int(o.op);
            }
        }
    }
}

void GatewayFaultsTest::faultTable()
{
    QFETCH(int, kind);
    QFETCH(int, fault);
    QFETCH(int, op);
    m_kind = kind;
    m_clockStarted.start();
    switch (Op(op)) {
    case Op::Login:
        login(Fault(fault));
        break;
    case Op::Balance:
        balance(Fault(fault));
        break;
    case Op::Password:
        passwordChange(Fault(fault));
        break;
    case Op::Send:
        sendRun(kind, Fault(fault));
        break;
    }
}

void GatewayFaultsTest::login(Fault fault)
{
    ConfigIni config(m_dir->filePath(QStringLiteral("config.ini")));
    QVERIFY(config.WriteString(QStringLiteral("Sms"), QStringLiteral("Server"),
                               QStringLiteral("127.0.0.1")));
    QVERIFY(config.WriteInteger(QStringLiteral("Sms"), QStringLiteral("port"), m_sim.port()));
    QVERIFY(config.WriteInteger(QStringLiteral("Sms"), QStringLiteral("Type"), m_kind));
    QVERIFY(config.WriteString(QStringLiteral("Sms"), QStringLiteral("LiChar"), QStringLiteral(";")));
    QVERIFY(config.WriteInteger(QStringLiteral("Sms"), QStringLiteral("SendCount"), 100));
    QVERIFY(config.WriteString(QStringLiteral("Sms"), QStringLiteral("CharCount"),
                               QStringLiteral("70;58")));
    // Every attempt of the login meets the fault.
    applyFault(fault, -1, Op::Login);

    LoginInput input;
    input.userName = kDemoUser;
    input.password = kDemoPassword;
    input.serverIndex = 0;
    LoginServices services;
    int retries = 0;
    services.wait = [&retries](int) { ++retries; };
    const int result = LoginAttempt(input, config, TheAppState(), *m_dialogs, services);

    QVERIFY2(m_clockStarted.elapsed() < kLoginQueryAttempts * (kConnectMs + kTotalMs) + kHangSlackMs,
             qPrintable(QStringLiteral("the login took %1 ms").arg(m_clockStarted.elapsed())));
    QCOMPARE(result, int(kLoginNotDone));
    QCOMPARE(m_dialogs->warnTexts(), QStringList{kNetworkFailure});
    QCOMPARE(retries, kLoginQueryAttempts - 1);
    QVERIFY(TheAppState().userId.isEmpty());
    QVERIFY(!config.HasKey(QStringLiteral("SysInfo"), QStringLiteral("UserID")));
}

void GatewayFaultsTest::balance(Fault fault)
{
    AppState& app = TheAppState();
    app.balance = 4321;
    applyFault(fault, 1, Op::Balance);
    BeginBalanceQuery(app);
    const GatewayClient gateway = client();
    // Off the calling thread, as the balance window asks.
    auto result = std::make_shared<int>(0);
    RunOffThread([gateway, result] { *result = gateway.QueryBalance(kDemoUser, kDemoUser, kDemoPassword); });
    ApplyBalanceResult(app, *result);

    QVERIFY2(m_clockStarted.elapsed() < kConnectMs + kTotalMs + kHangSlackMs,
             qPrintable(QStringLiteral("the query took %1 ms").arg(m_clockStarted.elapsed())));
    // A failure, never a number read out of a broken answer: a lost request or answer is told
    // apart from the gateway's own refusal (-1), which an unreadable answer still gives.
    const bool lost = fault != Fault::Garbage;
    QCOMPARE(*result, lost ? kTransportFailure : -1);
    QCOMPARE(app.balance, *result);
}

void GatewayFaultsTest::passwordChange(Fault fault)
{
    AppState& app = TheAppState();
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    PasswordChangeRequest request;
    const QString newPassword = QStringLiteral("Velmora2027new");
    QCOMPARE(CheckPasswordChange(app, kDemoPassword, newPassword, newPassword, &request), QString());
    applyFault(fault, 1, Op::Password);
    const GatewayClient gateway = client();
    auto result = std::make_shared<int>(0);
    RunOffThread([gateway, request, result] {
        *result = gateway.ChangePassword(request.code, request.user, request.oldPassword,
                                         request.newPassword);
    });
    const QString message = FinishPasswordChange(app, request, *result);

    QVERIFY2(m_clockStarted.elapsed() < kConnectMs + kTotalMs + kHangSlackMs,
             qPrintable(QStringLiteral("the change took %1 ms").arg(m_clockStarted.elapsed())));
    QVERIFY(*result != 1);
    QCOMPARE(app.password, kDemoPassword);
    QVERIFY(message != QStringLiteral("处理成功!"));
    // The gateway never judged the password: telling the user it is wrong sends them hunting for
    // a mistake they did not make.
    QCOMPARE(*result, int(kTransportFailure));
    QCOMPARE(message, kNetworkFailure);
}

void GatewayFaultsTest::sendRun(int kind, Fault fault)
{
    AppState& app = TheAppState();
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    app.batchSize = 100;
    app.numberSeparator = QLatin1Char(';');
    app.maxTimelyDays = 30;
    app.serverKind = kind;
    app.serverUrl = EndpointFor(m_sim.baseUrl(), kind);
    QString error;
    QVERIFY2(OpenSqliteConnection(TDMData::MainConnectionName(),
                                  m_dir->filePath(QStringLiteral("Data.mdb")), &error),
             qPrintable(error));
    QVERIFY(CreateMainSchema(QSqlDatabase::database(TDMData::MainConnectionName()), &error));
    const int before = simBalance();
    QCOMPARE(before, 100000);

    // Three rows of 100; the second request meets the fault, or the simulator is gone once the
    // first one was answered.
    const SendOutcome out = RunSend(Numbers(300), *m_dialogs, m_clock, [&](int answered) {
        if (answered == 1)
            applyFault(fault, 1, Op::Send);
    });

    QVERIFY2(m_clockStarted.elapsed() < kConnectMs + kTotalMs + kHangSlackMs,
             qPrintable(QStringLiteral("the run took %1 ms").arg(m_clockStarted.elapsed())));
    QVERIFY(out.ran);
    QVERIFY(!out.summary.isEmpty());

    if (fault == Fault::Stopped) {
        // What reached the simulator before it went was answered and is in the history.
        QCOMPARE(out.acceptedRows, 1);
        QCOMPARE(out.failedRows, 2);
        QCOMPARE(out.recordedNumbers, 100);
        QCOMPARE(out.summary, SendSummaryText(1, 100, 2, 200));
        return;
    }

    // The simulator carries out a delayed request once its delay is over and a trickled one at
    // once; a dropped or refused one never.
    const bool gatewayTakesIt = fault == Fault::Delay || fault == Fault::Slow;
    const int charged = gatewayTakesIt ? 300 : 200;
    QTRY_COMPARE_WITH_TIMEOUT(before - simBalance(), charged, kFaultMs + 5000);

    QCOMPARE(out.acceptedRows, 2);
    // Nothing recorded that the gateway did not take, and nothing it took left unaccounted for.
    QVERIFY2(out.recordedNumbers <= charged, qPrintable(QString::number(out.recordedNumbers)));
    QVERIFY2(out.recordedNumbers + out.unknownNumbers >= charged,
             qPrintable(QStringLiteral("%1 recorded, %2 unknown, %3 charged")
                            .arg(out.recordedNumbers)
                            .arg(out.unknownNumbers)
                            .arg(charged)));
    // A request that got no answer may have been carried out: it is unknown, never failed, and
    // the summary says so. One refused outright (HTTP 500, garbage) failed.
    if (gatewayTakesIt || fault == Fault::Drop) {
        QCOMPARE(out.failedRows, 0);
        QCOMPARE(out.unknownRows, 1);
    } else {
        QCOMPARE(out.failedRows, 1);
        QCOMPARE(out.unknownRows, 0);
    }
    QCOMPARE(out.summary, SendSummaryText(out.result));
}

VELMORA_TEST(GatewayFaultsTest)
#include "tst_GatewayFaults.moc"
