#include "core/db/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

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
    "CREATE INDEX IF NOT EXISTS SendedMsg_MobileNumber ON SendedMsg(MobileNumber)",
};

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

bool CreateMainSchema(QSqlDatabase db, QString* error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    for (const char* sql : kMainTables) {
        if (!ExecSql(db, QString::fromUtf8(sql), error)) {
            db.rollback();
            return false;
        }
    }
    for (const char* sql : kMainIndexes)
        ExecSql(db, QString::fromUtf8(sql));
    // The root group of the contact tree is expected by the contact book.
    QSqlQuery root(db);
    if (root.exec(QStringLiteral("select count(*) from ContactCat")) && root.next()
        && root.value(0).toInt() == 0) {
        if (!ExecSql(db,
                     QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) "
                                    "values (1, '%1', 0)")
                         .arg(QStringLiteral("通讯录")),
                     error)) {
            db.rollback();
            return false;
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
    // A database of an earlier version gets the lookup indexes it lacks (the contact book's
    // finders and group views depend on them at tens of thousands of contacts).
    for (const char* sql : kMainIndexes)
        ExecSql(db, QString::fromUtf8(sql));
    return true;
}
