// The windows around a running send, with real widgets against the simulator: closing the main
// window during a send, a request that runs into its time limit, "停止" pressed twice while the
// gateway keeps the request waiting, and the list of unknown requests shown after the login.

#include "AppTestFolder.h"
#include "DatabaseRows.h"
#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimSession.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpClient.h"
#include "core/history/SendJournalStore.h"
#include "core/send/SendQueue.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/TfMain.h"
#include "ui/send/SendProgressWindow.h"
#include "ui/send/TfSendFromExcel.h"
#include "ui/send/UnknownRequestsWindow.h"

#include <QAbstractItemModelTester>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using testsupport::MainColumn;

// Each test resets the simulator's demo account and makes a fresh app folder, database object and
// scripted dialogs. The send is pressed from a zero-delay timer, so it runs inside the event loop
// while the test waits with QTRY macros and its handlers react to progress signals. Faults set on
// /msgsend.do hold back the simulator's answers. The tests then read the simulator's request log,
// the rows left in the window's queue, the last warning text, and the SendedMsg and SendJournal
// tables.
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠【Velmora】");

// Consecutive numbers from 13900000000 + first; Numbers(3) gives 13900000000, 13900000001 and
// 13900000002.
QStringList Numbers(int n, qint64 first = 0)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString::number(13900000000LL + first + i);
    return list;
}

} // namespace

class SendRunWindowsTest : public QObject {
    Q_OBJECT

    GatewaySim m_sim;
    std::unique_ptr<AppTestFolder> m_folder;
    std::unique_ptr<TDMData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // One entry per request the simulator logged, holding that request's Mobiles parameter as
    // sent, so a group of numbers counts once.
    QStringList sentNumbers() const
    {
        QStringList out;
        for (const QJsonObject& r : m_sim.requests())
            out << r.value("params").toObject().value("Mobiles").toString();
        return out;
    }
    // The send window with its queue filled and its text set, and its progress window.
    static SendProgressWindow* progressOf(TfSendFromExcel& window)
    {
        // findChild gives the first SendProgressWindow among the window's children, or null when
        // there is none.
        return window.findChild<SendProgressWindow*>();
    }
    // Presses "发送短信" from the event loop (the send runs inside the click) and waits until
    // the click has returned.
    static void pressSend(TfSendFromExcel& window, bool* returned)
    {
        // With the window as the timer's context, the call is dropped if the window is destroyed
        // first. The flag is set only after click() returns, that is, after the whole send run has
        // finished.
        QTimer::singleShot(0, &window, [&window, returned] {
            window.sendButton()->click();
            *returned = true;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
    }
    void cleanupTestCase()
    {
        // init sets the limits before each test; the class ends by setting all three to 0.
        HttpClient::SetTimeouts(0, 0, 0);
        m_sim.stop();
    }
    void init()
    {
        // The limits are set again before each test because timeLimitLeavesTheRowUnknown lowers
        // the second one.
        HttpClient::SetTimeouts(3000, 8000, 3000);
        QVERIFY(testsupport::ResetDemoAccount(m_sim, QStringLiteral("【Velmora】")));
        m_folder = std::make_unique<AppTestFolder>();
        QVERIFY(testsupport::SendAtAnyHour());
        m_data = std::make_unique<TDMData>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        testsupport::ActAsLoggedIn(m_sim);
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
    }
    void cleanup()
    {
        // SetLoginStep is static on TfMain, so a step installed by one test would otherwise still
        // be in place for the next.
        TfMain::SetLoginStep({});
        m_data.reset();
        m_folder.reset();
        m_dialogs.reset();
    }

    void exitDuringSendStopsAfterTheRequestInFlight()
    {
        // A step returning 1 lets Start report Started without a real login, as checked below.
        TfMain::SetLoginStep([] { return 1; });
        MainWindowRegistry registry;
        TfSendFromExcel* send = nullptr;
        // The factory builds the send window on the main window's dialogs, docks it, and keeps the
        // pointer for the test.
        registry.Register(NavWindow::SendFromExcel, [&send](TfMain& main) {
            send = new TfSendFromExcel(main.dialogs());
            main.DockChild(send);
            return send;
        });
        TfMain main(m_data.get(), *m_dialogs);
        QCOMPARE(main.Start(), TfMain::StartResult::Started);
        main.CreateWorkingWindows(registry);
        QVERIFY(send);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // Five requests, each answered slowly; the window is closed while the second is out.
        QVERIFY(m_sim.setFault(QStringLiteral("delay"), 200, -1, QStringLiteral("/msgsend.do")));
        // 500 numbers make 5 queue rows, so each request carries a group of 100 numbers.
        send->QueueForResend(Numbers(500), kText);
        QCOMPARE(send->queue().size(), 5);
        SendProgressWindow* progress = progressOf(*send);
        QVERIFY(progress);
        // The bar reaches 2 when the second group is under way, and closing the main window then
        // asks whether to stop and exit.
        connect(progress->bar(), &QProgressBar::valueChanged, &main, [&main](int step) {
            if (step == 2)
                main.close();
        });
        // A queued answer for the exit question; the first warning text is checked against it
        // below.
        m_dialogs->warnAnswers << 1; // "确定" to the exit question
        bool returned = false;
        pressSend(*send, &returned);
        // Both must hold: the send click has returned and the main window is gone. 30 s leaves
        // room for the delayed answers.
        QTRY_VERIFY_WITH_TIMEOUT(returned && !main.isVisible(), 30000);

        const QStringList texts = m_dialogs->warnTexts();
        QCOMPARE(texts.first(), QStringLiteral("正在发送短信，确定要停止发送并退出吗?"));
        // Every request that went out is recorded; nothing went out after the stop.
        const QStringList sent = sentNumbers();
        // Two requests went out, and each has a SendedMsg row in the same order and an accepted
        // journal entry. 3 rows stay queued, and the summary counts 2 groups of 100 = 200 numbers.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(MainColumn("select MobileNumber from SendedMsg order by ID"), sent);
        QCOMPARE(MainColumn("select State from SendJournal"), (QStringList{"accepted", "accepted"}));
        QCOMPARE(send->queue().size(), 3);
        QCOMPARE(texts.last(), QStringLiteral("发送成功2组 共有200个 未发送3组"));
    }

    void timeLimitLeavesTheRowUnknown()
    {
        // A second limit of 1200 ms, below the 2500 ms delay, makes the first request run out of
        // time.
        HttpClient::SetTimeouts(3000, 1200, 3000);
        QVERIFY(m_sim.setFault(QStringLiteral("delay"), 2500, 1, QStringLiteral("/msgsend.do")));
        QVERIFY(m_data->Open());
        QVERIFY(m_data->ApplySchemaChanges());
        TfSendFromExcel window(*m_dialogs);
        window.show();
        // 150 numbers make a row of 100 and a row of 50; only the first answer is delayed, so the
        // 100-number row ends unknown and the 50-number row is accepted.
        window.QueueForResend(Numbers(150), kText);
        QStringList captions;
        // waitingShown fires while the window waits for the delayed answer; the caption is
        // recorded each time to check its countdown text.
        connect(progressOf(window), &SendProgressWindow::waitingShown, this,
                [&](int) { captions << progressOf(window)->captionText(); });
        bool returned = false;
        pressSend(window, &returned);
        QTRY_VERIFY_WITH_TIMEOUT(returned, 20000);

        QVERIFY(!captions.isEmpty());
        QVERIFY2(captions.first().startsWith(QStringLiteral("正在等待网关回答，还剩")),
                 qPrintable(captions.first()));
        // The unknown row stays in the queue with the 结果未知 state, while the accepted row leaves
        // it.
        QCOMPARE(window.queue().size(), 1);
        QCOMPARE(SendQueue::SatusText(window.queue().row(0).fPart), QStringLiteral("结果未知"));
        QCOMPARE(m_dialogs->warnTexts().last(),
                 QStringLiteral("发送成功1组 共有50个 结果未知1组 共有100个"));
        // Journal rows are ordered by ID: the delayed first request comes first and is left
        // unknown.
        QCOMPARE(MainColumn("select State from SendJournal order by ID"),
                 (QStringList{"unknown", "accepted"}));
    }

    void secondStopAbandonsTheWait()
    {
        // A 5000 ms delay on the first request keeps the window waiting long enough for the two
        // stop clicks.
        QVERIFY(m_sim.setFault(QStringLiteral("delay"), 5000, 1, QStringLiteral("/msgsend.do")));
        QVERIFY(m_data->Open());
        QVERIFY(m_data->ApplySchemaChanges());
        TfSendFromExcel window(*m_dialogs);
        window.show();
        // 300 numbers make 3 rows of 100, and only the first is sent before the wait is abandoned.
        window.QueueForResend(Numbers(300), kText);
        SendProgressWindow* progress = progressOf(window);
        QStringList buttonTexts;
        connect(progress, &SendProgressWindow::waitingShown, this, [&](int) {
            // waitingShown can fire again during the wait, and the guard keeps the two clicks to
            // its first emission.
            if (!buttonTexts.isEmpty())
                return;
            buttonTexts << progress->stopButton()->text();
            // The first click turns the button into 放弃等待 and the second abandons the wait, which
            // the caption then reports.
            progress->stopButton()->click();
            buttonTexts << progress->stopButton()->text();
            progress->stopButton()->click();
            buttonTexts << progress->captionText();
        });
        bool returned = false;
        pressSend(window, &returned);
        QTRY_VERIFY_WITH_TIMEOUT(returned, 20000);

        QCOMPARE(buttonTexts, (QStringList{"停止", "放弃等待", "已放弃等待，本组发送结果未知"}));
        // One request only: abandoning the wait also ends the run, so rows two and three stay
        // unsent in the queue.
        QCOMPARE(m_sim.requests().size(), 1);
        QCOMPARE(window.queue().size(), 3);
        QCOMPARE(SendQueue::SatusText(window.queue().row(0).fPart), QStringLiteral("结果未知"));
        QCOMPARE(m_dialogs->warnTexts().last(),
                 QStringLiteral("发送成功0组 共有0个 结果未知1组 共有100个 未发送2组"));
        QCOMPARE(MainColumn("select State from SendJournal"), QStringList{"unknown"});
    }

    void unknownRequestsAreListedAndSettled()
    {
        QVERIFY(m_data->Open());
        QVERIFY(m_data->ApplySchemaChanges());
        // Two requests a killed run left pending, one already settled.
        SendJournalStore journal(m_data->oCon());
        // Three pending entries of run r1: the first holds two numbers joined by ';'.
        for (const QString& numbers : {QStringLiteral("13900000000;13900000001"),
                                       QStringLiteral("13900000002"), QStringLiteral("13900000003")}) {
            JournalEntry e;
            e.RunID = QStringLiteral("r1");
            e.Numbers = numbers;
            e.Content = kText;
            e.StartedAt = QStringLiteral("2026-03-01 10:00:00");
            QVERIFY(journal.AddPending(e) > 0);
        }
        // The third entry is settled as accepted, so only the first two count as unknown in the
        // window.
        QVERIFY(journal.SetOutcome(3, SendJournalStore::kAccepted, 1001, QString()));

        UnknownRequestsWindow window(m_data->oCon(), *m_dialogs);
        QVERIFY(window.Load());
        // The tester checks the model's consistency for the rest of the test, including the row
        // removals, and reports through QtTest.
        QAbstractItemModelTester tester(window.view()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(window.count(), 2);
        const QAbstractItemModel* model = window.view()->model();
        // A row of several numbers is shown as its first number with the count.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("13900000000 等2个号码"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("2026-03-01 10:00:00"));
        QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("发送结果未知"));

        // The first goes back to the queue, the second is set aside.
        QList<QStringList> resent;
        // Resend emits the entry's numbers split at ';' together with its text.
        connect(&window, &UnknownRequestsWindow::resendRequested, this,
                [&](const QStringList& numbers, const QString& text) {
                    QCOMPARE(text, kText);
                    resent << numbers;
                });
        window.view()->selectRow(0);
        window.resendButton()->click();
        // The resent entry leaves the list at once.
        QCOMPARE(resent, (QList<QStringList>{{"13900000000", "13900000001"}}));
        QCOMPARE(window.count(), 1);
        // Resolve acts on the one row still listed, leaving the list empty.
        window.resolveButton()->click();
        QCOMPARE(window.count(), 0);
        // Both formerly unknown entries end up resolved, the resent one included, while the
        // settled third keeps accepted.
        QCOMPARE(MainColumn("select State from SendJournal order by ID"),
                 (QStringList{"resolved", "resolved", "accepted"}));
        QVERIFY(journal.Unknown().isEmpty());
    }
};

VELMORA_TEST(SendRunWindowsTest)
#include "tst_SendRunWindows.moc"
