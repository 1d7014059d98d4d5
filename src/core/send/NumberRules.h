#pragma once

#include <QString>
#include <QStringView>

// The rules that decide whether a text is a recipient number, and the helpers that pull such
// numbers out of free text (a spreadsheet cell with a remark, a pasted line). Every way of
// collecting recipients goes through these, so they are kept free of windows and settings.

// A mobile number: exactly 11 characters, the first '1', every character an ASCII digit.
bool IsMobileNumber(QStringView text);

// The PHS (小灵通) rule for a candidate that is already trimmed: more than 9 characters, the first
// '0', every character a digit or '-'. The hyphens are then removed and what is left must still
// be at least 10 characters long. Returns the number without hyphens, or the empty text when the
// candidate is not a PHS number.
QString PhsNumber(QStringView candidate);

// The first run of exactly 11 digits beginning with '1', or the empty text. Runs of 12 or more
// digits are never returned in part, and a hyphen inside the number breaks it.
QString ExtractMobile(QStringView text);

// A PHS number of exactly `length` characters pulled out of the text, or the empty text. The run
// may hold digits and the characters at or below '-' (hyphen, blank, and the punctuation below
// it); such a run is kept only when it starts with '0' (or when length is 9 or less), so the
// caller still applies PhsNumber(), which refuses a run that kept blanks.
QString ExtractPhs(QStringView text, int length);
