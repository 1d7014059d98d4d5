#include "ui/history/HistoryModels.h"

#include <QSet>

#include <map>

namespace {

QVariant Header(const QStringList& titles, int section, Qt::Orientation orientation, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= titles.size())
        return {};
    return titles.at(section);
}

bool Valid(const QModelIndex& index, int rows, int columns)
{
    return index.isValid() && !index.parent().isValid() && index.row() < rows
        && index.column() < columns;
}

} // namespace

// --- SendedPageModel --------------------------------------------------------------------------

void SendedPageModel::setRows(const QVector<SendedRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

const SendedRow* SendedPageModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

int SendedPageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int SendedPageModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SendedPageModel::data(const QModelIndex& index, int role) const
{
    if (!Valid(index, m_rows.size(), ColumnCount))
        return {};
    const SendedRow& r = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == SendFlag || index.column() == AllCount
            || index.column() == AllSum || index.column() == Title || index.column() == ID;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case SendTime:
        return r.SendTime;
    case Title:
        return r.Title;
    case SendFlag:
        return r.SendFlag;
    case AllCount:
        return r.AllCount;
    case AllSum:
        return r.AllSum;
    case Content:
        return r.Content;
    case MobileNumber:
        return r.MobileNumber;
    case ID:
        return r.ID;
    default:
        return {};
    }
}

QVariant SendedPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {
        QStringLiteral("发送时间"), QStringLiteral("任务ID"), QStringLiteral("号码个数"),
        QStringLiteral("倍数"),     QStringLiteral("总计"),   QStringLiteral("内容"),
        QStringLiteral("目标号码"), QStringLiteral("ID"),
    };
    return Header(titles, section, orientation, role);
}

// --- BatchNumbersModel ------------------------------------------------------------------------

void BatchNumbersModel::setNumbers(const QStringList& numbers)
{
    beginResetModel();
    m_numbers = numbers;
    endResetModel();
}

int BatchNumbersModel::findPrefix(const QString& prefix) const
{
    for (int i = 0; i < m_numbers.size(); ++i) {
        if (m_numbers.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

int BatchNumbersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_numbers.size();
}

int BatchNumbersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BatchNumbersModel::data(const QModelIndex& index, int role) const
{
    if (!Valid(index, m_numbers.size(), ColumnCount)
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    switch (index.column()) {
    case Id:
        return index.row() + 1;
    case Mobile:
        return m_numbers.at(index.row());
    case Result:
        return QStringLiteral("成功");
    default:
        return QString();
    }
}

QVariant BatchNumbersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {QStringLiteral("id"), QStringLiteral("手机号码"),
                                       QStringLiteral("sendtime"), QStringLiteral("状态")};
    return Header(titles, section, orientation, role);
}

// --- PeriodCountModel -------------------------------------------------------------------------

void PeriodCountModel::setRows(const QVector<PeriodCount>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int PeriodCountModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int PeriodCountModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PeriodCountModel::data(const QModelIndex& index, int role) const
{
    if (!Valid(index, m_rows.size(), 2))
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const PeriodCount& r = m_rows.at(index.row());
    return index.column() == 0 ? QVariant(r.senddate) : QVariant(r.sendCount);
}

QVariant PeriodCountModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {QStringLiteral("发送时间"), QStringLiteral("数量")};
    return Header(titles, section, orientation, role);
}

// --- PhraseListModel --------------------------------------------------------------------------

void PhraseListModel::setPhrases(const QVector<Phrase>& phrases)
{
    beginResetModel();
    m_phrases = phrases;
    endResetModel();
}

const Phrase* PhraseListModel::phraseAt(int row) const
{
    return row >= 0 && row < m_phrases.size() ? &m_phrases.at(row) : nullptr;
}

int PhraseListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_phrases.size();
}

int PhraseListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant PhraseListModel::data(const QModelIndex& index, int role) const
{
    if (!Valid(index, m_phrases.size(), 1) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_phrases.at(index.row()).Content;
}

QVariant PhraseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {QStringLiteral("短信内容")};
    return Header(titles, section, orientation, role);
}

// --- PhraseCategoryModel ----------------------------------------------------------------------

void PhraseCategoryModel::setCategories(const QVector<PhraseCategory>& categories)
{
    clear();
    m_categories = categories;
    std::map<int, QStandardItem*> items;
    QVector<QStandardItem*> order;
    for (const PhraseCategory& c : categories) {
        auto* item = new QStandardItem(c.CatName);
        item->setData(c.CatID, CatIdRole);
        item->setEditable(false);
        // A repeated id keeps its first node as the one the id finds.
        items.emplace(c.CatID, item);
        order << item;
    }
    std::map<int, int> parentIds;
    for (const PhraseCategory& p : categories)
        parentIds.emplace(p.CatID, p.PCatID);
    // A category goes under its parent unless the parent is missing or the chain of parents
    // comes back to the category itself.
    auto parentOf = [&](int i) -> QStandardItem* {
        const PhraseCategory& c = categories.at(i);
        if (c.PCatID == c.CatID)
            return nullptr;
        auto it = items.find(c.PCatID);
        if (it == items.end())
            return nullptr;
        QSet<int> seen{c.CatID};
        int up = c.PCatID;
        while (parentIds.count(up)) {
            if (seen.contains(up))
                return nullptr;
            seen.insert(up);
            up = parentIds.at(up);
        }
        return it->second;
    };
    for (int i = 0; i < order.size(); ++i) {
        QStandardItem* parent = parentOf(i);
        if (parent && parent != order.at(i))
            parent->appendRow(order.at(i));
        else
            appendRow(order.at(i));
    }
}

QModelIndex PhraseCategoryModel::indexOfCatId(int catId) const
{
    const QModelIndexList hits =
        match(index(0, 0), CatIdRole, catId, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

QModelIndex PhraseCategoryModel::lastCategoryIndex() const
{
    if (m_categories.isEmpty())
        return {};
    return indexOfCatId(m_categories.last().CatID);
}

// --- RecvMsgModel -----------------------------------------------------------------------------

void RecvMsgModel::setRows(const QVector<RecvRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RecvMsgModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RecvMsgModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant RecvMsgModel::data(const QModelIndex& index, int role) const
{
    if (!Valid(index, m_rows.size(), 5) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const RecvRow& r = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return r.ID;
    case 1:
        return r.RecvTime;
    case 2:
        return r.MobileNumber;
    case 3:
        return r.MobileArea;
    default:
        return r.Content;
    }
}

QVariant RecvMsgModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {QStringLiteral("序号"), QStringLiteral("接收时间"),
                                       QStringLiteral("手机号码"), QStringLiteral("手机所在地"),
                                       QStringLiteral("内容")};
    return Header(titles, section, orientation, role);
}
