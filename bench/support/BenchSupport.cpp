/*
 * Runs the loopback gateway simulator as a child process and reads its port from the first line it
 * prints. It also supplies the plain libcurl baseline and the paired timing that sets a measured
 * loop against it, and hands the command line to Google Benchmark. StartLoggedIn leads to
 * StartBenchSimulator, which calls FindSimulator and then StartSimulator, and afterwards writes
 * config.ini and the shared AppState. MedianReporter gathers every successful repetition by name
 * as it is reported, so a subclass's Finalize can print medians once all runs are done.
 */
#include "BenchSupport.h"

#include "core/base/AppState.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace benchsupport {

namespace {

// Appends as many spaces as bytes arrived, so only the body's length grows. Returning size * count
// tells libcurl that everything was taken; any other value makes it stop the transfer with a write
// error.
size_t Discard(char*, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(size * count, ' ');
    return size * count;
}

} // namespace

QString FindSimulator(QStringList& args)
{
    // Taking out both the option and its path keeps them away from Google Benchmark. A "--sim"
    // given last with no path is left in args and ignored here.
    const int i = args.indexOf(QStringLiteral("--sim"));
    if (i >= 0 && i + 1 < args.size()) {
        const QString path = args.at(i + 1);
        args.remove(i, 2);
        return path;
    }
    const QString env = qEnvironmentVariable("VELMORA_GATEWAY_SIM");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../tools/gateway-sim/velmora-gateway-sim"));
}

int StartSimulator(QProcess& sim, const QString& program, const QStringList& accounts)
{
    // Port 0 lets the simulator choose a free port. The stdin option is what StopSimulator relies
    // on to end it.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--exit-on-stdin-eof")};
    for (const QString& account : accounts)
        args << QStringLiteral("--account") << account;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(program, args);
    if (!sim.waitForStarted(15000))
        return 0;
    // One 15-second deadline covers every read, and each wait gets only what is left. The loop
    // also ends when no more output arrives in time.
    const QDeadlineTimer deadline(15000);
    while (!sim.canReadLine()) {
        if (deadline.hasExpired() || !sim.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    const QByteArray line = sim.readLine().trimmed();
    // "port 40123" gives mid(5) = "40123", so 40123. Any other line, or text that does not parse
    // as a number, gives 0, which callers treat as failure.
    return line.startsWith("port ") ? line.mid(5).toInt() : 0;
}

void StopSimulator(QProcess& sim)
{
    sim.closeWriteChannel(); // --exit-on-stdin-eof ends it
    // Closing stdin gets up to 5 s to end the process, then terminate() gets another 5 s.
    if (!sim.waitForFinished(5000)) {
        sim.terminate();
        sim.waitForFinished(5000);
    }
}

bool WriteConfigIni(const QString& path)
{
    QFile ini(path);
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // Lines end in CRLF. Type=3 is the same value that StartLoggedIn stores in serverKind.
    ini.write("[SysInfo]\r\nSaveUserInfo=Y\r\nUserID=bench\r\nPassword=\r\nProxy=0\r\n"
              "ProxyServer=\r\nProxyPort=0\r\nProxyUP=0\r\n\r\n[Sms]\r\n"
              "Server=127.0.0.1\r\nport=8080\r\nType=3\r\nLiChar=;\r\nSendCount=100\r\n"
              "CharCount=70;58\r\nindex=0\r\n");
    return true;
}

qint64 TimedBareGets(const std::vector<QByteArray>& urls)
{
    QElapsedTimer timer;
    timer.start();
    // The first failed transfer returns -1 straight away, and the time spent so far is thrown out.
    for (const QByteArray& url : urls) {
        if (!BareGet(url))
            return -1;
    }
    return timer.nsecsElapsed();
}

bool PairedIteration(benchmark::State& state, const char* measured,
                     const std::function<qint64()>& measuredLoop,
                     const std::function<qint64()>& bareLoop)
{
    // The counter is shared by every caller in the process. The first call runs the bare loop
    // first, the second call runs the measured loop first, and so on.
    static int pass = 0;
    const bool measuredFirst = (pass++ % 2) == 1;
    qint64 measuredNs = 0;
    qint64 bareNs = 0;
    for (int step = 0; step < 2; ++step) {
        if ((step == 0) == measuredFirst)
            measuredNs = measuredLoop();
        else
            bareNs = bareLoop();
    }
    if (measuredNs < 0 || bareNs < 0) {
        state.SkipWithError("a request failed");
        return false;
    }
    state.SetIterationTime(double(measuredNs) / 1e9);
    state.counters["bare_ms"] = double(bareNs) / 1e6;
    state.counters[std::string(measured) + "_ms"] = double(measuredNs) / 1e6;
    // For example, 448.8 ms measured against 280.9 ms bare gives a ratio of about 1.598.
    state.counters["ratio"] = double(measuredNs) / double(bareNs);
    return true;
}

bool BareGet(const QByteArray& url)
{
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    // The handle is made and freed on every call, so each GET pays the full setup cost.
    curl_easy_cleanup(curl);
    return rc == CURLE_OK;
}

bool StartLoggedIn(QProcess& sim, QStringList& args, const QString& user, const QString& password,
                   const QString& dataFolder, QString* base)
{
    // With user "bench" and password "x", the account becomes "bench:x:2000000000".
    const int port = StartBenchSimulator(
        sim, args, user + QLatin1Char(':') + password + QStringLiteral(":2000000000"));
    if (port <= 0)
        return false;
    *base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    if (!WriteConfigIni(QDir(dataFolder).filePath(QStringLiteral("config.ini")))) {
        std::fprintf(stderr, "config.ini could not be written in %s\n", qPrintable(dataFolder));
        return false;
    }
    AppState& state = TheAppState();
    // The trailing '/' is added because code that uses appDir joins file names straight onto it.
    state.appDir = QDir(dataFolder).path() + QLatin1Char('/');
    state.serverKind = 3;
    state.serverUrl = *base;
    state.userId = user;
    state.enterpriseCode = user;
    state.password = password;
    return true;
}

void RegisterSelfTimed(const char* name, void (*function)(benchmark::State&),
                       std::initializer_list<int64_t> arguments, int repetitions)
{
    // Iterations(1) makes each repetition one call, so its SetIterationTime value is that
    // repetition's reported time. ReportAggregatesOnly(false) keeps the rows for each repetition
    // that MedianReporter collects.
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, function);
    for (int64_t argument : arguments)
        b->Arg(argument);
    b->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(false)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void RunBenchmarks(const QStringList& args, benchmark::BenchmarkReporter* reporter)
{
    // storage keeps the strings alive for as long as argv points into them. Initialize may remove
    // the flags it recognises and lower argc.
    std::vector<std::string> storage;
    for (const QString& a : args)
        storage.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    int argc = int(argv.size());
    benchmark::Initialize(&argc, argv.data());
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
}

void MedianReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        // Mean, median and stddev rows, runs that were not run, and runs skipped with an error are
        // all left out, so medians come only from successful repetitions.
        if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
            continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        // The value is stored in seconds, taken from the real time of the single iteration.
        m_values[name].push_back(run.real_accumulated_time);
        for (const auto& counter : run.counters)
            m_values[name + "." + counter.first].push_back(counter.second.value);
    }
    ConsoleReporter::ReportRuns(runs);
}

double MedianReporter::Median(const std::string& name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end() || it->second.empty())
        return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    // For an even count this picks the upper middle value: {1,2,3,4} gives v[2] = 3.
    return v[v.size() / 2];
}

size_t MedianReporter::Count(const std::string& name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() ? 0 : it->second.size();
}

void MedianReporter::PrintPaired(const std::string& benchmark, const std::string& subject,
                                 const char* runLabel, const std::string& runCounter) const
{
    // A mode that has no recorded ratio gets 0 from Median and prints nothing.
    for (const char* mode : {"2", "0"}) {
        const std::string name = benchmark + "/" + mode;
        const double ratio = Median(name + ".ratio");
        if (ratio <= 0)
            continue;
        const bool full = mode[0] == '2';
        std::printf("paired, %s, synchronous=%s, median of %zu runs: bare libcurl %.1f ms, %s "
                    "%.1f ms, ratio %.3f%s\n",
                    subject.c_str(), full ? "FULL" : "OFF (measurement only)",
                    Count(name + ".ratio"), Median(name + ".bare_ms"), runLabel,
                    Median(name + "." + runCounter), ratio, full ? " (target <= 1.3)" : "");
    }
}

int StartBenchSimulator(QProcess& sim, QStringList& args, const QString& account)
{
    const QString simulator = FindSimulator(args);
    const int port = StartSimulator(sim, simulator, {account});
    if (port <= 0)
        std::fprintf(stderr, "cannot start the gateway simulator %s\n", qPrintable(simulator));
    return port;
}

} // namespace benchsupport
