// Sending to the contacts of the send window's contact pane: today's birthdays in every date
// form the column holds, which numbers each add command takes, and the named send against the
// loopback simulator (per-contact texts, over-long texts in neither count, marks set to "N" only
// on the contacts the gateway accepted).

#include "TestRegistry.h"
#include "SimSession.h"

#include "ContactBook.h"
#include "ContactGridRows.h"
#include "DatabaseRows.h"
#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/contacts/ContactGridModel.h"
#include "core/contacts/ContactSearch.h"
#include "core/send/ContactSend.h"
#include "core/send/SendQueue.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace gwtest;
using testsupport::GridMarks;
using testsupport::GridNames;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// Named-send template: the expected texts show <%=N%> replaced by the contact's name and <%=S%> by
// a title that depends on Sex, with no title when Sex is empty (钱七 gives 钱七您好…).
const QString kTemplate = QStringLiteral("<%=N%><%=S%>您好，会员日今晚八点开始");

// One contact row for Fill. The five strings are bound in order into Name, Mobile, Tel, Sex and
// BirthDay. `marked` becomes the grid mark after loading, because the insert always stores
// Sel='N'.
struct Person {
    const char* name;
    const char* mobile;
    const char* tel;
    const char* sex;
    const char* birthday;
    bool marked;
};

// Inserts the people in order (one group, the root) and loads them into a grid model.
bool Fill(testsupport::ContactBook& book, const QVector<Person>& people, ContactGridModel& model)
{
    // Each person gets its own prepared insert. The first failed exec returns false, and rows
    // inserted before it stay in the book.
    for (const Person& p : people) {
        QSqlQuery q(book.db());
        q.prepare(QStringLiteral("insert into ContactInfo (CatID, Name, Mobile, Tel, Sex, "
                                 "BirthDay, Sel) values (1,?,?,?,?,?,'N')"));
        // The order of this list must match the placeholders in the column list, or values land in
        // the wrong columns.
        for (const char* v : {p.name, p.mobile, p.tel, p.sex, p.birthday})
            q.addBindValue(QString::fromUtf8(v));
        if (!q.exec())
            return false;
    }
    // Rows are read back from the database rather than built from `people`, so the grid holds what
    // the store loads for the root group.
    ContactStore store(book.db());
    ContactRows rows;
    if (!store.Load(store.GroupView(ContactStore::kRootGroup), &rows))
        return false;
    model.SetRows(std::move(rows), GroupNames(store.Groups()));
    // Marks are set by index, so row i must be people[i]. Expected mark strings such as "YNYNYN"
    // depend on the load keeping insertion order.
    for (int i = 0; i < people.size(); ++i)
        model.SetMark(i, people[i].marked ? QLatin1Char('Y') : QLatin1Char('N'));
    return true;
}

} // namespace

// QTest runs the private slots in declaration order. The one simulator in m_sim is started once
// and shared by every test function.
class ContactSendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void birthdaysOfToday_data();
    void birthdaysOfToday();
    void addCommandsTakeTheirNumbers_data();
    void addCommandsTakeTheirNumbers();
    void namedSendPersonalisesAndMarksSentContacts();
    void namedSendRefusesBeforeAnyRequest_data();
    void namedSendRefusesBeforeAnyRequest();

private:
    void useSim();

    // Loopback gateway used by the sending tests. useSim resets it, so requests() only holds the
    // current test's traffic.
    GatewaySim m_sim;
};

void ContactSendTest::initTestCase()
{
    // If the simulator cannot start, the whole test case stops and reports the simulator's own
    // error text.
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void ContactSendTest::cleanupTestCase()
{
    m_sim.stop();
    // Clears the global state that useSim filled in, so it does not carry over into later test
    // classes.
    ResetAppState();
}

// QVERIFY inside this helper only returns from useSim, not from the calling test, so a failed
// reset is reported while the caller goes on. Server kind 3 must match the 3 passed to NamesOf and
// SendAnswer in the tests.
void ContactSendTest::useSim()
{
    QVERIFY(m_sim.reset());
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000, QStringLiteral("Velmora")));
    // The reset comes before the fields are set, so flags such as balanceStale and maxTimelyDays
    // start from defaults. The refusal test relies on balanceStale starting false.
    ResetAppState();
    AppState& app = TheAppState();
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    app.serverKind = 3;
    app.serverUrl = EndpointFor(m_sim.baseUrl(), 3);
}

// ---- Birthdays ---------------------------------------------------------------------------------

void ContactSendTest::birthdaysOfToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<bool>("listed");

    // Every row up to the December ones is checked against 9 May, in one-digit, two-digit, dash
    // and slash forms.
    const QDate may9(2026, 5, 9);
    QTest::newRow("1980-5-9") << may9 << "1980-5-9" << true;
    QTest::newRow("1980/05/09") << may9 << "1980/05/09" << true;
    QTest::newRow("1980-05-09") << may9 << "1980-05-09" << true;
    QTest::newRow("1980/5/09") << may9 << "1980/5/09" << true;
    // Day 19 ends in 9. Not listing it shows the day is compared whole, not by its last digit.
    QTest::newRow("1980-05-19 on the 9th") << may9 << "1980-05-19" << false;
    QTest::newRow("1980-5-19 on the 9th") << may9 << "1980-5-19" << false;
    // The day alone does not make a birthday: another month's 9th is not today.
    QTest::newRow("1980-06-09 in May") << may9 << "1980-06-09" << false;
    QTest::newRow("1980/6/9 in May") << may9 << "1980/6/9" << false;
    // Month 15 ends in 5. Not listing it shows the month is not matched by a suffix either.
    QTest::newRow("1980-15-9 (month ending in 5)") << may9 << "1980-15-9" << false;
    const QDate dec19(2026, 12, 19);
    QTest::newRow("1975-12-19 on Dec 19") << dec19 << "1975-12-19" << true;
    // Month 2 is the last digit of 12, so this row guards the month comparison on a two-digit
    // month.
    QTest::newRow("1975-2-19 on Dec 19") << dec19 << "1975-2-19" << false;
    // An empty BirthDay column never matches any date.
    QTest::newRow("no birthday") << dec19 << "" << false;
}

void ContactSendTest::birthdaysOfToday()
{
    QFETCH(QDate, today);
    QFETCH(QString, birthday);
    QFETCH(bool, listed);

    testsupport::ContactBook book;
    QVERIFY2(book.ok(), qPrintable(book.error()));
    ContactGridModel model;
    // The byte array outlives Fill, so constData() stays valid. A temporary from toUtf8() would
    // leave a dangling pointer in Person.
    const QByteArray b = birthday.toUtf8();
    // The second contact's 1990-01-01 matches neither test date, so a match must give exactly one
    // row, named 生日.
    QVERIFY(Fill(book, {{"生日", "13900000001", "", "男", b.constData(), false},
                        {"别人", "13900000002", "", "男", "1990-01-01", false}},
                 model));
    ContactStore store(book.db());
    ContactRows rows;
    // The query goes through the store's BirthdayView, not the grid; the model is filled only
    // because Fill needs one.
    QVERIFY2(store.Load(BirthdayView(today), &rows), qPrintable(store.lastError()));
    QCOMPARE(rows.size(), listed ? 1 : 0);
    if (listed)
        QCOMPARE(rows[0][ContactText::Name], QStringLiteral("生日"));
}

// ---- The add commands --------------------------------------------------------------------------

void ContactSendTest::addCommandsTakeTheirNumbers_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("skipDuplicates");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("expected");

    // Worked example for "group": 甲 " 13900000001 " → 13900000001; 乙 13900000001; 丙 0755123456
    // (ten characters, kept); 丁 139000000038 → 13900000003 even though unmarked; 戊 dropped (not a
    // mobile); 己 cut to 07551234567, not a mobile, dropped; 庚 → 13900000004; 辛 dropped.
    const QStringList none;
    // Group: every contact, marked or not; ten characters go in unchanged, eleven must be a
    // mobile number, longer ones are cut to eleven.
    QTest::newRow("group")
        << int(ContactNumberSource::Group) << false << none
        << QStringList{"13900000001", "13900000001", "0755123456", "13900000003", "13900000004"};
    // With the queue holding 13900000003, skipping duplicates drops 丁 and also the second
    // 13900000001 from 乙.
    QTest::newRow("group, duplicates filtered against the queue")
        << int(ContactNumberSource::Group) << true << QStringList{"13900000003"}
        << QStringList{"13900000001", "0755123456", "13900000004"};
    // Only marked rows whose mobile column is a mobile count: 甲, 乙 and 庚 cut to eleven. 丁 is
    // unmarked, and 丙 and 戊 are not mobiles.
    QTest::newRow("marked mobiles")
        << int(ContactNumberSource::Mobile) << false << none
        << QStringList{"13900000001", "13900000001", "13900000004"};
    QTest::newRow("marked mobiles, once each")
        << int(ContactNumberSource::Mobile) << true << none
        << QStringList{"13900000001", "13900000004"};
    // PHS numbers in the mobile column are taken as written: 丙's ten digits and 己's twelve, with
    // no cut to eleven.
    QTest::newRow("marked PHS in the mobile column")
        << int(ContactNumberSource::Phs) << false << none
        << QStringList{"0755123456", "075512345678"};
    // Hyphens are stripped from the telephone column: 甲 0755-8888-9999 → 075588889999, 丙
    // 0755-1234567 → 07551234567. 乙's 138… does not begin with 0.
    QTest::newRow("marked PHS in the telephone column")
        << int(ContactNumberSource::TelPhs) << false << none
        << QStringList{"075588889999", "07551234567"};
    // Only 乙's telephone column holds a mobile; 丁's "123" is unmarked and too short anyway.
    QTest::newRow("marked mobiles in the telephone column")
        << int(ContactNumberSource::TelMobile) << false << none << QStringList{"13800000009"};
}

void ContactSendTest::addCommandsTakeTheirNumbers()
{
    QFETCH(int, source);
    QFETCH(bool, skipDuplicates);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, expected);

    testsupport::ContactBook book;
    QVERIFY2(book.ok(), qPrintable(book.error()));
    ContactGridModel model;
    // The tester checks the model's signals and indexes while Fill resets rows and changes marks.
    QAbstractItemModelTester tester(&model);
    QVERIFY(Fill(book,
                 {
                     {"甲", " 13900000001 ", "0755-8888-9999", "", "", true},
                     {"乙", "13900000001", "13800000009", "", "", true},
                     {"丙", "0755123456", "0755-1234567", "", "", true},
                     {"丁", "139000000038", "123", "", "", false}, // cut to eleven, unmarked
                     {"戊", "23456789012", "", "", "", true},     // eleven, not a mobile
                     {"己", "075512345678", "", "", "", true},    // PHS in the mobile column
                     {"庚", "139000000041234", "", "", "", true}, // marked, cut to eleven
                     {"辛", "139", "", "", "", true},             // too short
                 },
                 model));
    SendQueue queue;
    // The queued numbers only matter in the rows that skip duplicates.
    queue.AddNumbersToQueue(queued);
    int walked = 0;
    const QStringList got =
        CollectContactNumbers(model, ContactNumberSource(source), skipDuplicates, &queue,
                              [&walked](int n) { walked = n; });
    QCOMPARE(got, expected);
    QCOMPARE(walked, model.rowCount());
}

// ---- The named send ----------------------------------------------------------------------------

void ContactSendTest::namedSendPersonalisesAndMarksSentContacts()
{
    useSim();
    testsupport::ContactBook book;
    QVERIFY2(book.ok(), qPrintable(book.error()));
    ContactGridModel model;
    // Sixty characters of name make the personalised text too long to send, so this contact lands
    // in neither the success nor the failure count.
    const QByteArray longName = QString(60, QChar(0x540D)).toUtf8(); // 60 x 名
    // Trace: 张三 is refused (one failure), 李四 and 钱七 are sent (two successes), the long name and
    // 赵六's seven-digit number are skipped, and 王五 is unmarked.
    QVERIFY(Fill(book,
                 {
                     {"张三", "13900000001", "", "男", "", true},
                     {"李四", "13900000002", "", "女", "", true},
                     {longName.constData(), "13900000003", "", "", "", true},
                     {"王五", "13900000004", "", "男", "", false},
                     {"赵六", "1390000", "", "男", "", true},
                     {"钱七", " 13900000006 ", "", "", "", true},
                 },
                 model));
    // The gateway refuses the first request.
    QVERIFY(m_sim.setAnswer(NamesOf(3).path, SendAnswer(3, QStringLiteral("-20")), 1));

    ScriptedDialogs dialogs;
    SendEngine engine(dialogs);
    FixedClock clock(QDateTime(QDate(2026, 5, 9), QTime(9, 30)));
    // The engine and RunNamedSend share one fixed clock, so every step sees 2026-05-09 09:30.
    engine.setClock(&clock);
    NamedSendInput input;
    input.message = kTemplate;
    SendRunResult r = RunNamedSend(engine, dialogs, model, input, clock);

    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("发送成功2个 发送失败1个")});
    QStringList sent;
    // Only the Mobiles and Content parameters are kept, so each request adds two entries in send
    // order, refused request included.
    for (const QJsonObject& req : m_sim.requests())
        sent << SentParams(req).filter(QRegularExpression(QStringLiteral("^(Mobiles|Content)=")));
    QCOMPARE(sent, (QStringList{
                       "Mobiles=13900000001", "Content=张三先生您好，会员日今晚八点开始",
                       "Mobiles=13900000002", "Content=李四女士您好，会员日今晚八点开始",
                       "Mobiles=13900000006", "Content=钱七您好，会员日今晚八点开始"}));
    // Only the two accepted sends are committed to SendedMsg, each with SendFlag 1 and AllCount 1;
    // the refused request to 13900000001 leaves no row.
    const QList<QStringList> recorded = testsupport::CommittedRows(
        book.folder() + QStringLiteral("/Data.mdb"),
        QStringLiteral("select MobileNumber, Content, SendFlag, AllCount from SendedMsg "
                       "order by ID"));
    QCOMPARE(recorded, (QList<QStringList>{
                           {"13900000002", "李四女士您好，会员日今晚八点开始", "1", "1"},
                           {"13900000006", "钱七您好，会员日今晚八点开始", "1", "1"}}));
    // Sent contacts show "N"; the refused one, the over-long one and the bad number keep "Y".
    QCOMPARE(GridMarks(model), QStringLiteral("YNYNYN"));
    // A send that reached the gateway marks the balance as needing a refresh.
    QVERIFY(TheAppState().balanceStale);

    // A second press reaches only the contact the gateway refused.
    dialogs.warns.clear();
    // Still marked Y are 张三, the long name and 赵六. The latter two are skipped again, so only 张三's
    // request is added, making four in all, and this time the simulator accepts it.
    r = RunNamedSend(engine, dialogs, model, input, clock);
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("发送成功1个 发送失败0个")});
    QCOMPARE(m_sim.requests().size(), 4);
    QVERIFY(SentParams(m_sim.requests().last()).contains(QStringLiteral("Mobiles=13900000001")));
    QCOMPARE(GridMarks(model), QStringLiteral("NNYNYN"));
    // Sending changes marks only; all six contacts stay in the grid.
    QCOMPARE(GridNames(model).size(), 6);
}

void ContactSendTest::namedSendRefusesBeforeAnyRequest_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("warning");

    // "<%=" also lacks the full name placeholder, yet the length warning is the one shown, so
    // length is checked first.
    QTest::newRow("three bytes") << "<%=" << false << "" << "内容要大于3个字!";
    QTest::newRow("no name placeholder")
        << "会员日今晚八点开始" << false << "" << NamePlaceholderMissingMessage();
    // Two months after the fixed clock's 2026-05-09 exceeds the 30 days the test sets in
    // maxTimelyDays.
    QTest::newRow("schedule too far ahead")
        << kTemplate << true << "2026-07-09 09:30:00" << "定时发送设置的日期超过了最大值30天";
}

void ContactSendTest::namedSendRefusesBeforeAnyRequest()
{
    QFETCH(QString, message);
    QFETCH(bool, timed);
    QFETCH(QString, schedule);
    QFETCH(QString, warning);

    useSim();
    // This is set after useSim, because useSim resets the whole AppState.
    TheAppState().maxTimelyDays = 30;
    testsupport::ContactBook book;
    QVERIFY2(book.ok(), qPrintable(book.error()));
    ContactGridModel model;
    QVERIFY(Fill(book, {{"张三", "13900000001", "", "男", "", true}}, model));

    ScriptedDialogs dialogs;
    SendEngine engine(dialogs);
    FixedClock clock(QDateTime(QDate(2026, 5, 9), QTime(9, 30)));
    NamedSendInput input;
    input.message = message;
    input.timed = timed;
    input.scheduleText = schedule;
    // The run result is ignored; the refusal is judged by its side effects: one warning, no
    // request, mark still Y, balance not stale.
    RunNamedSend(engine, dialogs, model, input, clock);
    QCOMPARE(dialogs.warnTexts(), QStringList{warning});
    QVERIFY(m_sim.requests().isEmpty());
    QCOMPARE(GridMarks(model), QStringLiteral("Y"));
    QVERIFY(!TheAppState().balanceStale);
}

VELMORA_TEST(ContactSendTest)
#include "tst_ContactSend.moc"
