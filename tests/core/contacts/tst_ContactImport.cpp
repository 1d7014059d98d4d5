/*
 * Tests importing contacts into a fresh main database from ImportTestDb. ImportSource opens a
 * worksheet or another database and reads one table into a SourceTable, and ImportMappedRows then
 * stores its rows in ContactInfo through a mapping from import-column labels to source column
 * indexes. RunOldDataImport, driven by the answers queued in ScriptedDialogs, brings in an old
 * installation's groups and contacts. The helpers build mappings by label, make SQLite files
 * through their own connections, create an old-shaped database with nested groups, and check that
 * every group's parent chain reaches the root group 1.
 */
#include "ImportTestDb.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include "core/contacts/ContactImport.h"
#include "core/contacts/ImportSource.h"

#include <QDir>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QTest>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// VELMORA_TEST_DATA is a string literal, joined with "/" at compile time.
QString Data(const QString& name)
{
    return QStringLiteral(VELMORA_TEST_DATA "/") + name;
}

// The SQLite ODBC driver where Debian's libsqliteodbc puts it.
QString SqliteOdbcDriver()
{
    // This returns the first of these folders that holds libsqlite3odbc.so, or a null string,
    // which makes readsOtherDatabases skip.
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/i386-linux-gnu/odbc", "/usr/lib/odbc", "/usr/lib64"}) {
        const QString path = QString::fromLatin1(dir) + QStringLiteral("/libsqlite3odbc.so");
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

// The label's position in kContactImportColumns is found by comparing text, with -1 when no label
// matches.
int MappingIndex(const char* label)
{
    for (int i = 0; i < kContactImportColumnCount; ++i) {
        if (QString::fromUtf8(kContactImportColumns[i].label) == QString::fromUtf8(label))
            return i;
    }
    return -1;
}

// Each pair is a label and a source column index. Only the named labels get a source column; every
// other one keeps the default of MappedImportOptions.
MappedImportOptions Mapping(int catId, const QVector<QPair<const char*, int>>& columns)
{
    MappedImportOptions options;
    options.catId = catId;
    for (const auto& [label, column] : columns)
        options.sourceColumn[MappingIndex(label)] = column;
    return options;
}

// A SQLite database file made by the test (for the SQLite and ODBC sources and the old data).
class SqliteFile {
public:
    // Each file gets its own connection name from s_count. A failed open shows up only later, as
    // Exec returning false.
    explicit SqliteFile(const QString& path)
        : m_name(QStringLiteral("sqliteFile%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~SqliteFile()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Statements run in order until the first failure, which is logged with its SQL; statements
    // already run are not undone.
    bool Exec(const QStringList& statements)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        for (const QString& sql : statements) {
            if (!q.exec(sql)) {
                qWarning() << sql << q.lastError().text();
                return false;
            }
        }
        return true;
    }

private:
    static int s_count;
    QString m_name;
};
int SqliteFile::s_count = 0;

// An old installation's database in the old shape (no Other4), with nested groups:
// 通讯录(1) > 客户(2) > 北京(3), 上海(4); 通讯录(1) > 朋友(5) > 同学(6).
bool MakeOldDatabase(const QString& path)
{
    // The connection closes when old goes out of scope at return, so the file is finished before
    // the import opens it.
    SqliteFile old(path);
    // The contacts sit in group 3 (two levels down), group 6, root group 1 and group 99, which
    // does not exist. Their scores include NULL and 2.6, and their Remark and theDate values
    // include NULL and empty text.
    return old.Exec({
        "create table ContactCat (CatID integer, CatName varchar(50), PCatID integer)",
        "create table ContactInfo (ID integer primary key, CatID integer, Sel varchar(1), "
        "Name varchar(20), Sex varchar(6), BirthDay varchar(20), Mobile varchar(20), "
        "Tel varchar(20), Fax varchar(20), QQ varchar(20), MSN varchar(50), EMail varchar(50), "
        "CompanyName varchar(50), Dep varchar(30), job varchar(30), Addr1 varchar(50), "
        "Addr2 varchar(50), Score real, Remark varchar(50), Other1 varchar(50), "
        "Other2 varchar(50), Other3 varchar(50), theDate varchar(20))",
        QString::fromUtf8("insert into ContactCat values (1,'通讯录',0),(2,'客户',1),(3,'北京',2),"
                          "(4,'上海',2),(5,'朋友',1),(6,'同学',5)"),
        QString::fromUtf8(
            "insert into ContactInfo (CatID, Sel, Name, Mobile, Score, Remark, theDate) values "
            "(3,'Y','北京甲','13800000001',10,'r1','2020-01-01'),"
            "(6,'N','同学乙','13800000002',null,'r2',''),"
            "(1,'N','根丙','13800000003',2.6,null,null),"
            "(99,'N','无组丁','13800000004',0,'','')"),
    });
}

// A book with a group (CatID 2) of the given name holding one contact, "原有".
bool AddBookGroup(const ImportTestDb& db, const QString& group)
{
    // Group 2 hangs under root 1; callers pick its name so that it clashes, or not, with the old
    // groups.
    return db.Exec(QStringLiteral("insert into ContactCat values (2, ?, 1)"), {group})
        && db.Exec(QString::fromUtf8("insert into ContactInfo (CatID, Name, Mobile) values "
                                     "(2, '原有', '139')"));
}

// Every group's chain of parents ends at the root group.
bool TreeReachesRoot(const ImportTestDb& db)
{
    QHash<int, int> parent;
    // This builds a map from each group id to its parent id out of the '|'-joined rows.
    for (const QString& row : db.Rows("select CatID, PCatID from ContactCat")) {
        const QStringList v = row.split(QLatin1Char('|'));
        parent.insert(v[0].toInt(), v[1].toInt());
    }
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        int at = it.key();
        QSet<int> seen;
        // The walk goes up from each group. A repeated id means a circle and an unknown parent
        // means a broken chain, so only reaching id 1 passes.
        while (at != 1) {
            if (seen.contains(at) || !parent.contains(at))
                return false;
            seen.insert(at);
            at = parent.value(at);
        }
    }
    return true;
}

} // namespace

class TestContactImport : public QObject {
    Q_OBJECT
private slots:
    // Worksheets: columns F1, F2, ..., the title row imported like any other row, numbers as
    // the user sees them, unmapped columns left empty.
    void importsWorksheets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "recipients.xls";
        QTest::newRow("xlsx") << "recipients.xlsx";
    }
    void importsWorksheets()
    {
        QFETCH(QString, file);
        ImportTestDb db;
        QVERIFY(db.ok());
        ImportSource source;
        QString error;
        QVERIFY2(source.OpenSpreadsheet(Data(file), &error), qPrintable(error));
        QCOMPARE(source.TableNames().first(), QString::fromUtf8("联系人"));
        SourceTable sheet;
        QVERIFY2(source.ReadTable(QString::fromUtf8("联系人"), &sheet, &error), qPrintable(error));
        // Source columns are named F1, F2, ... by position, since the title row is treated as
        // data.
        QCOMPARE(sheet.columns().mid(0, 4), QStringList({"F1", "F2", "F3", "F4"}));

        const MappedImportResult result =
            ImportMappedRows(db.db(), sheet, Mapping(1, {{"姓名", 0}, {"手机", 1}, {"备注", 2}}));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.stored, sheet.rowCount());
        const QStringList rows = db.Rows("select CatID, Name, Mobile, Tel from ContactInfo "
                                         "order by ID");
        // The title row's cells become a contact of their own, and Tel, which is unmapped, stays
        // NULL.
        QCOMPARE(rows.at(0), QString::fromUtf8("1|姓名|手机|<null>"));
        // The mobile must be stored as the digits the user sees in the sheet.
        QVERIFY2(rows.at(1).startsWith("1|") && rows.at(1).endsWith("|13800138000|<null>"),
                 qPrintable(rows.at(1)));
        QCOMPARE(db.Scalar("select Remark from ContactInfo order by ID limit 1 offset 1")
                     .toString(),
                 QString::fromUtf8("柏嘉禾先生您好，本月工资9000元【测试】"));
    }

    // "积分" is a whole number: a row with something else fails alone, an empty cell leaves the
    // score empty.
    void readsTheScoreAsAWholeNumber()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // The cells mix strings, NULL and a double. '12', ' 7 ' and 3.0 give whole numbers, the
        // empty cell gives NULL, and 'abc' and '99999999999' each fail only their own row.
        const SourceTable table({"name", "score"},
                                {{"a", "12"}, {"b", QVariant()}, {"c", "abc"}, {"d", " 7 "},
                                 {"e", 3.0}, {"f", "99999999999"}});
        const MappedImportResult result =
            ImportMappedRows(db.db(), table, Mapping(1, {{"姓名", 0}, {"积分", 1}}));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.stored, 4);
        QCOMPARE(result.failed, 2);
        // Failed rows leave nothing in the table, and the import still reports ok.
        QCOMPARE(db.Rows("select Name, Score from ContactInfo order by ID"),
                 QStringList({"a|12", "b|<null>", "d|7", "e|3"}));
    }

    // With the filter a mobile number already in the book, or met earlier in the file, is left
    // out and counted; without it every row comes in.
    void filtersRepeatedMobiles_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("duplicates");
        // With the filter, 'a' and 'f' repeat the book's number, and 'c' repeats 'b' once blanks
        // are trimmed, so there are 3 duplicates. 'd' and 'e' have no mobile and are both kept, so
        // 3 are stored (b, d, e).
        QTest::newRow("filter") << true << 3 << 3;
        QTest::newRow("no filter") << false << 6 << 0;
    }
    void filtersRepeatedMobiles()
    {
        QFETCH(bool, filter);
        QFETCH(int, stored);
        QFETCH(int, duplicates);
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(db.Exec("insert into ContactInfo (CatID, Name, Mobile) values (1, 'old', "
                        "'13800138000')"));
        const SourceTable table({"name", "mobile"}, {{"a", "13800138000"},
                                                     {"b", "13912345678"},
                                                     {"c", " 13912345678"},
                                                     {"d", QVariant()},
                                                     {"e", QVariant()},
                                                     {"f", "13800138000 "}});
        MappedImportOptions options = Mapping(1, {{"姓名", 0}, {"手机", 1}});
        options.filterDuplicates = filter;
        const MappedImportResult result = ImportMappedRows(db.db(), table, options);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.stored, stored);
        QCOMPARE(result.duplicates, duplicates);
        // The extra row is the 'old' contact inserted before the import.
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), stored + 1);
    }

    // A stop from the progress report takes back the whole import.
    void stoppedImportLeavesTheBookAsItWas()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        QVector<QVariantList> rows;
        // These are 200 one-column rows. Once 100 are done the callback asks to stop, so it must
        // have run more than once, and the rolled-back import leaves 0 rows.
        for (int i = 0; i < 200; ++i)
            rows.append({QStringLiteral("n%1").arg(i)});
        int reports = 0;
        const MappedImportResult result =
            ImportMappedRows(db.db(), SourceTable({"name"}, rows), Mapping(1, {{"姓名", 0}}),
                             [&](int done, int total) {
                                 ++reports;
                                 // Returning false asks the import to stop.
                                 return !(done >= 100 && total == 200);
                             });
        QVERIFY(!result.ok);
        QVERIFY(result.cancelled);
        QVERIFY(reports > 1);
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 0);
    }

    // "其它数据库": an ODBC connection string (through the SQLite ODBC driver), a SQLite file and
    // an Access file all list their tables and give rows to the same import.
    void readsOtherDatabases()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        QTemporaryDir dir;
        const QString people = dir.filePath("people.db");
        {
            // The inner block closes this connection before the import opens the file.
            SqliteFile file(people);
            QVERIFY(file.Exec({"create table people (name text, mobile text, score integer)",
                               QString::fromUtf8("insert into people values ('王五', "
                                                 "'13700000000', 5), ('赵六', '13600000000', "
                                                 "null)")}));
        }
        // unixODBC finds the driver through the odbcinst.ini of the folder ODBCSYSINI names.
        const QString driver = SqliteOdbcDriver();
        // Without the driver the test is skipped instead of failed.
        if (driver.isEmpty())
            QSKIP("the SQLite ODBC driver (libsqliteodbc, see scripts/deps) is not installed");
        QVERIFY(WriteFile(dir.filePath("odbcinst.ini"),
                          "[SQLite3]\nDescription=SQLite3 ODBC\nDriver=" + QFile::encodeName(driver)
                              + "\n"));
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        // The bytes are kept from before the import to show that reading a source leaves the file
        // unchanged.
        const QByteArray before = ReadFile(people);

        struct Case {
            ImportSource::Kind kind;
            QString text;
        };
        const QVector<Case> cases{
            {ImportSource::Kind::Odbc, "DRIVER={SQLite3};Database=" + people},
            {ImportSource::Kind::SqliteFile, people},
        };
        // Both source kinds read the same file into the same book, so each contact appears twice
        // in the check below.
        for (const Case& c : cases) {
            ImportSource source;
            QString error;
            QVERIFY2(source.OpenDatabase(c.kind, c.text, &error), qPrintable(error));
            QCOMPARE(source.TableNames(), QStringList({"people"}));
            SourceTable table;
            QVERIFY2(source.ReadTable("people", &table, &error), qPrintable(error));
            QCOMPARE(table.columns(), QStringList({"name", "mobile", "score"}));
            const MappedImportResult result = ImportMappedRows(
                db.db(), table, Mapping(1, {{"姓名", 0}, {"手机", 1}, {"积分", 2}}));
            QVERIFY2(result.ok, qPrintable(result.error));
            QCOMPARE(result.stored, 2);
        }
        QCOMPARE(db.Rows("select Name, Mobile, Score from ContactInfo order by ID"),
                 QStringList({QString::fromUtf8("王五|13700000000|5"),
                              QString::fromUtf8("赵六|13600000000|<null>"),
                              QString::fromUtf8("王五|13700000000|5"),
                              QString::fromUtf8("赵六|13600000000|<null>")}));
        QVERIFY(ReadFile(people) == before);

        const QString access = dir.filePath("nwind.mdb");
        // Reading happens on a copy; comparing it with the data file afterwards shows the reader
        // wrote nothing.
        QVERIFY(QFile::copy(Data("mdb/nwind.mdb"), access));
        ImportSource source;
        QString error;
        QVERIFY2(source.OpenDatabase(ImportSource::Kind::AccessFile, access, &error),
                 qPrintable(error));
        // A table name with a non-ASCII letter must be listed as it is.
        QVERIFY(source.TableNames().contains(QStringLiteral("Umsätze")));
        SourceTable shippers;
        QVERIFY2(source.ReadTable("Shippers", &shippers, &error), qPrintable(error));
        // 单位名称 maps to column 1 and 电话 to column 2 of Shippers, which has three rows.
        const MappedImportResult result =
            ImportMappedRows(db.db(), shippers, Mapping(1, {{"单位名称", 1}, {"电话", 2}}));
        QCOMPARE(result.stored, 3);
        QCOMPARE(db.Scalar("select CompanyName from ContactInfo where Tel='(503) 555-9831'")
                     .toString(),
                 QStringLiteral("Speedy Express"));
        QVERIFY(ReadFile(access) == ReadFile(Data("mdb/nwind.mdb")));
    }

    void refusesSourcesItCannotOpen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each case must fail, leave a recognisable phrase in the error text, and leave the source
        // closed with no tables.
        QTest::newRow("empty connection string") << int(ImportSource::Kind::Odbc) << ""
                                                 << QString::fromUtf8("连接字符串");
        QTest::newRow("unknown ODBC driver")
            << int(ImportSource::Kind::Odbc) << "DRIVER={NoSuchDriver};Database=x"
            << QString::fromUtf8("无法打开数据源");
        // A CSV file offered as SQLite or as Access must be refused because of its content.
        QTest::newRow("text file as SQLite") << int(ImportSource::Kind::SqliteFile)
                                             << Data("contacts-gbk.csv") << "SQLite";
        QTest::newRow("text file as Access") << int(ImportSource::Kind::AccessFile)
                                             << Data("contacts-gbk.csv") << "Access";
    }
    void refusesSourcesItCannotOpen()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ImportSource source;
        QString error;
        QVERIFY(!source.OpenDatabase(ImportSource::Kind(kind), text, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!source.isOpen());
        QVERIFY(source.TableNames().isEmpty());
    }

    // The old data: the current book cleared on OK, every old group copied, the tree rebuilt by
    // names, the contacts in the groups of their old group's names.
    void importsOldDataWithNestedGroups()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(AddBookGroup(db, QString::fromUtf8("旧组")));
        const QString old = db.filePath("old.mdb");
        QVERIFY(MakeOldDatabase(old));

        ScriptedDialogs dialogs;
        dialogs.fileAnswers.enqueue(old);
        // The queued file answer is the old database path, and 1 answers the clearing question
        // with OK.
        dialogs.warnAnswers.enqueue(1); // clear the book first
        int lastDone = 0;
        int lastTotal = 0;
        // The callback records the last counts it gets and never asks to stop.
        QVERIFY(RunOldDataImport(db.db(), dialogs, [&](int done, int total) {
            lastDone = done;
            lastTotal = total;
            return true;
        }));
        QCOMPARE(dialogs.warnTexts(),
                 QStringList({QString::fromUtf8("是否清空所有数据的客户再导入吗?"),
                              QString::fromUtf8("处理完成!")}));
        QVERIFY(dialogs.warns.at(0).withCancel);
        // The total is twice the six old groups plus one step for each of the four old contacts.
        QCOMPARE(lastTotal, 2 * 6 + 4);
        QCOMPARE(lastDone, lastTotal);
        // The root 1 stays, and all six old groups get new ids, with the old root copied as 2
        // under 1. Parents are found by name at the first match, so 客户 and 朋友 hang under the
        // book's root 1 rather than under the copied 通讯录.
        QCOMPARE(db.Rows("select CatID, CatName, PCatID from ContactCat order by CatID"),
                 QStringList({QString::fromUtf8("1|通讯录|0"), QString::fromUtf8("2|通讯录|1"),
                              QString::fromUtf8("3|客户|1"), QString::fromUtf8("4|北京|3"),
                              QString::fromUtf8("5|上海|3"), QString::fromUtf8("6|朋友|1"),
                              QString::fromUtf8("7|同学|6")}));
        // Contacts follow their group's name: old 3 goes to 4, old 6 to 7, and the root and the
        // unknown group 99 both go to 1. Score 2.6 is stored as 3, NULL Remark and Other4 become
        // empty text, and theDate and Sel become NULL.
        QCOMPARE(db.Rows("select Name, CatID, Mobile, Score, Remark, Other4, theDate, Sel "
                         "from ContactInfo order by ID"),
                 QStringList({QString::fromUtf8("北京甲|4|13800000001|10|r1||<null>|<null>"),
                              QString::fromUtf8("同学乙|7|13800000002|<null>|r2||<null>|<null>"),
                              QString::fromUtf8("根丙|1|13800000003|3|||<null>|<null>"),
                              QString::fromUtf8("无组丁|1|13800000004|0|||<null>|<null>")}));
    }

    // Cancel on the clearing question keeps the book and adds the old data beside it.
    void oldDataBesideTheBookWhenNotCleared()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(AddBookGroup(db, QString::fromUtf8("客户")));
        const QString old = db.filePath("old.mdb");
        QVERIFY(MakeOldDatabase(old));
        ScriptedDialogs dialogs;
        dialogs.fileAnswers.enqueue(old);
        // 0 answers Cancel, so nothing is cleared.
        dialogs.warnAnswers.enqueue(0);
        QVERIFY(RunOldDataImport(db.db(), dialogs));
        // That is 1 existing contact plus 4 old ones, and root 1, group 2 and six old groups,
        // making 8 groups.
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 5);
        QCOMPARE(db.Scalar("select count(*) from ContactCat").toInt(), 8);
        // The first group of a name is the older one: 北京 hangs under the book's own 客户.
        QCOMPARE(db.Rows(QString::fromUtf8("select PCatID from ContactCat where CatName='北京'")),
                 QStringList({"2"}));
        // Two groups are now named 客户, so every group's chain to the root is checked.
        QVERIFY(TreeReachesRoot(db));
    }

    // Groups whose names would make one its own ancestor keep the parent they had, so the
    // tree stays a tree.
    void oldDataNeverMakesACircle()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        const QString old = db.filePath("old.mdb");
        {
            SqliteFile file(old);
            // Old groups 2 and 3 name each other as parent and group 4 names itself; the imported
            // tree must not copy these loops.
            QVERIFY(file.Exec({"create table ContactCat (CatID integer, CatName text, PCatID integer)",
                               "create table ContactInfo (ID integer, CatID integer, Name text)",
                               QString::fromUtf8("insert into ContactCat values (1,'通讯录',0),"
                                                 "(2,'甲',3),(3,'乙',2),(4,'丙',4)")}));
        }
        ScriptedDialogs dialogs;
        dialogs.fileAnswers.enqueue(old);
        QVERIFY(RunOldDataImport(db.db(), dialogs));
        // If the check fails, the whole ContactCat table is printed.
        QVERIFY2(TreeReachesRoot(db), qPrintable(db.Rows("select * from ContactCat").join(' ')));
    }

    // Files that are not an old database of this program, or that cannot be read, leave every
    // contact and group in place and say so; "处理完成!" ends a dialog cancelled without a file.
    void unreadableOldDataLeavesTheBook_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Each row gives a phrase the single warning must contain. Plain text is refused by its
        // content, a cut Access file fails while reading, and both nwind.mdb and a SQLite file
        // holding only an Other table lack contact tables.
        QTest::newRow("text file") << QByteArray("name,mobile\r\n") << "不是 Access 或 SQLite";
        // Only the first 650 * 2048 bytes of the Access file are kept, so reading it cannot
        // finish.
        QTest::newRow("damaged Access file")
            << ReadFile(Data("mdb/nwind.mdb")).left(650 * 2048) << "incomplete";
        QTest::newRow("foreign Access file") << ReadFile(Data("mdb/nwind.mdb")) << "没有联系人";
        QTest::newRow("SQLite file without contact tables") << QByteArray() << "没有联系人";
        // This is a SQLite header followed by filler bytes; the warning is expected to name the
        // file.
        QTest::newRow("damaged SQLite file")
            << QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x7f') << "old.mdb";
    }
    void unreadableOldDataLeavesTheBook()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(AddBookGroup(db, QString::fromUtf8("客户")));
        const QStringList groups = db.Rows("select * from ContactCat");
        const QStringList contacts = db.Rows("select * from ContactInfo");
        const QString old = db.filePath("old.mdb");
        // The row with no bytes stands for a SQLite file built here that holds one unrelated
        // table.
        if (content.isEmpty()) {
            SqliteFile file(old);
            QVERIFY(file.Exec({"create table Other (x integer)"}));
        } else {
            QVERIFY(WriteFile(old, content));
        }

        ScriptedDialogs dialogs;
        dialogs.fileAnswers.enqueue(old);
        // OK is queued for the clearing question, yet only one warning appears, the failure one.
        // The file is refused before that question is asked.
        dialogs.warnAnswers.enqueue(1);
        QVERIFY(!RunOldDataImport(db.db(), dialogs));
        QCOMPARE(dialogs.warns.size(), 1);
        QVERIFY2(dialogs.warns.at(0).text.contains(message), qPrintable(dialogs.warns.at(0).text));
        QVERIFY(dialogs.warns.at(0).text.contains(QString::fromUtf8("没有改动")));
        QCOMPARE(db.Rows("select * from ContactCat"), groups);
        QCOMPARE(db.Rows("select * from ContactInfo"), contacts);

        // With no file answer queued, the file dialog counts as cancelled, so the import returns
        // false and shows only 处理完成!.
        ScriptedDialogs cancelled;
        QVERIFY(!RunOldDataImport(db.db(), cancelled));
        QCOMPARE(cancelled.warnTexts(), QStringList({QString::fromUtf8("处理完成!")}));
    }
};

VELMORA_TEST(TestContactImport)
#include "tst_ContactImport.moc"
