#include "TestRegistry.h"

#include "core/send/NumberSet.h"

#include <QHash>
#include <QTest>
#include <random>

class TestNumberSet : public QObject {
    Q_OBJECT
private slots:
    void lengthAndLeadingZerosCount()
    {
        NumberSet set;
        QVERIFY(set.insert(u"0755"));
        QVERIFY(!set.contains(u"755"));
        QVERIFY(!set.contains(u"00755"));
        QVERIFY(set.insert(u"755"));
        QVERIFY(!set.insert(u"0755"));
        QVERIFY(set.insert(u"0755-1234567")); // not digits: held as text
        QVERIFY(set.contains(u"0755-1234567"));
        QVERIFY(set.insert(u"123456789012345678")); // too long for a key
        QVERIFY(set.contains(u"123456789012345678"));
        QVERIFY(!set.contains(u"12345678901234567"));
        QCOMPARE(set.size(), 4);
    }

    void occurrencesAreCounted()
    {
        NumberSet set;
        set.insert(u"13800138000");
        set.insert(u"13800138000");
        set.remove(u"13800138000");
        QVERIFY(set.contains(u"13800138000"));
        set.remove(u"13800138000");
        QVERIFY(!set.contains(u"13800138000"));
        set.remove(u"13800138000"); // absent: nothing happens
        QCOMPARE(set.size(), 0);
    }

    // Random inserts and removals against a plain hash: thousands of removals from a table kept
    // about half full, so gaps keep opening inside probe runs and must be closed correctly.
    void agreesWithAReferenceUnderChurn()
    {
        NumberSet set;
        QHash<QString, int> reference;
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> pick(0, 3000);
        for (int step = 0; step < 60000; ++step) {
            const QString n = QString::number(13800000000LL + pick(rng));
            if (rng() % 3 == 0) {
                set.remove(n);
                if (reference.contains(n) && --reference[n] == 0)
                    reference.remove(n);
            } else {
                QCOMPARE(set.insert(n), !reference.contains(n));
                ++reference[n];
            }
            if (step % 997 == 0) {
                for (int k = 0; k <= 3000; ++k) {
                    const QString probe = QString::number(13800000000LL + k);
                    QCOMPARE(set.contains(probe), reference.contains(probe));
                }
                QCOMPARE(set.size(), reference.size());
            }
        }
        set.clear();
        QVERIFY(!set.contains(u"13800000000"));
    }

    // A list loaded in bulk holds what inserting one number at a time would: texts that are no
    // digit key, repeats, the numbers still waiting when the loader ends. The table is large
    // enough to live in its own mapped block, and copies of it stand on their own.
    void bulkLoadingAgreesWithInsert()
    {
        NumberSet loaded, inserted;
        QStringList numbers;
        for (int i = 0; i < 300000; ++i)
            numbers << QString::number(13000000000LL + qint64(i) * 7919);
        numbers << QStringLiteral("0755-1234567") << numbers.at(5) << QStringLiteral("0755");
        loaded.reserve(numbers.size());
        {
            NumberSet::Loader loader(loaded);
            for (const QString& n : numbers)
                loader.add(n);
        }
        for (const QString& n : numbers)
            inserted.insert(n);
        QCOMPARE(loaded.size(), inserted.size());
        for (const QString& n : numbers)
            QVERIFY2(loaded.contains(n), qPrintable(n));
        QVERIFY(!loaded.contains(u"755"));
        QVERIFY(!loaded.contains(u"13000000001"));
        loaded.remove(numbers.at(5));
        QVERIFY(loaded.contains(numbers.at(5))); // it was added twice

        NumberSet copy = loaded;
        loaded.clear();
        QVERIFY(!loaded.contains(numbers.at(7)));
        QVERIFY(copy.contains(numbers.at(7)));
        copy.remove(numbers.at(7));
        QVERIFY(!copy.contains(numbers.at(7)));
        QCOMPARE(copy.size(), inserted.size() - 1);
        const NumberSet moved = std::move(copy);
        QVERIFY(moved.contains(numbers.last()));
    }
};

VELMORA_TEST(TestNumberSet)
#include "tst_NumberSet.moc"
