/*
 * Presents one SourceTable as a flat, read-only Qt table. Every change of content goes through a
 * full model reset.
 */
#include "ui/contacts/SourceTableModel.h"

void SourceTableModel::setTable(SourceTable table)
{
    // The reset tells attached views to drop every index into the old table before it is replaced.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

void SourceTableModel::clear()
{
    setTable(SourceTable());
}

int SourceTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int SourceTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant SourceTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    // Texts from outside are shown as they are; the view never reads them as rich text.
    return m_table.text(index.row(), index.column());
}

QVariant SourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_table.columns().value(section);
    // Row headers count from 1. For example, section 0 shows "1".
    return section + 1;
}
