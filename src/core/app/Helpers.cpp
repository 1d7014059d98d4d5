/*
 * Splits delimited lists in which items may be double-quoted, and trims or tests text. Every
 * character at or below the space, control characters included, counts as blank.
 */
#include "app/Helpers.h"

namespace {
inline bool AtOrBelowSpace(QChar c)
{
    return c.unicode() <= 0x20;
}
} // namespace

// Blanks separate items as well as the delimiter, and an empty or blank text gives an empty list.
// Inside quotes, "" stands for one quote. Example: ` a, "b""c" ,` gives ["a", "b\"c", ""], and
// "a,,b" gives ["a", "", "b"].
QStringList SplitList(const QString& text, QChar delimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && AtOrBelowSpace(text.at(i)))
        ++i;
    if (i >= n)
        return items;
    for (;;) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            qsizetype start = i;
            while (i < n && text.at(i) != delimiter && !AtOrBelowSpace(text.at(i)))
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (i < n && AtOrBelowSpace(text.at(i)))
            ++i;
        if (i >= n)
            break;
        if (text.at(i) == delimiter) {
            ++i;
            while (i < n && AtOrBelowSpace(text.at(i)))
                ++i;
            if (i >= n) {
                items << QString(); // a delimiter at the very end
                break;
            }
        }
    }
    return items;
}

// Strips leading and trailing characters at or below the space from both ends.
QString TrimControl(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && AtOrBelowSpace(text.at(b)))
        ++b;
    while (e > b && AtOrBelowSpace(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// Empty or all-blank text counts as all digits, because nothing is left to fail the test.
bool IsAllDigits(const QString& text)
{
    for (QChar c : TrimControl(text)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
