/*
 * Builds the check shown before a send and the actions it offers. SummariseSend counts rows,
 * numbers, repeats (through a NumberSet), parts per message and billed parts. SendCheckText
 * renders that summary as lines. The RemoveRepeatedNumbers overloads keep each number's first
 * occurrence in item lists or in a SendQueue and drop the rows left empty. The last two functions
 * read and write the config flag for showing the check.
 */
#include "core/send/SendCheck.h"

#include "core/base/ConfigIni.h"
#include "core/send/NumberSet.h"
#include "core/send/SendQueue.h"

namespace {

// Caps the personalised texts kept as samples.
constexpr int kSamples = 3;

// Parts of the text as it is sent, signature included, under the input's limits and part rule.
int PartsOf(const QString& sent, const SendCheckInput& input)
{
    return PartCount(MessageLength(sent), input.limits, input.partRule);
}

} // namespace

SendCheckSummary SummariseSend(const SendCheckInput& input)
{
    SendCheckSummary s;
    s.rows = int(input.items.size());
    s.stopListed = input.stopListed;
    s.invalidSkipped = input.invalidSkipped;
    s.balance = input.balance;

    // Worked out once; without personalisation every row is billed at these parts.
    const QString common = AppendSignature(input.message, input.sign);
    const int commonParts = PartsOf(common, input);
    if (!input.personalised)
        s.partsPerMessage = commonParts;

    NumberSet seen;
    for (const SendCheckItem& item : input.items) {
        for (const QString& n : item.numbers) {
            // Repeats count within a row and across rows: rows {A,B}, {B,C}, {A} give 2.
            if (!seen.insert(n))
                ++s.repeated;
        }
        s.numbers += item.numbers.size();
        int parts = commonParts;
        // When personalised, partsPerMessage starts at 0 and ends as the most parts of any row.
        if (input.personalised) {
            const QString sent = AppendSignature(item.text, input.sign);
            parts = PartsOf(sent, input);
            s.partsPerMessage = qMax(s.partsPerMessage, parts);
            if (s.samples.size() < kSamples)
                s.samples.append({sent, MessageLength(sent), parts});
        }
        // Each number pays every part: 3 numbers and a 2-part text add 6. The cast keeps the
        // product in 64 bits.
        s.billed += qint64(item.numbers.size()) * parts;
    }
    return s;
}

QString SendCheckText(const SendCheckSummary& s)
{
    QStringList lines;
    lines << QStringLiteral("共%1组，%2个号码").arg(s.rows).arg(s.numbers);
    lines << QStringLiteral("重复号码：%1个").arg(s.repeated);
    lines << QStringLiteral("已排除退订号码：%1个").arg(s.stopListed);
    lines << QStringLiteral("导入时跳过的无效号码：%1项").arg(s.invalidSkipped);
    lines << QStringLiteral("每条短信（含签名）分%1条发出").arg(s.partsPerMessage);
    lines << QStringLiteral("计费短信：%1条").arg(s.billed);
    // A negative balance counts as unknown. With balance 100 and billed 130, remaining is -30 and
    // a shortfall of 30 is shown.
    if (s.balanceKnown()) {
        lines << QStringLiteral("余额：%1条，发送后剩余：%2条").arg(s.balance).arg(s.remaining());
        if (s.remaining() < 0)
            lines << QStringLiteral("余额不足，还差%1条").arg(-s.remaining());
    } else {
        lines << QStringLiteral("余额：未知");
    }
    // Empty unless the send was personalised.
    for (int i = 0; i < s.samples.size(); ++i) {
        const SendCheckSample& sample = s.samples.at(i);
        lines << QStringLiteral("第%1条（%2字，分%3条）：%4")
                     .arg(i + 1)
                     .arg(sample.length)
                     .arg(sample.parts)
                     .arg(sample.text);
    }
    return lines.join(QLatin1Char('\n'));
}

qsizetype RemoveRepeatedNumbers(QVector<SendCheckItem>& items)
{
    NumberSet seen;
    qsizetype removed = 0;
    QVector<SendCheckItem> kept;
    kept.reserve(items.size());
    // Items are moved into `kept` in their original order; a row whose numbers all repeated
    // earlier ones is dropped, and its numbers count as removed.
    for (SendCheckItem& item : items) {
        QStringList numbers;
        numbers.reserve(item.numbers.size());
        for (const QString& n : item.numbers) {
            if (seen.insert(n))
                numbers << n;
            else
                ++removed;
        }
        if (numbers.isEmpty())
            continue;
        item.numbers = std::move(numbers);
        kept.append(std::move(item));
    }
    items = std::move(kept);
    return removed;
}

qsizetype RemoveRepeatedNumbers(SendQueue& queue)
{
    // First occurrences win, so the rows are walked front to back; emptied rows are removed
    // afterwards, from the back, so the positions noted stay right.
    NumberSet seen;
    qsizetype removed = 0;
    QVector<int> emptied;
    // The insert happens inside the test, so a number's first occurrence passes and every later
    // one is reported as repeated.
    const auto repeated = [&seen](QStringView n) { return !seen.insert(n); };
    for (int i = 0; i < queue.size(); ++i) {
        removed += queue.LeaveOutNumbers(i, repeated);
        // The row is checked after its numbers are left out; a zero fLength marks it for removal.
        if (queue.row(i).fLength == 0)
            emptied << i;
    }
    for (qsizetype k = emptied.size() - 1; k >= 0; --k)
        queue.removeRowAt(emptied.at(k));
    return removed;
}

QVector<SendCheckItem> SendCheckItems(const SendQueue& queue)
{
    QVector<SendCheckItem> items;
    items.reserve(queue.size());
    for (int i = 0; i < queue.size(); ++i)
        items.append({queue.rowNumbers(i), QString()});
    return items;
}

bool SendCheckWanted(const ConfigIni& config)
{
    // True when the key is absent, so the check shows unless it was turned off.
    return config.ReadBool(QStringLiteral("Sms"), QStringLiteral("SendCheckShow"), true);
}

bool SetSendCheckWanted(ConfigIni& config, bool wanted)
{
    return config.WriteBool(QStringLiteral("Sms"), QStringLiteral("SendCheckShow"), wanted);
}
