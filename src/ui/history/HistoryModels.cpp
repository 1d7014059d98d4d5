/*
 * Concrete read-only models for the history, phrase and statistics windows. Each table model
 * supplies only its titles and its cell(), plus isNumber where columns align right; RowsTableModel
 * handles the rest. PhraseCategoryModel builds a tree from a flat category list by parent id.
 * NewReadOnlyGrid gives these windows their common grid setup.
 */
#include "ui/history/HistoryModels.h"

#include <QHeaderView>
#include <QSet>

#include <map>

QTableView* NewReadOnlyGrid(QAbstractItemModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    // setModel does not take ownership of the model. The grid itself is owned by parent.
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// --- SendedPageModel --------------------------------------------------------------------------

SendedPageModel::SendedPageModel(QObject* parent)
    : RowsTableModel({QStringLiteral("发送时间"), QStringLiteral("任务ID"),
                      QStringLiteral("号码个数"), QStringLiteral("倍数"), QStringLiteral("总计"),
                      QStringLiteral("内容"), QStringLiteral("目标号码"), QStringLiteral("ID")},
                     parent)
{
}

bool SendedPageModel::isNumber(int column) const
{
    // Right-aligns the task id, number count, multiple, total and id columns. Time, content and
    // target number stay left-aligned.
    return column == Title || column == SendFlag || column == AllCount || column == AllSum
        || column == ID;
}

QVariant SendedPageModel::cell(const SendedRow& r, int, int column) const
{
    // data() passes only columns below the eight titles, so the default branch only ever serves
    // the ID column.
    switch (column) {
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
    default:
        return r.ID;
    }
}

// --- BatchNumbersModel ------------------------------------------------------------------------

BatchNumbersModel::BatchNumbersModel(QObject* parent)
    : RowsTableModel({QStringLiteral("id"), QStringLiteral("手机号码"), QStringLiteral("sendtime"),
                      QStringLiteral("状态")},
                     parent)
{
}

int BatchNumbersModel::findPrefix(const QString& prefix) const
{
    // A linear scan where the first match wins. An empty prefix matches row 0 whenever there are
    // rows.
    for (int i = 0; i < rows().size(); ++i) {
        if (rows().at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

QVariant BatchNumbersModel::cell(const QString& number, int rowIndex, int column) const
{
    switch (column) {
    case Id:
        // A 1-based position, so row 0 shows 1.
        return rowIndex + 1;
    case Mobile:
        return number;
    case Result:
        // Every number shows the same status text. The sendtime column is left empty.
        return QStringLiteral("成功");
    default:
        return QString();
    }
}

// --- PeriodCountModel -------------------------------------------------------------------------

PeriodCountModel::PeriodCountModel(QObject* parent)
    : RowsTableModel({QStringLiteral("发送时间"), QStringLiteral("数量")}, parent)
{
}

QVariant PeriodCountModel::cell(const PeriodCount& r, int, int column) const
{
    // Only two titles exist, so any column other than 0 is the count.
    return column == 0 ? QVariant(r.senddate) : QVariant(r.sendCount);
}

// --- PhraseListModel --------------------------------------------------------------------------

PhraseListModel::PhraseListModel(QObject* parent)
    : RowsTableModel({QStringLiteral("短信内容")}, parent)
{
}

QVariant PhraseListModel::cell(const Phrase& phrase, int, int) const
{
    // There is a single column, so the column is ignored.
    return phrase.Content;
}

// --- RecvMsgModel -----------------------------------------------------------------------------

RecvMsgModel::RecvMsgModel(QObject* parent)
    : RowsTableModel({QStringLiteral("序号"), QStringLiteral("接收时间"), QStringLiteral("手机号码"),
                      QStringLiteral("手机所在地"), QStringLiteral("内容")},
                     parent)
{
}

QVariant RecvMsgModel::cell(const RecvRow& r, int, int column) const
{
    switch (column) {
    case 0:
        return r.ID;
    case 1:
        return r.RecvTime;
    case 2:
        return r.MobileNumber;
    case 3:
        return r.MobileArea;
    default:
        // Column 4, the last title, is the content.
        return r.Content;
    }
}

// --- PhraseCategoryModel ----------------------------------------------------------------------

void PhraseCategoryModel::setCategories(const QVector<PhraseCategory>& categories)
{
    // clear() drops the previous nodes before the tree is rebuilt.
    clear();
    m_categories = categories;
    std::map<int, QStandardItem*> items;
    // order keeps one node per input row, duplicates included, in table order.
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
        // Walks up through known ids until the chain leaves the table, which gives a real parent.
        // Reaching any id a second time means a loop. Example: A(1, parent 2) and B(2, parent 1).
        // For A, seen is {1}, up goes to 2 and then back to 1, which is already seen, so A stays
        // top-level. B is treated the same way.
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
    // Every node exists before any is attached, so a child listed ahead of its parent still finds
    // it.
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
    // This is the last row of the input list, which may be nested deep in the tree rather than
    // being its last node.
    if (m_categories.isEmpty())
        return {};
    return indexOfCatId(m_categories.last().CatID);
}

