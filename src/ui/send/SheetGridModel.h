#pragma once

#include "core/files/SpreadsheetReader.h"

#include <QAbstractTableModel>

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
