// The history list in pages of 30 (newest first, every way of reaching a page giving the same
// rows), the date range of whole days, deleting a record, and the numbers of a batch.

#include "TestRegistry.h"

#include "HistoryDb.h"

#include "core/history/SendedMsgPages.h"

#include <QDateTime>
#include <QTest>

#include <algorithm>
#include <memory>

using testsupport::HistoryDb;

namespace {

// Keeps each row's ID in page order.
QVector<qint64> Ids(const QVector<SendedRow>& rows)
{
    QVector<qint64> ids;
    for (const SendedRow& r : rows)
        ids << r.ID;
    return ids;
}

} // namespace

class SendedMsgPagesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<HistoryDb>(); }
    void cleanup() { m_db.reset(); }

    void sixtyOneRecordsMakeThreePages();
    void everyWayToAPageGivesTheSameRows();
    void fullLastPageIsTheEnd();
    void reloadShowsPageOneAgain();
    void allSumIsNumbersTimesParts();
    void dateRangeCoversExactlyTheChosenDays();
    void emptyListStaysOnPageOne();
    void deletingTheOnlyRowOfAPageLeavesItEmpty();
    void batchNumbers_data();
    void batchNumbers();
    void numbersForSeparator_data();
    void numbersForSeparator();

private:
    // 61 batches, three to a minute (so SendTime ties are ordered by ID), oldest first.
    void AddSixtyOne()
    {
        // Because i / 3 steps once every three batches, times advance a minute per three rows.
        // Content numbers the batches 1 to 61 in the order they were recorded.
        const QDateTime base(QDate(2011, 10, 1), QTime(8, 0));
        for (int i = 0; i < 61; ++i) {
            QVERIFY(HistoryDb::AddSended(
                base.addSecs(60 * (i / 3)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                QStringLiteral("13800138000"), 1, 1, QStringLiteral("第%1条").arg(i + 1)));
        }
    }

    std::unique_ptr<HistoryDb> m_db;
};

void SendedMsgPagesTest::sixtyOneRecordsMakeThreePages()
{
    // 61 rows at 30 a page split into 30, 30 and 1, which makes 3 pages.
    AddSixtyOne();
    SendedMsgPages pages(HistoryDb::db());
    QString error;
    QVERIFY2(pages.Load(std::nullopt, &error), qPrintable(error));
    QCOMPARE(pages.rowCount(), 61);
    QCOMPARE(pages.pageCount(), 3);
    QCOMPARE(pages.currentPage(), 1);
    QCOMPARE(pages.page().size(), 30);
    // Newest first: the last batch recorded opens the list.
    QCOMPARE(pages.page().first().Content, QStringLiteral("第61条"));

    // Stepping back from page 1 returns true and stays on page 1; the same holds for stepping
    // forward from the last page.
    QVERIFY(pages.PreviousPage());
    QCOMPARE(pages.currentPage(), 1);
    QCOMPARE(pages.page().first().Content, QStringLiteral("第61条"));

    QVERIFY(pages.NextPage());
    QVERIFY(pages.NextPage());
    QCOMPARE(pages.currentPage(), 3);
    QCOMPARE(pages.page().size(), 1);
    QCOMPARE(pages.page().first().Content, QStringLiteral("第1条"));

    QVERIFY(pages.NextPage());
    QCOMPARE(pages.currentPage(), 3);
    QCOMPARE(pages.page().size(), 1);
    QCOMPARE(pages.page().first().Content, QStringLiteral("第1条"));
}

void SendedMsgPagesTest::everyWayToAPageGivesTheSameRows()
{
    AddSixtyOne();
    // Ids were given in recording order and times tie in threes: newest first is ID 61..1.
    QVector<qint64> expected;
    for (qint64 id = 61; id >= 1; --id)
        expected << id;

    SendedMsgPages pages(HistoryDb::db());
    QVERIFY(pages.Load(std::nullopt));
    // Joining pages 1 to 3 in order must give all 61 IDs exactly once, with none repeated or
    // skipped across page edges even where times tie.
    QVector<qint64> forward = Ids(pages.page());
    QVERIFY(pages.NextPage());
    forward += Ids(pages.page());
    QVERIFY(pages.NextPage());
    forward += Ids(pages.page());
    QCOMPARE(forward, expected);
    // The end is found without counting the list.
    QVERIFY(pages.NextPage());
    QCOMPARE(pages.currentPage(), 3);
    QCOMPARE(Ids(pages.page()), QVector<qint64>{1});

    // Back from the last page, and each page reached directly by its position.
    QVERIFY(pages.PreviousPage());
    // Page 2 is positions 30 to 59 of the expected list, IDs 31 down to 2.
    QCOMPARE(Ids(pages.page()), expected.mid(30, 30));
    QVERIFY(pages.PreviousPage());
    QCOMPARE(Ids(pages.page()), expected.mid(0, 30));
    // Reaching pages by number, last page first, must give the same slices as stepping did.
    for (int n : {3, 2, 1}) {
        QVERIFY(pages.ShowPage(n));
        QCOMPARE(Ids(pages.page()), expected.mid((n - 1) * 30, 30));
    }
}

void SendedMsgPagesTest::fullLastPageIsTheEnd()
{
    // Sixty rows, one for each second of one minute, fill exactly two pages, with IDs rising
    // alongside the times.
    for (int i = 0; i < 60; ++i)
        QVERIFY(HistoryDb::AddSended(QStringLiteral("2011-10-01 08:00:%1").arg(i, 2, 10, QChar('0')),
                                     QStringLiteral("1"), 1));
    SendedMsgPages pages(HistoryDb::db());
    QVERIFY(pages.Load(std::nullopt));
    // The second NextPage finds nothing beyond page 2 and stays there, and the oldest row, ID 1,
    // closes that page.
    QVERIFY(pages.NextPage());
    QVERIFY(pages.NextPage());
    QCOMPARE(pages.currentPage(), 2);
    QCOMPARE(pages.page().size(), 30);
    QCOMPARE(pages.page().last().ID, qint64(1));
    QCOMPARE(pages.pageCount(), 2);
}

void SendedMsgPagesTest::reloadShowsPageOneAgain()
{
    AddSixtyOne();
    SendedMsgPages pages(HistoryDb::db());
    QVERIFY(pages.Load(std::nullopt));
    QVERIFY(pages.NextPage());
    QVERIFY(pages.NextPage());
    QCOMPARE(pages.currentPage(), 3);
    // Loading again with the current range goes back to page 1, and page 2 then starts at the 31st
    // batch again.
    QVERIFY(pages.Load(pages.range()));
    QCOMPARE(pages.currentPage(), 1);
    QCOMPARE(pages.page().first().Content, QStringLiteral("第61条"));
    QVERIFY(pages.NextPage());
    QCOMPARE(pages.currentPage(), 2);
    QCOMPARE(pages.page().first().Content, QStringLiteral("第31条"));
}

void SendedMsgPagesTest::allSumIsNumbersTimesParts()
{
    // 120 numbers sent in 2 parts give AllSum = 120 × 2 = 240.
    QVERIFY(HistoryDb::AddSended(QStringLiteral("2011-10-01 08:00:00"),
                                 QStringLiteral("13800138000"), 120, 2));
    SendedMsgPages pages(HistoryDb::db());
    QVERIFY(pages.Load(std::nullopt));
    QCOMPARE(pages.page().size(), 1);
    QCOMPARE(pages.page().first().SendFlag, 120);
    QCOMPARE(pages.page().first().AllCount, 2);
    QCOMPARE(pages.page().first().AllSum, qint64(240));
}

void SendedMsgPagesTest::dateRangeCoversExactlyTheChosenDays()
{
    // Recorded out of time order: a range lists its rows in the order they were recorded.
    const QStringList times = {
        QStringLiteral("2011-10-05 23:59:59"), QStringLiteral("2011-09-30 23:59:59"),
        QStringLiteral("2011-10-01 00:00:00"), QStringLiteral("2011-10-06 00:00:00"),
        QStringLiteral("2011-10-07 12:00:00"), QStringLiteral("2011-10-03 10:00:00"),
    };
    for (const QString& t : times)
        QVERIFY(HistoryDb::AddSended(t, QStringLiteral("13800138000"), 1, 1, t));

    SendedMsgPages pages(HistoryDb::db());
    // The rows a second before the range and exactly at midnight after it are left out. The three
    // rows that match are expected oldest first, the reverse of the unfiltered list.
    QVERIFY(pages.Load(SendDateRange{QDate(2011, 10, 1), QDate(2011, 10, 5)}));
    QStringList listed;
    for (const SendedRow& r : pages.page())
        listed << r.SendTime;
    QCOMPARE(listed, QStringList({QStringLiteral("2011-10-01 00:00:00"),
                                  QStringLiteral("2011-10-03 10:00:00"),
                                  QStringLiteral("2011-10-05 23:59:59")}));
    QCOMPARE(pages.pageCount(), 1);

    // A single day is that day only.
    QVERIFY(pages.Load(SendDateRange{QDate(2011, 10, 6), QDate(2011, 10, 6)}));
    QCOMPARE(pages.rowCount(), 1);
    QCOMPARE(pages.page().first().SendTime, QStringLiteral("2011-10-06 00:00:00"));
}

void SendedMsgPagesTest::emptyListStaysOnPageOne()
{
    // An empty list has 0 pages yet stays on page 1, and stepping either way still succeeds.
    SendedMsgPages pages(HistoryDb::db());
    QVERIFY(pages.Load(std::nullopt));
    QCOMPARE(pages.pageCount(), 0);
    QVERIFY(pages.NextPage());
    QVERIFY(pages.PreviousPage());
    QCOMPARE(pages.currentPage(), 1);
    QVERIFY(pages.page().isEmpty());
}

void SendedMsgPagesTest::deletingTheOnlyRowOfAPageLeavesItEmpty()
{
    AddSixtyOne();
    SendedMsgPages pages(HistoryDb::db());
    QVERIFY(pages.Load(std::nullopt));
    QVERIFY(pages.ShowPage(3));
    const qint64 id = pages.page().first().ID;
    // Deleting the only row of page 3 empties that page, but pageCount stays 3 until the next Load
    // counts the 60 remaining rows as 2 pages.
    QVERIFY(pages.DeleteRecord(id));
    QVERIFY(pages.page().isEmpty());
    QCOMPARE(pages.pageCount(), 3);
    // Find confirms the row is gone from the table, not only from the page.
    QVERIFY(!SendedMsgPages::Find(HistoryDb::db(), id));

    QVERIFY(pages.Load(std::nullopt));
    QCOMPARE(pages.pageCount(), 2);
}

void SendedMsgPagesTest::batchNumbers_data()
{
    QTest::addColumn<QString>("mobileNumber");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("comma") << QStringLiteral("13800138000,13900139000")
                           << QStringList{"13800138000", "13900139000"};
    // With no comma in the text, ";" splits instead.
    QTest::newRow("semicolon") << QStringLiteral("13800138000;13900139000;")
                               << QStringList{"13800138000", "13900139000"};
    // With both, only "," splits: the ";" stays inside the listed number.
    QTest::newRow("both") << QStringLiteral("13800138000;13700137000,13900139000")
                          << QStringList{"13800138000;13700137000", "13900139000"};
    // Empty pieces from leading, doubled or trailing separators are dropped.
    QTest::newRow("empty pieces") << QStringLiteral(",13800138000,,") << QStringList{"13800138000"};
    QTest::newRow("single") << QStringLiteral("13800138000") << QStringList{"13800138000"};
}

void SendedMsgPagesTest::batchNumbers()
{
    QFETCH(QString, mobileNumber);
    QFETCH(QStringList, numbers);
    QCOMPARE(BatchNumbers(mobileNumber), numbers);
}

void SendedMsgPagesTest::numbersForSeparator_data()
{
    QTest::addColumn<QString>("mobileNumber");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("converted");
    // Both ";" and "," are replaced by the chosen separator.
    QTest::newRow("; to ,") << "13800138000;13900139000" << "," << "13800138000,13900139000";
    QTest::newRow(", to ;") << "13800138000,13900139000" << ";" << "13800138000;13900139000";
    QTest::newRow("both to ,") << "1;2,3" << "," << "1,2,3";
    QTest::newRow("both to blank") << "1;2,3" << " " << "1 2 3";
}

void SendedMsgPagesTest::numbersForSeparator()
{
    QFETCH(QString, mobileNumber);
    QFETCH(QString, separator);
    QFETCH(QString, converted);
    // Only the first character of the separator column is passed.
    QCOMPARE(NumbersForSeparator(mobileNumber, separator.at(0)), converted);
}

VELMORA_TEST(SendedMsgPagesTest)
#include "tst_SendedMsgPages.moc"
