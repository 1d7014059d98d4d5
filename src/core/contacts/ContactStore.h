#pragma once

#include "core/contacts/ContactRow.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>

// One ContactCat row.
struct ContactGroup {
    qint64 CatID = 0;
    QString CatName;
    qint64 PCatID = 0;
};

// What the contact grid loads: a statement and the values bound to its placeholders. Reloading
// the grid runs the same view again.
struct ContactView {
    QString sql;
    QVariantList values;
    // A group view: the groups whose contacts the statement selects ("CatID in(...)"). Such a
    // view lists its rows by group id, then in the order they were added.
    QVector<qint64> groups;

    bool operator==(const ContactView& o) const { return sql == o.sql && values == o.values; }
};

// The interrupt flag of the contact book's bulk loops ("中断操作"): each loop clears it as it
// starts and stops after the row in hand once it is set.
using InterruptFlag = std::atomic<bool>;

// Called after every row of a bulk loop and during the sub-group expansion: the window lets its
// pending input run there, so "中断操作" and other clicks reach the program while it works.
using RowYield = std::function<void()>;

// Outcome of a bulk loop over the marked rows.
struct BulkResult {
    int done = 0;             // rows deleted or moved
    bool interrupted = false; // the interrupt flag stopped the loop
    QString error;            // the driver's message when a statement failed; the loop stopped
    bool ok() const { return error.isEmpty(); }
};

// The contact groups (ContactCat) and the contacts (ContactInfo) of the main database. Every
// statement of the contact book and its searches lives here; typed values are always bound.
//
// The group tree: group 1 is the fixed root, each group's parent is the group whose CatID equals
// its PCatID, new groups get max(CatID)+1, and a group is shown together with every group below
// it.
class ContactStore {
public:
    explicit ContactStore(const QSqlDatabase& db);

    QSqlDatabase database() const { return m_db; }
    // The driver's message of the last failed statement.
    QString lastError() const { return m_lastError; }

    static constexpr qint64 kRootGroup = 1;

    // ---- groups
    // Every group, in table order ("select * from ContactCat").
    QVector<ContactGroup> Groups();
    // The groups the user may choose as a target: all but the root group.
    QVector<ContactGroup> TargetGroups();
    // max(CatID)+1, or 1 for an empty table; 0 when the table cannot be read.
    qint64 NextGroupId();
    // Appends a group below parent; its new CatID, or 0 when it could not be stored.
    qint64 AddGroup(const QString& name, qint64 parent);
    bool RenameGroup(qint64 id, const QString& name);
    // Deletes only the group's own row: its contacts and sub-groups stay as they are.
    bool DeleteGroup(qint64 id);
    // The first group the engine returns with this name.
    std::optional<qint64> FindGroup(const QString& name);

    enum class ParentChange { Changed, NoSuchGroup, Self, Descendant, Failed };
    // Makes the group named parentName the new parent of group id. Refuses the group itself and
    // every group below it, since either would close a cycle in the parent links.
    ParentChange ChangeParent(qint64 id, const QString& parentName);

    // The id list of a group and every group below it: the group, then its children, then the
    // children of the first child and so on, depth first, joined by ",". An id already in the
    // list is not expanded again, so a cycle left in an older database cannot hang it. yield
    // runs after every row read.
    QString ExpandGroup(qint64 id, const RowYield& yield = {});

    // ---- views
    // What showing a group loads: every contact for the root group (or no group), else the
    // contacts of the group and all groups below it.
    ContactView GroupView(qint64 id, const RowYield& yield = {});
    // Runs a view; the rows in the order the engine returns them (a group view: by group id,
    // then as they were added). False with lastError() when the statement failed (rows is then
    // empty).
    bool Load(const ContactView& view, ContactRows* rows);

    // ---- single contacts
    // One contact by ID; nullopt when it is not in the table (or the table cannot be read).
    std::optional<ContactRow> Contact(qint64 id);
    // Stores a contact: a new row when its ID is 0 (ID is then set), else the row with its ID.
    bool Save(ContactRow* row);

    // ---- bulk loops over the marked rows, one statement per row, committed every few hundred
    // rows. Interrupted or failed, the rows handled so far stay deleted or moved.
    // markedIds: the IDs of the loaded rows marked "Y", in grid order.
    BulkResult DeleteMarked(const QVector<qint64>& markedIds, InterruptFlag& interrupt,
                            const RowYield& yield = {});
    BulkResult MoveMarked(const QVector<qint64>& markedIds, qint64 targetGroup,
                          InterruptFlag& interrupt, const RowYield& yield = {});

    // A group view whose contacts are at least one in this many of the table's rows is read
    // straight through the table rather than through the group index.
    static constexpr qint64 kScanShare = 8;

    // Rows committed together by the bulk loops.
    static constexpr int kBulkChunk = 250;

private:
    QVector<qint64> ExpandGroupIds(qint64 id, const RowYield& yield);
    // Runs a statement into rows; expected, when known, is the number of rows it returns.
    bool Run(const QString& sql, const QVariantList& values, ContactRows* rows,
             qint64 expected = 0);
    bool LoadGroups(const ContactView& view, ContactRows* rows);
    std::optional<qint64> Number(const QString& sql);

    bool Exec(const QString& sql, const QVariantList& values = {});
    BulkResult MarkedLoop(const QVector<qint64>& ids, const QString& sql, const QVariantList& lead,
                          InterruptFlag& interrupt, const RowYield& yield);

    QSqlDatabase m_db;
    QString m_lastError;
};

// The group names by CatID, for the "组别" column.
class GroupNames {
public:
    GroupNames() = default;
    explicit GroupNames(const QVector<ContactGroup>& groups);
    // The name of the group, or the empty text when no such group exists.
    QString name(qint64 catId) const;

private:
    QHash<qint64, QString> m_names;
};
