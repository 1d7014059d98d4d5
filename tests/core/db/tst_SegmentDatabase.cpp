/*
 * Tests the phone-segment database: splitting region descriptions into province and city names,
 * building a vinfo table of prefix ranges, and looking up a number's seven-digit prefix in such a
 * table. initTestCase builds one database over a stale file and a foreign journal, then opens it
 * under a fixed connection name that the built-database tests share until cleanupTestCase drops
 * it. The hand-table tests create small vinfo tables of known rows under a second connection name,
 * so boundary, gap and overlap cases do not depend on library data. The last tests go through
 * LookupSegment, which answers from the data module's segment connection and reports each found
 * record through SegmentLookupNotifier.
 */
#include "TestRegistry.h"

#include "core/db/SegmentDatabase.h"
#include "core/db/TDMData.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The built database stays open across tests under the first name. The hand-made table is opened
// anew per test under the second.
const char kBuiltConnection[] = "segTestBuilt";
const char kHandConnection[] = "segTestHand";

QSqlDatabase Connection(const char* name)
{
    // Passing false means the connection is not opened here. A closed or removed connection is
    // returned as it is, so tests can check lookups on it.
    return QSqlDatabase::database(QString::fromLatin1(name), false);
}

void DropConnection(const QString& name)
{
    // An absent name is skipped, so cleanupTestCase can run after tests that already dropped it.
    if (!QSqlDatabase::contains(name))
        return;
    // The temporary handle returned by database() is destroyed at the end of this statement, so no
    // handle remains when removeDatabase runs.
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// One range of seven-digit prefixes, HB to HE inclusive, plus the city from which every other
// column of the row is derived.
struct HandRow {
    int hb, he;
    const char* city;
};

// A vinfo table written by hand (as an earlier installation's file may hold it), so that the
// boundary cases do not depend on the phone-number library's data.
void MakeHandTable(const QString& connection, const QString& path, const QList<HandRow>& rows)
{
    QString error;
    // Reused with the same connection name on a new path. followsReopenedConnections relies on the
    // name then pointing at the new file.
    QVERIFY2(OpenSqliteConnection(connection, path, &error), qPrintable(error));
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE vinfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, HB INTEGER, "
                   "HE INTEGER, Sec VARCHAR(10), city VARCHAR(10), Quhao INTEGER, "
                   "Type VARCHAR(50), theDate DATETIME, city_county VARCHAR(255), "
                   "province VARCHAR(255), zip VARCHAR(255), post VARCHAR(255))"));
    // Each row's other columns come from its city with a fixed prefix: city 甲 gives Sec 省甲, Type
    // 卡甲, zip 0甲 and post 邮甲. This lets handTableFillsEveryValue tell the columns apart.
    QVERIFY(q.prepare("INSERT INTO vinfo (HB, HE, Sec, city, Type, zip, post) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const HandRow& r : rows) {
        const QString city = QString::fromUtf8(r.city);
        q.addBindValue(r.hb);
        q.addBindValue(r.he);
        q.addBindValue(QString::fromUtf8("省") + city);
        q.addBindValue(city);
        q.addBindValue(QString::fromUtf8("卡") + city);
        q.addBindValue(QString::fromUtf8("0") + city);
        q.addBindValue(QString::fromUtf8("邮") + city);
        // The prepared statement is reused for every row, and each exec consumes the values bound
        // just before it.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

// Copies the write-ahead journal of another database, with a table "intruder" that was never
// checkpointed, to journalPath.
void LeaveForeignJournal(const QString& otherPath, const QString& journalPath)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "segTestOther");
        db.setDatabaseName(otherPath);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA journal_mode=WAL"));
        // With automatic checkpoints off, the new table exists only in the -wal file, so the copy
        // carries changes that the main file lacks.
        QVERIFY(q.exec("PRAGMA wal_autocheckpoint=0"));
        QVERIFY(q.exec("CREATE TABLE intruder (x INTEGER)"));
        QVERIFY(q.exec("INSERT INTO intruder VALUES (1)"));
        // Copied while the connection is still open; closing the last SQLite connection
        // checkpoints the log into other.db and deletes it.
        QVERIFY(QFile::copy(otherPath + "-wal", journalPath));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("segTestOther");
}

// Returns an empty string when nothing is found, so tests compare against QString() to mean "no
// range".
QString CityOf(QSqlDatabase db, const QString& number)
{
    SegmentRecord rec;
    return FindSegment(db, number, &rec) ? rec.city : QString();
}

} // namespace

class TestSegmentDatabase : public QObject {
    Q_OBJECT

private:
    // A member, so the built database outlives every test function in the run.
    QTemporaryDir m_dir;
    QString m_built; // the database built from the library's data

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_built = m_dir.filePath("myid.dll");
        // A leftover file under the name is replaced by the new build, and the journal another
        // database left beside the name is not replayed into it.
        {
            QFile stale(m_built);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("not a database");
        }
        // other.db's journal is placed as myid.dll-wal and other.db itself is deleted, leaving
        // only the stray journal beside the target name.
        LeaveForeignJournal(m_dir.filePath("other.db"), m_built + "-wal");
        QFile::remove(m_dir.filePath("other.db"));
        QString error;
        QVERIFY2(BuildSegmentDatabase(m_built, &error), qPrintable(error));
        // After the build only myid.dll remains; the stray journal is gone too.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"myid.dll"});
        QVERIFY2(OpenSqliteConnection(kBuiltConnection, m_built, &error), qPrintable(error));
        QSqlDatabase db = Connection(kBuiltConnection);
        QVERIFY(db.tables().contains("vinfo"));
        // The intruder table could appear only if the stray journal had been replayed into the new
        // file.
        QVERIFY(!db.tables().contains("intruder"));
    }

    void cleanupTestCase()
    {
        DropConnection(kBuiltConnection);
        DropConnection(kHandConnection);
    }

    // ---- the description of the library's areas --------------------------------------------

    void splitsDescriptions_data()
    {
        // sec is the short province name. province is the full name, with its suffix supplied when
        // the description lacks one. cities holds short city names with their administrative
        // suffixes removed.
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("sec");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QStringList>("cities");

        QTest::newRow("province and city") << "广东省深圳市" << "广东" << "广东省"
                                           << QStringList{"深圳"};
        QTest::newRow("three-character province") << "黑龙江省齐齐哈尔市" << "黑龙江"
                                                   << "黑龙江省" << QStringList{"齐齐哈尔"};
        QTest::newRow("municipality") << "北京市" << "北京" << "北京市" << QStringList{"北京"};
        // Without 市 in the description, the province still gets its full form 天津市.
        QTest::newRow("municipality without suffix") << "天津" << "天津" << "天津市"
                                                     << QStringList{"天津"};
        QTest::newRow("city named like its province") << "吉林省吉林市" << "吉林" << "吉林省"
                                                       << QStringList{"吉林"};
        QTest::newRow("region, short form") << "内蒙古呼和浩特市" << "内蒙古" << "内蒙古自治区"
                                            << QStringList{"呼和浩特"};
        QTest::newRow("region, official form") << "广西壮族自治区南宁市" << "广西"
                                               << "广西壮族自治区" << QStringList{"南宁"};
        // Leagues keep 盟, while 市, 地区 and 林区 are removed in the rows that follow.
        QTest::newRow("league keeps its suffix") << "内蒙古锡林郭勒盟" << "内蒙古"
                                                 << "内蒙古自治区" << QStringList{"锡林郭勒盟"};
        // An autonomous prefecture loses both the people names and 自治州: 伊犁哈萨克自治州 gives 伊犁.
        QTest::newRow("autonomous prefecture") << "新疆伊犁哈萨克自治州" << "新疆"
                                               << "新疆维吾尔自治区" << QStringList{"伊犁"};
        QTest::newRow("prefecture of two peoples") << "贵州省黔西南布依族苗族自治州" << "贵州"
                                                   << "贵州省" << QStringList{"黔西南"};
        // Here 海南 is a prefecture inside 青海; the leading province decides, not the other province
        // of that name.
        QTest::newRow("prefecture of Hainan people") << "青海省海南藏族自治州" << "青海"
                                                     << "青海省" << QStringList{"海南"};
        QTest::newRow("district") << "贵州省毕节地区" << "贵州" << "贵州省"
                                  << QStringList{"毕节"};
        QTest::newRow("forest district") << "湖北省神农架林区" << "湖北" << "湖北省"
                                         << QStringList{"神农架"};
        // Cities separated by 、 give one entry each, in the order they appear.
        QTest::newRow("several cities") << "辽宁省沈阳市、铁岭市、抚顺市" << "辽宁" << "辽宁省"
                                        << QStringList{"沈阳", "铁岭", "抚顺"};
        // The misspelt 株州 in the description comes out as 株洲.
        QTest::newRow("misspelt city") << "湖南省长沙市、湘潭市、株州市" << "湖南" << "湖南省"
                                       << QStringList{"长沙", "湘潭", "株洲"};
        // A province with no city splits successfully, with an empty city list.
        QTest::newRow("province only") << "广东省" << "广东" << "广东省" << QStringList{};
    }

    void splitsDescriptions()
    {
        QFETCH(QString, description);
        SegmentRegion r;
        QVERIFY(SplitRegionDescription(description, &r));
        QTEST(r.sec, "sec");
        QTEST(r.province, "province");
        QTEST(r.cities, "cities");
        // cityFullNames runs parallel to cities, one full name per short name.
        QCOMPARE(r.cityFullNames.size(), r.cities.size());
    }

    void rejectsDescriptionsWithoutProvince_data()
    {
        QTest::addColumn<QString>("description");
        // None of these inputs starts with a province, so each is refused.
        QTest::newRow("country fallback") << "中国";
        QTest::newRow("empty") << "";
        QTest::newRow("foreign") << "Beijing";
    }

    void rejectsDescriptionsWithoutProvince()
    {
        QFETCH(QString, description);
        // nullptr is passed as the output: on these inputs the split must return false without
        // having anywhere to write.
        QVERIFY(!SplitRegionDescription(description, nullptr));
    }

    // ---- the built database --------------------------------------------------------------------

    void findsWellKnownSegments_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("sec");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("zip");

        // zip holds the area code that the lookup returns for each number.
        QTest::newRow("Beijing Mobile") << "13800138000" << "北京" << "北京" << "中国移动"
                                        << "010";
        QTest::newRow("Shenzhen Mobile") << "13410001234" << "广东" << "深圳" << "中国移动"
                                         << "0755";
        QTest::newRow("Beijing Unicom") << "18600000000" << "北京" << "北京" << "中国联通"
                                        << "010";
        // These rows pin carriers that differ inside one block: 155 goes to Unicom, and within 170
        // the fourth digit decides, with 1700 Telecom and 1705 Mobile.
        QTest::newRow("155 goes to Unicom") << "15507550000" << "广东" << "深圳" << "中国联通"
                                            << "0755";
        QTest::newRow("1700 is Telecom") << "17000000000" << "北京" << "北京" << "中国电信"
                                         << "010";
        QTest::newRow("1705 is Mobile") << "17050000000" << "北京" << "北京" << "中国移动"
                                        << "010";
        QTest::newRow("municipality") << "13000120000" << "天津" << "天津" << "中国联通"
                                      << "022";
        // 铁岭 has its own area code 0410 even though other descriptions list it together with 沈阳
        // and 抚顺.
        QTest::newRow("city with its own code besides a shared one")
            << "13008270000" << "辽宁" << "铁岭" << "中国联通" << "0410";
        // Found under its corrected name 株洲, matching what the split produces.
        QTest::newRow("city misspelt in the fixed-line data")
            << "13007330000" << "湖南" << "株洲" << "中国联通" << "0731";
        QTest::newRow("autonomous prefecture") << "13009080000" << "吉林" << "延边" << "中国联通"
                                               << "0433";
        QTest::newRow("league") << "13030450000" << "内蒙古" << "锡林郭勒盟" << "中国联通"
                                << "0479";
        // A bare seven-digit prefix is enough, and rec.number echoes the input exactly as given.
        QTest::newRow("seven digits only") << "1380013" << "北京" << "北京" << "中国移动"
                                           << "010";
    }

    void findsWellKnownSegments()
    {
        QFETCH(QString, number);
        SegmentRecord rec;
        QVERIFY(FindSegment(Connection(kBuiltConnection), number, &rec));
        QCOMPARE(rec.number, number);
        QTEST(rec.sec, "sec");
        QTEST(rec.city, "city");
        QTEST(rec.type, "type");
        QTEST(rec.zip, "zip");
        // post is empty in every built row (see builtTableIsDisjointAndMerged); only the hand
        // table fills it.
        QCOMPARE(rec.post, QString(""));
    }

    void builtRangesIncludeBothBounds()
    {
        QSqlDatabase db = Connection(kBuiltConnection);
        QSqlQuery q(db);
        // Selects the range holding prefix 1341000, taken from the Shenzhen row above, and
        // requires that range to span more than one prefix so HB and HE are distinct bounds.
        QVERIFY(q.exec("SELECT HB, HE, city, Type FROM vinfo WHERE HB <= 1341000 AND HE >= 1341000"));
        QVERIFY(q.next());
        const QString hb = q.value(0).toString(), he = q.value(1).toString();
        QVERIFY(hb != he);
        for (const QString& prefix : {hb, he}) {
            SegmentRecord rec;
            // Each bound padded with four more digits forms an eleven-digit number, which must
            // resolve to that row's city and carrier.
            QVERIFY2(FindSegment(db, prefix + "1234", &rec), qPrintable(prefix));
            QCOMPARE(rec.city, q.value(2).toString());
            QCOMPARE(rec.type, q.value(3).toString());
        }
        // The prefix right after a range that no range follows directly belongs to none.
        QVERIFY(q.exec("SELECT a.HE + 1 FROM vinfo a WHERE a.HE < 1999999 AND NOT EXISTS "
                       "(SELECT 1 FROM vinfo b WHERE b.HB = a.HE + 1) LIMIT 1"));
        QVERIFY(q.next());
        // The prefix one past such a range's HE, padded to eleven digits, must resolve to no city.
        QCOMPARE(CityOf(db, q.value(0).toString() + "0000"), QString());
    }

    void unknownPrefixesHaveNoRow_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("unallocated 140") << "14000000000";
        QTest::newRow("last prefix") << "19999999999";
    }

    void unknownPrefixesHaveNoRow()
    {
        QFETCH(QString, number);
        SegmentRecord rec;
        // A marker value set beforehand shows that a failed lookup leaves the record untouched.
        rec.city = "unchanged";
        QVERIFY(!FindSegment(Connection(kBuiltConnection), number, &rec));
        QCOMPARE(rec.city, QString("unchanged"));
    }

    void builtTableIsDisjointAndMerged()
    {
        QSqlDatabase db = Connection(kBuiltConnection);
        QSqlQuery q(db);
        // One pass gathers the row count, the outer prefix bounds, reversed ranges, Sec or city
        // over ten characters or an empty Sec, types outside the three carriers, filled post
        // values, and rows whose theDate differs from the bound date.
        QVERIFY(q.prepare("SELECT COUNT(*), MIN(HB), MAX(HE), SUM(HE < HB), "
                          "SUM(length(Sec) > 10 OR length(city) > 10 OR Sec = ''), "
                          "SUM(Type NOT IN ('中国移动', '中国联通', '中国电信')), "
                          "SUM(post <> ''), SUM(theDate <> ?) FROM vinfo"));
        // theDate is compared with today's date as an ISO string, so the build stamps every row
        // with the day it ran.
        q.addBindValue(QDate::currentDate().toString(Qt::ISODate));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 1000);
        // All prefixes lie within 1300000 to 1999999.
        QVERIFY(q.value(1).toInt() >= 1300000);
        QVERIFY(q.value(2).toInt() <= 1999999);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toInt(), 0);
        QCOMPARE(q.value(6).toInt(), 0);
        QCOMPARE(q.value(7).toInt(), 0);

        // Ranges do not overlap, and neighbouring ranges that say the same were merged.
        QVERIFY(q.exec("SELECT SUM(prevHE >= HB), SUM(prevHE + 1 = HB AND prevKey = key) FROM "
                       "(SELECT HB, HE, Sec || '/' || city || '/' || Type || '/' || zip AS key, "
                       "LAG(HE) OVER (ORDER BY HB) AS prevHE, "
                       "LAG(Sec || '/' || city || '/' || Type || '/' || zip) OVER (ORDER BY HB) "
                       "AS prevKey FROM vinfo)"));
        // LAG over HB order pairs each range with the one before it. An overlap shows as prevHE >=
        // HB; an unmerged neighbour shows as an adjacent range with the same Sec/city/Type/zip
        // key.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 0);

        // The range lookup is served by an index on HB.
        QVERIFY(q.exec("EXPLAIN QUERY PLAN SELECT * FROM vinfo WHERE HB <= 1380013 "
                       "ORDER BY HB DESC LIMIT 1"));
        // Column 3 of EXPLAIN QUERY PLAN is the detail text; any mention of INDEX in it passes.
        QString plan;
        while (q.next())
            plan += q.value(3).toString();
        QVERIFY2(plan.contains("INDEX"), qPrintable(plan));
    }

    void failedBuildLeavesNoFile()
    {
        QTemporaryDir dir;
        // A folder under the target name is never replaced.
        const QString target = dir.filePath("myid.dll");
        QVERIFY(QDir().mkpath(target + "/keep"));
        QString error;
        // The build fails with a message, and the folder under the target name and its contents
        // remain exactly as they were.
        QVERIFY(!BuildSegmentDatabase(target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"myid.dll"});
        QVERIFY(QFileInfo(target + "/keep").isDir());
    }

    // ---- input that is no segment ------------------------------------------------------------

    void rejectsInputThatIsNoSegment_data()
    {
        QTest::addColumn<QString>("number");
        // Each of these inputs is refused, whether it is too short, contains non-digits, has a
        // leading blank or plus sign, uses full-width digits or holds an SQL fragment.
        QTest::newRow("empty") << "";
        QTest::newRow("six digits") << "138001";
        QTest::newRow("letter") << "13800a38000";
        QTest::newRow("blank in front") << " 13800138000";
        QTest::newRow("plus sign") << "+8613800138000";
        QTest::newRow("full-width digits") << "１３８００１３８０００";
        QTest::newRow("sql") << "1' or 1=1 --";
    }

    void rejectsInputThatIsNoSegment()
    {
        QFETCH(QString, number);
        SegmentRecord rec;
        QVERIFY(!FindSegment(Connection(kBuiltConnection), number, &rec));
        // The record stays empty, and a valid lookup on the same connection still succeeds.
        QVERIFY(rec.city.isEmpty());
        // The connection still answers afterwards.
        QCOMPARE(CityOf(Connection(kBuiltConnection), "13800138000"), QString("北京"));
    }

    // ---- a hand-made table ---------------------------------------------------------------------

    void handTableBounds_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("city");
        // The table has 1300000–1300099 as 甲, the single prefix 1300100 as 乙, a gap from 1300101
        // to 1300199, and 1300200–1300299 as 丙. 13001010000 starts with 1300101, the first prefix
        // after 乙, so it falls in the gap.
        QTest::newRow("before the first range") << "12999999999" << "";
        QTest::newRow("first HB") << "13000000000" << "甲";
        QTest::newRow("first HE") << "13000999999" << "甲";
        // 1300100 is both the HB and the HE of its range, and a seven-digit input is enough to
        // look it up.
        QTest::newRow("one-prefix range") << "1300100" << "乙";
        QTest::newRow("gap start") << "13001010000" << "";
        QTest::newRow("gap end") << "13001990000" << "";
        QTest::newRow("third HB") << "13002000000" << "丙";
        QTest::newRow("third HE") << "13002990000" << "丙";
        QTest::newRow("after the last range") << "13003000000" << "";
    }

    void handTableBounds()
    {
        QFETCH(QString, number);
        QTemporaryDir dir;
        // Each data row rebuilds the table in a fresh temporary folder under the same connection
        // name.
        MakeHandTable(kHandConnection, dir.filePath("hand.db"),
                      {{1300000, 1300099, "甲"}, {1300100, 1300100, "乙"},
                       {1300200, 1300299, "丙"}});
        // MakeHandTable can fail only through QVERIFY inside it, so the test checks its failed
        // state and stops before the lookup.
        if (QTest::currentTestFailed())
            return;
        QTEST(CityOf(Connection(kHandConnection), number), "city");
        // Dropped before dir goes out of scope, so the connection no longer holds the file when
        // its folder is deleted.
        DropConnection(kHandConnection);
    }

    void handTableFillsEveryValue()
    {
        QTemporaryDir dir;
        MakeHandTable(kHandConnection, dir.filePath("hand.db"), {{1300000, 1300099, "甲"}});
        if (QTest::currentTestFailed())
            return;
        SegmentRecord rec;
        // 13000501234 has prefix 1300050, inside 1300000–1300099.
        QVERIFY(FindSegment(Connection(kHandConnection), "13000501234", &rec));
        QCOMPARE(rec.number, QString("13000501234"));
        QCOMPARE(rec.sec, QString("省甲"));
        QCOMPARE(rec.city, QString("甲"));
        QCOMPARE(rec.type, QString("卡甲"));
        QCOMPARE(rec.zip, QString("0甲"));
        QCOMPARE(rec.post, QString("邮甲"));
        DropConnection(kHandConnection);
    }

    // Ranges of another source may overlap or nest; every prefix inside one must still be found,
    // the innermost (latest-starting) range winning.
    void overlappingRanges_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("city");
        // Outer 1380000–1389999 contains inner 1380500–1380599. 13805500000 has prefix 1380550,
        // inside both, and gets the inner city. 13810000000 has prefix 1381000, past the inner HE,
        // so only the outer range holds it.
        QTest::newRow("outer only, before inner") << "13800000000" << "外";
        QTest::newRow("inner") << "13805500000" << "内";
        QTest::newRow("outer only, after inner") << "13810000000" << "外";
        QTest::newRow("outer HE") << "13899990000" << "外";
        // Prefix 1390000 lies past the outer HE of 1389999.
        QTest::newRow("outside") << "13900000000" << "";
    }

    void overlappingRanges()
    {
        QFETCH(QString, number);
        QTemporaryDir dir;
        MakeHandTable(kHandConnection, dir.filePath("hand.db"),
                      {{1380000, 1389999, "外"}, {1380500, 1380599, "内"}});
        if (QTest::currentTestFailed())
            return;
        QTEST(CityOf(Connection(kHandConnection), number), "city");
        DropConnection(kHandConnection);
    }

    // A new, empty SQLite file has no vinfo table, and the lookup returns an empty string instead
    // of failing the test.
    void missingTableFailsQuietly()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY2(OpenSqliteConnection(kHandConnection, dir.filePath("empty.db"), &error),
                 qPrintable(error));
        QCOMPARE(CityOf(Connection(kHandConnection), "13800138000"), QString());
        // After the drop the name no longer exists, so Connection returns an invalid handle, and a
        // lookup on it also returns an empty string.
        DropConnection(kHandConnection);
        // A connection that is not open (or no connection at all) fails the same way.
        QCOMPARE(CityOf(Connection(kHandConnection), "13800138000"), QString());
    }

    // The same connection name opened on another file, and a connection closed and opened
    // again, answer from the file they have open now.
    void followsReopenedConnections()
    {
        QTemporaryDir dir;
        MakeHandTable(kHandConnection, dir.filePath("a.db"), {{1300000, 1300099, "甲"}});
        QCOMPARE(CityOf(Connection(kHandConnection), "13000000000"), QString("甲"));

        // Opening the same name on b.db switches lookups to b.db's rows.
        MakeHandTable(kHandConnection, dir.filePath("b.db"), {{1300000, 1300099, "乙"}});
        QCOMPARE(CityOf(Connection(kHandConnection), "13000000000"), QString("乙"));

        QSqlDatabase db = Connection(kHandConnection);
        // Handles to one named connection share it, so closing this handle closes that connection,
        // and the next lookup finds nothing.
        db.close();
        QCOMPARE(CityOf(db, "13000000000"), QString());
        db.setDatabaseName(dir.filePath("a.db"));
        QVERIFY(db.open());
        QCOMPARE(CityOf(db, "13000000000"), QString("甲"));
        // The local handle is cleared first, so removeDatabase finds the connection unused.
        db = QSqlDatabase();
        DropConnection(kHandConnection);
    }

    // ---- LookupSegment on the data module's connection ----------------------------------------

    void lookupReportsFoundRecords()
    {
        // This data module lives only for this test; the next test checks that LookupSegment
        // returns nothing without one.
        TDMData dm;
        QString error;
        // The segment connection is opened by hand on the built file, under the name the data
        // module uses for it.
        QVERIFY2(OpenSqliteConnection(TDMData::SegmentConnectionName(), m_built, &error),
                 qPrintable(error));
        QList<SegmentRecord> reported;
        // Collects every record the notifier reports, to check that each found lookup reports once
        // with all its fields.
        QMetaObject::Connection c = connect(SegmentLookupNotifier::Instance(),
                                            &SegmentLookupNotifier::found, this,
                                            [&](const SegmentRecord& r) { reported << r; });

        QCOMPARE(LookupSegment("13800138000"), QString("北京"));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported[0].number, QString("13800138000"));
        QCOMPARE(reported[0].sec, QString("北京"));
        QCOMPARE(reported[0].city, QString("北京"));
        QCOMPARE(reported[0].type, QString("中国移动"));
        QCOMPARE(reported[0].zip, QString("010"));
        QCOMPARE(reported[0].post, QString(""));

        // Not found and malformed numbers return nothing and report nothing.
        QCOMPARE(LookupSegment("14000000000"), QString());
        QCOMPARE(LookupSegment("138abc"), QString());
        // Still one: the two failed lookups emitted nothing.
        QCOMPARE(reported.size(), 1);

        // Without the segment connection the lookup fails quietly.
        dm.CloseSegments();
        // After CloseSegments the lookup has no connection, so it neither returns a city nor
        // reports a record.
        QCOMPARE(LookupSegment("13800138000"), QString());
        QCOMPARE(reported.size(), 1);
        // Disconnected before reported goes out of scope, because the lambda captures it by
        // reference.
        disconnect(c);
    }

    void lookupWithoutDataModuleIsEmpty()
    {
        // Relies on the previous test's data module having been destroyed; QTest runs test
        // functions in declaration order.
        QVERIFY(!TDMData::Instance());
        QCOMPARE(LookupSegment("13800138000"), QString());
    }
};

VELMORA_TEST(TestSegmentDatabase)
#include "tst_SegmentDatabase.moc"
