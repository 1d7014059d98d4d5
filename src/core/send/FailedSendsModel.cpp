/*
 * Presents the journal's failed and unknown requests as a five-column table and writes them to a
 * tab-separated file. Each row reads one entry of the base model's list. The time shown is the end
 * time, or the start time when no end was recorded. The code and its meaning both come from Title,
 * and unknown entries show no code.
 */
#include "core/send/FailedSendsModel.h"

#include "core/files/TextLines.h"
#include "core/send/SendQueue.h"

namespace {

bool IsUnknown(const JournalEntry& e)
{
    return e.State == SendJournalStore::kUnknown;
}

// Tabs and line breaks inside a text would break the line of the export.
QString OneLine(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

// Title 0 marks a refusal before sending, so the queue's code text is looked up only for a
// non-zero code.
QString FailedSendMeaning(const JournalEntry& entry)
{
    if (IsUnknown(entry))
        return QStringLiteral("发送结果未知");
    // A request refused before it left has no code of the gateway.
    if (entry.Title == 0)
        return QStringLiteral("发送失败");
    return SendQueue::SatusText(entry.Title);
}

FailedSendsModel::FailedSendsModel(QObject* parent)
    : JournalEntriesModel(parent)
{
}

int FailedSendsModel::columnCount(const QModelIndex& parent) const
{
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FailedSendsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size() || index.column() >= ColumnCount)
        return QVariant();
    const JournalEntry& e = m_entries.at(index.row());
    // The tooltip of the numbers and text cells carries the raw field, while the numbers cell
    // displays it through JournalNumbersShown.
    if (role == Qt::ToolTipRole && (index.column() == Numbers || index.column() == Content))
        return index.column() == Content ? e.Content : e.Numbers;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Time:
        return e.EndedAt.isEmpty() ? e.StartedAt : e.EndedAt;
    case Numbers:
        return JournalNumbersShown(e.Numbers);
    case Content:
        return e.Content;
    case Code:
        return IsUnknown(e) ? QString() : QString::number(e.Title);
    case Meaning:
        return FailedSendMeaning(e);
    default:
        return QVariant();
    }
}

QVariant FailedSendsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and any role other than display fall back to the base table's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time:
        return QStringLiteral("时间");
    case Numbers:
        return QStringLiteral("号码");
    case Content:
        return QStringLiteral("内容");
    case Code:
        return QStringLiteral("返回代码");
    case Meaning:
        return QStringLiteral("说明");
    default:
        return QVariant();
    }
}

bool ExportFailedSends(const QList<JournalEntry>& entries, const QString& path, QString* error)
{
    // The header line comes first, so an empty list still writes a file with that one line.
    QStringList lines;
    lines << QStringLiteral("时间\t号码\t内容\t返回代码\t说明");
    for (const JournalEntry& e : entries) {
        // Numbers and text go through OneLine so that each entry stays on one line with exactly
        // five tab-separated fields.
        lines << QStringList{e.EndedAt.isEmpty() ? e.StartedAt : e.EndedAt, OneLine(e.Numbers),
                             OneLine(e.Content),
                             IsUnknown(e) ? QString() : QString::number(e.Title),
                             FailedSendMeaning(e)}
                     .join(QLatin1Char('\t'));
    }
    // The result is the writer's success, and error is handed on to it.
    return WriteTextFileLines(path, lines, error);
}
