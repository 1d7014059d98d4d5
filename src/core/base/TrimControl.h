#pragma once

#include <QChar>
#include <QString>

// The classic rule for blanks: every character up to and including space (control characters
// too) counts as one, where QString's trimmed() knows only Unicode white space.
inline bool AtOrBelowSpace(QChar c)
{
    return c.unicode() <= 0x20;
}

// True when the text, trimmed of characters up to and including space at both ends, holds only
// the digits 0-9. An empty remainder counts as all digits.
bool IsAllDigits(const QString& text);

// Trims characters up to and including space at both ends (the classic Trim rule; QString's
// trimmed() knows only Unicode white space).
QString TrimControl(const QString& text);
