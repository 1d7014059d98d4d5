/*
 * Drives ImportCsvFile end to end against a scratch ImportTestDb. Each test writes a tCSV mapping
 * with SetMapping, puts a CSV file beside the database, imports it into ContactInfo and reads the
 * stored rows back. Every import gets the same fixed clock from Today, so date defaults are
 * reproducible. ExportFile builds files in the layout of the contact book's own export, so the
 * round trip can be checked without a sample file. The table-driven slots pair a _data method that
 * lists the cases with a body that runs one import per case.
 */
#include "ImportTestDb.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include "core/base/Clock.h"
#include "core/base/GbkText.h"
#include "core/contacts/CsvImport.h"

#include <QFile>
#include <QTest>

namespace {

using testsupport::WriteFile;

// A function-local static, built on the first call and shared by every test, so each import sees
// the same moment; the date-default row in convertsByFieldType expects exactly this day.
const FixedClock& Today()
{
    static const FixedClock clock(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    return clock;
}

// One tCSV row for ContactInfo: csvName, FieldName, TypeID, FieldType, DefaultValue, outID and
// the lookup's GetTable, TheField, TheID.
struct Mapping {
    QString csvName;
    QString field;
    // In the rows below, 2 lets an empty cell take DefaultValue (or today for dates), 1 leaves it
    // empty, NULL or zero depending on the field type, and 0 ends the record at an empty text
    // cell.
    int typeId;
    // The tests use 1 and 4 for text, 2 for whole numbers, 3 for date and time and 5 for currency;
    // any other value stores empty text.
    int fieldType;
    QString defaultValue;
    // Set to 1 in the rows that convert through the lookup table named by getTable.
    int outId = 0;
    // A null QString here is bound as NULL by SetMapping, which the stop tests use to leave
    // GetTable unset; an empty string stays empty text.
    QString getTable = QString();
    QString theField = QString();
    QString theId = QString();
};

// Replaces the whole content of tCSV with rows, each aimed at ContactInfo. It returns false at the
// first statement that fails, which can leave earlier rows inserted; every caller wraps it in
// QVERIFY, so the test stops there anyway.
bool SetMapping(const ImportTestDb& db, const QVector<Mapping>& rows)
{
    if (!db.Exec(QStringLiteral("delete from tCSV")))
        return false;
    for (const Mapping& m : rows) {
        // A null string becomes a typed null QVariant, so the column is bound as NULL rather than
        // as empty text.
        auto text = [](const QString& s) {
            return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
        };
        if (!db.Exec(QStringLiteral("insert into tCSV (csvName, TableName, FieldName, TypeID, "
                                    "FieldType, DefaultValue, outID, GetTable, TheField, TheID) "
                                    "values (?, 'ContactInfo', ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {m.csvName, m.field, m.typeId, m.fieldType, text(m.defaultValue), m.outId,
                      text(m.getTable), text(m.theField), text(m.theId)}))
            return false;
    }
    return true;
}

// The contact book's CSV export of contacts: the 25 titles, every value quoted with its commas
// removed (and, here, its quotes doubled), CR LF lines, GBK.
QByteArray ExportFile(const QVector<QMap<QString, QString>>& contacts)
{
    // One title appears twice, first and twenty-third, so a contact's value for it is written in
    // both places.
    const QStringList titles = QString::fromUtf8(
                                   "序号,选择,姓名,性别,生日,手机,电话,传真,QQ,MSN,EMail,公司,部门,"
                                   "职位,通讯地址1,通讯地址2,积分,备注,其它1,其它2,其它3,ID,序号,"
                                   "增加日期,组别")
                                   .split(QLatin1Char(','));
    // The title row is written bare; only the values are quoted.
    QString text = titles.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const auto& contact : contacts) {
        QStringList values;
        for (const QString& title : titles) {
            // A title the contact lacks gives an empty string, which is written as a pair of
            // quotes.
            QString v = contact.value(title);
            // Commas are dropped before quoting, as the export does; the import cannot bring them
            // back, and exportedContactsImportBack expects the company name without its comma.
            v.remove(QLatin1Char(','));
            // Quotes inside a quoted value are escaped by doubling them. Line breaks are left as
            // they are and stay inside the quotes.
            v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            values << QLatin1Char('"') + v + QLatin1Char('"');
        }
        text += values.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    // The whole text, title row included, is encoded to GBK.
    return GbkBytes(text);
}

} // namespace

// Each slot builds its own ImportTestDb, so no stored rows pass from one slot to the next.
class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    // Each conversion rule of the mapping, on one or two columns; the file's title row is
    // "n,v", and the Name column shows which records were stored.
    void convertsByFieldType_data()
    {
        // mapping replaces tCSV; data is the file body after the title row; column is the
        // ContactInfo column read back beside Name; stored lists the expected Name|value rows,
        // with <null> standing for NULL.
        QTest::addColumn<QVector<Mapping>>("mapping");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("stored");

        // Every case maps n to Name as plain text, so the Name values in stored show which data
        // rows became records and which were dropped.
        const Mapping name{"n", "Name", 1, 1, ""};
        auto with = [&](Mapping m) { return QVector<Mapping>{name, m}; };
        QTest::newRow("text, empty takes the default")
            << with({"v", "Remark", 2, 1, "def"}) << "a,x\r\nb,\r\n" << "Remark"
            << QStringList{"a|x", "b|def"};
        QTest::newRow("text, empty without rule stays empty")
            << with({"v", "Remark", 1, 1, "def"}) << "a,\r\n" << "Remark" << QStringList{"a|"};
        // Three records out of four. The value x1 is no whole number and drops row c entirely, -3
        // keeps its sign, and the empty cell becomes 0.
        QTest::newRow("whole number, empty is 0, text fails its row")
            << with({"v", "Score", 1, 2, ""}) << "a,12\r\nb,\r\nc,x1\r\nd,-3\r\n" << "Score"
            << QStringList{"a|12", "b|0", "d|-3"};
        QTest::newRow("whole number, empty takes the default")
            << with({"v", "Score", 2, 2, "7"}) << "a,\r\n" << "Score" << QStringList{"a|7"};
        // The slot body inserts category 5, so 客户 resolves to 5. An unknown name and an empty cell
        // both fall back to the default 1. The value with quotes is matched as plain text, finds
        // nothing and also takes 1.
        QTest::newRow("whole number through a lookup table")
            << with({"v", "CatID", 2, 2, "1", 1, "ContactCat", "CatName", "CatID"})
            << QString::fromUtf8("a,客户\r\nb,没有的组\r\nc,\r\nd,x' or '1'='1\r\n") << "CatID"
            << QStringList{"a|5", "b|1", "c|1", "d|1"};
        // Row a needs the absent table and is dropped. Row b is empty, takes the default 1 without
        // a lookup and is stored.
        QTest::newRow("lookup table that does not exist fails the row")
            << with({"v", "CatID", 2, 2, "1", 1, "NoTable", "CatName", "CatID"})
            << "a,x\r\nb,\r\n" << "CatID" << QStringList{"b|1"};
        // The value 2024-1-5 comes back zero-padded as 2024-01-05. The empty cell becomes the
        // fixed clock's day with no time part. 2024-02-30 is no date, so row c is dropped.
        QTest::newRow("date and time; empty with the rule is today, else NULL")
            << with({"v", "theDate", 2, 3, ""}) << "a,2024-1-5\r\nb,\r\nc,2024-02-30\r\n"
            << "theDate" << QStringList{"a|2024-01-05", "b|2026-03-09"};
        // Without the rule, an empty date is stored as NULL, and a value that carries a time keeps
        // it.
        QTest::newRow("date and time without the rule")
            << with({"v", "theDate", 1, 3, ""}) << "a,\r\nb,2024-01-05 08:09:10\r\n"
            << "theDate" << QStringList{"a|<null>", "b|2024-01-05 08:09:10"};
        QTest::newRow("text of type 4")
            << with({"v", "Remark", 2, 4, "d"}) << "a,x\r\nb,\r\n" << "Remark"
            << QStringList{"a|x", "b|d"};
        // 12.5 survives as a fraction, the empty cell becomes 0, and abc drops row c.
        QTest::newRow("currency; empty is 0 or the default")
            << with({"v", "Score", 1, 5, ""}) << "a,12.5\r\nb,\r\nc,abc\r\n" << "Score"
            << QStringList{"a|12.5", "b|0"};
        // Two spaces count as empty, so the default 5 is stored.
        QTest::newRow("currency default")
            << with({"v", "Score", 2, 5, "5"}) << "a,  \r\n" << "Score" << QStringList{"a|5"};
        // Field type 9 matches no rule, so the cell's x is thrown away and empty text is stored.
        QTest::newRow("unknown field type gives empty text")
            << with({"v", "Remark", 1, 9, ""}) << "a,x\r\n" << "Remark" << QStringList{"a|"};
        // Row b has only one cell, so v lies beyond it and the record is discarded. The trailing
        // blank line adds no record at all.
        QTest::newRow("mapped cell beyond a short row's end discards the record")
            << with({"v", "Remark", 1, 1, ""}) << "a,x\r\nb\r\n\r\n" << "Remark"
            << QStringList{"a|x"};
        // A FieldName that ContactInfo does not have is skipped without failing the row: a is
        // stored, and Remark, which nothing maps, stays NULL.
        QTest::newRow("unknown target column is left out")
            << with({"v", "NoSuchColumn", 1, 1, ""}) << "a,x\r\n" << "Remark"
            << QStringList{"a|<null>"};
    }
    void convertsByFieldType()
    {
        QFETCH(QVector<Mapping>, mapping);
        QFETCH(QString, data);
        QFETCH(QString, column);
        QFETCH(QStringList, stored);
        ImportTestDb db;
        QVERIFY(db.ok());
        // Category 5 has to exist before the import for the lookup cases to find it.
        QVERIFY(db.Exec(QStringLiteral("insert into ContactCat values (5, ?, 1)"),
                        {QString::fromUtf8("客户")}));
        QVERIFY(SetMapping(db, mapping));
        const QString file = db.filePath("in.csv");
        // The title row n,v is added here, so the _data rows hold only data lines.
        QVERIFY(WriteFile(file, GbkBytes(QStringLiteral("n,v\r\n") + data)));

        const CsvImportResult result = ImportCsvFile(db.db(), file, "ContactInfo", Today());
        QVERIFY2(result.ok, qPrintable(result.error));
        // Rows are ordered by ID, and the expected lists assume that this follows file order.
        QCOMPARE(db.Rows("select Name, " + column + " from ContactInfo order by ID"), stored);
        // result.stored must count exactly the records that reached the table.
        QCOMPARE(result.stored, stored.size());
    }

    // An empty text in an entry with TypeID 0 stops the filling of that record: its own column
    // and the later ones stay empty, the earlier ones are set, and the record is stored.
    void emptyTextWithTypeZeroEndsTheRecord()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // Only Mobile has TypeID 0. In row a it is empty, so Mobile and the later Remark stay NULL
        // even though r holds x, while Name, set before it, is kept.
        QVERIFY(SetMapping(db, {{"n", "Name", 1, 1, ""},
                                {"m", "Mobile", 0, 1, ""},
                                {"r", "Remark", 1, 1, ""}}));
        const QString file = db.filePath("in.csv");
        // Plain ASCII, which is the same byte for byte in GBK.
        QVERIFY(WriteFile(file, "n,m,r\r\na,,x\r\nb,139,y\r\n"));
        const CsvImportResult result = ImportCsvFile(db.db(), file, "ContactInfo", Today());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(db.Rows("select Name, Mobile, Remark from ContactInfo order by ID"),
                 QStringList({"a|<null>|<null>", "b|139|y"}));
    }

    void importsNothingWithoutDataRows_data()
    {
        QTest::addColumn<QByteArray>("content");
        // With no bytes at all there is not even a title row; both cases must report ok and store
        // nothing.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("title row only") << QByteArray("n,v\r\n");
    }
    void importsNothingWithoutDataRows()
    {
        QFETCH(QByteArray, content);
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(SetMapping(db, {{"n", "Name", 1, 1, ""}}));
        const QString file = db.filePath("in.csv");
        QVERIFY(WriteFile(file, content));
        const CsvImportResult result = ImportCsvFile(db.db(), file, "ContactInfo", Today());
        QVERIFY(result.ok);
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 0);
    }

    // A file with no mapped title still gives one (empty) record per data row.
    void unmappedTitlesStillAppendRecords()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // An empty list clears tCSV, so no title is mapped.
        QVERIFY(SetMapping(db, {}));
        const QString file = db.filePath("in.csv");
        QVERIFY(WriteFile(file, "x,y\r\n1,2\r\n3,4\r\n"));
        const CsvImportResult result = ImportCsvFile(db.db(), file, "ContactInfo", Today());
        QVERIFY2(result.ok, qPrintable(result.error));
        // Two data rows give two records, although no column is filled.
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 2);
    }

    // What stops the import before any record: each with a message.
    void stopsWithAMessage_data()
    {
        // table is the import target, fileExists decides whether in.csv is written, and message is
        // a part the error text must contain.
        QTest::addColumn<QVector<Mapping>>("mapping");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        const QVector<Mapping> fine{{"n", "Name", 1, 1, ""}};
        // The error must name the absent table.
        QTest::newRow("no such target table") << fine << "NoTable" << true << "NoTable";
        // No file is written for this case, so reading fails and the error must name the file.
        QTest::newRow("file cannot be read") << fine << "ContactInfo" << false << "in.csv";
        QTest::newRow("mapping without FieldName")
            << QVector<Mapping>{{"n", QString(), 1, 1, ""}} << "ContactInfo" << true
            << "FieldName";
        // A lookup case with outID 1 but GetTable left NULL.
        QTest::newRow("lookup without GetTable")
            << QVector<Mapping>{{"n", "CatID", 1, 2, "", 1, QString(), "CatName", "CatID"}}
            << "ContactInfo" << true << "GetTable";
    }
    void stopsWithAMessage()
    {
        QFETCH(QVector<Mapping>, mapping);
        QFETCH(QString, table);
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(SetMapping(db, mapping));
        const QString file = db.filePath("in.csv");
        if (fileExists)
            QVERIFY(WriteFile(file, "n\r\na\r\n"));
        const CsvImportResult result = ImportCsvFile(db.db(), file, table, Today());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        // The import must stop before it writes any record.
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 0);
    }

    // Contacts exported by the contact book come back into the same columns and groups: commas
    // are removed by the export, everything else (quotes, line breaks, Chinese text) survives.
    void exportedContactsImportBack()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // The group 老客户 gets id 3, so the first contact's group resolves to 3; the second
        // contact's group does not exist and takes 1.
        QVERIFY(db.Exec(QStringLiteral("insert into ContactCat values (3, ?, 1)"),
                        {QString::fromUtf8("老客户")}));
        QVector<QMap<QString, QString>> contacts;
        // This contact covers a comma, a CR LF inside a field, embedded quotes and a leading
        // single quote. ID 7 is in the file but is not among the columns checked.
        contacts.append({{"姓名", "张三"}, {"性别", "男"}, {"生日", "1980-05-09"},
                         {"手机", "13800138000"}, {"EMail", "a@example.com"},
                         {"公司", "北京,示例公司"}, {"通讯地址1", "第一行\r\n第二行"},
                         {"积分", "12.5"}, {"备注", "他说\"你好\""}, {"其它3", "'单引号"},
                         {"增加日期", "2024-01-01"}, {"组别", "老客户"}, {"ID", "7"}});
        contacts.append({{"姓名", "李四"}, {"手机", "13912345678"}, {"组别", "没有这个组"}});
        const QString file = db.filePath("export.csv");
        QVERIFY(WriteFile(file, ExportFile(contacts)));

        // There is no SetMapping call here, so the import uses the tCSV rows that ImportTestDb
        // sets up.
        const CsvImportResult result = ImportCsvFile(db.db(), file, "ContactInfo", Today());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.stored, 2);
        // The comma in the company name is gone. The second contact's empty cells come back as
        // empty text, Score as 0 and CatID as the default 1.
        QCOMPARE(db.Rows("select Name, Sex, BirthDay, Mobile, EMail, CompanyName, Addr1, Score, "
                         "Remark, Other3, theDate, CatID from ContactInfo order by ID"),
                 QStringList({QString::fromUtf8("张三|男|1980-05-09|13800138000|a@example.com|"
                                                "北京示例公司|第一行\r\n第二行|12.5|他说\"你好\"|"
                                                "'单引号|2024-01-01|3"),
                              QString::fromUtf8("李四|||13912345678||||0||||1")}));
    }

    // The sample export file: GBK, a quoted field over two lines, doubled quotes, a single quote.
    void importsTheSampleExport()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        // Groups 2 and 4 let the sample's first two rows resolve; the third row ends up with CatID
        // 1, the default.
        QVERIFY(db.Exec(QStringLiteral("insert into ContactCat values (2, ?, 1), (4, ?, 1)"),
                        {QString::fromUtf8("客户"), QString::fromUtf8("朋友")}));
        // Reads the sample straight from the test data folder, using the tCSV rows that
        // ImportTestDb provides.
        const CsvImportResult result = ImportCsvFile(
            db.db(), QStringLiteral(VELMORA_TEST_DATA "/contacts-gbk.csv"), "ContactInfo",
            Today());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(db.Rows("select Name, Mobile, Addr1, Score, Remark, CatID from ContactInfo "
                         "order by ID"),
                 QStringList({QString::fromUtf8("柏嘉禾|13800138000|北京市海淀区|100||2"),
                              QString::fromUtf8("钟予衡|13912345678|第一行\r\n第二行|12.5|"
                                                "他说\"你好\"|4"),
                              QString::fromUtf8("单引号'名|||0||1")}));
    }

    // An unbalanced quote swallows the rest of the file into one field; a 200,000-character
    // field is stored whole.
    void readsUnbalancedQuotesAndLongFields()
    {
        ImportTestDb db;
        QVERIFY(db.ok());
        QVERIFY(SetMapping(db, {{"n", "Name", 1, 1, ""}, {"r", "Remark", 1, 1, ""}}));
        // 200000 copies of one character; SQLite's length counts characters, not bytes.
        const QString longText(200000, QChar(u'长'));
        // Row b opens a quote that never closes, so the lines c,d and e,f become part of b's
        // Remark instead of rows.
        const QString text = QStringLiteral("n,r\r\na,\"") + longText + QStringLiteral("\"\r\n")
            + QStringLiteral("b,\"open\r\nc,d\r\ne,f\r\n");
        const QString file = db.filePath("in.csv");
        // Written as UTF-8, unlike the GBK files of the other tests.
        QVERIFY(WriteFile(file, text.toUtf8()));
        const CsvImportResult result = ImportCsvFile(db.db(), file, "ContactInfo", Today());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(db.Scalar("select length(Remark) from ContactInfo where Name='a'").toInt(),
                 200000);
        QCOMPARE(db.Rows("select Name, Remark from ContactInfo where Name='b'"),
                 QStringList({"b|open\r\nc,d\r\ne,f\r"}));
        // Only a and b are stored: the swallowed lines add no records.
        QCOMPARE(db.Scalar("select count(*) from ContactInfo").toInt(), 2);
    }
};

VELMORA_TEST(TestCsvImport)
#include "tst_CsvImport.moc"
