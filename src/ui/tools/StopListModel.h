/*
 * Declares the stop-list table model: three display-only columns, filled only by replacing the
 * whole list.
 */
#pragma once

#include "core/history/StopListStore.h"

#include <QAbstractTableModel>
#include <QVector>

// The rows of the stop list window: "号码", "原因", "加入时间".
class StopListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // ColumnCount is the last enumerator, so it equals the number of columns (three) and sizes the
    // header titles.
    enum Column { ColMobile, ColReason, ColAddedAt, ColumnCount };

    explicit StopListModel(QObject* parent = nullptr);

    void setEntries(QVector<StopListEntry> entries);
    const QVector<StopListEntry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // Replaced as a whole by setEntries and never edited in place.
    QVector<StopListEntry> m_entries;
};
