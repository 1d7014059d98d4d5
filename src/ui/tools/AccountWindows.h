#pragma once

class MainWindowRegistry;

// Registers the account windows (balance, about, password change, feedback) with the main
// window. The password window docks itself as soon as it is created when the login reported a
// weak password, so that it is the first page the user sees.
void RegisterAccountWindows(MainWindowRegistry& registry);
