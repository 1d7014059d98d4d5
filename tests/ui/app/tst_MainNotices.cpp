// The notice reader wired into the main window: the notice memo and the contact pane receive the
// reader's results, "在线升级" runs the download with the toolbar's progress bar, and after the
// updater has started the window closes without its exit question.

#include "../WebPaneScript.h"
#include "TestRegistry.h"

#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimSession.h"
#include "SoapAnswers.h"
#include "TestDataFolder.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "ui/app/MainNotices.h"
#include "core/app/NoticeReader.h"
#include "ui/app/TfMain.h"
#include "core/app/UpdateCheck.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::NoticeSoapAnswer;

// One GatewaySim serves the whole case. Each test gets a fresh data folder, scripted dialogs and
// main window. m_main is declared last, so it is destroyed before the dialogs it was built with.
class MainNoticesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void resultsReachTheMainWindow_data();
    void resultsReachTheMainWindow();
    void onlineUpdateSkipsExitQuestion();
    void progressDialogWithoutBar();
    void statisticsPaneLoadsTheVendorPage();

private:
    TfMain& makeMain();

    GatewaySim m_sim;
    QTemporaryDir m_simFiles;
    QByteArray m_updater;
    std::unique_ptr<testsupport::TestDataFolder> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfMain> m_main;
};

void MainNoticesTest::initTestCase()
{
    QVERIFY(m_simFiles.isValid());
    // 200 * 1024 = 204800 bytes of 'u', which the simulator serves as the updater download.
    m_updater = QByteArray(200 * 1024, 'u');
    QVERIFY2(testsupport::StartSimWithUpdater(m_sim, m_simFiles.path(), m_updater),
             qPrintable(m_sim.errorString()));
    testsupport::UseSimHttpLimits();
}

void MainNoticesTest::init()
{
    // Clears answers and faults set by earlier tests, such as the notice answer and the
    // /Update.exe delay.
    QVERIFY(m_sim.reset());
    m_dir = std::make_unique<testsupport::TestDataFolder>();
    QVERIFY(m_dir->isValid());
    AppState& app = TheAppState();
    app.userId = QStringLiteral("demo");
    app.enterpriseCode = QStringLiteral("demo");
    // All vendor addresses point at the simulator's base URL, with a trailing slash.
    QVERIFY(m_dir->setVendorUrls(m_sim.baseUrl() + QLatin1Char('/')));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // makeMain's Start() runs this static hook. cleanup() sets it back to an empty function so it
    // does not outlive the case.
    TfMain::SetLoginStep([] { return 1; });
}

void MainNoticesTest::cleanup()
{
    if (m_main) {
        // Set before the window is destroyed, so its exit question is skipped and never reaches
        // the scripted dialogs.
        m_main->setSkipExitConfirm(true);
        m_main.reset();
    }
    TfMain::SetLoginStep({});
    m_dialogs.reset();
    m_dir.reset();
}

void MainNoticesTest::cleanupTestCase()
{
    testsupport::ClearHttpLimits();
    m_sim.stop();
}

TfMain& MainNoticesTest::makeMain()
{
    // TfMain keeps the scripted dialogs by reference, so cleanup() resets m_main before m_dialogs.
    m_main = std::make_unique<TfMain>(nullptr, *m_dialogs);
    m_main->Start();
    return *m_main;
}

void MainNoticesTest::resultsReachTheMainWindow_data()
{
    QTest::addColumn<int>("rechargeFlag");
    QTest::addColumn<QString>("paneText");
    // With flag 1 the contact pane must show "在线充值". With 0 it must show "qq:" instead.
    QTest::newRow("recharge link on") << 1 << QStringLiteral("在线充值");
    QTest::newRow("recharge link off") << 0 << QStringLiteral("qq:");
}

void MainNoticesTest::resultsReachTheMainWindow()
{
    QFETCH(int, rechargeFlag);
    QFETCH(QString, paneText);
    QVERIFY(m_sim.setAnswer(QStringLiteral("/service/SOAProxyService"),
                            NoticeSoapAnswer(QStringLiteral("五一期间客服正常值班"))));
    TfMain& main = makeMain();
    AppState& app = TheAppState();
    // Set after the window exists but before StartMainNotices, so the contact pane reflects these
    // values when the reader's results arrive.
    app.rechargeLinkFlag = rechargeFlag;
    app.rechargeUrl = QStringLiteral("qzt127.0.0.1/rechorge.htm");
    // The upgrade action stays disabled until the reader's results are in. The last line checks
    // that it is enabled afterwards.
    QVERIFY(!main.menuAction(QStringLiteral("在线升级"))->isEnabled());

    UpdateCheck* check = StartMainNotices(main, *m_dialogs);
    QVERIFY(check);
    QPointer<TReadNet> reader = check->reader();
    // The QPointer goes null once the reader object is deleted after finishing. The wait allows up
    // to 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(reader.isNull(), 30000);
    // Lets queued deliveries reach the memo before its text is compared.
    QCoreApplication::processEvents();
    QCOMPARE(main.noticeMemo()->toPlainText(), QStringLiteral("五一期间客服正常值班"));
    // ShownText runs a script in the pane on every retry, and the pane's text is printed if the
    // wait fails.
    QTRY_VERIFY2_WITH_TIMEOUT(uitest::ShownText(main.contactPane()).contains(paneText),
                              qPrintable(uitest::ShownText(main.contactPane())), 30000);
    QVERIFY(main.menuAction(QStringLiteral("在线升级"))->isEnabled());
}

void MainNoticesTest::onlineUpdateSkipsExitQuestion()
{
    TfMain& main = makeMain();
    main.show();
    UpdateCheck* check = StartMainNotices(main, *m_dialogs);
    QString started;
    bool quit = false;
    // The stub records the program and reports success, so no process is started.
    check->setLauncher([&](const QString& program) {
        started = program;
        return true;
    });
    // close() returns true only when the window accepted closing, which is checked below.
    check->setQuitter([&] { quit = main.close(); });
    QProgressBar* bar = main.updateProgressBar();
    bool barShown = false;
    // The bar is hidden again by the end, so its visibility is sampled on each progress signal.
    connect(check, &UpdateCheck::downloadProgress, this, [&] { barShown |= bar->isVisible(); });
    QSignalSpy finished(check, &UpdateCheck::updateFinished);

    QVERIFY(!main.skipExitConfirm());
    main.menuAction(QStringLiteral("在线升级"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    // The first argument of updateFinished is the success flag.
    QVERIFY(finished.first().first().toBool());
    QVERIFY(barShown);
    QVERIFY(!bar->isVisible());
    QCOMPARE(started, TheAppState().appDir + QStringLiteral("Update.exe"));
    QVERIFY(main.skipExitConfirm());
    // The window closed without its question.
    QVERIFY(quit);
    QVERIFY(!main.isVisible());
    QVERIFY(!m_dialogs->warnTexts().contains(QStringLiteral("确定要退出吗?")));
}

void MainNoticesTest::progressDialogWithoutBar()
{
    // A download given up from the progress dialog: nothing started, no message, the program
    // goes on and still asks before closing.
    QVERIFY(m_sim.setFault(QStringLiteral("delay"), 3000, 1, QStringLiteral("/Update.exe")));
    QWidget parent;
    UpdateCheck check(*m_dialogs);
    bool launched = false;
    check.setLauncher([&](const QString&) { return launched = true; });
    check.setQuitter([] {});
    // With no bar, the progress dialog is created as a child of parent, which is how findChild
    // finds it below.
    ShowUpdateProgress(check, nullptr, &parent);
    QSignalSpy finished(&check, &UpdateCheck::updateFinished);
    check.RunUpdate();
    QProgressDialog* dialog = parent.findChild<QProgressDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The first push button found in the dialog is taken as its cancel button.
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QVERIFY(!finished.first().first().toBool());
    QVERIFY(!launched);
    QVERIFY(!check.skipExitConfirm());
    // A cancelled download must leave no info message.
    QVERIFY(m_dialogs->infos.isEmpty());
}

// The small pane of the top strip shows the vendor's statistics page for the logged-in account.
void MainNoticesTest::statisticsPaneLoadsTheVendorPage()
{
    // Set before the window starts, and expected back in the page text as "接口类型 3".
    TheAppState().serverKind = 3;
    TfMain& main = makeMain();
    QTRY_VERIFY2_WITH_TIMEOUT(uitest::ShownText(main.statisticsPane()).contains(
                                  QStringLiteral("帐号：demo（接口类型 3）")),
                              qPrintable(uitest::ShownText(main.statisticsPane())), 30000);
    // The pane must have loaded exactly the address the window builds for it.
    QCOMPARE(main.statisticsPane()->url().toString(), main.statisticsPageAddress());
}

VELMORA_TEST(MainNoticesTest)
#include "tst_MainNotices.moc"
