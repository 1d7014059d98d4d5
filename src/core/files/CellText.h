#pragma once

#include <QString>
#include <QStringView>

// How spreadsheet values are shown as text, the same for every workbook format: numbers as the
// general format shows them (13800138000, 12.5 — never 1.38e+10 or 13800138000.0), dates and times
// in the program's formats "yyyy-mm-dd", "hh:nn:ss" and "yyyy-mm-dd hh:nn:ss".

// A number in general format: integers below 10^15 with all their digits, other values with up
// to 15 significant digits, an exponent only for very large or very small values.
QString NumberDisplayText(double value);

// What a number format shows of a value.
enum class CellValueKind { Number, Date, Time, DateTime };

// The kind of an .xlsx number format, by its built-in id or its format code: codes holding year,
// day or month tokens show dates, hour or second tokens times (texts in quotes, escaped characters
// and [colour] sections do not count).
CellValueKind NumberFormatKind(int numFmtId, QStringView formatCode);

// A date serial number (days since the workbook's epoch, the fraction being the time of day) as
// the given kind shows it. date1904 selects the 1904 date system of older Macintosh workbooks.
QString SerialDateText(double serial, CellValueKind kind, bool date1904 = false);
