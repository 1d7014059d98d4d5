#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QAbstractItemModel;
class QDateTime;
class Dialogs;

// How a grid column is written into the export workbook.
enum class GridFieldKind {
    Numeric, // integers, floating point, currency, decimals: a number cell, summed in the totals
    Text,    // text, dates, times, memo and anything else: a text-formatted ("@") cell
    Boolean, // "是" / "否" in a text-formatted cell
};

struct GridExportColumn {
    QString title;
    GridFieldKind kind = GridFieldKind::Text;
};

// A grid as the export sees it: every column in grid order (hidden ones included) and the rows in
// record order, one value per column.
struct GridExportData {
    QVector<GridExportColumn> columns;
    QVector<QVector<QVariant>> rows;
};

// The kind of a field of the given data type (as a database field or a model value reports it).
GridFieldKind GridFieldKindOf(QMetaType type);

// Copies a table model: titles from the horizontal header, values of Qt::EditRole, and each
// column's kind from the types of its values (numeric only when every non-null value is).
GridExportData GridExportFromModel(const QAbstractItemModel& model);

// The folder the exports are written to: "velmora/exports" in the user's own cache folder,
// readable by the user alone. Exports in it are removed after kExportKeepDays days.
QString DefaultExportFolder();
constexpr int kExportKeepDays = 7;

// Removes the exported workbooks (*.xlsx) in folder last written more than kExportKeepDays days
// before now; returns how many went. An export of the last week stays: it may still be open.
int RemoveOldExports(const QString& folder, const QDateTime& now);

// Writes the grid as an .xlsx workbook with one sheet "Sheet1":
//   row 1        the title in B1, font size 12;
//   row 2        the column titles, in bold;
//   rows 3..n+2  the records; text and boolean cells are text-formatted, numbers stay numbers;
//   row n+3      "合计" in column A and =SUM(<col>3:<col>n+2) in every further column;
// the table (row 2 to the totals row) in "宋体" 9, thin borders on every cell, centred, and the
// column widths fitted to their contents. The file gets a new name in `folder` (default:
// DefaultExportFolder()), so two exports never overwrite each other. Returns the path, or the
// empty text with *error set when the workbook could not be written.
QString ExportGridToSpreadsheet(const GridExportData& grid, const QString& title,
                                QString* error = nullptr, const QString& folder = QString());

// Hands an exported workbook to the desktop's spreadsheet application through `openWithDesktop`
// (the user-interface layer supplies it). When nothing could open it, tells the user where the
// file lies. Returns what openWithDesktop returned.
bool ShowExportedWorkbook(const QString& path, Dialogs& dialogs,
                          const std::function<bool(const QString&)>& openWithDesktop);

// The spreadsheet letters of a 0-based column index: A..Z, AA..AZ, ..., beyond BZ as well.
QString SpreadsheetColumnName(int column);
