#include "FuzzInput.h"

#include "core/files/SpreadsheetReader.h"

#include <cstdio>

// The bytes of a workbook (.xlsx, .ods or .xls: the reader tells them by their contents): list
// the sheets and read every one of them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = fuzz::ScratchPath(".book");
    fuzz::WriteScratch(path, data, size);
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
