/*
 * Runs every ContactInfo and ContactCat statement of the contact book against one QSqlDatabase.
 * Small statements go through QSqlQuery in Exec, Number and the group methods. Load reads rows
 * through the sqlite3 handle taken from the Qt driver, so Run maps columns to ContactRow fields
 * once per statement and reads each cell straight from SQLite. A group view is first expanded into
 * its sub-group ids, and LoadGroups then chooses between the CatID index and a full scan followed
 * by a counting sort. The bulk delete and move share MarkedLoop, which commits in chunks and polls
 * an interrupt flag; failures leave the driver's message in m_lastError.
 */
#include "core/contacts/ContactStore.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

const QStringList& Titles()
{
    // Twenty-five titles, as many as kFieldNames has entries; ContactColumnTitles hands this list
    // out unchanged.
    static const QStringList titles = {
        QStringLiteral("序号"),     QStringLiteral("选择"),     QStringLiteral("姓名"),
        QStringLiteral("性别"),     QStringLiteral("生日"),     QStringLiteral("手机"),
        QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("QQ"),
        QStringLiteral("MSN"),      QStringLiteral("EMail"),    QStringLiteral("公司"),
        QStringLiteral("部门"),     QStringLiteral("职位"),     QStringLiteral("通讯地址1"),
        QStringLiteral("通讯地址2"), QStringLiteral("积分"),     QStringLiteral("备注"),
        QStringLiteral("其它1"),    QStringLiteral("其它2"),    QStringLiteral("其它3"),
        QStringLiteral("ID"),       QStringLiteral("序号"),     QStringLiteral("增加日期"),
        QStringLiteral("组别"),
    };
    return titles;
}

// Database field name per grid column; the empty entries are columns with no ContactInfo field of
// their own.
const char* const kFieldNames[] = {
    "",       "Sel",    "Name",        "Sex", "BirthDay", "Mobile", "Tel",
    "Fax",    "QQ",     "MSN",         "EMail", "CompanyName", "Dep", "job",
    "Addr1",  "Addr2",  "Score",       "Remark", "Other1", "Other2", "Other3",
    "ID",     "Other4", "theDate",     "",
};
static_assert(sizeof(kFieldNames) / sizeof(kFieldNames[0]) == kContactColumnCount);

// The text columns in ContactText order: a row's text index, SlotOf's mapping and Save's column
// list all use this index.
const char* const kTextNames[] = {
    "Name",  "Sex",         "BirthDay", "Mobile", "Tel",    "Fax",    "QQ",
    "MSN",   "EMail",       "CompanyName", "Dep", "job",    "Addr1",  "Addr2",
    "Remark", "Other1",     "Other2",   "Other3", "Other4", "theDate",
};
static_assert(sizeof(kTextNames) / sizeof(kTextNames[0]) == kContactTextCount);

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's SQLite driver hands out its connection as a QVariant holding sqlite3*; checking the
    // type name keeps any other driver or an invalid handle from being cast, and Run then fails
    // with "the database is not open".
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

// Where a result column lands in a ContactRow.
enum class Slot { None, Id, CatId, Score, Sel, Text };
struct ColumnSlot {
    Slot slot = Slot::None;
    // The kTextNames index when slot is Text; unused for the other slots.
    int text = 0;
};

ColumnSlot SlotOf(const char* name)
{
    // Built once, on the first call. Keys and lookups are both lower-cased, so a result column
    // lands in its slot however its name is capitalised.
    static const QHash<QByteArray, ColumnSlot> places = [] {
        QHash<QByteArray, ColumnSlot> map;
        map.insert("id", {Slot::Id, 0});
        map.insert("catid", {Slot::CatId, 0});
        map.insert("score", {Slot::Score, 0});
        map.insert("sel", {Slot::Sel, 0});
        for (int i = 0; i < kContactTextCount; ++i)
            map.insert(QByteArray(kTextNames[i]).toLower(), {Slot::Text, i});
        return map;
    }();
    // An unknown name gives the default ColumnSlot, Slot::None, and Run ignores that column.
    return places.value(QByteArray(name).toLower());
}

// The first character of a text column ("Sel"), without making a text for it.
QChar FirstChar(sqlite3_stmt* st, int i)
{
    // The type is read before the text because asking for the text can convert the stored value,
    // after which sqlite3_column_type no longer reports the original type.
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return QChar();
    const auto* p = reinterpret_cast<const unsigned char*>(sqlite3_column_text(st, i));
    const int n = sqlite3_column_bytes(st, i);
    if (n == 0)
        return QChar();
    // A leading byte below 0x80 is a whole ASCII character, so the common case needs no UTF-8
    // decoding.
    if (p[0] < 0x80)
        return QChar(p[0]);
    // Otherwise the whole text is decoded and its first UTF-16 unit is taken.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
    return text.isEmpty() ? QChar() : text.at(0);
}

bool Bind(sqlite3_stmt* st, int index, const QVariant& v)
{
    // index is 1-based, as sqlite3_bind_* expects; Run passes i + 1.
    if (v.isNull())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    switch (v.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // All four integer types are stored as 64-bit integers.
        return sqlite3_bind_int64(st, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, v.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // as soon as this case returns.
        return sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
               == SQLITE_OK;
    }
    }
}

// Group ids as a statement lists them: "5,7,9".
QString IdList(const QVector<qint64>& ids)
{
    QStringList list;
    list.reserve(ids.size());
    for (qint64 id : ids)
        list << QString::number(id);
    return list.join(QLatin1Char(','));
}

} // namespace

const QStringList& ContactColumnTitles()
{
    return Titles();
}

QString ContactFieldName(ContactColumn column)
{
    return QString::fromLatin1(kFieldNames[static_cast<int>(column)]);
}

QString ContactTextFieldName(ContactText field)
{
    return QString::fromLatin1(kTextNames[static_cast<int>(field)]);
}

// ---------------------------------------------------------------------------------------------

ContactStore::ContactStore(const QSqlDatabase& db) : m_db(db) {}

// Binds values to the ? marks in list order. It sets m_lastError on failure but leaves it
// unchanged on success, so an older message can outlive a later success.
bool ContactStore::Exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

QVector<ContactGroup> ContactStore::Groups()
{
    QVector<ContactGroup> groups;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select * from ContactCat"))) {
        m_lastError = q.lastError().text();
        return groups;
    }
    // Column positions are looked up once by name, so the table's column order does not matter.
    const QSqlRecord rec = q.record();
    const int id = rec.indexOf(QStringLiteral("CatID"));
    const int name = rec.indexOf(QStringLiteral("CatName"));
    const int parent = rec.indexOf(QStringLiteral("PCatID"));
    while (q.next())
        groups.push_back({q.value(id).toLongLong(), q.value(name).toString(),
                          q.value(parent).toLongLong()});
    return groups;
}

QVector<ContactGroup> ContactStore::TargetGroups()
{
    QVector<ContactGroup> groups;
    QSqlQuery q(m_db);
    // Only CatID and CatName are read, so each result's PCatID stays 0; CatID 1 is kRootGroup.
    if (!q.exec(QStringLiteral("select CatID,CatName from ContactCat where CatID<>1 "))) {
        m_lastError = q.lastError().text();
        return groups;
    }
    while (q.next())
        groups.push_back({q.value(0).toLongLong(), q.value(1).toString(), 0});
    return groups;
}

qint64 ContactStore::NextGroupId()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select max(CatID)+1 as MaxID from ContactCat"))) {
        m_lastError = q.lastError().text();
        return 0;
    }
    // max() over no rows gives one row holding NULL, which maps to 1; a failed query returns 0, so
    // callers can tell it apart from a real id.
    if (!q.next() || q.value(0).isNull())
        return 1;
    return q.value(0).toLongLong();
}

qint64 ContactStore::AddGroup(const QString& name, qint64 parent)
{
    // The next id is read and then inserted in two separate statements.
    const qint64 id = NextGroupId();
    // 0 means the table could not be read, and m_lastError already holds the reason.
    if (id <= 0)
        return 0;
    if (!Exec(QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) values (?, ?, ?)"),
              {id, name, parent}))
        return 0;
    return id;
}

bool ContactStore::RenameGroup(qint64 id, const QString& name)
{
    return Exec(QStringLiteral("update ContactCat set CatName=? where CatID=?"), {name, id});
}

bool ContactStore::DeleteGroup(qint64 id)
{
    return Exec(QStringLiteral("delete from ContactCat where CatID=?"), {id});
}

std::optional<qint64> ContactStore::FindGroup(const QString& name)
{
    // Cleared first so that a name that is simply not found leaves it empty, letting ChangeParent
    // tell a missing group from a failed query.
    m_lastError.clear();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select CatID,CatName from ContactCat where CatName=?"));
    q.addBindValue(name);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

ContactStore::ParentChange ContactStore::ChangeParent(qint64 id, const QString& parentName)
{
    const std::optional<qint64> parent = FindGroup(parentName);
    if (!parent)
        return m_lastError.isEmpty() ? ParentChange::NoSuchGroup : ParentChange::Failed;
    // Self and Descendant are both checked before anything is written.
    if (*parent == id)
        return ParentChange::Self;
    // ExpandGroup lists id and all its descendants as text: for group 5 with children 7 and 9 it
    // gives "5,7,9", so choosing 9 as the parent is refused. Both sides come from QString::number,
    // so comparing the text forms is enough.
    const QStringList below = ExpandGroup(id).split(QLatin1Char(','));
    if (below.contains(QString::number(*parent)))
        return ParentChange::Descendant;
    if (!Exec(QStringLiteral("update ContactCat set PCatID=? where CatID=?"), {*parent, id}))
        return ParentChange::Failed;
    return ParentChange::Changed;
}

QString ContactStore::ExpandGroup(qint64 id, const RowYield& yield)
{
    return IdList(ExpandGroupIds(id, yield));
}

QVector<qint64> ContactStore::ExpandGroupIds(qint64 id, const RowYield& yield)
{
    // The start id is placed in both list and seen, so a link back to it is never followed.
    QVector<qint64> list{id};
    QSet<qint64> seen{id};
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // One prepared statement serves every level; if it cannot be prepared, only the group itself
    // is returned.
    if (!q.prepare(QStringLiteral("select CatID from ContactCat where PCatID=?"))) {
        m_lastError = q.lastError().text();
        return list;
    }
    // Depth first as the tree reads: the children of a group follow it together, then the
    // children of its first child, and so on.
    std::function<void(qint64)> expand = [&](qint64 group) {
        q.addBindValue(group);
        // A failed level ends only that branch, and the ids already gathered stay in list.
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return;
        }
        // Child ids are collected before recursing because each recursive call re-executes the
        // same q and would discard rows still to be read here; finish() releases the current
        // result before that happens.
        QVector<qint64> children;
        while (q.next()) {
            if (q.value(0).isNull())
                continue;
            const qint64 child = q.value(0).toLongLong();
            // An id already seen is neither listed nor expanded, which keeps duplicates out and
            // stops at any cycle; yield still runs for that row.
            if (!seen.contains(child)) {
                seen.insert(child);
                children.push_back(child);
                list << child;
            }
            if (yield)
                yield();
        }
        q.finish();
        for (qint64 child : children)
            expand(child);
    };
    expand(id);
    return list;
}

ContactView ContactStore::GroupView(qint64 id, const RowYield& yield)
{
    // Group 0 and the root both show the whole table with an empty groups list, so Load runs the
    // statement directly.
    if (id == 0 || id == kRootGroup)
        return {QStringLiteral("select * from ContactInfo "), {}, {}};
    ContactView view;
    view.groups = ExpandGroupIds(id, yield);
    // The ids are written into the text as numbers, not bound; groups is filled so that Load takes
    // the LoadGroups path.
    view.sql = QStringLiteral("select * from ContactInfo where CatID in(") + IdList(view.groups)
               + QLatin1Char(')');
    return view;
}

std::optional<qint64> ContactStore::Number(const QString& sql)
{
    QSqlQuery q(m_db);
    // nullopt when the query fails or returns no row; a NULL value, such as max(ID) of an empty
    // table, reads as 0.
    if (!q.exec(sql) || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

bool ContactStore::Load(const ContactView& view, ContactRows* rows)
{
    // A view with groups may be read another way by LoadGroups; any other view runs exactly as
    // written.
    if (!view.groups.isEmpty())
        return LoadGroups(view, rows);
    return Run(view.sql, view.values, rows);
}

bool ContactStore::LoadGroups(const ContactView& view, ContactRows* rows)
{
    // The engine reads a group view through the CatID index: every contact found there is then
    // looked up in the table on its own, which costs several times what reading the table
    // straight through costs per row. When the groups hold a good part of the book, the table
    // is read through instead and the rows put in group order here; a small group keeps the
    // index. Both give the same rows in the same order: by group id, then as they were added.
    const QString where = QStringLiteral(" where CatID in(") + IdList(view.groups) + QLatin1Char(')');
    const std::optional<qint64> count =
        Number(QStringLiteral("select count(*) from ContactInfo") + where);
    const std::optional<qint64> table = Number(QStringLiteral("select max(ID) from ContactInfo"));
    // max(ID) serves as the table's size. With max(ID) 100000, groups holding 20000 rows give
    // 160000, which is not below it, so the table is scanned; 10000 rows give 80000 and keep the
    // index. If either number cannot be read, the view's own statement runs.
    if (!count || !table || *count * kScanShare < *table)
        return Run(view.sql, view.values, rows, count.value_or(0));
    // "not indexed" forbids any index for ContactInfo, so the engine reads the table straight
    // through. Only the where clause is rebuilt from view.groups; no values are bound on this
    // path.
    if (!Run(QStringLiteral("select * from ContactInfo not indexed") + where, {}, rows,
             *count))
        return false;
    // Group order, keeping the table's order within a group: the rows are counted per group
    // and then moved once each to their place.
    std::vector<qint64> ids(view.groups.cbegin(), view.groups.cend());
    // Sorted and made unique, so each row's group position can be found by binary search.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const int n = int(rows->size());
    std::vector<int> slot(static_cast<size_t>(n));
    std::vector<int> start(ids.size() + 1, 0);
    bool ordered = true;
    for (int i = 0; i < n; ++i) {
        const qint64 catId = rows->at(i).CatID;
        // slot is the row's position in the sorted ids, and start[slot+1] counts the rows per
        // group. Each row's CatID is in ids, because the where clause selected only those.
        slot[size_t(i)] = int(std::lower_bound(ids.begin(), ids.end(), catId) - ids.begin());
        ++start[size_t(slot[size_t(i)]) + 1];
        // ordered stays true only while slots never decrease; in that case the scan already gave
        // group order and nothing is moved.
        ordered = ordered && (i == 0 || slot[size_t(i - 1)] <= slot[size_t(i)]);
    }
    if (ordered)
        return true;
    // Prefix sums turn the counts into first positions. For CatIDs 9,5,9,7 with ids 5,7,9, the
    // slots are 2,0,2,1, the counts 0,1,1,2 and the starts 0,1,2,4. Placing the rows in turn gives
    // order 1,3,0,2, that is 5,7,9,9, with the two 9s kept in scan order.
    for (size_t g = 1; g < start.size(); ++g)
        start[g] += start[g - 1];
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(start[size_t(slot[size_t(i)])]++)] = i;
    // Rows are moved, not copied, into sorted, which then replaces rows.
    ContactRows sorted;
    sorted.reserve(n);
    for (int i : order)
        sorted.push_back(std::move((*rows)[i]));
    rows->swap(sorted);
    return true;
}

bool ContactStore::Run(const QString& text, const QVariantList& values, ContactRows* rows,
                       qint64 expected)
{
    // Both are cleared first, so a failure never returns stale rows or a stale message.
    rows->clear();
    m_lastError.clear();
    sqlite3* handle = SqliteHandle(m_db);
    if (!handle) {
        m_lastError = QStringLiteral("the database is not open");
        return false;
    }
    sqlite3_stmt* st = nullptr;
    if (expected > 0)
        rows->reserve(expected);
    const QByteArray sql = text.toUtf8();
    // The raw sqlite3 API reads each cell straight from the statement. On a failed prepare st may
    // still be null, which sqlite3_finalize accepts.
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(st);
        return false;
    }
    // Values bind in order to ?1, ?2 and so on; more values than placeholders makes a bind fail
    // and the run stops.
    for (int i = 0; i < values.size(); ++i) {
        if (!Bind(st, i + 1, values[i])) {
            m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(st);
            return false;
        }
    }
    const int columns = sqlite3_column_count(st);
    // Each result column is matched to its slot once per statement, not once per row.
    std::vector<ColumnSlot> places(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        places[size_t(i)] = SlotOf(sqlite3_column_name(st, i));

    ContactTextArena arena;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ContactRow row;
        // Columns the statement does not return stay NULL.
        QByteArrayView texts[kContactTextCount];
        for (int i = 0; i < columns; ++i) {
            switch (places[size_t(i)].slot) {
            case Slot::None:
                break;
            case Slot::Id:
                row.ID = sqlite3_column_int64(st, i);
                break;
            case Slot::CatId:
                // sqlite3_column_int64 and sqlite3_column_double give 0 for NULL, so hasCatID and
                // hasScore record whether the value was really there.
                row.hasCatID = sqlite3_column_type(st, i) != SQLITE_NULL;
                row.CatID = sqlite3_column_int64(st, i);
                break;
            case Slot::Score:
                row.hasScore = sqlite3_column_type(st, i) != SQLITE_NULL;
                row.Score = sqlite3_column_double(st, i);
                break;
            case Slot::Sel:
                row.Sel = FirstChar(st, i);
                break;
            case Slot::Text: {
                // NULL gives a null pointer; every other value (numbers too) reads as text. The
                // bytes stay valid until the next step, which is after they are copied.
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                texts[places[size_t(i)].text] = p ? QByteArrayView(p, sqlite3_column_bytes(st, i))
                                          : QByteArrayView();
                break;
            }
            }
        }
        row.text.Assign(texts, &arena);
        rows->push_back(std::move(row));
    }
    // Any result other than SQLITE_DONE is an error partway through the read; the rows read so far
    // are dropped, so a failure returns none.
    if (rc != SQLITE_DONE) {
        m_lastError = QString::fromUtf8(sqlite3_errmsg(handle));
        rows->clear();
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

std::optional<ContactRow> ContactStore::Contact(qint64 id)
{
    ContactRows rows;
    // Passes no groups, so Load hands the statement straight to Run with ID bound.
    if (!Load({QStringLiteral("select *  from  ContactInfo  where ID=?"), {id}}, &rows)
        || rows.isEmpty())
        return std::nullopt;
    return rows.front();
}

bool ContactStore::Save(ContactRow* row)
{
    // Three non-text columns, then the 20 text columns in kTextNames order: 23 names and 23 values
    // that correspond position by position.
    QStringList names{QStringLiteral("CatID"), QStringLiteral("Sel"), QStringLiteral("Score")};
    // An unset CatID or Score, a null Sel and null texts are written as NULL, not as 0 or an empty
    // text.
    QVariantList values{row->hasCatID ? QVariant(row->CatID) : QVariant(),
                        row->Sel.isNull() ? QVariant() : QVariant(QString(row->Sel)),
                        row->hasScore ? QVariant(row->Score) : QVariant()};
    for (int i = 0; i < kContactTextCount; ++i) {
        names << QString::fromLatin1(kTextNames[i]);
        values << (row->text.isNull(i) ? QVariant() : QVariant(row->text.at(i)));
    }
    // ID 0 marks a contact that has not been stored yet.
    if (row->ID == 0) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        if (!Exec(QStringLiteral("insert into ContactInfo (%1) values (%2)")
                      .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  values))
            return false;
        QSqlQuery q(m_db);
        // last_insert_rowid is per connection, so reading it through the same m_db gives the row
        // just inserted.
        if (!q.exec(QStringLiteral("select last_insert_rowid()")) || !q.next()) {
            m_lastError = q.lastError().text();
            return false;
        }
        row->ID = q.value(0).toLongLong();
        return true;
    }
    QStringList sets;
    for (const QString& n : names)
        sets << n + QStringLiteral("=?");
    // ID goes last to match the trailing where ID=?, making 24 bound values.
    values << row->ID;
    return Exec(QStringLiteral("update ContactInfo set %1 where ID=?").arg(sets.join(QLatin1Char(','))),
                values);
}

BulkResult ContactStore::MarkedLoop(const QVector<qint64>& ids, const QString& sql,
                                    const QVariantList& lead, InterruptFlag& interrupt,
                                    const RowYield& yield)
{
    BulkResult result;
    // Cleared before the loop, so a flag left set from earlier does not stop this run.
    interrupt = false;
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) {
        result.error = q.lastError().text();
        return result;
    }
    // Each row is its own statement, as the window promises, but the rows are committed a few
    // hundred at a time: one commit per contact would make a large delete crawl on a synced
    // database. Stopped or failed, what was handled so far is committed.
    bool open = m_db.transaction();
    // If no transaction could be opened, open is false and each statement commits on its own, with
    // no chunking.
    int pending = 0;
    for (qint64 id : ids) {
        // The lead values fill the statement's first placeholders and the id the last one, so each
        // sql must put ID=? after them, as MoveMarked's "set CatID=? where ID=?" does.
        for (const QVariant& v : lead)
            q.addBindValue(v);
        q.addBindValue(id);
        if (!q.exec()) {
            result.error = q.lastError().text();
            break;
        }
        // Counts the statements run, including any whose ID matched no row.
        ++result.done;
        // With 600 ids, commits happen after rows 250 and 500, and the last 100 rows are committed
        // at the end.
        if (open && ++pending >= kBulkChunk) {
            m_db.commit();
            pending = 0;
            open = m_db.transaction();
        }
        if (yield)
            yield();
        // Checked after the row is handled and yield has run, so a click during yield stops the
        // loop before the next row.
        if (interrupt) {
            result.interrupted = true;
            break;
        }
    }
    // A failed final commit reports its error and rolls back, which affects only the rows handled
    // since the last chunk commit.
    if (open && !m_db.commit()) {
        result.error = m_db.lastError().text();
        m_db.rollback();
    }
    return result;
}

BulkResult ContactStore::DeleteMarked(const QVector<qint64>& markedIds, InterruptFlag& interrupt,
                                      const RowYield& yield)
{
    return MarkedLoop(markedIds, QStringLiteral("delete  from ContactInfo  where ID=?"), {}, interrupt,
                      yield);
}

BulkResult ContactStore::MoveMarked(const QVector<qint64>& markedIds, qint64 targetGroup,
                                    InterruptFlag& interrupt, const RowYield& yield)
{
    // targetGroup is the lead value, bound to CatID=? ahead of each ID.
    return MarkedLoop(markedIds, QStringLiteral("update   ContactInfo set CatID=?  where ID=?"),
                      {targetGroup}, interrupt, yield);
}

GroupNames::GroupNames(const QVector<ContactGroup>& groups)
{
    m_names.reserve(groups.size());
    for (const ContactGroup& g : groups) {
        // The first group seen for a CatID keeps its name; later rows with the same CatID are
        // ignored.
        if (!m_names.contains(g.CatID))
            m_names.insert(g.CatID, g.CatName);
    }
}

QString GroupNames::name(qint64 catId) const
{
    // An unknown CatID gives a default-constructed, empty QString.
    return m_names.value(catId);
}
