// Reading a 200,000-row x 3-column workbook the way the import tab does (open, list the sheets,
// read the first one), once as .xlsx and once as .ods with the same content. The files are laid
// out as LibreOffice Calc writes them (shared strings and a style on every cell in .xlsx; office
// and calcext value types with the shown text in .ods) and generated here, not kept in the tree.
// Each benchmark reports the peak resident size of the process, so run them one at a time for
// the memory figure:
//
//   velmora-bench-workbook_read --benchmark_filter=Xlsx
//   velmora-bench-workbook_read --benchmark_filter=Ods

#include "BenchSupport.h"
#include "SmallWorkbooks.h"

#include "core/files/SpreadsheetReader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRows = 200000;
const QByteArray kText = QStringLiteral("您好，本月账单已出，请及时查看").toUtf8();

QByteArray Name(int r)
{
    return QStringLiteral("客户%1").arg(r + 1).toUtf8();
}

QByteArray Mobile(int r)
{
    return QByteArray::number(13800000000LL + r);
}

QByteArray XlsxRows()
{
    QByteArray xml;
    xml.reserve(kRows * 260);
    for (int r = 0; r < kRows; ++r) {
        const QByteArray n = QByteArray::number(r + 1);
        xml += "<row r=\"" + n + "\" s=\"0\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
               "outlineLevel=\"0\" collapsed=\"false\">"
               "<c r=\"A" + n + "\" s=\"0\" t=\"s\"><v>" + QByteArray::number(r + 1) + "</v></c>"
               "<c r=\"B" + n + "\" s=\"0\" t=\"n\"><v>" + Mobile(r) + "</v></c>"
               "<c r=\"C" + n + "\" s=\"0\" t=\"s\"><v>0</v></c></row>";
    }
    return xml;
}

QByteArray OdsRows()
{
    QByteArray xml;
    xml.reserve(kRows * 420);
    for (int r = 0; r < kRows; ++r) {
        xml += "<table:table-row table:style-name=\"ro1\">"
               "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\">"
               "<text:p>" + Name(r) + "</text:p></table:table-cell>"
               "<table:table-cell office:value-type=\"float\" office:value=\"" + Mobile(r)
            + "\" calcext:value-type=\"float\"><text:p>" + Mobile(r) + "</text:p>"
              "</table:table-cell>"
              "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\">"
              "<text:p>" + kText + "</text:p></table:table-cell></table:table-row>";
    }
    xml += "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated=\"848576\">"
           "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>";
    return xml;
}

struct Files {
    QTemporaryDir dir;
    QString xlsx = dir.filePath(QStringLiteral("recipients.xlsx"));
    QString ods = dir.filePath(QStringLiteral("recipients.ods"));
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// Writes both workbooks in a child process, so that building them does not count towards the
// peak memory of the reading.
bool WriteFiles()
{
    const pid_t child = fork();
    if (child == 0) {
        QList<QByteArray> shared{kText};
        for (int r = 0; r < kRows; ++r)
            shared << Name(r);
        const bool ok = smallworkbooks::WriteBytes(TheFiles().xlsx,
                                                   smallworkbooks::Xlsx(XlsxRows(), shared))
            && smallworkbooks::WriteBytes(TheFiles().ods, smallworkbooks::Ods(OdsRows()));
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

void ReadWorkbook(benchmark::State& state, const QString& path)
{
    for (auto _ : state) {
        SpreadsheetReader reader;
        SheetTable table;
        QString error;
        if (!reader.Open(path, &error) || !reader.ReadSheet(0, &table, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        if (table.rowCount() != kRows || table.columnCount() != 3
            || table.value(kRows - 1, 1) != QString::fromLatin1(Mobile(kRows - 1))) {
            state.SkipWithError("wrong table");
            return;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_ReadXlsx(benchmark::State& state)
{
    ReadWorkbook(state, TheFiles().xlsx);
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadOds(benchmark::State& state)
{
    ReadWorkbook(state, TheFiles().ods);
}
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    TheFiles();
    if (!WriteFiles()) {
        fprintf(stderr, "cannot write the workbooks\n");
        return 1;
    }
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    benchsupport::RunBenchmarks(args, nullptr);
    return 0;
}
