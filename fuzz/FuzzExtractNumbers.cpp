#include "FuzzInput.h"

#include "core/send/NumberRules.h"

#include <cstdio>

// Free text from a cell or a pasted line; the first byte gives the PHS length asked for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int length = data[0] % 16;
    const QString text = fuzz::Text(data + 1, size - 1);

    const QString mobile = ExtractMobile(text);
    FUZZ_CHECK(mobile.isEmpty() || (IsMobileNumber(mobile) && text.contains(mobile)));

    const QString phs = ExtractPhs(text, length);
    FUZZ_CHECK(phs.isEmpty() || (phs.size() == length && text.contains(phs)));
    PhsNumber(phs);
    PhsNumber(text.trimmed());
    return 0;
}
