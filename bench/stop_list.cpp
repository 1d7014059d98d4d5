// The stop list in a send of a million numbers: a list of 1,000,000 numbers loaded from the
// database once, then applied to 1,000,000 queued numbers (as a plain list, and to the queue's
// rows of 1000). Half of the queued numbers are on the list.
//
//   velmora-bench-stop_list

#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/history/StopListStore.h"
#include "core/send/SendQueue.h"
#include "core/send/StopList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

constexpr int kCount = 1000000;

// Random mobile numbers; the queue takes every second one of the list plus as many others.
struct Numbers {
    QStringList listed;
    QStringList queued;
};

const Numbers& TheNumbers()
{
    static const Numbers numbers = [] {
        Numbers n;
        std::mt19937_64 rng(11);
        std::uniform_int_distribution<qint64> pick(13000000000LL, 19999999999LL);
        n.listed.reserve(kCount);
        n.queued.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            n.listed << QString::number(pick(rng));
            n.queued << (i % 2 == 0 ? n.listed.last() : QString::number(pick(rng)));
        }
        return n;
    }();
    return numbers;
}

// The list on disk, written once for every benchmark of the run.
QSqlDatabase ListDatabase()
{
    static QTemporaryDir dir;
    static bool ready = false;
    const QString name = QStringLiteral("bench");
    if (!ready) {
        QString error;
        if (!OpenSqliteConnection(name, dir.filePath(QStringLiteral("Data.mdb")), &error)
            || !CreateMainSchema(QSqlDatabase::database(name), &error)
            || !ApplySchemaChanges(QSqlDatabase::database(name), &error)
            || StopListStore(QSqlDatabase::database(name))
                       .Add(TheNumbers().listed, QStringLiteral("退订"),
                            QDateTime::currentDateTime(), &error)
                < 0) {
            std::fprintf(stderr, "stop list not written: %s\n", qPrintable(error));
            std::exit(1);
        }
        ready = true;
    }
    return QSqlDatabase::database(name);
}

void BM_LoadStopList(benchmark::State& state)
{
    StopListStore store(ListDatabase());
    for (auto _ : state) {
        StopListFilter filter;
        if (!filter.Load(store))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(filter.size());
    }
    state.counters["listed"] = double(kCount);
}
BENCHMARK(BM_LoadStopList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

StopListFilter LoadedFilter()
{
    StopListFilter filter;
    filter.Load(StopListStore(ListDatabase()));
    return filter;
}

void BM_ApplyToNumbers(benchmark::State& state)
{
    const StopListFilter filter = LoadedFilter();
    qsizetype leftOut = 0;
    for (auto _ : state) {
        const QStringList kept = filter.Apply(TheNumbers().queued, &leftOut);
        benchmark::DoNotOptimize(kept.size());
    }
    state.counters["leftOut"] = double(leftOut);
}
BENCHMARK(BM_ApplyToNumbers)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ApplyToQueue(benchmark::State& state)
{
    const StopListFilter filter = LoadedFilter();
    qsizetype leftOut = 0;
    QueueSettings settings;
    settings.batchSize = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue(TheNumbers().queued, settings);
        state.ResumeTiming();
        leftOut = ApplyStopListToQueue(queue, filter);
    }
    state.counters["leftOut"] = double(leftOut);
}
BENCHMARK(BM_ApplyToQueue)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
