// Reading one column of a 100,000-row .xlsx workbook the way the import tab does: list the sheets,
// read the sheet, take the mobile column. The workbook is written with libxlsxwriter first: a
// name, a mobile number stored as a number, a text and a date per row.
//
//   velmora-bench-xlsx_column

#include "core/files/SpreadsheetReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath("recipients-100k.xlsx");
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "号码");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        for (int r = 0; r < kRows; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, QString::fromUtf8("客户%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 1, 13800000000.0 + r, nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 2, "您好，本月账单已出", nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 3, 47604 + r % 365, date);
        }
        workbook_close(wb);
    }
};

void BM_ReadXlsxColumn(benchmark::State& state)
{
    static Fixture fx;
    qsizetype numbers = 0;
    for (auto _ : state) {
        SpreadsheetReader reader;
        if (!reader.Open(fx.path)) {
            state.SkipWithError("open failed");
            break;
        }
        SheetTable table;
        if (!reader.ReadSheet(0, &table)) {
            state.SkipWithError("read failed");
            break;
        }
        const int column = table.columnIndex(QStringLiteral("F2"));
        QStringList values;
        values.reserve(table.rowCount());
        for (int r = 0; r < table.rowCount(); ++r)
            values << table.value(r, column);
        numbers = values.size();
        if (values.last() != QString::number(13800000000LL + kRows - 1))
            state.SkipWithError("wrong value");
    }
    state.counters["rows"] = double(numbers);
}
BENCHMARK(BM_ReadXlsxColumn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
