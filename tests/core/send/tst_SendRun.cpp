// The send run against the loopback simulator: what goes out for each kind of server, what is
// recorded in SendedMsg, what stays in the queue, and how the run ends on refusals, an empty
// balance, a dropped connection, a failing database and a stop request.

#include "MainConnection.h"
#include "SimSession.h"
#include "TestRegistry.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "GatewayTestSupport.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"
#include "core/gateway/HttpClient.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace gwtest;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// 16 Chinese characters: 32 GBK bytes, one part.
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");
// Fixed time for the run's clock. Send times recorded in SendedMsg and the schedule limit are both
// measured from it.
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 15, 27));

// n distinct mobile numbers from 13900000000 + first.
QStringList Numbers(int n, qint64 first = 0)
{
    QStringList list;
    // Numbers(2, 100) gives 13900000100 and 13900000101; the 64-bit literal keeps the arithmetic
    // past the int range.
    for (int i = 0; i < n; ++i)
        list << QString::number(13900000000LL + first + i);
    return list;
}

// One SendedMsg record, with fields in the order of SendedRows' select.
struct StoredRow {
    int Title = 0;
    QString SendTime;
    QString MobileNumber;
    QString Content;
    int SendFlag = 0;
    int AllCount = 0;
};

QList<StoredRow> SendedRows()
{
    QList<StoredRow> rows;
    QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
    // Ordered by ID so that records line up with the order of the requests. A failing query, as
    // with a dropped table, gives an empty list.
    if (!q.exec(QStringLiteral("select Title, SendTime, MobileNumber, Content, SendFlag, AllCount "
                               "from SendedMsg order by ID")))
        return rows;
    while (q.next()) {
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toInt(), q.value(5).toInt()});
    }
    return rows;
}

// Makes the database refuse every write of a send run, from any connection, as a full disk
// would; false lets it take them again.
bool RefuseRunWrites(bool refuse)
{
    QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
    // One trigger for each kind of write a run makes to SendedMsg and SendJournal.
    const QStringList writes{QStringLiteral("insert on SendedMsg"),
                             QStringLiteral("insert on SendJournal"),
                             QStringLiteral("update on SendJournal"),
                             QStringLiteral("delete on SendJournal")};
    for (int i = 0; i < writes.size(); ++i) {
        const QString name = QStringLiteral("refuseRunWrite%1").arg(i);
        // Each trigger aborts its statement with the disk-full message before the row is written.
        const QString statement =
            refuse ? QStringLiteral("create trigger %1 before %2 begin "
                                    "select raise(fail, 'database or disk is full'); end")
                         .arg(name, writes.at(i))
                   : QStringLiteral("drop trigger %1").arg(name);
        // Returns at the first failure. Dropping a trigger that is absent fails, so a refuse call
        // and an allow call must pair up.
        if (!q.exec(statement))
            return false;
    }
    return true;
}

bool InsertSended(const QString& numbers, const QString& content)
{
    QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
    // Seeds history with the fixed Title 7, a send time before kNow, SendFlag 1 and AllCount 1.
    // The repeat tests still get their question for such records.
    q.prepare(QStringLiteral("insert into SendedMsg (Title, SendTime, MobileNumber, Content, "
                             "SendFlag, AllCount) values (7, '2026-02-01 09:00:00', ?, ?, 1, 1)"));
    q.addBindValue(numbers);
    q.addBindValue(content);
    return q.exec();
}

// The parameters of a recorded request by name.
QMap<QString, QString> ParamsOf(const QJsonObject& request)
{
    QMap<QString, QString> out;
    for (const QString& p : SentParams(request))
        out.insert(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
    return out;
}

} // namespace

class SendRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void minimumLength_data();
    void minimumLength();
    void emptyQueueIsRefused();
    void scheduleLimit_data();
    void scheduleLimit();
    void summaryText_data();
    void summaryText();

    void endToEnd_data();
    void endToEnd();
    void failedRowStaysWithItsResult();
    void refusedAnswers_data();
    void refusedAnswers();
    void balanceStop_data();
    void balanceStop();
    void phsRowWithLongTextStopsTheRun();

    void cancelledRepeatDropsTheRow();
    void repeatQuestionComparesWholeValues();
    void confirmedRepeatIsSentAgain();
    void identicalRowsInOneQueue_data();
    void identicalRowsInOneQueue();

    void droppedConnectionMakesOnlyThatRowUnknown_data();
    void droppedConnectionMakesOnlyThatRowUnknown();
    void databaseFailureWhileRecording();
    void databaseFailureWhileNextRequestInFlight();
    void missingHistoryTableStopsBeforeSending();

    void stopEndsAfterTheRequestInFlight();
    void secondRunCannotStartWhileOneRuns();

private:
    void useKind(int kind);
    QList<QJsonObject> sends() const { return m_sim.requests(); }
    SendRun& makeRun();

    // One simulator serves the whole case; it is started in initTestCase and reset in init.
    GatewaySim m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Starts at kNow and is set back to it in init, so every run sees the same time.
    FixedClock m_clock{kNow};
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<SendQueue> m_queue;
    std::unique_ptr<SendRun> m_run;
};

void SendRunTest::initTestCase()
{
    // The simulator starts once, and a failure here skips every test of the case.
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void SendRunTest::init()
{
    // Each test gets a reset simulator and a demo account with a balance of 100000; balanceStop
    // lowers it to 150.
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000, QStringLiteral("Velmora")));
    ResetAppState();
    // A fresh directory per test holds Data.mdb and serves as the application directory.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QString error;
    QVERIFY2(OpenSqliteConnection(TDMData::MainConnectionName(), m_dir->filePath("Data.mdb"),
                                  &error),
             qPrintable(error));
    // Creates the main schema, SendedMsg among it, on the new file.
    QVERIFY(CreateMainSchema(QSqlDatabase::database(TDMData::MainConnectionName()), &error));

    AppState& app = TheAppState();
    app.appDir = m_dir->path() + QLatin1Char('/'); // config.ini without proxy keys: direct
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    // Batch size 100 and the ';' separator are what the expected requests and records are built
    // from.
    app.batchSize = 100;
    app.numberSeparator = QLatin1Char(';');
    // maxTimelyDays 30 is the schedule limit that scheduleLimit checks against kNow.
    app.maxTimelyDays = 30;
    // Kind 3 is used unless a test switches. Its numbers parameter is Mobiles, which several tests
    // read directly.
    useKind(3);

    m_clock.set(kNow);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_queue = std::make_unique<SendQueue>();
    // No city lookup, so no segment database is needed.
    m_queue->setCityLookup({});
    m_run.reset();
}

void SendRunTest::cleanup()
{
    // The run was built on the queue and the dialogs, so it is destroyed first. The connection
    // closes before the directory holding its file is removed.
    m_run.reset();
    m_queue.reset();
    testsupport::CloseMainConnection();
    m_dir.reset();
}

void SendRunTest::cleanupTestCase()
{
    // ResetAppState leaves no test settings behind for later cases.
    m_sim.stop();
    ResetAppState();
}

void SendRunTest::useKind(int kind)
{
    TheAppState().serverKind = kind;
    // Kind and URL change together, so the run talks to that kind's endpoint on the simulator.
    TheAppState().serverUrl = EndpointFor(m_sim.baseUrl(), kind);
}

SendRun& SendRunTest::makeRun()
{
    // Replaces any earlier run; the fixed clock makes send times and the schedule limit
    // predictable.
    m_run = std::make_unique<SendRun>(*m_queue, *m_dialogs);
    m_run->setClock(&m_clock);
    return *m_run;
}

// ---- Checks before the run -------------------------------------------------------------------

void SendRunTest::minimumLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    // The minimum is counted in bytes, two per Chinese character: 14 bytes are refused, while 15
    // and 16 pass.
    QTest::newRow("7 Chinese characters, 14 bytes") << QStringLiteral("七个汉字的内容") << false;
    QTest::newRow("8 Chinese characters, 16 bytes") << QStringLiteral("八个汉字的短内容") << true;
    QTest::newRow("14 ASCII characters") << QStringLiteral("Hello, world!!") << false;
    QTest::newRow("15 ASCII characters") << QStringLiteral("Hello, world!!!") << true;
}

void SendRunTest::minimumLength()
{
    QFETCH(QString, text);
    QFETCH(bool, passes);
    // Two numbers make one row. A refused run leaves it queued, and a passing one sends one
    // request.
    m_queue->AddNumbersToQueue(Numbers(2));
    const SendRunResult r = makeRun().Run({text, false, QString()});
    if (!passes) {
        QCOMPARE(r.end, SendRunEnd::Refused);
        QCOMPARE(m_dialogs->warnTexts(),
                 QStringList{QStringLiteral("内容要大于15个字，不要发一些没有意义的内容！")});
        QCOMPARE(m_dialogs->warns.first().caption, QStringLiteral("Velmora"));
        QVERIFY(sends().isEmpty());
        QCOMPARE(m_queue->size(), 1);
        // A refused run does not flag the balance stale; a run that sends does, as endToEnd
        // checks.
        QVERIFY(!TheAppState().balanceStale);
    } else {
        QCOMPARE(r.end, SendRunEnd::Completed);
        QCOMPARE(sends().size(), 1);
    }
}

void SendRunTest::emptyQueueIsRefused()
{
    TheAppState().defaultSign = QStringLiteral("【维摩】");
    SendRun& run = makeRun();
    QString written;
    connect(&run, &SendRun::messagePrepared, this, [&written](const QString& t) { written = t; });
    const SendRunResult r = run.Run({kText, false, QString()});
    QCOMPARE(r.end, SendRunEnd::Refused);
    // The signature was already appended and handed back to the message box.
    QCOMPARE(written, kText + QStringLiteral("【维摩】"));
    QCOMPARE(m_dialogs->warnTexts(),
             QStringList{QStringLiteral("请输入手机号码!\n\r如果你是导入的要点【添加手机号码】")});
    // A refused run carries no summary.
    QVERIFY(r.summary.isEmpty());
}

void SendRunTest::scheduleLimit_data()
{
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("refusal"); // empty: sent
    // now: 2026-03-01 10:15:27, maxTimelyDays 30
    QTest::newRow("30 days and one hour ahead") << "2026-03-31 11:15:27"
                                                << "定时发送设置的日期超过了最大值30天";
    // 30 days after kNow falls 27 seconds past the minute. A time one second later is refused, and
    // one 27 seconds earlier goes out.
    QTest::newRow("30 days ahead at the current minute") << "2026-03-31 10:15:00" << QString();
    QTest::newRow("30 days and one second ahead") << "2026-03-31 10:15:28"
                                                  << "定时发送设置的日期超过了最大值30天";
    QTest::newRow("in the past is not refused here") << "2026-02-01 08:00:00" << QString();
    // A day the month lacks fails to parse and gets the format refusal, not the limit refusal.
    QTest::newRow("not a date-time") << "2026-02-30 08:00:00" << "定时时间格式有误";
}

void SendRunTest::scheduleLimit()
{
    QFETCH(QString, schedule);
    QFETCH(QString, refusal);
    m_queue->AddNumbersToQueue(Numbers(3));
    const SendRunResult r = makeRun().Run({kText, true, schedule});
    if (!refusal.isEmpty()) {
        QCOMPARE(r.end, SendRunEnd::Refused);
        QCOMPARE(m_dialogs->warnTexts(), QStringList{refusal});
        QVERIFY(sends().isEmpty());
        return;
    }
    QCOMPARE(r.end, SendRunEnd::Completed);
    const QList<QJsonObject> requests = sends();
    QCOMPARE(requests.size(), 1);
    // For kind 3 the schedule goes out as SetTime, exactly as typed.
    QCOMPARE(ParamsOf(requests.first()).value("SetTime"), schedule);
}

void SendRunTest::summaryText_data()
{
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("acceptedNumbers");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("failedNumbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("all sent") << 3 << 250 << 0 << 0 << "发送成功3组 共有250个";
    // The failed part is appended only when there are failures; with none it is left out, even
    // when nothing was sent.
    QTest::newRow("with failures") << 2 << 200 << 1 << 50
                                   << "发送成功2组 共有200个 发送失败1组 共有50个";
    QTest::newRow("nothing sent") << 0 << 0 << 0 << 0 << "发送成功0组 共有0个";
}

void SendRunTest::summaryText()
{
    QFETCH(int, accepted);
    QFETCH(int, acceptedNumbers);
    QFETCH(int, failed);
    QFETCH(int, failedNumbers);
    QFETCH(QString, text);
    QCOMPARE(SendSummaryText(accepted, acceptedNumbers, failed, failedNumbers), text);
}

// ---- Runs ------------------------------------------------------------------------------------

void SendRunTest::endToEnd_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("timed");
    // Covers every server kind from 1 to 4, each sent now and on a schedule.
    for (int kind = 1; kind <= 4; ++kind) {
        QTest::addRow("kind %d now", kind) << kind << false;
        QTest::addRow("kind %d timed", kind) << kind << true;
    }
}

void SendRunTest::endToEnd()
{
    QFETCH(int, kind);
    QFETCH(bool, timed);
    useKind(kind);
    AppState& app = TheAppState();
    app.defaultSign = QStringLiteral("【维摩】");
    // A long account: 300 characters at most, parts of 67 after the first 70.
    app.maxMessageChars = 300;
    // The sent 104 characters exceed the single-message 70, so they go in parts of 67. 104 / 67
    // rounded up is 2, which is the AllCount of every record.
    app.singleMessageChars = 70;
    app.partChars = 67;
    // The quotes check that the content reaches both the request and the record unchanged.
    const QString text = QString(96, QChar(0x4F60)) + QStringLiteral("'引号'"); // 100 characters
    const QString sent = text + QStringLiteral("【维摩】");                   // 104 characters

    const QStringList numbers = Numbers(250);
    // 250 numbers at batch size 100 give rows of 100, 100 and 50.
    QCOMPARE(m_queue->AddNumbersToQueue(numbers), 3);
    const QString schedule = QStringLiteral("2026-03-05 08:30:00");
    SendRun& run = makeRun();
    int started = -1;
    QList<int> steps;
    connect(&run, &SendRun::runStarted, this, [&started](int rows) { started = rows; });
    connect(&run, &SendRun::rowStarted, this, [&steps](int step, int) { steps << step; });
    const SendRunResult r = run.Run({text, timed, timed ? schedule : QString()});

    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(started, 3);
    QCOMPARE(steps, (QList<int>{1, 2, 3}));
    // A run that sends marks the balance stale.
    QVERIFY(app.balanceStale);
    QVERIFY(m_queue->isEmpty());
    // The multi-part question (S < M, two parts of 67), then the summary.
    QCOMPARE(m_dialogs->warnTexts(),
             (QStringList{QStringLiteral("内容超过70字,将分2条发出去!!!"),
                          QStringLiteral("发送成功3组 共有250个")}));
    QVERIFY(m_dialogs->warns.first().withCancel);
    // The run hands back the content with the signature appended.
    QCOMPARE(r.message, sent);

    const KindNames names = NamesOf(kind);
    const QList<QJsonObject> requests = sends();
    QCOMPARE(requests.size(), 3);
    const QList<StoredRow> rows = SendedRows();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& req = requests.at(i);
        QCOMPARE(Path(req), names.path);
        // Kinds whose names have an empty sendNow carry no operation to check.
        if (!names.sendNow.isEmpty())
            QCOMPARE(Operation(req), timed ? names.sendTimed : names.sendNow);
        const QMap<QString, QString> p = ParamsOf(req);
        const QString joined = numbers.mid(i * 100, 100).join(QLatin1Char(';'));
        QCOMPARE(p.value(names.numbers), joined);
        QCOMPARE(p.value(names.content), sent);
        if (timed) {
            // Kind 1 takes the schedule as digits only; the other kinds take it as typed.
            QCOMPARE(p.value(names.time), kind == 1 ? QStringLiteral("20260305083000") : schedule);
        } else if (kind != 1 && kind != 4) {
            QCOMPARE(p.value(names.time), QString());
        }

        const StoredRow& row = rows.at(i);
        // Titles start at 1001 and differ between rows.
        QVERIFY2(row.Title >= 1001, qPrintable(QString::number(row.Title)));
        // SendTime is the clock's time of sending, even for a timed row.
        QCOMPARE(row.SendTime, QStringLiteral("2026-03-01 10:15:27"));
        QCOMPARE(row.MobileNumber, joined);
        QCOMPARE(row.Content, sent);
        // SendFlag holds the row's number count: 100, 100, then 50.
        QCOMPARE(row.SendFlag, i < 2 ? 100 : 50);
        QCOMPARE(row.AllCount, 2);
    }
    QVERIFY(rows.at(0).Title != rows.at(1).Title);
}

void SendRunTest::failedRowStaysWithItsResult()
{
    // The first row holds a number the gateway rejects (-20), the second is fine.
    m_queue->AddNumbersToQueue({QStringLiteral("12345")});
    m_queue->AddNumbersToQueue(Numbers(2));
    const SendRunResult r = makeRun().Run({kText, false, QString()});

    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(r.acceptedRows, 1);
    QCOMPARE(r.failedRows, 1);
    QCOMPARE(m_dialogs->warnTexts().last(),
             QStringLiteral("发送成功1组 共有2个 发送失败1组 共有1个"));
    // Only the failed row stays in the queue, with -20 as its fPart. The accepted row leaves the
    // queue and is recorded.
    QCOMPARE(m_queue->size(), 1);
    QCOMPARE(m_queue->row(0).mobileNumber, QStringLiteral("12345"));
    QCOMPARE(m_queue->row(0).fPart, -20);
    QCOMPARE(SendQueue::SatusText(m_queue->row(0).fPart),
             QStringLiteral("发送失败-20:手机号码有问题"));
    const QList<StoredRow> rows = SendedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().MobileNumber, Numbers(2).join(QLatin1Char(';')));

    // Sending again sends exactly the row that is left.
    m_dialogs->warns.clear();
    const SendRunResult again = makeRun().Run({kText, false, QString()});
    QCOMPARE(again.failedRows, 1);
    // The second run adds one request, for the row that was left, to the two of the first run.
    QCOMPARE(sends().size(), 3);
    QCOMPARE(ParamsOf(sends().last()).value("Mobiles"), QStringLiteral("12345"));
}

void SendRunTest::refusedAnswers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("state");
    // The other protocol's balance code is an ordinary failure.
    QTest::newRow("kind 3, -1") << 3 << "-1" << "发送失败-1:帐号或者密码错误";
    QTest::newRow("kind 2, -1") << 2 << "-1" << "发送失败-1:帐号或者密码错误";
    QTest::newRow("kind 4, -1") << 4 << "-1" << "发送失败-1:帐号或者密码错误";
    QTest::newRow("kind 1, -13") << 1 << "-13" << "发送失败-13:余额不足";
    // 0 is a failure that leaves the row looking unsent.
    QTest::newRow("kind 3, 0") << 3 << "0" << "未发送";
}

void SendRunTest::refusedAnswers()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(QString, state);
    useKind(kind);
    m_queue->AddNumbersToQueue(Numbers(3));
    m_queue->AddNumbersToQueue(Numbers(2, 100));
    // The scripted answer covers one request. So the first row, three numbers, fails, and the
    // second row, two numbers, is accepted.
    QVERIFY(m_sim.setAnswer(NamesOf(kind).path, SendAnswer(kind, answer), 1));

    const SendRunResult r = makeRun().Run({kText, false, QString()});
    QCOMPARE(r.end, SendRunEnd::Completed);
    // A refusal does not end the run: both rows are tried.
    QCOMPARE(sends().size(), 2);
    QCOMPARE(m_queue->size(), 1);
    QCOMPARE(SendQueue::SatusText(m_queue->row(0).fPart), state);
    QCOMPARE(m_dialogs->warnTexts(),
             QStringList{QStringLiteral("发送成功1组 共有2个 发送失败1组 共有3个")});
    QCOMPARE(SendedRows().size(), 1);
}

void SendRunTest::balanceStop_data()
{
    QTest::addColumn<int>("kind");
    for (int kind = 1; kind <= 4; ++kind)
        QTest::addRow("kind %d", kind) << kind;
}

void SendRunTest::balanceStop()
{
    QFETCH(int, kind);
    useKind(kind);
    // Enough for the first row of 100 numbers only.
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 150));
    // 300 numbers make three rows of 100. The second row is refused for the balance, which ends
    // the run with two requests and two rows left, both showing unsent.
    m_queue->AddNumbersToQueue(Numbers(300));
    QCOMPARE(m_queue->size(), 3);

    const SendRunResult r = makeRun().Run({kText, false, QString()});
    QCOMPARE(r.end, SendRunEnd::BalanceStop);
    QCOMPARE(m_dialogs->warnTexts(),
             (QStringList{QStringLiteral("余额不足!"),
                          QStringLiteral("发送成功1组 共有100个 未发送2组")}));
    QCOMPARE(sends().size(), 2);            // the third row was never tried
    QCOMPARE(m_queue->size(), 2);
    QCOMPARE(m_queue->row(0).fPart, 0);     // the refused row looks unsent
    QCOMPARE(m_queue->row(1).fPart, 0);
    QCOMPARE(SendedRows().size(), 1);
}

void SendRunTest::phsRowWithLongTextStopsTheRun()
{
    m_queue->AddNumbersToQueue(Numbers(2));
    // A row of the other target type sits between two mobile rows; the flag is set back so that
    // the third row is mobile again.
    m_queue->setTargetIsMobile(false);
    m_queue->AddNumbersToQueue({QStringLiteral("075512345678")});
    m_queue->setTargetIsMobile(true);
    m_queue->AddNumbersToQueue(Numbers(2, 50));
    const QString text = QString(59, QChar(0x597D)); // 59 characters, within M
    // 59 characters fit maxMessageChars 70 but exceed the 58 allowed for the other target type. So
    // the first row goes out, and the run stops at the second, leaving it and the third queued.
    TheAppState().maxMessageChars = 70;

    const SendRunResult r = makeRun().Run({text, false, QString()});
    QCOMPARE(r.end, SendRunEnd::PhsLimit);
    QCOMPARE(m_dialogs->warnTexts(),
             (QStringList{QStringLiteral(
                              "发送失败，发小灵通字数不能超过58个字，请检查你的号码是否有小灵通!"),
                          QStringLiteral("发送成功1组 共有2个 未发送2组")}));
    QCOMPARE(sends().size(), 1);
    QCOMPARE(m_queue->size(), 2);
}

// ---- The repeat question ---------------------------------------------------------------------

void SendRunTest::cancelledRepeatDropsTheRow()
{
    const QStringList first = Numbers(3);
    const QStringList second = Numbers(2, 100);
    // Two earlier records of the same numbers and text, so the question names the count 2.
    QVERIFY(InsertSended(first.join(QLatin1Char(';')), kText));
    QVERIFY(InsertSended(first.join(QLatin1Char(';')), kText));
    m_queue->AddNumbersToQueue(first);
    m_queue->AddNumbersToQueue(second);
    // The answer 0 takes Cancel on the repeat question.
    m_dialogs->warnAnswers.enqueue(0); // cancel the question

    const SendRunResult r = makeRun().Run({kText, false, QString()});
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(m_dialogs->warns.first().text,
             QStringLiteral("同样的手机和内容今天已经发过了2一次，\n\r你是否要重复发?"));
    QVERIFY(m_dialogs->warns.first().withCancel);
    // Not sent, not recorded, not counted, gone from the queue.
    QCOMPARE(sends().size(), 1);
    QCOMPARE(ParamsOf(sends().first()).value("Mobiles"), second.join(QLatin1Char(';')));
    QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("发送成功1组 共有2个"));
    QCOMPARE(r.skippedRows, 1);
    QVERIFY(m_queue->isEmpty());
    // The two seeded records plus the second row's record.
    QCOMPARE(SendedRows().size(), 3);
}

void SendRunTest::repeatQuestionComparesWholeValues()
{
    // A text with apostrophes, and earlier records that only resemble the rows.
    const QString text = QStringLiteral("O'Brien's 会员日通知：今晚八点 '优惠'");
    const QStringList numbers = Numbers(100);
    const QString joined = numbers.join(QLatin1Char(';'));
    QVERIFY(InsertSended(joined + QStringLiteral(";13900000100"), text)); // one number more
    QVERIFY(InsertSended(numbers.mid(1).join(QLatin1Char(';')), text));    // one number less
    QVERIFY(InsertSended(joined, text + QLatin1Char(' ')));               // other text
    QVERIFY(InsertSended(joined, text.toUpper()));                         // other letter case
    QVERIFY(InsertSended(QStringLiteral("13900000999"), text));
    m_queue->AddNumbersToQueue(numbers);
    // A single ten-digit entry, queued unfiltered; it matches no recorded number as a whole.
    m_queue->AddNumbersToQueue({QStringLiteral("1390000099")}); // a prefix of a recorded number

    const SendRunResult r = makeRun().Run({text, false, QString()});
    QCOMPARE(r.end, SendRunEnd::Completed);
    // No question at all: only the summary.
    QCOMPARE(m_dialogs->warnTexts(), QStringList{r.summary});
    QCOMPARE(sends().size(), 2);
    // Five seeded records plus one per row: nothing matched, so both rows were sent and recorded.
    QCOMPARE(SendedRows().size(), 7);
}

void SendRunTest::confirmedRepeatIsSentAgain()
{
    const QString text = QStringLiteral("O'Brien's 会员日通知：今晚八点 '优惠'");
    QVERIFY(InsertSended(Numbers(2).join(QLatin1Char(';')), text));
    m_queue->AddNumbersToQueue(Numbers(2));
    // The answer 1 confirms the repeat.
    m_dialogs->warnAnswers.enqueue(1);

    const SendRunResult r = makeRun().Run({text, false, QString()});
    QCOMPARE(m_dialogs->warnTexts().first(),
             QStringLiteral("同样的手机和内容今天已经发过了1一次，\n\r你是否要重复发?"));
    QCOMPARE(r.acceptedRows, 1);
    QCOMPARE(sends().size(), 1);
    // The seeded record plus the new one.
    QCOMPARE(SendedRows().size(), 2);
}

void SendRunTest::identicalRowsInOneQueue_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("sent again") << 1;
    QTest::newRow("dropped") << 0;
}

void SendRunTest::identicalRowsInOneQueue()
{
    // The second row repeats the first, which is not in the history until the run records it;
    // the question still comes before the second request goes out.
    QFETCH(int, answer);
    const QStringList same = Numbers(2);
    const QStringList other = Numbers(3, 100);
    m_queue->AddNumbersToQueue(same);
    // The same two numbers queued twice make two rows with identical contents.
    m_queue->AddNumbersToQueue(same);
    m_queue->AddNumbersToQueue(other);
    QCOMPARE(m_queue->size(), 3);
    // One scripted answer, used for the first repeat question.
    m_dialogs->warnAnswers.enqueue(answer);

    const SendRunResult r = makeRun().Run({kText, false, QString()});
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(m_dialogs->warnTexts().first(),
             QStringLiteral("同样的手机和内容今天已经发过了1一次，\n\r你是否要重复发?"));
    // The first repeat question of a run offers to answer the later ones alike; then the summary.
    QCOMPARE(m_dialogs->warnTexts().size(), 3);
    QCOMPARE(m_dialogs->warnTexts().at(1), RepeatForAllQuestion());
    QVERIFY(m_queue->isEmpty());
    const QString joined = same.join(QLatin1Char(';'));
    QStringList sent;
    for (const QJsonObject& req : sends())
        sent << ParamsOf(req).value("Mobiles");
    QStringList recorded;
    for (const StoredRow& row : SendedRows())
        recorded << row.MobileNumber;
    // With answer 1 the repeat goes out and is recorded; with answer 0 it is dropped and counted
    // as skipped.
    const QStringList expected = answer == 1
        ? QStringList{joined, joined, other.join(QLatin1Char(';'))}
        : QStringList{joined, other.join(QLatin1Char(';'))};
    QCOMPARE(sent, expected);
    QCOMPARE(recorded, expected);
    QCOMPARE(r.skippedRows, answer == 1 ? 0 : 1);
}

// ---- Failures during the run -----------------------------------------------------------------

void SendRunTest::droppedConnectionMakesOnlyThatRowUnknown_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("kind 3") << 3;
    QTest::newRow("kind 4") << 4;
}

void SendRunTest::droppedConnectionMakesOnlyThatRowUnknown()
{
    QFETCH(int, kind);
    useKind(kind);
    m_queue->AddNumbersToQueue(Numbers(300));
    SendRun& run = makeRun();
    // The second request's connection is closed without an answer: the gateway may have taken
    // it, so the row is neither failed nor sent, and it stays in the queue as "结果未知". The
    // first request takes a while, and the second leaves only once it is answered. The drop
    // replaces the delay's rule, so it is set once the gateway has the first request: a request
    // counts as started when it leaves, which may be before it arrives.
    const QString path = NamesOf(TheAppState().serverKind).path;
    // Only the first request on this path is delayed, by 400 ms.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 400, 1, path));
    connect(&run, &SendRun::rowStarted, this, [this, path](int step, int) {
        if (step == 1) {
            // Waits, while the first request is on its way, until the simulator has recorded it;
            // only then is the drop set for the next request.
            QVERIFY(QTest::qWaitFor([this] { return !sends().isEmpty(); }, 5000));
            QVERIFY(m_sim.setFault(QStringLiteral("drop"), 0, 1, path));
        }
    });
    const SendRunResult r = run.Run({kText, false, QString()});

    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(r.acceptedRows, 2);
    QCOMPARE(r.failedRows, 0);
    // The dropped row is counted apart from the accepted and failed rows.
    QCOMPARE(r.unknownRows, 1);
    QCOMPARE(m_dialogs->warnTexts().last(),
             QStringLiteral("发送成功2组 共有200个 结果未知1组 共有100个"));
    QCOMPARE(m_queue->size(), 1);
    // ID 2 is the second row, the one whose connection was dropped.
    QCOMPARE(m_queue->row(0).ID, 2);
    QCOMPARE(SendQueue::SatusText(m_queue->row(0).fPart), QStringLiteral("结果未知"));
    const QList<StoredRow> rows = SendedRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).MobileNumber, Numbers(100).join(QLatin1Char(';')));
    // The first and third rows were recorded; the dropped row has no record.
    QCOMPARE(rows.at(1).MobileNumber, Numbers(100, 200).join(QLatin1Char(';')));
}

void SendRunTest::databaseFailureWhileRecording()
{
    // BusinessService waits for each record before the next request, so the failure meets
    // the second row's record with nothing else on its way.
    useKind(1);
    m_queue->AddNumbersToQueue(Numbers(300));
    SendRun& run = makeRun();
    // Once the second request is on its way the database stops taking writes.
    connect(&run, &SendRun::rowStarted, this, [](int step, int) {
        // Step 2 fires as the second request starts, and from then on every write of the run
        // fails.
        if (step == 2)
            QVERIFY(RefuseRunWrites(true));
    });
    bool progressClosed = false;
    connect(&run, &SendRun::runEnded, this, [&progressClosed] { progressClosed = true; });
    const SendRunResult r = run.Run({kText, false, QString()});

    QCOMPARE(r.end, SendRunEnd::DatabaseFailure);
    // runEnded still fires on a database failure.
    QVERIFY(progressClosed);
    QVERIFY(!r.databaseError.isEmpty());
    // The second request was accepted; the message names it, and it is not sent again.
    QCOMPARE(sends().size(), 2);
    // The second row was accepted but never recorded, so it is returned as unrecorded.
    QCOMPARE(r.unrecorded.size(), 1);
    const SendedRecord lost = r.unrecorded.first();
    QCOMPARE(lost.MobileNumber, Numbers(100, 100).join(QLatin1Char(';')));
    QVERIFY(lost.Title >= 1001);
    const QStringList texts = m_dialogs->warnTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.at(0).startsWith(QStringLiteral("发送记录无法保存，发送已停止。")),
             qPrintable(texts.at(0)));
    // The message names each lost record by its Title and its number count.
    QVERIFY(texts.at(0).contains(QStringLiteral("编号%1，100个号码").arg(lost.Title)));
    // Two rows were accepted, and the third was not sent.
    QCOMPARE(texts.at(1), QStringLiteral("发送成功2组 共有200个 未发送1组"));
    QCOMPARE(m_queue->size(), 1);
    // Only the third row stays; the accepted second row leaves the queue even though it was never
    // recorded.
    QCOMPARE(m_queue->row(0).ID, 3);

    QVERIFY(RefuseRunWrites(false));
    // Only the first row's record was written before the refusal.
    QCOMPARE(SendedRows().size(), 1);
}

void SendRunTest::databaseFailureWhileNextRequestInFlight()
{
    // The first commit journals the second and third rows; they go out one after the other, and
    // the write of the answered outcomes, made while the third request is on its way, fails.
    // Every request accepted meanwhile is reported, the one in flight as well.
    m_queue->AddNumbersToQueue(Numbers(300));
    SendRun& run = makeRun();
    QList<int> answered;
    connect(&run, &SendRun::rowStarted, this, [&answered](int step, int) {
        if (step == 2) {
            // By step 2 only row 1 has been answered, because the second request waits for the
            // first answer.
            QCOMPARE(answered, QList<int>{1});
            QVERIFY(RefuseRunWrites(true));
        }
    });
    connect(&run, &SendRun::rowAnswered, this,
            [&answered](int rowId, int, int) { answered << rowId; });
    const SendRunResult r = run.Run({kText, false, QString()});

    QCOMPARE(r.end, SendRunEnd::DatabaseFailure);
    QVERIFY(!r.databaseError.isEmpty());
    // Rows 2 and 3 are still answered after the writes start failing.
    QCOMPARE(answered, (QList<int>{1, 2, 3}));
    QCOMPARE(sends().size(), 3);
    QCOMPARE(r.unrecorded.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(r.unrecorded.at(i).MobileNumber, Numbers(100, 100 * i).join(QLatin1Char(';')));
    // Each lost record has its own Title.
    QVERIFY(r.unrecorded.at(0).Title != r.unrecorded.at(2).Title);
    const QStringList texts = m_dialogs->warnTexts();
    QCOMPARE(texts.size(), 2);
    QVERIFY2(texts.at(0).startsWith(QStringLiteral("发送记录无法保存，发送已停止。")),
             qPrintable(texts.at(0)));
    for (const SendedRecord& lost : r.unrecorded)
        QVERIFY(texts.at(0).contains(QStringLiteral("编号%1，100个号码").arg(lost.Title)));
    QCOMPARE(texts.at(1), QStringLiteral("发送成功3组 共有300个"));
    // All went out, so none is left to be sent again.
    QCOMPARE(m_queue->size(), 0);

    QVERIFY(RefuseRunWrites(false));
    // No record reached SendedMsg, which matches the three rows reported as unrecorded.
    QVERIFY(SendedRows().isEmpty());
}

void SendRunTest::missingHistoryTableStopsBeforeSending()
{
    m_queue->AddNumbersToQueue(Numbers(3));
    // Without SendedMsg the history read fails before any request goes out.
    QVERIFY(ExecSql(QSqlDatabase::database(TDMData::MainConnectionName()),
                    QStringLiteral("drop table SendedMsg")));
    const SendRunResult r = makeRun().Run({kText, false, QString()});
    QCOMPARE(r.end, SendRunEnd::DatabaseFailure);
    QVERIFY(sends().isEmpty());
    // The row is still queued, and two warnings are shown, the first being the read error.
    QCOMPARE(m_queue->size(), 1);
    QCOMPARE(m_dialogs->warnTexts().size(), 2);
    QVERIFY(m_dialogs->warnTexts().first().startsWith(QStringLiteral("读取发送记录失败，发送已停止。")));
}

// ---- Stop and the guard ----------------------------------------------------------------------

void SendRunTest::stopEndsAfterTheRequestInFlight()
{
    m_queue->AddNumbersToQueue(Numbers(300));
    // Each answer takes a while, so the stop arrives while the first request is on its way.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 400, -1));
    SendRun& run = makeRun();
    QList<int> answered;
    bool stopAskedInFlight = false;
    connect(&run, &SendRun::rowStarted, this, [&](int step, int) {
        if (step == 1) {
            // 100 ms in, well before the 400 ms answer, so the stop is asked while row 1 is in
            // flight.
            QTimer::singleShot(100, &run, [&] {
                stopAskedInFlight = answered.isEmpty();
                run.requestStop();
            });
        }
    });
    connect(&run, &SendRun::rowAnswered, this,
            [&answered](int rowId, int, int) { answered << rowId; });
    const SendRunResult r = run.Run({kText, false, QString()});

    QVERIFY(stopAskedInFlight); // the thread kept handling events during the request
    QCOMPARE(r.end, SendRunEnd::Stopped);
    // Row 1 still finishes and is recorded, while rows 2 and 3 are never tried.
    QCOMPARE(answered, QList<int>{1});
    QCOMPARE(sends().size(), 1);
    QCOMPARE(SendedRows().size(), 1);
    QCOMPARE(m_queue->size(), 2);
    // The summary names what the stop left unsent.
    QCOMPARE(m_dialogs->warnTexts(),
             QStringList{QStringLiteral("发送成功1组 共有100个 未发送2组")});
    // running() is false once Run has returned.
    QVERIFY(!run.running());
}

void SendRunTest::secondRunCannotStartWhileOneRuns()
{
    m_queue->AddNumbersToQueue(Numbers(200));
    SendQueue otherQueue;
    otherQueue.setCityLookup({});
    otherQueue.AddNumbersToQueue(Numbers(5, 500));
    ScriptedDialogs otherDialogs;
    SendRun other(otherQueue, otherDialogs);
    SendRun& run = makeRun();
    QList<bool> runningSeen;
    connect(&run, &SendRun::runningChanged, this, [&runningSeen](bool on) { runningSeen << on; });
    QList<SendRunEnd> refused;
    // Called while the run is inside a row: a second Run on it and a Run of another SendRun must
    // both be refused.
    connect(&run, &SendRun::rowStarted, this, [&](int, int) {
        QVERIFY(run.running());
        QVERIFY(SendRun::AnyRunning());
        refused << run.Run({kText, false, QString()}).end;
        refused << other.Run({kText, false, QString()}).end;
    });
    const SendRunResult r = run.Run({kText, false, QString()});

    QCOMPARE(r.end, SendRunEnd::Completed);
    // Two rows give two rowStarted calls and two refusals each, four in all.
    QCOMPARE(refused, (QList<SendRunEnd>{SendRunEnd::AlreadyRunning, SendRunEnd::AlreadyRunning,
                                         SendRunEnd::AlreadyRunning,
                                         SendRunEnd::AlreadyRunning}));
    // A refused run shows no warning and leaves its queue untouched.
    QVERIFY(otherDialogs.warns.isEmpty());
    QCOMPARE(otherQueue.size(), 1);
    QCOMPARE(sends().size(), 2);
    // runningChanged fires once as the run starts and once as it ends.
    QCOMPARE(runningSeen, (QList<bool>{true, false}));
    QVERIFY(!SendRun::AnyRunning());
    // Once it is over, the next run goes ahead.
    QCOMPARE(other.Run({kText, false, QString()}).end, SendRunEnd::Completed);
}

VELMORA_TEST(SendRunTest)
#include "tst_SendRun.moc"
