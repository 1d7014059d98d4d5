/*
 * Turns the cells of chosen sheet rows into send items for the send engine, one per row that has
 * both a number and a text. Each text gets the signature and each number goes through
 * SheetRowNumber. Items that fail the length or mobile checks are kept and marked refused, not
 * dropped, so they still show up in the run.
 */
#include "core/send/SheetSend.h"

#include "core/send/MessageRules.h"
#include "core/send/NumberRules.h"

namespace {

constexpr int kMobileLength = 11;

} // namespace

QString SheetRowNumber(const QString& cell, bool extractFromText)
{
    const QString number = cell.trimmed();
    if (extractFromText)
        return ExtractMobile(number);
    // A longer cell keeps its tail, so "8613812345678" (13 characters) becomes "13812345678".
    if (number.size() > kMobileLength)
        return number.right(kMobileLength);
    return number;
}

QVector<SendItem> BuildSheetItems(const QVector<SheetSendRow>& rows,
                                  const SheetSendSettings& settings)
{
    QVector<SendItem> items;
    items.reserve(rows.size());
    for (const SheetSendRow& row : rows) {
        // A cell of blanks is as empty as a cell with nothing: there is no one to send to, or
        // nothing to send.
        const QString content = row.content.trimmed();
        if (row.mobile.trimmed().isEmpty() || content.isEmpty())
            continue;
        SendItem item;
        item.text = AppendSignature(content, settings.sign);
        item.numbers = SheetRowNumber(row.mobile, settings.extractFromText);
        item.partRule = PartCountRule::Sheet;
        if (MessageLength(item.text) > settings.maxMessageChars
            || (item.numbers.size() == kMobileLength && !IsMobileNumber(item.numbers))
            || item.numbers.isEmpty())
            item.refused = true;
        // A chosen time column overrides the pickers' time, even when a row's time cell is blank.
        // Only the time column fills scheduleShown.
        if (settings.timeColumn) {
            item.timed = true;
            item.schedule = row.time.trimmed();
            item.scheduleShown = item.schedule;
        } else if (!settings.pickerSchedule.isEmpty()) {
            item.timed = true;
            item.schedule = settings.pickerSchedule;
        }
        items.append(item);
    }
    return items;
}
