// The tabs "手机号码段发送" and "个性短信":
//
// BM_Generate: the 10,000 numbers of a whole segment (all ten digit boxes checked), made in the
// slices the tab makes between two rounds of window events. Target: at most 0.2 s in all; the
// counter longest_slice_ms is how long the window goes without handling its events.
//
// BM_SheetPaired: 1,000 sheet rows, each its own number and text, built into requests by the
// sheet rules and sent by the send engine with the sheet policy to the loopback simulator
// (ServerKind 3, every request journalled and recorded as the program does), timed beside 1,000
// bare libcurl GETs of the very same URLs in the same repetition, the order swapped each time.
// Target: the send at most 1.3 times the bare loop. BM_SheetPaired/2 is the send as the program
// makes it (synchronous=FULL: one durable commit per request); BM_SheetPaired/0 the same with
// synchronous=OFF, a measurement only, to tell what the send costs from what the disk costs.
//
//   velmora-bench-segment_sheet [--sim PATH] [benchmark options]

#include "BenchSupport.h"

#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpQueryClient.h"
#include "core/send/SegmentNumbers.h"
#include "core/send/SheetSend.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kSlice = 2000; // as the tab generates
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("Bench2026");

struct Fixture {
    QString base;
    QTemporaryDir dir;
    QVector<SheetSendRow> rows;
    std::vector<QByteArray> urls;
};

Fixture* g_fixture = nullptr;

QSqlDatabase MainDb()
{
    return QSqlDatabase::database(TDMData::MainConnectionName());
}

void BM_Generate(benchmark::State& state)
{
    SegmentDigits all;
    all.fill(true);
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SegmentGeneration generation(QStringLiteral("1390571"), 0, 9999, all);
        QStringList numbers;
        bool more = true;
        while (more) {
            QElapsedTimer slice;
            slice.start();
            more = generation.Step(kSlice, &numbers);
            longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (numbers.size() != 10000) {
            state.SkipWithError("wrong count");
            return;
        }
        benchmark::DoNotOptimize(numbers);
    }
    state.counters["longest_slice_ms"] = longest;
}

qint64 TimedSheetSend(const Fixture& f)
{
    QSqlQuery clean(MainDb());
    clean.exec(QStringLiteral("delete from SendedMsg"));
    clean.exec(QStringLiteral("delete from SendJournal"));
    benchsupport::AnswerYes dialogs;
    SendEngine engine(dialogs);
    QElapsedTimer timer;
    timer.start();
    const SendRunResult r = engine.Run(BuildSheetItems(f.rows, SheetSendSettings()),
                                       SendPolicy::Sheet());
    const qint64 ns = timer.nsecsElapsed();
    return r.end == SendRunEnd::Completed && r.acceptedRows == kRows ? ns : -1;
}

// Argument: the synchronous mode of the main database for the send (2 FULL, 0 OFF).
void BM_SheetPaired(benchmark::State& state)
{
    ExecSql(MainDb(), QStringLiteral("PRAGMA synchronous=%1").arg(state.range(0)));
    for (auto _ : state) {
        if (!benchsupport::PairedIteration(
                state, "send", [] { return TimedSheetSend(*g_fixture); },
                [] { return benchsupport::TimedBareGets(g_fixture->urls); }))
            return;
    }
    ExecSql(MainDb(), QStringLiteral("PRAGMA synchronous=FULL"));
}

class RatioReporter : public benchsupport::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n");
        if (Count("BM_Generate") > 0)
            std::printf("10,000 numbers of a segment, median of %zu runs: %.2f ms (target <= "
                        "200 ms), longest slice %.2f ms\n",
                        Count("BM_Generate"), Median("BM_Generate") * 1000,
                        Median("BM_Generate.longest_slice_ms"));
        PrintPaired("BM_SheetPaired", std::to_string(kRows) + " sheet rows", "sheet send",
                    "send_ms");
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QProcess sim;
    Fixture fixture;
    if (!benchsupport::StartLoggedIn(sim, args, kUser, kPassword, fixture.dir.path(),
                                     &fixture.base))
        return 2;
    for (int i = 0; i < kRows; ++i) {
        const QString number = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString text = QStringLiteral("尊敬的%1号会员，您的积分已到账。").arg(i);
        fixture.rows.append({number, text, QString()});
        fixture.urls.push_back(SendUrl(fixture.base, kUser, kPassword, number, text, QString()));
    }
    g_fixture = &fixture;

    QString error;
    if (!OpenSqliteConnection(TDMData::MainConnectionName(), fixture.dir.filePath("Data.mdb"),
                              &error)
        || !CreateMainSchema(MainDb(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }

    benchsupport::RegisterSelfTimed("BM_Generate", BM_Generate, {}, 9);
    benchsupport::RegisterSelfTimed("BM_SheetPaired", BM_SheetPaired, {2, 0});

    RatioReporter reporter;
    benchsupport::RunBenchmarks(args, &reporter);
    benchsupport::StopSimulator(sim);
    return 0;
}
