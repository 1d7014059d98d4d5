// The send window over its core: the single-number entry typed key by key, the message box, the
// import tab on the spreadsheet fixtures and text files, the clipboard pipeline, the export
// button, and send runs from the window against the loopback simulator (rows leave the queue,
// SendedMsg rows, "停止", a window that keeps handling events while a request is delayed).

#include "TestRegistry.h"

#include "AppTestFolder.h"
#include "DatabaseRows.h"
#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimSession.h"
#include "UiTestSupport.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "ui/app/AppLook.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/ProgramWindows.h"
#include "ui/app/TfMain.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpClient.h"
#include "ui/history/GridExportOpener.h"
#include "ui/send/NotePage.h"
#include "ui/send/SendProgressWindow.h"
#include "core/send/SendQueue.h"
#include "ui/send/TfSendFromExcel.h"
#include "ui/tools/TFSetText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDateTime>
#include <QMap>
#include <QItemSelectionModel>
#include <QFocusEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QStyleOptionComboBox>
#include <QStyle>
#include <QScrollBar>
#include <QScrollArea>
#include <QTimer>

#include <memory>

namespace {

// 16 Chinese characters: 32 GBK bytes, one part.
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");

// Each test gets a fresh database opened in a temporary app folder, a demo account reset on the
// loopback simulator, and a 1000×640 TfSendFromExcel on scripted dialogs. The dialogs record
// warnings, infos and file requests, and serve queued answers for file and input prompts. Tests
// drive the window through its accessors, its slot methods and real key and mouse events. They
// then check the queue model, the counter and signature boxes, SendedMsg rows on the main
// connection, and the simulator's /msgsend.do log. cleanup destroys the window before the
// database, folder and dialogs, and the main-window tests undo the login step and style sheet they
// install.
QString Data(const char* name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromUtf8(name);
}

// One string per queue row, in row order; a row holding a group shows its numbers joined, as in
// 13800138000;13900000001.
QStringList QueueNumbers(const SendQueue& queue)
{
    QStringList out;
    for (int i = 0; i < queue.size(); ++i)
        out << queue.row(i).mobileNumber;
    return out;
}

// -1 when the query fails or returns no row, so a broken query is not mistaken for an empty table.
int SendedCount()
{
    QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
    if (!q.exec(QStringLiteral("select count(*) from SendedMsg")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList SendedNumbers()
{
    return testsupport::MainColumn(QStringLiteral("select MobileNumber from SendedMsg order by ID"));
}

} // namespace

class SendWindowTest : public QObject {
    Q_OBJECT

    GatewaySim m_sim;
    std::unique_ptr<AppTestFolder> m_folder;
    std::unique_ptr<TDMData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Destroyed first in cleanup, so the window is gone before the database it writes sent rows
    // to.
    std::unique_ptr<TfSendFromExcel> m_window;

    TfSendFromExcel& window() { return *m_window; }
    // Only send requests count here; signature changes go to /msign.do and are left out.
    QList<QJsonObject> sendRequests() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& r : m_sim.requests())
            if (r.value(QStringLiteral("path")).toString() == QLatin1String("/msgsend.do"))
                out << r;
        return out;
    }
    void typeNumber(const QString& keys)
    {
        // The edit gets focus first, and every character then goes through the edit's own key
        // handling, which is where a complete number is queued.
        QLineEdit* edit = window().numberEdit();
        edit->setFocus();
        QTest::keyClicks(edit, keys);
    }
    // The main window started as the program starts it, in the program's look, with its
    // working windows; the send window it docked, or null.
    TfSendFromExcel* startMainWindow(std::unique_ptr<TfMain>& main)
    {
        // The fixture's own window is dropped so that only the docked one exists.
        m_window.reset();
        ApplyAppLook(*qApp);
        TfMain::SetLoginStep([] { return 1; });
        // The fixture's opened TDMData is replaced by a new, unopened one before TfMain receives
        // it.
        m_data.reset();
        m_data = std::make_unique<TDMData>();
        MainWindowRegistry registry;
        RegisterProgramWindows(registry);
        main = std::make_unique<TfMain>(m_data.get(), *m_dialogs);
        if (main->Start() != TfMain::StartResult::Started)
            return nullptr;
        main->CreateWorkingWindows(registry);
        // workingWindow returns a plain widget; qobject_cast gives null if the registered window
        // is not a TfSendFromExcel.
        return qobject_cast<TfSendFromExcel*>(main->workingWindow(NavWindow::SendFromExcel));
    }
    void openSheetFile(const QString& file, TfSendFromExcel* in = nullptr)
    {
        // The file answer must be queued before the click, because the open slot asks the dialogs
        // for the file at once; in picks the docked window instead of the fixture's.
        m_dialogs->fileAnswers.enqueue(file);
        (in ? *in : window()).suiButton1Click();
    }
    void chooseSheetAndColumn(int sheet, const QString& column)
    {
        // Setting the box from code is followed by an explicit call of the change slot. The sheet
        // comes first because the column list is filled from the chosen sheet.
        window().sheetBox()->setCurrentIndex(sheet);
        window().suiComTableChange();
        window().columnBox()->setCurrentText(column);
        window().suiComFieldChange();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
        // Set once for the whole class; none of these tests changes them.
        HttpClient::SetTimeouts(3000, 8000, 3000);
    }
    void cleanupTestCase()
    {
        HttpClient::SetTimeouts(0, 0, 0);
        // The workbook opener is global, so the class leaves it empty for later test classes.
        SetWorkbookOpener({});
        m_sim.stop();
    }

    void init()
    {
        QVERIFY(testsupport::ResetDemoAccount(m_sim, QStringLiteral("【Velmora】")));
        m_folder = std::make_unique<AppTestFolder>();
        QVERIFY(testsupport::SendAtAnyHour());
        m_data = std::make_unique<TDMData>();
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QVERIFY(m_data->ApplySchemaChanges());
        testsupport::ActAsLoggedIn(m_sim);
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<TfSendFromExcel>(*m_dialogs);
        m_window->resize(1000, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_data.reset();
        m_folder.reset();
        m_dialogs.reset();
    }

    // ---- Queue and typed entry -----------------------------------------------------------

    void gridTitles()
    {
        QStringList titles;
        for (int c = 0; c < window().queueGrid()->model()->columnCount(); ++c)
            titles << window().queueGrid()->model()->headerData(c, Qt::Horizontal).toString();
        // The queue grid's five headers, read from the model in column order.
        QCOMPARE(titles, QStringList({"分组序号", "号码摘要", "号码个数", "状态", "号码归属地"}));
        // Only "从Excel发送" at first.
        QCOMPARE(window().sendTabs(), SendTabs());
        QCOMPARE(window().tabs()->tabText(3), QStringLiteral("个性短信"));
    }

    // The send entries of the main window name a tab by its number; the window maps it onto its
    // pages, so the tabs and their pages never drift apart.
    void sendEntriesReachTheirPages_data()
    {
        QTest::addColumn<int>("entryPage");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("sheet") << 0 << int(TfSendFromExcel::Page::FromExcel) << "从Excel发送";
        QTest::newRow("groups") << 1 << int(TfSendFromExcel::Page::ContactGroups) << "通讯录发送";
        QTest::newRow("segments") << 2 << int(TfSendFromExcel::Page::Segments) << "手机号码段发送";
        QTest::newRow("personalised")
            << 3 << int(TfSendFromExcel::Page::Personalised) << "个性短信";
    }
    void sendEntriesReachTheirPages()
    {
        QFETCH(int, entryPage);
        QFETCH(int, page);
        QFETCH(QString, title);
        SendTabs tabs;
        // Only the entry's own tab is visible, and the entry number doubles as the requested page.
        tabs.visible = {{false, false, false, false}};
        tabs.visible[size_t(entryPage)] = true;
        tabs.page = entryPage;
        window().setSendTabs(tabs);
        const auto expected = TfSendFromExcel::Page(page);
        // Entry number and Page value differ in type but must lead to the same page, title and
        // visible widget.
        QCOMPARE(int(window().currentPage()), page);
        QWidget* shown = window().page(expected);
        QCOMPARE(window().tabs()->currentWidget(), shown);
        QCOMPARE(window().tabs()->tabText(window().tabs()->indexOf(shown)), title);
        QVERIFY(shown->isVisible());
        // The window hands back the tab settings exactly as given.
        QCOMPARE(window().sendTabs(), tabs);
        // The pages still to be built say so instead of standing empty.
        if (auto* stub = qobject_cast<NotePage*>(shown)) {
            QLabel* note = stub->noteLabel();
            QVERIFY(note && !note->text().isEmpty() && note->isVisible());
        }
    }

    // On "个性短信" the button sends the chosen sheet rows: never the queue with the message box.
    void personalisedPageLeavesTheQueueAlone()
    {
        // With a queued number and a text ready, a send from the queue would go out; none does,
        // because the page wants a sheet first and warns 请选择工作组.
        window().queue().AddNumbersToQueue({"13800138000"});
        window().messageEdit()->setPlainText(kText);
        window().setCurrentPage(TfSendFromExcel::Page::Personalised);
        window().suiSendMsgClick();
        QVERIFY(sendRequests().isEmpty());
        QCOMPARE(window().queue().size(), 1);
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"请选择工作组"});
    }

    void typedEntryQueuesCompleteNumbers_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("left");
        // Content of the queued row carries the city; a PHS number gets an empty one.
        QTest::newRow("mobile at its 11th digit")
            << "13800138000" << QStringList{"13800138000"} << "北京" << "";
        QTest::newRow("PHS at its 12th digit")
            << "075512345678" << QStringList{"075512345678"} << "" << "";
        // Letters and separators never reach the edit.
        QTest::newRow("letters swallowed")
            << "1a3;9,0-0 00000 1" << QStringList{"13900000001"} << "深圳" << "";
        QTest::newRow("incomplete stays") << "1390000" << QStringList{} << "" << "1390000";
        // A number cannot begin with 2, so the digit is cleared at once and nothing is queued.
        QTest::newRow("first digit 2 cleared") << "2" << QStringList{} << "" << "";
    }
    void typedEntryQueuesCompleteNumbers()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, queued);
        QFETCH(QString, city);
        QFETCH(QString, left);
        typeNumber(keys);
        QCOMPARE(QueueNumbers(window().queue()), queued);
        if (!queued.isEmpty())
            QCOMPARE(window().queue().row(0).Content, city);
        QCOMPARE(window().numberEdit()->text(), left);
        // Typed entry never warns, even for a refused first digit.
        QVERIFY(m_dialogs->warns.isEmpty());
    }

    void typedEntryAddButton_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("row");
        QTest::newRow("two numbers, comma-joined")
            << "13800138000;13900000001" << "" << "13800138000,13900000001";
        QTest::newRow("too short") << "1380013" << "请输入正确手机号码!" << "";
        QTest::newRow("hyphen in a PHS number") << "0755-1234567" << "非数字字符!" << "";
        // Each item is ten digits, too short, so none is accepted.
        QTest::newRow("no item accepted") << "1380013800;1390000000" << "号码有误!" << "";
    }
    void typedEntryAddButton()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        QFETCH(QString, row);
        // Separators arrive only by pasting.
        QApplication::clipboard()->setText(pasted);
        window().numberEdit()->setFocus();
        // Ctrl+V through the edit so that the paste goes through the same key handling as typing.
        QTest::keyClick(window().numberEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window().numberEdit()->text(), pasted);
        QTest::mouseClick(window().button(QStringLiteral("添加")), Qt::LeftButton);
        if (message.isEmpty()) {
            QVERIFY(m_dialogs->warns.isEmpty());
            QCOMPARE(QueueNumbers(window().queue()), QStringList{row});
            // fLength counts the numbers in the row: two here.
            QCOMPARE(window().queue().row(0).fLength, 2);
            QCOMPARE(window().numberEdit()->text(), QString());
        } else {
            // A pasted text of 12 characters beginning with '0' is checked at once as well.
            QVERIFY(!m_dialogs->warns.isEmpty());
            // More than one warning may come, since a 12-character paste beginning with 0 is
            // checked on pasting and again on adding, but all carry the same text.
            for (const QString& text : m_dialogs->warnTexts())
                QCOMPARE(text, message);
            QCOMPARE(window().queue().size(), 0);
            QCOMPARE(window().numberEdit()->text(), pasted); // kept for correcting
        }
    }

    void deleteClearAndReopen()
    {
        window().queue().AddNumbersToQueue({"13800138000"});
        window().queue().AddNumbersToQueue({"13900000001"});
        window().queueGrid()->selectRow(0);
        QTest::mouseClick(window().button(QStringLiteral("删除选中")), Qt::LeftButton);
        QCOMPARE(QueueNumbers(window().queue()), QStringList{"13900000001"});
        QTest::mouseClick(window().button(QStringLiteral("全部清空")), Qt::LeftButton);
        QCOMPARE(window().queue().size(), 0);
        // Clearing everything also sets the row counter back to 0.
        QCOMPARE(window().queue().rowCounter(), 0);

        // Shown again after another window: empty queue and edit, the row counter goes on.
        window().queue().AddNumbersToQueue({"13800138000"});
        window().numberEdit()->setText(QStringLiteral("139"));
        window().close();
        window().show();
        QCOMPARE(window().queue().size(), 0);
        QCOMPARE(window().numberEdit()->text(), QString());
        window().queue().AddNumbersToQueue({"13800138000"});
        // The close and show empty the queue but keep the counter: the row added before closing
        // took ID 1, so the next row gets ID 2.
        QCOMPARE(window().queue().row(0).ID, 2);
    }

    void exportListTellsWhereTheFileIs()
    {
        QStringList opened;
        // The opener stands in for the spreadsheet application and reports failure, which makes
        // the window tell the user where the file was written.
        SetWorkbookOpener([&opened](const QString& path) {
            opened << path;
            return false; // no spreadsheet application
        });
        window().queue().AddNumbersToQueue({"13800138000", "13900000001"});
        QTest::mouseClick(window().button(QStringLiteral("导出列表")), Qt::LeftButton);
        // Cleared before the checks, since the lambda refers to a local list that a failed check
        // would leave behind.
        SetWorkbookOpener({});
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().endsWith(QStringLiteral(".xlsx")));
        QVERIFY(QFile::exists(opened.first()));
        QCOMPARE(m_dialogs->warns.size(), 1);
        // The warning shows the path in the platform's native separators.
        QVERIFY(m_dialogs->warns.first().text.contains(
            QDir::toNativeSeparators(opened.first())));
        // The exported workbook is removed so that nothing is left behind.
        QFile::remove(opened.first());
    }

    // ---- Message box ---------------------------------------------------------------------

    void counterAndCap_data()
    {
        QTest::addColumn<bool>("phs");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("counter");
        QTest::newRow("69") << false << 69 << 69 << "69/300个汉字";
        // Below 70 characters the counter shows no parts; from 70 on they are counted by 67, so 70
        // gives 2 parts and 135 gives 3.
        QTest::newRow("70 parts") << false << 70 << 70 << "70/300个汉字分2条";
        QTest::newRow("135") << false << 135 << 135 << "135/300个汉字分3条";
        // Text past the 300-character cap is cut: 320 typed, 300 kept, and 300 over 67 gives 5
        // parts.
        QTest::newRow("capped at M") << false << 320 << 300 << "300/300个汉字分5条";
        // In PHS mode the cap is 58 regardless of the limits set below.
        QTest::newRow("PHS capped at Q") << true << 100 << 58 << "58/58个汉字";
    }
    void counterAndCap()
    {
        QFETCH(bool, phs);
        QFETCH(int, length);
        QFETCH(int, kept);
        QFETCH(QString, counter);
        // The limits live in shared app state and are set here so the rows above do not depend on
        // account settings.
        AppState& app = TheAppState();
        app.maxMessageChars = 300;
        app.singleMessageChars = 70;
        app.partChars = 67;
        if (phs)
            QTest::mouseClick(window().phsTarget(), Qt::LeftButton);
        window().messageEdit()->setPlainText(QString(length, QChar(0x4e2d)));
        QCOMPARE(window().messageEdit()->toPlainText().size(), kept);
        QCOMPARE(window().counterLabel()->text(), counter);
    }

    void typingStopsAtTheLimit()
    {
        window().messageEdit()->setFocus();
        // 75 keys typed one by one: the edit refuses the last 5.
        QTest::keyClicks(window().messageEdit(), QString(75, QLatin1Char('a')));
        QCOMPARE(window().messageEdit()->toPlainText().size(), 70);
        QCOMPARE(window().counterLabel()->text(), QStringLiteral("70/70个汉字"));
        // Backspace still works at the limit.
        QTest::keyClick(window().messageEdit(), Qt::Key_Backspace);
        // At the limit, deleting still works, taking the text to 69.
        QCOMPARE(window().messageEdit()->toPlainText().size(), 69);
    }

    void signatureShownAndAppendedOnExit()
    {
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
        // The signature row stays hidden until the message box has text.
        QVERIFY(window().signatureRow()->isHidden());
        window().messageEdit()->setFocus();
        QTest::keyClicks(window().messageEdit(), QStringLiteral("hello"));
        QVERIFY(!window().signatureRow()->isHidden());
        QCOMPARE(window().signatureEdit()->text(), QStringLiteral("【Velmora】"));
        window().numberEdit()->setFocus(); // the message loses focus
        // Moving focus to another control of the window appends the signature to the text.
        QCOMPARE(window().messageEdit()->toPlainText(), QStringLiteral("hello【Velmora】"));
    }

    void signatureChangeThroughTheGateway()
    {
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
        window().messageEdit()->setPlainText(QStringLiteral("x"));
        // The input dialog's answer is the new signature without brackets; the window adds 【】
        // around it.
        m_dialogs->inputAnswers.enqueue(QStringLiteral("维摩拉"));
        QTest::mouseClick(window().button(QStringLiteral("..")), Qt::LeftButton);
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"处理成功!"});
        QCOMPARE(TheAppState().defaultSign, QStringLiteral("【维摩拉】"));
        QCOMPARE(window().signatureEdit()->text(), QStringLiteral("【维摩拉】"));
        int signRequests = 0;
        for (const QJsonObject& r : m_sim.requests())
            signRequests += r.value("path").toString() == QLatin1String("/msign.do");
        QCOMPARE(signRequests, 1);
    }

    void placeholdersAndSendMode()
    {
        // The chooser belongs to "通讯录发送".
        SendTabs all;
        // All four tabs visible and page 1 shown, so the placeholder chooser is on screen.
        all.visible = {{true, true, true, true}};
        all.page = 1;
        window().setSendTabs(all);
        QVERIFY(window().placeholderBox()->isVisible());
        window().placeholderBox()->setCurrentText(QStringLiteral("姓名"));
        // Setting the current text to the item already chosen changes nothing in QComboBox, so no
        // second N is inserted; the result is one N and one I.
        window().placeholderBox()->setCurrentText(QStringLiteral("姓名"));
        window().placeholderBox()->setCurrentText(QStringLiteral("积分"));
        QCOMPARE(window().messageEdit()->toPlainText(), QStringLiteral("<%=N%><%=I%>"));
        all.page = 0;
        window().setSendTabs(all);
        QVERIFY(!window().placeholderBox()->isVisible());

        QVERIFY(!window().dateEdit()->isVisible());
        // Index 1 is the scheduled mode: the date edit appears, the caption changes, and rows
        // queued from now on carry a send time.
        window().sendModeBox()->setCurrentIndex(1);
        QVERIFY(window().dateEdit()->isVisible());
        QCOMPARE(window().sendButton()->text(), QStringLiteral("定时发送"));
        window().queue().AddNumbersToQueue({"13800138000"});
        QVERIFY(!window().queue().row(0).sendTime.isEmpty());
        window().sendModeBox()->setCurrentIndex(0);
        QCOMPARE(window().sendButton()->text(), QStringLiteral("发送信息"));
    }

    // ---- Send run ------------------------------------------------------------------------

    void sendRunFromTheWindow()
    {
        // QueueSettings groups 2 numbers per row joined by ';', so 3 numbers make 2 rows.
        window().queue().AddNumbersToQueue(
            {"13800138000", "13900000001", "13900000002"}, QueueSettings{2, QLatin1Char(';')});
        QCOMPARE(window().queue().size(), 2);
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
        window().messageEdit()->setPlainText(kText);
        QTest::mouseClick(window().sendButton(), Qt::LeftButton);

        QCOMPARE(window().queue().size(), 0);
        // One SendedMsg row per group, holding the group's numbers as sent.
        QCOMPARE(SendedNumbers(), QStringList({"13800138000;13900000001", "13900000002"}));
        QCOMPARE(sendRequests().size(), 2);
        QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("发送成功2组 共有3个"));
        // The signature went out with the text and stays in the box.
        QCOMPARE(window().messageEdit()->toPlainText(), kText + QStringLiteral("【Velmora】"));
        QVERIFY(!window().progressWindow()->isVisible());
        QVERIFY(window().sendButton()->isEnabled());
        // A send marks the known balance as stale.
        QVERIFY(TheAppState().balanceStale);
    }

    void stopButtonEndsTheRunAfterTheRequestInFlight()
    {
        // Every send answer is held back by 400 ms, so the stop click below lands while the first
        // request is out.
        QVERIFY(m_sim.setFault(QStringLiteral("delay"), 400, -1, QStringLiteral("/msgsend.do")));
        window().queue().AddNumbersToQueue({"13800138000"});
        window().queue().AddNumbersToQueue({"13900000001"});
        window().queue().AddNumbersToQueue({"13900000002"});
        window().messageEdit()->setPlainText(kText);
        bool progressShown = false;
        // The send runs inside the mouse click below, and this timer fires from within that run,
        // 150 ms into the first request.
        QTimer::singleShot(150, this, [&] {
            progressShown = window().progressWindow()->isVisible();
            QTest::mouseClick(window().progressWindow()->stopButton(), Qt::LeftButton);
        });
        QTest::mouseClick(window().sendButton(), Qt::LeftButton);

        QVERIFY(progressShown);
        QCOMPARE(SendedNumbers(), QStringList{"13800138000"});
        QCOMPARE(QueueNumbers(window().queue()), QStringList({"13900000001", "13900000002"}));
        // The unsent rows stay queued with no part counted as sent.
        QCOMPARE(window().queue().row(0).fPart, 0);
        QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("发送成功1组 共有1个 未发送2组"));
        QVERIFY(!window().progressWindow()->isVisible());
    }

    void windowStaysResponsiveAndRunsOnce()
    {
        // A single 1200 ms delay keeps the run going long enough for the 300 ms check below.
        QVERIFY(m_sim.setFault(QStringLiteral("delay"), 1200, -1, QStringLiteral("/msgsend.do")));
        window().queue().AddNumbersToQueue({"13800138000"});
        window().messageEdit()->setPlainText(kText);

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        bool disabledDuringRun = false;
        int secondRunRows = -1;
        QTimer::singleShot(300, this, [&] {
            // During the run the send button, 全部清空 and the number edit are all disabled.
            disabledDuringRun = !window().sendButton()->isEnabled()
                && !window().button(QStringLiteral("全部清空"))->isEnabled()
                && !window().numberEdit()->isEnabled();
            // A second press (a script, a queued click) starts nothing.
            window().suiSendMsgClick();
            // Still 1 row: the second press neither sent nor removed anything.
            secondRunRows = window().queue().size();
        });
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window().sendButton(), Qt::LeftButton);
        ticker.stop();

        // The click cannot return before the delayed answer, so at least 1000 ms must pass.
        QVERIFY(timer.elapsed() >= 1000);
        // The 50 ms timer went on firing while the request was delayed.
        QVERIFY2(ticks >= 12, qPrintable(QString::number(ticks)));
        QVERIFY(disabledDuringRun);
        QCOMPARE(secondRunRows, 1);
        QCOMPARE(sendRequests().size(), 1);
        QCOMPARE(SendedCount(), 1);
        // A single summary warning, so only one run took place.
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"发送成功1组 共有1个"});
        QVERIFY(window().sendButton()->isEnabled());
    }

    void failedRowStaysWithItsState()
    {
        // Only the first send request is answered -20; the second goes through.
        QVERIFY(m_sim.setAnswer(QStringLiteral("/msgsend.do"), "-20", 1));
        window().queue().AddNumbersToQueue({"13800138000"});
        window().queue().AddNumbersToQueue({"13900000001"});
        window().messageEdit()->setPlainText(kText);
        QTest::mouseClick(window().sendButton(), Qt::LeftButton);
        QCOMPARE(QueueNumbers(window().queue()), QStringList{"13800138000"});
        const QModelIndex state = window().queue().index(0, SendQueue::ColState);
        // The failed row keeps its place with the gateway code and its text in the state column.
        QCOMPARE(state.data().toString(), QStringLiteral("发送失败-20:手机号码有问题"));
        QCOMPARE(SendedNumbers(), QStringList{"13900000001"});
        QCOMPARE(m_dialogs->warnTexts().last(),
                 QStringLiteral("发送成功1组 共有1个 发送失败1组 共有1个"));
    }

    // ---- Import tab ----------------------------------------------------------------------

    void spreadsheetSheetsAndColumns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("second");
        // The second sheet's name differs between the two fixtures.
        QTest::newRow("xlsx") << Data("recipients.xlsx") << "空表";
        QTest::newRow("xls") << Data("recipients.xls") << "Sheet2";
    }
    void spreadsheetSheetsAndColumns()
    {
        QFETCH(QString, file);
        QFETCH(QString, second);
        openSheetFile(file);
        QVERIFY(m_dialogs->warns.isEmpty());
        QStringList sheets;
        for (int i = 0; i < window().sheetBox()->count(); ++i)
            sheets << window().sheetBox()->itemText(i);
        // The list starts with its prompt entry, then the workbook's sheets in order.
        QCOMPARE(sheets, QStringList({"请选择工作表", "联系人", second}));

        chooseSheetAndColumn(1, QStringLiteral("F2"));
        QStringList columns;
        for (int i = 0; i < window().columnBox()->count(); ++i)
            columns << window().columnBox()->itemText(i);
        // Columns are named F1, F2 and so on after the prompt entry.
        QCOMPARE(columns, QStringList({"请选择手机列", "F1", "F2", "F3", "F4"}));
        QAbstractItemModel* grid = window().sheetGrid()->model();
        QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("F2"));
        QCOMPARE(grid->index(1, 1).data().toString(), QStringLiteral("13800138000"));
        // The first grid column is set to 120 pixels wide.
        QCOMPARE(window().sheetGrid()->columnWidth(0), 120);
        // The chosen column stands out.
        QVERIFY(grid->index(1, 1).data(Qt::BackgroundRole).isValid());
        QVERIFY(!grid->index(1, 0).data(Qt::BackgroundRole).isValid());
    }

    void addButtonsWithTheirOptions()
    {
        openSheetFile(Data("recipients.xlsx"));
        chooseSheetAndColumn(1, QStringLiteral("F2"));

        // Preconditions.
        QTest::mouseClick(window().button(QStringLiteral("添加手机号码")), Qt::LeftButton);
        // Adding without any selected row only warns.
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"请选择行或者点全选!"});

        QTest::mouseClick(window().button(QStringLiteral("全选")), Qt::LeftButton);
        // Select all leaves the button usable and puts the row count in the selection label.
        const int rows = window().sheetGrid()->model()->rowCount();
        QCOMPARE(window().selectionLabel()->text(), QStringLiteral("选中行数:%1").arg(rows));
        QCOMPARE(window().button(QStringLiteral("全选"))->isEnabled(), true);

        // A number queued beforehand, to show that skipping duplicates also checks the queue.
        window().queue().AddNumbersToQueue({"13912345678"});
        window().skipDuplicatesBox()->setChecked(true);
        QTest::mouseClick(window().button(QStringLiteral("添加手机号码")), Qt::LeftButton);
        // One new row: all the selected sheet numbers go into a single group after the queued one.
        QCOMPARE(window().queue().size(), 2);
        // The remark in front and the 86 prefix fall away; repeats and queued numbers do not
        // come again.
        const QStringList added = window().queue().rowNumbers(1);
        QCOMPARE(added.mid(0, 4),
                 QStringList({"13800138000", "15555555555", "18612345678", "13700000000"}));
        QVERIFY(!added.contains(QStringLiteral("13912345678")));
        QVERIFY(!window().importProgress()->isVisible());

        // PHS with the hyphen removed.
        window().skipDuplicatesBox()->setChecked(false);
        QTest::mouseClick(window().button(QStringLiteral("添加小灵通号码")), Qt::LeftButton);
        // Skipping is off again, and the PHS column adds a third row.
        QCOMPARE(window().queue().size(), 3);
        QVERIFY(window().queue().rowNumbers(2).contains(QStringLiteral("075512345678")));
        QCOMPARE(window().queue().row(2).mbType, QStringLiteral("手机"));

        // Inverting a full selection leaves none.
        QTest::mouseClick(window().button(QStringLiteral("反选")), Qt::LeftButton);
        // With every row selected, inverting selects none.
        QVERIFY(!window().sheetGrid()->selectionModel()->hasSelection());
        QCOMPARE(window().selectionLabel()->text(), QStringLiteral("选中行数:0"));
    }

    void optionEditsFollowTheirBoxes()
    {
        // The area code and extract-length edits start disabled and follow their check boxes.
        QVERIFY(!window().areaCodeEdit()->isEnabled());
        QVERIFY(!window().extractLengthSpin()->isEnabled());
        QTest::mouseClick(window().addAreaCodeBox(), Qt::LeftButton);
        QVERIFY(window().areaCodeEdit()->isEnabled());
        QVERIFY(window().digitCountSpin()->isEnabled());
        QTest::mouseClick(window().extractBox(), Qt::LeftButton);
        QVERIFY(window().extractLengthSpin()->isEnabled());
        // A second click on the box disables the length spin again.
        QTest::mouseClick(window().extractBox(), Qt::LeftButton);
        QVERIFY(!window().extractLengthSpin()->isEnabled());
    }

    void gridPreconditions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("message");
        QTest::newRow("mobile, no sheet") << "添加手机号码" << false << "请选择工作组";
        QTest::newRow("mobile, no column") << "添加手机号码" << true << "请选择手机列";
        QTest::newRow("PHS, no column") << "添加小灵通号码" << true << "请选择小灵通列";
        // Without a mobile column, select all warns like the add button.
        QTest::newRow("select all, no column") << "全选" << true << "请选择手机列";
    }
    void gridPreconditions()
    {
        QFETCH(QString, button);
        QFETCH(bool, sheet);
        QFETCH(QString, message);
        // Rows with a sheet open the workbook and choose the sheet but leave the column unchosen.
        if (sheet) {
            openSheetFile(Data("recipients.xlsx"));
            window().sheetBox()->setCurrentIndex(1);
            window().suiComTableChange();
        }
        QTest::mouseClick(window().button(button), Qt::LeftButton);
        QCOMPARE(m_dialogs->warnTexts(), QStringList{message});
        // A refused add leaves the queue empty.
        QCOMPARE(window().queue().size(), 0);
    }

    void unreadableFileChangesNothing()
    {
        openSheetFile(Data("recipients.xlsx"));
        chooseSheetAndColumn(1, QStringLiteral("F2"));
        const int rows = window().sheetGrid()->model()->rowCount();
        // A text file offered as a workbook is refused with one warning naming it.
        openSheetFile(Data("numbers-utf8.txt")); // not a workbook
        QCOMPARE(m_dialogs->warns.size(), 1);
        QVERIFY(m_dialogs->warns.first().text.contains(QStringLiteral("numbers-utf8.txt")));
        // The earlier workbook stays loaded: 3 entries, sheet 1 chosen, the same row count.
        QCOMPARE(window().sheetBox()->count(), 3);
        QCOMPARE(window().sheetBox()->currentIndex(), 1);
        QCOMPARE(window().sheetGrid()->model()->rowCount(), rows);

        // A text file that does not exist gives a second warning and leaves the grid in view
        // rather than the line list.
        m_dialogs->fileAnswers.enqueue(QStringLiteral("/nonexistent/numbers.txt"));
        window().suiButton8Click();
        QCOMPARE(m_dialogs->warns.size(), 2);
        QVERIFY(window().sheetGrid()->isVisible());
    }

    void textFileLines()
    {
        m_dialogs->fileAnswers.enqueue(Data("numbers-gbk.txt"));
        QTest::mouseClick(window().button(QStringLiteral("打开文本文件")), Qt::LeftButton);
        QVERIFY(m_dialogs->warns.isEmpty());
        // A text file replaces the grid with the line list, and its tooltip gives the line count.
        QVERIFY(window().lineList()->isVisible());
        QVERIFY(!window().sheetGrid()->isVisible());
        const int lines = window().lineList()->model()->rowCount();
        QVERIFY(lines > 0);
        QCOMPARE(window().lineList()->toolTip(), QStringLiteral("行数：%1").arg(lines));

        QTest::mouseClick(window().button(QStringLiteral("添加手机号码")), Qt::LeftButton);
        // Without selected lines the add button asks for them.
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"请选择手机行"});
        QTest::mouseClick(window().button(QStringLiteral("全选")), Qt::LeftButton);
        QCOMPARE(window().selectionLabel()->text(), QStringLiteral("选中行数:%1").arg(lines));
        QTest::mouseClick(window().button(QStringLiteral("添加手机号码")), Qt::LeftButton);
        // All lines go into one queue row.
        QCOMPARE(window().queue().size(), 1);
        QVERIFY(window().queue().row(0).fLength > 0);

        // "打开Excel文件" brings the grid back.
        openSheetFile(Data("recipients.xlsx"));
        QVERIFY(window().sheetGrid()->isVisible());
        QVERIFY(!window().lineList()->isVisible());
        QTest::mouseClick(window().button(QStringLiteral("清空")), Qt::LeftButton);
        // 清空 empties the sheet list.
        QCOMPARE(window().sheetBox()->count(), 0);
        QCOMPARE(window().queue().size(), 1); // the queue is not touched
    }

    void clipboardPipeline()
    {
        // Names, full-width separators and a repeat around the numbers; the last one has a leading
        // 0.
        m_dialogs->clipboard = QStringLiteral("张三13900000001，李四:13800138000；"
                                              "王五 13900000001 电话013900000002");
        QTest::mouseClick(window().button(QStringLiteral("从剪贴板提取号码")), Qt::LeftButton);
        // The result is one row of three numbers in ascending order, with the repeat dropped and
        // the leading 0 of 013900000002 gone.
        QCOMPARE(QueueNumbers(window().queue()),
                 QStringList{"13800138000;13900000001;13900000002"});
        // The button is usable again after the extraction.
        QVERIFY(window().button(QStringLiteral("从剪贴板提取号码"))->isEnabled());

        m_dialogs->clipboard.clear();
        QTest::mouseClick(window().button(QStringLiteral("从剪贴板提取号码")), Qt::LeftButton);
        // An empty clipboard gives an info message and leaves the queue as it was.
        QCOMPARE(m_dialogs->infos, QStringList{"你没有复制手机号码，请复制！"});
        QCOMPARE(window().queue().size(), 1);
    }

    void numberToolOpensModally()
    {
        // The tool's result list is preset, so its add button has something to hand back.
        window().numberTool().resultList = {"13800138000", "13900000001"};
        bool modal = false;
        // The zero-delay timer fires inside the modal loop that the click below opens. It checks
        // that the tool is the modal widget and presses 添加发送, which ends that loop.
        QTimer::singleShot(0, this, [&] {
            QWidget* tool = QApplication::activeModalWidget();
            modal = tool && tool == window().numberToolWindow();
            if (tool)
                QTest::mouseClick(window().numberToolWindow()->button(QStringLiteral("添加发送")),
                                  Qt::LeftButton);
        });
        QTest::mouseClick(window().button(QStringLiteral("处理号码")), Qt::LeftButton);
        QVERIFY(modal);
        // The tool's numbers arrive as one row joined by ';'.
        QCOMPARE(QueueNumbers(window().queue()), QStringList{"13800138000;13900000001"});
    }

    void guidedHighlight()
    {
        // Seven ticks of the first timer run before the step timer is driven.
        for (int i = 0; i < 7; ++i)
            window().Timer1Timer();
        window().Timer2Timer(); // the step timer has not started yet: tick 1 all the same
        QVERIFY(window().isHighlighted(GuidedHighlight::OpenSpreadsheet));
        // Ticks 2 to 8 complete the sequence, after which every target is highlighted.
        for (int i = 2; i <= 8; ++i)
            window().Timer2Timer();
        for (int t = 0; t < GuidedHighlight::TargetCount; ++t)
            QVERIFY(window().isHighlighted(GuidedHighlight::Target(t)));
        window().Timer2Timer(); // 9: a longer pause
        QVERIFY(window().isHighlighted(GuidedHighlight::SendButton));
        window().Timer2Timer(); // 10: back to black
        for (int t = 0; t < GuidedHighlight::TargetCount; ++t)
            QVERIFY(!window().isHighlighted(GuidedHighlight::Target(t)));
    }

    // ---- Typing, deleting, scheduling -----------------------------------------------------

    // The signature joins the text when the user moves on to another control of the window,
    // never when another program is activated or the text's context menu opens; a text that
    // holds it already gets no second one.
    void signatureOnlyWhenFocusMovesWithinTheWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("result");
        const QString sign = QStringLiteral("【Velmora】");
        QTest::newRow("tab to the next control")
            << kText << int(Qt::TabFocusReason) << kText + sign;
        QTest::newRow("click on another control")
            << kText << int(Qt::MouseFocusReason) << kText + sign;
        // Focus lost to another program leaves the text unchanged.
        QTest::newRow("another program activated")
            << kText << int(Qt::ActiveWindowFocusReason) << kText;
        QTest::newRow("context menu of the text") << kText << int(Qt::PopupFocusReason) << kText;
        // The text already holds the signature, with more written after it, so no second signature
        // is added.
        const QString edited = kText + sign + QStringLiteral("2");
        QTest::newRow("written on after the signature")
            << edited << int(Qt::TabFocusReason) << edited;
    }
    void signatureOnlyWhenFocusMovesWithinTheWindow()
    {
        QFETCH(QString, text);
        QFETCH(int, reason);
        QFETCH(QString, result);
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
        window().messageEdit()->setPlainText(text);
        // The focus-out event is built with the row's reason and sent straight to the edit, so
        // focus does not really move.
        QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
        QCoreApplication::sendEvent(window().messageEdit(), &out);
        QCOMPARE(window().messageEdit()->toPlainText(), result);
    }

    // The number box behaves like any edit for the editing keys, and none of them queues a
    // number by itself.
    void typedNumberEditingKeys_data()
    {
        // Each step is typed text, ^ plus a letter for Ctrl+letter, < plus a key name for a
        // navigation key, or <+ for the same key with Shift.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("left");
        QTest::newRow("select all, then a new number replaces the leftovers")
            << QStringList{"1234", "^A", "13800138000"} << QStringList{"13800138000"} << "";
        QTest::newRow("copy, arrows, Home, End and selecting change nothing")
            << QStringList{"1380013800", "^C", "<Left", "<Home", "<End", "<+Home", "<Right"}
            << QStringList{} << "1380013800";
        QTest::newRow("cut, then undo brings the digits back without queuing")
            << QStringList{"1380013800", "^A", "^X", "^Z"} << QStringList{} << "1380013800";
        // * means the edit's text is not checked, only that the undo queues nothing more.
        QTest::newRow("undo after a queued number queues it no second time")
            << QStringList{"13800138000", "^Z", "^Z"} << QStringList{"13800138000"} << "*";
        QTest::newRow("a digit typed after moving the cursor still completes a number")
            << QStringList{"1380013800", "<Home", "<End", "0"} << QStringList{"13800138000"}
            << "";
    }
    void typedNumberEditingKeys()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, queued);
        QFETCH(QString, left);
        QLineEdit* edit = window().numberEdit();
        edit->setFocus();
        const QMap<QString, Qt::Key> keys = {{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
                                             {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1Char('^'))) {
                // Qt::Key_A to Key_Z are consecutive, so the letter's distance from A picks the
                // key; ^C gives Key_C.
                const auto key = Qt::Key(Qt::Key_A + (step.at(1).unicode() - 'A'));
                QTest::keyClick(edit, key, Qt::ControlModifier);
            } else if (step.startsWith(QLatin1String("<+"))) {
                QTest::keyClick(edit, keys.value(step.mid(2)), Qt::ShiftModifier);
            } else if (step.startsWith(QLatin1Char('<'))) {
                QTest::keyClick(edit, keys.value(step.mid(1)));
            } else {
                QTest::keyClicks(edit, step);
            }
        }
        QCOMPARE(QueueNumbers(window().queue()), queued);
        // * skips the text check for the row that leaves the edit unspecified.
        if (left != QLatin1String("*"))
            QCOMPARE(edit->text(), left);
        QVERIFY(m_dialogs->warns.isEmpty());
    }

    // "删除选中" removes every highlighted row, however it was highlighted.
    void deleteRemovesEveryHighlightedRow_data()
    {
        QTest::addColumn<QList<int>>("highlighted");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QStringList>("remaining");
        // -1 means no cell is clicked: the rows are highlighted through the selection model alone.
        QTest::newRow("one row highlighted, never clicked")
            << QList<int>{1} << -1 << QStringList{"13800138000", "13900000002"};
        QTest::newRow("two rows highlighted")
            << QList<int>{0, 2} << -1 << QStringList{"13900000001"};
        // No highlighted rows; the click on a cell of row 2 picks it.
        QTest::newRow("a clicked row") << QList<int>{} << 2
                                       << QStringList{"13800138000", "13900000001"};
    }
    void deleteRemovesEveryHighlightedRow()
    {
        QFETCH(QList<int>, highlighted);
        QFETCH(int, clicked);
        QFETCH(QStringList, remaining);
        for (const char* n : {"13800138000", "13900000001", "13900000002"})
            window().queue().AddNumbersToQueue({QString::fromLatin1(n)});
        QTableView* grid = window().queueGrid();
        // Whole rows are selected, as the grid shows them.
        for (int row : highlighted)
            grid->selectionModel()->select(window().queue().index(row, 0),
                                           QItemSelectionModel::Select
                                               | QItemSelectionModel::Rows);
        if (clicked >= 0) {
            // The centre of the row's column-1 cell, in viewport coordinates, is where the click
            // lands.
            const QRect cell = grid->visualRect(window().queue().index(clicked, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QTest::mouseClick(window().button(QStringLiteral("删除选中")), Qt::LeftButton);
        QCOMPARE(QueueNumbers(window().queue()), remaining);
    }

    // A scheduled send needs a moment still to come.
    void scheduleInThePastIsRefused_data()
    {
        QTest::addColumn<int>("offsetSecs");
        QTest::addColumn<bool>("refused");
        QTest::newRow("an hour ago") << -3600 << true;
        QTest::newRow("yesterday") << -86400 << true;
        QTest::newRow("in an hour") << 3600 << false;
    }
    void scheduleInThePastIsRefused()
    {
        QFETCH(int, offsetSecs);
        QFETCH(bool, refused);
        // Index 1 is the scheduled mode; the date and time edits take now plus the row's offset.
        window().sendModeBox()->setCurrentIndex(1);
        const QDateTime at = QDateTime::currentDateTime().addSecs(offsetSecs);
        window().dateEdit()->setDate(at.date());
        window().timeEdit()->setTime(at.time());
        window().queue().AddNumbersToQueue({"13800138000"});
        window().messageEdit()->setPlainText(kText);
        QTest::mouseClick(window().sendButton(), Qt::LeftButton);
        // A past moment is refused with a single warning mentioning 已经过去, and the row stays
        // queued.
        if (refused) {
            QCOMPARE(m_dialogs->warns.size(), 1);
            QVERIFY2(m_dialogs->warns.first().text.contains(QStringLiteral("已经过去")),
                     qPrintable(m_dialogs->warns.first().text));
            QVERIFY(sendRequests().isEmpty());
            QCOMPARE(window().queue().size(), 1);
        } else {
            // A moment still to come sends the row: one request, empty queue.
            QCOMPARE(sendRequests().size(), 1);
            QCOMPARE(window().queue().size(), 0);
        }
    }

    void firstCounterAndSpreadsheetFilter()
    {
        // Nothing typed yet: the counter shows a plain 0.
        QCOMPARE(window().counterLabel()->text(), QStringLiteral("0"));
        // The workbook dialog opens on one entry for every workbook kind and keeps the two
        // traditional entries after it.
        m_dialogs->fileAnswers.enqueue(QString());
        window().suiButton1Click();
        QCOMPARE(m_dialogs->fileRequests.size(), 1);
        // The filter string splits on ;; into the combined workbook entry and two further entries.
        const QStringList filters = m_dialogs->fileRequests.first().filter.split(";;");
        QCOMPARE(filters.size(), 3);
        for (const char* pattern : {"*.xls", "*.xlsx", "*.ods"})
            QVERIFY2(filters.first().contains(QLatin1String(pattern)), qPrintable(filters.first()));
        QCOMPARE(filters.mid(1), QStringList({"Excel97-2003 数据文件(*.xls)",
                                              "Excel2007 数据文件(*.xlsx *.xls *.ods)"}));
    }

    // ---- In the main window --------------------------------------------------------------

    // The send window in the main window at the common small screens: the send button in view
    // without scrolling, the queue grid without a horizontal scroll bar, nothing moving when the
    // signature row appears, and no caption cut.
    void layoutAtSmallScreens_data()
    {
        // The size is the main window's; sendInView says whether the send button must be visible
        // without scrolling.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sendInView");   // "发送短信" reachable without scrolling
        QTest::newRow("1366x768") << QSize(1366, 768) << true;
        // Smaller screens scroll the page, but the queue grid still fits its width.
        QTest::newRow("1024x700") << QSize(1024, 700) << false;
    }
    void layoutAtSmallScreens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, sendInView);
        std::unique_ptr<TfMain> started;
        TfSendFromExcel* send = startMainWindow(started);
        QVERIFY(send);
        TfMain& main = *started;
        main.resize(size);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The file goes to the docked window, not to the fixture's.
        openSheetFile(Data("recipients.xlsx"), send);
        send->sheetBox()->setCurrentIndex(1);
        send->suiComTableChange();
        send->queue().AddNumbersToQueue({"13800138000", "13900000001"});
        send->queue().AddNumbersToQueue({"075512345678"});
        // Layouts are settled before any geometry is read.
        uitest::SettleLayouts();

        // The send page scrolls inside a scroll area found by its object name.
        auto* scroll = send->findChild<QScrollArea*>(QStringLiteral("sendScroll"));
        QVERIFY(scroll);
        QWidget* viewport = scroll->viewport();
        // True only when the widget's whole rectangle, mapped into the viewport, lies inside it.
        const auto inView = [viewport](QWidget* w) {
            return viewport->rect().contains(
                QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
        };
        // The page starts unscrolled.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        if (sendInView)
            QVERIFY2(inView(send->sendButton()), "发送短信 needs scrolling");
        // A maximum of 0 means the grid has no horizontal scrolling.
        QCOMPARE(send->queueGrid()->horizontalScrollBar()->maximum(), 0);

        // The signature row appears without moving what is under it.
        uitest::SettleLayouts();
        // The send button's position is taken before the signature row appears; it must stay the
        // same afterwards.
        const QPoint before = send->sendButton()->mapTo(send, QPoint(0, 0));
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
        send->messageEdit()->setPlainText(kText);
        uitest::SettleLayouts();
        QVERIFY(send->signatureRow()->isVisible());
        QCOMPARE(send->sendButton()->mapTo(send, QPoint(0, 0)), before);

        // Captions whole: every button at least as wide as its text needs, and the sheet and
        // column lists as wide as their first entries.
        for (QPushButton* b : send->findChildren<QPushButton*>()) {
            if (b->isVisible())
                QVERIFY2(uitest::CaptionFits(b), qPrintable(b->text()));
        }
        // Index 0 is the prompt entry, and its width is the one measured.
        send->columnBox()->setCurrentIndex(0);
        for (QComboBox* box : {send->sheetBox(), send->columnBox()}) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            // The edit field of the box, as the style lays it out, must hold the current text's
            // width.
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            QVERIFY2(field.width() >= box->fontMetrics().horizontalAdvance(box->currentText()),
                     qPrintable(box->currentText()));
        }
        // The exit confirmation is skipped so destroying the window asks nothing. The login step
        // and style sheet are global and undone here.
        main.setSkipExitConfirm(true);
        TfMain::SetLoginStep({});
        qApp->setStyleSheet(QString());
    }

    // The number tool's buttons show their whole captions, and its two lists look alike.
    void numberToolLayout()
    {
        ApplyAppLook(*qApp);
        // The tool gets the window's number tool and a callback that ignores the result.
        TFSetText tool(window().numberTool(), *m_dialogs, [](const QStringList&) {});
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        for (QPushButton* b : tool.findChildren<QPushButton*>())
            QVERIFY2(uitest::CaptionFits(b), qPrintable(b->text()));
        // Alike up to the odd pixel a layout has to give to one side.
        QVERIFY(qAbs(tool.workEditor()->width() - tool.resultEditor()->width()) <= 1);
        QCOMPARE(tool.workEditor()->frameShape(), tool.resultEditor()->frameShape());
        QCOMPARE(tool.workEditor()->font(), tool.resultEditor()->font());
        // The program's look is a global style sheet, removed before the next test.
        qApp->setStyleSheet(QString());
    }

    void docksItselfIntoTheMainWindow()
    {
        std::unique_ptr<TfMain> started;
        TfSendFromExcel* send = startMainWindow(started);
        QVERIFY(send);
        TfMain& main = *started;
        // The registered send window is the main window's current child right after start.
        QCOMPARE(main.currentChild(), send);
        main.resize(1028, 704);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // A text for the status line reaches the main window by the window's signal.
        m_dialogs->fileAnswers.enqueue(Data("numbers-gbk.txt"));
        // Opening a text file emits the status text, which the main window shows.
        send->suiButton8Click();
        QCOMPARE(main.statusLabel()->text(),
                 QStringLiteral("行数：%1").arg(send->lineList()->model()->rowCount()));
        send->queue().AddNumbersToQueue({"13800138000", "13900000001"});
        send->messageEdit()->setPlainText(kText);
        // Pending events are processed so the grab shows the filled queue and text.
        QApplication::processEvents();
        main.grab().save(QStringLiteral("/tmp/velmora-send-window.png"));
        // The style sheet set by startMainWindow is removed for later tests.
        qApp->setStyleSheet(QString());
    }
};

VELMORA_TEST(SendWindowTest)
#include "tst_SendWindow.moc"
