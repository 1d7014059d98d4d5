/*
 * Keeps the send queue as a table model: each row is a group of numbers joined by a separator,
 * with its count, a result code and the city looked up for one of its numbers. AddNumbersToQueue
 * and AppendNumbersRow build rows through MakeEntry, which also puts every number of the row into
 * the number set m_numbers. LeaveOutNumbers and removeRowAt take the same numbers out again, and
 * Reopen clears both together, so the set follows the rows as long as they change only through
 * these methods. setRowResult stores a result that SatusText turns into the state column, and
 * ToGridExport writes the same columns out.
 */
#include "core/send/SendQueue.h"

#include "core/gateway/HttpClient.h"

#include "core/base/AppState.h"
#include "core/db/SegmentDatabase.h"
#include "core/files/GridExport.h"
#include "core/send/JoinedNumbers.h"

#include <QVarLengthArray>

namespace {

// The type column is set for the whole row from m_targetIsMobile at the moment the row is made.
const QString kMobileType = QStringLiteral("手机");
const QString kPhsType = QStringLiteral("小灵通");

// How many numbers ahead the number set is asked to load its memory.
constexpr qsizetype kPrefetchAhead = 8;

} // namespace

// The batch size and separator are copied at the time of the call.
QueueSettings QueueSettings::FromAppState()
{
    const AppState& app = TheAppState();
    QueueSettings s;
    s.batchSize = app.batchSize;
    s.numberSeparator = app.numberSeparator;
    return s;
}

// The city lookup defaults to LookupSegment; MakeEntry skips the lookup when m_lookup is empty.
SendQueue::SendQueue(QObject* parent)
    : QAbstractTableModel(parent)
    , m_lookup([](const QString& number) { return LookupSegment(number); })
{
}

SendQueue::Entry SendQueue::MakeEntry(QString joined, int count, QChar separator,
                                      const QString& lookupKey, const QString& sendTime)
{
    Entry e;
    e.separator = separator;
    // Reopen leaves this counter alone and only ClearAll resets it, so IDs continue across a
    // Reopen.
    e.row.ID = ++m_rowCounter;
    e.row.mobileNumber = std::move(joined);
    e.row.sendTime = sendTime;
    e.row.fLength = count;
    // fPart 0 shows as "未发送" in SatusText until setRowResult stores a result.
    e.row.fPart = 0;
    e.row.mbType = m_targetIsMobile ? kMobileType : kPhsType;
    // A failing lookup only leaves the city empty; the row is added all the same.
    if (m_lookup)
        e.row.Content = m_lookup(lookupKey);
    // The set holds exactly what splitting the row gives back, so removing a row later takes
    // out the same numbers it put in.
    QVarLengthArray<QStringView, 1024> pieces;
    // Collecting the pieces first lets the loop below reach the number eight places ahead; up to
    // 1024 of them stay on the stack.
    ForEachPiece(e.row.mobileNumber, separator, [&pieces](QStringView n) { pieces.append(n); });
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Each number's place in the set is prefetched eight insertions before it is inserted, so
        // the memory waits overlap.
        if (i + kPrefetchAhead < pieces.size())
            m_numbers.prefetch(pieces[i + kPrefetchAhead]);
        m_numbers.insert(pieces[i]);
    }
    return e;
}

void SendQueue::ForgetNumbers(const Entry& entry)
{
    // The numbers of a row lie all over a large set: each one's memory is asked for a few
    // numbers before its removal, so that the cache misses overlap. A send run removes every
    // row it got through this way.
    QStringView ahead[kPrefetchAhead];
    // The ring holds the last eight numbers seen; a new number is prefetched, then the number
    // eight places behind it, stored in the same slot, is removed. With 20 numbers, numbers 1 to
    // 12 are removed inside the loop, as the 9th to 20th arrive.
    qsizetype seen = 0;
    ForEachPiece(entry.row.mobileNumber, entry.separator, [&](QStringView n) {
        m_numbers.prefetch(n);
        QStringView& slot = ahead[seen++ % kPrefetchAhead];
        if (seen > kPrefetchAhead)
            m_numbers.remove(slot);
        slot = n;
    });
    // The last numbers, at most eight, are still in the ring: with 20 seen, i runs from 12 to 19,
    // removing numbers 13 to 20; with 3 seen, from 0 to 2.
    for (qsizetype i = qMax<qsizetype>(0, seen - kPrefetchAhead); i < seen; ++i)
        m_numbers.remove(ahead[i % kPrefetchAhead]);
}

void SendQueue::AppendEntries(QVector<Entry>&& entries)
{
    if (entries.isEmpty())
        return;
    const int first = int(m_rows.size());
    // All entries go in under one insert notification, so views are told once per call.
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    for (Entry& e : entries)
        m_rows.append(std::move(e));
    endInsertRows();
}

int SendQueue::AddNumbersToQueue(const QStringList& numbers)
{
    return AddNumbersToQueue(numbers, QueueSettings::FromAppState());
}

int SendQueue::AddNumbersToQueue(const QStringList& numbers, const QueueSettings& settings)
{
    // An empty list adds nothing; the return value counts rows added, not numbers.
    if (numbers.isEmpty())
        return 0;
    const QChar sep = settings.numberSeparator;
    // A batch size below 1 would never close a group; one number per request is the sound floor.
    const int batch = qMax(1, settings.batchSize);
    QVector<Entry> entries;

    // chars is the sum of each number's length plus one, one more than the joined text needs, so
    // the string is allocated once.
    auto join = [sep](const QStringList& list, qsizetype from, qsizetype to, qsizetype chars) {
        QString joined;
        joined.reserve(chars);
        for (qsizetype i = from; i < to; ++i) {
            if (i > from)
                joined.append(sep);
            joined.append(list.at(i));
        }
        return joined;
    };

    // Reserving up front keeps the set from growing step by step while many numbers go in.
    m_numbers.reserve(m_numbers.size() + numbers.size());
    // With more numbers than the batch size, the list is cut into groups: 250 valid numbers with a
    // batch of 100 give rows of 100, 100 and 50. With the batch size or fewer, every number goes
    // into one row as given, without the length test.
    if (numbers.size() > batch) {
        // Split into groups of `batch`, leaving out entries that cannot be numbers.
        entries.reserve(numbers.size() / batch + 1);
        QString group;
        QString first;
        int count = 0;
        auto flush = [&] {
            entries.append(MakeEntry(std::move(group), count, sep, first, m_scheduleText));
            // Assigning after the move leaves group empty for the next group.
            group = QString();
            count = 0;
        };
        for (const QString& n : numbers) {
            // Only entries of 10 to 12 characters count; a skipped entry neither starts a group
            // nor adds to its count, so every full row holds exactly batch numbers.
            if (n.size() < 10 || n.size() > 12)
                continue;
            if (count == 0) {
                // A group's first number is its city lookup key, and its length sizes the group's
                // reservation.
                group.reserve(qsizetype(batch) * (n.size() + 1));
                first = n;
            } else {
                group.append(sep);
            }
            group.append(n);
            if (++count == batch)
                flush();
        }
        // A last partial group becomes a row of its own; when every entry was skipped, no row is
        // made and 0 is returned.
        if (count > 0)
            flush();
    } else {
        qsizetype chars = 0;
        for (const QString& n : numbers)
            chars += n.size() + 1;
        entries.append(MakeEntry(join(numbers, 0, numbers.size(), chars), int(numbers.size()),
                                 sep, numbers.first(), m_scheduleText));
    }
    const int added = int(entries.size());
    AppendEntries(std::move(entries));
    return added;
}

void SendQueue::AppendNumbersRow(const QStringList& numbers, QChar separator,
                                 const QString& lookupKey)
{
    if (numbers.isEmpty())
        return;
    QVector<Entry> entries;
    // A row made here has an empty send time, whereas AddNumbersToQueue's rows carry
    // m_scheduleText.
    entries.append(MakeEntry(numbers.join(separator), int(numbers.size()), separator, lookupKey,
                             QString()));
    AppendEntries(std::move(entries));
}

QStringList SendQueue::rowNumbers(int index) const
{
    const Entry& e = m_rows.at(index);
    // Empty pieces, as between two separators in a row, are left out.
    return e.row.mobileNumber.split(e.separator, Qt::SkipEmptyParts);
}

int SendQueue::LeaveOutNumbers(int index, const std::function<bool(QStringView)>& leaveOut,
                               const NumberSet* lookedUp)
{
    Entry& e = m_rows[index];
    int kept = 0;
    // Each number the predicate marks is also removed from the number set, keeping it in step with
    // the row; kept receives how many numbers remain.
    const int removed = LeaveOutJoined(e.row.mobileNumber, e.separator, lookedUp,
                                       [&](QStringView n) {
                                           if (!leaveOut(n))
                                               return false;
                                           m_numbers.remove(n);
                                           return true;
                                       },
                                       &kept);
    // When nothing was removed, the row's count stays as it was and no dataChanged is emitted.
    if (removed == 0)
        return 0;
    e.row.fLength = kept;
    emit dataChanged(this->index(index, ColNumbers), this->index(index, ColCount));
    return removed;
}

void SendQueue::setRowResult(int index, int fPart)
{
    // Only the state column shows fPart, so only that cell is reported changed.
    m_rows[index].row.fPart = fPart;
    emit dataChanged(this->index(index, ColState), this->index(index, ColState));
}

void SendQueue::removeRowAt(int index)
{
    // An index out of range is ignored without any signal.
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    // The numbers are forgotten while the entry is still in the list, because ForgetNumbers reads
    // its joined text and separator.
    ForgetNumbers(m_rows.at(index));
    m_rows.removeAt(index);
    endRemoveRows();
    // Every later row's position (分组序号) changed.
    if (index < m_rows.size())
        emit dataChanged(this->index(index, ColIndex), this->index(int(m_rows.size()) - 1, ColIndex));
}

void SendQueue::Reopen()
{
    beginResetModel();
    m_rows.clear();
    m_numbers.clear();
    endResetModel();
}

void SendQueue::ClearAll()
{
    // With the counter reset before Reopen, the first row added afterwards gets ID 1.
    m_rowCounter = 0;
    Reopen();
}

QString SendQueue::SatusText(int fPart)
{
    if (fPart == kResultUnknown)
        return QStringLiteral("结果未知");
    if (fPart == 0)
        return QStringLiteral("未发送");
    if (fPart == 1)
        return QStringLiteral("已发送");
    // Results above 1 show an empty state, so only negative codes reach the switch: -13 gives
    // "发送失败-13:余额不足", and an unlisted code such as -7 gives just "发送失败-7".
    if (fPart > 0)
        return QString();
    QString suffix;
    switch (fPart) {
    case -1:
    case -2:
    case -5:
    case -12:
        suffix = QStringLiteral(":帐号或者密码错误");
        break;
    case -4:
        suffix = QStringLiteral(":发送出错");
        break;
    case kTransportFailure:
        // No answer came back: no gateway code applies.
        suffix = QStringLiteral(":网络连接失败");
        break;
    case -6:
        suffix = QStringLiteral(":内容不能空");
        break;
    case -9:
        suffix = QStringLiteral(":黑名单");
        break;
    case -11:
        suffix = QStringLiteral(":内容最后要有签名【XX】或者字数少一些");
        break;
    case -13:
        suffix = QStringLiteral(":余额不足");
        break;
    case -20:
        suffix = QStringLiteral(":手机号码有问题");
        break;
    case -22:
        suffix = QStringLiteral(":定时时间超过长");
        break;
    case -23:
        suffix = QStringLiteral(":定时时间格式有误");
        break;
    default:
        break;
    }
    return QStringLiteral("发送失败") + QString::number(fPart) + suffix;
}

QStringList SendQueue::GridTitles()
{
    return {QStringLiteral("分组序号"), QStringLiteral("号码摘要"), QStringLiteral("号码个数"),
            QStringLiteral("状态"), QStringLiteral("号码归属地")};
}

GridExportData SendQueue::ToGridExport() const
{
    GridExportData grid;
    const QStringList titles = GridTitles();
    // fIndex and Satus are calculated text fields, fLength an integer, the rest text.
    const GridFieldKind kinds[ColumnCount] = {GridFieldKind::Text, GridFieldKind::Text,
                                              GridFieldKind::Numeric, GridFieldKind::Text,
                                              GridFieldKind::Text};
    // Only the count column is numeric; the kinds follow the column order of GridTitles.
    for (int c = 0; c < ColumnCount; ++c)
        grid.columns.append({titles.at(c), kinds[c]});
    grid.rows.reserve(m_rows.size());
    for (int r = 0; r < m_rows.size(); ++r) {
        const QueueRow& q = m_rows.at(r).row;
        // The first column is the row's position counted from 1, as data() shows it, not the row's
        // ID.
        grid.rows.append({QString::number(r + 1), q.mobileNumber, q.fLength, SatusText(q.fPart),
                          q.Content});
    }
    return grid;
}

int SendQueue::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SendQueue::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SendQueue::data(const QModelIndex& index, int role) const
{
    // Only the display and edit roles give data, and a row beyond the list gives an empty variant.
    if (!index.isValid() || index.row() >= m_rows.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QueueRow& q = m_rows.at(index.row()).row;
    switch (index.column()) {
    case ColIndex:
        // The index is the row's position, which is why removeRowAt reports the index column of
        // every later row as changed.
        return QString::number(index.row() + 1);
    case ColNumbers:
        return q.mobileNumber;
    case ColCount:
        return q.fLength;
    case ColState:
        return SatusText(q.fPart);
    case ColCity:
        return q.Content;
    default:
        return {};
    }
}

QVariant SendQueue::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return GridTitles().at(section);
}
