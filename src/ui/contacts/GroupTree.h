#pragma once

#include "core/contacts/ContactStore.h"

#include <QTreeWidget>

// The contact groups as a tree, shared by the contact book and the send window's contact pane:
// each group under the group its PCatID names, a top-level group with its own picture, the
// current group with an open folder. A click makes the group the current contact group of the
// program (the root group, or none, counts as 1).
class GroupTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit GroupTree(QWidget* parent = nullptr);

    // Rebuilds the tree from the groups in table order and expands it. No current row is set;
    // filling() is true meanwhile, so a slot on currentItemChanged can ignore the rebuild.
    void Fill(const QVector<ContactGroup>& groups);
    bool filling() const { return m_filling; }

    // The CatID of an item (0 for none) and of the current row.
    static qint64 GroupOf(const QTreeWidgetItem* item);
    qint64 currentGroup() const { return GroupOf(currentItem()); }
    // The item of a group, or null; and the last item in tree order.
    QTreeWidgetItem* itemOf(qint64 catId) const;
    QTreeWidgetItem* lastItem() const;

    // What showing a group loads (ContactStore::GroupView). Events run while a large tree is
    // walked, the tree's cursor turning meanwhile, so the user may choose another group.
    ContactView WalkGroupView(ContactStore& store, qint64 catId);

private:
    void ShowCurrent(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    bool m_filling = false;
};
