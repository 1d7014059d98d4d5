// The history window (pages, date filter, delete, export, numbers of a batch, resend), the
// statistics window (grids, footer, charts) and the received-messages window, over a database
// of their own, with scripted dialogs.

#include "TestRegistry.h"

#include "UiTestSupport.h"
#include "HistoryDb.h"
#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "ui/app/AppLook.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/history/GridExportOpener.h"
#include "ui/history/HistoryModels.h"
#include "ui/history/HistoryWindows.h"
#include "ui/history/TfDaySend.h"
#include "ui/history/TfReceiveSMS.h"
#include "ui/history/TfSendedSMS.h"
#include "ui/history/TpSendedMsgDateFilter.h"
#include "ui/history/TpSendedSMSPopup.h"
#include "ui/history/TpFailedSends.h"
#include "core/files/TextLines.h"
#include "core/history/SendJournalStore.h"
#include "core/send/FailedSendsModel.h"

#include <QAbstractItemModelTester>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <memory>

using testsupport::HistoryDb;

namespace {

// Fixed moment for every window's clock; dates the windows treat as today are 2011-10-31.
const QDateTime kNow(QDate(2011, 10, 31), QTime(12, 0));

// Reads the display text of one column for every row, top to bottom; an empty model gives an empty
// list.
QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, column).data().toString();
    return out;
}

// Answers the next date dialog with the given days (or cancels it).
void AnswerDateFilter(QObject* context, QDate from, QDate to, bool ok = true)
{
    // The default range checked here is 2011-10-01 to 2011-10-31. The handler then sets the given
    // dates and either clicks find or rejects, so the caller must register it before the click
    // that opens the dialog.
    uitest::OnceShown<TpSendedMsgDateFilter>(context, [from, to, ok](TpSendedMsgDateFilter* d) {
        // Each showing offers the last 30 days up to today.
        QCOMPARE(d->toEdit()->date(), kNow.date());
        QCOMPARE(d->fromEdit()->date(), kNow.date().addDays(-30));
        d->fromEdit()->setDate(from);
        d->toEdit()->setDate(to);
        if (ok)
            QTest::mouseClick(d->findButton(), Qt::LeftButton);
        else
            d->reject();
    });
}

} // namespace

// Checks the sent-history, statistics and received-messages windows against a database built per
// test and a fixed clock.
class HistoryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pagesOfThirtyNewestFirst();
    void failedAndUnknownPageListsResendsDeletesExports();
    void refreshGoesBackToPageOne();
    void dateFilterStaysUntilReplaced();
    void deleteRemovesTheCurrentRecord();
    void resendConvertsTheSeparator();
    void numbersWindowListsTheBatchEachTime();
    void exportWritesTheGrid();
    void dailyStatisticsWithFooterAndChart();
    void monthlyTabInCalendarOrder();
    void receivedMessagesWindow();
    void windowsAreRegistered();
    void screenshots();

private:
    std::unique_ptr<HistoryDb> m_db;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Passed to every window under test so that "today" and the date dialog defaults never depend
    // on the real date.
    FixedClock m_clock{kNow};
};

void HistoryWindowsTest::init()
{
    // Settings such as the number separator and the phrase group are reset so values set by one
    // test do not carry into the next.
    ResetAppState();
    m_db = std::make_unique<HistoryDb>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void HistoryWindowsTest::cleanup()
{
    // Clears the opener set by exportWritesTheGrid so no later test writes through it.
    SetWorkbookOpener({});
    m_dialogs.reset();
    m_db.reset();
}

void HistoryWindowsTest::pagesOfThirtyNewestFirst()
{
    // Row i is sent 62 − i hours before now, so row 61 is the newest (one hour ago) and row 1 the
    // oldest; 61 rows make pages of 30, 30 and 1.
    for (int i = 1; i <= 61; ++i) {
        QVERIFY(HistoryDb::AddSended(
            kNow.addSecs(-3600 * (62 - i)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("13800138000"), 120, 2, QStringLiteral("第%1条").arg(i)));
    }
    TfSendedSMS window(*m_dialogs, m_clock);
    QAbstractItemModelTester tester(window.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.show();
    QCOMPARE(window.model()->rowCount(), 30);
    QCOMPARE(window.pageBox()->text(), QStringLiteral("1"));
    QCOMPARE(window.model()->index(0, SendedPageModel::Content).data().toString(),
             QStringLiteral("第61条"));
    // A row added with 120 and 2 shows 240 under "总计".
    QCOMPARE(window.model()->index(0, SendedPageModel::AllSum).data().toLongLong(), qint64(240));
    QCOMPARE(window.model()->headerData(SendedPageModel::AllSum, Qt::Horizontal).toString(),
             QStringLiteral("总计"));
    // The numbers and title columns are hidden in the grid, while the send time stays shown.
    QVERIFY(window.grid()->isColumnHidden(SendedPageModel::MobileNumber));
    QVERIFY(window.grid()->isColumnHidden(SendedPageModel::Title));
    QVERIFY(!window.grid()->isColumnHidden(SendedPageModel::SendTime));

    QPushButton* next = window.button(QStringLiteral("下一页"));
    QPushButton* prior = window.button(QStringLiteral("上一页"));
    // "上一页" on page 1 stays on page 1.
    QTest::mouseClick(prior, Qt::LeftButton);
    QCOMPARE(window.pageBox()->text(), QStringLiteral("1"));
    // Two steps forward reach page 3, whose single row is the oldest; a further "下一页" stays on
    // page 3.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window.pageBox()->text(), QStringLiteral("3"));
    QCOMPARE(Column(*window.model(), SendedPageModel::Content), QStringList{"第1条"});
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window.pageBox()->text(), QStringLiteral("3"));
    QCOMPARE(window.model()->rowCount(), 1);
    // The page box only shows the page.
    QVERIFY(window.pageBox()->isReadOnly());
}

void HistoryWindowsTest::refreshGoesBackToPageOne()
{
    // Days are 1 + i % 28, so all 61 rows fall on 2011-10-01 to 2011-10-28 and fill pages of 30,
    // 30 and 1.
    for (int i = 1; i <= 61; ++i)
        QVERIFY(HistoryDb::AddSended(QStringLiteral("2011-10-%1 08:00:00").arg(1 + i % 28, 2, 10,
                                                                                QChar('0')),
                                     QStringLiteral("1"), 1));
    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    window.NextClick();
    window.NextClick();
    QCOMPARE(window.pageBox()->text(), QStringLiteral("3"));
    // Refresh returns to page 1, and paging on from there still finds a full second page.
    QTest::mouseClick(window.button(QStringLiteral("刷   新")), Qt::LeftButton);
    QCOMPARE(window.pageBox()->text(), QStringLiteral("1"));
    window.NextClick();
    QCOMPARE(window.pageBox()->text(), QStringLiteral("2"));
    QCOMPARE(window.model()->rowCount(), 30);
}

void HistoryWindowsTest::dateFilterStaysUntilReplaced()
{
    // The first and fourth times lie one second outside 2011-10-01 .. 2011-10-05, so the filter
    // must take the whole of the last day and nothing beyond it.
    for (const char* t : {"2011-09-30 23:59:59", "2011-10-01 00:00:00", "2011-10-05 23:59:59",
                          "2011-10-06 00:00:00", "2011-10-07 09:00:00"})
        QVERIFY(HistoryDb::AddSended(QString::fromLatin1(t), QStringLiteral("1"), 1));
    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    QCOMPARE(window.model()->rowCount(), 5);

    AnswerDateFilter(&window, QDate(2011, 10, 1), QDate(2011, 10, 5));
    QTest::mouseClick(window.button(QStringLiteral("日期过滤")), Qt::LeftButton);
    const QStringList chosen = {"2011-10-01 00:00:00", "2011-10-05 23:59:59"};
    QCOMPARE(Column(*window.model(), SendedPageModel::SendTime), chosen);

    // Refresh and showing the window again keep the range; a cancelled dialog changes nothing.
    window.RefreshClick();
    QCOMPARE(Column(*window.model(), SendedPageModel::SendTime), chosen);
    window.hide();
    window.show();
    QCOMPARE(Column(*window.model(), SendedPageModel::SendTime), chosen);
    // The dialog is answered with a cancel, so the 10-07 range must not be applied.
    AnswerDateFilter(&window, QDate(2011, 10, 7), QDate(2011, 10, 7), false);
    window.DateFilterClick();
    QCOMPARE(Column(*window.model(), SendedPageModel::SendTime), chosen);

    // "无条件" drops the range and all five rows come back.
    QTest::mouseClick(window.button(QStringLiteral("无条件")), Qt::LeftButton);
    QCOMPARE(window.model()->rowCount(), 5);
}

void HistoryWindowsTest::deleteRemovesTheCurrentRecord()
{
    // Newest first, so row 1 of the grid is "旧", the one deleted below.
    QVERIFY(HistoryDb::AddSended("2011-10-01 08:00:00", "1", 1, 1, "旧"));
    QVERIFY(HistoryDb::AddSended("2011-10-02 08:00:00", "2", 1, 1, "新"));
    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    window.grid()->selectRow(1);
    QTest::mouseClick(window.button(QStringLiteral("删   除")), Qt::LeftButton);
    QCOMPARE(Column(*window.model(), SendedPageModel::Content), QStringList{"新"});
    // After a refresh the deleted row is still absent, so it was removed from the database, not
    // just from the model.
    window.RefreshClick();
    QCOMPARE(Column(*window.model(), SendedPageModel::Content), QStringList{"新"});

    // Nothing current, nothing happens.
    window.grid()->setCurrentIndex({});
    window.DeleteClick();
    QCOMPARE(window.model()->rowCount(), 1);
}

void HistoryWindowsTest::resendConvertsTheSeparator()
{
    // Stored with ";" between the numbers, while the separator is set to "," below.
    QVERIFY(HistoryDb::AddSended("2011-10-01 08:00:00", "13800138000;13900139000", 2, 1,
                                 "明天开会"));
    TheAppState().numberSeparator = QLatin1Char(',');
    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    // resendRequested carries the numbers with the current separator and the message text.
    QSignalSpy spy(&window, &TfSendedSMS::resendRequested);
    QTest::mouseClick(window.button(QStringLiteral("重发")), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("13800138000,13900139000"));
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("明天开会"));
}

void HistoryWindowsTest::failedAndUnknownPageListsResendsDeletesExports()
{
    // One row of each state; only the failed and the unknown ones belong on the page.
    SendJournalStore journal(HistoryDb::db());
    QVERIFY(journal.Open());
    const QString text = QStringLiteral("明天开会");
    auto add = [&](const QString& numbers, const QString& state, int title) {
        const qint64 id = journal.AddPending(
            {0, "run", numbers, text, QString(), QString(), 0, "2011-10-30 09:00:00", QString()});
        QVERIFY(id > 0);
        if (state != SendJournalStore::kPending)
            QVERIFY(journal.SetOutcome(id, state, title, "2011-10-30 09:00:05"));
    };
    add("13800138000;13900139000", SendJournalStore::kFailed, -4);
    add("13700137000", SendJournalStore::kAccepted, 88);
    add("13600136000;13800138000", SendJournalStore::kUnknown, 0);
    add("13500135000", SendJournalStore::kPending, 0);

    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    window.tabs()->setCurrentWidget(window.failedPage());
    TpFailedSends* page = window.failedPage();
    QAbstractItemModelTester tester(page->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Only the failed and the unknown rows are listed, the unknown one first.
    QCOMPARE(page->model()->rowCount(), 2);
    QCOMPARE(Column(*page->model(), FailedSendsModel::Numbers),
             QStringList({"13600136000 等2个号码", "13800138000 等2个号码"}));
    // The unknown row has no code; the failed one shows -4.
    QCOMPARE(Column(*page->model(), FailedSendsModel::Code), QStringList({"", "-4"}));
    QCOMPARE(Column(*page->model(), FailedSendsModel::Meaning),
             QStringList({"发送结果未知", "发送失败-4:发送出错"}));
    QCOMPARE(Column(*page->model(), FailedSendsModel::Time),
             QStringList({"2011-10-30 09:00:05", "2011-10-30 09:00:05"}));

    // Both rows resent at once: every number once, for the queue, with their text.
    QSignalSpy resend(&window, &TfSendedSMS::resendToQueueRequested);
    // With both rows selected, 13800138000 occurs in both batches but is sent only once.
    page->grid()->selectAll();
    QTest::mouseClick(page->button(QStringLiteral("重发")), Qt::LeftButton);
    QCOMPARE(resend.size(), 1);
    QCOMPARE(resend.at(0).at(0).toStringList(),
             QStringList({"13600136000", "13800138000", "13900139000"}));
    QCOMPARE(resend.at(0).at(1).toString(), text);

    QTemporaryDir exportDir;
    const QString path = exportDir.filePath(QStringLiteral("failed.txt"));
    // The save dialog is answered with this path.
    m_dialogs->fileAnswers.enqueue(path);
    QTest::mouseClick(page->button(QStringLiteral("导出")), Qt::LeftButton);
    QStringList lines;
    QVERIFY(ReadTextFileLines(path, &lines));
    // Three lines for the two rows; the third is the failed row, fields separated by tabs, with
    // the numbers as stored.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(2), QStringLiteral("2011-10-30 09:00:05\t13800138000;13900139000\t明天开会\t-4\t"
                                         "发送失败-4:发送出错"));

    // "删除" of the unknown row, confirmed: gone from the page and from the journal.
    page->grid()->clearSelection();
    page->grid()->setCurrentIndex(page->model()->index(0, 0));
    page->grid()->selectRow(0);
    // Answer 1 confirms the delete warning.
    m_dialogs->warnAnswers.enqueue(1);
    QTest::mouseClick(page->button(QStringLiteral("删除")), Qt::LeftButton);
    QCOMPARE(page->model()->rowCount(), 1);
    QCOMPARE(journal.FailedAndUnknown().size(), 1);
    QCOMPARE(journal.FailedAndUnknown().first().State, SendJournalStore::kFailed);
    // The pending and accepted rows were never touched.
    QCOMPARE(journal.Entry(2).State, SendJournalStore::kAccepted);
    QCOMPARE(journal.Entry(4).State, SendJournalStore::kPending);
}

void HistoryWindowsTest::numbersWindowListsTheBatchEachTime()
{
    // The stored text splits on "," only and the empty piece between ",," is dropped, giving the
    // three entries expected below; the ";" stays inside the first entry.
    QVERIFY(HistoryDb::AddSended("2011-10-01 08:00:00",
                                 "13800138000;13700137000,13900139000,,13600136000", 3));
    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    QAbstractItemModelTester tester(window.numbersWindow()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList expected = {"13800138000;13700137000", "13900139000", "13600136000"};
    // Opened twice so the popup must list the batch again each time it is shown.
    for (int time = 0; time < 2; ++time) {
        uitest::OnceShown<TpSendedSMSPopup>(&window, [&expected](TpSendedSMSPopup* popup) {
            QCOMPARE(Column(*popup->model(), BatchNumbersModel::Mobile), expected);
            QCOMPARE(Column(*popup->model(), BatchNumbersModel::Result),
                     QStringList({"成功", "成功", "成功"}));
            QCOMPARE(Column(*popup->model(), BatchNumbersModel::Id),
                     QStringList({"1", "2", "3"}));
            // "139" matches only the second entry, so row 1 becomes current; the later "150"
            // matches nothing.
            popup->findEdit()->setText(QStringLiteral("139"));
            popup->FindClick();
            QCOMPARE(popup->grid()->currentIndex().row(), 1);
            // No match: the selection stays.
            popup->findEdit()->setText(QStringLiteral("150"));
            popup->FindClick();
            QCOMPARE(popup->grid()->currentIndex().row(), 1);
            popup->reject();
        });
        // A click then a double click on the first row opens the numbers popup, which the handler
        // above closes.
        const QPoint at = window.grid()->visualRect(window.model()->index(0, 0)).center();
        QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window.grid()->viewport(), Qt::LeftButton, {}, at);
    }
}

void HistoryWindowsTest::exportWritesTheGrid()
{
    QVERIFY(HistoryDb::AddSended("2011-10-01 08:00:00", "13800138000", 1));
    QStringList opened;
    // The opener records the path instead of opening the file and reports success.
    SetWorkbookOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    TfSendedSMS window(*m_dialogs, m_clock);
    window.show();
    QTest::mouseClick(window.button(QStringLiteral("导   出")), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // The file the opener received must be non-empty; the test removes it because the opener never
    // does.
    QVERIFY(QFileInfo(opened.first()).size() > 0);
    QFile::remove(opened.first());
}

void HistoryWindowsTest::dailyStatisticsWithFooterAndChart()
{
    // A day's figure is the sum over its rows of the third argument times the fourth: 10-25 gives
    // 3×2 + 5×1 = 11, 10-02 gives 2, 10-01 gives 1, total 14.
    QVERIFY(HistoryDb::AddSended("2011-10-25 09:00:00", "1,2,3", 3, 2));
    QVERIFY(HistoryDb::AddSended("2011-10-25 17:00:00", "1,2,3,4,5", 5, 1));
    QVERIFY(HistoryDb::AddSended("2011-10-01 08:00:00", "1", 1, 1));
    QVERIFY(HistoryDb::AddSended("2011-10-02 08:00:00", "1,2", 2, 1));
    TfDaySend window(m_clock);
    QCOMPARE(window.windowTitle(), QStringLiteral("发送统计"));
    DaySendPage* daily = window.dailyPage();
    QAbstractItemModelTester tester(daily->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.show();
    QCOMPARE(window.tabs()->tabText(0), QStringLiteral("日统计"));
    // Day texts end with a space.
    QCOMPARE(Column(*daily->model(), 0),
             QStringList({"2011-10-25 ", "2011-10-02 ", "2011-10-01 "}));
    QCOMPARE(Column(*daily->model(), 1), QStringList({"11", "2", "1"}));
    QCOMPARE(daily->footerSum()->text(), QStringLiteral("14"));

    // One bar per day, each its own set (colour, legend line with its share), no visible axis
    // on the left and no title.
    QChart* chart = daily->chart();
    QCOMPARE(chart->series().size(), 1);
    auto* series = qobject_cast<QBarSeries*>(chart->series().first());
    QVERIFY(series);
    QCOMPARE(series->count(), 3);
    QVERIFY(series->isLabelsVisible());
    QCOMPARE(series->barSets().at(0)->at(0), 11.0);
    // The share is 11 of 14, 78.57 %, shown as 78.6%.
    QCOMPARE(series->barSets().at(0)->label(), QStringLiteral("2011-10-25 11 (78.6%)"));
    QVERIFY(series->barSets().at(0)->color() != series->barSets().at(1)->color());
    QCOMPARE(chart->legend()->alignment(), Qt::AlignLeft);
    QVERIFY(chart->title().isEmpty());
    for (QAbstractAxis* axis : chart->axes())
        QVERIFY(!axis->isVisible());

    // Filtered to 10-01 .. 10-02: the footer sums what is listed.
    AnswerDateFilter(&window, QDate(2011, 10, 1), QDate(2011, 10, 2));
    QTest::mouseClick(daily->filterButton(), Qt::LeftButton);
    QCOMPARE(Column(*daily->model(), 0), QStringList({"2011-10-02 ", "2011-10-01 "}));
    QCOMPARE(daily->footerSum()->text(), QStringLiteral("3"));
    QCOMPARE(qobject_cast<QBarSeries*>(chart->series().first())->count(), 2);

    // Showing the window again drops the range.
    window.hide();
    window.show();
    QCOMPARE(daily->model()->rowCount(), 3);
}

void HistoryWindowsTest::monthlyTabInCalendarOrder()
{
    // The 10-01 row counts 1 × 3 = 3 for October.
    QVERIFY(HistoryDb::AddSended("2011-09-30 10:00:00", "1", 1));
    QVERIFY(HistoryDb::AddSended("2011-10-01 10:00:00", "1", 1, 3));
    QVERIFY(HistoryDb::AddSended("2011-12-01 10:00:00", "1", 1));
    TfDaySend window(m_clock);
    window.show();
    QAbstractItemModelTester tester(window.monthlyPage()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The monthly page is empty until its tab becomes current.
    QCOMPARE(window.monthlyPage()->model()->rowCount(), 0);
    window.tabs()->setCurrentIndex(1);
    // Newest month first, months written without a leading zero.
    QCOMPARE(Column(*window.monthlyPage()->model(), 0),
             QStringList({"2011-12", "2011-10", "2011-9"}));
    QCOMPARE(Column(*window.monthlyPage()->model(), 1), QStringList({"1", "3", "1"}));
    // The monthly page has no footer sum.
    QVERIFY(!window.monthlyPage()->footerSum());
}

void HistoryWindowsTest::receivedMessagesWindow()
{
    TfReceiveSMS window(m_clock);
    window.show();
    QCOMPARE(window.countLabel()->text(), QStringLiteral("共收到短信 0 条"));
    // The row is inserted behind the window's back, so it only appears after "全部显示" reloads.
    QSqlQuery q(HistoryDb::db());
    QVERIFY(q.exec("insert into RecvMsg (RecvTime, MobileNumber, Content) values "
                   "('2011-10-30 08:00:00', '13800138000', '收到')"));
    QTest::mouseClick(window.button(QStringLiteral("全部显示")), Qt::LeftButton);
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(window.countLabel()->text(), QStringLiteral("共收到短信 1 条"));
    // The message is from 10-30, so a query from 10-31 finds nothing.
    window.fromEdit()->setDate(QDate(2011, 10, 31));
    QTest::mouseClick(window.button(QStringLiteral("查询")), Qt::LeftButton);
    QCOMPARE(window.model()->rowCount(), 0);
    // Each of these buttons carries a tooltip, while the auto-forward button stays hidden.
    for (const char* caption : {"全选", "短信回复", "删除", "导出"})
        QVERIFY(!window.button(QString::fromUtf8(caption))->toolTip().isEmpty());
    QVERIFY(window.button(QStringLiteral("设置自动转发"))->isHidden());
}

void HistoryWindowsTest::windowsAreRegistered()
{
    MainWindowRegistry registry;
    // RegisterHistoryWindows must register all four history windows.
    RegisterHistoryWindows(registry);
    for (NavWindow w : {NavWindow::CommonMsg, NavWindow::SendedSMS, NavWindow::DaySend,
                        NavWindow::ReceiveSMS})
        QVERIFY(registry.Has(w));
}

// Pictures of the two windows with sample data for the documentation, written only when
// VELMORA_SCREENSHOT_DIR names a folder (run under xvfb-run for the real fonts).
void HistoryWindowsTest::screenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOT_DIR not set");
    const QStringList texts = {
        QStringLiteral("【Velmora】会员日通知：今晚八点开始全场八折，欢迎光临。"),
        QStringLiteral("【Velmora】您预订的商品已到店，请凭短信到前台领取。"),
        QStringLiteral("【Velmora】国庆假期营业时间调整为10:00-20:00。"),
    };
    for (int i = 0; i < 70; ++i) {
        // Rows lie about 25 hours apart, pushed back a further (i % 5) × 611 seconds; for i = 1
        // that is 25 h 10 min 11 s before now.
        const QDateTime at = kNow.addSecs(-i * 25 * 3600 - (i % 5) * 611);
        // Between 20 and 199 numbers per row; i = 1 gives 57.
        const int numbers = 20 + (i * 37) % 180;
        QStringList list;
        for (int n = 0; n < numbers; ++n)
            list << QString::number(13800000000LL + i * 1000 + n);
        QVERIFY(HistoryDb::AddSended(at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                     list.join(QLatin1Char(',')), numbers, 1 + i % 2,
                                     texts.at(i % texts.size()), 200000 + i));
    }
    ApplyAppLook(*qApp);
    {
        TfSendedSMS window(*m_dialogs, m_clock);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.grab().save(folder + QStringLiteral("/sent-history.png")));
    }
    {
        TfDaySend window(m_clock);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The last two weeks, as the date filter would choose them.
        window.dailyPage()->Load(SendDateRange{kNow.date().addDays(-13), kNow.date()});
        // Events are processed so the grid and chart are redrawn before the grab.
        QApplication::processEvents();
        QVERIFY(window.grab().save(folder + QStringLiteral("/send-statistics.png")));
        window.tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        QVERIFY(window.grab().save(folder + QStringLiteral("/send-statistics-monthly.png")));
    }
    qApp->setStyleSheet(QString());
}

VELMORA_TEST(HistoryWindowsTest)
#include "tst_HistoryWindows.moc"
