// The send window's contact page on a real window, offscreen: the group tree over three levels,
// the marks, the add commands and their message, the pane's messenger pages, and the named send
// from the window against the loopback simulator.

#include "TestRegistry.h"

#include "AppTestFolder.h"
#include "ContactGridRows.h"
#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "ScriptedDialogs.h"
#include "SimSession.h"
#include "UiTestSupport.h"

#include "core/base/AppState.h"
#include "core/contacts/ContactGridModel.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpClient.h"
#include "core/send/SendQueue.h"
#include "ui/contacts/ContactGrid.h"
#include "ui/contacts/GroupTree.h"
#include "ui/send/ContactGroupPage.h"
#include "ui/send/TfSendFromExcel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace gwtest;
using testsupport::GridMarks;
using testsupport::GridNames;

namespace {


// Runs one statement on the main database connection and binds the values to the ? placeholders in
// order. It returns false when the statement fails, so MakeBook can stop at the first insert that
// fails.
bool Exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec();
}

// Groups: 1 the root, 2 below it, 3 below 2, 4 below 3, and 5 beside 2. One contact in each.
bool MakeBook()
{
    // Each entry is CatID, CatName, PCatID. Groups 2 and 5 hang from the root 1, 3 hangs from 2
    // and 4 from 3, which gives the three levels the tree test walks.
    const QList<QVariantList> groups = {
        {2, "一级", 1}, {3, "二级", 2}, {4, "三级", 3}, {5, "其它", 1}};
    for (const QVariantList& g : groups) {
        if (!Exec(QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) values (?,?,?)"),
                  g))
            return false;
    }
    // Each entry is CatID, Name, Mobile, Tel, QQ, with one person per group in group order, so
    // grid rows 0 to 4 are 根, 一, 二, 三, 四. Only 一 has a number in Tel. The QQ values are nine,
    // zero, five, eight and zero characters long, for the presence table. Sel is inserted as 'N',
    // so every row starts unmarked.
    const QList<QVariantList> people = {
        {1, "根", "13900000001", "", "123456789"},
        {2, "一", "13900000002", "13800000002", ""},
        {3, "二", "13900000003", "", "12345"},
        {4, "三", "13900000004", "", "87654321"},
        {5, "四", "13900000005", "", ""},
    };
    for (const QVariantList& p : people) {
        if (!Exec(QStringLiteral("insert into ContactInfo (CatID, Name, Mobile, Tel, QQ, Sel) "
                                 "values (?,?,?,?,?,'N')"),
                  p))
            return false;
    }
    return true;
}

} // namespace

// The simulator runs once for the whole class. Each test gets its own folder, a database filled by
// MakeBook, scripted dialogs and a shown window, all built in init.
class ContactGroupPageTest : public QObject {
    Q_OBJECT

    GatewaySim m_sim;
    std::unique_ptr<AppTestFolder> m_folder;
    std::unique_ptr<TDMData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfSendFromExcel> m_window;

    // Both accessors reach through m_window on every call, so they refer to the window of the test
    // that is running.
    ContactGroupPage& page() { return *m_window->contactPage(); }
    ContactGridModel& model() { return *page().model(); }
    // Picks a group the way a click would. setCurrentItem does not emit itemClicked, so the signal
    // is emitted by hand to run the page's reaction. A missing item fails the QVERIFY, which
    // returns only from this helper.
    void choose(qint64 group)
    {
        QTreeWidgetItem* item = page().groupTree()->itemOf(group);
        QVERIFY(item);
        page().groupTree()->setCurrentItem(item);
        emit page().groupTree()->itemClicked(item, 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
        // Caps the HTTP client's three timeouts for the whole class; cleanupTestCase sets them
        // back to zeros.
        HttpClient::SetTimeouts(3000, 8000, 3000);
    }
    void cleanupTestCase()
    {
        HttpClient::SetTimeouts(0, 0, 0);
        m_sim.stop();
    }
    void init()
    {
        QVERIFY(testsupport::ResetDemoAccount(m_sim, QStringLiteral("Velmora")));
        m_folder = std::make_unique<AppTestFolder>();
        QVERIFY(testsupport::SendAtAnyHour());
        m_data = std::make_unique<TDMData>();
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QVERIFY(m_data->ApplySchemaChanges());
        // The schema must be applied before MakeBook, because the inserts need the ContactCat and
        // ContactInfo tables.
        QVERIFY(MakeBook());
        testsupport::ActAsLoggedIn(m_sim);
        AppState& app = TheAppState();
        // The window built below is expected to open on this group: groupViewsTakeEveryLevelBelow
        // checks for the root and all five names before any click.
        app.contactGroupId = 1;
        // With no default sign, the contents namedSendFromTheWindow reads back from the simulator
        // are the template with only the name filled in.
        app.defaultSign.clear();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<TfSendFromExcel>(*m_dialogs);
        m_window->resize(1000, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // What the entry "通讯录发送" does: only that tab, and it is active.
        SendTabs tabs;
        tabs.visible = {{false, true, false, false}};
        tabs.page = 1;
        m_window->setSendTabs(tabs);
        QVERIFY(page().isVisible());
    }
    void cleanup()
    {
        // The window is released before the data, folder and dialogs that were set up before it.
        m_window.reset();
        m_data.reset();
        m_folder.reset();
        m_dialogs.reset();
    }

    void groupViewsTakeEveryLevelBelow_data()
    {
        QTest::addColumn<qint64>("group");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("contactGroupId");
        // Each row gives the group clicked, the names the grid then shows in row order, and the
        // group id stored back into the app state. Group 2 takes 一, 二 and 三 because groups 3 and 4
        // lie below it, while group 5, beside it, keeps only 四.
        QTest::newRow("root: everyone") << qint64(1) << QStringList{"根", "一", "二", "三", "四"} << 1;
        QTest::newRow("two levels below") << qint64(2) << QStringList{"一", "二", "三"} << 2;
        QTest::newRow("one level below") << qint64(3) << QStringList{"二", "三"} << 3;
        QTest::newRow("leaf") << qint64(4) << QStringList{"三"} << 4;
        QTest::newRow("beside") << qint64(5) << QStringList{"四"} << 5;
    }
    void groupViewsTakeEveryLevelBelow()
    {
        QFETCH(qint64, group);
        QFETCH(QStringList, names);
        QFETCH(int, contactGroupId);
        // The tester stays attached for the whole test, so it checks every model change the click
        // causes.
        QAbstractItemModelTester tester(&model());
        // Shown: the current contact group, the root.
        QCOMPARE(page().groupTree()->currentGroup(), qint64(1));
        QCOMPARE(GridNames(model()).size(), 5);
        // The third level hangs below the second, below the first, below the root.
        QTreeWidgetItem* third = page().groupTree()->itemOf(4);
        QVERIFY(third && third->parent() && third->parent()->parent()
                && third->parent()->parent()->parent() == page().groupTree()->itemOf(1));

        choose(group);
        QCOMPARE(GridNames(model()), names);
        QCOMPARE(TheAppState().contactGroupId, contactGroupId);
        // The footer shows the number of rows now listed, for example "3" after choosing group 2.
        QCOMPARE(page().footer()->text(), QString::number(names.size()));
    }

    void marksAndSearch()
    {
        // Marking rows 0 and 2 gives YNYNN; inverting it gives NYNYY.
        model().SetMark(0, QLatin1Char('Y'));
        model().SetMark(2, QLatin1Char('Y'));
        page().button("反选")->click();
        QCOMPARE(GridMarks(model()), QStringLiteral("NYNYY"));
        page().button("全否")->click();
        QCOMPARE(GridMarks(model()), QStringLiteral("NNNNN"));
        page().button("全选")->click();
        QCOMPARE(GridMarks(model()), QStringLiteral("YYYYY"));

        // The search reaches the whole book, name, mobile number or messenger number; an
        // apostrophe is searched for like any other character.
        page().searchEdit()->setText(QStringLiteral("8765"));
        QTest::keyClick(page().searchEdit(), Qt::Key_Return);
        QCOMPARE(GridNames(model()), QStringList{"三"});
        page().searchEdit()->setText(QStringLiteral("'"));
        QTest::keyClick(page().searchEdit(), Qt::Key_Return);
        QCOMPARE(GridNames(model()), QStringList());
        // The apostrophe search must raise no warning, only an empty result.
        QVERIFY(m_dialogs->warns.isEmpty());
    }

    void addCommandsFillTheQueue_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("warnings");
        // One N per row, for all five rows.
        const QString none = QStringLiteral("NNNNN");
        const QStringList noMobile{"你是不是没有手机列呢,如果有请选择行或者点全选!"};
        // Adding the group ignores the marks and queues every mobile of the shown group, which
        // here is the root with all five people.
        QTest::newRow("group, marked or not")
            << "添加选中组" << none
            << QStringList{"13900000001", "13900000002", "13900000003", "13900000004",
                           "13900000005"}
            << QStringList();
        QTest::newRow("mobile, nothing marked") << "添加手机号码" << none << QStringList() << noMobile;
        QTest::newRow("mobile, two marked")
            << "添加手机号码" << "NYNYN" << QStringList{"13900000002", "13900000004"}
            << QStringList();
        QTest::newRow("telephone mobiles, nothing marked")
            << "添加电话那列的手机号码" << none << QStringList() << noMobile;
        // Only 一 has a value in Tel, so marking every row still queues that single number.
        QTest::newRow("telephone mobiles, all marked")
            << "添加电话那列的手机号码" << "YYYYY" << QStringList{"13800000002"} << QStringList();
        // Unlike the other two number commands, this one reports nothing when no row is marked.
        QTest::newRow("PHS, nothing marked: no message")
            << "添加小灵通号码" << none << QStringList() << QStringList();
    }
    void addCommandsFillTheQueue()
    {
        QFETCH(QString, command);
        QFETCH(QString, marks);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, warnings);
        for (int i = 0; i < marks.size(); ++i)
            model().SetMark(i, marks.at(i));
        // A command is either a page button or an entry of the grid's menu, looked up in that
        // order. If several menu entries carry the text, the last one is used.
        if (QPushButton* b = page().button(command)) {
            b->click();
        } else {
            QAction* action = nullptr;
            for (QAction* a : page().gridMenu()->actions())
                if (a->text() == command)
                    action = a;
            QVERIFY(action);
            action->trigger();
        }
        QStringList got;
        for (int i = 0; i < m_window->queue().size(); ++i)
            got << m_window->queue().row(i).mobileNumber.split(QLatin1Char(';'));
        got.removeAll(QString());
        QCOMPARE(got, queued);
        QCOMPARE(m_dialogs->warnTexts(), warnings);
        // The progress bar must be hidden again once the command returns.
        QVERIFY(!page().progress()->isVisible());
    }

    void duplicatesFilteredAgainstTheQueue()
    {
        // With the box checked, numbers already in the queue are skipped, so adding the same group
        // a second time leaves the row count unchanged.
        page().skipDuplicatesBox()->setChecked(true);
        page().button("添加选中组")->click();
        const int rows = m_window->queue().size();
        page().button("添加选中组")->click();
        QCOMPARE(m_window->queue().size(), rows);
    }

    void messengerPagesOfThePane()
    {
        QStringList pages;
        // Pages are captured in the list instead of being displayed.
        page().setPageShower([&pages](const QString& html) { pages << html; });
        // Row 0 is 根, whose messenger number is 123456789 and whose Tel is empty.
        page().grid()->setCurrentIndex(model().index(0, int(ContactColumn::Name)));
        page().N8Click(); // no address: nothing
        QVERIFY(pages.isEmpty());
        page().QQ1Click();
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("p=1:123456789:4")));
        QVERIFY(pages[0].contains(QStringLiteral("Uin=123456789")));
        // The presence table: marked rows whose number is longer than five characters.
        model().SetAllMarks(QLatin1Char('Y'));
        model().SetMark(3, QLatin1Char('N'));
        page().QQ2Click();
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[1].contains(QStringLiteral("<td>根</td>")));
        QVERIFY(!pages[1].contains(QStringLiteral("<td>二</td>"))); // five characters
        QVERIFY(!pages[1].contains(QStringLiteral("<td>三</td>"))); // not marked
    }

    void namedSendFromTheWindow()
    {
        // Rows 1 and 3 are 一 and 三, with mobiles 13900000002 and 13900000004.
        model().SetMark(1, QLatin1Char('Y'));
        model().SetMark(3, QLatin1Char('Y'));
        // The test expects <%=N%> to be replaced by each row's name, as the contents checked below
        // show.
        m_window->messageEdit()->setPlainText(QStringLiteral("<%=N%>先生，您的积分已到账"));
        m_window->button(QStringLiteral("发带姓名短信"))->click();
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"发送成功2个 发送失败0个"});
        // A successful send clears the marks it used.
        QCOMPARE(GridMarks(model()), QStringLiteral("NNNNN"));
        QStringList contents;
        // Only /msgsend.do requests carry a message, and their Content= parameters are collected
        // in request order.
        for (const QJsonObject& r : m_sim.requests())
            if (r.value(QStringLiteral("path")).toString() == QLatin1String("/msgsend.do"))
                contents << SentParams(r).filter(QStringLiteral("Content="));
        QCOMPARE(contents, (QStringList{"Content=一先生，您的积分已到账",
                                        "Content=三先生，您的积分已到账"}));
        QSqlQuery q(QSqlDatabase::database(TDMData::MainConnectionName()));
        // The local record lists each sent number in ID order, matching the order of the marked
        // rows.
        QVERIFY(q.exec(QStringLiteral("select MobileNumber from SendedMsg order by ID")));
        QStringList recorded;
        while (q.next())
            recorded << q.value(0).toString();
        QCOMPARE(recorded, (QStringList{"13900000002", "13900000004"}));
        QVERIFY(page().isEnabled());
        // The queue was not touched.
        QCOMPARE(m_window->queue().size(), 0);
    }
};

VELMORA_TEST(ContactGroupPageTest)
#include "tst_ContactGroupPage.moc"
