// The repeat check of SendedMsgStore: whole values compared exactly, candidates found through
// the index of the numbers' head.

#include "TestRegistry.h"

#include "HistoryDb.h"

#include "core/history/SendedMsgStore.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using testsupport::HistoryDb;

namespace {

// A request's number text: count numbers from first, joined by ';'.
QString Joined(int count, qint64 first = 13800000000LL)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(first + i);
    return numbers.join(QLatin1Char(';'));
}

const QString kText = QStringLiteral("会员日，全场八折");

} // namespace

class SendedMsgStoreTest : public QObject {
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<HistoryDb>(); }
    void cleanup() { m_db.reset(); }

    void countEarlier_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("earlier");
        // History (see countEarlier): Joined(100) twice with kText, Joined(100) with another
        // text, and a text that starts like Joined(100) but goes on.
        QTest::newRow("recorded twice") << Joined(100) << kText << 2;
        QTest::newRow("other text") << Joined(100) << QStringLiteral("别的短信") << 1;
        QTest::newRow("same head, longer") << Joined(100) + QStringLiteral(";13900000000") << kText
                                           << 1;
        QTest::newRow("same head, shorter") << Joined(99) << kText << 0;
        QTest::newRow("head only") << Joined(100).left(64) << kText << 0;
        QTest::newRow("a blank more") << Joined(100) + QLatin1Char(' ') << kText << 0;
        QTest::newRow("short text") << QStringLiteral("13800000000") << kText << 1;
        QTest::newRow("never sent") << Joined(100, 15000000000LL) << kText << 0;
    }

    void countEarlier()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, content);
        QFETCH(int, earlier);
        const QString at = QStringLiteral("2026-03-01 10:00:00");
        QVERIFY(HistoryDb::AddSended(at, Joined(100), 100, 1, kText));
        QVERIFY(HistoryDb::AddSended(at, Joined(100), 100, 1, kText));
        QVERIFY(HistoryDb::AddSended(at, Joined(100), 100, 1, QStringLiteral("别的短信")));
        QVERIFY(HistoryDb::AddSended(at, Joined(100) + QStringLiteral(";13900000000"), 101, 1,
                                     kText));
        QVERIFY(HistoryDb::AddSended(at, QStringLiteral("13800000000"), 1, 1, kText));

        SendedMsgStore store(HistoryDb::db());
        QString error;
        QCOMPARE(store.CountEarlier(numbers, content, &error), earlier);
        QVERIFY(error.isEmpty());
    }

    // The lookup goes through the head index, not through the whole history.
    void repeatQueryUsesTheHeadIndex()
    {
        QSqlQuery q(HistoryDb::db());
        QVERIFY(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + SendedMsgStore::kRepeatQuery));
        for (int i = 0; i < 3; ++i)
            q.bindValue(i, Joined(3));
        QVERIFY(q.exec());
        QString plan;
        while (q.next())
            plan += q.value(3).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX SendedMsg_MobileHead")),
                 qPrintable(plan));
    }

private:
    std::unique_ptr<HistoryDb> m_db;
};

VELMORA_TEST(SendedMsgStoreTest)
#include "tst_SendedMsgStore.moc"
