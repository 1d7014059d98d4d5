#pragma once

#include "core/send/SendEngine.h"

#include <QString>
#include <QVector>

// The rows of "个性短信": every chosen sheet row carries its own number, text and, optionally, its
// own send time. The tab collects the cells; the rules that turn them into requests live here.

// The three cells of one row as read; a null text is an empty cell.
struct SheetSendRow {
    QString mobile;
    QString content;
    QString time;  // only read when a time column is chosen
};

struct SheetSendSettings {
    bool extractFromText = false;  // the tab's "号码里面有其它字串"
    bool timeColumn = false;       // a time column is chosen: each row's own time
    QString pickerSchedule;        // no time column and "定时发送": the pickers' time; else empty
    QString sign;                  // the signature appended to texts that do not carry one
    int maxMessageChars = 70;      // the cap, whatever the target option says
};

// The number a row is sent to: ExtractMobile with extractFromText, otherwise the last 11
// characters of a longer text. Shorter numbers stay as they are.
QString SheetRowNumber(const QString& cell, bool extractFromText);

// One send item per row, in row order. A row with an empty number or text cell gives no item
// and counts nowhere. A row whose text (signature included) is longer than maxMessageChars, or
// whose number has 11 characters but is no mobile number, or where nothing is left of the
// number, becomes a refused item: counted as failed without a request.
QVector<SendItem> BuildSheetItems(const QVector<SheetSendRow>& rows,
                                  const SheetSendSettings& settings);
