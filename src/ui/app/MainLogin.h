#pragma once

// The login step of the main window's creation. Returns the login's result: 1 logged in,
// 2 logged in with a weak password; anything else ends the program before the main window shows.
// Shows the login window (RunLogin).
int RunMainLogin();
