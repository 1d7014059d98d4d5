// The history windows in the running program: "重发" brings the send window up in its manual
// entry with the batch's numbers and text, and the send window's two phrase buttons open the
// phrase window.

#include "TestRegistry.h"

#include "AppTestFolder.h"
#include "ScriptedDialogs.h"
#include "UiTestSupport.h"

#include "core/base/AppState.h"
#include "core/db/TDMData.h"
#include "core/history/SendedMsgStore.h"
#include "core/send/SendQueue.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/ProgramWindows.h"
#include "ui/app/TfMain.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/TfCommonMsg.h"
#include "ui/history/TfSendedSMS.h"
#include "ui/send/TfSendFromExcel.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <memory>

// Two end-to-end checks of the history windows inside the program, each built on its own app test
// folder, scripted dialogs and data object.
class HistoryInMainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void resendFillsTheManualEntry();
    void phraseButtonsOfTheSendWindow();

private:
    // Created in init and released in cleanup in the reverse order, so no test sees another's
    // folder, dialog script or data.
    std::unique_ptr<AppTestFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TDMData> m_data;
};

void HistoryInMainWindowTest::init()
{
    m_folder = std::make_unique<AppTestFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_data = std::make_unique<TDMData>();
    // The login step is replaced by one that returns 1; resendFillsTheManualEntry relies on Start
    // reporting Started with this in place.
    TfMain::SetLoginStep([] { return 1; });
}

void HistoryInMainWindowTest::cleanup()
{
    m_data.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void HistoryInMainWindowTest::resendFillsTheManualEntry()
{
    // The registry is filled before TfMain exists, and Start must succeed before
    // CreateWorkingWindows builds the working windows from it.
    MainWindowRegistry registry;
    RegisterProgramWindows(registry);
    TfMain main(m_data.get(), *m_dialogs);
    QCOMPARE(main.Start(), TfMain::StartResult::Started);
    main.CreateWorkingWindows(registry);
    main.show();
    // qobject_cast yields null if the SendFromExcel slot holds no TfSendFromExcel, and QVERIFY
    // then stops the test.
    auto* send = qobject_cast<TfSendFromExcel*>(main.workingWindow(NavWindow::SendFromExcel));
    QVERIFY(send);

    // Twelve numbers joined by ";": longer than what the entry takes by typing.
    QStringList numbers;
    // The numbers run from 13800138000 to 13800138011.
    for (int i = 0; i < 12; ++i)
        numbers << QString::number(13800138000LL + i);
    SendedMsgStore store(m_data->oCon());
    // The batch is stored with ";" between its numbers.
    QVERIFY(store.Record({7, QStringLiteral("2011-10-01 08:00:00"), numbers.join(';'),
                          QStringLiteral("明天开会"), 12, 1}));
    TheAppState().numberSeparator = QLatin1Char(',');

    // The send window was left on another tab.
    SendTabs personal;
    personal.visible = {{false, false, false, true}};
    personal.page = 3;
    send->setSendTabs(personal);

    main.barButton(QStringLiteral("已发短信"))->click();
    auto* history = qobject_cast<TfSendedSMS*>(main.currentChild());
    QVERIFY(history);
    QCOMPARE(history->model()->rowCount(), 1);
    // The history list holds exactly the one recorded batch, so "重发" acts on it.
    QTest::mouseClick(history->button(QStringLiteral("重发")), Qt::LeftButton);

    QCOMPARE(main.currentChild(), send);
    SendTabs manual;
    manual.visible = {{true, false, false, true}};
    manual.page = 0;
    // Resend makes the first tab visible next to the fourth and selects page 0.
    QCOMPARE(send->sendTabs(), manual);
    QCOMPARE(send->numberEdit()->text(), numbers.join(','));
    QCOMPARE(send->messageEdit()->toPlainText(), QStringLiteral("明天开会"));
    // Nothing was sent or queued by itself; "添加" queues the whole batch as one row.
    QCOMPARE(send->queue().rowCount(), 0);
    // After this click the queue holds one row whose fLength is 12, one for each number in the
    // batch.
    send->suiButton14Click();
    QCOMPARE(send->queue().rowCount(), 1);
    QCOMPARE(send->queue().row(0).fLength, 12);
}

void HistoryInMainWindowTest::phraseButtonsOfTheSendWindow()
{
    // On failure the data object's last error is printed with the message.
    QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
    QSqlQuery q(m_data->oCon());
    // The phrase is filed under CatID 1.
    QVERIFY(q.exec("insert into CommonMSG (CatID, Content) values (1, '周末特价，欢迎光临')"));
    TfSendFromExcel send(*m_dialogs);
    send.show();
    send.messageEdit()->setPlainText(QStringLiteral("原来的短信"));
    QPushButton* insert = send.button(QStringLiteral("插入常用语"));
    QPushButton* save = send.button(QStringLiteral("保存为常用语"));
    QVERIFY(insert && insert->isEnabled());
    QVERIFY(save && save->isEnabled());

    // The handler is set up before the click that opens the phrase window and drives that window
    // while it is shown; it gets the send window's text in its editor and inserts the one stored
    // phrase.
    uitest::OnceShown<TfCommonMsg>(&send, [](TfCommonMsg* window) {
        QVERIFY(window->insertButton()->isVisible());
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("原来的短信"));
        window->grid()->selectRow(0);
        QTest::mouseClick(window->insertButton(), Qt::LeftButton);
    });
    QTest::mouseClick(insert, Qt::LeftButton);
    QCOMPARE(send.messageEdit()->toPlainText(), QStringLiteral("周末特价，欢迎光临"));

    send.messageEdit()->setPlainText(QStringLiteral("新品到店"));
    // When saving, the phrase window hides its insert button and starts with the send window's
    // current text.
    uitest::OnceShown<TfCommonMsg>(&send, [](TfCommonMsg* window) {
        QVERIFY(!window->insertButton()->isVisible());
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("新品到店"));
        QTest::mouseClick(window->button(QStringLiteral("添加")), Qt::LeftButton);
        // The phrase is already stored by "添加"; rejecting the window afterwards does not undo it.
        window->reject();
    });
    QTest::mouseClick(save, Qt::LeftButton);
    // Ordering by MSGID puts the phrases in the order they were stored.
    QVERIFY(q.exec("select Content from CommonMSG where CatID = 1 order by MSGID"));
    QStringList stored;
    while (q.next())
        stored << q.value(0).toString();
    QCOMPARE(stored, QStringList({"周末特价，欢迎光临", "新品到店"}));
    // The send window's text stays as it was.
    QCOMPARE(send.messageEdit()->toPlainText(), QStringLiteral("新品到店"));
}

VELMORA_TEST(HistoryInMainWindowTest)
#include "tst_HistoryInMainWindow.moc"
