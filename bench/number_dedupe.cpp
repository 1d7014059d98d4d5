// "去重复" of the number tool on 1,000,000 lines: repeated lines (ignoring letter case) removed,
// the rest sorted.
//
//   velmora-bench-number_dedupe

#include "core/tools/NumberTool.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

QStringList MakeLines(int count)
{
    // Mobile numbers with about one line in ten repeated, in random order.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<qint64> pick(13000000000LL, 19999999999LL);
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 9)
            lines << lines.at(int(rng() % lines.size()));
        else
            lines << QString::number(pick(rng));
    }
    return lines;
}

void BM_RemoveDuplicates(benchmark::State& state)
{
    const QStringList lines = MakeLines(int(state.range(0)));
    qsizetype kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NumberTool tool;
        tool.workList = lines;
        tool.workList.detach();
        state.ResumeTiming();
        tool.RemoveDuplicates();
        state.PauseTiming();
        kept = tool.workList.size();
        tool.workList.clear();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines.size());
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_RemoveDuplicates)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The clipboard pipeline's extraction on a million pasted numbers (each checked for duplicates).
void BM_ExtractFromText(benchmark::State& state)
{
    const QStringList lines = MakeLines(int(state.range(0)));
    const QString text = lines.join(QStringLiteral("\r\n"));
    for (auto _ : state) {
        NumberTool tool;
        tool.ExtractNumbers(text);
        benchmark::DoNotOptimize(tool.workList.size());
    }
}
BENCHMARK(BM_ExtractFromText)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
