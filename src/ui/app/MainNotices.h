#pragma once

#include <QString>

class Dialogs;
class QProgressBar;
class QWidget;
class TfMain;
class UpdateCheck;

// The main window's notices and update: starts the notice reader with the values of AppState
// (vendorMessenger1; rechargeUrl when rechargeLinkFlag is 1; enterpriseCode unless
// vendorMessenger2 is empty) and applies its results to the window: the notice memo, the contact
// pane, the update question five seconds after a version that differs, the update download with
// the toolbar's progress bar, and the skipped exit question once the updater has started. It also
// makes "在线升级" run the update. Called once, at the end of the main window's creation, after
// the databases were opened. The returned object belongs to the main window.
UpdateCheck* StartMainNotices(TfMain& main, Dialogs& dialogs);

// Shows the progress of an update download: in bar (the main window's pbUpdate) when one is
// given, else in a progress dialog over dialogParent whose cancel button gives the download up.
void ShowUpdateProgress(UpdateCheck& check, QProgressBar* bar, QWidget* dialogParent);

// Starts a downloaded updater: as a program of its own, else with the program the desktop
// associates with the file. True when either started it.
bool StartUpdaterProgram(const QString& path);
