/*
 * Provides the frameless main window of the program: its head strip, menu row, toolbar, navigation
 * bar, top strip of notice and contact panes, docking panel and status line. Start loads branding
 * into the shared AppState, runs the login step, then prepares, opens and updates the database.
 * CreateWorkingWindows builds the run-long working windows from a registry. Each navigation entry
 * can appear as the head close button, a menu action, a toolbar button, a navigation-bar button or
 * the link label. Their widgets are recorded by entry index in m_entryWidgets, so
 * UpdateEntryStates enables them together and every click goes through RunEntry(index). The
 * constructor must build the layout before Start, because Start writes into those widgets.
 */
#include "ui/app/TfMain.h"

#include "ui/app/AppLook.h"
#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/Dialogs.h"
#include "ui/app/MainLogin.h"
#include "ui/app/MainNotices.h"
#include "ui/app/MainWindowRegistry.h"
#include "core/app/Login.h"
#include "core/app/MainWindowRules.h"
#include "ui/app/MaintenanceActions.h"
#include "ui/app/WebPane.h"
#include "ui/app/MobileLookupPanel.h"
#include "ui/app/SendTabHost.h"
#include "ui/app/UserGuide.h"
#include "core/base/ResponsiveCall.h"
#include "ui/app/WidgetDialogs.h"
#include "ui/send/UnknownRequestsWindow.h"
#include "core/db/SegmentDatabase.h"
#include "core/db/TDMData.h"
#include "core/send/SendEngine.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One login step shared by every TfMain, kept in a function-local static. While it is empty, Start
// falls back to RunMainLogin.
TfMain::LoginStep& LoginStepSlot()
{
    static TfMain::LoginStep step;
    return step;
}

// The picture of each entry, by its caption (or the first word of its hint).
QString IconName(const NavEntry& e)
{
    // Several captions share one picture, for example both "sent" keys. A caption that is not
    // listed gives an empty name.
    static const std::map<QString, QString> names = {
        {QStringLiteral("从Excel发送"), QStringLiteral("excel")},
        {QStringLiteral("通讯录发送"), QStringLiteral("book")},
        {QStringLiteral("手机号码段发送"), QStringLiteral("segment")},
        {QStringLiteral("个性短信"), QStringLiteral("personal")},
        {QStringLiteral("退订/黑名单"), QStringLiteral("stoplist")},
        {QStringLiteral("发送短信"), QStringLiteral("send")},
        {QStringLiteral("通讯录管理"), QStringLiteral("book")},
        {QStringLiteral("新建联系"), QStringLiteral("contact_add")},
        {QStringLiteral("常用短语"), QStringLiteral("phrase")},
        {QStringLiteral("已发短信"), QStringLiteral("sent")},
        {QStringLiteral("已发信息"), QStringLiteral("sent")},
        {QStringLiteral("已发统计"), QStringLiteral("stats")},
        {QStringLiteral("短信统计"), QStringLiteral("stats")},
        {QStringLiteral("接收短信"), QStringLiteral("inbox")},
        {QStringLiteral("数据备份"), QStringLiteral("backup")},
        {QStringLiteral("数据恢复"), QStringLiteral("restore")},
        {QStringLiteral("压缩数据库"), QStringLiteral("compact")},
        {QStringLiteral("余额查询"), QStringLiteral("balance")},
        {QStringLiteral("查询余额"), QStringLiteral("balance")},
        {QStringLiteral("密码修改"), QStringLiteral("key")},
        {QStringLiteral("意见反馈"), QStringLiteral("advice")},
        {QStringLiteral("在线升级"), QStringLiteral("update")},
        {QStringLiteral("帮助"), QStringLiteral("help")},
        {QStringLiteral("关于"), QStringLiteral("about")},
        {QStringLiteral("版本"), QStringLiteral("version")},
        {QStringLiteral("退出"), QStringLiteral("exit")},
    };
    // Toolbar entries are looked up by their toolbar label and all others by their full caption,
    // so one entry never needs two keys.
    auto it = names.find(e.toolbar ? e.toolbarLabel() : e.caption);
    // The menu row checks for the empty result before setting an icon. The toolbar and navigation
    // bar pass it to AppIcon as it is.
    return it == names.end() ? QString() : it->second;
}

// The frame is parented at once, so Qt's parent ownership deletes it with the window. The object
// name is what the lookups and styling see.
QFrame* NewFrame(const QString& objectName, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(objectName);
    return f;
}

} // namespace

// Replaces the step for every later Start, because the slot is static. An empty step restores
// RunMainLogin.
void TfMain::SetLoginStep(LoginStep step)
{
    LoginStepSlot() = std::move(step);
}

// Reads appTitle when it is called. Before Start loads the branding it shows whatever appTitle
// held, which is why Start sets the head label again.
QString TfMain::HeadTitle()
{
    return MainHeadTitle(TheAppState().appTitle);
}

// Uses the program-wide AppDialogs; the other constructor accepts any Dialogs in its place.
TfMain::TfMain(TDMData* data, QWidget* parent)
    : TfMain(data, AppDialogs(), parent)
{
}

TfMain::TfMain(TDMData* data, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_data(data)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TfMain"));
    setAttribute(Qt::WA_StyledBackground, true);
    resize(kMainDesignWidth, kMainDesignHeight);
    // BuildLayout fills m_entryWidgets before UpdateEntryStates walks it. No registry or working
    // windows exist yet, so Dock and registry-backed entries start disabled.
    BuildLayout();
    UpdateEntryStates();
}

TfMain::~TfMain() = default;

// ---------------------------------------------------------------------------------------------
// Creation

TfMain::StartResult TfMain::Start()
{
    AppState& app = TheAppState();
    // Dates: every date and time text of the program is written and parsed with explicit
    // "yyyy-MM-dd" / "hh:mm:ss" formats, so no process-wide format needs setting here.

    app.fullTitle = LoadBranding(kFullTitle);
    // Branding is loaded before the login runs, so the login step already sees the product title
    // and vendor details.
    app.appTitle = LoadBranding(kProductTitle);
    app.vendorPhone1 = LoadBranding(kVendorPhone1);
    app.vendorPhone2 = LoadBranding(kVendorPhone2);
    app.vendorMessenger1 = LoadBranding(kVendorMessenger1);
    app.vendorMessenger2 = LoadBranding(kVendorMessenger2);
    app.updaterExe = LoadBranding(kUpdaterFile);

    // The display name stays empty while the login runs. It is set to the app title only after a
    // successful login.
    QGuiApplication::setApplicationDisplayName(QString());
    m_weakPasswordLogin = false;

    const LoginStep& step = LoginStepSlot();
    // Any step set through SetLoginStep takes the place of the standard login, and both return the
    // same result codes.
    const int r = step ? step() : RunMainLogin();
    // Only a finished login or a weak-password login goes on. Every other code leaves
    // m_loginSucceeded false and returns before the database is touched.
    if (r != kLoginDone && r != kLoginWeakPassword) {
        // The caller ends the program; this window is never shown.
        m_loginSucceeded = false;
        // The window is shrunk to nothing, because it is never shown after a failed login.
        setMinimumSize(0, 0);
        resize(0, 0);
        return StartResult::LoginEnded;
    }
    m_loginSucceeded = true;
    m_weakPasswordLogin = (r == kLoginWeakPassword);
    // The link label is shown only for the demo user.
    m_ltest->setVisible(app.userId == DemoUserName());
    QGuiApplication::setApplicationDisplayName(app.appTitle);
    setWindowTitle(app.appTitle);

    m_skipExitConfirm = false;
    m_label23->setText(HeadTitle());
    m_bannerTitle->setText(app.appTitle);

    m_msgContent->ShowHtml(QString());
    // The address is built from the vendor URL, the user id and the server kind, and is loaded
    // into the small 25x25 pane.
    m_statisticsAddress =
        StatisticsPageAddress(LoadBranding(kVendorWebUrl), app.userId, app.serverKind);
    m_webBrowser1->load(QUrl(m_statisticsAddress));

    // Plain concatenation, so appDir must end with a separator. For example "C:/app/" gives
    // "C:/app/Res2/".
    app.res2Dir = app.appDir + QStringLiteral("Res2/");
    app.skinDir = app.appDir + QStringLiteral("skin/");

    // Without its database the program would send messages that no history records: a
    // database that cannot be opened or brought up to date is shown and ends the start.
    if (!m_data)
        return StartResult::Started;
    // This runs before Open, so the first open finds the segment file already built.
    PrepareSegmentDatabase();
    if (!m_data->Open()) {
        m_dialogs.ShowWarn(QStringLiteral("无法打开数据库，程序将退出。\n") + m_data->lastError(),
                           false, QStringLiteral("Velmora"));
        return StartResult::DatabaseFailed;
    }
    // The lookup panel is cleared only after the database opened and before the schema update.
    m_lookup->ClearValues();
    if (!m_data->ApplySchemaChanges()) {
        m_dialogs.ShowWarn(QStringLiteral("数据库结构更新失败，程序将退出。\n")
                               + m_data->lastError(),
                           false, QStringLiteral("Velmora"));
        return StartResult::SchemaFailed;
    }
    // Notices start only once the database is open and up to date.
    StartMainNotices(*this, m_dialogs);
    return StartResult::Started;
}

void TfMain::ShowStatus(const QString& text)
{
    m_status->setText(text);
}

void TfMain::PrepareSegmentDatabase()
{
    // A first start builds the number-segment database, which takes seconds: it is built on a
    // worker thread behind a progress box, so the program never looks hung. Opening the
    // databases then finds the file; a failed build is left to the opening to report.
    const QString path = TheAppState().appDir + QStringLiteral("myid.dll");
    // An existing file skips the build and the progress box entirely.
    if (QFileInfo::exists(path))
        return;
    // A range of 0 to 0 gives a busy indicator with no percentage. Removing the cancel button
    // leaves nothing that could stop the build halfway.
    QProgressDialog progress(QStringLiteral("正在生成号码段数据库，请稍候..."), QString(), 0, 0);
    progress.setWindowTitle(WarnCaption(QStringLiteral("Velmora")));
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    // The progress box is a local object, so it goes away as soon as this method returns. A null
    // second argument means the build reports no progress.
    RunOffThread([path] { BuildSegmentDatabase(path, nullptr); });
}

void TfMain::CreateWorkingWindows(const MainWindowRegistry& registry)
{
    // Only the registry's address is kept, so the registry must outlive this window.
    // EntryAvailable and ShowWindowModally read it later.
    m_registry = &registry;
    // Walks every NavWindow value from 0 up to Count by casting the integer.
    for (int i = 0; i < static_cast<int>(NavWindow::Count); ++i) {
        const auto id = static_cast<NavWindow>(i);
        // Only Run-lifetime windows are built here. PerUse windows are created fresh on each use
        // by ShowWindowModally.
        if (!registry.Has(id) || registry.lifetime(id) != MainWindowRegistry::Lifetime::Run)
            continue;
        QWidget* w = registry.Create(id, *this);
        if (!w)
            continue;
        // A window that the registry already parented keeps its parent.
        if (!w->parentWidget()) {
            // Kept for the whole run: owned by the frame. Dialogs stay windows of their own.
            if (qobject_cast<QDialog*>(w))
                w->setParent(this, w->windowFlags());
            else
                w->setParent(m_mainPanel);
        }
        // A window with something for the status line says so by its statusText(QString)
        // signal; the windows never look for this frame themselves.
        if (w->metaObject()->indexOfSignal("statusText(QString)") >= 0)
            connect(w, SIGNAL(statusText(QString)), this, SLOT(ShowStatus(QString)));
        // Shown only when docked (a window that docked itself as it was created stays docked).
        if (w != m_currentChild && !w->isWindow())
            w->hide();
        m_windows[id] = w;
    }
    // Entries are refreshed now that working windows exist, which enables the Dock entries that
    // have one.
    UpdateEntryStates();
}

void TfMain::ShowUnknownRequests()
{
    // Needs an open connection. Otherwise nothing is shown.
    if (!m_data || !m_data->oCon().isOpen())
        return;
    UnknownRequestsWindow window(m_data->oCon(), m_dialogs, this);
    // A failed load or an empty list shows no dialog at all.
    if (!window.Load() || window.count() == 0)
        return;
    // A resend is passed on only when the SendFromExcel window is a SendTabHost. The numbers and
    // text are queued there and that window is docked. Because the window is a local, the
    // connection ends with it.
    connect(&window, &UnknownRequestsWindow::resendRequested, this,
            [this](const QStringList& numbers, const QString& text) {
                QWidget* send = workingWindow(NavWindow::SendFromExcel);
                if (auto* host = dynamic_cast<SendTabHost*>(send)) {
                    host->QueueForResend(numbers, text);
                    DockChild(send);
                }
            });
    window.exec();
}

QWidget* TfMain::workingWindow(NavWindow window) const
{
    // Gives nullptr for a window that the registry never created.
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.data();
}

void TfMain::setUpdateRunner(std::function<void()> runner)
{
    // An empty runner disables every OnlineUpdate entry at once, because the states are refreshed
    // here.
    m_updateRunner = std::move(runner);
    UpdateEntryStates();
}

// ---------------------------------------------------------------------------------------------
// Docking and navigation

void TfMain::DockChild(QWidget* window)
{
    if (!window)
        return;
    // The previous docked window is closed before the new one takes its place.
    QWidget* current = m_currentChild;
    if (current && current != window)
        current->close();
    if (window != current) {
        // Closed first so that showing it again refreshes it.
        window->close();
        // Reparenting with Qt::Widget flags turns a window that was floating into an embedded
        // child of the main panel.
        if (window->parentWidget() != m_mainPanel || window->isWindow())
            window->setParent(m_mainPanel, Qt::Widget);
        // The window is added to the layout only once, with stretch 1 so it fills the panel.
        if (m_mainPanelLayout->indexOf(window) < 0)
            m_mainPanelLayout->addWidget(window, 1);
    }
    // The placeholder is hidden as soon as any window is docked. Nothing here shows it again.
    m_placeholder->hide();
    window->show();
    m_currentChild = window;
}

bool TfMain::EntryAvailable(const NavEntry& e) const
{
    // Answers whether an entry can run now. UpdateEntryStates uses it to enable widgets, and
    // RunEntry checks it again before acting.
    switch (e.action) {
    case NavAction::Dock:
        return workingWindow(e.window) != nullptr;
    case NavAction::ShowModal:
        // A PerUse window counts as available even though none exists yet, because
        // ShowWindowModally creates it on demand.
        if (m_registry && m_registry->Has(e.window)
            && m_registry->lifetime(e.window) == MainWindowRegistry::Lifetime::PerUse)
            return true;
        return workingWindow(e.window) != nullptr;
    case NavAction::Backup:
    case NavAction::Restore:
    case NavAction::Compact:
        // The maintenance actions need only a database object. RunEntry dereferences m_data on the
        // strength of this check.
        return m_data != nullptr;
    case NavAction::OnlineUpdate:
        return static_cast<bool>(m_updateRunner);
    case NavAction::Help:
    case NavAction::Version:
    case NavAction::Exit:
        return true;
    // Entries with no action are always disabled.
    case NavAction::None:
        return false;
    }
    // Reached only for a value outside the enum's listed cases.
    return false;
}

void TfMain::UpdateEntryStates()
{
    const QVector<NavEntry>& entries = MainNavigationEntries();
    // Bounded by both sizes, so this does nothing before BuildLayout has sized m_entryWidgets.
    for (int i = 0; i < entries.size() && i < m_entryWidgets.size(); ++i) {
        const bool on = EntryAvailable(entries[i]);
        for (QAbstractButton* b : m_entryWidgets[i].buttons)
            b->setEnabled(on);
        for (QAction* a : m_entryWidgets[i].actions)
            a->setEnabled(on);
    }
    // m_ltest stays null when no entry is marked as a link.
    if (m_ltest) {
        // Uses the first entry marked as a link. It gives -1 when there is none, and the label is
        // then disabled.
        const int link = [&] {
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].link)
                    return i;
            return -1;
        }();
        m_ltest->setEnabled(link >= 0 && EntryAvailable(entries[link]));
    }
}

void TfMain::RunEntry(int index)
{
    const QVector<NavEntry>& entries = MainNavigationEntries();
    // An index outside the entry list is ignored.
    if (index < 0 || index >= entries.size())
        return;
    const NavEntry& e = entries[index];
    // Checked again here because a click can arrive after the state has changed since the widgets
    // were last enabled. Hidden entries never run.
    if (e.hidden || !EntryAvailable(e))
        return;
    if (e.setsStatus)
        m_status->setText(e.caption);

    switch (e.action) {
    case NavAction::Dock: {
        QWidget* w = workingWindow(e.window);
        // The send-tab rule is applied to the host's current tabs before it is docked, so the
        // docked window opens with the tabs this entry asks for.
        if (e.sendTabs != SendTabRule::Untouched) {
            if (auto* host = dynamic_cast<SendTabHost*>(w))
                host->setSendTabs(ApplySendTabRule(host->sendTabs(), e.sendTabs));
        }
        DockChild(w);
        break;
    }
    case NavAction::ShowModal:
        ShowWindowModally(e);
        break;
    case NavAction::Backup:
        // m_data is non-null here, because EntryAvailable requires it for Backup, Restore and
        // Compact.
        BackupDatabase(m_dialogs, *m_data);
        break;
    case NavAction::Restore:
        RestoreDatabase(m_dialogs, *m_data);
        break;
    case NavAction::Compact:
        CompactDatabaseFile(m_dialogs, *m_data);
        break;
    case NavAction::OnlineUpdate:
        // The runner is non-empty here, because EntryAvailable checks it.
        m_updateRunner();
        break;
    case NavAction::Help: {
        // An installed help file opens with its program. Without one, or without a program for
        // it, the guide that comes with the program is shown: "帮助" never does nothing.
        const QString help = TheAppState().appDir + QStringLiteral("help.chm");
        if (QFileInfo::exists(help) && QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
            break;
        // The guide is created once as a child of this window and reused. Later calls only bring
        // it to the front.
        if (!m_userGuide)
            m_userGuide = new UserGuide(this);
        m_userGuide->show();
        m_userGuide->raise();
        m_userGuide->activateWindow();
        break;
    }
    case NavAction::Version:
        m_dialogs.ShowInfo(VersionEntryText(), QStringLiteral("Velmora"));
        break;
    case NavAction::Exit:
        // Goes through closeEvent, so the exit confirmation and the send check still apply.
        close();
        break;
    case NavAction::None:
        break;
    }
}

void TfMain::ShowWindowModally(const NavEntry& e)
{
    // A PerUse window is created for this one use.
    if (m_registry && m_registry->Has(e.window)
        && m_registry->lifetime(e.window) == MainWindowRegistry::Lifetime::PerUse) {
        QWidget* w = m_registry->Create(e.window, *this);
        if (!w)
            return;
        // A dialog runs modally and is deleted as soon as exec returns.
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            if (!dialog->parentWidget())
                dialog->setParent(this, dialog->windowFlags());
            dialog->exec();
            delete dialog;
        } else {
            // Any other widget deletes itself when closed, because show returns at once and
            // nothing else holds it.
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
        }
        return;
    }
    // Run-lifetime windows are reused and never deleted here. A missing window shows nothing.
    QWidget* w = workingWindow(e.window);
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->exec();
    } else if (w) {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
}

// ---------------------------------------------------------------------------------------------
// Panes

void TfMain::ShowNotice(const QString& text)
{
    // Replaces the notice text as plain text.
    m_memo1->setPlainText(text);
}

void TfMain::ShowContact(const QString& html)
{
    m_msgContent->ShowHtml(html);
}

void TfMain::ToggleTopStrip()
{
    // The open state is recognised by an exact height match with kTopStripOpenHeight. Any other
    // height counts as folded.
    if (m_wbPanelTop->height() == kTopStripOpenHeight) {
        m_image3->setIcon(AppIcon(QStringLiteral("chevron_down")));
        m_wbPanelTop->setFixedHeight(kTopStripFoldedHeight);
    } else {
        m_image3->setIcon(AppIcon(QStringLiteral("chevron_up")));
        m_wbPanelTop->setFixedHeight(kTopStripOpenHeight);
    }
    // The panes are placed again at once, so their visibility follows the new height.
    LayoutTopStrip();
}

void TfMain::LayoutTopStrip()
{
    // The panels are placed by hand, not by a layout: their width follows the strip's, and a
    // layout would turn it into a minimum width that stops the window from shrinking.
    const int w = m_wbPanelTop->width();
    const int h = m_wbPanelTop->height();
    // The notice and contact panels have the same width, which NoticePanelWidth derives from the
    // strip's width.
    const int panel = NoticePanelWidth(w);
    // Folded, the strip shows the panels' captions only (and the toggle to open it again).
    const bool open = h >= kTopStripOpenHeight;
    m_memo1->setVisible(open);
    m_msgContent->setVisible(open);
    m_webBrowser1->setVisible(open);
    m_noticePanel->setGeometry(0, 0, panel, h);
    // The contact panel is pinned to the right edge.
    m_contactPanel->setGeometry(w - panel, 0, panel, h);
    // The name shows only where it fits between the panels.
    const QRect middle(panel, 0, w - 2 * panel, h);
    m_banner->setGeometry(middle);
    m_banner->setVisible(open && middle.width() >= m_banner->sizeHint().width());
}

// ---------------------------------------------------------------------------------------------
// Window frame

void TfMain::ShowFilled()
{
    // Without a screen the window keeps its current geometry and is still shown.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    show();
}

// Counts as filled only when the geometry equals the work area exactly. A window moved by one
// pixel does not count.
bool TfMain::fillsWorkArea() const
{
    QScreen* s = screen();
    return s && geometry() == s->availableGeometry();
}

void TfMain::ToggleMaximised()
{
    QScreen* s = screen();
    if (!s)
        return;
    // The new geometry comes from GeometryAfterMaximiseToggle, given the current geometry and the
    // work area.
    setGeometry(GeometryAfterMaximiseToggle(geometry(), s->availableGeometry()));
    // The icon follows the geometry that results, not the one asked for.
    m_maxButton->setIcon(AppIcon(fillsWorkArea() ? QStringLiteral("win_restore")
                                              : QStringLiteral("win_max")));
}

void TfMain::closeEvent(QCloseEvent* event)
{
    // While any send runs, this close is always refused.
    if (SendEngine::AnyRunning()) {
        // The database stays open until the send has recorded its request in flight; the
        // window closes once the send is over.
        event->ignore();
        // A second close while the program already waits for the send does nothing more. A refused
        // confirmation also leaves the send running.
        if (m_closeAfterSend || !ExitDuringSendConfirmed(m_dialogs))
            return;
        m_closeAfterSend = true;
        // The queued single-shot connection closes the window once, after the engine reports idle.
        // m_skipExitConfirm keeps that second close from asking again.
        connect(
            &SendEngine::Notifier(), &SendActivityNotifier::idle, this,
            [this] {
                m_skipExitConfirm = true;
                close();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        SendEngine::RequestStopAll();
        return;
    }
    // m_skipExitConfirm is passed on, so a close after a send can skip the question.
    if (!ExitConfirmed(m_dialogs, m_skipExitConfirm)) {
        event->ignore();
        return;
    }
    // The contact group is saved only on a close that is actually accepted.
    SaveContactGroupOnExit();
    event->accept();
}

bool TfMain::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the strip handle its own resize normally after the panes are placed.
    if (watched == m_wbPanelTop && event->type() == QEvent::Resize) {
        LayoutTopStrip();
        return false;
    }
    if (watched == m_head) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            // A left double-click toggles maximise. It also cancels any drag that the press of
            // that click started.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_dragging = false;
                ToggleMaximised();
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // Dragging is refused while the window fills the work area. m_dragStart holds the
            // cursor's offset from the frame's top-left. For example, the cursor at (500,300) with
            // the frame at (400,280) gives (100,20); moving the cursor to (650,310) then places
            // the window at (550,290).
            if (me->button() == Qt::LeftButton && !fillsWorkArea()) {
                m_dragging = true;
                m_dragStart = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragStart);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            // The release is not consumed, so the head strip still receives it.
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TfMain::BuildLayout()
{
    // Sized first, so every builder can append widgets at the position of their entry.
    m_entryWidgets.resize(MainNavigationEntries().size());

    auto* frame = NewFrame(QStringLiteral("mainFrame"), this);
    // The 1-pixel margin leaves a border visible around the frameless window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(frame);

    auto* root = new QVBoxLayout(frame);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(BuildHeadStrip());
    // Built top to bottom in this order. BuildMenuRow must run before BuildTopStrip, whose memo
    // context menu uses m_menus.
    root->addWidget(BuildMenuRow());
    root->addWidget(BuildToolbar());

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    auto* left = NewFrame(QStringLiteral("leftColumn"), frame);
    // The left column keeps a fixed width of 196 while the right side takes all the stretch.
    left->setFixedWidth(196);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(6, 6, 6, 6);
    leftLayout->setSpacing(6);
    leftLayout->addWidget(BuildNavigationBar(), 1);
    body->addWidget(left);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 6, 6, 6);
    right->setSpacing(6);
    right->addWidget(BuildTopStrip());
    // The lookup panel is created here, and Start clears it after the database opens.
    m_lookup = new MobileLookupPanel(m_dialogs, frame);
    right->addWidget(m_lookup);
    m_mainPanel = NewFrame(QStringLiteral("mainPanel"), frame);
    m_mainPanelLayout = new QVBoxLayout(m_mainPanel);
    m_mainPanelLayout->setContentsMargins(0, 0, 0, 0);
    m_mainPanelLayout->setSpacing(0);
    // A quiet picture while no working window is docked.
    m_placeholder = new QLabel(m_mainPanel);
    m_placeholder->setObjectName(QStringLiteral("mainPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setPixmap(AppIcon(QStringLiteral("logo_pale")).pixmap(QSize(160, 160)));
    m_mainPanelLayout->addWidget(m_placeholder, 1);
    right->addWidget(m_mainPanel, 1);
    body->addLayout(right, 1);

    root->addLayout(body, 1);
    // The status line comes last, below the body.
    root->addWidget(BuildStatusLine());
}

QWidget* TfMain::BuildHeadStrip()
{
    m_head = NewFrame(QStringLiteral("ImagePanelHead"), this);
    m_head->setFixedHeight(38);
    // This window filters the head strip's events to provide dragging and maximising by
    // double-click.
    m_head->installEventFilter(this);

    auto* logo = new QLabel(m_head);
    logo->setObjectName(QStringLiteral("headLogo"));
    logo->setPixmap(AppIcon(QStringLiteral("logo")).pixmap(QSize(22, 22)));

    m_label23 = new QLabel(HeadTitle(), m_head);
    m_label23->setObjectName(QStringLiteral("Label23"));
    m_label23->setTextFormat(Qt::PlainText); // branding from the gateway

    auto makeButton = [this](const QString& name, const QString& icon) {
        auto* b = new QToolButton(m_head);
        b->setObjectName(name);
        b->setProperty("windowButton", true);
        b->setIcon(AppIcon(icon));
        b->setIconSize(QSize(14, 14));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    };
    auto* minimise = makeButton(QStringLiteral("headMinimise"), QStringLiteral("win_min"));
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    // The maximise button starts with the restore icon. ToggleMaximised sets the icon from the
    // geometry after each toggle.
    m_maxButton = makeButton(QStringLiteral("headMaximise"), QStringLiteral("win_restore"));
    connect(m_maxButton, &QToolButton::clicked, this, &TfMain::ToggleMaximised);
    // The close button has no handler of its own. Only entries flagged headStrip connect it, and
    // with several such entries the last one sets the tooltip.
    auto* close = makeButton(QStringLiteral("headClose"), QStringLiteral("win_close"));

    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].headStrip) {
            close->setToolTip(entries[i].caption);
            m_entryWidgets[i].buttons << close;
            connect(close, &QToolButton::clicked, this, [this, i] { RunEntry(i); });
        }
    }

    auto* layout = new QHBoxLayout(m_head);
    layout->setContentsMargins(12, 0, 4, 0);
    layout->setSpacing(8);
    layout->addWidget(logo);
    layout->addWidget(m_label23);
    layout->addStretch(1);
    layout->setSpacing(2);
    layout->addWidget(minimise);
    layout->addWidget(m_maxButton);
    layout->addWidget(close);
    return m_head;
}

QWidget* TfMain::BuildMenuRow()
{
    auto* row = NewFrame(QStringLiteral("menuRow"), this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(2);

    const QStringList& groups = NavigationGroupCaptions();
    const QVector<NavEntry>& entries = MainNavigationEntries();
    // One menu and one menu button per group. An entry joins the menu whose index equals its menu
    // field.
    for (int m = 0; m < groups.size(); ++m) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("menu%1").arg(m + 1));
        for (int i = 0; i < entries.size(); ++i) {
            const NavEntry& e = entries[i];
            if (e.menu != m)
                continue;
            QAction* a = menu->addAction(e.captionInMenu());
            const QString icon = IconName(e);
            if (!icon.isEmpty())
                a->setIcon(AppIcon(icon));
            // Hidden entries still get an invisible action, so RunEntry and the state updates
            // treat them like any other entry.
            a->setVisible(!e.hidden);
            m_entryWidgets[i].actions << a;
            connect(a, &QAction::triggered, this, [this, i] { RunEntry(i); });
        }
        // m_menus follows group order. The last menu also serves as the notice memo's context
        // menu.
        m_menus << menu;

        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("menuButton%1").arg(m + 1));
        button->setProperty("menuButton", true);
        button->setText(groups[m]);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        // Each menu opens just below its button, 4 pixels left of its left edge and 2 pixels
        // below its bottom edge.
        connect(button, &QToolButton::clicked, this, [button, menu] {
            menu->popup(button->mapToGlobal(QPoint(-4, button->height() + 2)));
        });
        // Kept in order for menuButton(index).
        m_menuButtons << button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return row;
}

QWidget* TfMain::BuildToolbar()
{
    auto* bar = NewFrame(QStringLiteral("toolbar"), this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 3, 12, 3);
    layout->setSpacing(4);

    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const NavEntry& e = entries[i];
        // Only entries flagged for the toolbar get a button. Its text is the short label and its
        // tooltip the full caption.
        if (!e.toolbar)
            continue;
        auto* b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("toolbarButton"));
        b->setText(e.toolbarLabel());
        b->setToolTip(e.caption);
        b->setIcon(AppIcon(IconName(e)));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(64);
        m_entryWidgets[i].buttons << b;
        connect(b, &QToolButton::clicked, this, [this, i] { RunEntry(i); });
        // The separator is added before the Exit button, which sets that button apart from the
        // rest.
        if (e.action == NavAction::Exit) {
            auto* sep = new QFrame(bar);
            sep->setObjectName(QStringLiteral("toolbarSeparator"));
            sep->setFrameShape(QFrame::VLine);
            layout->addWidget(sep);
        }
        layout->addWidget(b);
    }
    layout->addStretch(1);

    // Every link entry makes a label, and m_ltest ends up holding the last one.
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i].link)
            continue;
        m_ltest = new QLabel(bar);
        m_ltest->setObjectName(QStringLiteral("ltest"));
        m_ltest->setText(
            QStringLiteral("<a href=\"#\" style=\"color:#c0392b; text-decoration:none;\">%1</a>")
                .arg(entries[i].caption));
        m_ltest->setTextFormat(Qt::RichText);
        m_ltest->setCursor(Qt::PointingHandCursor);
        // Hidden until Start shows the label for the demo user.
        m_ltest->setVisible(false);
        connect(m_ltest, &QLabel::linkActivated, this, [this, i] { RunEntry(i); });
        layout->addWidget(m_ltest);
    }

    // The update progress bar starts hidden and fixed at 180 pixels wide.
    m_pbUpdate = new QProgressBar(bar);
    m_pbUpdate->setObjectName(QStringLiteral("pbUpdate"));
    m_pbUpdate->setFixedWidth(180);
    m_pbUpdate->setTextVisible(false);
    m_pbUpdate->setVisible(false);
    layout->addWidget(m_pbUpdate);
    return bar;
}

QWidget* TfMain::BuildNavigationBar()
{
    m_navBar = new QToolBox(this);
    m_navBar->setObjectName(QStringLiteral("navBar"));
    const QStringList& groups = NavigationGroupCaptions();
    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int g = 0; g < groups.size(); ++g) {
        auto* page = new QWidget(m_navBar);
        page->setObjectName(QStringLiteral("navPage"));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(1);
        for (int i = 0; i < entries.size(); ++i) {
            const NavEntry& e = entries[i];
            // Each group becomes one QToolBox page. Hidden entries get no navigation button at
            // all.
            if (e.barGroup != g || e.hidden)
                continue;
            auto* b = new QToolButton(page);
            b->setObjectName(QStringLiteral("navItem"));
            b->setText(e.caption);
            b->setIcon(AppIcon(IconName(e)));
            b->setIconSize(QSize(20, 20));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            b->setAutoRaise(true);
            b->setCursor(Qt::PointingHandCursor);
            m_entryWidgets[i].buttons << b;
            connect(b, &QToolButton::clicked, this, [this, i] { RunEntry(i); });
            layout->addWidget(b);
        }
        layout->addStretch(1);
        m_navBar->addItem(page, groups[g]);
    }
    return m_navBar;
}

QWidget* TfMain::BuildTopStrip()
{
    m_wbPanelTop = NewFrame(QStringLiteral("WBPanelTop"), this);
    // The strip starts open, which matches the chevron_up icon of its toggle.
    m_wbPanelTop->setFixedHeight(kTopStripOpenHeight);
    // Resizes of the strip reach eventFilter, which places the panes again by hand.
    m_wbPanelTop->installEventFilter(this);

    // Between the two panels: the product's name.
    m_banner = NewFrame(QStringLiteral("topBanner"), m_wbPanelTop);
    auto* bannerLogo = new QLabel(m_banner);
    bannerLogo->setPixmap(AppIcon(QStringLiteral("logo_blue")).pixmap(QSize(40, 40)));
    m_bannerTitle = new QLabel(TheAppState().appTitle, m_banner);
    m_bannerTitle->setObjectName(QStringLiteral("topBannerTitle"));
    m_bannerTitle->setTextFormat(Qt::PlainText);
    auto* bannerLayout = new QHBoxLayout(m_banner);
    bannerLayout->setContentsMargins(6, 0, 6, 0);
    bannerLayout->setSpacing(8);
    bannerLayout->addStretch(1);
    bannerLayout->addWidget(bannerLogo);
    bannerLayout->addWidget(m_bannerTitle);
    bannerLayout->addStretch(1);

    // Left: the latest notice.
    m_noticePanel = NewFrame(QStringLiteral("noticePanel"), m_wbPanelTop);
    auto* noticeCaption = NewPanelCaption(QStringLiteral("系统最新公告"), QStringLiteral("notice"),
                                          m_noticePanel);
    m_memo1 = new QPlainTextEdit(m_noticePanel);
    m_memo1->setObjectName(QStringLiteral("Memo1"));
    m_memo1->setReadOnly(true);
    m_memo1->setFrameShape(QFrame::NoFrame);
    m_memo1->setPlainText(QStringLiteral("欢迎使用"));
    // The help menu doubles as the memo's context menu.
    m_memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // m_menus is not empty here as long as there is at least one group, because BuildMenuRow
        // ran first.
        m_menus.last()->popup(m_memo1->viewport()->mapToGlobal(pos));
    });
    auto* noticeLayout = new QVBoxLayout(m_noticePanel);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    noticeLayout->setSpacing(0);
    noticeLayout->addWidget(noticeCaption);
    noticeLayout->addWidget(m_memo1, 1);

    // Right: the vendor contact pane, the toggle and the small statistics pane.
    m_contactPanel = NewFrame(QStringLiteral("contactPanel"), m_wbPanelTop);
    auto* contactCaption = NewPanelCaption(QStringLiteral("客服"), QStringLiteral("service"),
                                           m_contactPanel);
    // The toggle sits in the contact caption's own layout, next to the caption text.
    m_image3 = new QToolButton(contactCaption);
    m_image3->setObjectName(QStringLiteral("Image3"));
    m_image3->setIcon(AppIcon(QStringLiteral("chevron_up")));
    m_image3->setIconSize(QSize(14, 14));
    m_image3->setAutoRaise(true);
    m_image3->setFocusPolicy(Qt::NoFocus);
    m_image3->setCursor(Qt::PointingHandCursor);
    connect(m_image3, &QToolButton::clicked, this, &TfMain::ToggleTopStrip);
    contactCaption->layout()->addWidget(m_image3);

    m_msgContent = new WebPane(QStringLiteral("MsgContent"), m_contactPanel);
    // No context menu in the contact pane: right-button presses are swallowed.
    m_msgContent->setContextMenuPolicy(Qt::PreventContextMenu);
    m_webBrowser1 = new WebPane(QStringLiteral("WebBrowser1"), m_contactPanel);
    // The statistics pane stays at a fixed 25x25 and is aligned to the bottom of the row.
    m_webBrowser1->setFixedSize(25, 25);
    auto* paneRow = new QHBoxLayout;
    paneRow->setContentsMargins(0, 0, 0, 0);
    paneRow->setSpacing(0);
    paneRow->addWidget(m_msgContent, 1);
    paneRow->addWidget(m_webBrowser1, 0, Qt::AlignBottom);

    auto* contactLayout = new QVBoxLayout(m_contactPanel);
    contactLayout->setContentsMargins(0, 0, 0, 0);
    contactLayout->setSpacing(0);
    contactLayout->addWidget(contactCaption);
    contactLayout->addLayout(paneRow, 1);
    return m_wbPanelTop;
}

QWidget* TfMain::BuildStatusLine()
{
    auto* line = NewFrame(QStringLiteral("ImagePanelStatus"), this);
    line->setFixedHeight(26);
    m_status = new QLabel(line);
    // Plain text, so captions and status texts from working windows are never read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("statusText"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_status, 1);
    return line;
}

QAbstractButton* TfMain::barButton(const QString& caption) const
{
    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int i = 0; i < entries.size(); ++i) {
        // Only entries in a bar group with this exact caption are considered. A matching hidden
        // entry has no navItem, so the search goes on to later entries.
        if (entries[i].barGroup < 0 || entries[i].caption != caption)
            continue;
        for (QAbstractButton* b : m_entryWidgets[i].buttons)
            if (b->objectName() == QLatin1String("navItem"))
                return b;
    }
    return nullptr;
}

QAction* TfMain::menuAction(const QString& caption) const
{
    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int i = 0; i < entries.size(); ++i) {
        // Matched by the menu caption, which can differ from the plain caption. The entry's first
        // recorded action is returned.
        if (entries[i].menu >= 0 && entries[i].captionInMenu() == caption
            && !m_entryWidgets[i].actions.isEmpty())
            return m_entryWidgets[i].actions.first();
    }
    return nullptr;
}

QAbstractButton* TfMain::toolbarButton(const QString& hint) const
{
    const QVector<NavEntry>& entries = MainNavigationEntries();
    for (int i = 0; i < entries.size(); ++i) {
        // Matched by the full caption, which the toolbar shows as its tooltip, not by the short
        // label on the button.
        if (!entries[i].toolbar || entries[i].caption != hint)
            continue;
        for (QAbstractButton* b : m_entryWidgets[i].buttons)
            if (b->objectName() == QLatin1String("toolbarButton"))
                return b;
    }
    return nullptr;
}

QToolButton* TfMain::menuButton(int index) const
{
    // An index outside the range gives nullptr.
    return index >= 0 && index < m_menuButtons.size() ? m_menuButtons[index] : nullptr;
}

QMenu* TfMain::dropDownMenu(int index) const
{
    // Same bounds rule as menuButton. The index follows group order.
    return index >= 0 && index < m_menus.size() ? m_menus[index] : nullptr;
}
