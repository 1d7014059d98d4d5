#include "FuzzInput.h"

#include "core/base/GbkText.h"
#include "core/files/TextLines.h"

#include <cstdio>

// A text file of unknown encoding (GBK or UTF-8), decoded and split into lines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString text = DecodeTextFile(bytes);
    const QStringList lines = SplitTextLines(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    // What the program writes back is GB18030, which holds every character: it reads back alike.
    FUZZ_CHECK(FromGbk(GbkBytes(text)) == text || text.contains(QChar::ReplacementCharacter)
               || text.contains(QChar(0)));
    GbkLength(text);
    return 0;
}
