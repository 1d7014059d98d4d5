#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// What the main window's navigation holds: the bar groups, the eight drop-down menus, the toolbar
// buttons and what each entry does. The window only turns this table into buttons and menu items,
// so the table itself can be read (and checked) without any widget.

// The working windows an entry can reach. The order is the creation order of the program's
// windows at start-up; the main window creates registered windows in this order.
enum class NavWindow {
    BillSearch,         // TfBillSearch, balance
    CommonMsg,          // TfCommonMsg, phrases
    MainContact,        // TfMainContact, contact book
    FormAbout,          // TFormAbout, shown modally
    ReceiveSMS,         // TfReceiveSMS, received messages (display only)
    SendedSMS,          // TfSendedSMS, sent history
    SendFromExcel,      // TfSendFromExcel, the send window
    Password,           // TfPassword
    Advice,             // TFAdvice, feedback
    DaySend,            // TfDaySend, statistics
    StopList,           // TfStopList, numbers no send reaches
    AccountApplication, // TFTest, created per use with vendorMessenger2
    Count
};

enum class NavAction {
    Dock,         // dock the entry's window into the central panel
    ShowModal,    // show the entry's window modally
    Backup,       // database maintenance
    Restore,
    Compact,
    OnlineUpdate, // download and start the updater without asking
    Help,         // open help.chm of the data folder with its associated program
    Version,      // plain message box with major.minor.release
    Exit,         // close the main window (the exit confirmation applies)
    None,         // hidden entries: no action
};

// How an entry leaves the four tabs of the send window ("从Excel发送", "通讯录发送",
// "手机号码段发送", "个性短信").
enum class SendTabRule {
    Untouched,  // not a send entry
    OnlyTab1,   // only that tab visible, its page (0-based) active
    OnlyTab2,
    OnlyTab3,
    OnlyTab4,
    InputNumbers, // tab 1 visible, tabs 2 and 3 hidden, tab 4 as it was, page 0
};

struct SendTabs {
    std::array<bool, 4> visible{{true, false, false, false}};
    int page = 0;

    bool operator==(const SendTabs& o) const { return visible == o.visible && page == o.page; }
};

// The send window's tabs after an entry with the given rule was used.
SendTabs ApplySendTabRule(const SendTabs& current, SendTabRule rule);

struct NavEntry {
    QString caption;     // bar and menu caption, or the toolbar button's hint
    QString menuCaption; // the menu item's caption when it reads differently, else empty
    int barGroup = -1;   // 0-based bar group, -1 when not on the bar
    int menu = -1;       // 0-based drop-down menu, -1 when in no menu
    bool toolbar = false;
    bool headStrip = false; // the close button of the head strip
    bool link = false;      // the toolbar's link label
    bool setsStatus = false; // the status line takes the caption (or hint) when used
    bool hidden = false;
    NavAction action = NavAction::None;
    NavWindow window = NavWindow::Count; // for Dock and ShowModal
    SendTabRule sendTabs = SendTabRule::Untouched;

    QString captionInMenu() const { return menuCaption.isEmpty() ? caption : menuCaption; }
    // The label on a toolbar button: the first word of its hint.
    QString toolbarLabel() const;
};

// Every entry, in the order of the navigation table (which is also the order inside each bar
// group and each menu).
const QVector<NavEntry>& MainNavigationEntries();

// Captions of the eight bar groups, top to bottom; the eight drop-down buttons of the toolbar
// carry the same captions, left to right (menu i holds the entries of group i, plus the
// menu-only ones).
const QStringList& NavigationGroupCaptions();

// The text of the "版本" entry: major.minor.release of the running build.
QString VersionEntryText();
