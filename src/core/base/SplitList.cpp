/*
 * Walks the text once with an index: it cuts a quoted or bare item, skips blanks, takes at most
 * one delimiter, and repeats until the text runs out.
 */
#include "core/base/SplitList.h"

#include "core/base/TrimControl.h"

QStringList SplitList(const QString& text, QChar delimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && AtOrBelowSpace(text.at(i)))
        ++i;
    // Empty or all-blank text gives an empty list, not one empty item.
    if (i >= n)
        return items;
    for (;;) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // Inside quotes a doubled quote is one literal quote, so "a""b" gives a"b. A
                    // quote that is never closed runs the item to the end of the text.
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
        // Only one delimiter is consumed here. "a,,b" gives a, an empty item and b, because the
        // bare branch stops at once on the second comma. Without a delimiter, "a b" still gives
        // two items, a and b.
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
