/*
 * A flat, read-only table model over a vector of stop-list entries. setEntries swaps in a whole
 * new list inside a model reset. data returns text only for the display role. Index parents are
 * ignored except that a valid parent has no rows or columns.
 */
#include "ui/tools/StopListModel.h"

StopListModel::StopListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void StopListModel::setEntries(QVector<StopListEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int StopListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int StopListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StopListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end and any role other than display give an empty QVariant.
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return {};
    const StopListEntry& e = m_entries.at(index.row());
    switch (index.column()) {
    case ColMobile:
        return e.Mobile;
    case ColReason:
        return e.Reason;
    case ColAddedAt:
        return e.AddedAt;
    default:
        return {};
    }
}

QVariant StopListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and sections outside 0 to 2 fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles are indexed by Column, so their order must match the enum.
    static const char* const titles[ColumnCount] = {"号码", "原因", "加入时间"};
    return QString::fromUtf8(titles[section]);
}
