#include "FuzzInput.h"

#include "core/base/SplitList.h"

#include <cstdio>

// The first byte picks the delimiter; the rest is the value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QChar delimiter = QLatin1Char(char(data[0]));
    const QString text = fuzz::Text(data + 1, size - 1);
    const QStringList items = SplitList(text, delimiter);
    // An item is a piece of the text (quotes removed, doubled quotes halved), never longer.
    qsizetype total = 0;
    for (const QString& item : items)
        total += item.size();
    FUZZ_CHECK(total <= text.size());
    return 0;
}
