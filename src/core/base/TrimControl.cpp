/*
 * Trims with the at-or-below-space rule and checks whether the trimmed text holds only digits.
 */
#include "core/base/TrimControl.h"

QString TrimControl(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && AtOrBelowSpace(text.at(b)))
        ++b;
    while (e > b && AtOrBelowSpace(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

bool IsAllDigits(const QString& text)
{
    // Empty or all-blank text passes, because the loop never runs.
    for (QChar c : TrimControl(text)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
