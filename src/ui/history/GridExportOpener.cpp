/*
 * Writes a grid into a workbook and opens that workbook. The workbook is opened either through the
 * function set with SetWorkbookOpener or through the desktop's associated program. The model and
 * view overloads convert their input and forward to the GridExportData overload. A single
 * function-local opener is shared by every call.
 */
#include "ui/history/GridExportOpener.h"

#include "core/base/Dialogs.h"
#include "core/files/GridExport.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTableView>
#include <QUrl>

namespace {

WorkbookOpener& Opener()
{
    // Initialised on first use. It starts empty, so OpenWithDesktop falls back to
    // QDesktopServices.
    static WorkbookOpener opener;
    return opener;
}

bool OpenWithDesktop(const QString& path)
{
    if (Opener())
        return Opener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

void SetWorkbookOpener(WorkbookOpener opener)
{
    Opener() = std::move(opener);
}

QString ExportAndOpenGrid(const GridExportData& grid, const QString& title, Dialogs& dialogs)
{
    QString error;
    // The wait cursor covers only the write. It is restored before any dialog appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = ExportGridToSpreadsheet(grid, title, &error);
    QGuiApplication::restoreOverrideCursor();
    if (path.isEmpty()) {
        // Silence here would look as if the export had worked somewhere out of sight.
        dialogs.ShowWarn(QStringLiteral("导出失败：") + error, false, QStringLiteral("Velmora"));
        return QString();
    }
    // Opening the workbook is handed to ShowExportedWorkbook, with OpenWithDesktop as the way to
    // open it.
    ShowExportedWorkbook(path, dialogs, &OpenWithDesktop);
    return path;
}

QString ExportAndOpenGrid(const QAbstractItemModel& model, const QString& title, Dialogs& dialogs)
{
    return ExportAndOpenGrid(GridExportFromModel(model), title, dialogs);
}

QString ExportAndOpenGrid(const QTableView& view, const QString& title, Dialogs& dialogs)
{
    // A view without a model returns empty text without showing a warning.
    if (!view.model())
        return QString();
    return ExportAndOpenGrid(*view.model(), title, dialogs);
}
