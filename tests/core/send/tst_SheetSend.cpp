// The personalised send from a sheet, row by row against the loopback simulator: which cells
// make a request and to which number, which rows fail without one, each row's own time against
// the pickers' time, and the signature rule applied to every row's text.

#include "MainConnection.h"
#include "SimSession.h"
#include "TestRegistry.h"

#include "DatabaseRows.h"
#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/send/SheetSend.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace gwtest;

namespace {

using testsupport::kDemoPassword;
using testsupport::kDemoUser;
const QString kText = QStringLiteral("王先生您好，您的订单已发货");
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 15, 27));

// A mobile cell and a content cell; a time cell that is only read with a time column.
SheetSendRow Row(const QString& mobile, const QString& content = kText,
                 const QString& time = QString())
{
    return {mobile, content, time};
}

} // namespace

Q_DECLARE_METATYPE(SheetSendRow)

class SheetSendTest : public QObject {
    Q_OBJECT

private slots:
    // The simulator is started once for the whole class; `errorString()` supplies the failure
    // message if it cannot start.
    void initTestCase() { QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString())); }
    void cleanupTestCase()
    {
        m_sim.stop();
        // Resetting the shared app state here keeps this class's server kind, URL and account out
        // of whatever test class runs next.
        ResetAppState();
    }
    void init();
    void cleanup();

    void rowRules_data();
    void rowRules();
    void schedules_data();
    void schedules();
    void signaturePerRow_data();
    void signaturePerRow();
    void badScheduleNamesTheRowsTime();

private:
    // Kind and URL are set together so that the URL always points at the simulator endpoint for
    // that kind.
    void useKind(int kind)
    {
        TheAppState().serverKind = kind;
        TheAppState().serverUrl = EndpointFor(m_sim.baseUrl(), kind);
    }
    // A fresh engine per call uses the per-test scripted dialogs and the fixed clock, so any time
    // the engine reads is `kNow`. `BuildSheetItems` turns the rows and settings into the items the
    // engine sends under the sheet policy.
    SendRunResult send(const QVector<SheetSendRow>& rows, const SheetSendSettings& settings)
    {
        SendEngine engine(*m_dialogs);
        engine.setClock(&m_clock);
        return engine.Run(BuildSheetItems(rows, settings), SendPolicy::Sheet());
    }
    // The value of a parameter in every request, in order ("" when a request lacks it).
    QStringList sent(const QString& name) const
    {
        // Each request adds exactly one entry, so the list's length equals the number of requests
        // made.
        QStringList out;
        for (const QJsonObject& r : m_sim.requests()) {
            QString value;
            // If a parameter repeats, the last one wins. `section(..., 1)` keeps everything after
            // the first '=', so a value that itself contains '=' stays whole.
            for (const QString& p : SentParams(r))
                if (p.startsWith(name + QLatin1Char('=')))
                    value = p.section(QLatin1Char('='), 1);
            out << value;
        }
        return out;
    }
    QList<QStringList> sended() const
    {
        // These are the rows committed to `SendedMsg` in this test's own database file, in
        // insertion order. Columns are mobile, content, `SendFlag` and `AllCount`.
        return testsupport::CommittedRows(
            m_dir->filePath(QStringLiteral("Data.mdb")),
            QStringLiteral("select MobileNumber, Content, SendFlag, AllCount from SendedMsg "
                           "order by ID"));
    }

    GatewaySim m_sim;
    // The directory is recreated in `init` and destroyed in `cleanup`, so every test function
    // starts from an empty database.
    std::unique_ptr<QTemporaryDir> m_dir;
    // All tests share one fixed clock at `kNow`, so schedule handling does not depend on the real
    // date.
    FixedClock m_clock{kNow};
    // It is recreated per test, so `warnTexts()` holds only the current test's messages.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void SheetSendTest::init()
{
    QVERIFY(m_sim.reset());
    // The account gets a large balance (100000), so no row in these tests fails for lack of
    // balance.
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000, QStringLiteral("Velmora")));
    // `ResetAppState` must come before the fields below are filled in, or it would wipe them.
    ResetAppState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QString error;
    QVERIFY2(OpenSqliteConnection(TDMData::MainConnectionName(),
                                  m_dir->filePath(QStringLiteral("Data.mdb")), &error),
             qPrintable(error));
    // The schema has to exist before any send, because successful rows are committed to
    // `SendedMsg`.
    QVERIFY(CreateMainSchema(QSqlDatabase::database(TDMData::MainConnectionName()), &error));
    AppState& app = TheAppState();
    app.appDir = m_dir->path() + QLatin1Char('/');
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    app.maxTimelyDays = 30;
    // Kind 3 is the default endpoint; `badScheduleNamesTheRowsTime` switches to kind 2.
    useKind(3);
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void SheetSendTest::cleanup()
{
    // The connection is closed before the directory is deleted, because the database file lives
    // inside it.
    testsupport::CloseMainConnection();
    m_dir.reset();
}

void SheetSendTest::rowRules_data()
{
    QTest::addColumn<SheetSendRow>("row");
    QTest::addColumn<bool>("extract");
    QTest::addColumn<QString>("sentTo"); // empty: no request
    QTest::addColumn<QString>("summary");

    // Surrounding spaces are trimmed before sending. The summary counts successes and failures, in
    // that order.
    QTest::newRow("mobile number") << Row(" 13905710001 ") << false << "13905710001"
                                   << "发送成功1个 发送失败0个";
    // Only the last eleven characters stay: 75512345678 is no mobile number.
    QTest::newRow("12-digit PHS cell fails") << Row("075512345678") << false << ""
                                             << "发送成功0个 发送失败1个";
    // A ten-digit cell is not cut or padded; it goes out exactly as written.
    QTest::newRow("10-digit cell sent unchanged") << Row("1390571000") << false << "1390571000"
                                                  << "发送成功1个 发送失败0个";
    // Of "8613905710002" only the last eleven characters are kept, so the "86" prefix is dropped.
    QTest::newRow("country code falls away") << Row("8613905710002") << false << "13905710002"
                                             << "发送成功1个 发送失败0个";
    // With `extractFromText` set, the number is picked out of the surrounding words.
    QTest::newRow("number inside a remark, with the option")
        << Row("王五 13905710003 老客户") << true << "13905710003" << "发送成功1个 发送失败0个";
    QTest::newRow("remark without a number, with the option")
        << Row("王五 老客户") << true << "" << "发送成功0个 发送失败1个";
    // A row with an empty or blank number cell is skipped entirely: no request is made and it
    // counts as neither success nor failure.
    QTest::newRow("empty number cell counts nowhere") << Row(QString()) << false << ""
                                                      << "发送成功0个 发送失败0个";
    QTest::newRow("blank number cell counts nowhere") << Row("   ") << false << ""
                                                      << "发送成功0个 发送失败0个";
    QTest::newRow("empty text cell counts nowhere") << Row("13905710004", QString()) << false
                                                    << "" << "发送成功0个 发送失败0个";
    // 71 CJK characters exceed the 70-character cap, so the row fails without making a request.
    // Exactly 70 passes.
    QTest::newRow("text over the cap fails") << Row("13905710005", QString(71, QChar(0x4e00)))
                                             << false << "" << "发送成功0个 发送失败1个";
    QTest::newRow("text at the cap goes") << Row("13905710006", QString(70, QChar(0x4e00)))
                                          << false << "13905710006" << "发送成功1个 发送失败0个";
}

void SheetSendTest::rowRules()
{
    QFETCH(SheetSendRow, row);
    QFETCH(bool, extract);
    QFETCH(QString, sentTo);
    QFETCH(QString, summary);
    SheetSendSettings settings;
    settings.extractFromText = extract;
    // Clearing the flag first is what makes the final check meaningful: it can only pass if the
    // send never set the flag.
    TheAppState().balanceStale = false;

    const SendRunResult r = send({row}, settings);
    // The run still counts as completed when its only row fails.
    QCOMPARE(r.end, SendRunEnd::Completed);
    QCOMPARE(m_dialogs->warnTexts(), QStringList{summary});
    QCOMPARE(sent(QStringLiteral("Mobiles")),
             sentTo.isEmpty() ? QStringList() : QStringList{sentTo});
    const QList<QStringList> rows = sended();
    if (sentTo.isEmpty()) {
        QVERIFY(rows.isEmpty());
    } else {
        QCOMPARE(rows.size(), 1);
        // Only mobile, trimmed content and a `SendFlag` of "1" are compared; `AllCount` is not
        // checked.
        QCOMPARE(rows[0].mid(0, 3), (QStringList{sentTo, row.content.trimmed(), "1"}));
    }
    // The sheet send leaves the balance window's value alone.
    QVERIFY(!TheAppState().balanceStale);
}

void SheetSendTest::schedules_data()
{
    QTest::addColumn<bool>("timeColumn");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QStringList>("times");

    // Each row its own time, whatever the send mode says; none checked against maxTimelyDays.
    QTest::newRow("time column, pickers set")
        << true << "2026-03-05 09:00:00"
        << QStringList{"2026-03-02 08:00:00", "2026-06-30 18:30:00"};
    // An empty picker means immediate mode, yet the time column still gives each row its own time.
    QTest::newRow("time column, immediate mode")
        << true << QString() << QStringList{"2026-03-02 08:00:00", "2026-06-30 18:30:00"};
    // Without a time column, the picker time is copied to every row.
    QTest::newRow("pickers, no time column")
        << false << "2026-05-01 10:00:00"
        << QStringList{"2026-05-01 10:00:00", "2026-05-01 10:00:00"};
    // Here no request carries a `SetTime` value.
    QTest::newRow("immediate, no time column") << false << QString() << QStringList{"", ""};
}

void SheetSendTest::schedules()
{
    QFETCH(bool, timeColumn);
    QFETCH(QString, picker);
    QFETCH(QStringList, times);
    SheetSendSettings settings;
    settings.timeColumn = timeColumn;
    settings.pickerSchedule = picker;

    // The first row's time cell has surrounding spaces, and the expected `SetTime` shows them
    // trimmed. The second row's time is about four months after `kNow`, well beyond
    // `maxTimelyDays` (30), and is still sent.
    const SendRunResult r = send({Row("13905710001", kText, " 2026-03-02 08:00:00 "),
                                  Row("13905710002", kText, "2026-06-30 18:30:00")},
                                 settings);
    QCOMPARE(r.acceptedRows, 2);
    QCOMPARE(sent(QStringLiteral("Mobiles")), (QStringList{"13905710001", "13905710002"}));
    QCOMPARE(sent(QStringLiteral("SetTime")), times);
    QCOMPARE(m_dialogs->warnTexts(), QStringList{"发送成功2个 发送失败0个"});
}

void SheetSendTest::signaturePerRow_data()
{
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("sentTexts");
    QTest::addColumn<int>("failed");

    // This text already ends in a bracketed signature, so no signature is added to it.
    const QString shop = QStringLiteral("您的积分已到账【本店】");
    QTest::newRow("no signature: texts as they stand")
        << QString() << QStringList{kText, shop} << QStringList{kText, shop} << 0;
    QTest::newRow("signature where a row has none")
        << QStringLiteral("【维摩】") << QStringList{kText, shop}
        << QStringList{kText + QStringLiteral("【维摩】"), shop} << 0;
    // 68 characters pass alone; with the signature they are over 70.
    QTest::newRow("signature counted in the cap")
        << QStringLiteral("【维摩】") << QStringList{QString(68, QChar(0x4e00)), kText}
        << QStringList{kText + QStringLiteral("【维摩】")} << 1;
}

void SheetSendTest::signaturePerRow()
{
    QFETCH(QString, sign);
    QFETCH(QStringList, contents);
    QFETCH(QStringList, sentTexts);
    QFETCH(int, failed);
    SheetSendSettings settings;
    settings.sign = sign;

    QVector<SheetSendRow> rows;
    for (int i = 0; i < contents.size(); ++i)
        rows << Row(QString::number(13905710001LL + i), contents[i]);
    const SendRunResult r = send(rows, settings);
    QCOMPARE(r.failedRows, failed);
    QCOMPARE(sent(QStringLiteral("Content")), sentTexts);
    QStringList recorded;
    // Column 1 is the stored content. Comparing it shows the committed text includes the appended
    // signature, matching what was sent.
    for (const QStringList& row : sended())
        recorded << row[1];
    QCOMPARE(recorded, sentTexts);
}

void SheetSendTest::badScheduleNamesTheRowsTime()
{
    // This test runs against the kind-2 endpoint instead of the default kind 3.
    useKind(2);
    // Scripts the answer on the kind-2 send path with the code "-23"; the last argument is 1.
    QVERIFY(m_sim.setAnswer(NamesOf(2).path, SendAnswer(2, QStringLiteral("-23")), 1));
    SheetSendSettings settings;
    settings.timeColumn = true;
    // The first row's time is not zero-padded ("2026-3-2 8:00"); the second row's time uses the
    // full padded form.
    const SendRunResult r = send({Row("13905710001", kText, "2026-3-2 8:00"),
                                  Row("13905710002", kText, "2026-03-02 08:00:00")},
                                 settings);
    QCOMPARE(r.failedRows, 1);
    QCOMPARE(r.acceptedRows, 1);
    // The warning for the failed row names that row's mobile and its raw time cell, and it comes
    // before the run summary.
    QCOMPARE(m_dialogs->warnTexts(),
             (QStringList{"13905710001定时时间格式出错!2026-3-2 8:00", "发送成功1个 发送失败1个"}));
}

VELMORA_TEST(SheetSendTest)
#include "tst_SheetSend.moc"
