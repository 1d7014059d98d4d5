/*
 * Builds the group tree from flat group rows, linking each item to its parent item by PCatID.
 * Fill, ShowCurrent and the click handler share the CatID stored under kIdRole. m_filling keeps
 * the current-item icon logic from reacting while clear() and the rebuild change the current item.
 */
#include "ui/contacts/GroupTree.h"

#include <QCoreApplication>

#include "core/base/AppState.h"

#include <QHash>
#include <QSet>
#include <QStyle>

namespace {

constexpr int kIdRole = Qt::UserRole;

} // namespace

GroupTree::GroupTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::currentItemChanged, this, &GroupTree::ShowCurrent);
    connect(this, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) {
        const qint64 id = GroupOf(item);
        // A click on an item without data (id 0) or on the root stores the root id. Any other id
        // is narrowed to int.
        TheAppState().contactGroupId = (id == 0 || id == ContactStore::kRootGroup)
                                           ? int(ContactStore::kRootGroup)
                                           : int(id);
    });
}

qint64 GroupTree::GroupOf(const QTreeWidgetItem* item)
{
    // An item without an id under kIdRole yields 0.
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

void GroupTree::Fill(const QVector<ContactGroup>& groups)
{
    // clear() and the reinsertion emit currentItemChanged, and ShowCurrent ignores those while
    // this flag is set.
    m_filling = true;
    clear();
    QHash<qint64, QTreeWidgetItem*> items;
    QHash<qint64, qint64> parents;
    QVector<QTreeWidgetItem*> ordered;
    for (const ContactGroup& g : groups) {
        auto* item = new QTreeWidgetItem(QStringList{g.CatName});
        item->setData(0, kIdRole, g.CatID);
        ordered << item;
        // With duplicate CatIDs, the first item owns the id for parent lookups. Later items with
        // the same id end up at top level.
        if (!items.contains(g.CatID)) {
            items.insert(g.CatID, item);
            parents.insert(g.CatID, g.PCatID);
        }
    }
    // A group whose parent does not exist, or whose parent links run in a circle, stands at the
    // top level.
    auto reachesTop = [&](qint64 id) {
        QSet<qint64> seen{id};
        qint64 p = parents.value(id);
        while (items.contains(p)) {
            if (seen.contains(p))
                return false;
            seen.insert(p);
            p = parents.value(p);
        }
        return true;
    };
    const QIcon topIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon childIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // Items are placed in table order. A child may be attached to a parent item that is only
    // placed in the tree later in the loop; the child moves with it.
    for (QTreeWidgetItem* item : ordered) {
        const qint64 id = GroupOf(item);
        const qint64 parent = parents.value(id);
        // Only the item that owns its id looks up a parent. A self-parented group gets itself back
        // and fails the check on the next line.
        QTreeWidgetItem* parentItem = items.value(id) == item ? items.value(parent) : nullptr;
        if (parentItem && parentItem != item && reachesTop(id)) {
            parentItem->addChild(item);
            item->setIcon(0, childIcon);
        } else {
            addTopLevelItem(item);
            item->setIcon(0, topIcon);
        }
    }
    expandAll();
    m_filling = false;
}

QTreeWidgetItem* GroupTree::itemOf(qint64 catId) const
{
    // A pre-order walk over the whole tree; the first item with that CatID is returned.
    for (QTreeWidgetItemIterator it(const_cast<GroupTree*>(this)); *it; ++it) {
        if (GroupOf(*it) == catId)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* GroupTree::lastItem() const
{
    QTreeWidgetItem* last = nullptr;
    // The last item of a pre-order walk, which is the deepest last descendant of the last
    // top-level item.
    for (QTreeWidgetItemIterator it(const_cast<GroupTree*>(this)); *it; ++it)
        last = *it;
    return last;
}

void GroupTree::ShowCurrent(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_filling)
        return;
    // The previous item gets back the icon matching its depth, the same icons that Fill gives.
    if (previous)
        previous->setIcon(0, style()->standardIcon(previous->parent() ? QStyle::SP_DirClosedIcon
                                                                       : QStyle::SP_DirIcon));
    if (current)
        current->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
}

ContactView GroupTree::WalkGroupView(ContactStore& store, qint64 catId)
{
    bool flip = false;
    setCursor(Qt::BusyCursor);
    // The callback runs during the walk. Each call swaps the cursor between busy and wait and runs
    // pending events, so clicks can arrive before the view is returned.
    const ContactView view = store.GroupView(catId, [this, &flip] {
        flip = !flip;
        setCursor(flip ? Qt::WaitCursor : Qt::BusyCursor);
        QCoreApplication::processEvents();
    });
    // The cursor is reset only after GroupView returns.
    unsetCursor();
    return view;
}
