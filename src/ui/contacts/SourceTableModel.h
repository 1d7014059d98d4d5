#pragma once

#include "core/contacts/ImportSource.h"

#include <QAbstractTableModel>

// The preview grid of the import window: the chosen worksheet or table as read, read-only.
class SourceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(SourceTable table);
    void clear();
    const SourceTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    SourceTable m_table;
};
