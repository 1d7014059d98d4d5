// Number-segment database: building "myid.dll" from the phone-number library's data, and the
// home-location lookup the send window makes for every row it queues.
//
//   velmora-bench-segment_database [--benchmark_filter=...]
#include "core/db/SegmentDatabase.h"
#include "core/db/TDMData.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Set once by main() before any benchmark runs; both lookup benchmarks open this file, and the
// temporary directory holding it lives until main() returns.
QString g_databasePath; // built once for the lookup benchmarks

// The fixed seed gives every run the same sequence of 11-digit numbers between 13000000000 and
// 19999999999.
std::vector<QString> RandomMobileNumbers(size_t count)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<long long> dist(13000000000LL, 19999999999LL);
    std::vector<QString> numbers;
    numbers.reserve(count);
    for (size_t i = 0; i < count; ++i)
        numbers.push_back(QString::number(dist(rng)));
    return numbers;
}

void BM_BuildSegmentDatabase(benchmark::State& state)
{
    // Each iteration builds into a new temporary directory, so no build finds the file of an
    // earlier one; the directory is removed when the iteration ends.
    for (auto _ : state) {
        QTemporaryDir dir;
        QString error;
        if (!BuildSegmentDatabase(dir.filePath(QStringLiteral("myid.dll")), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
}
BENCHMARK(BM_BuildSegmentDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindSegment(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-find");
    QString error;
    if (!OpenSqliteConnection(name, g_databasePath, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // 1 << 16 is 65,536, a power of two, so masking the index with size - 1 wraps it around;
        // for example, i = 65,537 picks index 1.
        const std::vector<QString> numbers = RandomMobileNumbers(1 << 16);
        size_t i = 0;
        int64_t found = 0;
        SegmentRecord rec;
        // The ranges are read at the first lookup of a connection; that read is not a lookup.
        FindSegment(db, numbers[0], &rec);
        for (auto _ : state) {
            found += FindSegment(db, numbers[i++ & (numbers.size() - 1)], &rec) ? 1 : 0;
        }
        state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()),
                                                         benchmark::Counter::kIsRate);
        // The share of timed lookups that found a record. For example, 60,000 hits in 80,000
        // iterations gives 75.
        state.counters["found%"] = 100.0 * double(found) / double(state.iterations());
        // The connection is closed while the handle above is still in scope; once the block ends,
        // no handle refers to it, so removeDatabase can drop it.
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(name);
}
BENCHMARK(BM_FindSegment);

void BM_LookupSegment(benchmark::State& state)
{
    TDMData dm;
    QString error;
    // LookupSegment takes no database argument, so the file is opened under TDMData's segment
    // connection name rather than a name of its own as in BM_FindSegment.
    if (!OpenSqliteConnection(TDMData::SegmentConnectionName(), g_databasePath, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const std::vector<QString> numbers = RandomMobileNumbers(1 << 16);
    size_t i = 0;
    LookupSegment(numbers[0]); // reads the ranges, once per connection
    for (auto _ : state)
        benchmark::DoNotOptimize(LookupSegment(numbers[i++ & (numbers.size() - 1)]));
    state.counters["lookups/s"] = benchmark::Counter(double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LookupSegment);

} // namespace

int main(int argc, char** argv)
{
    // Qt's SQL connections need an application object, so it is created before the database is
    // built.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_databasePath = dir.filePath(QStringLiteral("myid.dll"));
    QString error;
    // The database is built once, before the benchmark flags are parsed; if that fails, the
    // program exits with code 1 and no benchmark runs.
    if (!BuildSegmentDatabase(g_databasePath, &error)) {
        fprintf(stderr, "cannot build the segment database: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
