/*
 * Exercises typed number entry into a SendQueue: the key filter, SubmitTypedEntry for the Add
 * action, and TypedEntryChanged for text that changes as the user types. Both take the text, the
 * server's number separator, the queue and a dialog sink, and a true return means the entry was
 * taken and the edit can be cleared. Accepted text becomes one queue row: its numbers are joined
 * with commas and its city comes from the queue's lookup. Refused text leaves the queue empty and
 * is reported through ScriptedDialogs, whose recorded warnings the tests inspect.
 */
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "core/base/AppState.h"
#include "core/send/SendQueue.h"
#include "core/send/TypedEntry.h"

#include <QTest>

class TestTypedEntry : public QObject {
    Q_OBJECT
    std::unique_ptr<SendQueue> m_queue;
    ScriptedDialogs m_dialogs;

    // Prefixes the lookup key, so a test can see from Content which key the queue looked up.
    QString City(const QString& key) { return QStringLiteral("city:") + key; }

private slots:
    void init()
    {
        ResetAppState();
        m_queue = std::make_unique<SendQueue>();
        m_queue->setCityLookup([this](const QString& key) { return City(key); });
        // Discards warnings recorded by the previous test.
        m_dialogs = ScriptedDialogs();
    }

    void keyFilter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0") << int('0') << true;
        QTest::newRow("9") << int('9') << true;
        // 8 is backspace and 22 the Ctrl+V control code, so deleting and pasting pass the filter
        // while Ctrl+C (3) does not.
        QTest::newRow("backspace") << 8 << true;
        QTest::newRow("Ctrl+V") << 22 << true;
        QTest::newRow("semicolon") << int(';') << false;
        QTest::newRow("comma") << int(',') << false;
        QTest::newRow("letter") << int('a') << false;
        QTest::newRow("hyphen") << int('-') << false;
        QTest::newRow("Ctrl+C") << 3 << false;
    }
    void keyFilter()
    {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        QCOMPARE(TypedEntryAcceptsKey(key), accepted);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("message"); // empty: no message at all
        // Whitespace alone is refused without any warning.
        QTest::newRow("empty") << "   " << ";" << "";
        QTest::newRow("too short") << "138001" << ";" << QString::fromUtf8("请输入正确手机号码!");
        QTest::newRow("PHS with hyphen") << "0755-12345678" << ";"
                                         << QString::fromUtf8("非数字字符!");
        // The blank after the separator counts as a non-digit character.
        QTest::newRow("blank between numbers") << "13800138000; 13912345678" << ";"
                                               << QString::fromUtf8("非数字字符!");
        // With '|' as separator the comma is not a split point, so here it counts as a non-digit,
        // whereas with ';' it is accepted, as the row tests below show.
        QTest::newRow("comma is another separator's") << "13800138000,13912345678" << "|"
                                                      << QString::fromUtf8("非数字字符!");
        QTest::newRow("first digit neither 1 nor 0") << "23800138000" << ";" << "";
        // Ten digits is the wrong length for a mobile, so no item survives and the text is
        // refused.
        QTest::newRow("no item fits") << "1380013800" << ";" << QString::fromUtf8("号码有误!");
        QTest::newRow("PHS of 10 digits") << "0755123456" << ";" << QString::fromUtf8("号码有误!");
    }
    void refusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QString, message);
        QVERIFY(!SubmitTypedEntry(text, separator.at(0), *m_queue, m_dialogs));
        QVERIFY(m_queue->isEmpty());
        if (message.isEmpty()) {
            QVERIFY(m_dialogs.warns.isEmpty());
        } else {
            QCOMPARE(m_dialogs.warnTexts(), QStringList{message});
            QCOMPARE(m_dialogs.warns.first().withCancel, false);
            QCOMPARE(m_dialogs.warns.first().caption, QStringLiteral("Velmora"));
        }
    }

    void twoNumbersWithServerSeparatorBecomeOneCommaRow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::newRow("; with ;") << "13800138000;13912345678" << ";";
        QTest::newRow(", with ;") << "13800138000,13912345678" << ";";
        QTest::newRow("; with ,") << "13800138000;13912345678" << ",";
    }
    void twoNumbersWithServerSeparatorBecomeOneCommaRow()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QVERIFY(SubmitTypedEntry(text, separator.at(0), *m_queue, m_dialogs));
        QCOMPARE(m_queue->size(), 1);
        QCOMPARE(m_queue->row(0).mobileNumber, "13800138000,13912345678");
        QCOMPARE(m_queue->row(0).fLength, 2);
        // The lookup key is the first seven digits of the first number.
        QCOMPARE(m_queue->row(0).Content, City("1380013"));
        QCOMPARE(m_queue->row(0).sendTime, QString());
        QVERIFY(m_dialogs.warns.isEmpty());
    }

    void itemsThatDoNotFitAreSkipped()
    {
        // The seven-digit items are dropped, while the 11-digit mobile and the 12- and 11-digit
        // numbers beginning with 0 remain, in typed order.
        QVERIFY(SubmitTypedEntry("13800138000;1391234;075512345678;07551234567;0755123", ';',
                                 *m_queue, m_dialogs));
        QCOMPARE(m_queue->row(0).mobileNumber, "13800138000,075512345678,07551234567");
        QCOMPARE(m_queue->row(0).fLength, 3);
    }

    void longListIsNeverSplitByBatchSize()
    {
        // Even with a batch size of 2, the five numbers stay in one row.
        TheAppState().batchSize = 2;
        QStringList numbers;
        for (int i = 0; i < 5; ++i)
            numbers << QString::number(13800138000LL + i);
        QVERIFY(SubmitTypedEntry(numbers.join(';'), ';', *m_queue, m_dialogs));
        QCOMPARE(m_queue->size(), 1);
        QCOMPARE(m_queue->row(0).fLength, 5);
    }

    void typedEntryDoesNotTestDuplicates()
    {
        QVERIFY(SubmitTypedEntry("13800138000", ';', *m_queue, m_dialogs));
        QVERIFY(SubmitTypedEntry("13800138000", ';', *m_queue, m_dialogs));
        QCOMPARE(m_queue->size(), 2);
    }

    // Typing character by character: nothing happens until the number is complete.
    void typingQueuesCompleteNumbersAtOnce_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("mobile, 11th digit") << "13800138000";
        QTest::newRow("PHS, 12th digit") << "075512345678";
    }
    void typingQueuesCompleteNumbersAtOnce()
    {
        QFETCH(QString, number);
        // Each proper prefix is neither queued nor accepted.
        for (int n = 1; n < number.size(); ++n) {
            QVERIFY(!TypedEntryChanged(number.left(n), ';', *m_queue, m_dialogs));
            QVERIFY(m_queue->isEmpty());
        }
        QVERIFY(TypedEntryChanged(number, ';', *m_queue, m_dialogs)); // clear the edit
        QCOMPARE(m_queue->size(), 1);
        QCOMPARE(m_queue->row(0).mobileNumber, number);
        QVERIFY(m_dialogs.warns.isEmpty());
    }

    void elevenDigitPhsWaitsForAdd()
    {
        // An 11-digit number beginning with 0 is not queued while typing, yet the Add action
        // accepts it.
        QVERIFY(!TypedEntryChanged("07551234567", ';', *m_queue, m_dialogs));
        QVERIFY(m_queue->isEmpty());
        QVERIFY(SubmitTypedEntry("07551234567", ';', *m_queue, m_dialogs));
        QCOMPARE(m_queue->size(), 1);
    }

    void textNotStartingANumberIsClearedSilently()
    {
        // Text that cannot begin a number, and a complete number beginning with 2, return true so
        // the edit is cleared, but nothing is queued or warned; empty text returns false.
        QVERIFY(TypedEntryChanged("5", ';', *m_queue, m_dialogs));
        QVERIFY(TypedEntryChanged("23800138000", ';', *m_queue, m_dialogs));
        QVERIFY(!TypedEntryChanged("", ';', *m_queue, m_dialogs));
        QVERIFY(m_queue->isEmpty());
        QVERIFY(m_dialogs.warns.isEmpty());
    }
};

VELMORA_TEST(TestTypedEntry)
#include "tst_TypedEntry.moc"
