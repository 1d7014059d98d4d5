#include "ui/app/ProgramWindows.h"

#include "ui/app/MainWindowRegistry.h"
#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/ConfigIni.h"
#include "ui/app/TfMain.h"
#include "ui/contacts/ContactWindows.h"
#include "ui/tools/AccountWindows.h"
#include "ui/history/HistoryWindows.h"
#include "ui/history/TfSendedSMS.h"
#include "ui/send/TfSendCheck.h"
#include "ui/send/TfSendFromExcel.h"
#include "ui/tools/TFTest.h"
#include "ui/tools/TfStopList.h"

// One line per window as each one is built, for instance
//   registry.Register(NavWindow::CommonMsg, [](TfMain&) { return new TfCommonMsg; });
//   registry.Register(NavWindow::AccountApplication, [](TfMain& m) { return new TFTest(...); },
//                     MainWindowRegistry::Lifetime::PerUse);
// The main window creates them in the order of NavWindow, whatever the order of these lines.
void RegisterProgramWindows(MainWindowRegistry& registry)
{
    // Every send of the program sums itself up in the check window before its first request.
    static WindowSendCheck check;
    SendEngine::SetDefaultCheckPresenter(&check);
    RegisterAccountWindows(registry);
    RegisterHistoryWindows(registry);
    RegisterContactWindows(registry);
    // The send window docks itself as it is created: it is the first page the user sees.
    registry.Register(NavWindow::SendFromExcel, [](TfMain& main) {
        auto* window = new TfSendFromExcel(main.dialogs());
        main.DockChild(window);
        // "重发" of the sent history (created before): manual entry, docked, then filled, as
        // docking a window afresh empties its entry.
        if (auto* history = qobject_cast<TfSendedSMS*>(main.workingWindow(NavWindow::SendedSMS))) {
            QObject::connect(history, &TfSendedSMS::resendRequested, window,
                             [&main, window](const QString& numbers, const QString& content) {
                                 window->setSendTabs(ApplySendTabRule(
                                     window->sendTabs(), SendTabRule::InputNumbers));
                                 main.DockChild(window);
                                 window->TakeResend(numbers, content);
                             });
            QObject::connect(history, &TfSendedSMS::resendToQueueRequested, window,
                             [&main, window](const QStringList& numbers, const QString& content) {
                                 main.DockChild(window);
                                 window->TakeResendIntoQueue(numbers, content);
                             });
        }
        return window;
    });
    registry.Register(NavWindow::StopList,
                      [](TfMain& main) { return new TfStopList(main.dialogs()); });
    registry.Register(
        NavWindow::AccountApplication,
        [](TfMain& main) {
            return new TFTest(TheAppState().vendorMessenger2, main.dialogs(),
                              LoadBranding(kVendorWebUrl), AppConfig(), &main);
        },
        MainWindowRegistry::Lifetime::PerUse);
}
