#pragma once

#include <QRect>
#include <QString>

class Dialogs;

// The main window's rules that are plain computations, kept apart from the widgets.

// The design size of the main window.
constexpr int kMainDesignWidth = 1028;
constexpr int kMainDesignHeight = 704;
// Width of the window when it stops filling the work area.
constexpr int kMainRestoredWidth = 1024;
// Heights of the top strip, open and folded.
constexpr int kTopStripOpenHeight = 100;
constexpr int kTopStripFoldedHeight = 25;

// The demonstration account; the toolbar's account-application link shows only for it.
QString DemoUserName();

// The head strip's title: the application title, " V" and the four-part version.
QString MainHeadTitle(const QString& applicationTitle);

// Width of the notice panel and of the contact panel inside a top strip w pixels wide:
// round(w/3 + w/25), halves to even.
int NoticePanelWidth(int topStripWidth);

// Maximise/restore: a window that fills the work area stops doing so and becomes 1024 pixels
// wide (same place and height); any other window fills the work area again.
QRect GeometryAfterMaximiseToggle(const QRect& current, const QRect& workArea);

// The exit rule: unless the confirmation is skipped (an update was downloaded), ask
// "确定要退出吗?" with a cancel button and allow closing only on OK.
bool ExitConfirmed(Dialogs& dialogs, bool skipExitConfirm);

// Closing while a send runs: "正在发送短信，确定要停止发送并退出吗?" with a cancel button. True on
// OK; the send is then stopped after its request in flight and the program ends once it has.
bool ExitDuringSendConfirmed(Dialogs& dialogs);

// Writes [Sms] EmpCatID := AppState::contactGroupId, as the main window does when it closes.
bool SaveContactGroupOnExit();

// The vendor's statistics page for the small pane of the top strip:
// web host + "tongji.htm?UserCode=" + user + "&TypeID=" + server kind.
QString StatisticsPageAddress(const QString& webBase, const QString& userId, int serverKind);
