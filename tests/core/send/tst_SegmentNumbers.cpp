// Generating the numbers of a segment: the unwanted digits are looked for in the counter value
// itself (not in the zeros that fill it to eleven digits), and a prefix too long for the value
// ends the generation instead of producing twelve-digit numbers.

#include "TestRegistry.h"

#include "core/send/SegmentNumbers.h"

#include <QTest>

// Registering SegmentDigits as a meta-type lets it serve as a column type in the data-driven rows
// below, since QTest::addColumn and QFETCH need it.
Q_DECLARE_METATYPE(SegmentDigits)

namespace {

// Starts from a mask with every digit allowed and switches off each listed digit, so Without({})
// leaves all entries true and Without({1}) blocks only the digit 1.
SegmentDigits Without(std::initializer_list<int> digits)
{
    SegmentDigits d;
    d.fill(true);
    for (int digit : digits)
        d[size_t(digit)] = false;
    return d;
}

// Keeps the expected numbers readable as tails: each suffix gets the prefix in front, in the given
// order.
QStringList Suffixed(const QString& prefix, const QStringList& suffixes)
{
    QStringList out;
    for (const QString& s : suffixes)
        out << prefix + s;
    return out;
}

} // namespace

class SegmentNumbersTest : public QObject {
    Q_OBJECT

private slots:
    void generation_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<SegmentDigits>("allowed");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("stoppedByLength");

        // Trace with 1 blocked: 1 and 10 to 19 contain a 1 and are dropped, 0 and 2 to 9 and 20
        // survive, which gives ten numbers.
        QTest::newRow("\"1\" unchecked, 0 to 20")
            << "1390571" << 0 << 20 << Without({1})
            << Suffixed("1390571", {"0000", "0002", "0003", "0004", "0005", "0006", "0007",
                                    "0008", "0009", "0020"})
            << false;
        // The zeros in front of 5 are filling, not digits of the value.
        QTest::newRow("\"0\" unchecked keeps the filling zeros")
            << "1390571" << 3 << 11 << Without({0})
            << Suffixed("1390571", {"0003", "0004", "0005", "0006", "0007", "0008", "0009",
                                    "0011"})
            << false;
        // From 28 to 36, every value from 30 onward contains a 3, so only 28 and 29 remain.
        QTest::newRow("default boxes leave out 3 and 4")
            << "1390571" << 28 << 36 << DefaultSegmentDigits()
            << Suffixed("1390571", {"0028", "0029"}) << false;
        // An eight-digit prefix leaves three digits. Values 995 to 999 fit, but 1000 would make a
        // twelve-digit number, so generation ends there and reports stoppedByLength.
        QTest::newRow("eight-digit prefix stops at 1000")
            << "13905710" << 995 << 9999 << Without({})
            << Suffixed("13905710", {"995", "996", "997", "998", "999"}) << true;
        // With from greater than to, no value is produced, and the step bound below becomes
        // qMax(-9, 0), which is 0.
        QTest::newRow("from after to gives nothing")
            << "1390571" << 20 << 10 << Without({}) << QStringList() << false;
        QTest::newRow("the last value of the range is included")
            << "1390571" << 9998 << 9999 << Without({})
            << Suffixed("1390571", {"9998", "9999"}) << false;
    }
    void generation()
    {
        QFETCH(QString, prefix);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(SegmentDigits, allowed);
        QFETCH(QStringList, expected);
        QFETCH(bool, stoppedByLength);

        SegmentGeneration all(prefix, from, to, allowed);
        QCOMPARE(all.All(), expected);
        QCOMPARE(all.stoppedByLength(), stoppedByLength);
        QVERIFY(all.finished());

        // Slices of one value give the same numbers as one pass.
        SegmentGeneration sliced(prefix, from, to, allowed);
        QStringList pieces;
        int steps = 0;
        // Step is given a slice of one value and appends what it makes to pieces. The loop runs
        // until Step returns false, and the bound checks that no more calls are made than there
        // are values in the range.
        while (sliced.Step(1, &pieces))
            ++steps;
        QCOMPARE(pieces, expected);
        QVERIFY(steps <= qMax(to - from + 1, 0));
    }

    void padding_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("number");
        QTest::newRow("seven digits") << "1390571" << 7 << "13905710007";
        QTest::newRow("six digits") << "139057" << 42 << "13905700042";
        // Padding fills up to eleven digits but never cuts. After an eight-digit prefix, 1000
        // yields twelve digits, which is why generation must stop first.
        QTest::newRow("too large for the width") << "13905710" << 1000 << "139057101000";
    }
    void padding()
    {
        QFETCH(QString, prefix);
        QFETCH(int, value);
        QFETCH(QString, number);
        QCOMPARE(PadSegmentSuffix(prefix, value), number);
    }
};

VELMORA_TEST(SegmentNumbersTest)
#include "tst_SegmentNumbers.moc"
