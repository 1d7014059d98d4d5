#pragma once

#include "core/app/MainNavigation.h"

#include <functional>
#include <map>

class QWidget;
class TfMain;

// Which working window each navigation entry reaches, as factories. The main window creates the
// registered windows once, in the program's creation order (the order of NavWindow), and keeps
// them for the whole run; a window registered as created per use (the account application) is
// made afresh each time it is opened, shown modally and released. An entry whose window is not
// registered is shown disabled, so a new window needs nothing but its line in
// RegisterProgramWindows.
class MainWindowRegistry {
public:
    // The factory gets the main window: a window that docks itself when created (the send
    // window, the password window after a weak-password login) calls DockChild on it.
    using Factory = std::function<QWidget*(TfMain&)>;
    enum class Lifetime { Run, PerUse };

    void Register(NavWindow window, Factory factory, Lifetime lifetime = Lifetime::Run);
    bool Has(NavWindow window) const { return m_entries.count(window) != 0; }
    Lifetime lifetime(NavWindow window) const;
    // Null when the window is not registered.
    QWidget* Create(NavWindow window, TfMain& main) const;

private:
    struct Item {
        Factory factory;
        Lifetime lifetime = Lifetime::Run;
    };
    std::map<NavWindow, Item> m_entries; // ordered by NavWindow: the creation order
};

// The windows of the running program.
MainWindowRegistry& AppWindowRegistry();
