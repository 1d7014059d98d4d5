#include "ui/tools/AccountWindows.h"

#include "ui/app/MainWindowRegistry.h"
#include "ui/app/TfMain.h"
#include "ui/tools/TFAdvice.h"
#include "ui/tools/TFormAbout.h"
#include "ui/tools/TfBillSearch.h"
#include "ui/tools/TfPassword.h"

void RegisterAccountWindows(MainWindowRegistry& registry)
{
    registry.Register(NavWindow::BillSearch, [](TfMain&) { return new TfBillSearch; });
    registry.Register(NavWindow::FormAbout, [](TfMain&) { return new TFormAbout; });
    registry.Register(NavWindow::Password, [](TfMain& main) {
        auto* window = new TfPassword;
        // A login with a too simple password: the change window replaces the send window as
        // the first page, so the user sees it before anything else.
        if (main.weakPasswordLogin())
            main.DockChild(window);
        return window;
    });
    registry.Register(NavWindow::Advice, [](TfMain&) { return new TFAdvice; });
}
