/*
 * Tests SendQueue, the item model that holds numbers waiting to go out, split into rows by batch
 * size. Each slot builds its own queue and fills it through AddNumbersToQueue or AppendNumbersRow.
 * It then checks the rows, what the grid reads through data and headerData, the status texts and
 * the IsInQueue lookup. A row's city comes from an injected lookup: SegmentCity, none at all, or
 * the default lookup reading a segment database written to a temporary directory. init resets the
 * shared AppState before each slot, because batch size, separator and the application directory
 * are read from it.
 */
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/files/GridExport.h"
#include "core/send/SendQueue.h"
#include "core/gateway/HttpClient.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// n distinct mobile numbers 13900000000 + first, first + 1, ...
QStringList Numbers(int n, qint64 first = 0)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QString::number(13900000000LL + first + i);
    return list;
}

// A lookup that names the segment, so each row's city shows which number it was asked for.
QString SegmentCity(const QString& number)
{
    // Every number in one seven-digit segment gets the same city. So 13900010050 and 13900010150
    // both give city-1390001, while a row starting in 1390000 gets a different city.
    return QStringLiteral("city-") + number.left(7);
}

// A segment database myid.dll in dir with three ranges of the table vinfo.
void MakeSegmentDatabase(const QString& dir)
{
    {
        QString error;
        QVERIFY2(OpenSqliteConnection("seedVinfo", dir + "myid.dll", &error), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database("seedVinfo");
        QVERIFY(ExecSql(db, "create table vinfo (ID integer primary key autoincrement, HB integer,"
                            " HE integer, Sec varchar(10), city varchar(10), Quhao integer,"
                            " Type varchar(50), theDate datetime, city_county varchar(255),"
                            " province varchar(255), zip varchar(255), post varchar(255))"));
        QSqlQuery q(db);
        q.prepare("insert into vinfo (HB, HE, Sec, city, Quhao, Type, zip, post) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?)");
        // Each list follows the insert's eight columns in order. HB and HE bound a range of
        // seven-digit segments, so the third range covers 1390002 through 1390009.
        const QList<QVariantList> rows = {
            {1390000, 1390000, QString::fromUtf8("广东"), QString::fromUtf8("深圳"), 755,
             QString::fromUtf8("中国移动"), "0755", "518000"},
            {1390001, 1390001, QString::fromUtf8("北京"), QString::fromUtf8("北京"), 10,
             QString::fromUtf8("中国移动"), "010", "100000"},
            {1390002, 1390009, QString::fromUtf8("上海"), QString::fromUtf8("上海"), 21,
             QString::fromUtf8("中国移动"), "021", "200000"},
        };
        for (const QVariantList& r : rows) {
            // Values are bound by position, so the order of each list must match the insert's
            // column list.
            for (int i = 0; i < r.size(); ++i)
                q.bindValue(i, r.at(i));
            QVERIFY(q.exec());
        }
        db.close();
    }
    // This runs after the scope has ended, when no handle to the connection is left.
    QSqlDatabase::removeDatabase("seedVinfo");
}

} // namespace

class TestSendQueue : public QObject {
    Q_OBJECT
private slots:
    // Resets the app settings so that a batch size or separator set by one slot never carries into
    // the next.
    void init() { ResetAppState(); }

    // The queue as the grid sees it: every change it makes goes through the model's signals in a
    // way the views can follow.
    void modelStaysConsistentThroughEveryChange()
    {
        SendQueue queue;
        queue.setCityLookup(SegmentCity);
        {
            // The tester checks every signal the queue emits while it lives; its scope ends before
            // the renumbering part below.
            QAbstractItemModelTester tester(
                &queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // 250 numbers at 100 per row give rows of 100, 100 and 50.
            QCOMPARE(queue.AddNumbersToQueue(Numbers(250), {100, QLatin1Char(';')}), 3);
            // A typed row after the three batches makes four rows; its city is looked up from the
            // last argument.
            queue.AppendNumbersRow({"13800138000", "13900000001"}, QLatin1Char(','),
                                   "13800138000");
            // The state column at position 1 must then show the text SatusText gives for that
            // code.
            queue.setRowResult(1, -13);
            QCOMPARE(queue.data(queue.index(1, SendQueue::ColState)).toString(),
                     SendQueue::SatusText(-13));
            // Removing the typed row leaves the three batch rows.
            queue.removeRowAt(queue.size() - 1);
            QCOMPARE(queue.rowCount(), 3);
            // Reopen and ClearAll both empty the rows, while the column count stays fixed at
            // ColumnCount.
            queue.Reopen();
            QCOMPARE(queue.rowCount(), 0);
            queue.AddNumbersToQueue(Numbers(3), {100, QLatin1Char(';')});
            queue.ClearAll();
            QCOMPARE(queue.rowCount(), 0);
            QCOMPARE(queue.columnCount(), int(SendQueue::ColumnCount));
        }
        // "分组序号" is the row's position: removing a row in the middle renumbers the rows after
        // it, and the grid is told so (the tester's check that a later row keeps its data does
        // not hold for a position column, so this part runs without it).
        queue.AddNumbersToQueue(Numbers(3), {1, QLatin1Char(';')});
        // Three rows of one number each, so each removal shifts whole rows.
        QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
        // Removing position 0 of three moves the other two up, so a single dataChanged spans
        // positions 0 and 1.
        queue.removeRowAt(0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        // Position 1 now holds the row with ID 3 but shows 2, its one-based position.
        QCOMPARE(queue.data(queue.index(1, SendQueue::ColIndex)).toString(), QStringLiteral("2"));
    }

    void batchSplitGivesRowsWithTheirOwnFirstCity()
    {
        SendQueue queue;
        queue.setCityLookup(SegmentCity);
        // 250 numbers across segments: the second row starts in a different segment (1390001).
        const QStringList numbers = Numbers(250, 9950);
        // Numbers(250, 9950) starts at 13900009950, so row 0 starts in segment 1390000. Rows 1 and
        // 2 start at 13900010050 and 13900010150, both in 1390001.
        QCOMPARE(queue.AddNumbersToQueue(numbers, {100, QLatin1Char(';')}), 3);
        QCOMPARE(queue.size(), 3);
        QCOMPARE(queue.row(0).fLength, 100);
        QCOMPARE(queue.row(1).fLength, 100);
        QCOMPARE(queue.row(2).fLength, 50);
        for (int r = 0; r < 3; ++r) {
            // IDs start at 1 in a new queue and grow by one per row.
            QCOMPARE(queue.row(r).ID, r + 1);
            // rowNumbers splits a row back into the slice it was built from.
            QCOMPARE(queue.rowNumbers(r), numbers.mid(r * 100, 100));
            QCOMPARE(queue.row(r).Content, SegmentCity(numbers.at(r * 100)));
            // New rows start at fPart 0, the unsent state.
            QCOMPARE(queue.row(r).fPart, 0);
        }
        QVERIFY(queue.row(0).Content != queue.row(1).Content);
    }

    void batchSplitCitiesFromTheSegmentDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/";
        // appDir points at the temporary directory before the data module opens, and the segment
        // database is written there as myid.dll.
        TheAppState().appDir = path;
        MakeSegmentDatabase(path);
        TDMData data;
        QVERIFY2(data.Open(), qPrintable(data.lastError()));

        SendQueue queue; // the default lookup: LookupSegment on the data module
        // 13900000000 .. 13900009999 lie in 1390000 (深圳), 13900010000.. in 1390001 (北京),
        // 13900020000.. in 1390002 (上海).
        QStringList numbers = Numbers(100, 9950) + Numbers(100, 19950) + Numbers(50, 29990);
        QCOMPARE(queue.AddNumbersToQueue(numbers, {100, QLatin1Char(';')}), 3);
        QCOMPARE(queue.row(0).Content, QString::fromUtf8("深圳"));
        QCOMPARE(queue.row(1).Content, QString::fromUtf8("北京"));
        QCOMPARE(queue.row(2).Content, QString::fromUtf8("上海"));
        // A number in no range leaves the city empty and is still queued.
        queue.AddNumbersToQueue({"13700000000"}, {100, QLatin1Char(';')});
        QCOMPARE(queue.size(), 4);
        QCOMPARE(queue.row(3).Content, QString());
    }

    void batchSplitSkipsEntriesThatCannotBeNumbers()
    {
        SendQueue queue;
        // An empty lookup leaves every city empty, so only the splitting is checked.
        queue.setCityLookup({});
        QStringList numbers = Numbers(5);
        numbers.insert(2, "123456789");     // 9 characters
        numbers.insert(4, "0755123456789"); // 13 characters
        numbers.insert(0, "0755-1234567");  // 12 characters: kept, it is not checked further
        // Of eight entries, the 9- and 13-character ones are dropped. The six that remain make two
        // rows of three.
        QCOMPARE(queue.AddNumbersToQueue(numbers, {3, QLatin1Char(',')}), 2);
        QCOMPARE(queue.row(0).mobileNumber, "0755-1234567,13900000000,13900000001");
        QCOMPARE(queue.row(1).mobileNumber, "13900000002,13900000003,13900000004");
    }

    void shortListIsOneRowJoinedBySeparator()
    {
        SendQueue queue;
        queue.setCityLookup(SegmentCity);
        queue.AddNumbersToQueue({"13800138000", "13912345678", "15555555555"},
                                {1000, QLatin1Char(';')});
        QCOMPARE(queue.size(), 1);
        // Three numbers under a batch size of 1000 make one row joined by the given separator, and
        // the city comes from the first number.
        QCOMPARE(queue.row(0).mobileNumber, "13800138000;13912345678;15555555555");
        QCOMPARE(queue.row(0).fLength, 3);
        QCOMPARE(queue.row(0).Content, SegmentCity("13800138000"));
    }

    void exactlyBatchSizeIsOneUnfilteredRow()
    {
        SendQueue queue;
        queue.setCityLookup({});
        const QStringList list = {"13800138000", "123", "15555555555"};
        // A list exactly as long as the batch size is kept as one row without the length filter,
        // so the three-character entry stays.
        QCOMPARE(queue.AddNumbersToQueue(list, {3, QLatin1Char(';')}), 1);
        QCOMPARE(queue.row(0).mobileNumber, "13800138000;123;15555555555");
        QCOMPARE(queue.row(0).fLength, 3);
    }

    void emptyListAddsNothing()
    {
        SendQueue queue;
        // An empty list returns 0 rows and leaves the ID counter at 0.
        QCOMPARE(queue.AddNumbersToQueue({}, {100, QLatin1Char(';')}), 0);
        QVERIFY(queue.isEmpty());
        QCOMPARE(queue.rowCounter(), 0);
    }

    void settingsComeFromAppState()
    {
        TheAppState().batchSize = 2;
        TheAppState().numberSeparator = QLatin1Char(',');
        SendQueue queue;
        queue.setCityLookup({});
        // With no options given, batch size and separator come from AppState. Three numbers at two
        // per row give two rows joined by commas.
        QCOMPARE(queue.AddNumbersToQueue(Numbers(3)), 2);
        QCOMPARE(queue.row(0).mobileNumber, "13900000000,13900000001");
    }

    void newRowsTakeTargetTypeAndSchedule()
    {
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue({"13800138000"}, {100, QLatin1Char(';')});
        // Target type and schedule are taken when a row is added. After the settings change, the
        // first row keeps the mobile type and no send time.
        queue.setTargetIsMobile(false);
        queue.setScheduleText("2030-05-01 08:30:00");
        queue.AddNumbersToQueue({"075512345678"}, {100, QLatin1Char(';')});
        QCOMPARE(queue.row(0).mbType, QString::fromUtf8("手机"));
        QCOMPARE(queue.row(0).sendTime, QString());
        QCOMPARE(queue.row(1).mbType, QString::fromUtf8("小灵通"));
        QCOMPARE(queue.row(1).sendTime, "2030-05-01 08:30:00");
    }

    // The numbers of two rows written one after the other must not make a third number "queued".
    void isInQueueIsExactAcrossRowBoundaries()
    {
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue({"13800138000"}, {100, QLatin1Char(';')});
        queue.AddNumbersToQueue({"13912345678"}, {100, QLatin1Char(';')});
        // Last four digits of the first row + first seven of the second.
        const QString straddling = QStringLiteral("8000") + QStringLiteral("1391234");
        QVERIFY(!queue.IsInQueue(straddling));
        QVERIFY(!queue.IsInQueue("3800138000"));  // a part of a queued number
        QVERIFY(!queue.IsInQueue("138001380001")); // longer
        QVERIFY(queue.IsInQueue("13800138000"));
        QVERIFY(queue.IsInQueue("13912345678"));
    }

    void isInQueueFollowsRemovals()
    {
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue({"13800138000", "13912345678"}, {100, QLatin1Char(';')});
        // The same number now sits in two rows, so removing one row must leave it found through
        // the other.
        queue.AddNumbersToQueue({"13800138000"}, {100, QLatin1Char(';')}); // queued twice
        queue.removeRowAt(0);
        QVERIFY(queue.IsInQueue("13800138000")); // still in the second row
        QVERIFY(!queue.IsInQueue("13912345678"));
        queue.removeRowAt(0);
        QVERIFY(!queue.IsInQueue("13800138000"));

        // A long row forgets every one of its numbers, and only those.
        const QStringList many = Numbers(25);
        queue.AddNumbersToQueue(many, {100, QLatin1Char(';')});
        // Number 20 is held by both rows, so removing the 25-number row must forget the other 24
        // and keep that one.
        queue.AddNumbersToQueue({many.at(20)}, {100, QLatin1Char(';')});
        queue.removeRowAt(0);
        for (int i = 0; i < many.size(); ++i)
            QCOMPARE(queue.IsInQueue(many.at(i)), i == 20);
    }

    void typedRowsAreCommaJoinedAndFound()
    {
        SendQueue queue;
        queue.setCityLookup(SegmentCity);
        // AppendNumbersRow takes the numbers, the separator and the number used for the city
        // lookup as separate arguments.
        queue.AppendNumbersRow({"13800138000", "13912345678"}, QLatin1Char(','), "1380013");
        QCOMPARE(queue.row(0).mobileNumber, "13800138000,13912345678");
        QCOMPARE(queue.row(0).fLength, 2);
        // The city comes from the given lookup key, not from the row's first number.
        QCOMPARE(queue.row(0).Content, SegmentCity("1380013"));
        QVERIFY(queue.IsInQueue("13912345678"));
        QCOMPARE(queue.rowNumbers(0), QStringList({"13800138000", "13912345678"}));
    }

    void clearAllResetsTheCounterReopenKeepsIt()
    {
        SendQueue queue;
        queue.setCityLookup({});
        // Five numbers at two per row give three rows with IDs 1 to 3.
        queue.AddNumbersToQueue(Numbers(5), {2, QLatin1Char(';')});
        QCOMPARE(queue.rowCounter(), 3);
        queue.Reopen();
        QVERIFY(queue.isEmpty());
        QVERIFY(!queue.IsInQueue("13900000000"));
        queue.AddNumbersToQueue(Numbers(1), {2, QLatin1Char(';')});
        // Reopen empties the rows but keeps the counter, so the next row gets ID 4.
        QCOMPARE(queue.row(0).ID, 4);
        queue.ClearAll();
        QVERIFY(queue.isEmpty());
        queue.AddNumbersToQueue(Numbers(1), {2, QLatin1Char(';')});
        // ClearAll also resets the counter, so numbering starts at 1 again.
        QCOMPARE(queue.row(0).ID, 1);
    }

    void stateTexts_data()
    {
        // Codes 0 and 1 have their own texts, and other positive codes give an empty text. Each
        // negative code gives a failure text with the code, plus a reason only for the codes
        // listed with one, so -7 and -99999 carry none.
        QTest::addColumn<int>("fPart");
        QTest::addColumn<QString>("text");
        QTest::newRow("not sent") << 0 << QString::fromUtf8("未发送");
        QTest::newRow("sent") << 1 << QString::fromUtf8("已发送");
        QTest::newRow("other positive") << 2 << QString();
        QTest::newRow("-1") << -1 << QString::fromUtf8("发送失败-1:帐号或者密码错误");
        QTest::newRow("-2") << -2 << QString::fromUtf8("发送失败-2:帐号或者密码错误");
        QTest::newRow("-4") << -4 << QString::fromUtf8("发送失败-4:发送出错");
        QTest::newRow("-5") << -5 << QString::fromUtf8("发送失败-5:帐号或者密码错误");
        QTest::newRow("-6") << -6 << QString::fromUtf8("发送失败-6:内容不能空");
        QTest::newRow("-7 has no suffix") << -7 << QString::fromUtf8("发送失败-7");
        QTest::newRow("-9") << -9 << QString::fromUtf8("发送失败-9:黑名单");
        QTest::newRow("-11") << -11
                             << QString::fromUtf8("发送失败-11:内容最后要有签名【XX】或者字数少一些");
        QTest::newRow("-12") << -12 << QString::fromUtf8("发送失败-12:帐号或者密码错误");
        QTest::newRow("-13") << -13 << QString::fromUtf8("发送失败-13:余额不足");
        QTest::newRow("-20") << -20 << QString::fromUtf8("发送失败-20:手机号码有问题");
        QTest::newRow("-22") << -22 << QString::fromUtf8("发送失败-22:定时时间超过长");
        QTest::newRow("-23") << -23 << QString::fromUtf8("发送失败-23:定时时间格式有误");
        QTest::newRow("-99999") << -99999 << QString::fromUtf8("发送失败-99999");
        QTest::newRow("no answer")
            << int(kTransportFailure) << QString::fromUtf8("发送失败-99998:网络连接失败");
    }
    void stateTexts()
    {
        QFETCH(int, fPart);
        QFETCH(QString, text);
        QCOMPARE(SendQueue::SatusText(fPart), text);
    }

    void gridShowsPositionsStatesAndTitles()
    {
        SendQueue queue;
        queue.setCityLookup(SegmentCity);
        queue.AddNumbersToQueue(Numbers(3), {1, QLatin1Char(';')});
        // Five columns, whose titles must come in exactly this order.
        QCOMPARE(queue.columnCount(), 5);
        QStringList titles;
        for (int c = 0; c < queue.columnCount(); ++c)
            titles << queue.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({QString::fromUtf8("分组序号"), QString::fromUtf8("号码摘要"),
                                      QString::fromUtf8("号码个数"), QString::fromUtf8("状态"),
                                      QString::fromUtf8("号码归属地")}));
        QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
        queue.setRowResult(1, -13);
        // One result changes one row, so exactly one dataChanged is emitted.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(queue.data(queue.index(1, SendQueue::ColState)).toString(),
                 QString::fromUtf8("发送失败-13:余额不足"));
        queue.removeRowAt(0);
        // Positions follow the rows; IDs stay.
        QCOMPARE(queue.data(queue.index(0, SendQueue::ColIndex)).toString(), "1");
        QCOMPARE(queue.row(0).ID, 2);
        // A one-number row shows that number in the numbers column and 1 as its count.
        QCOMPARE(queue.data(queue.index(1, SendQueue::ColNumbers)).toString(), "13900000002");
        QCOMPARE(queue.data(queue.index(1, SendQueue::ColCount)).toInt(), 1);

        // The export repeats the grid: five columns with the count column numeric, and rows
        // carrying the current state texts and cities.
        const GridExportData grid = queue.ToGridExport();
        QCOMPARE(grid.columns.size(), 5);
        QCOMPARE(grid.columns.at(2).kind, GridFieldKind::Numeric);
        QCOMPARE(grid.rows.size(), 2);
        QCOMPARE(grid.rows.at(0).at(3).toString(), QString::fromUtf8("发送失败-13:余额不足"));
        QCOMPARE(grid.rows.at(1).at(4).toString(), SegmentCity("13900000002"));
    }
};

VELMORA_TEST(TestSendQueue)
#include "tst_SendQueue.moc"
