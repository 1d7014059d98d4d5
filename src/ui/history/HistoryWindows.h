#pragma once

class MainWindowRegistry;

// The phrase, history, statistics and received-messages windows of the main window.
void RegisterHistoryWindows(MainWindowRegistry& registry);
