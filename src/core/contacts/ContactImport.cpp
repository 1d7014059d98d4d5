/*
 * Imports contacts into ContactInfo in two ways, each inside one transaction, with a savepoint
 * around every row so a bad row fails on its own. ImportMappedRows copies a SourceTable through a
 * column mapping, and can skip mobiles the book already has. ReadOldContactData opens an Access or
 * SQLite file and reads its ContactCat and ContactInfo tables into memory. ImportOldContactData
 * then adds those groups under the root, rebuilds their tree by group names, and adds the
 * contacts. The progress callback is asked every 32 rows and can cancel, which rolls everything
 * back. RunOldDataImport drives the dialogs around the read and the import.
 */
#include "core/contacts/ContactImport.h"

#include "core/base/Dialogs.h"
#include "core/contacts/ImportSource.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <limits>
#include <optional>

// Each entry pairs a title with the ContactInfo column it fills. options.sourceColumn is indexed
// in this order.
const std::array<ContactImportColumn, kContactImportColumnCount> kContactImportColumns = {{
    {"姓名", "Name"},        {"性别", "Sex"},        {"生日", "BirthDay"},
    {"手机", "Mobile"},      {"电话", "Tel"},        {"传真", "Fax"},
    {"QQ", "QQ"},            {"MSN", "MSN"},         {"EMail", "EMail"},
    {"单位名称", "CompanyName"}, {"部门", "Dep"},    {"职位", "job"},
    {"积分", "Score"},       {"通讯地址1", "Addr1"}, {"通讯地址2", "Addr2"},
    {"备注", "Remark"},      {"其它一", "Other1"},   {"其它二", "Other2"},
    {"其它三", "Other3"},    {"其它四", "Other4"},
}};

namespace {

// Rows between two progress reports.
constexpr int kRowsPerReport = 32;

// A score read as a whole number: digits, or a number whose fraction is rounded away, within 32
// bits. Anything else is no score and fails its row.
std::optional<qint64> WholeScore(const QString& text)
{
    // trimmed() strips Unicode white space only.
    const QString t = text.trimmed();
    bool ok = false;
    // Whole numbers are parsed first, so they keep full precision. Only when that fails is a
    // double tried: 12.5 rounds to 13 and -2.5 to -3, because llround rounds halves away from
    // zero.
    qint64 n = t.toLongLong(&ok);
    if (!ok) {
        const double d = t.toDouble(&ok);
        // The bound is checked before llround, so the conversion cannot overflow; non-finite
        // results fail.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0)
            return std::nullopt;
        n = std::llround(d);
    }
    // Whole numbers outside 32 bits fail too, for example 3000000000.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

// One savepoint per row, its three statements prepared once for the whole import.
class Savepoint {
public:
    explicit Savepoint(QSqlDatabase db) : m_begin(db), m_release(db), m_rollback(db)
    {
        // All three statements must prepare; otherwise every Run fails and each row is counted as
        // failed.
        m_prepared = m_begin.prepare(QStringLiteral("savepoint import_row"))
            && m_release.prepare(QStringLiteral("release import_row"))
            && m_rollback.prepare(QStringLiteral("rollback to import_row"));
    }
    // Runs one prepared statement with its values inside the row's savepoint; a failure takes
    // back that statement only.
    bool Run(QSqlQuery& statement, const QVariantList& values)
    {
        // If the savepoint cannot be started, the row fails without its statement being run.
        if (!m_prepared || !m_begin.exec())
            return false;
        // Values are bound by position: values[0] goes to the first placeholder.
        for (int i = 0; i < values.size(); ++i)
            statement.bindValue(i, values[i]);
        if (statement.exec()) {
            m_release.exec();
            return true;
        }
        // Rolling back to the savepoint undoes only this statement. The release then drops the
        // savepoint so savepoints do not pile up, and the outer transaction goes on.
        m_rollback.exec();
        m_release.exec();
        return false;
    }

private:
    QSqlQuery m_begin;
    QSqlQuery m_release;
    QSqlQuery m_rollback;
    bool m_prepared = false;
};

// "insert into ContactInfo (columns) values (?, ...)" prepared on statement.
bool PrepareContactInsert(QSqlQuery& statement, const QStringList& columns)
{
    // Columns CatID and Name give "insert into ContactInfo (CatID, Name) values (?, ?)". The
    // column names come from the fixed tables in this file.
    return statement.prepare(QStringLiteral("insert into ContactInfo (%1) values (%2)")
                                 .arg(columns.join(QStringLiteral(", ")),
                                      QStringList(columns.size(), QStringLiteral("?"))
                                          .join(QStringLiteral(", "))));
}

// A score from outside: NULL for an empty value, else a whole number; nullopt when it is none.
std::optional<QVariant> ScoreValue(const QString& text)
{
    // An empty or blank score becomes a null typed as qint64, so the column gets NULL rather than
    // 0.
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<qint64>());
    if (const std::optional<qint64> n = WholeScore(text))
        return QVariant(*n);
    return std::nullopt;
}

bool Report(const ContactImportProgress& progress, int done, int total)
{
    // Without a callback there is nothing to cancel, so the import always goes on.
    if (!progress)
        return true;
    // A report is made every 32nd row and at the last one: with a total of 70, at 32, 64 and 70. A
    // false answer means cancel.
    if (done % kRowsPerReport != 0 && done != total)
        return true;
    return progress(done, total);
}

} // namespace

MappedImportResult ImportMappedRows(QSqlDatabase db, const SourceTable& source,
                                    const MappedImportOptions& options,
                                    const ContactImportProgress& progress)
{
    MappedImportResult result;
    // CatID is always the first value. Each mapped field adds its column here and its source
    // column to sourceOf, so values[k+1] belongs to sourceOf[k].
    QStringList columns{QStringLiteral("CatID")};
    QVector<int> sourceOf;   // per bound column after CatID
    int scoreIndex = -1;
    int mobileIndex = -1;
    for (int i = 0; i < kContactImportColumnCount; ++i) {
        // A negative source column means the field is left out of the insert.
        if (options.sourceColumn[i] < 0)
            continue;
        const QString column = QString::fromUtf8(kContactImportColumns[i].column);
        // scoreIndex and mobileIndex are positions in sourceOf, not in kContactImportColumns.
        if (column == QLatin1String(kScoreColumn))
            scoreIndex = int(sourceOf.size());
        if (column == QLatin1String("Mobile"))
            mobileIndex = int(sourceOf.size());
        columns << column;
        sourceOf << options.sourceColumn[i];
    }

    // One transaction covers the whole import, so a cancel or a failed commit takes back every
    // row.
    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    // abandon rolls back and sets stored to 0, but leaves the duplicates and failed counts as they
    // were.
    auto abandon = [&](const QString& why) {
        db.rollback();
        result.error = why;
        result.stored = 0;
        return result;
    };

    QSet<QString> seen;
    // Duplicates are found by comparing trimmed mobile texts with those already in the book and
    // those seen earlier in this run.
    if (options.filterDuplicates && mobileIndex >= 0) {
        QSqlQuery existing(db);
        existing.setForwardOnly(true);
        if (!existing.exec(QStringLiteral("select Mobile from ContactInfo where Mobile is not null")))
            return abandon(existing.lastError().text());
        while (existing.next())
            seen.insert(existing.value(0).toString().trimmed());
    }

    QSqlQuery insert(db);
    if (!PrepareContactInsert(insert, columns))
        return abandon(insert.lastError().text());
    Savepoint savepoint(db);

    const int total = source.rowCount();
    for (int r = 0; r < total; ++r) {
        QVariantList values{options.catId};
        bool rowOk = true;
        // The loop stops at the first bad score. The row's values are then incomplete, but they
        // are never run.
        for (int i = 0; i < sourceOf.size() && rowOk; ++i) {
            const QString text = source.text(r, sourceOf[i]);
            if (i == scoreIndex) {
                const std::optional<QVariant> score = ScoreValue(text);
                if (score)
                    values << *score;
                rowOk = score.has_value();
                continue;
            }
            // A null source cell binds a null typed as a string; an empty cell binds the empty
            // text.
            values << (text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text));
        }
        bool duplicate = false;
        if (rowOk && options.filterDuplicates && mobileIndex >= 0) {
            // The +1 skips the CatID value. Empty mobiles are never counted as duplicates and are
            // never remembered.
            const QString mobile = values.at(mobileIndex + 1).toString().trimmed();
            if (!mobile.isEmpty()) {
                duplicate = seen.contains(mobile);
                // A mobile is remembered even if its row then fails to insert, so a later row with
                // the same mobile counts as a duplicate.
                if (!duplicate)
                    seen.insert(mobile);
            }
        }
        // Each row lands in exactly one of duplicates, stored or failed.
        if (duplicate) {
            ++result.duplicates;
        } else if (rowOk && savepoint.Run(insert, values)) {
            ++result.stored;
        } else {
            ++result.failed;
        }
        // The count passed is 1-based, so the last row reports done equal to total.
        if (!Report(progress, r + 1, total)) {
            result.cancelled = true;
            return abandon(QStringLiteral("导入已取消"));
        }
    }
    if (!db.commit())
        return abandon(db.lastError().text());
    result.ok = true;
    return result;
}

// ---------------------------------------------------------------------------------------------

namespace {

// The order of these two lists, with Score between them, fixes the column order of the old-data
// insert.
const char* const kOldTextColumns[] = {"Name", "Sex", "BirthDay", "Mobile", "Tel", "Fax", "QQ",
                                       "MSN", "EMail", "CompanyName", "Dep", "job", "Addr1",
                                       "Addr2"};
const char* const kOldTrailingTextColumns[] = {"Remark", "Other1", "Other2", "Other3", "Other4"};

// Group ids are compared as numbers: an old file may keep them as numbers or as texts.
QString IdKey(const QVariant& v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : v.toString().trimmed();
}

} // namespace

bool ReadOldContactData(const QString& path, OldContactData* data, QString* error)
{
    // Every failure message names the file; error is left as it was on success.
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("无法导入旧版数据 %1:\n%2").arg(path, why);
        return false;
    };
    ImportSource source;
    QString why;
    // The kind comes from ImportSource::FileKind, and only Access and SQLite files are opened.
    switch (ImportSource::FileKind(path)) {
    case ImportSource::Kind::AccessFile:
        if (!source.OpenDatabase(ImportSource::Kind::AccessFile, path, &why))
            return fail(why);
        break;
    case ImportSource::Kind::SqliteFile:
        if (!source.OpenDatabase(ImportSource::Kind::SqliteFile, path, &why))
            return fail(why);
        break;
    default:
        return fail(QStringLiteral("这个文件不是 Access 或 SQLite 数据库, 或者已经损坏"));
    }
    OldContactData read;
    SourceTable cat;
    SourceTable info;
    const QStringList tables = source.TableNames();
    // Table names match without regard to letter case; the name returned is spelled as the file
    // spells it.
    auto find = [&](const char* name) {
        for (const QString& t : tables) {
            if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return t;
        }
        return QString();
    };
    const QString catTable = find("ContactCat");
    const QString infoTable = find("ContactInfo");
    if (catTable.isEmpty() || infoTable.isEmpty())
        return fail(QStringLiteral("这个文件不是本系统的数据文件: 其中没有联系人分组和联系人表"));
    if (!source.ReadTable(catTable, &cat, &why) || !source.ReadTable(infoTable, &info, &why))
        return fail(why);
    auto column = [](const SourceTable& t, const char* name) {
        for (int i = 0; i < t.columnCount(); ++i) {
            if (t.columns().at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const int id = column(cat, "CatID");
    const int name = column(cat, "CatName");
    const int parent = column(cat, "PCatID");
    // ContactCat needs its three columns, but ContactInfo needs only CatID. Other contact columns
    // that are missing are later bound as empty texts.
    if (id < 0 || name < 0 || parent < 0 || column(info, "CatID") < 0)
        return fail(QStringLiteral("这个文件不是本系统的数据文件: 其中没有联系人分组和联系人表"));
    for (int r = 0; r < cat.rowCount(); ++r)
        read.groups.append({cat.value(r, id), cat.text(r, name), cat.value(r, parent)});
    // Column names are kept so the contacts' values can be found by name later.
    read.contactColumns = info.columns();
    read.contacts.reserve(info.rowCount());
    for (int r = 0; r < info.rowCount(); ++r) {
        QVariantList row;
        row.reserve(info.columnCount());
        for (int c = 0; c < info.columnCount(); ++c)
            row << info.value(r, c);
        read.contacts.append(row);
    }
    *data = std::move(read);
    return true;
}

OldDataImportResult ImportOldContactData(QSqlDatabase db, const OldContactData& data,
                                         bool clearFirst, const ContactImportProgress& progress)
{
    OldDataImportResult result;
    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    auto abandon = [&](const QString& why) {
        db.rollback();
        // Every count is reset, so a failed or cancelled import reports nothing stored.
        result = OldDataImportResult();
        result.error = why;
        return result;
    };
    QSqlQuery q(db);
    // Clearing keeps the groups with CatID 1 or below. It runs inside the transaction, so a later
    // cancel brings everything back.
    if (clearFirst
        && (!q.exec(QStringLiteral("delete  from  ContactCat where CatID>1  "))
            || !q.exec(QStringLiteral("delete  from  ContactInfo  "))))
        return abandon(q.lastError().text());

    // Each group is ticked twice, once per group pass, and each contact once: 10 groups and 500
    // contacts give a total of 520.
    const int total = 2 * int(data.groups.size()) + int(data.contacts.size());
    int done = 0;
    auto tick = [&]() { return Report(progress, ++done, total); };
    Savepoint savepoint(db);

    // First pass: every old group, the old root included, under the root group.
    if (!q.exec(QStringLiteral("select Max(CatID)+1 as MaxID from  ContactCat ")) || !q.next())
        return abandon(q.lastError().text());
    // An empty table gives a null Max, so new ids start at 1.
    qint64 nextId = q.value(0).isNull() ? 1 : q.value(0).toLongLong();
    // finish releases the select before q runs the next one.
    q.finish();
    QSqlQuery addGroup(db);
    // Every old group goes under the root (PCatID 1) with a new id; its old id and parent are not
    // stored.
    if (!addGroup.prepare(
            QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) values (?, ?, 1)")))
        return abandon(addGroup.lastError().text());
    for (const OldContactData::Group& g : data.groups) {
        // nextId only advances on success, so a failed insert's id is tried again by the next
        // group.
        if (savepoint.Run(addGroup, {nextId, g.name})) {
            ++nextId;
            ++result.groups;
        } else {
            ++result.failed;
        }
        if (!tick())
            return abandon(QStringLiteral("导入已取消"));
    }

    // The old file, by id and by name, as its statements would have found them: the first row.
    QHash<QString, int> oldById;
    // Names may repeat in the old file, so every old group with each name is kept.
    QHash<QString, QVector<int>> oldByName;
    for (int i = 0; i < data.groups.size(); ++i) {
        const QString key = IdKey(data.groups[i].catId);
        if (!oldById.contains(key))
            oldById.insert(key, i);
        oldByName[data.groups[i].name].append(i);
    }

    // The book's groups after the first pass, in table order.
    struct Group {
        // rowid picks out the row for the update even when CatIDs repeat.
        qint64 rowid;
        qint64 catId;
        QString name;
        qint64 parent;
    };
    QVector<Group> groups;
    // All groups are read back, including the book's own when it was not cleared. firstByName
    // takes the earliest row of each name, which may be a group the book had before.
    if (!q.exec(QStringLiteral("select rowid, CatID, CatName, PCatID from ContactCat order by rowid")))
        return abandon(q.lastError().text());
    while (q.next())
        groups.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                       q.value(3).toLongLong()});
    q.finish();
    QHash<QString, qint64> firstByName;
    QHash<qint64, int> byId;
    for (int i = 0; i < groups.size(); ++i) {
        if (!firstByName.contains(groups[i].name))
            firstByName.insert(groups[i].name, groups[i].catId);
        if (!byId.contains(groups[i].catId))
            byId.insert(groups[i].catId, i);
    }
    // True when making parent the parent of group would close a circle in the tree (the group
    // itself, or one of its own sub-groups); the contact book would walk such a circle forever.
    auto closesCircle = [&](qint64 group, qint64 parent) {
        // The walk goes up from parent. If A is already B's parent, making B the parent of A
        // starts at B, steps to A and finds the group: a circle. An id with no group ends the walk
        // with false.
        QSet<qint64> visited;
        qint64 at = parent;
        while (!visited.contains(at)) {
            if (at == group)
                return true;
            visited.insert(at);
            const auto it = byId.constFind(at);
            if (it == byId.constEnd())
                return false;
            at = groups[*it].parent;
        }
        return false; // a circle that was there before, not through this group
    };

    // Second pass: the tree rebuilt by names.
    QSqlQuery setParent(db);
    if (!setParent.prepare(QStringLiteral("update ContactCat set PCatID=? where rowid=?")))
        return abandon(setParent.lastError().text());
    // Groups the book had before are included, so one whose name matches an old group can be moved
    // as well.
    for (Group& g : groups) {
        // The old parent: the first old group whose id is the parent id of a group of this name.
        QSet<QString> parentIds;
        // The parent ids of every old group with this name are gathered. The first old group in
        // file order whose id is one of them becomes the parent.
        for (int i : oldByName.value(g.name))
            parentIds.insert(IdKey(data.groups[i].parentId));
        const OldContactData::Group* oldParent = nullptr;
        for (const OldContactData::Group& candidate : data.groups) {
            if (parentIds.contains(IdKey(candidate.catId))) {
                oldParent = &candidate;
                break;
            }
        }
        if (oldParent) {
            const auto found = firstByName.constFind(oldParent->name);
            // The update is skipped when the parent is already right, when it would close a
            // circle, or when it fails. g.parent is changed only on success, so later circle
            // checks see the tree as it now stands.
            if (found != firstByName.constEnd() && *found != g.parent
                && !closesCircle(g.catId, *found)
                && savepoint.Run(setParent, {*found, g.rowid}))
                g.parent = *found;
        }
    }
    // The second pass is ticked in one burst after its work, one tick per old group, so it can
    // only be cancelled once it has finished.
    for (int i = 0; i < data.groups.size(); ++i) {
        if (!tick())
            return abandon(QStringLiteral("导入已取消"));
    }

    // Third pass: the contacts.
    QStringList columns{QStringLiteral("CatID")};
    QVector<int> from;
    int scoreAt = -1;
    // Columns match without regard to letter case, and -1 means the old file lacks the column.
    auto sourceColumn = [&](const char* name) {
        for (int i = 0; i < data.contactColumns.size(); ++i) {
            if (data.contactColumns[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    auto addColumn = [&](const char* name) {
        columns << QLatin1String(name);
        from << sourceColumn(name);
    };
    for (const char* c : kOldTextColumns)
        addColumn(c);
    // scoreAt is Score's position in from, so values[scoreAt+1] holds the score.
    scoreAt = int(from.size());
    addColumn("Score");
    for (const char* c : kOldTrailingTextColumns)
        addColumn(c);
    const int oldCat = sourceColumn("CatID");
    QSqlQuery addContact(db);
    if (!PrepareContactInsert(addContact, columns))
        return abandon(addContact.lastError().text());
    for (const QVariantList& old : data.contacts) {
        // Contacts whose old group is unknown go to the root group 1. Otherwise they go to the
        // first group in the book with that old group's name.
        qint64 catId = 1;
        const auto oldGroup = oldById.constFind(IdKey(old.value(oldCat)));
        if (oldGroup != oldById.constEnd()) {
            const auto found = firstByName.constFind(data.groups[*oldGroup].name);
            if (found != firstByName.constEnd())
                catId = *found;
        }
        QVariantList values{catId};
        bool ok = true;
        for (int i = 0; i < from.size(); ++i) {
            // A column the old file lacks reads as null.
            const QVariant v = from[i] < 0 ? QVariant() : old.value(from[i]);
            if (i == scoreAt) {
                // A null score gives an empty text and so NULL; an old 12.6 becomes 13.
                const std::optional<QVariant> score = ScoreValue(v.toString());
                if (score)
                    values << *score;
                ok = ok && score.has_value();
                continue;
            }
            // Null texts become empty strings here, while ImportMappedRows binds NULL.
            values << (v.isNull() ? QString(QLatin1String("")) : v.toString());
        }
        if (ok && savepoint.Run(addContact, values)) {
            ++result.contacts;
        } else {
            ++result.failed;
        }
        if (!tick())
            return abandon(QStringLiteral("导入已取消"));
    }
    if (!db.commit())
        return abandon(db.lastError().text());
    result.ok = true;
    return result;
}

bool RunOldDataImport(QSqlDatabase db, Dialogs& dialogs, const ContactImportProgress& progress)
{
    const QString done = QStringLiteral("处理完成!");
    // Cancelling the file dialog still shows the done message, and returns false.
    const QString path = dialogs.OpenFileName(
        QString(), QStringLiteral("access(*.mdb);;access 数据文件(*.mdb);;所有文件(*)"));
    if (path.isEmpty()) {
        dialogs.ShowWarn(done, false);
        return false;
    }
    const QString unchanged = QStringLiteral("\n原有的联系人和分组没有改动。");
    OldContactData data;
    QString error;
    // The file is read completely before the clear question is asked, so a file that cannot be
    // read never clears anything.
    if (!ReadOldContactData(path, &data, &error)) {
        dialogs.ShowWarn(error + unchanged, false);
        return false;
    }
    // Only a result of 1 from the question form of ShowWarn clears first.
    const bool clear =
        dialogs.ShowWarn(QStringLiteral("是否清空所有数据的客户再导入吗?"), true) == 1;
    const OldDataImportResult result = ImportOldContactData(db, data, clear, progress);
    // On failure the transaction has been rolled back, which is why the message says nothing was
    // changed.
    if (!result.ok) {
        dialogs.ShowWarn(QStringLiteral("导入旧版数据失败: %1").arg(result.error) + unchanged,
                         false);
        return false;
    }
    dialogs.ShowWarn(done, false);
    return true;
}
