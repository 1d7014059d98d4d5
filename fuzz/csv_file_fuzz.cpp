// libFuzzer target for the CSV reader of the contact import: any bytes, read as a file would be
// (GBK or UTF-8, line ends brought to CR LF) and also as raw text, must parse without a crash,
// and every field must be a piece of the text it came from.
#include "core/base/GbkText.h"
#include "core/files/CsvFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const QString& text)
{
    TCSVFile csv;
    csv.LoadFromText(text);
    qsizetype characters = 0;
    for (int r = 0; r < csv.RowCount(); ++r) {
        for (const QString& field : csv.Row(r))
            characters += field.size();
    }
    // Cleaning only ever removes characters.
    if (characters > text.size())
        std::abort();
    if (csv.RowCount() > 0 && csv.ColCount() != csv.Row(0).size())
        std::abort();
    if (text.isEmpty() != (csv.RowCount() == 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString decoded = DecodeTextFile(bytes);
    Check(TCSVFile::JoinLines(decoded));
    Check(decoded);
    return 0;
}
