#include "core/db/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace {

// Column types as the program's datasets declare them: AutoNumber as an integer key, Long as
// INTEGER, Double as REAL, Text(n) as VARCHAR(n), Memo as TEXT, Date/Time as DATETIME.
const char* const kMainTables[] = {
    R"(CREATE TABLE IF NOT EXISTS ContactCat (
        CatID INTEGER, CatName VARCHAR(50), PCatID INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS ContactInfo (
        ID INTEGER PRIMARY KEY AUTOINCREMENT, CatID INTEGER, Sel VARCHAR(1), Name VARCHAR(20),
        Sex VARCHAR(6), BirthDay VARCHAR(20), Mobile VARCHAR(20), Tel VARCHAR(20),
        Fax VARCHAR(20), QQ VARCHAR(20), MSN VARCHAR(50), EMail VARCHAR(50),
        CompanyName VARCHAR(50), Dep VARCHAR(30), job VARCHAR(30), Addr1 VARCHAR(50),
        Addr2 VARCHAR(50), Score REAL, Remark VARCHAR(50), Other1 VARCHAR(50),
        Other2 VARCHAR(50), Other3 VARCHAR(50), Other4 VARCHAR(50), theDate VARCHAR(20)))",
    R"(CREATE TABLE IF NOT EXISTS MsgCat (
        CatID INTEGER, CatName VARCHAR(50), PCatID INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS CommonMSG (
        MSGID INTEGER PRIMARY KEY AUTOINCREMENT, CatID INTEGER, Content VARCHAR(255)))",
    R"(CREATE TABLE IF NOT EXISTS msgSend (
        ID INTEGER, mobileNumber TEXT, sendTime VARCHAR(20), fLength INTEGER, fPart INTEGER,
        mbType VARCHAR(20), Content VARCHAR(255)))",
    R"(CREATE TABLE IF NOT EXISTS SendedMsg (
        ID INTEGER PRIMARY KEY AUTOINCREMENT, Title INTEGER, SendTime VARCHAR(20),
        MobileNumber TEXT, Content VARCHAR(255), SendFlag INTEGER, AllCount INTEGER DEFAULT 1))",
    R"(CREATE TABLE IF NOT EXISTS TsendBak (
        ID INTEGER, Title INTEGER, SendTime VARCHAR(20), MobileNumber TEXT,
        Content VARCHAR(255), SendFlag INTEGER, AllCount INTEGER DEFAULT 1,
        AllSum INTEGER DEFAULT 1))",
    R"(CREATE TABLE IF NOT EXISTS SingleSendedMsg (
        id INTEGER, mobile VARCHAR(50), sendtime VARCHAR(50), result VARCHAR(50)))",
    R"(CREATE TABLE IF NOT EXISTS RecvMsg (
        ID INTEGER PRIMARY KEY AUTOINCREMENT, RecvTime VARCHAR(20), MobileNumber VARCHAR(20),
        MobileArea VARCHAR(20), Content VARCHAR(255), ReadFlag VARCHAR(1)))",
    R"(CREATE TABLE IF NOT EXISTS tCSV (
        csvName VARCHAR(50), TableName VARCHAR(50), FieldName VARCHAR(50),
        DefaultValue VARCHAR(50), GetTable VARCHAR(50), TheID VARCHAR(50), TheField VARCHAR(50),
        TypeID INTEGER, FieldType INTEGER, outID INTEGER))",
};

// Indexes for the lookups the windows make: groups and contacts by group and number, phrases by
// category, history by time and the repeat check by numbers. An older file whose tables lack a
// column simply goes without that index.
const char* const kMainIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ContactCat_CatID ON ContactCat(CatID)",
    "CREATE INDEX IF NOT EXISTS ContactCat_PCatID ON ContactCat(PCatID)",
    "CREATE INDEX IF NOT EXISTS ContactInfo_CatID ON ContactInfo(CatID)",
    "CREATE INDEX IF NOT EXISTS ContactInfo_Mobile ON ContactInfo(Mobile)",
    "CREATE INDEX IF NOT EXISTS ContactInfo_Tel ON ContactInfo(Tel)",
    "CREATE INDEX IF NOT EXISTS ContactInfo_Name ON ContactInfo(Name)",
    "CREATE INDEX IF NOT EXISTS MsgCat_CatID ON MsgCat(CatID)",
    "CREATE INDEX IF NOT EXISTS CommonMSG_CatID ON CommonMSG(CatID)",
    "CREATE INDEX IF NOT EXISTS SendedMsg_SendTime ON SendedMsg(SendTime)",
    // The statistics sum SendFlag x AllCount over ranges of SendTime from this index alone,
    // without reading the rows (which carry the long number lists).
    "CREATE INDEX IF NOT EXISTS SendedMsg_SendTimeSums ON SendedMsg(SendTime, SendFlag, AllCount)",
    // The repeat check looks up a request's whole number text. The index holds only its head:
    // the text of a hundred numbers is 1.2 KB, too long for an index page, so an index of whole
    // texts spilled every entry onto a page of its own and held a second copy of the history.
    // Requests that share their first five numbers are few, and each is compared whole.
    "CREATE INDEX IF NOT EXISTS SendedMsg_MobileHead ON SendedMsg(substr(MobileNumber, 1, 64))",
};

// The field mapping that brings a file written by the contact book's CSV export back into the
// columns it came from. "积分" is read as an amount so that a score like 12.5 survives; "组别"
// names the group and is looked up in ContactCat, a name that is not there giving the root group.
struct CsvMappingSeed {
    const char* csvName;
    const char* FieldName;
    int TypeID;
    int FieldType;
    const char* DefaultValue;
};
const CsvMappingSeed kContactCsvMapping[] = {
    {"姓名", "Name", 1, 1, ""},          {"性别", "Sex", 1, 1, ""},
    {"生日", "BirthDay", 1, 1, ""},      {"手机", "Mobile", 1, 1, ""},
    {"电话", "Tel", 1, 1, ""},           {"传真", "Fax", 1, 1, ""},
    {"QQ", "QQ", 1, 1, ""},              {"MSN", "MSN", 1, 1, ""},
    {"EMail", "EMail", 1, 1, ""},        {"公司", "CompanyName", 1, 1, ""},
    {"部门", "Dep", 1, 1, ""},           {"职位", "job", 1, 1, ""},
    {"通讯地址1", "Addr1", 1, 1, ""},    {"通讯地址2", "Addr2", 1, 1, ""},
    {"积分", "Score", 1, 5, ""},         {"备注", "Remark", 1, 1, ""},
    {"其它1", "Other1", 1, 1, ""},       {"其它2", "Other2", 1, 1, ""},
    {"其它3", "Other3", 1, 1, ""},       {"增加日期", "theDate", 1, 1, ""},
};

bool SeedContactCsvMapping(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "insert into tCSV (csvName, TableName, FieldName, DefaultValue, GetTable, TheID, "
            "TheField, TypeID, FieldType, outID) values (?, 'ContactInfo', ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    auto add = [&](const QString& csvName, const QString& field, const QString& def,
                   const QVariant& getTable, const QVariant& theId, const QVariant& theField,
                   int typeId, int fieldType, int outId) {
        const QVariantList values{csvName, field, def, getTable, theId, theField,
                                  typeId, fieldType, outId};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (q.exec())
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    };
    const QVariant none(QMetaType::fromType<QString>());
    for (const CsvMappingSeed& m : kContactCsvMapping) {
        if (!add(QString::fromUtf8(m.csvName), QString::fromUtf8(m.FieldName),
                 QString::fromUtf8(m.DefaultValue), none, none, none, m.TypeID, m.FieldType, 0))
            return false;
    }
    return add(QStringLiteral("组别"), QStringLiteral("CatID"), QStringLiteral("1"),
               QStringLiteral("ContactCat"), QStringLiteral("CatID"), QStringLiteral("CatName"),
               2, 2, 1);
}

} // namespace

bool ExecSql(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool CreateSendJournal(QSqlDatabase db, QString* error)
{
    // Nearly every row of the journal is an accepted request, written pending and updated once
    // answered; the lookups only ever ask for the other states. So the indexes hold only those
    // rows: a request of a send run then costs them a small entry while it is pending, instead
    // of an entry keyed by its whole list of numbers that moves when its state changes (and
    // the pending rows after a crash, or the unknown ones, are still found without reading the
    // whole journal). The one index of earlier versions, over every row, goes.
    const char* const statements[] = {
        "CREATE TABLE IF NOT EXISTS SendJournal (ID integer primary key, RunID text, "
        "Numbers text, Content text, Schedule text, State text, Title integer, "
        "StartedAt text, EndedAt text)",
        "DROP INDEX IF EXISTS SendJournal_State",
        "CREATE INDEX IF NOT EXISTS SendJournal_Pending ON SendJournal(ID) "
        "WHERE State = 'pending'",
        "CREATE INDEX IF NOT EXISTS SendJournal_Unknown ON SendJournal(State, Numbers) "
        "WHERE State = 'unknown'",
        "CREATE INDEX IF NOT EXISTS SendJournal_FailedOrUnknown ON SendJournal(ID) "
        "WHERE State in ('failed', 'unknown')",
    };
    for (const char* sql : statements) {
        if (!ExecSql(db, QString::fromUtf8(sql), error))
            return false;
    }
    return true;
}

bool CreateMainSchema(QSqlDatabase db, QString* error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // The CSV mapping is seeded only into a tCSV made now: rows a user changed or removed in an
    // existing database stay as they are.
    const bool newCsvMapping = !db.tables().contains(QStringLiteral("tCSV"), Qt::CaseInsensitive);
    for (const char* sql : kMainTables) {
        if (!ExecSql(db, QString::fromUtf8(sql), error)) {
            db.rollback();
            return false;
        }
    }
    for (const char* sql : kMainIndexes)
        ExecSql(db, QString::fromUtf8(sql));
    if (!CreateSendJournal(db, error)) {
        db.rollback();
        return false;
    }
    if (newCsvMapping && !SeedContactCsvMapping(db, error)) {
        db.rollback();
        return false;
    }
    // The root of the contact tree is expected by the contact book, and the root of the phrase
    // tree by the phrase window: without it a new database offers no category to file a phrase
    // under, nor one to create a category below.
    const std::pair<const char*, QString> roots[] = {
        {"ContactCat", QStringLiteral("通讯录")},
        {"MsgCat", QStringLiteral("常用短语")},
    };
    for (const auto& [table, name] : roots) {
        QSqlQuery root(db);
        const QString tableName = QString::fromLatin1(table);
        if (root.exec(QStringLiteral("select count(*) from %1").arg(tableName)) && root.next()
            && root.value(0).toInt() == 0) {
            root.finish();
            if (!root.prepare(QStringLiteral("insert into %1 (CatID, CatName, PCatID) "
                                             "values (1, ?, 0)")
                                  .arg(tableName))) {
                if (error)
                    *error = root.lastError().text();
                db.rollback();
                return false;
            }
            root.addBindValue(name);
            if (!root.exec()) {
                if (error)
                    *error = root.lastError().text();
                db.rollback();
                return false;
            }
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

bool ApplySchemaChanges(QSqlDatabase db, QString* error)
{
    if (!ExecSql(db, QStringLiteral("select AllCount  from SendedMsg  where 1=2"))) {
        if (!ExecSql(db,
                     QStringLiteral("Alter table SendedMsg add COLUMN  AllCount  int default 1 "),
                     error)
            || !ExecSql(db, QStringLiteral("update SendedMsg  set AllCount=1 "), error))
            return false;
    }
    if (!ExecSql(db, QStringLiteral("select AllCount  from TsendBak  where 1=2"))) {
        if (!ExecSql(db,
                     QStringLiteral("Alter table TsendBak add COLUMN  AllCount  int default 1 "),
                     error)
            || !ExecSql(db,
                        QStringLiteral("Alter table TsendBak add COLUMN  AllSum  int default 1 "),
                        error))
            return false;
    }
    // Numbers that asked to be left alone ("退订") or that the user barred. A table of our own:
    // the traditional tables keep their shape.
    if (!ExecSql(db,
                 QStringLiteral("CREATE TABLE IF NOT EXISTS StopList (Mobile TEXT PRIMARY KEY, "
                                "Reason TEXT, AddedAt TEXT)"),
                 error))
        return false;
    // A database of an earlier version gets the lookup indexes it lacks (the contact book's
    // finders and group views depend on them at tens of thousands of contacts), and loses the
    // index of whole number texts that the head index replaces.
    for (const char* sql : kMainIndexes)
        ExecSql(db, QString::fromUtf8(sql));
    ExecSql(db, QStringLiteral("DROP INDEX IF EXISTS SendedMsg_MobileNumber"));
    return CreateSendJournal(db, error);
}
