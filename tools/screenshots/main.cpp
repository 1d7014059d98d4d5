// velmora-screenshots OUTDIR: the pictures of the README and of the user guide, taken of the
// real windows on a throw-away data folder. Run it under Xvfb (xvfb-run -s "-screen 0
// 1600x1000x24") so that fonts and sizes are those of a desktop:
//   OUTDIR/send-window-1366x768.png, OUTDIR/send-window-1024x700.png   the main window
//   OUTDIR/send-segment-page.png, OUTDIR/send-personalised-page.png      two send tabs
//   OUTDIR/send-contacts-page.png                                         the contact page
//   OUTDIR/guide/*.png                                                    the guide's pictures

#include "ScriptedDialogs.h"
#include "SmallWorkbooks.h"
#include "TestDataFolder.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/app/MainNavigation.h"
#include "core/contacts/ContactGridModel.h"
#include "core/db/TDMData.h"
#include "core/tools/NumberTool.h"
#include "ui/app/AppLook.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/MobileLookupPanel.h"
#include "ui/app/ProgramWindows.h"
#include "ui/app/TfLogIn.h"
#include "ui/app/TfMain.h"
#include "ui/app/WebPane.h"
#include "ui/send/PersonalisedPage.h"
#include "ui/send/SegmentPage.h"
#include "ui/send/ContactGroupPage.h"
#include "ui/send/TfSendFromExcel.h"
#include "ui/tools/TFSetText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolBox>

#include <cstdio>
#include <tuple>

namespace {

// Processes events and waits 300 ms so layout and repaint settle before the grab; a failed save is
// printed and returns false, which main folds into its exit code.
bool Save(QWidget& w, const QString& path)
{
    QApplication::processEvents();
    QTest::qWait(300);
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The demonstration workbook's sheet and phone column chosen, every row queued, a message.
void FillSendWindow(TfSendFromExcel& send, ScriptedDialogs& dialogs, const QString& workbook)
{
    // The file answer is queued before the click that asks for a file.
    dialogs.fileAnswers.enqueue(workbook);
    send.suiButton1Click();
    // Each choice is followed by its handler, sheet before column, because the column list depends
    // on the chosen sheet.
    send.sheetBox()->setCurrentIndex(1);
    send.suiComTableChange();
    send.columnBox()->setCurrentIndex(2);
    send.suiComFieldChange();
    send.suiButton2Click();
    send.suiButton12Click();
    send.messageEdit()->setPlainText(
        QStringLiteral("会员日通知：今晚八点开始全场优惠，欢迎光临！"));
}

// A small contact book: three groups below the root, a dozen contacts, two of them marked.
void FillContactBook()
{
    QSqlDatabase db = QSqlDatabase::database(TDMData::MainConnectionName());
    QSqlQuery q(db);
    // Categories 2 and 4 hang under the root 1, and 3 under 2.
    for (const auto& [id, name, parent] :
         {std::tuple{2, "客户", 1}, std::tuple{3, "华南区", 2}, std::tuple{4, "供应商", 1}}) {
        q.prepare(QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) values (?,?,?)"));
        q.addBindValue(id);
        q.addBindValue(QString::fromUtf8(name));
        q.addBindValue(parent);
        q.exec();
    }
    const char* names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊",
                           "赵敏", "黄强", "周婷", "吴刚", "徐丽", "孙浩"};
    // Contact i goes to category 2 + i % 3, so each category gets four; contact 1 gets mobile
    // 13910002137, birthday "1981-2-5" and the female sex, and all start unmarked ('N').
    for (int i = 0; i < 12; ++i) {
        q.prepare(QStringLiteral("insert into ContactInfo (CatID, Name, Mobile, Sex, BirthDay, Tel, "
                                 "QQ, CompanyName, Sel) values (?,?,?,?,?,?,?,?,'N')"));
        q.addBindValue(2 + i % 3);
        q.addBindValue(QString::fromUtf8(names[i]));
        q.addBindValue(QStringLiteral("139%1").arg(10002000 + i * 137, 8, 10, QLatin1Char('0')));
        q.addBindValue(i % 2 ? QStringLiteral("女") : QStringLiteral("男"));
        q.addBindValue(QStringLiteral("198%1-%2-%3").arg(i % 10).arg(1 + i).arg(3 + i * 2));
        q.addBindValue(QStringLiteral("0755-8%1").arg(1234560 + i));
        q.addBindValue(QString::number(10000000 + i * 7919));
        q.addBindValue(i % 3 ? QStringLiteral("维摩拉贸易") : QStringLiteral("南山电子"));
        q.exec();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    WebPane::PrepareProcess();
    QApplication app(argc, argv);
    // argv[1] is the output folder and argv[2] the workbook for the send window; the usage check
    // follows QApplication, which may take its own arguments out of argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora-screenshots OUTDIR WORKBOOK\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString workbook = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out + QStringLiteral("/guide"));
    ApplyAppLook(app);

    testsupport::TestDataFolder folder;
    // The database is created in the throw-away folder before any window reads it.
    if (!testsupport::MakeSegmentDatabase(folder.filePath(QStringLiteral("myid.dll"))))
        return 1;
    // Nothing reaches out: notices and the version check ask a closed local port.
    folder.setVendorUrls(QStringLiteral("http://127.0.0.1:9/"));
    ConfigIni config(folder.filePath(QStringLiteral("config.ini")));
    config.WriteString(QStringLiteral("Sms"), QStringLiteral("Server"),
                       QStringLiteral("sms1.example.cn;sms2.example.cn"));
    config.WriteString(QStringLiteral("SysInfo"), QStringLiteral("UserID"), QStringLiteral("demo"));
    ScriptedDialogs dialogs;
    bool ok = true;

    {
        // Scoped so the login window is destroyed before the main window is built.
        TfLogIn login(config, dialogs);
        login.show();
        ok &= Save(login, out + QStringLiteral("/guide/login.png"));
    }

    TheAppState().userId = QStringLiteral("demo");
    TheAppState().appTitle = QStringLiteral("Velmora");
    // The login step is replaced with one that returns 1 for this run; it is cleared again before
    // main returns.
    TfMain::SetLoginStep([] { return 1; });
    TDMData data;
    TfMain main(&data, dialogs);
    if (main.Start() != TfMain::StartResult::Started)
        return 1;
    MainWindowRegistry registry;
    RegisterProgramWindows(registry);
    main.CreateWorkingWindows(registry);
    // Null when the window is missing or of another type, and then nothing can be filled.
    auto* send = qobject_cast<TfSendFromExcel*>(main.workingWindow(NavWindow::SendFromExcel));
    if (!send)
        return 1;
    main.show();
    FillSendWindow(*send, dialogs, workbook);

    // Saved at both sizes; the window is then left at 1024x700 for the guide picture.
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        main.resize(size);
        ok &= Save(main, out + QStringLiteral("/send-window-%1x%2.png")
                              .arg(size.width())
                              .arg(size.height()));
    }
    main.resize(1024, 700);
    ok &= Save(main, out + QStringLiteral("/guide/send-file.png"));

    // "通讯录发送" with the whole book listed, two contacts marked and a named message.
    FillContactBook();
    // The entry is found by caption; each entry with that caption is run.
    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].caption == QStringLiteral("通讯录发送"))
            main.RunEntry(i);
    // Marks rows 1 and 4 of the listed group, the two marked contacts of the picture.
    send->contactPage()->ShowGroup(1);
    send->contactPage()->model()->SetMark(1, QLatin1Char('Y'));
    send->contactPage()->model()->SetMark(4, QLatin1Char('Y'));
    send->messageEdit()->setPlainText(QStringLiteral("<%=N%><%=S%>您好，会员日今晚八点开始，欢迎光临！"));
    main.resize(1366, 768);
    ok &= Save(main, out + QStringLiteral("/send-contacts-page.png"));
    main.resize(1024, 700);

    // Only the lookup panel is grabbed, after a search for one number.
    main.lookupPanel()->edit()->setText(QStringLiteral("13800138000"));
    main.lookupPanel()->Search();
    ok &= Save(*main.lookupPanel(), out + QStringLiteral("/guide/segment-lookup.png"));

    // The navigation bar with the data group open: "数据备份", "数据恢复".
    QToolBox* bar = main.navigationBar();
    // The toolbox page is chosen by its title, so the picture does not depend on the page order.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->itemText(i) == QStringLiteral("数据备份"))
            bar->setCurrentIndex(i);
    ok &= Save(*bar, out + QStringLiteral("/guide/backup.png"));

    // The list mixes duplicates, an empty entry, a number with spaces and a landline so the tool
    // shows each case; the tool gets a callback that does nothing.
    send->numberTool().workList = {QStringLiteral("13800138000"), QStringLiteral("13900000001"),
                                   QStringLiteral("13800138000"), QStringLiteral(" 1350000 0002"),
                                   QString(), QStringLiteral("075512345678")};
    TFSetText tool(send->numberTool(), dialogs, [](const QStringList&) {});
    tool.show();
    ok &= Save(tool, out + QStringLiteral("/guide/number-tool.png"));

    // The segment tab with a generated segment, and the personalised tab with a sheet whose
    // rows each carry their number, text and time.
    SendTabs all;
    // All four tabs are made visible before pages are chosen by name.
    all.visible = {true, true, true, true};
    send->setSendTabs(all);
    main.resize(1366, 768);
    send->setCurrentPage(TfSendFromExcel::Page::Segments);
    SegmentPage* segments = send->segmentPage();
    // Segment and label are set directly and the range end set to 200 before generating.
    segments->segmentEdit()->setText(QStringLiteral("1390571"));
    segments->segmentLabel()->setText(QStringLiteral("1390571杭州"));
    segments->toSpin()->setValue(200);
    segments->suiButton13Click();
    ok &= Save(main, out + QStringLiteral("/send-segment-page.png"));

    const QString sheetBook = folder.filePath(QStringLiteral("personal.xlsx"));
    QList<QStringList> rows;
    const QStringList names = {QStringLiteral("张先生"), QStringLiteral("李女士"),
                               QStringLiteral("王经理"), QStringLiteral("赵老师")};
    // Row i has number 13905710001 + i, greeting names[i % 4] and day 20 + i % 5: row 7 is
    // 13905710008, the fourth greeting, day 22.
    for (int i = 0; i < 12; ++i)
        rows << QStringList{QString::number(13905710001LL + i),
                            names[i % 4] + QStringLiteral("您好，您订购的商品已发货，请注意查收。"),
                            QStringLiteral("2026-12-%1 09:30:00").arg(20 + i % 5)};
    // A failed write marks the run failed but the remaining steps still run.
    ok &= smallworkbooks::WriteBytes(sheetBook, smallworkbooks::XlsxOfTexts(rows));
    send->setCurrentPage(TfSendFromExcel::Page::Personalised);
    PersonalisedPage* personal = send->personalPage();
    // Queued before the click, as for the send window.
    dialogs.fileAnswers.enqueue(sheetBook);
    personal->suiButton34Click();
    // Sheet 1, phone column 1 and text column 2 are chosen, each followed by its handler.
    personal->sheetBox()->setCurrentIndex(1);
    personal->suiComTableMyChange();
    personal->mobileBox()->setCurrentIndex(1);
    personal->suiComFieldMyChange();
    personal->contentBox()->setCurrentIndex(2);
    personal->suiContFieldMyChange();
    ok &= Save(main, out + QStringLiteral("/send-personalised-page.png"));

    // Skipping the exit confirmation lets the main window close without a prompt; ok alone decides
    // the exit code.
    main.setSkipExitConfirm(true);
    TfMain::SetLoginStep({});
    return ok ? 0 : 1;
}
