// Messages per day and per month: the product SendFlag x AllCount summed per period, newest
// period first (months in calendar order), date ranges of whole days, and the total.

#include "TestRegistry.h"

#include "HistoryDb.h"

#include "core/history/RecvMsgStore.h"
#include "core/history/SendStatistics.h"

#include <QTest>

#include <memory>

using testsupport::HistoryDb;

namespace {

// Each period's label, in the order returned.
QStringList Labels(const QVector<PeriodCount>& rows)
{
    QStringList out;
    for (const PeriodCount& r : rows)
        out << r.senddate;
    return out;
}

// Kept as doubles to match the type that TotalCount returns.
QList<double> Counts(const QVector<PeriodCount>& rows)
{
    QList<double> out;
    for (const PeriodCount& r : rows)
        out << r.sendCount;
    return out;
}

} // namespace

class SendStatisticsTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets its own empty history database, so every table is empty until the test
    // inserts into it.
    void init() { m_db = std::make_unique<HistoryDb>(); }
    void cleanup() { m_db.reset(); }

    void dailySumsNumbersTimesParts();
    void dailyRangeIsExactlyTheChosenDays();
    void monthsComeNewestFirstInCalendarOrder();
    void monthlyRange();
    void emptyTableGivesNoRows();
    void receivedMessagesListWhatTheTableHolds();

private:
    std::unique_ptr<HistoryDb> m_db;
};

void SendStatisticsTest::dailySumsNumbersTimesParts()
{
    // The third argument is the count of numbers and the fourth the count of parts. The middle day
    // sums to 3 × 2 + 5 × 1 = 11, the earlier day to 1 × 4 = 4 and the later day to 2 × 1 = 2, for
    // a total of 17.
    QVERIFY(HistoryDb::AddSended("2011-10-25 09:00:00", "1,2,3", 3, 2));
    QVERIFY(HistoryDb::AddSended("2011-10-25 17:30:00", "1,2,3,4,5", 5, 1));
    // One row a second before midnight and one exactly at midnight check that each lands on its
    // own side of the day boundary.
    QVERIFY(HistoryDb::AddSended("2011-10-24 23:59:59", "1", 1, 4));
    QVERIFY(HistoryDb::AddSended("2011-10-26 00:00:00", "1,2", 2, 1));
    QString error;
    // With no range, every row in the table is counted.
    const auto rows = SendStatistics(HistoryDb::db(), StatisticsPeriod::Day, std::nullopt, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The day label is the date part with its blank.
    QCOMPARE(Labels(rows), QStringList({"2011-10-26 ", "2011-10-25 ", "2011-10-24 "}));
    QCOMPARE(Counts(rows), QList<double>({2, 11, 4}));
    QCOMPARE(TotalCount(rows), 17.0);
}

void SendStatisticsTest::dailyRangeIsExactlyTheChosenDays()
{
    // Each row here counts 1, as the two-row day totalling 2 shows. The rows sit a second outside
    // and exactly on the day bounds.
    for (const char* t : {"2011-09-30 23:59:59", "2011-10-01 00:00:00", "2011-10-01 23:59:59",
                          "2011-10-02 00:00:00", "2011-10-05 12:00:00", "2011-10-06 08:00:00"})
        QVERIFY(HistoryDb::AddSended(QString::fromLatin1(t), "1", 1));
    // A range from a day to the same day takes both of that day's rows and neither neighbour.
    auto rows = SendStatistics(HistoryDb::db(), StatisticsPeriod::Day,
                               SendDateRange{QDate(2011, 10, 1), QDate(2011, 10, 1)});
    QCOMPARE(Labels(rows), QStringList({"2011-10-01 "}));
    QCOMPARE(Counts(rows), QList<double>({2}));

    // Over five days only the days that have rows get a label, and the row on the sixth day is
    // left out, so the total is 2 + 1 + 1 = 4.
    rows = SendStatistics(HistoryDb::db(), StatisticsPeriod::Day,
                          SendDateRange{QDate(2011, 10, 1), QDate(2011, 10, 5)});
    QCOMPARE(Labels(rows), QStringList({"2011-10-05 ", "2011-10-02 ", "2011-10-01 "}));
    // The footer of a filtered list sums what is listed.
    QCOMPARE(TotalCount(rows), 4.0);
}

void SendStatisticsTest::monthsComeNewestFirstInCalendarOrder()
{
    // Month labels carry no leading zero, yet month 12 comes before 10 and 9 before 1, so months
    // are ordered by number and not as text. The tenth month sums 2 × 1 + 1 × 1 = 3.
    QVERIFY(HistoryDb::AddSended("2011-09-30 10:00:00", "1", 1, 2));
    QVERIFY(HistoryDb::AddSended("2011-10-01 10:00:00", "1,2", 2, 1));
    QVERIFY(HistoryDb::AddSended("2011-10-31 10:00:00", "1", 1, 1));
    QVERIFY(HistoryDb::AddSended("2011-12-01 10:00:00", "1", 1, 1));
    QVERIFY(HistoryDb::AddSended("2011-01-15 10:00:00", "1", 1, 1));
    // The last second of one year is grouped apart from the next year's months.
    QVERIFY(HistoryDb::AddSended("2010-12-31 23:59:59", "1", 1, 1));
    const auto rows = SendStatistics(HistoryDb::db(), StatisticsPeriod::Month, std::nullopt);
    QCOMPARE(Labels(rows),
             QStringList({"2011-12", "2011-10", "2011-9", "2011-1", "2010-12"}));
    QCOMPARE(Counts(rows), QList<double>({1, 3, 2, 1, 1}));
}

void SendStatisticsTest::monthlyRange()
{
    QVERIFY(HistoryDb::AddSended("2011-09-30 10:00:00", "1", 1));
    QVERIFY(HistoryDb::AddSended("2011-10-01 10:00:00", "1", 1));
    QVERIFY(HistoryDb::AddSended("2011-10-20 10:00:00", "1", 1));
    QVERIFY(HistoryDb::AddSended("2011-10-21 10:00:00", "1", 1));
    // The range ends partway through a month, so that month counts its first and twentieth days
    // but not the twenty-first. The earlier month counts only its last day, which falls inside the
    // range.
    const auto rows = SendStatistics(HistoryDb::db(), StatisticsPeriod::Month,
                                     SendDateRange{QDate(2011, 9, 30), QDate(2011, 10, 20)});
    QCOMPARE(Labels(rows), QStringList({"2011-10", "2011-9"}));
    QCOMPARE(Counts(rows), QList<double>({2, 1}));
}

void SendStatisticsTest::emptyTableGivesNoRows()
{
    // An empty table gives no rows for either period and leaves error empty, so having no data is
    // not a failure.
    QString error;
    QVERIFY(SendStatistics(HistoryDb::db(), StatisticsPeriod::Day, std::nullopt, &error)
                .isEmpty());
    QVERIFY(SendStatistics(HistoryDb::db(), StatisticsPeriod::Month, std::nullopt, &error)
                .isEmpty());
    QVERIFY(error.isEmpty());
}

void SendStatisticsTest::receivedMessagesListWhatTheTableHolds()
{
    // The range covers two days: it takes the row on its first day and leaves out the one two days
    // later.
    QVERIFY(ReceivedMessages(HistoryDb::db(), std::nullopt).isEmpty());
    QSqlQuery q(HistoryDb::db());
    QVERIFY(q.exec("insert into RecvMsg (RecvTime, MobileNumber, Content) values "
                   "('2011-10-01 08:00:00', '13800138000', '收到'), "
                   "('2011-10-03 08:00:00', '13900139000', '好的')"));
    QCOMPARE(ReceivedMessages(HistoryDb::db(), std::nullopt).size(), 2);
    const auto day = ReceivedMessages(HistoryDb::db(),
                                      SendDateRange{QDate(2011, 10, 1), QDate(2011, 10, 2)});
    QCOMPARE(day.size(), 1);
    QCOMPARE(day.first().Content, QStringLiteral("收到"));
}

VELMORA_TEST(SendStatisticsTest)
#include "tst_SendStatistics.moc"
