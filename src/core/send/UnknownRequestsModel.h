#pragma once

#include "core/history/SendJournalStore.h"

#include <QAbstractTableModel>
#include <QList>

// Send journal entries as the rows of a table; the columns are the subclass's.
class JournalEntriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(const QList<JournalEntry>& entries);
    const QList<JournalEntry>& entries() const { return m_entries; }
    // Takes the rows of these journal IDs out of the list.
    void removeIds(const QList<qint64>& ids);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
    QList<JournalEntry> m_entries;
};

// The requests whose result is unknown, as the window at start lists them: numbers, text, the
// time the request left and "发送结果未知".
class UnknownRequestsModel : public JournalEntriesModel {
    Q_OBJECT
public:
    explicit UnknownRequestsModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

// The numbers of a journal entry's number text, one by one.
QStringList SplitJournalNumbers(const QString& numbers);
// A journal entry's numbers in a grid cell: the number, or the first with the count.
QString JournalNumbersShown(const QString& numbers);
