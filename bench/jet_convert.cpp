// Conversion of an Access (Jet) database of an earlier installation into SQLite.
//
// By default it converts the Northwind fixture (Jet 3, nine tables, 4,032 rows, OLE pictures and
// memos); items/s is rows per second, from which the time for a larger file follows. Set
// VELMORA_BENCH_MDB to the path of another Access file to measure that one instead (its rows
// are then not counted).
//
//   build/bench/velmora-bench-jet_convert --benchmark_min_time=2
#include "core/db/JetConverter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNorthwindRows = 2155 + 830 + 77 + 3 + 8 + 91 + 9 + 29 + 830;

QString SourceFile(bool* northwind)
{
    const QString custom = qEnvironmentVariable("VELMORA_BENCH_MDB");
    *northwind = custom.isEmpty();
    if (!custom.isEmpty())
        return custom;
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath()
        + QStringLiteral("/../tests/data/mdb/nwind.mdb");
}

void BM_ConvertJetFile(benchmark::State& state)
{
    bool northwind = false;
    const QString source = SourceFile(&northwind);
    if (!QFileInfo::exists(source)) {
        state.SkipWithError("the Access file is missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.mdb"));
        QFile::copy(source, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        state.ResumeTiming();

        QString error;
        if (!ConvertJetToSqlite(path, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    if (northwind)
        state.SetItemsProcessed(state.iterations() * kNorthwindRows);
    state.SetBytesProcessed(state.iterations() * QFileInfo(source).size());
}
// Wall time: on Unix the reading runs in a child process, whose CPU time the parent does not see.
BENCHMARK(BM_ConvertJetFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
