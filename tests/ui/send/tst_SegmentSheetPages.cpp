// The send window's tabs "手机号码段发送" and "个性短信" with real widgets: generating a segment
// through the boxes (and stopping it), saving, reopening and queuing the list; opening a
// workbook, choosing its columns and rows and sending each row through the window's "发送短信"
// against the simulator; and the one workbook the two spreadsheet tabs share.

#include "AppTestFolder.h"
#include "DatabaseRows.h"
#include "GatewaySim.h"
#include "ScriptedDialogs.h"
#include "SimSession.h"
#include "SmallWorkbooks.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/db/TDMData.h"
#include "core/send/SendQueue.h"
#include "ui/send/ExcelImportPage.h"
#include "ui/send/PersonalisedPage.h"
#include "ui/send/SegmentPage.h"
#include "ui/send/SendProgressWindow.h"
#include "ui/send/SheetGridModel.h"
#include "ui/send/TfSendFromExcel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <memory>

namespace {


// Reads every row of the sent-message table as mobile, content and flag, in insertion order, for
// direct comparison.
QList<QStringList> SendedRows()
{
    return testsupport::MainRows(
        QStringLiteral("select MobileNumber, Content, SendFlag from SendedMsg order by ID"));
}

} // namespace

// All four tabs are shown. Workbooks and text files go into m_files, a temporary directory that
// lives as long as the test object.
class SegmentSheetPagesTest : public QObject {
    Q_OBJECT

    GatewaySim m_sim;
    std::unique_ptr<AppTestFolder> m_folder;
    std::unique_ptr<TDMData> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TfSendFromExcel> m_window;
    QTemporaryDir m_files;

    SegmentPage* segments() const { return m_window->segmentPage(); }
    PersonalisedPage* sheet() const { return m_window->personalPage(); }

    // Types the prefix, checks every digit box except those listed, sets the range and then calls
    // suiButton13Click. Callers read the result from numbers().
    void generate(const QString& prefix, int from, int to, const QList<int>& unchecked)
    {
        segments()->segmentEdit()->setText(prefix);
        for (int d = 0; d < 10; ++d)
            segments()->digitBox(d)->setChecked(!unchecked.contains(d));
        segments()->fromSpin()->setValue(from);
        segments()->toSpin()->setValue(to);
        segments()->suiButton13Click();
    }

    // Writes the rows as an xlsx workbook into the temporary directory and returns its path, or an
    // empty path when writing fails.
    QString workbook(const QString& name, const QList<QStringList>& rows)
    {
        const QString path = m_files.filePath(name);
        if (!smallworkbooks::WriteBytes(path, smallworkbooks::XlsxOfTexts(rows)))
            return QString();
        return path;
    }

    // Opens the workbook on "个性短信" and chooses its sheet and columns (0: none).
    void openOnSheetTab(const QString& path, int mobile, int content, int time)
    {
        // The queued answer is what the scripted file dialog returns when suiButton34Click asks
        // for a file.
        m_dialogs->fileAnswers.enqueue(path);
        sheet()->suiButton34Click();
        QCOMPARE(sheet()->sheetBox()->count(), 2);
        // The sheet box lists two entries, and the workbook's sheet is taken at index 1.
        sheet()->sheetBox()->setCurrentIndex(1);
        // Each box is changed in code and its change handler is then called directly, so the
        // choices load in the order sheet, mobile, content, time.
        sheet()->suiComTableMyChange();
        sheet()->mobileBox()->setCurrentIndex(mobile);
        sheet()->suiComFieldMyChange();
        sheet()->contentBox()->setCurrentIndex(content);
        sheet()->suiContFieldMyChange();
        sheet()->timeBox()->setCurrentIndex(time);
        sheet()->scbTimeChange();
    }

private slots:
    void initTestCase() { QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString())); }
    void cleanupTestCase() { m_sim.stop(); }
    void init()
    {
        QVERIFY(testsupport::ResetDemoAccount(m_sim, QStringLiteral("【Velmora】")));
        m_folder = std::make_unique<AppTestFolder>();
        m_data = std::make_unique<TDMData>();
        QVERIFY2(m_data->Open(), qPrintable(m_data->lastError()));
        QVERIFY(m_data->ApplySchemaChanges());
        testsupport::ActAsLoggedIn(m_sim);
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_window = std::make_unique<TfSendFromExcel>(*m_dialogs);
        SendTabs all;
        // All four tabs are shown here, unlike the contact page test.
        all.visible = {true, true, true, true};
        m_window->setSendTabs(all);
        m_window->resize(1000, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The window is released before the dialogs, data and folder set up before it.
        m_window.reset();
        m_dialogs.reset();
        m_data.reset();
        m_folder.reset();
    }

    // ---- "手机号码段发送" ----------------------------------------------------------------------

    void generationThroughTheBoxes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("unchecked");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        // The counts fit a rule where unchecked digits are left out of every place of the suffix.
        // From 0 to 20 there are 21 suffixes, and 11 of them contain a 1 (0001 and 0010 to 0019),
        // which leaves 10 ending at 0020. With 3 and 4 unchecked, 8^4 = 4096 of the suffixes 0000
        // to 9999 remain.
        QTest::newRow("\"1\" unchecked, 0 to 20")
            << "1390571" << 20 << QList<int>{1} << 10 << "13905710020";
        QTest::newRow("default boxes, the whole segment")
            << "1390571" << 9999 << QList<int>{3, 4} << 4096 << "13905719999";
        // Eight digits leave three places: the generation ends before 1000.
        QTest::newRow("eight-digit prefix stops at 1000")
            << "13905712" << 9999 << QList<int>{} << 1000 << "13905712999";
    }
    void generationThroughTheBoxes()
    {
        QFETCH(QString, prefix);
        QFETCH(int, to);
        QFETCH(QList<int>, unchecked);
        QFETCH(int, count);
        QFETCH(QString, last);
        // The tester watches the number list's model through both runs.
        QAbstractItemModelTester tester(segments()->numberList()->model());

        generate(prefix, 0, to, unchecked);
        QCOMPARE(segments()->numbers().size(), count);
        QCOMPARE(segments()->numbers().last(), last);
        QCOMPARE(segments()->countLabel()->text(), QString::number(count));
        QVERIFY(segments()->progressBar()->isHidden());
        // A second run adds to what the list holds.
        generate(prefix, 0, to, unchecked);
        // The second run lists the same numbers again instead of merging them.
        QCOMPARE(segments()->numbers().size(), 2 * count);
    }

    void stopEndsTheGeneration()
    {
        // Stop is disabled while nothing is being generated.
        m_window->setCurrentPage(TfSendFromExcel::Page::Segments);
        QPushButton* stop = m_window->button(QStringLiteral("停止"));
        QVERIFY(stop);
        QVERIFY(!stop->isEnabled());
        bool wasEnabled = false;
        // generationProgress arrives while generate() is still running. The first signal records
        // whether Stop was enabled and clicks it, so the run ends part-way with between 1 and 9999
        // numbers.
        connect(segments(), &SegmentPage::generationProgress, this, [&](int) {
            wasEnabled = stop->isEnabled();
            stop->click();
        });
        generate(QStringLiteral("1390571"), 0, 9999, {});
        QVERIFY(wasEnabled);
        const int count = int(segments()->numbers().size());
        QVERIFY2(count > 0 && count < 10000, qPrintable(QString::number(count)));
        // After stopping, Stop is disabled again and the generate button is enabled.
        QVERIFY(!stop->isEnabled());
        QVERIFY(m_window->button(QStringLiteral("生成"))->isEnabled());
    }

    void badPrefixIsRefused()
    {
        // A prefix with a letter in it is refused with a warning, and nothing is generated.
        generate(QStringLiteral("139a"), 0, 20, {});
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"请输入手机号码前7位!"});
        QVERIFY(segments()->numbers().isEmpty());
    }

    void chosenSegmentFillsTheBox()
    {
        m_window->setCurrentPage(TfSendFromExcel::Page::Segments);
        // The chooser stands in for the segment picker. Returning true means a segment was picked,
        // and its two out-values fill the page.
        segments()->setSegmentChooser([](QString* segment, QString* description) {
            *segment = QStringLiteral("1390571");
            *description = QStringLiteral("杭州移动全球通");
            return true;
        });
        segments()->suiButton24Click();
        // The wait notice is raised before the chooser runs.
        QCOMPARE(m_dialogs->warnTexts(), QStringList{"打开可能比较慢，请等待"});
        QCOMPARE(segments()->segmentEdit()->text(), QStringLiteral("1390571"));
        // The label shows the segment followed directly by its description.
        QCOMPARE(segments()->segmentLabel()->text(), QStringLiteral("1390571杭州移动全球通"));
        QVERIFY(m_window->button(QStringLiteral("选择号段"))->isEnabled());
    }

    void saveOpenSortAndQueue()
    {
        // The range 5 to 9 gives five numbers and 0 to 2 gives three, eight in all, listed in
        // generation order.
        generate(QStringLiteral("1390571"), 5, 9, {});
        generate(QStringLiteral("1390570"), 0, 2, {});
        const QString path = m_files.filePath(QStringLiteral("Mobile.txt"));
        m_dialogs->fileAnswers.enqueue(path);
        // suiButton21Click saves through the file dialog, which is offered "Mobile.txt" as the
        // name. suiButton28Click then empties the list.
        segments()->suiButton21Click();
        QCOMPARE(m_dialogs->fileRequests.last().proposal, QStringLiteral("Mobile.txt"));
        segments()->suiButton28Click();
        QVERIFY(segments()->numbers().isEmpty());

        m_dialogs->fileAnswers.enqueue(path);
        // Reopening restores all eight in saved order, so the first number is still the first of
        // the 1390571 run.
        segments()->suiButton22Click();
        QCOMPARE(segments()->numbers().size(), 8);
        QCOMPARE(segments()->numbers().first(), QStringLiteral("13905710005"));
        // A file that cannot be read leaves the list as it is.
        m_dialogs->fileAnswers.enqueue(m_files.filePath(QStringLiteral("missing.txt")));
        segments()->suiButton22Click();
        QCOMPARE(segments()->numbers().size(), 8);
        QVERIFY(m_dialogs->warnTexts().last().startsWith(QStringLiteral("无法打开文件：")));
        // suiButton26Click sorts the list, which moves 13905700000 to the front.
        segments()->suiButton26Click();
        QCOMPARE(segments()->numbers().first(), QStringLiteral("13905700000"));
        // Sorted from then on.
        generate(QStringLiteral("1390569"), 0, 0, {});
        // The single new number lands at the front instead of the end.
        QCOMPARE(segments()->numbers().first(), QStringLiteral("13905690000"));

        // "添加号码" twice with the duplicate filter: the second adds nothing.
        segments()->skipDuplicatesBox()->setChecked(true);
        // The nine listed numbers are queued; the second click, with the duplicate filter on, adds
        // nothing.
        segments()->suiButton29Click();
        QStringList queued;
        for (int i = 0; i < m_window->queue().size(); ++i)
            queued += m_window->queue().rowNumbers(i);
        QCOMPARE(queued.size(), 9);
        segments()->suiButton29Click();
        int after = 0;
        for (int i = 0; i < m_window->queue().size(); ++i)
            after += int(m_window->queue().rowNumbers(i).size());
        QCOMPARE(after, 9);
    }

    void addFollowsTheFirstTabsExtractOption()
    {
        const QString path = m_files.filePath(QStringLiteral("mixed.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Five lines: a plain number, a padded one, one prefixed with 86, one inside other text,
        // and one too short.
        f.write("13905710001\n  13905710002  \n8613905710003\nTel:13905710004 mobile\n123\n");
        f.close();
        m_dialogs->fileAnswers.enqueue(path);
        segments()->suiButton22Click();
        // The extract box on the first tab governs this tab's add. Only three numbers are queued:
        // the padded one is trimmed, one is taken out of the text, and the 86 line and "123" are
        // left out.
        m_window->extractBox()->setChecked(true);
        segments()->suiButton29Click();
        QStringList queued;
        for (int i = 0; i < m_window->queue().size(); ++i)
            queued += m_window->queue().rowNumbers(i);
        QCOMPARE(queued, (QStringList{"13905710001", "13905710002", "13905710004"}));
    }

    // ---- "个性短信" ----------------------------------------------------------------------------

    void sendRowByRowFromTheWindowsButton()
    {
        // The default sign is appended to rows whose content carries no sign of its own.
        TheAppState().defaultSign = QStringLiteral("【Velmora】");
        // Rows: a mobile with a time, a landline, a ten-digit number whose content has its own
        // sign, and a row with no number.
        const QString path = workbook(
            QStringLiteral("rows.xlsx"),
            {{"13905710001", "张先生，您的快递已到", "2026-12-20 09:00:00"},
             {"075512345678", "李女士，您的快递已到", "2026-12-20 09:00:00"},
             {"1390571000", "赵先生，您的快递已到【本店】", ""},
             {"", "没有号码的一行", ""}});
        QVERIFY(!path.isEmpty());
        // Mobile is column 1, content is column 2 and there is no time column, so the third column
        // is ignored.
        openOnSheetTab(path, 1, 2, 0);
        // suiButton35Click selects every row, as selectionCommandsNeedBothColumns shows.
        sheet()->suiButton35Click();
        // The window's message box is ignored on this tab; every content comes from the sheet.
        m_window->messageEdit()->setPlainText(QStringLiteral("这段文字不会被发出"));
        m_window->setCurrentPage(TfSendFromExcel::Page::Personalised);
        m_window->suiSendMsgClick();

        // Two successes and one failure count three of the four rows, and only two requests reach
        // the simulator. The recorded contents show the default sign added to the first row, while
        // the row ending in 【本店】 keeps its own sign.
        QCOMPARE(m_dialogs->warnTexts().last(), QStringLiteral("发送成功2个 发送失败1个"));
        QCOMPARE(SendedRows(),
                 (QList<QStringList>{{"13905710001", "张先生，您的快递已到【Velmora】", "1"},
                                     {"1390571000", "赵先生，您的快递已到【本店】", "1"}}));
        QCOMPARE(m_sim.requests().size(), 2);
        // The queue is untouched, the progress window is hidden and the send button is enabled
        // again.
        QCOMPARE(m_window->queue().size(), 0);
        QVERIFY(!m_window->progressWindow()->isVisible());
        QVERIFY(m_window->sendButton()->isEnabled());
    }

    void timeColumnShowsTheFormatAndWins()
    {
        const QString path =
            workbook(QStringLiteral("timed.xlsx"),
                     {{"13905710001", "周末特惠，全场八折", "2026-12-20 09:00:00"},
                      {"13905710002", "周末特惠，全场八折", "2026-12-21 10:30:00"}});
        // Choosing column 3 as the time column raises exactly one notice about the time format and
        // highlights the third column, which the model reports as 2 counting from zero.
        openOnSheetTab(path, 1, 2, 3);
        QCOMPARE(m_dialogs->infos.size(), 1);
        QVERIFY(m_dialogs->infos[0].startsWith(QStringLiteral("请注意定时时间格式为")));
        QVERIFY(m_dialogs->infos[0].endsWith(QStringLiteral(" 否则会失败!!")));
        QCOMPARE(sheet()->sheetModel()->highlightColumn(), 2);

        // The message box's own schedule does not matter with a time column.
        m_window->sendModeBox()->setCurrentIndex(1);
        m_window->suiComTimeChange();
        sheet()->suiButton35Click();
        m_window->setCurrentPage(TfSendFromExcel::Page::Personalised);
        m_window->suiSendMsgClick();
        QStringList times;
        for (const QJsonObject& r : m_sim.requests())
            times << r.value("params").toObject().value("SetTime").toString();
        QCOMPARE(times, (QStringList{"2026-12-20 09:00:00", "2026-12-21 10:30:00"}));
    }

    void sendNeedsSheetColumnsAndRows_data()
    {
        // The stage says how far the setup goes: 0 opens no workbook, 1 has no mobile column, 2
        // has no content column and 3 has both but no rows selected. For example, stage 2 calls
        // openOnSheetTab(path, 1, 0, 0). Each stage stops at the first missing piece with a single
        // warning and sends no request.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no workbook") << 0 << "请选择工作组";
        QTest::newRow("no mobile column") << 1 << "请选择手机列";
        QTest::newRow("no content column") << 2 << "请选择内容列";
        QTest::newRow("no rows") << 3 << "请选择行或者点全选!";
    }
    void sendNeedsSheetColumnsAndRows()
    {
        QFETCH(int, stage);
        QFETCH(QString, message);
        if (stage > 0) {
            const QString path = workbook(QStringLiteral("one.xlsx"),
                                          {{"13905710001", "周末特惠，全场八折"}});
            openOnSheetTab(path, stage >= 2 ? 1 : 0, stage >= 3 ? 2 : 0, 0);
        }
        m_window->setCurrentPage(TfSendFromExcel::Page::Personalised);
        m_window->suiSendMsgClick();
        QCOMPARE(m_dialogs->warnTexts(), QStringList{message});
        QVERIFY(m_sim.requests().isEmpty());
    }

    void selectionCommandsNeedBothColumns_data()
    {
        QTest::addColumn<int>("mobile");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("no mobile column") << 0 << 2 << "请选择手机列";
        QTest::newRow("no content column") << 1 << 0 << "请选择内容列";
        QTest::newRow("both chosen") << 1 << 2 << QString();
    }
    void selectionCommandsNeedBothColumns()
    {
        QFETCH(int, mobile);
        QFETCH(int, content);
        QFETCH(QString, message);
        const QString path = workbook(QStringLiteral("three.xlsx"),
                                      {{"13905710001", "甲"}, {"13905710002", "乙"},
                                       {"13905710003", "丙"}});
        openOnSheetTab(path, mobile, content, 0);
        QItemSelectionModel* selection = sheet()->sheetGrid()->selectionModel();
        // Row 1 is selected by hand before the command.
        selection->select(sheet()->sheetModel()->index(1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // With both columns chosen, suiButton37Click inverts the selection to rows 0 and 2. With a
        // column missing, it only warns and leaves the single selected row.
        sheet()->suiButton37Click();
        if (!message.isEmpty()) {
            QCOMPARE(m_dialogs->warnTexts(), QStringList{message});
            QCOMPARE(selection->selectedRows().size(), 1);
            return;
        }
        QVERIFY(m_dialogs->warnTexts().isEmpty());
        QVERIFY(SelectedRows(selection, 3) == (std::vector<int>{0, 2}));
        QCOMPARE(selection->currentIndex().row(), 0);
        QCOMPARE(sheet()->selectAllButton()->text(), QStringLiteral("全选"));
        // suiButton35Click selects all three rows, and suiButton36Click clears the selection.
        sheet()->suiButton35Click();
        QCOMPARE(int(SelectedRows(selection, 3).size()), 3);
        sheet()->suiButton36Click();
        QVERIFY(!selection->hasSelection());
    }

    void oneWorkbookForBothTabs()
    {
        const QString path = workbook(QStringLiteral("shared.xlsx"),
                                      {{"13905710001", "周末特惠，全场八折"}});
        openOnSheetTab(path, 1, 2, 0);
        QCOMPARE(sheet()->sheetModel()->rowCount(), 1);

        // Opening on the first tab closes the sheet here ...
        m_dialogs->fileAnswers.enqueue(path);
        // Opening the same file on the first tab lists its two sheets there and empties this tab's
        // grid, sheet box and mobile box.
        m_window->suiButton1Click();
        QCOMPARE(m_window->sheetBox()->count(), 2);
        QCOMPARE(sheet()->sheetModel()->rowCount(), 0);
        QCOMPARE(sheet()->sheetBox()->count(), 0);
        QCOMPARE(sheet()->mobileBox()->count(), 0);

        // ... and opening here closes the first tab's.
        m_window->sheetBox()->setCurrentIndex(1);
        // The first tab loads its sheet, so there is something for the next open to close.
        m_window->suiComTableChange();
        QVERIFY(m_window->sheetGrid()->model()->rowCount() > 0);
        m_dialogs->fileAnswers.enqueue(path);
        sheet()->suiButton34Click();
        // Reopening on this tab empties the first tab's sheet box and grid, while this tab lists
        // the two sheets again.
        QCOMPARE(m_window->sheetBox()->count(), 0);
        QCOMPARE(m_window->sheetGrid()->model()->rowCount(), 0);
        QCOMPARE(sheet()->sheetBox()->count(), 2);
    }
};

VELMORA_TEST(SegmentSheetPagesTest)
#include "tst_SegmentSheetPages.moc"
