/*
 * Tests StopListStore on a fresh ScratchDatabase for each test. Add returns the count of numbers
 * it newly listed and leaves entries already listed as they were, and Remove returns the count it
 * actually removed. Search matches its text literally against the number or the reason, and Export
 * writes one entry a line in GBK. A failing statement gives -1 or false and leaves the table as it
 * was before the call.
 */
#include "TestRegistry.h"

#include "ScratchDatabase.h"

#include "core/base/GbkText.h"
#include "core/files/TextLines.h"
#include "core/history/StopListStore.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using testsupport::ScratchDatabase;

namespace {

// A fixed time lets AddedAt be compared as the exact text "yyyy-MM-dd hh:mm:ss".
const QDateTime kMorning(QDate(2026, 12, 1), QTime(9, 30, 0));

QStringList Numbers(const QVector<StopListEntry>& entries)
{
    QStringList n;
    for (const StopListEntry& e : entries)
        n << e.Mobile;
    return n;
}

} // namespace

class TestStopListStore : public QObject {
    Q_OBJECT
private slots:
    void addKeepsWhatIsListedAndRemoveCounts()
    {
        ScratchDatabase scratch;
        QVERIFY2(scratch.isValid(), qPrintable(scratch.error()));
        StopListStore store(scratch.db());
        QCOMPARE(store.Add({"13800138000", "13900139000"}, QStringLiteral("退订"), kMorning), 2);
        // A number already listed keeps its first reason and date.
        QCOMPARE(store.Add({"13900139000", "075512345678"}, QStringLiteral("投诉"),
                           kMorning.addDays(1)),
                 1);
        QCOMPARE(store.Count(), 3);

        QVector<StopListEntry> found;
        // The search text matches part of one number, and the 100 limits how many entries come
        // back.
        QVERIFY(store.Search(QStringLiteral("139"), 100, &found));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).Reason, QStringLiteral("退订"));
        QCOMPARE(found.at(0).AddedAt, QStringLiteral("2026-12-01 09:30:00"));

        // A number that was never listed is not counted, so the result is 1.
        QCOMPARE(store.Remove({"13900139000", "13700000000"}), 1);
        QVERIFY(store.Search(QString(), 100, &found));
        // Empty search text lists everything, ordered by number as text, so a number starting with
        // 0 comes first.
        QCOMPARE(Numbers(found), QStringList({"075512345678", "13800138000"}));
    }

    void searchTakesTheTextLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The text matches anywhere inside the number, not just at its start.
        QTest::newRow("number part") << "0013" << QStringList({"13800138000"});
        QTest::newRow("reason") << "投诉" << QStringList({"13500000000"});
        QTest::newRow("percent is no wildcard") << "100%" << QStringList({"13600000000"});
        // "_" matches only itself, and no entry contains "0_".
        QTest::newRow("underscore is no wildcard") << "0_" << QStringList();
        // Text of blanks alone is taken as no filter, and the result is ordered by number.
        QTest::newRow("blank lists all")
            << "  " << QStringList({"13500000000", "13600000000", "13800138000"});
    }
    void searchTakesTheTextLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ScratchDatabase scratch;
        QVERIFY(scratch.isValid());
        StopListStore store(scratch.db());
        QCOMPARE(store.Add({"13800138000"}, QStringLiteral("退订"), kMorning), 1);
        QCOMPARE(store.Add({"13500000000"}, QStringLiteral("投诉"), kMorning), 1);
        QCOMPARE(store.Add({"13600000000"}, QStringLiteral("100%不要"), kMorning), 1);
        QVector<StopListEntry> found;
        QVERIFY(store.Search(text, 10, &found));
        QCOMPARE(Numbers(found), expected);
    }

    void exportWritesAFileThatReadsBack()
    {
        ScratchDatabase scratch;
        QVERIFY(scratch.isValid());
        StopListStore store(scratch.db());
        // The reason holds a tab and a newline; reading back shows each turned into a blank, so
        // the entry stays on one tab-separated line.
        QCOMPARE(store.Add({"13800138000"}, QStringLiteral("回复\tT\n退订"), kMorning), 1);
        // An empty reason writes the bare number with no tab after it.
        QCOMPARE(store.Add({"075512345678"}, QString(), kMorning), 1);
        const QString path = scratch.folder() + QStringLiteral("/stop.txt");
        QString error;
        QVERIFY2(store.Export(path, &error), qPrintable(error));
        QStringList lines;
        QVERIFY(ReadTextFileLines(path, &lines));
        // One entry a line whatever the reason holds; GBK like every number list.
        QCOMPARE(lines, QStringList({"075512345678", QStringLiteral("13800138000\t回复 T 退订")}));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains(GbkBytes(QStringLiteral("退订"))));
    }

    void failuresChangeNothing()
    {
        ScratchDatabase scratch;
        QVERIFY(scratch.isValid());
        StopListStore store(scratch.db());
        QCOMPARE(store.Add({"13800138000"}, QString(), kMorning), 1);
        // A trigger that refuses one number makes the whole batch fail, and none of it stays.
        QSqlQuery q(scratch.db());
        QVERIFY(q.exec("create trigger refuse before insert on StopList when new.Mobile = "
                       "'13700000002' begin select raise(abort, 'refused'); end"));
        QString error;
        // The second number is refused, so Add returns -1 with the trigger's message, and the
        // first number is not kept either.
        QCOMPARE(store.Add({"13700000001", "13700000002", "13700000003"}, QString(), kMorning,
                           &error),
                 -1);
        QVERIFY(error.contains("refused"));
        QCOMPARE(store.Count(), 1);

        // Once the table is gone, Count gives -1 with an error, while Search and Export return
        // false.
        QVERIFY(q.exec("drop table StopList"));
        QCOMPARE(store.Count(&error), -1);
        QVERIFY(!error.isEmpty());
        QVector<StopListEntry> found;
        QVERIFY(!store.Search(QString(), 10, &found));
        QVERIFY(!store.Export(scratch.folder() + "/x.txt"));
    }
};

VELMORA_TEST(TestStopListStore)
#include "tst_StopListStore.moc"
