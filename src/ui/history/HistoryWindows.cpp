/*
 * Registers a factory for each history window with the main window registry. Each factory builds a
 * fresh window on request, handing it the main window's dialogs where it warns or asks, and
 * SystemTime() as its clock where it works with dates.
 */
#include "ui/history/HistoryWindows.h"

#include "core/base/Clock.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/TfMain.h"
#include "ui/history/TfCommonMsg.h"
#include "ui/history/TfDaySend.h"
#include "ui/history/TfReceiveSMS.h"
#include "ui/history/TfSendedSMS.h"

void RegisterHistoryWindows(MainWindowRegistry& registry)
{
    registry.Register(NavWindow::CommonMsg,
                      [](TfMain& main) { return new TfCommonMsg(main.dialogs()); });
    registry.Register(NavWindow::ReceiveSMS,
                      [](TfMain&) { return new TfReceiveSMS(SystemTime()); });
    registry.Register(NavWindow::SendedSMS, [](TfMain& main) {
        return new TfSendedSMS(main.dialogs(), SystemTime());
    });
    registry.Register(NavWindow::DaySend, [](TfMain&) { return new TfDaySend(SystemTime()); });
}
