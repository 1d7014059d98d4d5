#pragma once

class MainWindowRegistry;

// Registers every working window of the program with the main window, one line per window.
void RegisterProgramWindows(MainWindowRegistry& registry);
