// The stop list in a send of a million numbers, as the user waits for it: "发送短信" with a queue
// of 1,000,000 numbers in rows of 1,000, the stop list holding 1,000,000 numbers, half of the
// queued ones among them.
//
// BM_SendPrepared: one repetition times the queue send from the press to the moment the first
// request would leave (the checks, the items built from the queue rows, the stop list read from
// the database and applied) twice, once against a database whose stop list is empty and once
// against the full one, the order swapped each time so the load of a shared machine falls on
// both alike. The reported time is the difference: what the stop list adds (target at most
// 300 ms). The run is stopped there; nothing is sent.
//
// The parts on their own: BM_LoadStopList (the list read into the filter), BM_LeaveOutOfRows
// (the filter applied to the 1,000 rows of joined numbers, as the send applies it),
// BM_ApplyToNumbers (the filter over a plain list) and BM_ApplyToQueue (over the queue itself).
//
//   velmora-bench-stop_list [benchmark options]

#include "BenchSupport.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/history/StopListStore.h"
#include "core/send/JoinedNumbers.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"
#include "core/send/StopList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr int kCount = 1000000;
constexpr int kRowSize = 1000;
const QString kText = QStringLiteral("会员日通知：今晚八点开始全场优惠");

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

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A database with the program's tables under the given connection; the stop list filled with
// `listed`.
QSqlDatabase MakeDatabase(const QString& name, const QStringList& listed)
{
    QString error;
    const QString path = Folder().filePath(name + QStringLiteral(".mdb"));
    if (!OpenSqliteConnection(name, path, &error)
        || !CreateMainSchema(QSqlDatabase::database(name), &error)
        || !ApplySchemaChanges(QSqlDatabase::database(name), &error)
        || (!listed.isEmpty()
            && StopListStore(QSqlDatabase::database(name))
                       .Add(listed, QStringLiteral("退订"), QDateTime::currentDateTime(), &error)
                < 0)) {
        std::fprintf(stderr, "database %s not written: %s\n", qPrintable(name), qPrintable(error));
        std::exit(1);
    }
    return QSqlDatabase::database(name);
}

// The full list, written once for every benchmark of the run.
QSqlDatabase ListDatabase()
{
    static const QSqlDatabase db = MakeDatabase(QStringLiteral("listed"), TheNumbers().listed);
    return db;
}

QSqlDatabase EmptyListDatabase()
{
    static const QSqlDatabase db = MakeDatabase(QStringLiteral("unlisted"), {});
    return db;
}

QueueSettings RowSettings()
{
    QueueSettings settings;
    settings.batchSize = kRowSize;
    settings.numberSeparator = QLatin1Char(';');
    return settings;
}

SendQueue& TheQueue()
{
    static SendQueue* queue = [] {
        auto* q = new SendQueue;
        q->setCityLookup({});
        q->AddNumbersToQueue(TheNumbers().queued, RowSettings());
        return q;
    }();
    return *queue;
}

// Processor time of the program so far, in nanoseconds: beside the time on the clock it shows
// what a run costs when other programs share the machine.
qint64 CpuNs()
{
    return qint64(double(std::clock()) * 1e9 / CLOCKS_PER_SEC);
}

// Nanoseconds from the press of "发送短信" to the moment the first request would leave, the
// run then stopped; -1 when the run did not get there. *cpuNs: the processor time of the same
// span; *leftOut: the numbers the stop list took.
qint64 TimedPreparation(const QSqlDatabase& db, qint64* cpuNs, qsizetype* leftOut)
{
    benchsupport::AnswerYes dialogs;
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    SendRun run(TheQueue(), dialogs);
    run.setClock(&clock);
    run.setDatabase(db);
    QElapsedTimer timer;
    qint64 ns = -1;
    qint64 cpuStart = 0;
    QObject::connect(&run, &SendRun::runStarted, [&] {
        ns = timer.nsecsElapsed();
        *cpuNs = CpuNs() - cpuStart;
        run.requestStop();
    });
    const int rows = TheQueue().size();
    cpuStart = CpuNs();
    timer.start();
    const SendRunResult result = run.Run({kText, false, QString()});
    *leftOut = result.stopListed;
    // Stopped before the first request: every row stays in the queue for the next repetition.
    if (result.end != SendRunEnd::Stopped || TheQueue().size() != rows)
        return -1;
    return ns;
}

void BM_SendPrepared(benchmark::State& state)
{
    static int pass = 0;
    for (auto _ : state) {
        const bool listedFirst = (pass++ % 2) == 1;
        qint64 withNs = 0, withoutNs = 0, withCpu = 0, withoutCpu = 0;
        qsizetype leftOut = 0, none = 0;
        for (int step = 0; step < 2; ++step) {
            if ((step == 0) == listedFirst)
                withNs = TimedPreparation(ListDatabase(), &withCpu, &leftOut);
            else
                withoutNs = TimedPreparation(EmptyListDatabase(), &withoutCpu, &none);
        }
        if (withNs < 0 || withoutNs < 0 || none != 0 || leftOut == 0) {
            state.SkipWithError("the send did not reach its first request as expected");
            return;
        }
        const qint64 added = std::max<qint64>(0, withNs - withoutNs);
        state.SetIterationTime(double(added) / 1e9);
        state.counters["added_ms"] = double(added) / 1e6;
        state.counters["listed_ms"] = double(withNs) / 1e6;
        state.counters["empty_ms"] = double(withoutNs) / 1e6;
        state.counters["added_cpu_ms"] = double(withCpu - withoutCpu) / 1e6;
        state.counters["leftOut"] = double(leftOut);
    }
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

void BM_LeaveOutOfRows(benchmark::State& state)
{
    const StopListFilter filter = LoadedFilter();
    QStringList rows;
    for (int i = 0; i < TheQueue().size(); ++i)
        rows << TheQueue().row(i).mobileNumber;
    const auto listed = [&filter](QStringView n) { return filter.contains(n.trimmed()); };
    qsizetype leftOut = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QStringList work = rows;
        state.ResumeTiming();
        leftOut = 0;
        for (QString& row : work)
            leftOut += LeaveOutJoined(row, QLatin1Char(';'), &filter.numbers(), listed);
        benchmark::DoNotOptimize(work.size());
    }
    state.counters["leftOut"] = double(leftOut);
}
BENCHMARK(BM_LeaveOutOfRows)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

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
    for (auto _ : state) {
        state.PauseTiming();
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue(TheNumbers().queued, RowSettings());
        state.ResumeTiming();
        leftOut = ApplyStopListToQueue(queue, filter);
    }
    state.counters["leftOut"] = double(leftOut);
}
BENCHMARK(BM_ApplyToQueue)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

class AddedReporter : public benchsupport::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        const std::string name = "BM_SendPrepared";
        if (Count(name) == 0)
            return;
        std::printf("\nqueue send of %d numbers in rows of %d, stop list of %d numbers, median of "
                    "%zu runs: %.1f ms with the list, %.1f ms with an empty list, added %.1f ms "
                    "(target <= 300 ms; processor time added %.1f ms)\n",
                    kCount, kRowSize, kCount, Count(name), Median(name + ".listed_ms"),
                    Median(name + ".empty_ms"), Median(name + ".added_ms"),
                    Median(name + ".added_cpu_ms"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TheAppState().appDir = Folder().path() + QLatin1Char('/');
    benchsupport::RegisterSelfTimed("BM_SendPrepared", BM_SendPrepared, {}, 9);
    AddedReporter reporter;
    benchsupport::RunBenchmarks(app.arguments(), &reporter);
    return 0;
}
