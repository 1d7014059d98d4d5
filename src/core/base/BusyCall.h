#pragma once

#include <QString>

#include <functional>

class Dialogs;

// The one sequence by which a window does slow work (reading a workbook or a text file, saving a
// number list) without freezing: it marks itself busy, runs the work off its thread while its
// events keep being handled, marks itself idle again and reports a failure in the message box.
//
// work runs on a worker thread: it must own what it touches (copies, shared pointers, never the
// window's members) and writes why it failed into *error. setBusy may be empty. The message is
// failureHead, a line break and the error; only the error when failureHead is empty. Returns
// whether the work succeeded.
bool RunBusy(Dialogs& dialogs, const std::function<void(bool busy)>& setBusy,
             std::function<bool(QString* error)> work, const QString& failureHead,
             const QString& caption = QStringLiteral("Velmora"));
