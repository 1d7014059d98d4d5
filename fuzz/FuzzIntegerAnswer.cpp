#include "FuzzInput.h"

#include "core/base/ConfigIni.h"
#include "core/gateway/HttpQueryClient.h"

#include <cstdio>

// A bare integer answer of the HTTP query API; the byte and the text reading must agree, and an
// accepted answer must print back to itself (apart from leading spaces and a '+').
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    int fromBytes = 0;
    const bool readBytes = ParseIntegerAnswer(bytes, &fromBytes);
    if (readBytes) {
        QByteArray digits = bytes.trimmed();
        if (digits.startsWith('+'))
            digits.remove(0, 1);
        FUZZ_CHECK(QByteArray::number(fromBytes).toLongLong() == digits.toLongLong());
    }
    if (bytes.size() == QString::fromLatin1(bytes).toLatin1().size()) {
        int fromText = 0;
        const bool readText = ParseIntegerAnswer(QString::fromLatin1(bytes), &fromText);
        FUZZ_CHECK(readText == readBytes);
        FUZZ_CHECK(!readText || fromText == fromBytes);
    }
    int setting = 0;
    ConfigIni::ParseInteger(QString::fromLatin1(bytes), &setting);
    return 0;
}
