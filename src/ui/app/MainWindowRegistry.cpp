/*
 * Maps each navigation window to a factory and a lifetime in one registry shared by the whole
 * program. Registering the same window again replaces the earlier entry.
 */
#include "ui/app/MainWindowRegistry.h"

void MainWindowRegistry::Register(NavWindow window, Factory factory, Lifetime lifetime)
{
    m_entries[window] = Item{std::move(factory), lifetime};
}

MainWindowRegistry::Lifetime MainWindowRegistry::lifetime(NavWindow window) const
{
    auto it = m_entries.find(window);
    return it == m_entries.end() ? Lifetime::Run : it->second.lifetime;
}

QWidget* MainWindowRegistry::Create(NavWindow window, TfMain& main) const
{
    auto it = m_entries.find(window);
    // An entry with an empty factory counts as unregistered and yields null as well.
    if (it == m_entries.end() || !it->second.factory)
        return nullptr;
    return it->second.factory(main);
}

MainWindowRegistry& AppWindowRegistry()
{
    static MainWindowRegistry registry;
    return registry;
}
