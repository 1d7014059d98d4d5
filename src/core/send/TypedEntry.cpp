/*
 * Checks and queues numbers typed into the single-number edit, keeping no state between calls.
 * CheckTypedEntry only computes an outcome from the text. SubmitTypedEntry acts on that outcome by
 * warning or by appending one queue row. TypedEntryChanged runs that submission as soon as the
 * text forms a complete number.
 */
#include "core/send/TypedEntry.h"

#include "core/base/Dialogs.h"
#include "core/base/TrimControl.h"
#include "core/send/SendQueue.h"

bool TypedEntryAcceptsKey(int keyCode)
{
    return (keyCode >= '0' && keyCode <= '9') || keyCode == 8 || keyCode == 22;
}

bool TypedEntryIsComplete(const QString& text)
{
    return (text.size() == 11 && text.startsWith(QLatin1Char('1')))
           || (text.size() == 12 && text.startsWith(QLatin1Char('0')));
}

TypedEntryCheck CheckTypedEntry(const QString& input, QChar separator)
{
    TypedEntryCheck check;
    QString text = TrimControl(input);
    // Both separators are accepted from a paste: the one not in use becomes the active one before
    // splitting, so "13800138000;13900139000" with ',' gives two items.
    if (separator == QLatin1Char(','))
        text.replace(QLatin1Char(';'), QLatin1Char(','));
    else if (separator == QLatin1Char(';'))
        text.replace(QLatin1Char(','), QLatin1Char(';'));

    if (text.isEmpty())
        return check;
    // The length counts the whole text, separators included.
    if (text.size() < 10) {
        check.outcome = TypedEntryCheck::Refused;
        check.message = QStringLiteral("请输入正确手机号码!");
        return check;
    }
    for (QChar c : text) {
        if (c != separator && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            check.outcome = TypedEntryCheck::Refused;
            check.message = QStringLiteral("非数字字符!");
            return check;
        }
    }
    // A text of digits whose first character is neither '1' nor '0' ends as Nothing, with no
    // message.
    if (text.front() != QLatin1Char('1') && text.front() != QLatin1Char('0'))
        return check;

    // Items of neither shape, and the empty items of doubled separators, are dropped silently;
    // "13800138000,123" queues one number.
    for (const QString& item : text.split(separator)) {
        const bool mobile = item.startsWith(QLatin1Char('1')) && item.size() == 11;
        const bool phs = item.startsWith(QLatin1Char('0')) && (item.size() == 11 || item.size() == 12);
        if (mobile || phs)
            check.numbers << item;
    }
    if (check.numbers.isEmpty()) {
        check.outcome = TypedEntryCheck::Refused;
        check.message = QStringLiteral("号码有误!");
        return check;
    }
    check.outcome = TypedEntryCheck::Accepted;
    return check;
}

bool SubmitTypedEntry(const QString& text, QChar separator, SendQueue& queue, Dialogs& dialogs)
{
    const TypedEntryCheck check = CheckTypedEntry(text, separator);
    switch (check.outcome) {
    case TypedEntryCheck::Nothing:
        return false;
    case TypedEntryCheck::Refused:
        dialogs.ShowWarn(check.message, false);
        return false;
    case TypedEntryCheck::Accepted:
        break;
    }
    // The last argument is the first seven characters of the trimmed text, "1380013" for
    // "13800138000".
    queue.AppendNumbersRow(check.numbers, QLatin1Char(','), TrimControl(text).left(7));
    return true;
}

bool TypedEntryChanged(const QString& text, QChar separator, SendQueue& queue, Dialogs& dialogs)
{
    // A refused submission falls through, so a complete text beginning with '1' or '0' stays in
    // the edit.
    if (TypedEntryIsComplete(text) && SubmitTypedEntry(text, separator, queue, dialogs))
        return true;
    return !text.isEmpty() && !text.startsWith(QLatin1Char('1')) && !text.startsWith(QLatin1Char('0'));
}
