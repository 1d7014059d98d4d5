#pragma once

#include <QString>
#include <functional>

class Dialogs;
class QAbstractItemModel;
class QTableView;
struct GridExportData;

// The export buttons of the list windows: the grid goes into a new .xlsx workbook (see
// ExportGridToSpreadsheet) which is then handed to the desktop's spreadsheet application. When
// nothing opens it, the user is told where the file lies; when it cannot be written, why.
// Returns the workbook's path, or the empty text when nothing was written.
QString ExportAndOpenGrid(const GridExportData& grid, const QString& title, Dialogs& dialogs);
QString ExportAndOpenGrid(const QAbstractItemModel& model, const QString& title, Dialogs& dialogs);
QString ExportAndOpenGrid(const QTableView& view, const QString& title, Dialogs& dialogs);

// How a written workbook is opened; by default QDesktopServices (the associated program).
// Tests put a recorder here so that no spreadsheet application starts. An empty function
// restores the default.
using WorkbookOpener = std::function<bool(const QString& path)>;
void SetWorkbookOpener(WorkbookOpener opener);
