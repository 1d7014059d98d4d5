/*
 * Holds one worksheet as a read-only table model and provides the grid helpers shared by the
 * workbook tabs. setTable swaps the whole table inside a model reset and drops the red column, so
 * a highlight must be set again after each sheet is read. The open and read helpers run through
 * RunBusy on a shared object that the worker fills. They copy the result into the caller's reader
 * or model only on success. SelectedRows and ApplyRowSelection handle whole-row selections for any
 * view.
 */
#include "ui/send/SheetGridModel.h"

#include "core/base/BusyCall.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QColor>
#include <QItemSelectionModel>
#include <QTableView>

#include <memory>

void SheetGridModel::setTable(SheetTable table)
{
    beginResetModel();
    m_table = std::move(table);
    // A new sheet may have other columns, so the old index would point at an unrelated one.
    m_highlight = -1;
    endResetModel();
}

void SheetGridModel::clear()
{
    setTable(SheetTable());
}

void SheetGridModel::setHighlightColumn(int column)
{
    // Setting the same column again emits nothing.
    if (column == m_highlight)
        return;
    m_highlight = column;
    // Only colours change, so one dataChanged over the whole table with the two colour roles
    // repaints it without a reset. An empty table has no valid corner index, hence the check.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

int SheetGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int SheetGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant SheetGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_table.value(index.row(), index.column());
    case Qt::BackgroundRole:
        // Both colour roles key on the same column, so with m_highlight at -1 no cell matches and
        // the default colours remain.
        if (index.column() == m_highlight)
            return QColor(0xe8, 0x3b, 0x3b);
        return QVariant();
    case Qt::ForegroundRole:
        if (index.column() == m_highlight)
            return QColor(Qt::white);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant SheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_table.columnNames.value(section);
    // Rows are numbered from 1, so section 0 shows 1.
    return section + 1;
}

std::vector<int> SelectedRows(const QItemSelectionModel* selection, int rowCount)
{
    // One flag per row: overlapping ranges mark a row only once, and the walk below yields
    // ascending rows without duplicates. With a rowCount of 0 or less the vector is empty and
    // nothing is returned.
    std::vector<char> marked(size_t(qMax(rowCount, 0)), 0);
    for (const QItemSelectionRange& range : selection->selection()) {
        // Rows outside 0..rowCount-1 are skipped, so a range from a larger model cannot index past
        // the flags.
        for (int r = qMax(range.top(), 0); r <= range.bottom() && r < rowCount; ++r)
            marked[size_t(r)] = 1;
    }
    std::vector<int> rows;
    for (int r = 0; r < rowCount; ++r)
        if (marked[size_t(r)])
            rows.push_back(r);
    return rows;
}

void ApplyRowSelection(QAbstractItemView* view, RowSelection mode, bool moveCurrent)
{
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    const int rows = model->rowCount();
    const int lastColumn = qMax(model->columnCount() - 1, 0);
    // An empty model has no index for the range corners, so every mode does nothing, including
    // None.
    if (rows <= 0)
        return;
    const QItemSelection all(model->index(0, 0), model->index(rows - 1, lastColumn));
    switch (mode) {
    case RowSelection::All:
        // ClearAndSelect with Rows replaces the selection with every row.
        selection->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        break;
    case RowSelection::None:
        selection->clearSelection();
        break;
    case RowSelection::Invert: {
        // Toggle flips each row: with rows 1 and 3 of 5 selected, rows 0, 2 and 4 become selected.
        selection->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        if (moveCurrent) {
            const std::vector<int> chosen = SelectedRows(selection, rows);
            // NoUpdate moves the cursor without undoing the selection just made.
            if (!chosen.empty())
                selection->setCurrentIndex(model->index(chosen.front(), 0),
                                           QItemSelectionModel::NoUpdate);
        }
        break;
    }
    }
}

bool OpenWorkbookBusy(Dialogs& dialogs, const std::function<void(bool)>& setBusy,
                      const QString& path, SpreadsheetReader* reader)
{
    // The lambda holds a share of this reader, so it lives as long as the lambda does. The
    // caller's reader is overwritten only after RunBusy succeeds, so a failed open leaves the open
    // workbook in place.
    auto opened = std::make_shared<SpreadsheetReader>();
    if (!RunBusy(
            dialogs, setBusy, [opened, path](QString* error) { return opened->Open(path, error); },
            QStringLiteral("无法打开文件：") + path, QStringLiteral("Velmora")))
        return false;
    *reader = *opened;
    return true;
}

bool ReadSheetBusy(Dialogs& dialogs, const std::function<void(bool)>& setBusy,
                   const SpreadsheetReader& reader, int sheet, const QString& sheetName,
                   SheetGridModel* model, QTableView* grid)
{
    auto table = std::make_shared<SheetTable>();
    if (!RunBusy(
            dialogs, setBusy,
            [reader, table, sheet](QString* error) {
                return reader.ReadSheet(sheet, table.get(), error);
            },
            QStringLiteral("无法读取工作表：") + sheetName, QStringLiteral("Velmora")))
        return false;
    // The count is taken before the move leaves the table object in an unspecified state.
    const int columns = table->columnCount();
    model->setTable(std::move(*table));
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, 120);
    return true;
}

void SetUpSheetGrid(QTableView* grid, SheetGridModel* model)
{
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->horizontalHeader()->setDefaultSectionSize(120);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setMinimumHeight(56);
}
