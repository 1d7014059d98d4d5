#pragma once

#include <QSqlDatabase>

class Dialogs;
class QWidget;

// The contact book's "从csv导入": a file dialog, the CSV import into ContactInfo through the
// tCSV mapping with a progress window, then "导入成功!" (or what stopped it). Returns true when
// the import ran to its end; the book then reloads.
bool RunCsvImport(QWidget* parent, QSqlDatabase db, Dialogs& dialogs);
