/*
 * Tests the stop list, the numbers to be left out of sending. ParseStopListText and the file and
 * sheet-column readers turn input into a StopListInput of normalised numbers, invalid entries and
 * a repeat count. StopListFilter holds listed numbers, either loaded from a StopListStore or
 * inserted one at a time, and leaves them out of plain lists, joined rows and a whole SendQueue.
 * LeaveOutJoined edits a joined row in place, and the positions it reports let LeaveOutPiecesAt
 * trim a parallel text the same way. The last test fixes the wording of the add report.
 */
#include "TestRegistry.h"

#include "ScratchDatabase.h"

#include "core/history/StopListStore.h"
#include "core/send/JoinedNumbers.h"
#include "core/send/SendQueue.h"
#include "core/send/StopList.h"

#include <QTest>

namespace {

QString Data(const char* name)
{
    // Same fixture directory as the spreadsheet import tests.
    return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromUtf8(name);
}

QueueSettings Settings(int batch)
{
    // Only batch size and separator are set; the other QueueSettings fields keep their defaults.
    QueueSettings s;
    s.batchSize = batch;
    s.numberSeparator = QLatin1Char(';');
    return s;
}

} // namespace

class TestStopList : public QObject {
    Q_OBJECT
private slots:
    void parsesTypedAndPastedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("invalid");
        QTest::addColumn<int>("repeated");
        // Comma, full-width semicolon, 、, tab and space all separate numbers.
        QTest::newRow("separators of every kind")
            << "13800138000,13900139000；13700137000、13600136000\t13500135000 13400134000"
            << QStringList({"13800138000", "13900139000", "13700137000", "13600136000",
                            "13500135000", "13400134000"})
            << QStringList() << 0;
        // The +86, 86 and 0086 prefixes are stripped and hyphens removed, so 138-0013-6000 becomes
        // 13800136000.
        QTest::newRow("country code and hyphens fall away")
            << "+8613800138000\n8613900139000\n008613700137000\n138-0013-6000"
            << QStringList({"13800138000", "13900139000", "13700137000", "13800136000"})
            << QStringList() << 0;
        // Both lines normalise to 075512345678, so the second counts as a repeat and is listed
        // once.
        QTest::newRow("PHS numbers lose their hyphen")
            << "0755-12345678\r\n075512345678"
            << QStringList({"075512345678"}) << QStringList() << 1;
        // Words around a number are skipped, the 10-digit 1380013800 and +12 are reported as
        // invalid, and the last line gives neither.
        QTest::newRow("remarks are passed over, wrong numbers reported")
            << "张三 13800138000 回复T\n1380013800\n+12\n2026-12-01"
            << QStringList({"13800138000"}) << QStringList({"1380013800", "+12"}) << 0;
        // Only blanks: no numbers and nothing invalid.
        QTest::newRow("nothing") << "  \n\n" << QStringList() << QStringList() << 0;
    }
    void parsesTypedAndPastedText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, invalid);
        QFETCH(int, repeated);
        const StopListInput input = ParseStopListText(text);
        QCOMPARE(input.numbers, numbers);
        QCOMPARE(input.invalid, invalid);
        QCOMPARE(input.repeated, repeated);
    }

    void readsFilesAndSheetColumns()
    {
        StopListInput input;
        QString error;
        // The GBK file from the import tests: 2024 and the 7-digit 1234567 are reported as
        // invalid, and three lines repeat earlier numbers.
        QVERIFY2(ReadStopListTextFile(Data("numbers-gbk.txt"), &input, &error), qPrintable(error));
        QCOMPARE(input.numbers, QStringList({"13800138000", "13912345678", "15555555555",
                                             "18612345678", "075512345678"}));
        QCOMPARE(input.invalid, QStringList({"2024", "1234567"}));
        QCOMPARE(input.repeated, 3);

        // Column F2 of the first sheet of recipients.xlsx is read through the spreadsheet reader.
        QVERIFY2(ReadStopListSheetColumn(Data("recipients.xlsx"), 0, "F2", &input, &error),
                 qPrintable(error));
        QVERIFY(input.numbers.contains("13600000000"));
        for (const QString& n : input.numbers)
            QVERIFY2(n.size() >= 10 && n.size() <= 12 && !n.contains('-'), qPrintable(n));

        // An unknown column name fails, and the error names the column.
        QVERIFY(!ReadStopListSheetColumn(Data("recipients.xlsx"), 0, "F99", &input, &error));
        QVERIFY(error.contains("F99"));
        QVERIFY(!ReadStopListTextFile(Data("no-such-file.txt"), &input, &error));
    }

    void filterLeavesListedNumbersOut()
    {
        StopListFilter filter;
        for (const char* n : {"13800138000", "075512345678", "13900139000"})
            filter.Insert(QString::fromLatin1(n));
        const QStringList numbers = {"13800138000", "13700137000", "13800138000", "075512345678",
                                     "13600136000", "1380013800"};
        qsizetype leftOut = -1;
        // Apply keeps the order of what stays and counts every occurrence left out: two copies of
        // 13800138000 plus 075512345678 make 3.
        const QStringList kept = filter.Apply(numbers, &leftOut);
        // 1380013800 is not a valid number, but it is not listed, so it is kept.
        QCOMPARE(kept, QStringList({"13700137000", "13600136000", "1380013800"}));
        QCOMPARE(leftOut, 3);

        // A row of joined numbers: empty pieces fall away, the rest keep their order; the
        // positions left out keep a second text of the same pieces in step.
        const auto listed = [&filter](QStringView n) { return filter.contains(n); };
        QString row = QStringLiteral("13800138000;13700137000;;13900139000;13600136000");
        int keptCount = -1;
        std::vector<int> at;
        // Trace: the pieces are 13800138000, 13700137000, an empty piece, 13900139000 and
        // 13600136000; positions count only non-empty pieces, so the listed ones are at 0 and 2.
        QCOMPARE(LeaveOutJoined(row, u';', &filter.numbers(), listed, &keptCount, &at), 2);
        QCOMPARE(row, QStringLiteral("13700137000;13600136000"));
        QCOMPARE(keptCount, 2);
        QCOMPARE(at, (std::vector<int>{0, 2}));
        QString record = QStringLiteral(" 13800138000;13700137000;13900139000;13600136000 ");
        QCOMPARE(LeaveOutPiecesAt(record, u';', at), 4);
        // Leaving out piece 0 also removes its leading space, while the trailing space stays with
        // the last piece.
        QCOMPARE(record, QStringLiteral("13700137000;13600136000 "));

        row = QStringLiteral("13800138000,13900139000");
        QCOMPARE(LeaveOutJoined(row, u',', &filter.numbers(), listed, &keptCount), 2);
        // When every piece is listed, the row becomes an empty string.
        QCOMPARE(row, QString());
        QCOMPARE(keptCount, 0);
        QCOMPARE(StopListExcludedMessage(2), QStringLiteral("已排除退订号码2个"));

        // A row with nothing listed is left exactly as it was, odd separators and all.
        row = QStringLiteral(";13700137000;;13600136000;");
        QCOMPARE(LeaveOutJoined(row, u';', &filter.numbers(), listed, &keptCount), 0);
        QCOMPARE(row, QStringLiteral(";13700137000;;13600136000;"));
        // keptCount still counts the two non-empty pieces although nothing was removed.
        QCOMPARE(keptCount, 2);

        // A row longer than the scan's stack room, every third number listed: the positions
        // still match the pieces.
        QStringList pieces, remaining;
        // Of 3000 pieces, every index divisible by 3 is listed, so 1000 are left out and the last
        // of them is at position 2997.
        for (int i = 0; i < 3000; ++i) {
            pieces << QString::number(15000000000LL + i);
            if (i % 3 == 0)
                filter.Insert(pieces.last());
            else
                remaining << pieces.last();
        }
        row = pieces.join(u';');
        at.clear();
        QCOMPARE(LeaveOutJoined(row, u';', &filter.numbers(), listed, &keptCount, &at), 1000);
        QCOMPARE(row, remaining.join(u';'));
        QCOMPARE(at.size(), size_t(1000));
        QCOMPARE(at.back(), 2997);
    }

    void filterLoadsFromTheStoreAndCleansTheQueue()
    {
        testsupport::ScratchDatabase scratch;
        QVERIFY2(scratch.isValid(), qPrintable(scratch.error()));
        StopListStore store(scratch.db());
        QStringList listed;
        // The listed numbers are the 1000 even offsets from 13900000000 up to 13900001998.
        for (int i = 0; i < 2000; i += 2)
            listed << QString::number(13900000000LL + i);
        // Add must report 1000 for these 1000 distinct numbers.
        QCOMPARE(store.Add(listed, QStringLiteral("退订"), QDateTime::currentDateTime()), 1000);
        StopListFilter filter;
        QVERIFY(filter.Load(store));
        QCOMPARE(filter.size(), 1000);

        SendQueue queue;
        queue.setCityLookup({});
        QStringList queued;
        for (int i = 0; i < 1500; ++i)
            queued << QString::number(13900000000LL + i);
        // 1500 numbers in batches of 500 make three rows.
        queue.AddNumbersToQueue(queued, Settings(500));
        // A row of listed numbers only, typed in with commas.
        queue.AppendNumbersRow({"13900000000", "13900000002"}, QLatin1Char(','), "1390000");
        QCOMPARE(queue.size(), 4);

        // 752 are left out: the 750 even numbers among the first 1500 plus the 2 in the comma row.
        QCOMPARE(ApplyStopListToQueue(queue, filter), 752);
        // The comma row is emptied and removed, which leaves three rows.
        QCOMPARE(queue.size(), 3);
        int total = 0;
        for (int r = 0; r < queue.size(); ++r) {
            const QStringList numbers = queue.rowNumbers(r);
            // Each row's fLength must match its remaining numbers after removal.
            QCOMPARE(queue.row(r).fLength, numbers.size());
            total += numbers.size();
            for (const QString& n : numbers)
                QVERIFY2(!filter.contains(n), qPrintable(n));
        }
        QCOMPARE(total, 750);
        // Membership lookups follow the removal: a removed even number is gone and an odd one
        // remains.
        QVERIFY(!queue.IsInQueue(u"13900000000"));
        QVERIFY(queue.IsInQueue(u"13900000001"));
    }

    void addReport()
    {
        // With nothing already listed and nothing invalid, only the added count appears.
        QCOMPARE(StopListAddReport(3, 0, {}), QStringLiteral("添加了3个号码"));
        // All six invalid items are counted, but only the first five are quoted, followed by an
        // ellipsis.
        QCOMPARE(StopListAddReport(0, 2, {"1", "2", "3", "4", "5", "6"}),
                 QStringLiteral("添加了0个号码，2个已在名单中，6项不是号码：1、2、3、4、5…"));
    }
};

VELMORA_TEST(TestStopList)
#include "tst_StopList.moc"
