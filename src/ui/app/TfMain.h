#pragma once

#include "core/app/MainNavigation.h"
#include "ui/app/UserGuide.h"

#include <QPoint>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <map>

class Dialogs;
class MainWindowRegistry;
class MobileLookupPanel;
class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QToolBox;
class QToolButton;
class QVBoxLayout;
class TDMData;
class WebPane;

// The program's frame. Start() runs the start-up after the data module: branding, login,
// database opening, the start-up schema changes and the notice reader. Afterwards it hosts the
// working windows, one
// at a time, docked into the central panel (DockChild), reached through the navigation bar, the
// toolbar and its eight drop-down menus. Around them: the head strip (title, minimise,
// maximise/restore, close; it drags the window), the top strip with the latest notice and the
// vendor contact pane, the home-location lookup and the status line.
class TfMain : public QWidget {
    Q_OBJECT
public:
    // The login step can be replaced (tests do); by default it is RunMainLogin.
    using LoginStep = std::function<int()>;
    static void SetLoginStep(LoginStep step);

    explicit TfMain(TDMData* data, Dialogs& dialogs, QWidget* parent = nullptr);

    // The dialogs the main window and the windows it hosts ask the user through.
    Dialogs& dialogs() const { return m_dialogs; }
    explicit TfMain(TDMData* data, QWidget* parent = nullptr);
    ~TfMain() override;

    // The head title: appTitle + " V" + the program's version.
    static QString HeadTitle();

    // How the start-up ended. Anything but Started ends the program without showing the window;
    // a failure has been shown to the user by then.
    enum class StartResult { Started, LoginEnded, DatabaseFailed, SchemaFailed };
    // The start-up sequence, run once by main() right after the window is built: branding, the
    // login, opening the databases, the schema changes, the notice reader.
    StartResult Start();

    // False when the login did not succeed: the caller ends the program without showing the
    // window.
    bool loginSucceeded() const { return m_loginSucceeded; }
    bool weakPasswordLogin() const { return m_weakPasswordLogin; }

    // Creates every window of the registry once, in the program's creation order, and enables the
    // entries that reach them.
    void CreateWorkingWindows(const MainWindowRegistry& registry);
    QWidget* workingWindow(NavWindow window) const;

    // Makes window the one window docked in the central panel. A window that was not docked is
    // closed first, so that showing it again refreshes it; re-selecting the docked window does
    // nothing to it.
    void DockChild(QWidget* window);
    QWidget* currentChild() const { return m_currentChild; }

    // Set once an update has been downloaded: closing then asks nothing.
    bool skipExitConfirm() const { return m_skipExitConfirm; }
    void setSkipExitConfirm(bool skip) { m_skipExitConfirm = skip; }
    // After the login and the creation of the windows: lists the requests of earlier sends whose
    // result is unknown, if there are any, and lets the user send them again or set them aside.
    void ShowUnknownRequests();

    // What "在线升级" runs (the update download); the entry stays disabled until one is set.
    void setUpdateRunner(std::function<void()> runner);

    // Shows the window filling the screen's work area.
    void ShowFilled();
    bool fillsWorkArea() const;
    void ToggleMaximised();

    // The top strip toggle: 100 pixels high <-> 25 pixels high.
    void ToggleTopStrip();

    // The notice memo (Memo1) and the vendor contact pane (MsgContent).
    void ShowNotice(const QString& text);

    void ShowContact(const QString& html);

    // Runs a navigation entry as its button or menu item would (index into
    // MainNavigationEntries()).
    void RunEntry(int index);

    // Widgets, for the parts built later and for tests.
    QAbstractButton* barButton(const QString& caption) const;
    QAction* menuAction(const QString& caption) const;
    QAbstractButton* toolbarButton(const QString& hint) const;
    QToolButton* menuButton(int index) const;
    QMenu* dropDownMenu(int index) const;
    QLabel* headTitleLabel() const { return m_label23; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* accountApplicationLink() const { return m_ltest; }
    QProgressBar* updateProgressBar() const { return m_pbUpdate; }
    QFrame* topStrip() const { return m_wbPanelTop; }
    QWidget* noticePanel() const { return m_noticePanel; }
    QWidget* contactPanel() const { return m_contactPanel; }
    QPlainTextEdit* noticeMemo() const { return m_memo1; }
    WebPane* contactPane() const { return m_msgContent; }
    WebPane* statisticsPane() const { return m_webBrowser1; }
    QString statisticsPageAddress() const { return m_statisticsAddress; }
    MobileLookupPanel* lookupPanel() const { return m_lookup; }
    // The user guide, once "帮助" has shown it.
    UserGuide* userGuide() const { return m_userGuide; }
    QWidget* mainPanel() const { return m_mainPanel; }
    QToolBox* navigationBar() const { return m_navBar; }

public slots:
    // The status line; working windows reach it through their statusText(QString) signal,
    // which CreateWorkingWindows connects here.
    void ShowStatus(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildHeadStrip();
    QWidget* BuildMenuRow();
    QWidget* BuildToolbar();
    QWidget* BuildNavigationBar();
    QWidget* BuildTopStrip();
    QWidget* BuildStatusLine();
    void PrepareSegmentDatabase();
    void UpdateEntryStates();
    bool EntryAvailable(const NavEntry& entry) const;
    void ShowWindowModally(const NavEntry& entry);
    void LayoutTopStrip();

    TDMData* m_data;
    Dialogs& m_dialogs;
    bool m_loginSucceeded = false;
    bool m_weakPasswordLogin = false;
    bool m_skipExitConfirm = false;
    bool m_closeAfterSend = false;  // the exit waits for the send to stop
    QString m_statisticsAddress;
    std::function<void()> m_updateRunner;
    const MainWindowRegistry* m_registry = nullptr;

    QPointer<QWidget> m_currentChild;
    QPointer<UserGuide> m_userGuide;
    std::map<NavWindow, QPointer<QWidget>> m_windows;

    // Every widget of each entry (bar button, menu item, toolbar button), for enabling them.
    struct EntryWidgets {
        QVector<QAbstractButton*> buttons;
        QVector<QAction*> actions;
    };
    QVector<EntryWidgets> m_entryWidgets;

    QFrame* m_head = nullptr;
    QLabel* m_label23 = nullptr;
    QToolButton* m_maxButton = nullptr;
    QVector<QToolButton*> m_menuButtons;
    QVector<QMenu*> m_menus;
    QLabel* m_ltest = nullptr;
    QProgressBar* m_pbUpdate = nullptr;
    QToolBox* m_navBar = nullptr;
    QFrame* m_wbPanelTop = nullptr;
    QWidget* m_noticePanel = nullptr;
    QWidget* m_contactPanel = nullptr;
    QPlainTextEdit* m_memo1 = nullptr;
    WebPane* m_msgContent = nullptr;
    WebPane* m_webBrowser1 = nullptr;
    QToolButton* m_image3 = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QLabel* m_placeholder = nullptr;
    MobileLookupPanel* m_lookup = nullptr;
    QWidget* m_mainPanel = nullptr;
    QVBoxLayout* m_mainPanelLayout = nullptr;
    QLabel* m_status = nullptr;

    bool m_dragging = false;
    QPoint m_dragStart;
};
