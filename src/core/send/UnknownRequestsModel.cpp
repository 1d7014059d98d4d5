/*
 * Shows send journal entries as a four-column table. JournalEntriesModel holds the entry list and
 * signals its row changes. UnknownRequestsModel reads that shared list for cells, tooltips and
 * headers. The two free functions turn an entry's number text into its short cell form.
 */
#include "core/send/UnknownRequestsModel.h"

#include <QRegularExpression>

namespace {
enum Column { Numbers, Content, Time, State, ColumnCount };
} // namespace

QStringList SplitJournalNumbers(const QString& numbers)
{
    // Built once; any run of commas, semicolons, bars or whitespace counts as one separator, and
    // empty pieces fall away.
    static const QRegularExpression separators(QStringLiteral("[,;|\\s]+"));
    return numbers.split(separators, Qt::SkipEmptyParts);
}

QString JournalNumbersShown(const QString& numbers)
{
    const QStringList list = SplitJournalNumbers(numbers);
    // With one number or none the text is shown as it stands; "138;139,137" becomes "138 等3个号码".
    return list.size() <= 1 ? numbers
                            : QStringLiteral("%1 等%2个号码").arg(list.first()).arg(list.size());
}

void JournalEntriesModel::setEntries(const QList<JournalEntry>& entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

void JournalEntriesModel::removeIds(const QList<qint64>& ids)
{
    // Walks from the end so that removing a row leaves the rows still to visit at their indices;
    // each match is signalled as its own removal.
    for (int row = int(m_entries.size()) - 1; row >= 0; --row) {
        if (!ids.contains(m_entries.at(row).ID))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
}

int JournalEntriesModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

UnknownRequestsModel::UnknownRequestsModel(QObject* parent)
    : JournalEntriesModel(parent)
{
}

int UnknownRequestsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnknownRequestsModel::data(const QModelIndex& index, int role) const
{
    // Refuses a row past the end, as a view may ask for one after the list shrank.
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const JournalEntry& e = m_entries.at(index.row());
    // Tooltips give the full number text or message text, unshortened; the state column has none.
    if (role == Qt::ToolTipRole && index.column() != State)
        return index.column() == Content ? e.Content : e.Numbers;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Numbers:
        return JournalNumbersShown(e.Numbers);
    case Content:
        return e.Content;
    case Time:
        return e.StartedAt;
    case State:
        return QStringLiteral("发送结果未知");
    default:
        return QVariant();
    }
}

QVariant UnknownRequestsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Numbers:
        return QStringLiteral("号码");
    case Content:
        return QStringLiteral("内容");
    case Time:
        return QStringLiteral("时间");
    case State:
        return QStringLiteral("状态");
    default:
        return QVariant();
    }
}
