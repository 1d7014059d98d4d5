/*
 * Builds the main window's navigation table once, on first request, and answers the small
 * questions the window asks about it. The helpers in the anonymous namespace create bar and menu
 * entries, toolbar buttons and send-window entries. BuildEntries appends them in display order, so
 * the order of the vector is also the order inside each bar group and menu. ApplySendTabRule turns
 * an entry's rule into the send window's tab visibility and active page. VersionEntryText formats
 * the running build's version for the "版本" entry.
 */
#include "core/app/MainNavigation.h"

#include "core/base/FileVersion.h"

namespace {

// The values double as bar-group and menu indexes 0 to 7. They must keep the order of the eight
// captions in NavigationGroupCaptions.
enum Group { Send, Contacts, Phrases, Messages, Data, Account, Service, Help };

// The window parameter defaults to Count, meaning no window; only Dock and ShowModal entries pass
// a real one.
NavEntry Entry(const char* caption, int group, int menu, bool status, NavAction action,
               NavWindow window = NavWindow::Count)
{
    NavEntry e;
    e.caption = QString::fromUtf8(caption);
    e.barGroup = group;
    e.menu = menu;
    e.setsStatus = status;
    e.action = action;
    e.window = window;
    return e;
}

// A toolbar button belongs to no bar group and no menu (both -1) and always puts its hint on the
// status line.
NavEntry Toolbar(const char* hint, NavAction action, NavWindow window = NavWindow::Count)
{
    NavEntry e = Entry(hint, -1, -1, true, action, window);
    e.toolbar = true;
    return e;
}

// Every send entry docks the send window and sits in the Send group and the Send menu; only the
// caption, the status flag and the tab rule differ.
NavEntry SendEntry(const char* caption, bool status, SendTabRule rule)
{
    NavEntry e = Entry(caption, Send, Send, status, NavAction::Dock, NavWindow::SendFromExcel);
    e.sendTabs = rule;
    return e;
}

QVector<NavEntry> BuildEntries()
{
    QVector<NavEntry> t;
    // The first four send entries follow the send window's tab order, and each rule shows only its
    // own tab.
    t << SendEntry("从Excel发送", true, SendTabRule::OnlyTab1)
      << SendEntry("通讯录发送", true, SendTabRule::OnlyTab2)
      << SendEntry("手机号码段发送", false, SendTabRule::OnlyTab3);
    // The menu shows this entry under its own caption through captionInMenu, while the bar keeps
    // "个性短信".
    NavEntry personal = SendEntry("个性短信", false, SendTabRule::OnlyTab4);
    personal.menuCaption = QString::fromUtf8("excel个性短信");
    t << personal;
    t << Entry("退订/黑名单", Send, Send, true, NavAction::Dock, NavWindow::StopList);
    // The hint goes into caption; toolbarLabel cuts it at the first blank, so the button reads
    // "发送短信".
    NavEntry inputNumbers =
        Toolbar("发送短信 用于输入号码", NavAction::Dock, NavWindow::SendFromExcel);
    inputNumbers.sendTabs = SendTabRule::InputNumbers;
    t << inputNumbers;

    t << Entry("通讯录管理", Contacts, Contacts, true, NavAction::Dock, NavWindow::MainContact)
      << Toolbar("新建联系 建立通信录 ", NavAction::Dock, NavWindow::MainContact);

    t << Entry("常用短语", Phrases, Phrases, true, NavAction::Dock, NavWindow::CommonMsg);

    t << Entry("已发短信", Messages, Messages, true, NavAction::Dock, NavWindow::SendedSMS)
      << Toolbar("已发信息 记录已经发送的信息", NavAction::Dock, NavWindow::SendedSMS)
      << Entry("已发统计", Messages, -1, true, NavAction::Dock, NavWindow::DaySend)
      << Entry("短信统计", -1, Messages, false, NavAction::Dock, NavWindow::DaySend)
      << Entry("接收短信", Messages, Messages, true, NavAction::Dock, NavWindow::ReceiveSMS);
    // Hidden entries keep their place in the table, but they have no action.
    NavEntry scheduled = Entry("预约短信查看", -1, Messages, false, NavAction::None);
    scheduled.hidden = true;
    t << scheduled;

    t << Entry("数据备份", Data, Data, true, NavAction::Backup)
      << Entry("数据恢复", Data, Data, true, NavAction::Restore)
      << Entry("压缩数据库", -1, Data, false, NavAction::Compact);

    NavEntry recharge = Entry("充值信息查看", Account, Account, false, NavAction::None);
    recharge.hidden = true;
    t << recharge
      << Entry("余额查询", Account, Account, true, NavAction::Dock, NavWindow::BillSearch)
      << Toolbar("查询余额", NavAction::Dock, NavWindow::BillSearch)
      << Entry("密码修改", Account, Account, true, NavAction::Dock, NavWindow::Password);

    t << Entry("意见反馈", Service, Service, true, NavAction::Dock, NavWindow::Advice)
      << Toolbar("意见反馈 将通手短信把意见发到我们的手机上面", NavAction::Dock,
                 NavWindow::Advice)
      << Entry("在线升级", -1, Service, false, NavAction::OnlineUpdate);

    t << Entry("帮助", Help, Help, true, NavAction::Help)
      << Entry("关于", Help, Help, true, NavAction::ShowModal, NavWindow::FormAbout)
      << Entry("版本", -1, Help, false, NavAction::Version);

    t << Toolbar("退出", NavAction::Exit);
    // The head strip's close button carries the same hint as the toolbar's exit button.
    NavEntry close = Entry("退出", -1, -1, true, NavAction::Exit);
    close.headStrip = true;
    t << close;

    NavEntry link = Entry("申请一个帐号试发一下短信", -1, -1, false, NavAction::ShowModal,
                          NavWindow::AccountApplication);
    link.link = true;
    t << link;
    return t;
}

} // namespace

// The text is split on single blanks and field 0 is taken, so "意见反馈 将通..." gives "意见反馈", and a
// hint without a blank, such as "查询余额", comes back whole.
QString NavEntry::toolbarLabel() const
{
    return caption.section(QLatin1Char(' '), 0, 0);
}

SendTabs ApplySendTabRule(const SendTabs& current, SendTabRule rule)
{
    SendTabs tabs = current;
    switch (rule) {
    case SendTabRule::Untouched:
        break;
    case SendTabRule::OnlyTab1:
    case SendTabRule::OnlyTab2:
    case SendTabRule::OnlyTab3:
    case SendTabRule::OnlyTab4: {
        // This works only because OnlyTab1 to OnlyTab4 are consecutive in the enum. For example,
        // OnlyTab3 gives 3 - 1 = 2, so only visible[2] stays true and page 2 becomes active.
        const int only = static_cast<int>(rule) - static_cast<int>(SendTabRule::OnlyTab1);
        for (int i = 0; i < 4; ++i)
            tabs.visible[i] = (i == only);
        tabs.page = only;
        break;
    }
    // visible[3] is not touched, so tab 4 keeps whatever current had.
    case SendTabRule::InputNumbers:
        tabs.visible[0] = true;
        tabs.visible[1] = false;
        tabs.visible[2] = false;
        tabs.page = 0;
        break;
    }
    return tabs;
}

const QVector<NavEntry>& MainNavigationEntries()
{
    // The function-local static is built on the first call; C++11 makes that initialisation
    // thread-safe, and the returned reference stays valid for the life of the program.
    static const QVector<NavEntry> entries = BuildEntries();
    return entries;
}

const QStringList& NavigationGroupCaptions()
{
    // Caption i names both bar group i and menu i, so this list must follow the order of the Group
    // enum.
    static const QStringList captions = {
        QString::fromUtf8("短信操作"), QString::fromUtf8("通讯录录入"),
        QString::fromUtf8("常用语管理"), QString::fromUtf8("短信统计"),
        QString::fromUtf8("数据备份"), QString::fromUtf8("密码修改"),
        QString::fromUtf8("用户意见"), QString::fromUtf8("教我怎么操作"),
    };
    return captions;
}

QString VersionEntryText()
{
    const FileVersionInfo v = BuildFileVersion();
    // Only three parts of the version are shown here.
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release);
}
