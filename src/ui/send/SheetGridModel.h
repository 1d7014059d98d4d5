#pragma once

#include "core/files/SpreadsheetReader.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class Dialogs;
class QAbstractItemView;
class QTableView;
class QItemSelectionModel;

// The sheet grid of the import tab: one worksheet as read (columns F1..Fn), read-only, with the
// chosen phone column shown on a red background.
class SheetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(SheetTable table);
    void clear();
    const SheetTable& table() const { return m_table; }

    // The column shown red; -1 for none.
    void setHighlightColumn(int column);
    int highlightColumn() const { return m_highlight; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    SheetTable m_table;
    int m_highlight = -1;
};

// The rows a selection covers, in row order, each once. Walking the selection's ranges stays
// quick for a selection of a million lines made with one click on "全选".
std::vector<int> SelectedRows(const QItemSelectionModel* selection, int rowCount);

// "全选", "全否" and "反选" of a grid or list of whole rows. After "反选" the current row of a
// grid (moveCurrent) goes to the first selected row, when there is one.
enum class RowSelection { All, None, Invert };
void ApplyRowSelection(QAbstractItemView* view, RowSelection mode, bool moveCurrent);

// A grid of a workbook tab: read-only, whole rows selected (several at a time), 120-pixel
// columns, and room for a header and two rows at the least.
void SetUpSheetGrid(QTableView* grid, SheetGridModel* model);

// The two workbook tabs open files and read sheets the same way: off the window thread with the
// page's controls off meanwhile (setBusy), and a message naming the file or the sheet when it
// fails. Only a workbook or sheet that could be read replaces what the page holds.
bool OpenWorkbookBusy(Dialogs& dialogs, const std::function<void(bool)>& setBusy,
                      const QString& path, SpreadsheetReader* reader);
// Reads the sheet (0-based) into the model and gives the grid its 120-pixel columns. Returns
// the sheet's column names, or false after the message.
bool ReadSheetBusy(Dialogs& dialogs, const std::function<void(bool)>& setBusy,
                   const SpreadsheetReader& reader, int sheet, const QString& sheetName,
                   SheetGridModel* model, QTableView* grid);
