// The account windows against the simulator (HTTP query API): password change with its
// confirmation, the balance window's stale re-query, the feedback window's rules and pieces, and
// the about window's lines.

#include "TestRegistry.h"
#include "UiTestSupport.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimRequests.h"
#include "SimSession.h"
#include "TestDataFolder.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/TfMain.h"
#include "core/tools/AccountTools.h"
#include "ui/tools/AccountWindows.h"
#include "ui/tools/TFAdvice.h"
#include "ui/tools/TFormAbout.h"
#include "ui/tools/TfBillSearch.h"
#include "core/base/SendActivity.h"
#include "ui/tools/TfPassword.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
using testsupport::kDemoPassword;
using testsupport::kDemoUser;
// The one warning the password window shows for every failed change, both when the demonstration
// account is blocked before any request and when the gateway refuses the change.
const QString kChangeFailed = QStringLiteral("处理失败，可能是用户不存在或者密码错误");

using testsupport::Param;
using testsupport::Path;
} // namespace

// Each test runs against one simulated gateway started once for the whole case; init resets its
// account and request log before every test, and the shared AppState is reused across tests.
class AccountWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Each _data slot fills the rows for the slot of the same name, which QTest runs once per row.
    void demoAccountChangesNothing_data();
    void demoAccountChangesNothing();
    void confirmationMustMatch_data();
    void confirmationMustMatch();
    void passwordChangeTrimsBlanks();
    void passwordChangeRefused();
    void windowRepaintsWhileTheGatewayAnswers();

    void balanceShownWithoutQuery();
    void staleBalanceQueriesAgainOnShow();
    void balanceQueryFailureShowsItsCode();
    void sendDuringQueryLeavesBalanceStale();
    void sendEndingWhileOpenQueriesAgain();

    void costLine_data();
    void costLine();
    void phoneBoxRules_data();
    void phoneBoxRules();
    void tooShortFeedback_data();
    void tooShortFeedback();
    void feedbackPieces_data();
    void feedbackPieces();
    void feedbackNeedsBalance();
    void feedbackDeclined();
    void feedbackFailureShowsNothing_data();
    void feedbackFailureShowsNothing();

    void aboutLines_data();
    void aboutLines();
    void brandingFromTheGatewayIsShownAsWritten();

    void weakPasswordLoginDocksPasswordWindow_data();
    void weakPasswordLoginDocksPasswordWindow();

private:
    // Keeps only the simulator's recorded requests whose path equals the given one, in the order
    // the simulator logged them.
    QList<QJsonObject> requestsTo(const QString& path) const;

    // One simulator for the whole case: it is started in initTestCase and stopped in
    // cleanupTestCase, so a failed start fails the case before any test runs.
    GatewaySim m_sim;
    // A fresh test data folder for each test, created in init and destroyed in cleanup.
    std::unique_ptr<testsupport::TestDataFolder> m_dir;
};

void AccountWindowsTest::initTestCase()
{
    // A failed start reports the simulator's own error text.
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
    // The HTTP limits used against the simulator stay in force for every test until
    // cleanupTestCase clears them.
    testsupport::UseSimHttpLimits();
}

void AccountWindowsTest::init()
{
    // Every test starts with the demo user holding 100000, which the balance tests expect back
    // from a query, and with an empty request log, which several tests check.
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 100000));
    QVERIFY(m_sim.reset());
    m_dir = std::make_unique<testsupport::TestDataFolder>();
    QVERIFY(m_dir->isValid());
    // The windows under test read their server and credentials from this global state, so each
    // test starts from these values.
    AppState& app = TheAppState();
    app.serverKind = 3;
    app.serverUrl = m_sim.baseUrl();
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
}

void AccountWindowsTest::cleanup()
{
    // Destroying the folder after each test keeps one test's files out of the next.
    m_dir.reset();
}

void AccountWindowsTest::cleanupTestCase()
{
    testsupport::ClearHttpLimits();
    m_sim.stop();
}

QList<QJsonObject> AccountWindowsTest::requestsTo(const QString& path) const
{
    QList<QJsonObject> out;
    for (const QJsonObject& r : m_sim.requests())
        if (Path(r) == path)
            out << r;
    return out;
}

// ---- Password change -----------------------------------------------------------------------

void AccountWindowsTest::demoAccountChangesNothing_data()
{
    // Only the row with both the user name and the password of the demonstration account expects
    // no request; each near miss still reaches the gateway.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("requestMade");
    QTest::newRow("demonstration account") << QStringLiteral("demo4411demo")
                                           << QStringLiteral("20487316092") << false;
    // Only both together are the demonstration account.
    QTest::newRow("its user name, another password") << QStringLiteral("demo4411demo")
                                                     << QStringLiteral("other123x") << true;
    QTest::newRow("its password, another user") << QStringLiteral("zhang")
                                                << QStringLiteral("20487316092") << true;
}

// Logs in as the row's user, then tries a change whose new and confirmation boxes match. In every
// row the same warning appears and the stored password stays unchanged.
void AccountWindowsTest::demoAccountChangesNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, requestMade);
    AppState& app = TheAppState();
    app.userId = user;
    app.enterpriseCode = user;
    app.password = password;

    ScriptedDialogs dialogs;
    TfPassword window(dialogs);
    window.oldPasswordBox()->setText(password);
    window.newPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    window.confirmPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    QSignalSpy finished(&window, &TfPassword::changeFinished);
    QTest::mouseClick(window.changeButton(), Qt::LeftButton);
    // Only a real request ends with changeFinished. The blocked case warns inside the click
    // itself, so waiting for the signal there would only time out.
    if (requestMade)
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(dialogs.warnTexts(), QStringList{kChangeFailed});
    QCOMPARE(requestsTo(QStringLiteral("/mpassword.do")).size(), requestMade ? 1 : 0);
    // The password is unchanged in all rows, because a refused or blocked change must not write
    // the new password into the state.
    QCOMPARE(app.password, password);
}

void AccountWindowsTest::confirmationMustMatch_data()
{
    // Each row differs from the new password only in the confirmation, including an empty box and
    // a change of letter case alone, so the comparison must be exact and case-sensitive.
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirmText");
    QTest::newRow("typo") << QStringLiteral("Neu2026pass") << QStringLiteral("Neu2026pas");
    QTest::newRow("confirmation empty") << QStringLiteral("Neu2026pass") << QString();
    QTest::newRow("letter case") << QStringLiteral("Neu2026pass") << QStringLiteral("neu2026pass");
}

void AccountWindowsTest::confirmationMustMatch()
{
    QFETCH(QString, newText);
    QFETCH(QString, confirmText);
    ScriptedDialogs dialogs;
    TfPassword window(dialogs);
    window.oldPasswordBox()->setText(kDemoPassword);
    window.newPasswordBox()->setText(newText);
    window.confirmPasswordBox()->setText(confirmText);
    QTest::mouseClick(window.changeButton(), Qt::LeftButton);
    // The mismatch is caught locally: there is a single warning without a cancel button, shown
    // under the application caption, and no request follows.
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("两次输入的新密码不一致!")});
    QCOMPARE(dialogs.warns.first().caption, QStringLiteral("Velmora"));
    QVERIFY(!dialogs.warns.first().withCancel);
    // Gives any stray asynchronous request 100 ms to reach the simulator before the log is checked
    // for emptiness.
    QTest::qWait(100);
    QVERIFY(m_sim.requests().isEmpty());
    QCOMPARE(TheAppState().password, kDemoPassword);
    // The boxes stay as they were, for the user to correct.
    QCOMPARE(window.newPasswordBox()->text(), newText);
    QCOMPARE(window.confirmPasswordBox()->text(), confirmText);
}

void AccountWindowsTest::passwordChangeTrimsBlanks()
{
    // A password is saved in the login section of the configuration first, so the end of the test
    // can prove that the change leaves it alone.
    ConfigIni config = AppConfig();
    QVERIFY(config.WriteString(QStringLiteral("SysInfo"), QStringLiteral("Password"),
                               QStringLiteral("0123456789ABCDEF")));
    ScriptedDialogs dialogs;
    TfPassword window(dialogs);
    QCOMPARE(window.oldPasswordBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(window.newPasswordBox()->echoMode(), QLineEdit::Password);
    QCOMPARE(window.confirmPasswordBox()->echoMode(), QLineEdit::Password);
    // Blanks at either end of the old and new boxes are dropped before the comparison with the
    // confirmation and before sending, so the request carries the bare demo password and
    // "Neu2026pass".
    window.oldPasswordBox()->setText(QStringLiteral(" ") + kDemoPassword + QStringLiteral("  "));
    window.newPasswordBox()->setText(QStringLiteral("  Neu2026pass "));
    window.confirmPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    QSignalSpy finished(&window, &TfPassword::changeFinished);
    QTest::mouseClick(window.changeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The signal's first argument is the gateway result; 1 is the success, which the window
    // reports with its success warning.
    QCOMPARE(finished.first().first().toInt(), 1);
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("处理成功!")});

    const QList<QJsonObject> sent = requestsTo(QStringLiteral("/mpassword.do"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(Param(sent.first(), QStringLiteral("UserName")), kDemoUser);
    QCOMPARE(Param(sent.first(), QStringLiteral("Password")), kDemoPassword);
    QCOMPARE(Param(sent.first(), QStringLiteral("NewPassword")), QStringLiteral("Neu2026pass"));
    QCOMPARE(TheAppState().password, QStringLiteral("Neu2026pass"));
    // The saved password of the login window is not touched.
    QCOMPARE(config.ReadString(QStringLiteral("SysInfo"), QStringLiteral("Password"), QString()),
             QStringLiteral("0123456789ABCDEF"));
    // The button is enabled again once the answer has arrived.
    QVERIFY(window.changeButton()->isEnabled());
}

void AccountWindowsTest::passwordChangeRefused()
{
    ScriptedDialogs dialogs;
    TfPassword window(dialogs);
    window.oldPasswordBox()->setText(QStringLiteral("wrong-old"));
    window.newPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    window.confirmPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    QSignalSpy finished(&window, &TfPassword::changeFinished);
    QTest::mouseClick(window.changeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QVERIFY(finished.first().first().toInt() != 1);
    QCOMPARE(dialogs.warnTexts(), QStringList{kChangeFailed});
    QCOMPARE(TheAppState().password, kDemoPassword);
}

void AccountWindowsTest::windowRepaintsWhileTheGatewayAnswers()
{
    // Holds back one answer from the password path for 1200 ms, so the test can watch the window
    // while the request is still pending.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 1200, 1, QStringLiteral("/mpassword.do")));
    ScriptedDialogs dialogs;
    TfPassword window(dialogs);
    window.show();
    window.oldPasswordBox()->setText(kDemoPassword);
    window.newPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    window.confirmPasswordBox()->setText(QStringLiteral("Neu2026pass"));
    // A 50 ms timer counts event-loop turns. Over a wait of about 1200 ms, at least 10 ticks show
    // that the request did not block the loop.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(50);
    QSignalSpy finished(&window, &TfPassword::changeFinished);
    QTest::mouseClick(window.changeButton(), Qt::LeftButton);
    // The click returned at once; the button waits for the answer.
    QVERIFY(window.busy());
    QVERIFY(!window.changeButton()->isEnabled());
    QTest::mouseClick(window.changeButton(), Qt::LeftButton); // ignored while busy
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The event loop kept running meanwhile.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    // The second click during the wait produced no second request.
    QCOMPARE(requestsTo(QStringLiteral("/mpassword.do")).size(), 1);
    QVERIFY(window.changeButton()->isEnabled());
}

// ---- Balance -------------------------------------------------------------------------------

void AccountWindowsTest::balanceShownWithoutQuery()
{
    // A balance that is already known and not marked stale is shown as it is, without a query.
    TheAppState().balance = 4321;
    TfBillSearch window;
    window.show();
    QCOMPARE(window.balanceBox()->text(), QStringLiteral("4321"));
    QTest::qWait(100);
    QVERIFY(m_sim.requests().isEmpty());
}

void AccountWindowsTest::staleBalanceQueriesAgainOnShow()
{
    AppState& app = TheAppState();
    app.balance = 5;
    // The stale flag forces a query on the next showing, so the value 5 must be replaced by the
    // simulator's 100000 and the flag must be cleared.
    app.balanceStale = true;
    TfBillSearch window;
    QSignalSpy finished(&window, &TfBillSearch::queryFinished);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(window.balanceBox()->text(), QStringLiteral("100000"));
    QCOMPARE(app.balance, 100000);
    QVERIFY(!app.balanceStale);
    // The balance query goes to the account info path with the credentials from the state.
    const QList<QJsonObject> queries = requestsTo(QStringLiteral("/acountinfo.do"));
    QCOMPARE(queries.size(), 1);
    QCOMPARE(Param(queries.first(), QStringLiteral("UserName")), kDemoUser);
    QCOMPARE(Param(queries.first(), QStringLiteral("Password")), kDemoPassword);

    // Shown again without a send in between: the stored value, no request.
    app.balance = 99999;
    // Closing and showing the window again reruns the show logic; with the flag clear, it only
    // redisplays app.balance.
    window.close();
    window.show();
    QCOMPARE(window.balanceBox()->text(), QStringLiteral("99999"));
    QTest::qWait(100);
    QCOMPARE(requestsTo(QStringLiteral("/acountinfo.do")).size(), 1);

    // After the next send, showing it queries again.
    app.balanceStale = true;
    window.close();
    window.show();
    // The second finished signal counts the new query, and the box returns to the simulator's
    // 100000 instead of the 99999 set by hand.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QCOMPARE(requestsTo(QStringLiteral("/acountinfo.do")).size(), 2);
    QCOMPARE(window.balanceBox()->text(), QStringLiteral("100000"));
}

void AccountWindowsTest::balanceQueryFailureShowsItsCode()
{
    // The first account info request gets an HTTP 500.
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, 1, QStringLiteral("/acountinfo.do")));
    TfBillSearch window;
    QSignalSpy finished(&window, &TfBillSearch::queryFinished);
    window.show();
    // The query button asks the gateway directly, without depending on the stale flag.
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // A failure comes back as a negative result. The window writes that number into both the box
    // and the shared balance, so the code stays visible instead of an older amount.
    const int result = finished.first().first().toInt();
    QVERIFY(result < 0);
    QCOMPARE(window.balanceBox()->text(), QString::number(result));
    QCOMPARE(TheAppState().balance, result);
}

void AccountWindowsTest::sendDuringQueryLeavesBalanceStale()
{
    // Delays the query answer by 500 ms, so the stale flag can be raised while the answer is still
    // on its way.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 500, 1, QStringLiteral("/acountinfo.do")));
    AppState& app = TheAppState();
    TfBillSearch window;
    QSignalSpy finished(&window, &TfBillSearch::queryFinished);
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    // A send run starts while the answer is on its way.
    app.balanceStale = true;
    // The window is never shown here; the query starts from the button alone.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // An answer that arrives after the flag was raised must not clear it, otherwise the balance
    // spent by that send would never be queried again.
    QVERIFY(app.balanceStale);
}

void AccountWindowsTest::sendEndingWhileOpenQueriesAgain()
{
    AppState& app = TheAppState();
    app.balance = 100000;
    app.balanceStale = false;
    TfBillSearch window;
    QSignalSpy finished(&window, &TfBillSearch::queryFinished);
    window.show();
    QCOMPARE(window.balanceBox()->text(), QStringLiteral("100000"));

    // A send from the send window spends 120 messages and ends while this window stays open.
    QVERIFY(m_sim.setAccount(kDemoUser, kDemoPassword, 99880));
    app.balanceStale = true;
    // When a send ends, a shown window with a stale balance answers by querying at once.
    SendActivity::NoteSendEnded();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(window.balanceBox()->text(), QStringLiteral("99880"));
    QVERIFY(!app.balanceStale);

    // A hidden window leaves it for its next showing.
    window.hide();
    app.balanceStale = true;
    SendActivity::NoteSendEnded();
    // There is still only the one earlier query, because the hidden window did not react to the
    // second notice.
    QTest::qWait(100);
    QCOMPARE(requestsTo(QStringLiteral("/acountinfo.do")).size(), 1);
}

// ---- Feedback ------------------------------------------------------------------------------

void AccountWindowsTest::costLine_data()
{
    // The counted total is the feedback plus the phone plus the four-character tag. "很好用" gives 3
    // + 11 + 4 = 18. 55 + 11 + 4 = 70 fits one message, 56 gives 71 and needs two, and with no
    // phone 57 + 4 = 61 exceeds a limit of 60.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<QString>("line");
    QTest::newRow("one message") << 70 << QStringLiteral("13800138000") << QStringLiteral("很好用")
                                 << QStringLiteral("总数18个汉字 将消耗1条短信");
    QTest::newRow("exactly 70") << 70 << QStringLiteral("13800138000") << QString(55, QChar(0x597D))
                                << QStringLiteral("总数70个汉字 将消耗1条短信");
    QTest::newRow("71 costs two") << 70 << QStringLiteral("13800138000")
                                  << QString(56, QChar(0x597D))
                                  << QStringLiteral("总数71个汉字 将消耗2条短信");
    QTest::newRow("smaller server limit") << 60 << QString() << QString(57, QLatin1Char('a'))
                                          << QStringLiteral("总数61个汉字 将消耗2条短信");
}

void AccountWindowsTest::costLine()
{
    QFETCH(int, limit);
    QFETCH(QString, phone);
    QFETCH(QString, feedback);
    QFETCH(QString, line);
    // The message length limit comes from the shared state, so each row can change it.
    TheAppState().maxMessageChars = limit;
    ScriptedDialogs dialogs;
    TFAdvice window(dialogs);
    // Before any input, the line still shows the text it starts with; only edits to the boxes
    // recompute it.
    QCOMPARE(window.costLine()->text(), QStringLiteral("汉字个数11"));
    QCOMPARE(window.phoneBox()->maxLength(), 13);
    window.phoneBox()->setText(phone);
    window.feedbackBox()->setPlainText(feedback);
    QCOMPARE(window.costLine()->text(), line);
}

// Accepted lengths run from 10 to 13. Any 10 characters pass, 11 must begin with 1, and 12 or 13
// must begin with 0, where a dash counts toward the 13.
void AccountWindowsTest::phoneBoxRules_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("9 characters") << QStringLiteral("138001380") << false;
    QTest::newRow("10 characters") << QStringLiteral("8888888888") << true;
    QTest::newRow("11 beginning with 1") << QStringLiteral("13800138000") << true;
    QTest::newRow("11 beginning with 2") << QStringLiteral("23800138000") << false;
    QTest::newRow("11 with a leading blank") << QStringLiteral(" 1380013800") << true;
    QTest::newRow("12 beginning with 0") << QStringLiteral("075512345678") << true;
    QTest::newRow("12 beginning with 1") << QStringLiteral("138001380001") << false;
    QTest::newRow("13 beginning with 0") << QStringLiteral("0755-12345678") << true;
    QTest::newRow("13 beginning with 1") << QStringLiteral("1380013800012") << false;
}

void AccountWindowsTest::phoneBoxRules()
{
    QFETCH(QString, phone);
    QFETCH(bool, accepted);
    ScriptedDialogs dialogs;
    dialogs.warnAnswers.enqueue(0); // decline the question when it comes
    TFAdvice window(dialogs);
    window.phoneBox()->setText(phone);
    window.feedbackBox()->setPlainText(QStringLiteral("界面很清楚，希望增加定时发送的提醒功能。"));
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    // There is exactly one dialog in both cases: either the phone warning, or the send question,
    // which the queued 0 declines. Either way, no request follows.
    QCOMPARE(dialogs.warns.size(), 1);
    if (accepted) {
        QVERIFY(dialogs.warns.first().text.startsWith(QStringLiteral("本次将发")));
    } else {
        QCOMPARE(dialogs.warns.first().text, QStringLiteral("手机不对!"));
        QVERIFY(!dialogs.warns.first().withCancel);
    }
    // The rejected phone is left in the box exactly as typed.
    QCOMPARE(window.phoneBox()->text(), phone);
    QTest::qWait(50);
    QVERIFY(m_sim.requests().isEmpty());
}

void AccountWindowsTest::tooShortFeedback_data()
{
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<bool>("refused");
    // With a 10-character phone and "[意见]" the message has 14 characters plus the feedback.
    QTest::newRow("14 characters") << QString() << true;
    QTest::newRow("15 characters") << QStringLiteral("好") << false;
}

void AccountWindowsTest::tooShortFeedback()
{
    QFETCH(QString, feedback);
    QFETCH(bool, refused);
    ScriptedDialogs dialogs;
    // Declines the question when the length check lets the message through.
    dialogs.warnAnswers.enqueue(0);
    TFAdvice window(dialogs);
    window.phoneBox()->setText(QStringLiteral("8888888888"));
    window.feedbackBox()->setPlainText(feedback);
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QCOMPARE(dialogs.warns.size(), 1);
    // 14 characters are refused with a plain warning, while 15 reaches the one-message question,
    // so 15 is the minimum.
    if (refused)
        QCOMPARE(dialogs.warns.first().text, QStringLiteral("字数太少了没有太多意义!"));
    else
        QCOMPARE(dialogs.warns.first().text, QStringLiteral("本次将发1条短信给作者，你是否愿意?"));
}

void AccountWindowsTest::feedbackPieces_data()
{
    QTest::addColumn<int>("feedbackLength");
    QTest::addColumn<QStringList>("pieces");
    // Phone "13800138000" (11) + "[意见]" (4): 15 characters besides the feedback.
    const QString phone = QStringLiteral("13800138000");
    const QString tail = QStringLiteral("[意见]");
    // Pieces are cut from the whole message, feedback first and then phone and tag, in consecutive
    // slices of 70: 71 characters split into 70 + 1, and 141 into 70 + 70 + 1.
    const QString t70 = QString(55, QChar(0x8BD5)) + phone + tail;
    const QString t71 = QString(56, QChar(0x8BD5)) + phone + tail;
    QTest::newRow("70 characters: one piece") << 55 << QStringList{t70};
    QTest::newRow("71 characters: 70 and 1") << 56 << QStringList{t71.left(70), t71.mid(70)};
    const QString t141 = QString(126, QChar(0x8BD5)) + phone + tail;
    QTest::newRow("141 characters: 70, 70 and 1")
        << 126 << QStringList{t141.left(70), t141.mid(70, 70), t141.mid(140)};
}

void AccountWindowsTest::feedbackPieces()
{
    QFETCH(int, feedbackLength);
    QFETCH(QStringList, pieces);
    ScriptedDialogs dialogs;
    TFAdvice window(dialogs);
    window.phoneBox()->setText(QStringLiteral("13800138000"));
    window.feedbackBox()->setPlainText(QString(feedbackLength, QChar(0x8BD5)));
    QSignalSpy finished(&window, &TFAdvice::sendFinished);
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // Success is reported as a positive result.
    QVERIFY(finished.first().first().toInt() > 0);
    // The question names the number of pieces and offers a cancel button. With no answer queued in
    // the scripted dialogs the send goes ahead, and the success message follows.
    QCOMPARE(dialogs.warnTexts(),
             (QStringList{QStringLiteral("本次将发%1条短信给作者，你是否愿意?").arg(pieces.size()),
                          QStringLiteral("发送成功")}));
    QVERIFY(dialogs.warns.first().withCancel);

    const QList<QJsonObject> sends = requestsTo(QStringLiteral("/msgsend.do"));
    QCOMPARE(sends.size(), pieces.size());
    // Each piece is its own request to FeedbackNumber(), sent in order with the logged-in
    // credentials.
    for (int i = 0; i < sends.size(); ++i) {
        QCOMPARE(Param(sends[i], QStringLiteral("Content")), pieces[i]);
        QCOMPARE(Param(sends[i], QStringLiteral("Mobiles")), FeedbackNumber());
        QCOMPARE(Param(sends[i], QStringLiteral("UserName")), kDemoUser);
        QCOMPARE(Param(sends[i], QStringLiteral("Password")), kDemoPassword);
    }
}

void AccountWindowsTest::feedbackNeedsBalance()
{
    // A balance of 1 is below the two messages this feedback costs (56 + 11 + 4 = 71), so the send
    // stops with a balance warning before asking anything.
    TheAppState().balance = 1;
    ScriptedDialogs dialogs;
    TFAdvice window(dialogs);
    window.phoneBox()->setText(QStringLiteral("13800138000"));
    window.feedbackBox()->setPlainText(QString(56, QChar(0x8BD5))); // two messages
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("余额不足!")});
    QTest::qWait(50);
    QVERIFY(m_sim.requests().isEmpty());
}

void AccountWindowsTest::feedbackDeclined()
{
    ScriptedDialogs dialogs;
    // Answer 0 declines the question, so nothing is sent.
    dialogs.warnAnswers.enqueue(0);
    TFAdvice window(dialogs);
    window.phoneBox()->setText(QStringLiteral("13800138000"));
    window.feedbackBox()->setPlainText(QStringLiteral("发送记录的导出很方便。"));
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("本次将发1条短信给作者，你是否愿意?")});
    QTest::qWait(100);
    QVERIFY(m_sim.requests().isEmpty());
}

void AccountWindowsTest::feedbackFailureShowsNothing_data()
{
    QTest::addColumn<int>("failingRequests");
    QTest::newRow("first of two pieces refused") << 1;
    QTest::newRow("both refused") << 2;
}

void AccountWindowsTest::feedbackFailureShowsNothing()
{
    QFETCH(int, failingRequests);
    // The first request to the send path fails in both rows; the second row would also fail the
    // second one if it were sent.
    QVERIFY(m_sim.setFault(QStringLiteral("http500"), 0, failingRequests,
                           QStringLiteral("/msgsend.do")));
    ScriptedDialogs dialogs;
    TFAdvice window(dialogs);
    window.phoneBox()->setText(QStringLiteral("13800138000"));
    window.feedbackBox()->setPlainText(QString(56, QChar(0x8BD5)));
    QSignalSpy finished(&window, &TFAdvice::sendFinished);
    QTest::mouseClick(window.sendButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The result is not positive, and no failure or success text follows the question.
    QVERIFY(finished.first().first().toInt() <= 0);
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("本次将发2条短信给作者，你是否愿意?")});
    // The piece after a refused one is not sent on its own.
    QCOMPARE(requestsTo(QStringLiteral("/msgsend.do")).size(), 1);
    // The button is usable again after a failed run.
    QVERIFY(window.sendButton()->isEnabled());
}

// ---- About ---------------------------------------------------------------------------------

void AccountWindowsTest::aboutLines_data()
{
    // The contact line prefers the second phone with the phone label and falls back to the first
    // phone with the mobile label; the messenger line shows the messenger id. An empty row value
    // means the label keeps its design text.
    QTest::addColumn<QString>("fullTitle");
    QTest::addColumn<QString>("phone1");
    QTest::addColumn<QString>("phone2");
    QTest::addColumn<QString>("messenger");
    QTest::addColumn<QString>("contactLine");
    QTest::addColumn<QString>("messengerLine");
    QTest::newRow("second phone wins") << QStringLiteral("张记短信平台") << QStringLiteral("13900000000")
                                       << QStringLiteral("010-12345678") << QStringLiteral("123456")
                                       << QStringLiteral("电话:010-12345678")
                                       << QStringLiteral("QQ:123456");
    QTest::newRow("mobile when no phone") << QStringLiteral("张记短信平台")
                                          << QStringLiteral("13900000000") << QString()
                                          << QString() << QStringLiteral("手机:13900000000")
                                          << QString();
    QTest::newRow("nothing set: design texts") << QString() << QString() << QString() << QString()
                                               << QString() << QString();
}

void AccountWindowsTest::aboutLines()
{
    QFETCH(QString, fullTitle);
    QFETCH(QString, phone1);
    QFETCH(QString, phone2);
    QFETCH(QString, messenger);
    QFETCH(QString, contactLine);
    QFETCH(QString, messengerLine);
    TFormAbout window;
    // The texts the labels hold before open() are their design texts; an empty expected value in a
    // row means these must be kept.
    const QString designMain = window.mainLine()->text();
    const QString designContact = window.contactLine()->text();
    const QString designMessenger = window.messengerLine()->text();

    AppState& app = TheAppState();
    app.appTitle = QStringLiteral("张记");
    app.fullTitle = fullTitle;
    app.vendorPhone1 = phone1;
    app.vendorPhone2 = phone2;
    app.vendorMessenger1 = messenger;
    // open() copies the title and vendor fields from the state into the labels.
    window.open();
    QCOMPARE(window.windowTitle(), QStringLiteral("张记"));
    QCOMPARE(window.mainLine()->text(), fullTitle.isEmpty() ? designMain : fullTitle);
    QCOMPARE(window.contactLine()->text(), contactLine.isEmpty() ? designContact : contactLine);
    QCOMPARE(window.messengerLine()->text(),
             messengerLine.isEmpty() ? designMessenger : messengerLine);
    QCOMPARE(window.okButton()->text(), QStringLiteral("确定(&C)"));
    // The OK button accepts the dialog and hides it.
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void AccountWindowsTest::brandingFromTheGatewayIsShownAsWritten()
{
    AppState& app = TheAppState();
    // Gateway-supplied values that carry link, bold and image markup.
    app.fullTitle = QStringLiteral("<a href=\"http://127.0.0.1:1/\">张记</a>");
    app.vendorPhone2 = QStringLiteral("<b>800</b>");
    app.vendorMessenger1 = QStringLiteral("<img src=\"x.png\">");
    TFormAbout window;
    window.open();
    // No label may interpret markup, so each string containing "<" must appear as literal text,
    // and the full title must compare equal character for character.
    QCOMPARE(uitest::LabelsInterpretingMarkup(&window, QStringLiteral("<")), QStringList());
    QCOMPARE(window.mainLine()->text(), app.fullTitle);
    window.close();
}

// ---- Registration --------------------------------------------------------------------------

void AccountWindowsTest::weakPasswordLoginDocksPasswordWindow_data()
{
    QTest::addColumn<int>("loginResult");
    QTest::addColumn<bool>("docked");
    // The row names tie login result 2 to the weak-password case that should leave the password
    // window current, and 1 to an ordinary login.
    QTest::newRow("weak password") << 2 << true;
    QTest::newRow("ordinary login") << 1 << false;
}

void AccountWindowsTest::weakPasswordLoginDocksPasswordWindow()
{
    QFETCH(int, loginResult);
    QFETCH(bool, docked);
    ScriptedDialogs dialogs;
    // The login step is replaced by one that returns the row's result, and it is cleared right
    // after Start so the replacement does not outlive this test.
    TfMain::SetLoginStep([loginResult] { return loginResult; });
    TfMain main(nullptr, dialogs);
    main.Start();
    TfMain::SetLoginStep({});
    MainWindowRegistry registry;
    // The account windows are registered before the main window builds its working windows, and
    // each of the four navigation slots must then hold its window type.
    RegisterAccountWindows(registry);
    main.CreateWorkingWindows(registry);
    QVERIFY(qobject_cast<TfPassword*>(main.workingWindow(NavWindow::Password)));
    QVERIFY(qobject_cast<TfBillSearch*>(main.workingWindow(NavWindow::BillSearch)));
    QVERIFY(qobject_cast<TFAdvice*>(main.workingWindow(NavWindow::Advice)));
    QVERIFY(qobject_cast<TFormAbout*>(main.workingWindow(NavWindow::FormAbout)));
    // Only the weak-password row leaves the password window as the current child.
    QCOMPARE(main.currentChild() == main.workingWindow(NavWindow::Password), docked);
}

VELMORA_TEST(AccountWindowsTest)
#include "tst_AccountWindows.moc"
