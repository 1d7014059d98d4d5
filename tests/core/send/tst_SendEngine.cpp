// The send engine under the three ways of sending (queue, named send, sheet send) on every kind
// of server, against the loopback simulator: what is recorded, which answers stop a run, the
// per-row schedule message, and the send journal (intent on disk before every request, time
// limits and abandoned waits as unknown, never as failed).

#include "MainConnection.h"
#include "SimSession.h"
#include "TestRegistry.h"

#include "DatabaseRows.h"
#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/ConfigIni.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpClient.h"
#include "core/history/SendJournalStore.h"
#include "core/history/StopListStore.h"
#include "core/send/SendEngine.h"
#include "core/send/StopList.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace gwtest;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// Every generated item carries this one text, and recorded rows are compared against it.
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");
// The engine's clock is fixed at this moment, and stop-list entries are dated with it, so hours
// checks and records do not depend on the real time.
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 15, 27));

enum class Way { Queue, Named, Sheet };

// Sheet is the default case, so every Way value maps to one policy.
SendPolicy PolicyOf(Way way)
{
    switch (way) {
    case Way::Queue:
        return SendPolicy::Queue();
    case Way::Named:
        return SendPolicy::Named();
    default:
        return SendPolicy::Sheet();
    }
}

// The items each way makes of `count` recipients: queue rows of two numbers, single numbers
// for the named and the sheet send.
QVector<SendItem> ItemsOf(Way way, int count, qint64 first = 0)
{
    // Item i uses n = 13900000000 + first + 2i. For a queue both n and n+1 are sent joined by ';'
    // with sendFlag and numberCount 2; for example, i = 1 gives "13900000002;13900000003". Named
    // and sheet items send only n.
    QVector<SendItem> items;
    for (int i = 0; i < count; ++i) {
        SendItem item;
        const qint64 n = 13900000000LL + first + 2 * i;
        item.text = kText;
        if (way == Way::Queue) {
            item.numbers = QString::number(n) + QLatin1Char(';') + QString::number(n + 1);
            item.sendFlag = item.numberCount = 2;
        } else {
            item.numbers = QString::number(n);
            // Only the sheet send counts message parts by its own rule; the named send uses the
            // ordinary one.
            item.partRule = way == Way::Sheet ? PartCountRule::Sheet : PartCountRule::Ordinary;
        }
        items.append(item);
    }
    return items;
}

// The check before sending, answered from the test: every summary shown is kept.
class ScriptedCheck : public SendCheckPresenter {
public:
    QList<SendCheckSummary> shown;
    bool goOn = true;
    bool removeRepeats = false;
    bool offeredRemoval = false;

    // Keeps every summary it is shown and records whether a removal callback was offered. When
    // removeRepeats is set and a callback exists, it calls the callback and keeps the recomputed
    // summary as well. Its return value decides whether the run goes on or ends as Cancelled.
    bool ConfirmSend(const SendCheckSummary& summary,
                     const std::function<SendCheckSummary()>& remove) override
    {
        shown << summary;
        offeredRemoval = bool(remove);
        if (removeRepeats && remove)
            shown << remove();
        return goOn;
    }
};

// Splits on ';' or ',' and drops empty pieces, without trimming. Numbers can therefore be compared
// with what a request carried.
QStringList NumbersOf(const QString& joined)
{
    return joined.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
}

QList<QStringList> Committed(const QString& path, const QString& sql)
{
    return testsupport::CommittedRows(path, sql);
}

} // namespace

class SendEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyWayRecordsAcceptedRequests_data();
    void everyWayRecordsAcceptedRequests();
    void balanceAnswersStopPerWayAndKind_data();
    void balanceAnswersStopPerWayAndKind();
    void badScheduleIsReportedPerRow_data();
    void badScheduleIsReportedPerRow();

    void intentIsOnDiskBeforeEveryRequest_data();
    void intentIsOnDiskBeforeEveryRequest();
    void timeLimitMakesTheRowUnknown();
    void secondStopAbandonsTheWait();
    void repeatAnswerForLaterRows_data();
    void repeatAnswerForLaterRows();

    void stopListedNumbersNeverReachTheGateway_data();
    void stopListedNumbersNeverReachTheGateway();
    void stopListKeepsTheRestOfARowAsItWas_data();
    void stopListKeepsTheRestOfARowAsItWas();
    void checkSumsUpBeforeTheFirstRequest_data();
    void checkSumsUpBeforeTheFirstRequest();
    void sendingHoursAreAskedAbout_data();
    void sendingHoursAreAskedAbout();

private:
    bool addToStopList(const QStringList& numbers);
    void useKind(int kind);
    SendRunResult run(const QVector<SendItem>& items, const SendPolicy& policy);
    // The database lives inside the per-test temporary directory, so each test starts from a
    // fresh, empty schema.
    QString dbPath() const { return m_dir->filePath(QStringLiteral("Data.mdb")); }
    // Journal entries come back in insertion order as numbers, state and title. A state of
    // accepted, failed, unknown or pending is what these tests compare.
    QList<QStringList> journal() const
    {
        return Committed(dbPath(), QStringLiteral("select Numbers, State, Title from SendJournal "
                                                  "order by ID"));
    }
    // Column 4 (Title) is what the journal's title is matched against for accepted rows.
    QList<QStringList> sended() const
    {
        return Committed(dbPath(), QStringLiteral("select MobileNumber, Content, SendFlag, "
                                                  "AllCount, Title from SendedMsg order by ID"));
    }
    QStringList sentNumbers() const;

    // The simulator is started once for the whole case and reset before each test. The directory,
    // dialogs and engine are rebuilt per test.
    GatewaySim m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    FixedClock m_clock{kNow};
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<SendEngine> m_engine;
};

void SendEngineTest::initTestCase()
{
    // All tests share this one simulator. Its requests() list is cleared by reset() in init, which
    // is why request counts are per test.
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void SendEngineTest::init()
{
    // The simulator's account is reset to the demo user each time, so answers and faults set by
    // one test do not carry into the next.
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000, QStringLiteral("Velmora")));
    ResetAppState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QString error;
    QVERIFY2(OpenSqliteConnection(TDMData::MainConnectionName(), dbPath(), &error),
             qPrintable(error));
    // The main SQLite connection is opened on the fresh database and the schema is created before
    // the engine is built, because the engine records to it.
    QVERIFY(CreateMainSchema(QSqlDatabase::database(TDMData::MainConnectionName()), &error));
    AppState& app = TheAppState();
    app.appDir = m_dir->path() + QLatin1Char('/');
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    // Kind 3 is the server kind for every test that does not choose its own.
    useKind(3);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // The engine shows all its warnings and questions through these scripted dialogs, so answers
    // must be queued in warnAnswers before a run.
    m_engine = std::make_unique<SendEngine>(*m_dialogs);
    m_engine->setClock(&m_clock);
}

void SendEngineTest::cleanup()
{
    // Timeouts set by the time-limit tests are cleared first. The engine is then released before
    // the connection is closed, and the directory holding the database file is removed last.
    HttpClient::SetTimeouts(0, 0);
    m_engine.reset();
    testsupport::CloseMainConnection();
    m_dir.reset();
}

void SendEngineTest::cleanupTestCase()
{
    m_sim.stop();
    ResetAppState();
}

// Kind and URL are changed together, so requests reach the simulator endpoint that speaks that
// kind.
void SendEngineTest::useKind(int kind)
{
    TheAppState().serverKind = kind;
    TheAppState().serverUrl = EndpointFor(m_sim.baseUrl(), kind);
}

SendRunResult SendEngineTest::run(const QVector<SendItem>& items, const SendPolicy& policy)
{
    return m_engine->Run(items, policy);
}

// Collects, from every request the simulator saw, the value of the numbers parameter under the
// name the current kind uses. Everything after the first '=' is taken, so a value is returned as
// it was sent.
QStringList SendEngineTest::sentNumbers() const
{
    QStringList out;
    for (const QJsonObject& r : m_sim.requests()) {
        const QString kind = NamesOf(TheAppState().serverKind).numbers;
        for (const QString& p : SentParams(r)) {
            if (p.startsWith(kind + QLatin1Char('=')))
                out << p.section(QLatin1Char('='), 1);
        }
    }
    return out;
}

// ---- The three ways on every kind --------------------------------------------------------------

void SendEngineTest::everyWayRecordsAcceptedRequests_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("summary");
    // Every way runs on all four kinds, making 12 rows. The queue summary counts groups and
    // numbers, while the others count single numbers.
    for (int kind = 1; kind <= 4; ++kind) {
        QTest::addRow("queue, kind %d", kind)
            << int(Way::Queue) << kind << QStringLiteral("发送成功2组 共有4个");
        QTest::addRow("named, kind %d", kind)
            << int(Way::Named) << kind << QStringLiteral("发送成功2个 发送失败0个");
        QTest::addRow("sheet, kind %d", kind)
            << int(Way::Sheet) << kind << QStringLiteral("发送成功2个 发送失败0个");
    }
}

void SendEngineTest::everyWayRecordsAcceptedRequests()
{
    QFETCH(int, way);
    QFETCH(int, kind);
    QFETCH(QString, summary);
    useKind(kind);
    const QVector<SendItem> items = ItemsOf(Way(way), 2);
    // Setting balanceStale to false before the run lets the later check show whether the run
    // itself marked the balance stale.
    TheAppState().balanceStale = false;

    const SendRunResult r = run(items, PolicyOf(Way(way)));
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(m_dialogs->warnTexts(), QStringList{summary});
    QCOMPARE(sentNumbers(), (QStringList{items[0].numbers, items[1].numbers}));
    // Only the sheet send leaves the balance window's value alone.
    QCOMPARE(TheAppState().balanceStale, Way(way) != Way::Sheet);

    const QList<QStringList> rows = sended();
    const QList<QStringList> entries = journal();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The first four columns of each SendedMsg row must be the numbers, text, send flag and
        // AllCount "1". Column 4 (Title) is then matched with the journal.
        QCOMPARE(rows[i].mid(0, 4), (QStringList{items[i].numbers, kText,
                                                 QString::number(items[i].sendFlag), "1"}));
        // The journal holds the same request, accepted under the same gateway id.
        QCOMPARE(entries[i], (QStringList{items[i].numbers, "accepted", rows[i][4]}));
    }
}

void SendEngineTest::balanceAnswersStopPerWayAndKind_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stops");
    QTest::newRow("queue, kind 1, -1") << int(Way::Queue) << 1 << "-1" << true;
    QTest::newRow("queue, kind 1, -13") << int(Way::Queue) << 1 << "-13" << false;
    QTest::newRow("queue, kind 3, -13") << int(Way::Queue) << 3 << "-13" << true;
    QTest::newRow("queue, kind 4, -1") << int(Way::Queue) << 4 << "-1" << false;
    QTest::newRow("named, kind 1, -1") << int(Way::Named) << 1 << "-1" << true;
    QTest::newRow("named, kind 2, -13") << int(Way::Named) << 2 << "-13" << true;
    // The named send knows the -13 of kind 2 only.
    QTest::newRow("named, kind 3, -13") << int(Way::Named) << 3 << "-13" << false;
    QTest::newRow("named, kind 4, -13") << int(Way::Named) << 4 << "-13" << false;
    QTest::newRow("sheet, kind 4, -13") << int(Way::Sheet) << 4 << "-13" << true;
    QTest::newRow("sheet, kind 2, -1") << int(Way::Sheet) << 2 << "-1" << false;
}

void SendEngineTest::balanceAnswersStopPerWayAndKind()
{
    QFETCH(int, way);
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(bool, stops);
    useKind(kind);
    // The answer is given for one request only. In the rows that do not stop, only one of the
    // three rows fails and two are accepted.
    QVERIFY(m_sim.setAnswer(NamesOf(kind).path, SendAnswer(kind, answer), 1));

    const SendRunResult r = run(ItemsOf(Way(way), 3), PolicyOf(Way(way)));
    if (stops) {
        // A stop happens after the first request. The warning "余额不足!" comes first, all three rows
        // count as unsent (the refused one included), and the closing summary says so.
        QCOMPARE(r.end, SendRunEnd::BalanceStop);
        QCOMPARE(m_sim.requests().size(), 1);
        QCOMPARE(m_dialogs->warnTexts().first(), QStringLiteral("余额不足!"));
        QCOMPARE(r.unsentRows, 3);
        QVERIFY(m_dialogs->warnTexts().last().contains(QStringLiteral("未发送3")));
        // The refused request is journalled as failed; nothing else is left behind.
        QCOMPARE(journal().size(), 1);
        QCOMPARE(journal().first().at(1), QStringLiteral("failed"));
    } else {
        QCOMPARE(r.end, SendRunEnd::Completed);
        QCOMPARE(m_sim.requests().size(), 3);
        QCOMPARE(r.failedRows, 1);
        QCOMPARE(r.acceptedRows, 2);
        QCOMPARE(sended().size(), 2);
    }
}

void SendEngineTest::badScheduleIsReportedPerRow_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("reported");
    QTest::newRow("sheet, kind 3") << int(Way::Sheet) << 3 << true;
    QTest::newRow("sheet, kind 4") << int(Way::Sheet) << 4 << true;
    QTest::newRow("sheet, kind 1") << int(Way::Sheet) << 1 << false;
    QTest::newRow("queue, kind 3") << int(Way::Queue) << 3 << false;
}

void SendEngineTest::badScheduleIsReportedPerRow()
{
    QFETCH(int, way);
    QFETCH(int, kind);
    QFETCH(bool, reported);
    useKind(kind);
    // Each item is timed, with a machine-readable schedule and a shown form. Only the shown form
    // appears in the per-row message.
    QVector<SendItem> items = ItemsOf(Way(way), 2);
    for (SendItem& item : items) {
        item.timed = true;
        item.schedule = QStringLiteral("2026-03-02 08:00:00");
        item.scheduleShown = QStringLiteral("2026/3/2 8:00");
    }
    QVERIFY(m_sim.setAnswer(NamesOf(kind).path, SendAnswer(kind, QStringLiteral("-23")), 1));

    const SendRunResult r = run(items, PolicyOf(Way(way)));
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(r.failedRows, 1);
    QCOMPARE(r.acceptedRows, 1);
    // The expected message is the row's numbers, then the format error, then the shown time. It
    // appears only for the sheet send on kinds 3 and 4, adding one warning to the closing summary.
    const QString message = items[0].numbers + QStringLiteral("定时时间格式出错!2026/3/2 8:00");
    QCOMPARE(m_dialogs->warnTexts().contains(message), reported);
    QCOMPARE(m_dialogs->warnTexts().size(), reported ? 2 : 1);
}

// ---- The journal ---------------------------------------------------------------------------

void SendEngineTest::intentIsOnDiskBeforeEveryRequest_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("kind 1, one request after the other") << 1;
    QTest::newRow("kind 3, next request beside the commit") << 3;
}

void SendEngineTest::intentIsOnDiskBeforeEveryRequest()
{
    QFETCH(int, kind);
    useKind(kind);
    const QVector<SendItem> items = ItemsOf(Way::Queue, 6);
    // At every answer, before the engine commits it: each request the gateway has seen has its
    // SendedMsg row or a pending journal row on disk.
    int checks = 0;
    // The hook runs at each answer, before the engine commits it. Every number the simulator has
    // seen must already have a SendedMsg row or a pending journal entry. Six items must give six
    // checks, and all entries end up accepted.
    m_engine->setAnswerHook([&](int, int) {
        QStringList onDisk;
        for (const QStringList& row : sended())
            onDisk << row[0];
        for (const QStringList& entry : journal()) {
            if (entry[1] == QLatin1String("pending"))
                onDisk << entry[0];
        }
        for (const QString& numbers : sentNumbers()) {
            if (!onDisk.contains(numbers)) {
                QFAIL(qPrintable(QStringLiteral("request without a trace on disk: ") + numbers));
            }
        }
        ++checks;
    });
    const SendRunResult r = run(items, SendPolicy::Queue());
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(checks, 6);
    QCOMPARE(sended().size(), 6);
    for (const QStringList& entry : journal())
        QCOMPARE(entry[1], QStringLiteral("accepted"));
}

void SendEngineTest::timeLimitMakesTheRowUnknown()
{
    // The first request is delayed past these limits. It must come back as unknown rather than
    // failed, and it gets no SendedMsg row. The second request is accepted, which gives the mixed
    // summary.
    HttpClient::SetTimeouts(2000, 1000);
    // The gateway takes the first request but answers too late.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 3000, 1, NamesOf(3).path));
    const QVector<SendItem> items = ItemsOf(Way::Queue, 2);
    const SendRunResult r = run(items, SendPolicy::Queue());

    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(r.unknownRows, 1);
    QCOMPARE(r.failedRows, 0);
    QCOMPARE(r.acceptedRows, 1);
    QCOMPARE(r.summary, QStringLiteral("发送成功1组 共有2个 结果未知1组 共有2个"));
    QCOMPARE(journal().at(0).mid(0, 2), (QStringList{items[0].numbers, "unknown"}));
    QCOMPARE(sended().size(), 1);

    // Sending the same again asks about the unknown one instead of sending it silently.
    HttpClient::SetTimeouts(0, 0);
    m_dialogs->warns.clear();
    // Sending the unknown row again raises a question instead. Answering 0 twice skips it, so the
    // simulator still holds only the two earlier requests.
    m_dialogs->warnAnswers << 0 << 0; // not again; ask for each
    const SendRunResult again = run(items.mid(0, 1), SendPolicy::Named());
    QCOMPARE(again.skippedRows, 1);
    QVERIFY2(m_dialogs->warnTexts().first().contains(QStringLiteral("可能已经发送过")),
             qPrintable(m_dialogs->warnTexts().first()));
    QCOMPARE(m_sim.requests().size(), 2);
}

void SendEngineTest::secondStopAbandonsTheWait()
{
    HttpClient::SetTimeouts(2000, 8000);
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 6000, 1, NamesOf(3).path));
    QList<int> secondsLeft;
    // Each wait for the gateway emits the seconds left. Pressing stop twice inside the handler
    // abandons the first request, so the signal fires once and the second row is never sent.
    connect(m_engine.get(), &SendEngine::waitingForGateway, this, [&](int left) {
        secondsLeft << left;
        // The first press lets the request finish; the second gives up waiting for it.
        m_engine->requestStop();
        m_engine->requestStop();
    });
    const QVector<SendItem> items = ItemsOf(Way::Queue, 2);
    const SendRunResult r = run(items, SendPolicy::Queue());

    QCOMPARE(r.end, SendRunEnd::Stopped);
    QCOMPARE(secondsLeft.size(), 1);
    QVERIFY(secondsLeft.first() > 0 && secondsLeft.first() <= 8);
    QCOMPARE(r.unknownRows, 1);
    QCOMPARE(r.unsentRows, 1);
    QCOMPARE(r.summary, QStringLiteral("发送成功0组 共有0个 结果未知1组 共有2个 未发送1组"));
    // Only the abandoned request is journalled, as unknown; the second one never left.
    QCOMPARE(journal(), (QList<QStringList>{{items[0].numbers, "unknown", "0"}}));
    QCOMPARE(m_sim.requests().size(), 1);
}

void SendEngineTest::repeatAnswerForLaterRows_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("sent");
    // "No", then "for all later rows too": one repeat question for three rows.
    QTest::newRow("skip all") << QList<int>{0, 1} << 2 << 0;
    QTest::newRow("send all") << QList<int>{1, 1} << 2 << 3;
    // Answered one by one: the follow-up is offered once only.
    QTest::newRow("one by one") << QList<int>{1, 0, 0, 1} << 4 << 2;
}

void SendEngineTest::repeatAnswerForLaterRows()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(int, sent);
    const QVector<SendItem> items = ItemsOf(Way::Queue, 3);
    // The first run sends all three rows, so the second run sees each row as a repeat and asks
    // about it.
    QVERIFY(run(items, SendPolicy::Queue()).allAccepted());
    const int before = m_sim.requests().size();
    m_dialogs->warns.clear();
    for (int a : answers)
        m_dialogs->warnAnswers.enqueue(a);

    const SendRunResult r = run(items, SendPolicy::Queue());
    // Each question adds one warning, and the closing summary adds one more.
    QCOMPARE(m_dialogs->warns.size(), questions + 1); // and the summary
    QCOMPARE(m_sim.requests().size() - before, sent);
    QCOMPARE(r.skippedRows, 3 - sent);
}

// ---- Stop list, check and sending hours, for every way of sending ---------------------------

bool SendEngineTest::addToStopList(const QStringList& numbers)
{
    QSqlDatabase db = QSqlDatabase::database(TDMData::MainConnectionName());
    QString error;
    // Schema changes are applied before the stop-list store is used. The method succeeds only when
    // every given number was added.
    if (!ApplySchemaChanges(db, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    return StopListStore(db).Add(numbers, QStringLiteral("退订"), kNow, &error) == numbers.size();
}

void SendEngineTest::stopListedNumbersNeverReachTheGateway_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("leftOut");
    // Listed: every number of the second item and the first number of the third.
    for (int kind : {1, 2, 3, 4}) {
        QTest::addRow("queue, kind %d", kind) << int(Way::Queue) << kind << 3;
        QTest::addRow("named, kind %d", kind) << int(Way::Named) << kind << 2;
        QTest::addRow("sheet, kind %d", kind) << int(Way::Sheet) << kind << 2;
    }
}

void SendEngineTest::stopListedNumbersNeverReachTheGateway()
{
    QFETCH(int, way);
    QFETCH(int, kind);
    QFETCH(int, leftOut);
    useKind(kind);
    const QVector<SendItem> items = ItemsOf(Way(way), 4);
    QStringList listed = NumbersOf(items[1].numbers);
    listed << NumbersOf(items[2].numbers).first();
    QVERIFY(addToStopList(listed));
    QMap<int, ItemOutcome> done;
    // Outcomes are recorded by item index. Every one of the four items must report, including the
    // one left with no number.
    connect(m_engine.get(), &SendEngine::itemDone,
            [&done](int index, ItemOutcome outcome, int) { done[index] = outcome; });

    const SendRunResult r = run(items, PolicyOf(Way(way)));
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(r.stopListed, leftOut);
    // The summary must end with the stop-list note and be the last warning shown.
    QVERIFY2(r.summary.endsWith(StopListExcludedMessage(leftOut)), qPrintable(r.summary));
    QVERIFY(!m_dialogs->warnTexts().isEmpty());
    QCOMPARE(m_dialogs->warnTexts().last(), r.summary);

    QStringList sent;
    for (const QString& request : sentNumbers())
        sent += NumbersOf(request);
    QVERIFY(!sent.isEmpty());
    for (const QString& n : listed) {
        QVERIFY2(!sent.contains(n), qPrintable(n));
        for (const QStringList& row : sended())
            QVERIFY2(!NumbersOf(row.at(0)).contains(n), qPrintable(row.at(0)));
    }
    // The item left with no number is reported under its own index, not sent.
    QCOMPARE(done.size(), 4);
    QCOMPARE(done.value(1), ItemOutcome::Skipped);
    QCOMPARE(done.value(3), ItemOutcome::Accepted);
    if (Way(way) == Way::Queue) {
        // The third row goes out with its one remaining number and records that count.
        const QList<QStringList> rows = sended();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].mid(0, 3),
                 (QStringList{NumbersOf(items[2].numbers).last(), kText, QStringLiteral("1")}));
        QCOMPARE(r.acceptedNumbers, 5);
    } else {
        // In the named and sheet sends item 2 is fully listed too, so only items 0 and 3 are
        // accepted.
        QCOMPARE(r.acceptedRows, 2);
    }
}

void SendEngineTest::stopListKeepsTheRestOfARowAsItWas_data()
{
    // One queue item: the numbers as sent, the numbers as recorded (null: the same), the listed
    // numbers, and what goes out and is recorded (MobileNumber, SendFlag); nothing goes out when
    // the sent numbers come out empty.
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("flag");
    const QStringList second{"13900000002"};
    // NumbersOf finds 3 non-empty pieces, so the send flag starts at 3. Removing the listed one
    // leaves 2 pieces, and the empty pieces are not kept.
    QTest::newRow("empty pieces fall away")
        << "13900000001;;13900000002;13900000003;" << QString() << second
        << "13900000001;13900000003" << "13900000001;13900000003" << "2";
    QTest::newRow("commas") << "13900000001,13900000002,13900000003" << QString()
                            << QStringList{"13900000001", "13900000003"} << "13900000002"
                            << "13900000002" << "1";
    // Blanks around a number do not hide it; the numbers kept keep theirs, and the recorded
    // text (the row before trimming) loses the same pieces.
    QTest::newRow("blanks around numbers")
        << "13900000001 ; 13900000002;13900000003" << "  13900000001 ; 13900000002;13900000003 "
        << second << "13900000001 ;13900000003" << "  13900000001 ;13900000003 " << "2";
    // The recorded text has a third number that the sent text lacks, so the recorded value follows
    // the sent one.
    QTest::newRow("recorded text out of step")
        << "13900000001;13900000002" << "13900000001;13900000002;13900000009" << second
        << "13900000001" << "13900000001" << "1";
    QTest::newRow("nothing listed in the row")
        << "13900000001;;13900000003" << "13900000001;;13900000003 " << second
        << "13900000001;;13900000003" << "13900000001;;13900000003 " << "2";
    // Both pieces are the listed number, one of them with a leading blank. Nothing is left, so no
    // request is made and 2 numbers count as stop-listed.
    QTest::newRow("row emptied") << "13900000002; 13900000002" << QString() << second << QString()
                                 << QString() << QString();
}

void SendEngineTest::stopListKeepsTheRestOfARowAsItWas()
{
    QFETCH(QString, numbers);
    QFETCH(QString, record);
    QFETCH(QStringList, listed);
    QFETCH(QString, sent);
    QFETCH(QString, recorded);
    QFETCH(QString, flag);
    SendItem item;
    item.numbers = numbers;
    item.recordNumbers = record;
    item.text = kText;
    // The send flag and number count start at the count of non-empty pieces. The recorded flag
    // then shows what stop-listing left.
    item.sendFlag = item.numberCount = int(NumbersOf(numbers).size());
    QVERIFY(addToStopList(listed));
    QList<ItemOutcome> done;
    connect(m_engine.get(), &SendEngine::itemDone,
            [&done](int, ItemOutcome outcome, int) { done << outcome; });

    const SendRunResult r = run({item}, SendPolicy::Queue());
    QCOMPARE(r.end, SendRunEnd::Completed);
    // Stop-listed numbers are counted as the pieces removed. For "row emptied" that is 2 - 0 = 2.
    QCOMPARE(r.stopListed, NumbersOf(numbers).size() - NumbersOf(sent).size());
    if (sent.isEmpty()) {
        QCOMPARE(r.stopListedRows, 1);
        QCOMPARE(done, QList<ItemOutcome>{ItemOutcome::Skipped});
        QVERIFY(m_sim.requests().isEmpty());
        QVERIFY(sended().isEmpty());
        return;
    }
    QCOMPARE(r.stopListedRows, 0);
    QCOMPARE(sentNumbers(), QStringList{sent});
    const QList<QStringList> rows = sended();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].at(0), recorded);
    QCOMPARE(rows[0].at(2), flag);
}

void SendEngineTest::checkSumsUpBeforeTheFirstRequest_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<bool>("removeRepeats");
    QTest::addColumn<int>("requests");
    QTest::newRow("queue, sent") << int(Way::Queue) << true << false << 4;
    QTest::newRow("queue, cancelled") << int(Way::Queue) << false << false << 0;
    QTest::newRow("queue, repeats removed") << int(Way::Queue) << true << true << 4;
    // The last item held only the repeated number.
    QTest::newRow("sheet, repeats removed") << int(Way::Sheet) << true << true << 2;
    QTest::newRow("named, cancelled") << int(Way::Named) << false << false << 0;
}

void SendEngineTest::checkSumsUpBeforeTheFirstRequest()
{
    QFETCH(int, way);
    QFETCH(bool, goOn);
    QFETCH(bool, removeRepeats);
    QFETCH(int, requests);
    // Four items: the last repeats the first number of the first, the third holds a listed one.
    QVector<SendItem> items = ItemsOf(Way(way), 4);
    // Item 3 repeats item 0's first number; in the queue it also carries a fresh 13900000099. Item
    // 2's first number is stop-listed.
    const QString repeated = NumbersOf(items[0].numbers).first();
    items[3].numbers = Way(way) == Way::Queue ? repeated + QStringLiteral(";13900000099") : repeated;
    QVERIFY(addToStopList({NumbersOf(items[2].numbers).first()}));
    if (Way(way) != Way::Queue)
        items[1].text = QStringLiteral("张三，") + kText; // one text per recipient
    ScriptedCheck check;
    check.goOn = goOn;
    check.removeRepeats = removeRepeats;
    m_engine->setCheckPresenter(&check);
    // The engine only passes this count of invalid entries through to the summary.
    m_engine->setInvalidSkipped(2);
    // A known balance of 1000 makes the remaining count 1000 minus the numbers, one part each.
    TheAppState().balance = 1000;
    TheAppState().balanceStale = false;

    const SendRunResult r = run(items, PolicyOf(Way(way)));
    QCOMPARE(check.shown.size(), removeRepeats ? 2 : 1);
    const SendCheckSummary& s = check.shown.first();
    const bool queue = Way(way) == Way::Queue;
    // The sheet and named sends lose the listed item entirely.
    QCOMPARE(s.rows, queue ? 4 : 3);
    QCOMPARE(s.numbers, queue ? 7 : 3);
    QCOMPARE(s.repeated, 1);
    QCOMPARE(s.stopListed, 1);
    QCOMPARE(s.invalidSkipped, 2);
    QCOMPARE(s.partsPerMessage, 1);
    QCOMPARE(s.billed, s.numbers);
    QCOMPARE(s.remaining(), 1000 - s.numbers);
    QCOMPARE(s.samples.size(), queue ? 0 : 3);
    QVERIFY(check.offeredRemoval);
    if (removeRepeats) {
        const SendCheckSummary& after = check.shown.last();
        QCOMPARE(after.repeated, 0);
        QCOMPARE(after.numbers, s.numbers - 1);
    }

    // The queue keeps 4 requests even after removal, because item 3 still has 13900000099. In the
    // sheet send, item 3 held only the repeat, which leaves 2.
    QCOMPARE(m_sim.requests().size(), requests);
    QStringList sent;
    for (const QString& request : sentNumbers())
        sent += NumbersOf(request);
    QCOMPARE(sent.count(repeated), requests == 0 ? 0 : removeRepeats ? 1 : 2);
    if (!goOn) {
        QCOMPARE(r.end, SendRunEnd::Cancelled);
        // A cancelled check ends before anything is shown, journalled or recorded.
        QVERIFY(m_dialogs->warns.isEmpty());
        QVERIFY(journal().isEmpty());
        QVERIFY(sended().isEmpty());
    } else {
        QCOMPARE(r.end, SendRunEnd::Completed);
    }
}

void SendEngineTest::sendingHoursAreAskedAbout_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<bool>("check");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("requests");
    const QString early = QStringLiteral("现在是07:59，不在发送时段08:00-21:00内，是否继续发送？");
    QTest::newRow("07:59, cancelled") << int(Way::Queue) << QTime(7, 59) << QString() << true << 0
                                      << early << 0;
    QTest::newRow("07:59, agreed") << int(Way::Named) << QTime(7, 59) << QString() << true << 1
                                   << early << 2;
    QTest::newRow("08:00") << int(Way::Queue) << QTime(8, 0) << QString() << true << 0 << QString()
                           << 2;
    QTest::newRow("20:59:59") << int(Way::Sheet) << QTime(20, 59, 59) << QString() << true << 0
                              << QString() << 2;
    QTest::newRow("scheduled for 22:30")
        << int(Way::Sheet) << QTime(10, 0) << QStringLiteral("2026-03-01 22:30:00") << true << 0
        << QStringLiteral("定时发送时间2026-03-01 22:30不在发送时段08:00-21:00内，是否继续？") << 0;
    QTest::newRow("scheduled for 08:00 at night")
        << int(Way::Queue) << QTime(23, 0) << QStringLiteral("2026-03-02 08:00:00") << true << 0
        << QString() << 2;
    QTest::newRow("switched off") << int(Way::Queue) << QTime(7, 59) << QString() << false << 0
                                  << QString() << 2;
}

void SendEngineTest::sendingHoursAreAskedAbout()
{
    QFETCH(int, way);
    QFETCH(QTime, now);
    QFETCH(QString, schedule);
    QFETCH(bool, check);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, requests);
    // The hours check is switched on or off in the app config. A clock at this row's time on
    // kNow's date replaces the fixed one for this run.
    ConfigIni config = AppConfig();
    QVERIFY(config.WriteBool(QStringLiteral("Sms"), QStringLiteral("SendHoursCheck"), check));
    FixedClock clock(QDateTime(kNow.date(), now));
    m_engine->setClock(&clock);
    QVector<SendItem> items = ItemsOf(Way(way), 2);
    for (SendItem& item : items) {
        item.timed = !schedule.isEmpty();
        item.schedule = schedule;
    }
    // The answer is consumed only when the hours question is asked. Otherwise the sole warning is
    // the closing summary.
    m_dialogs->warnAnswers.enqueue(answer);

    const SendRunResult r = run(items, PolicyOf(Way(way)));
    if (question.isEmpty()) {
        QCOMPARE(m_dialogs->warns.size(), 1); // the closing summary only
        // That closing summary is shown without a cancel choice, unlike the hours question.
        QVERIFY(!m_dialogs->warns.first().withCancel);
    } else {
        QCOMPARE(m_dialogs->warns.first().text, question);
        QVERIFY(m_dialogs->warns.first().withCancel);
    }
    QCOMPARE(m_sim.requests().size(), requests);
    // Zero requests always means the hours question was refused, so the run ends as Cancelled.
    QCOMPARE(r.end, requests == 0 ? SendRunEnd::Cancelled : SendRunEnd::Completed);
}

VELMORA_TEST(SendEngineTest)
#include "tst_SendEngine.moc"
