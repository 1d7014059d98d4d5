#include "ui/send/SheetGridModel.h"

#include <QColor>

void SheetGridModel::setTable(SheetTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_highlight = -1;
    endResetModel();
}

void SheetGridModel::clear()
{
    setTable(SheetTable());
}

void SheetGridModel::setHighlightColumn(int column)
{
    if (column == m_highlight)
        return;
    m_highlight = column;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

int SheetGridModel::rowCount(const QModelIndex& parent) const
{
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
    return section + 1;
}
