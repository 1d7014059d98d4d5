#include "FuzzInput.h"

#include "core/files/SpreadsheetReader.h"

#include <cstdio>

// The bytes of a workbook (.xlsx or .ods: the reader tells them by their contents): list the
// sheets and read every one of them.
//
// Legacy .xls files are left out for now: FreeXL, which reads them, converts a sheet name with
// iconv from a stack buffer with a length of 65535 taken from the file, reading far past the
// buffer (fuzz/findings/freexl-iconv-overread.xls, found after a handful of runs). Until the
// .xls reader guards against it, every run would stop there and hide everything else.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = fuzz::ScratchPath(".book");
    fuzz::WriteScratch(path, data, size);
    if (SpreadsheetReader::DetectFormat(path) == SpreadsheetReader::Format::Xls)
        return 0;
    SpreadsheetReader reader;
    QString error;
    if (!reader.Open(path, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const QStringList names = reader.SheetNames();
    for (int i = 0; i < names.size() && i < 8; ++i) {
        SheetTable table;
        if (reader.ReadSheet(i, &table, &error)) {
            for (const QStringList& row : table.rows)
                FUZZ_CHECK(row.size() == table.columnCount());
        } else {
            FUZZ_CHECK(!error.isEmpty());
        }
    }
    return 0;
}
