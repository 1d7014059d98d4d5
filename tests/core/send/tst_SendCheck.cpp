/*
 * Exercises the check made before sending. One part builds the sending-hours question from an ini
 * file and a fixed clock, answers it through scripted dialogs, and verifies both the wording and
 * the choice to go on. Another summarises a queue or a list of personalised items into rows,
 * numbers, repeats, stop-listed and invalid counts, parts and the billed total, and then renders
 * that summary as text. It also removes repeated numbers and recomputes the summary. Finally it
 * checks that switching the check off is written to the config and read back.
 */
#include "TestRegistry.h"

#include "ScriptedDialogs.h"

#include "core/base/Clock.h"
#include "core/base/ConfigIni.h"
#include "core/send/SendCheck.h"
#include "core/send/SendHours.h"
#include "core/send/SendQueue.h"
#include "core/send/StopList.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// With these limits a text of up to 70 characters is one message, and a longer one is split into
// 67-character parts. For example, 74 characters gives ceil(74/67) = 2 parts, and 83 characters
// also gives 2.
MessageLimits Limits()
{
    MessageLimits l;
    l.maxMessageChars = 300;
    l.singleMessageChars = 70;
    l.partChars = 67;
    return l;
}

} // namespace

class TestSendCheck : public QObject {
    Q_OBJECT
private slots:
    void hoursQuestion_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QDateTime>("schedule");
        QTest::addColumn<QString>("question"); // empty: no question
        // A null schedule means no timed send, so the question quotes the clock's current time.
        // When a schedule is given, the question quotes that time and uses a different sentence.
        const QDateTime none;
        QTest::newRow("07:59 asks") << "" << QTime(7, 59) << none
                                    << "现在是07:59，不在发送时段08:00-21:00内，是否继续发送？";
        QTest::newRow("08:00 goes") << "" << QTime(8, 0) << none << "";
        QTest::newRow("20:59 goes") << "" << QTime(20, 59) << none << "";
        QTest::newRow("21:00 asks") << "" << QTime(21, 0) << none
                                    << "现在是21:00，不在发送时段08:00-21:00内，是否继续发送？";
        // At 12:00 the current time is inside the hours, but the scheduled 07:59 is outside, so
        // the question is still asked.
        QTest::newRow("the schedule counts, not now")
            << "" << QTime(12, 0) << QDateTime(QDate(2026, 12, 13), QTime(7, 59))
            << "定时发送时间2026-12-13 07:59不在发送时段08:00-21:00内，是否继续？";
        QTest::newRow("scheduled inside from outside")
            << "" << QTime(23, 0) << QDateTime(QDate(2026, 12, 13), QTime(8, 0)) << "";
        QTest::newRow("own hours") << "SendHoursFrom=9:30\r\nSendHoursTo=18:00\r\n"
                                   << QTime(9, 29) << none
                                   << "现在是09:29，不在发送时段09:30-18:00内，是否继续发送？";
        // A range whose start is later than its end wraps past midnight, so 01:00 falls inside
        // 20:00 to 02:00.
        QTest::newRow("across midnight") << "SendHoursFrom=20:00\r\nSendHoursTo=02:00\r\n"
                                         << QTime(1, 0) << none << "";
        QTest::newRow("switched off") << "SendHoursCheck=0\r\n" << QTime(3, 0) << none << "";
        // A From value that cannot be read falls back to 08:00, so 07:59 is still asked about with
        // the default range.
        QTest::newRow("unreadable keeps the default")
            << "SendHoursFrom=early\r\n" << QTime(7, 59) << none
            << "现在是07:59，不在发送时段08:00-21:00内，是否继续发送？";
    }
    void hoursQuestion()
    {
        QFETCH(QString, ini);
        QFETCH(QTime, now);
        QFETCH(QDateTime, schedule);
        QFETCH(QString, question);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The row's ini text is placed under an [Sms] header with CRLF line ends. The file is
            // closed at the end of the block, before ConfigIni reads it.
            f.write(("[Sms]\r\n" + ini).toUtf8());
        }
        const SendHours hours = SendHours::FromConfig(ConfigIni(path));
        const FixedClock clock(QDateTime(QDate(2026, 12, 12), now));
        // Each row runs twice, with answer 1 (continue) and then 0 (cancel). When no question is
        // expected, the queued answer is never used and going on must be true both times.
        for (int answer : {1, 0}) {
            ScriptedDialogs dialogs;
            dialogs.warnAnswers.enqueue(answer);
            const bool goOn = ConfirmSendHours(hours, clock, schedule, dialogs);
            if (question.isEmpty()) {
                QVERIFY(goOn);
                QVERIFY(dialogs.warns.isEmpty());
            } else {
                QCOMPARE(goOn, answer == 1);
                QCOMPARE(dialogs.warnTexts(), QStringList({question}));
                // The question must offer a cancel choice, which is what lets answer 0 stop the
                // send.
                QVERIFY(dialogs.warns.at(0).withCancel);
            }
        }
    }

    void summaryOfAQueueWithRepeatsStopListedAndInvalid()
    {
        // Six imported numbers in rows of two (one repeated, two stop-listed) and a typed row
        // that repeats one of them; one entry was skipped as invalid on the way in.
        StopListFilter filter;
        filter.Insert(u"13900000009");
        filter.Insert(u"13900000008");
        SendQueue queue;
        queue.setCityLookup({});
        QueueSettings settings;
        settings.batchSize = 2;
        settings.numberSeparator = QLatin1Char(';');
        // With batchSize 2, the six numbers form three rows of two joined by ';', and
        // AppendNumbersRow adds a fourth row. That is 8 numbers, less 2 stop-listed, leaving 6. Of
        // these, 13900000001 and 13900000003 each appear twice, so there are 2 repeats.
        queue.AddNumbersToQueue({"13900000001", "13900000002", "13900000009", "13900000001",
                                 "13900000008", "13900000003"},
                                settings);
        queue.AppendNumbersRow({"13900000003", "13900000004"}, QLatin1Char(','), "1390000");
        SendCheckInput input;
        // The stop list is applied to the queue before the items are taken, so the summary counts
        // only the numbers that are left. The return value feeds the stop-listed line.
        input.stopListed = ApplyStopListToQueue(queue, filter);
        input.invalidSkipped = 1;
        input.items = SendCheckItems(queue);
        input.message = QString(65, QChar(u'好')); // 74 with the signature: two parts
        input.sign = QStringLiteral("【Velmora】");
        input.limits = Limits();
        input.balance = 10;

        SendCheckSummary s = SummariseSend(input);
        // Trace: 6 numbers at 2 parts each gives 12 billed, and a balance of 10 leaves -2. The
        // text then reports a shortfall of 2.
        QCOMPARE(s.rows, 4);
        QCOMPARE(s.numbers, 6);
        QCOMPARE(s.repeated, 2);
        QCOMPARE(s.stopListed, 2);
        QCOMPARE(s.invalidSkipped, 1);
        QCOMPARE(s.partsPerMessage, 2);
        QCOMPARE(s.billed, 12);
        QCOMPARE(s.remaining(), -2);
        const QString text = SendCheckText(s);
        for (const char* line : {"共4组，6个号码", "重复号码：2个", "已排除退订号码：2个",
                                 "导入时跳过的无效号码：1项", "计费短信：12条",
                                 "余额：10条，发送后剩余：-2条", "余额不足，还差2条"})
            QVERIFY2(text.contains(QString::fromUtf8(line)), line);

        // Removing repeats returns the count it dropped, 2. Each row's fLength must stay equal to
        // its remaining numbers, and the first occurrences are kept in their original order.
        QCOMPARE(RemoveRepeatedNumbers(queue), 2);
        QStringList all;
        for (int r = 0; r < queue.size(); ++r) {
            QCOMPARE(queue.row(r).fLength, queue.rowNumbers(r).size());
            all += queue.rowNumbers(r);
        }
        QCOMPARE(all, QStringList({"13900000001", "13900000002", "13900000003", "13900000004"}));
        // The items are rebuilt from the changed queue; a summary made from the old items would
        // still count the repeats. Now 4 numbers at 2 parts each gives 8.
        input.items = SendCheckItems(queue);
        s = SummariseSend(input);
        QCOMPARE(s.repeated, 0);
        QCOMPARE(s.billed, 8);
    }

    void personalisedSamplesAndBill()
    {
        SendCheckInput input;
        input.personalised = true;
        input.sign = QStringLiteral("【店】");
        input.limits = Limits();
        // Each personalised item carries its own numbers and text. The 80-character text plus the
        // 3-character signature is 83 characters, which needs 2 parts. The other items are 9
        // characters or fewer and need 1 part each, so the bill is 1+2+1+1 = 5.
        input.items = {{{"13900000001"}, QStringLiteral("张三先生您好")},
                       {{"13900000002"}, QString(80, QChar(u'长'))},
                       {{"13900000003"}, QStringLiteral("李四女士您好")},
                       {{"13900000001"}, QStringLiteral("王五您好")}};
        const SendCheckSummary s = SummariseSend(input);
        // Three samples are produced for four items, with the item that repeats 13900000001
        // counted as 1 repeat. The first sample's length of 9 includes the signature.
        QCOMPARE(s.samples.size(), 3);
        QCOMPARE(s.samples.at(0).text, QStringLiteral("张三先生您好【店】"));
        QCOMPARE(s.samples.at(0).length, 9);
        QCOMPARE(s.samples.at(1).parts, 2);
        QCOMPARE(s.partsPerMessage, 2);
        QCOMPARE(s.billed, 5);
        QCOMPARE(s.repeated, 1);
        // No balance is given in this input, so the summary reports the balance as unknown.
        QVERIFY(!s.balanceKnown());
        QVERIFY(SendCheckText(s).contains(QStringLiteral("第2条（83字，分2条）")));

        QVector<SendCheckItem> items = input.items;
        // The later item for 13900000001 is dropped, so 李四's item becomes the last of the three.
        QCOMPARE(RemoveRepeatedNumbers(items), 1);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.last().text, QStringLiteral("李四女士您好"));
    }

    void notShownAgainIsKept()
    {
        QTemporaryDir dir;
        ConfigIni config(dir.filePath("config.ini"));
        // With no config file written yet, the check is wanted. Turning it off writes
        // SendCheckShow=0 under [Sms], which a fresh ConfigIni on the same path must read back.
        QVERIFY(SendCheckWanted(config));
        QVERIFY(SetSendCheckWanted(config, false));
        QVERIFY(!SendCheckWanted(ConfigIni(dir.filePath("config.ini"))));
        QCOMPARE(config.ReadString("Sms", "SendCheckShow", QString()), QStringLiteral("0"));
    }
};

VELMORA_TEST(TestSendCheck)
#include "tst_SendCheck.moc"
