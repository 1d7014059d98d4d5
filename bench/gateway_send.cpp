// What the gateway facade costs on top of the HTTP requests themselves: 1,000 SendNow calls of
// 100 numbers each against the loopback simulator (ServerKind 3), timed beside 1,000 bare
// libcurl GETs of the very same URLs in the same run. Target: the facade at most 1.2 times the
// bare loop.
//
//   velmora-bench-gateway_send [--sim PATH] [benchmark options]
//
// The simulator is started from here. Without --sim it is taken from VELMORA_GATEWAY_SIM, else
// from the build tree beside this program (../tools/gateway-sim/velmora-gateway-sim).

#include "BenchSupport.h"

#include "core/base/ConfigIni.h"
#include "core/gateway/GatewayClient.h"
#include "core/gateway/HttpQueryClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kCalls = 1000;
constexpr int kNumbersPerCall = 100;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("Bench2026");

struct Fixture {
    QString base;
    ConfigIni config{QString()};
    std::vector<QString> numbers;     // one list of 100 numbers per call
    std::vector<QByteArray> urls;     // the URL the facade sends for that call
    QString content = QStringLiteral("Velmora 性能测试：每次 100 个号码。");
};

Fixture* g_fixture = nullptr;

using benchsupport::BareGet;

void BM_BareCurlGet(benchmark::State& state)
{
    const Fixture& f = *g_fixture;
    int i = 0;
    for (auto _ : state) {
        if (!BareGet(f.urls[size_t(i % kCalls)])) {
            state.SkipWithError("bare GET failed");
            break;
        }
        ++i;
    }
}

void BM_FacadeSendNow(benchmark::State& state)
{
    const Fixture& f = *g_fixture;
    const GatewayClient client(GatewayServer{f.base, 3, f.config});
    int i = 0;
    for (auto _ : state) {
        const int id = client.SendNow(kUser, kUser, kPassword, f.numbers[size_t(i % kCalls)],
                                      f.content);
        if (id <= 0) {
            state.SkipWithError("SendNow was refused");
            break;
        }
        ++i;
    }
}

// The two loops side by side: call i of each, one right after the other (the order swapped
// every call), so that the load of a shared machine falls on both alike. One iteration is one
// pair; the counters give both loops' totals in milliseconds and their ratio.
void BM_Paired(benchmark::State& state)
{
    const Fixture& f = *g_fixture;
    const GatewayClient client(GatewayServer{f.base, 3, f.config});
    qint64 bareNs = 0;
    qint64 facadeNs = 0;
    std::vector<qint64> bareCalls;
    std::vector<qint64> facadeCalls;
    int i = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const size_t k = size_t(i % kCalls);
        for (int step = 0; step < 2; ++step) {
            const bool bare = (step == 0) == (i % 2 == 0);
            timer.start();
            const bool ok = bare ? BareGet(f.urls[k])
                                 : client.SendNow(kUser, kUser, kPassword, f.numbers[k],
                                                  f.content) > 0;
            const qint64 ns = timer.nsecsElapsed();
            (bare ? bareNs : facadeNs) += ns;
            (bare ? bareCalls : facadeCalls).push_back(ns);
            if (!ok) {
                state.SkipWithError("a request failed");
                return;
            }
        }
        ++i;
    }
    state.counters["bare_ms"] = double(bareNs) / 1e6;
    state.counters["facade_ms"] = double(facadeNs) / 1e6;
    state.counters["ratio"] = bareNs > 0 ? double(facadeNs) / double(bareNs) : 0;
    // The typical call, which a few calls stalled by other processes do not shift.
    auto median = [](std::vector<qint64>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : double(v[v.size() / 2]) / 1e3;
    };
    const double bareUs = median(bareCalls);
    const double facadeUs = median(facadeCalls);
    state.counters["bare_call_us"] = bareUs;
    state.counters["facade_call_us"] = facadeUs;
    state.counters["call_ratio"] = bareUs > 0 ? facadeUs / bareUs : 0;
}

// Prints the medians and their ratios after the usual console table.
class RatioReporter : public benchsupport::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        const double bare = Median("BM_BareCurlGet");
        const double facade = Median("BM_FacadeSendNow");
        if (bare > 0 && facade > 0) {
            std::printf("\nseparate loops, %d calls each, median of %zu runs: bare libcurl "
                        "%.1f ms, facade %.1f ms, ratio %.3f\n",
                        kCalls, Count("BM_BareCurlGet"), bare * 1000, facade * 1000,
                        facade / bare);
        }
        const double ratio = Median("BM_Paired.ratio");
        if (ratio > 0) {
            std::printf("paired loops, %d calls each, median of %zu runs: bare libcurl %.1f ms, "
                        "facade %.1f ms, ratio %.3f (target <= 1.2)\n",
                        kCalls, Count("BM_Paired.ratio"), Median("BM_Paired.bare_ms"),
                        Median("BM_Paired.facade_ms"), ratio);
            std::printf("paired loops, median single call: bare libcurl %.0f us, facade %.0f us, "
                        "ratio %.3f\n",
                        Median("BM_Paired.bare_call_us"), Median("BM_Paired.facade_call_us"),
                        Median("BM_Paired.call_ratio"));
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QProcess sim;
    const int port = benchsupport::StartBenchSimulator(
        sim, args, kUser + QLatin1Char(':') + kPassword + QStringLiteral(":2000000000"));
    if (port <= 0)
        return 2;

    // A config.ini as the program keeps it, proxy off: the facade reads it for every request.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    if (!benchsupport::WriteConfigIni(ini))
        return 2;

    Fixture fixture;
    fixture.base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    fixture.config = ConfigIni(ini);
    for (int call = 0; call < kCalls; ++call) {
        QStringList numbers;
        for (int n = 0; n < kNumbersPerCall; ++n)
            numbers << QStringLiteral("138%1").arg(call * kNumbersPerCall + n, 8, 10,
                                                    QLatin1Char('0'));
        fixture.numbers.push_back(numbers.join(QLatin1Char(';')));
        fixture.urls.push_back(SendUrl(fixture.base, kUser, kPassword, fixture.numbers.back(),
                                       fixture.content, QString()));
    }
    g_fixture = &fixture;

    benchmark::RegisterBenchmark("BM_BareCurlGet", BM_BareCurlGet)
        ->Iterations(kCalls)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_FacadeSendNow", BM_FacadeSendNow)
        ->Iterations(kCalls)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();

    benchmark::RegisterBenchmark("BM_Paired", BM_Paired)
        ->Iterations(kCalls)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();

    RatioReporter reporter;
    benchsupport::RunBenchmarks(args, &reporter);
    benchsupport::StopSimulator(sim);
    return 0;
}
