/*
 * Exercises the main window (TfMain) with scripted dialogs and a replaceable static login step, so
 * nothing waits on a user. The tests cover start-up results, docking of registered working
 * windows, menus and bars, frame sizing, exit confirmation and the number-lookup panel. init
 * registers one FakeWindow factory per entry of kRegistered, and MakeMain builds the window,
 * starts it and lets it create those windows. cleanup tears the window down before the data and
 * dialogs it was built on, and initTestCase/cleanupTestCase apply and undo the program's look
 * around all tests.
 */
#include "AppTestFolder.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "ui/app/AppLook.h"
#include "core/base/ConfigIni.h"
#include "core/base/FileVersion.h"
#include "ui/app/MainWindowRegistry.h"
#include "core/app/MainWindowRules.h"
#include "ui/app/MobileLookupPanel.h"
#include "ui/app/SendTabHost.h"
#include "ui/app/TfMain.h"
#include "ui/app/UserGuide.h"
#include "core/db/SegmentDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTest>
#include <QImage>
#include <QTextDocument>
#include <QTextBrowser>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

namespace {

// A working window that counts how often it was shown (each show re-queries its data) and
// closed. It also carries the send window's four tabs.
class FakeWindow : public QWidget, public SendTabHost {
public:
    // Incremented by each showEvent, so a test can tell whether selecting an entry showed the
    // window again or left it as it was.
    int shows = 0;
    // Incremented by each closeEvent; switching to another docked window is expected to raise it
    // by exactly one.
    int closes = 0;
    // Holds whatever the main window last passed to setSendTabs; sendTabs returns it unchanged, so
    // tests read the tab state straight from here.
    SendTabs tabs;

    SendTabs sendTabs() const override { return tabs; }
    void setSendTabs(const SendTabs& t) override { tabs = t; }

protected:
    void showEvent(QShowEvent*) override { ++shows; }
    void closeEvent(QCloseEvent*) override { ++closes; }
};

// The windows the tests register; the balance and password windows are left out, so their
// entries must show disabled.
const NavWindow kRegistered[] = {NavWindow::CommonMsg, NavWindow::MainContact,
                                 NavWindow::SendFromExcel, NavWindow::SendedSMS,
                                 NavWindow::DaySend, NavWindow::ReceiveSMS};

// Gives the 1-based numbers of the visible tabs among the four. For example, with only tabs 1 and
// 4 visible it returns {"1","4"}, which the sendTabs rows compare against.
QStringList VisibleTabs(const SendTabs& t)
{
    QStringList names;
    for (int i = 0; i < 4; ++i)
        if (t.visible[i])
            names << QString::number(i + 1);
    return names;
}

} // namespace

// Each test gets a fresh folder, data object, scripted dialogs and registry from init. A test that
// needs the main window calls MakeMain, and cleanup removes everything again in a fixed order.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<AppTestFolder> m_folder;
    std::unique_ptr<TDMData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfMain> m_main;
    // Filled in init with one factory per kRegistered window; the factories run only when MakeMain
    // calls CreateWorkingWindows.
    MainWindowRegistry m_registry;
    // Filled by the registry factories when the main window creates its working windows, so fake()
    // works only after MakeMain. at() throws for a window that was never created, for example the
    // balance window.
    std::map<NavWindow, FakeWindow*> m_fakes;
    // Application font and style name saved before ApplyAppLook, so cleanupTestCase can put them
    // back.
    QFont m_font;
    QString m_style;

    // The main window with the test windows registered, as start-up makes it.
    TfMain& MakeMain()
    {
        // Start runs the login step and opens the database before the working windows are created.
        // Its result is not checked here; init's default login step returns 1, which is a
        // successful login.
        m_main = std::make_unique<TfMain>(m_data.get(), *m_dialogs);
        m_main->Start();
        m_main->CreateWorkingWindows(m_registry);
        return *m_main;
    }
    FakeWindow* fake(NavWindow w) { return m_fakes.at(w); }

private slots:
    // The program's own look (style sheet, font), since sizes depend on it.
    void initTestCase()
    {
        m_font = QApplication::font();
        m_style = QApplication::style()->name();
        ApplyAppLook(*qApp);
    }
    void cleanupTestCase()
    {
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        QApplication::setStyle(m_style);
    }

    void init()
    {
        m_folder = std::make_unique<AppTestFolder>();
        m_data = std::make_unique<TDMData>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // The default login step reports 1, a plain successful login according to
        // creationFollowsLoginResult. Tests needing another result install their own step before
        // the window is built.
        TfMain::SetLoginStep([] { return 1; });
        m_registry = MainWindowRegistry();
        m_fakes.clear();
        for (NavWindow w : kRegistered) {
            // The factory captures w so each created FakeWindow is recorded under its own window.
            // The object name carries the enum value, e.g. "fake3".
            m_registry.Register(w, [this, w](TfMain&) {
                auto* f = new FakeWindow;
                f->setObjectName(QStringLiteral("fake%1").arg(static_cast<int>(w)));
                m_fakes[w] = f;
                return f;
            });
        }
    }
    void cleanup()
    {
        if (m_main) {
            // Destroying the window would otherwise go through the exit question that
            // exitConfirmation shows. Skipping it keeps teardown from recording warnings or using
            // scripted answers.
            m_main->setSkipExitConfirm(true);
            // The window is reset before m_data and m_dialogs because it was constructed with
            // both.
            m_main.reset();
        }
        // The login step is static and would otherwise carry over into the next test.
        TfMain::SetLoginStep({});
        m_data.reset();
        m_dialogs.reset();
        m_folder.reset();
    }

    // --- creation ------------------------------------------------------------------------------

    void creationFollowsLoginResult_data()
    {
        QTest::addColumn<int>("loginResult");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("weak");
        // Login results: 1 logs in, 2 logs in flagged as a weak password, and 0 or any other value
        // such as -99999 ends the start with LoginEnded.
        QTest::newRow("logged in") << 1 << true << false;
        QTest::newRow("weak password") << 2 << true << true;
        QTest::newRow("refused") << 0 << false << false;
        QTest::newRow("unreachable") << -99999 << false << false;
    }
    void creationFollowsLoginResult()
    {
        QFETCH(int, loginResult);
        QFETCH(bool, succeeded);
        QFETCH(bool, weak);
        bool openDuringLogin = true;
        // The step records the connection state at the moment of login, which proves the database
        // opens only after a successful login.
        TfMain::SetLoginStep([&] {
            openDuringLogin = m_data->oCon().isOpen();
            return loginResult;
        });
        TfMain main(m_data.get(), *m_dialogs);
        QCOMPARE(main.Start(), succeeded ? TfMain::StartResult::Started
                                         : TfMain::StartResult::LoginEnded);
        QVERIFY2(!openDuringLogin, "the database opens only after the login");
        QCOMPARE(main.loginSucceeded(), succeeded);
        QCOMPARE(main.weakPasswordLogin(), weak);
        QCOMPARE(m_data->oCon().isOpen(), succeeded);
        if (succeeded) {
            // The start-up schema changes ran on the opened database.
            QVERIFY(m_data->oCon().tables().contains(QStringLiteral("SendedMsg")));
            QVERIFY(!main.skipExitConfirm());
        }
        // Set before main leaves scope, so its destruction asks no exit question.
        main.setSkipExitConfirm(true);
    }

    // A database that cannot be opened, or whose schema change fails, is shown to the user and
    // ends the start: the program must not run on without recording what it sends.
    void startEndsOnDatabaseFailure_data()
    {
        QTest::addColumn<QByteArray>("prepare");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // "TsendBak" as a view: the check for AllCount fails and so does adding the column.
        QTest::newRow("schema change fails")
            << QByteArray("create view TsendBak as select 1 as ID")
            << int(TfMain::StartResult::SchemaFailed) << QStringLiteral("数据库结构更新失败");
        QTest::newRow("not a database")
            << QByteArray() << int(TfMain::StartResult::DatabaseFailed)
            << QStringLiteral("无法打开数据库");
    }
    void startEndsOnDatabaseFailure()
    {
        QFETCH(QByteArray, prepare);
        QFETCH(int, result);
        QFETCH(QString, message);
        // The database file is prepared in the test folder under the app state's file name before
        // Start tries to open it.
        const QString path = m_folder->filePath(TheAppState().dbFileName);
        if (prepare.isEmpty()) {
            QFile garbage(path);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' carry no SQLite header, so opening the file as a database fails.
            garbage.write(QByteArray(4096, 'x'));
        } else {
            {
                // The inner scope destroys the QSqlDatabase handle before removeDatabase, which Qt
                // needs in order to drop a named connection that is no longer in use.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                            QStringLiteral("prepare"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY2(q.exec(QString::fromUtf8(prepare)), qPrintable(q.lastError().text()));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
        }
        TfMain main(m_data.get(), *m_dialogs);
        QCOMPARE(int(main.Start()), result);
        // Exactly one warning is expected; its first line must begin with the row's message.
        QCOMPARE(m_dialogs->warns.size(), 1);
        QVERIFY2(m_dialogs->warns.first().text.startsWith(message),
                 qPrintable(m_dialogs->warns.first().text));
        // The reason follows on its own line.
        QVERIFY(m_dialogs->warns.first().text.section(QLatin1Char('\n'), 1).size() > 0);
        main.setSkipExitConfirm(true);
    }

    // Without an installed help file, "帮助" shows the guide that comes with the program, with
    // its sections and every picture it names.
    void helpShowsTheGuideWithoutAHelpFile()
    {
        TfMain& main = MakeMain();
        QVERIFY(!main.userGuide());
        main.barButton(QStringLiteral("帮助"))->click();
        UserGuide* guide = main.userGuide();
        QVERIFY(guide);
        QVERIFY(guide->isVisible());
        QTextDocument* page = guide->browser()->document();
        const QString text = page->toPlainText();
        for (const char* section : {"登录", "从文件发送", "号码处理", "号段查询", "备份"})
            QVERIFY2(text.contains(QString::fromUtf8(section)), section);
        QStringList pictures;
        // Walks every fragment of every block and collects the names of embedded images, so the
        // count and each picture can be checked.
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat())
                    pictures << format.toImageFormat().name();
            }
        }
        QCOMPARE(pictures.size(), 5);
        for (const QString& name : pictures) {
            // Picture names are resolved against the browser's source, so relative names load from
            // the same place as the guide page.
            const QUrl url = guide->browser()->source().resolved(QUrl(name));
            const QVariant image = guide->browser()->loadResource(QTextDocument::ImageResource, url);
            // loadResource may return either a QImage or raw bytes; both forms are turned into an
            // image before the null check.
            const QImage picture = image.typeId() == QMetaType::QImage
                                       ? image.value<QImage>()
                                       : QImage::fromData(image.toByteArray());
            QVERIFY2(!picture.isNull(), qPrintable(url.toString()));
        }
        // A second "帮助" brings the same guide forward.
        main.menuAction(QStringLiteral("帮助"))->trigger();
        QCOMPARE(main.userGuide(), guide);
    }

    void headStripAndPanesAfterCreation()
    {
        TfMain& main = MakeMain();
        // The title is the fixed product prefix followed by the build's file version text.
        QCOMPARE(main.headTitleLabel()->text(),
                 QStringLiteral("Velmora V") + BuildFileVersion().text);
        QCOMPARE(main.noticeMemo()->toPlainText(), QStringLiteral("欢迎使用"));
        // All six lookup values start as empty strings.
        QCOMPARE(main.lookupPanel()->values(), QStringList(6, QString()));
        QVERIFY(main.statusLabel()->text().isEmpty());
        QVERIFY(main.windowFlags() & Qt::FramelessWindowHint);
        // The default login step sets no user, so UserCode is empty in the address.
        QVERIFY(main.statisticsPageAddress().endsWith(
            QStringLiteral("tongji.htm?UserCode=&TypeID=0")));
    }

    void accountLinkOnlyForDemoUser_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("shown");
        QTest::newRow("demo") << "demo4411demo" << true;
        QTest::newRow("other") << "acme" << false;
        // The upper-case row shows that the demo-user check is case-sensitive.
        QTest::newRow("demo, other case") << "DEMO4411DEMO" << false;
    }
    void accountLinkOnlyForDemoUser()
    {
        QFETCH(QString, user);
        QFETCH(bool, shown);
        // The user id is set inside the login step because Start runs that step before anything
        // reads the id.
        TfMain::SetLoginStep([user] {
            TheAppState().userId = user;
            return 1;
        });
        TfMain& main = MakeMain();
        // The window must be shown, since isVisible is false for a child of a hidden window.
        main.show();
        QCOMPARE(main.accountApplicationLink()->isVisible(), shown);
        QVERIFY(main.statisticsPageAddress().contains(QStringLiteral("UserCode=") + user));
    }

    // --- navigation ----------------------------------------------------------------------------

    void dockChildRefreshesOnlyOnSwitch()
    {
        TfMain& main = MakeMain();
        main.show();
        FakeWindow* phrases = fake(NavWindow::CommonMsg);
        FakeWindow* contacts = fake(NavWindow::MainContact);

        main.barButton(QStringLiteral("常用短语"))->click();
        QCOMPARE(main.currentChild(), phrases);
        QVERIFY(phrases->isVisible());
        QCOMPARE(phrases->shows, 1);

        // Recorded after docking, so the later checks count only closes caused by later steps.
        const int closesWhenDocked = phrases->closes;

        // Selected again: neither closed nor refreshed.
        main.menuAction(QStringLiteral("常用短语"))->trigger();
        QCOMPARE(phrases->shows, 1);
        QCOMPARE(phrases->closes, closesWhenDocked);

        main.barButton(QStringLiteral("通讯录管理"))->click();
        QCOMPARE(main.currentChild(), contacts);
        QVERIFY(!phrases->isVisible());
        // Switching to another entry closes the previous child once and hides it.
        QCOMPARE(phrases->closes, closesWhenDocked + 1);

        // Back again: shown afresh.
        main.barButton(QStringLiteral("常用短语"))->click();
        QCOMPARE(phrases->shows, 2);
        QVERIFY(!contacts->isVisible());

        // The docked window fills the central panel.
        QApplication::processEvents();
        QCOMPARE(phrases->parentWidget(), main.mainPanel());
        QCOMPARE(phrases->geometry(), main.mainPanel()->contentsRect());
    }

    void entriesOfMissingWindowsAreDisabled()
    {
        TfMain& main = MakeMain();
        main.show();
        QVERIFY(!main.barButton(QStringLiteral("余额查询"))->isEnabled());
        QVERIFY(!main.menuAction(QStringLiteral("余额查询"))->isEnabled());
        QVERIFY(!main.toolbarButton(QStringLiteral("查询余额"))->isEnabled());
        QVERIFY(!main.barButton(QStringLiteral("密码修改"))->isEnabled());
        // The update check that starts with the notices provides "在线升级".
        QVERIFY(main.menuAction(QStringLiteral("在线升级"))->isEnabled());
        QVERIFY(!main.barButton(QStringLiteral("关于"))->isEnabled());
        QVERIFY(main.barButton(QStringLiteral("常用短语"))->isEnabled());
        QVERIFY(main.barButton(QStringLiteral("数据备份"))->isEnabled());
        QVERIFY(main.menuAction(QStringLiteral("版本"))->isEnabled());

        // Hidden entries: on no bar, invisible in their menus.
        QVERIFY(!main.barButton(QStringLiteral("充值信息查看")));
        QVERIFY(!main.menuAction(QStringLiteral("预约短信查看"))->isVisible());
        QVERIFY(!main.menuAction(QStringLiteral("充值信息查看"))->isVisible());

        // The entry runs whatever update runner the window holds.
        int runs = 0;
        // The menu entry calls whatever runner is set at trigger time, so replacing it here makes
        // the call countable.
        main.setUpdateRunner([&] { ++runs; });
        QAction* update = main.menuAction(QStringLiteral("在线升级"));
        QVERIFY(update->isEnabled());
        update->trigger();
        QCOMPARE(runs, 1);
    }

    void menusAndGroups()
    {
        TfMain& main = MakeMain();
        const QStringList groups = {"短信操作", "通讯录录入", "常用语管理", "短信统计",
                                    "数据备份", "密码修改",   "用户意见",   "教我怎么操作"};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(main.menuButton(i)->text(), groups[i]);
        // Collects only visible actions, so hidden entries such as "预约短信查看" are left out of the
        // comparisons.
        auto captions = [&](int menu) {
            QStringList texts;
            for (QAction* a : main.dropDownMenu(menu)->actions())
                if (a->isVisible())
                    texts << a->text();
            return texts;
        };
        QCOMPARE(captions(0), QStringList({"从Excel发送", "通讯录发送", "手机号码段发送",
                                           "excel个性短信", "退订/黑名单"}));
        QCOMPARE(captions(3), QStringList({"已发短信", "短信统计", "接收短信"}));
        QCOMPARE(captions(4), QStringList({"数据备份", "数据恢复", "压缩数据库"}));
        QCOMPARE(captions(6), QStringList({"意见反馈", "在线升级"}));
        QCOMPARE(captions(7), QStringList({"帮助", "关于", "版本"}));
    }

    void sendTabs_data()
    {
        QTest::addColumn<QStringList>("steps"); // "bar:", "menu:" or "tool:" + caption
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<int>("page");
        // page is 0-based while the visible-tab numbers are 1-based, so a send window showing only
        // tab 4 has page 3.
        QTest::newRow("personal, then the send toolbar button")
            << QStringList({"bar:个性短信", "tool:发送短信 用于输入号码"})
            << QStringList({"1", "4"}) << 0;
        QTest::newRow("menu personal")
            << QStringList({"menu:excel个性短信"}) << QStringList({"4"}) << 3;
        QTest::newRow("address book")
            << QStringList({"bar:通讯录发送"}) << QStringList({"2"}) << 1;
        QTest::newRow("segments, then the toolbar")
            << QStringList({"bar:手机号码段发送", "tool:发送短信 用于输入号码"})
            << QStringList({"1"}) << 0;
        QTest::newRow("address book, then excel")
            << QStringList({"bar:通讯录发送", "menu:从Excel发送"}) << QStringList({"1"}) << 0;
    }
    void sendTabs()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, visible);
        QFETCH(int, page);
        TfMain& main = MakeMain();
        main.show();
        FakeWindow* send = fake(NavWindow::SendFromExcel);
        // Each step is split at its first colon, so "tool:发送短信 用于输入号码" clicks the toolbar button
        // whose caption is everything after "tool:".
        for (const QString& step : steps) {
            const QString where = step.section(':', 0, 0);
            const QString caption = step.section(':', 1);
            if (where == "bar")
                main.barButton(caption)->click();
            else if (where == "menu")
                main.menuAction(caption)->trigger();
            else
                main.toolbarButton(caption)->click();
        }
        // The send tabs are read back from the fake window, so they show what the main window
        // pushed into it.
        QCOMPARE(VisibleTabs(send->tabs), visible);
        QCOMPARE(send->tabs.page, page);
        QCOMPARE(main.currentChild(), send);
    }

    void statusLine_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("status");
        QTest::newRow("bar caption") << QStringList({"bar:从Excel发送"}) << "从Excel发送";
        QTest::newRow("toolbar hint") << QStringList({"tool:已发信息 记录已经发送的信息"})
                                      << "已发信息 记录已经发送的信息";
        // Choosing the segment entry after the address book leaves the status at "通讯录发送"; the
        // statistics row shows the same for the menu.
        QTest::newRow("segments leave it") << QStringList({"bar:通讯录发送", "bar:手机号码段发送"})
                                           << "通讯录发送";
        QTest::newRow("menu statistics leaves it")
            << QStringList({"bar:已发统计", "menu:已发短信", "menu:短信统计"}) << "已发短信";
        // The balance button is disabled because its window is not registered, so the click
        // changes nothing and the earlier status stays.
        QTest::newRow("disabled entry does nothing")
            << QStringList({"bar:常用短语", "tool:查询余额"}) << "常用短语";
    }
    void statusLine()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, status);
        TfMain& main = MakeMain();
        main.show();
        for (const QString& step : steps) {
            const QString where = step.section(':', 0, 0);
            const QString caption = step.section(':', 1);
            if (where == "bar")
                QTest::mouseClick(main.barButton(caption), Qt::LeftButton);
            else if (where == "menu")
                main.menuAction(caption)->trigger();
            else
                QTest::mouseClick(main.toolbarButton(caption), Qt::LeftButton);
        }
        QCOMPARE(main.statusLabel()->text(), status);
    }

    void versionEntry()
    {
        TfMain& main = MakeMain();
        main.menuAction(QStringLiteral("版本"))->trigger();
        const FileVersionInfo v = BuildFileVersion();
        // The version entry reports exactly one message made of major, minor and release only.
        QCOMPARE(m_dialogs->infos,
                 QStringList(QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release)));
    }

    // --- frame ---------------------------------------------------------------------------------

    void topStripPanelWidths_data()
    {
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<int>("panelWidth");
        // The expected widths keep the ratio 280/750 and are rounded. For example, 640 × 280 / 750
        // = 238.93 becomes 239, so truncating would fail that row.
        QTest::newRow("906") << 906 << 338;
        QTest::newRow("750") << 750 << 280;
        QTest::newRow("1200") << 1200 << 448;
        QTest::newRow("640") << 640 << 239; // 238.93
    }
    void topStripPanelWidths()
    {
        QFETCH(int, stripWidth);
        QFETCH(int, panelWidth);
        TfMain& main = MakeMain();
        main.show();
        QApplication::processEvents();
        // around is the window width outside the strip, so resizing to stripWidth + around makes
        // the strip exactly stripWidth wide. The height of 704 does not matter here.
        const int around = main.width() - main.topStrip()->width();
        main.resize(stripWidth + around, 704);
        QApplication::processEvents();
        QCOMPARE(main.topStrip()->width(), stripWidth);
        QCOMPARE(main.noticePanel()->width(), panelWidth);
        QCOMPARE(main.contactPanel()->width(), panelWidth);
        QCOMPARE(main.noticePanel()->x(), 0);
        // The notice panel starts at the strip's left edge, and the contact panel ends on its last
        // pixel.
        QCOMPARE(main.contactPanel()->geometry().right(), stripWidth - 1);
    }

    void windowShrinksBelowDesignSize()
    {
        TfMain& main = MakeMain();
        main.show();
        // Growing first and then shrinking checks that the window accepts a size smaller than the
        // one it had before.
        main.resize(1400, 900);
        QApplication::processEvents();
        main.resize(900, 600);
        QApplication::processEvents();
        QCOMPARE(main.size(), QSize(900, 600));
    }

    void topStripToggle()
    {
        TfMain& main = MakeMain();
        main.show();
        QCOMPARE(main.topStrip()->height(), 100);
        // The toggle is found by its object name inside the strip.
        auto* toggle = main.topStrip()->findChild<QToolButton*>(QStringLiteral("Image3"));
        QVERIFY(toggle);
        toggle->click();
        QApplication::processEvents();
        QCOMPARE(main.topStrip()->height(), 25);
        QVERIFY(toggle->isVisible()); // still reachable in the folded strip
        toggle->click();
        QApplication::processEvents();
        QCOMPARE(main.topStrip()->height(), 100);
    }

    void maximiseAndRestore()
    {
        TfMain& main = MakeMain();
        // ShowFilled opens the window filling the screen's available geometry.
        main.ShowFilled();
        QApplication::processEvents();
        const QRect work = main.screen()->availableGeometry();
        QVERIFY(main.fillsWorkArea());
        main.ToggleMaximised();
        QVERIFY(!main.fillsWorkArea());
        // Restoring from the filled state gives a width of 1024.
        QCOMPARE(main.width(), 1024);
        main.ToggleMaximised();
        QCOMPARE(main.geometry(), work);

        const QRect area(0, 0, 1600, 900);
        // As a pure function: a geometry equal to the area restores to width 1024, while any other
        // geometry, such as (10,10,1024,900), toggles to the whole area.
        QCOMPARE(GeometryAfterMaximiseToggle(area, area).width(), 1024);
        QCOMPARE(GeometryAfterMaximiseToggle(QRect(10, 10, 1024, 900), area), area);
    }

    void headStripDragsAndToggles()
    {
        TfMain& main = MakeMain();
        main.show();
        main.setGeometry(20, 30, 700, 500);
        QApplication::processEvents();
        auto* head = main.findChild<QWidget*>(QStringLiteral("ImagePanelHead"));
        QVERIFY(head);
        const QPoint before = main.pos();
        QTest::mousePress(head, Qt::LeftButton, {}, QPoint(300, 10));
        QTest::mouseMove(head, QPoint(340, 30));
        QTest::mouseRelease(head, Qt::LeftButton, {}, QPoint(340, 30));
        // The press at (300,10) and release at (340,30) move the window by (40,20).
        QCOMPARE(main.pos(), before + QPoint(40, 20));

        // A double click fills the work area; the window then no longer drags.
        QTest::mouseDClick(head, Qt::LeftButton, {}, QPoint(300, 10));
        QVERIFY(main.fillsWorkArea());
        const QPoint filled = main.pos();
        QTest::mousePress(head, Qt::LeftButton, {}, QPoint(300, 10));
        QTest::mouseMove(head, QPoint(340, 30));
        QTest::mouseRelease(head, Qt::LeftButton, {}, QPoint(340, 30));
        // While filled, the same drag leaves the position unchanged.
        QCOMPARE(main.pos(), filled);
    }

    void exitConfirmation_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("questions");
        // An answer of 0 declines and 1 confirms; with skip set no question is asked, so the
        // queued answer goes unused.
        QTest::newRow("declined") << false << 0 << false << 1;
        QTest::newRow("confirmed") << false << 1 << true << 1;
        QTest::newRow("after an update download") << true << 0 << true << 0;
    }
    void exitConfirmation()
    {
        QFETCH(bool, skip);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, questions);
        TfMain& main = MakeMain();
        main.show();
        // A group id that is written to the configuration only if the window really closes.
        TheAppState().contactGroupId = 7;
        main.setSkipExitConfirm(skip);
        m_dialogs->warnAnswers.enqueue(answer);
        main.toolbarButton(QStringLiteral("退出"))->click();
        QCOMPARE(m_dialogs->warns.size(), questions);
        if (questions) {
            QCOMPARE(m_dialogs->warns[0].text, QStringLiteral("确定要退出吗?"));
            QVERIFY(m_dialogs->warns[0].withCancel);
            QCOMPARE(m_dialogs->warns[0].caption, QStringLiteral("Velmora"));
        }
        QCOMPARE(main.isVisible(), !closed);
        // [Sms] EmpCatID is written when the window closes, and only then.
        const int saved = AppConfig().ReadInteger("Sms", "EmpCatID", -1);
        QCOMPARE(saved, closed ? 7 : -1);
    }

    // --- lookup panel --------------------------------------------------------------------------

    void lookupTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("values");
        const QStringList none(6, QString());
        // Typed rows: a first digit 2 is refused, letters are dropped, and a leading 0 is kept.
        // Eleven digits search and empty the box, while ten digits only wait.
        QTest::newRow("2 first empties") << "2" << "" << none;
        QTest::newRow("letters ignored") << "1a3b8" << "138" << none;
        QTest::newRow("leading 0 stays") << "0755" << "0755" << none;
        QTest::newRow("eleven digits search")
            << "13800138000" << ""
            << QStringList({"13800138000", "北京", "北京", "100000", "010", "中国移动"});
        // The last number of a segment still matches, so the segment's range includes its upper
        // end.
        QTest::newRow("upper bound included")
            << "13800149999" << ""
            << QStringList({"13800149999", "北京", "北京", "100000", "010", "中国移动"});
        // An eleven-digit number with no segment empties the box and leaves the values empty.
        QTest::newRow("unknown segment") << "17000000000" << "" << none;
        QTest::newRow("ten digits wait") << "1390000123" << "1390000123" << none;
    }
    void lookupTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QStringList, values);
        TfMain& main = MakeMain();
        main.show();
        QLineEdit* edit = main.lookupPanel()->edit();
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), box);
        QCOMPARE(main.lookupPanel()->values(), values);
        // Typing never raises a warning, even when characters are refused.
        QVERIFY(m_dialogs->warns.isEmpty());
    }

    void lookupButton_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");
        QTest::newRow("six digits") << "138001" << "请输入手机号码前7位!" << "138001";
        QTest::newRow("empty") << "" << "请输入手机号码前7位!" << "";
        QTest::newRow("non-digit") << "1380013a" << "非数字字符!" << "1380013a";
        QTest::newRow("seven digits") << "1390000" << "" << "";
    }
    void lookupButton()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, box);
        TfMain& main = MakeMain();
        main.show();
        MobileLookupPanel* panel = main.lookupPanel();
        // An earlier result is cleared by every search.
        LookupSegment(QStringLiteral("13800138000"));
        QCOMPARE(panel->values().at(1), QStringLiteral("北京"));
        // setText bypasses the key filtering, so a non-digit reaches the search button's own
        // check.
        panel->edit()->setText(text); // as pasted
        QTest::mouseClick(panel->searchButton(), Qt::LeftButton);
        // Six digits, an empty box or a non-digit give one warning and clear the values. Seven
        // digits search, empty the box and show the city.
        QCOMPARE(m_dialogs->warnTexts(), message.isEmpty() ? QStringList() : QStringList(message));
        if (!message.isEmpty()) {
            QCOMPARE(m_dialogs->warns[0].caption, QStringLiteral("Velmora"));
            QCOMPARE(panel->values(), QStringList(6, QString()));
        } else {
            QCOMPARE(panel->values().at(2), QStringLiteral("深圳"));
        }
        QCOMPARE(panel->edit()->text(), box);
    }

    void lookupPaste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("city");
        // Paste rows: text beginning with 8 is refused, a whole number searches, longer text is
        // cut to eleven digits, and a partial number stays in the box.
        QTest::newRow("begins with 8") << "8123" << "" << "";
        QTest::newRow("whole number") << "13900001234" << "" << "深圳";
        QTest::newRow("longer text is cut to eleven") << "139000012345678" << "" << "深圳";
        QTest::newRow("part of a number") << "13900" << "13900" << "";
    }
    void lookupPaste()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, box);
        QFETCH(QString, city);
        TfMain& main = MakeMain();
        main.show();
        QLineEdit* edit = main.lookupPanel()->edit();
        // Ctrl+V reads the system clipboard, so the panel sees the text the way a user's paste
        // would deliver it.
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), box);
        QCOMPARE(main.lookupPanel()->values().at(2), city);
    }

    void lookupShowsRecordsFoundElsewhere()
    {
        TfMain& main = MakeMain();
        // The send window looks up the first number of each queued row; the panel shows it.
        QCOMPARE(LookupSegment(QStringLiteral("13900001111")), QStringLiteral("深圳"));
        QCOMPARE(main.lookupPanel()->values(),
                 QStringList({"13900001111", "广东", "深圳", "518000", "0755", "中国移动"}));
        // A number without a segment leaves the values as they were.
        QCOMPARE(LookupSegment(QStringLiteral("17000000000")), QString());
        QCOMPARE(main.lookupPanel()->values().at(0), QStringLiteral("13900001111"));
    }
};

VELMORA_TEST(TestMainWindow)
#include "tst_MainWindow.moc"
