#pragma once

// What the gateway benchmarks share: the loopback simulator they send to, the bare libcurl
// request they are measured against, and a reporter that keeps every run's figures for medians.

#include "core/base/Dialogs.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// The simulator to run: "--sim PATH" (taken out of args), else VELMORA_GATEWAY_SIM, else the
// build tree beside the benchmark (../tools/gateway-sim/velmora-gateway-sim).
QString FindSimulator(QStringList& args);

// Starts the simulator on a free loopback port with the given accounts ("user:password:balance")
// and returns its port, or 0 when it did not come up.
int StartSimulator(QProcess& sim, const QString& program, const QStringList& accounts);
// The simulator of the build (see FindSimulator) started with one account; on failure says so
// on standard error and returns 0.
int StartBenchSimulator(QProcess& sim, QStringList& args, const QString& account);
// Ends a simulator started above.
void StopSimulator(QProcess& sim);

// A config.ini as the program keeps it, proxy off (the facade reads it for every request).
bool WriteConfigIni(const QString& path);

// Where every send benchmark starts: the simulator with one account of a large balance, a
// config.ini in the data folder, and the program's state logged in to that account over the HTTP
// query API. Sets *base to the simulator's address; false (said on standard error) on failure.
bool StartLoggedIn(QProcess& sim, QStringList& args, const QString& user, const QString& password,
                   const QString& dataFolder, QString* base);

// One bare GET with a fresh easy handle, as the facade makes one per request; no proxy,
// whatever the environment says. True when the transfer completed.
bool BareGet(const QByteArray& url);

// The bare loop the send benchmarks are paired with: one BareGet per URL, in order.
// Nanoseconds, or -1 when a transfer failed.
qint64 TimedBareGets(const std::vector<QByteArray>& urls);

// One repetition of a paired measurement: the measured loop and the bare loop one after the
// other, the order swapped at every call, so that the load of a shared machine falls on both
// alike. Records the measured time as the iteration's and the counters "<measured>_ms",
// "bare_ms" and "ratio". Each loop returns nanoseconds or -1 on failure; false (the benchmark
// skipped with an error) when one failed.
bool PairedIteration(benchmark::State& state, const char* measured,
                     const std::function<qint64()>& measuredLoop,
                     const std::function<qint64()>& bareLoop);

// Dialogs for a send run nobody watches: every question answered OK, nothing shown.
class AnswerYes : public Dialogs {
public:
    int ShowWarn(const QString&, bool, const QString&) override { return 1; }
    QString ShowInputBox(const QString&) override { return QString(); }
    void ShowInfo(const QString&, const QString&) override {}
    QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString PickFolder(const QString&, const QString&) override { return {}; }
    QString ClipboardText() override { return {}; }
    void SetClipboardText(const QString&) override {}
};

// Hands the remaining arguments to Google Benchmark and runs what was registered.
void RunBenchmarks(const QStringList& args, benchmark::BenchmarkReporter* reporter);

// Registers a benchmark that times itself (manual time, in milliseconds): one iteration per
// repetition, every repetition reported beside the aggregates, once for each argument given.
void RegisterSelfTimed(const char* name, void (*function)(benchmark::State&),
                       std::initializer_list<int64_t> arguments, int repetitions = 5);

// The console table, plus every repetition's real time and counters kept by benchmark name
// ("BM_X" or "BM_X/arg" for the time in seconds, "BM_X.counter" for a counter), so that
// Finalize() of a subclass can print medians of them.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

protected:
    // Median of the recorded values of name; 0 when there are none.
    double Median(const std::string& name) const;
    size_t Count(const std::string& name) const;
    // The lines of a benchmark paired with bare libcurl requests for synchronous=FULL ("/2") and
    // OFF ("/0"), e.g. "paired, <subject>, synchronous=FULL, median of 11 runs: bare libcurl 280.9
    // ms, <runLabel> 448.8 ms, ratio 1.535 (target <= 1.3)"; runCounter is the counter holding
    // the run's time in milliseconds.
    void PrintPaired(const std::string& benchmark, const std::string& subject,
                     const char* runLabel, const std::string& runCounter) const;

private:
    std::map<std::string, std::vector<double>> m_values;
};

} // namespace benchsupport
