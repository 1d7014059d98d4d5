// A million mobile numbers from a text file into the send queue, the way "打开文本文件",
// "全选" and "添加手机号码" with "添加时过滤重复号码" do it: read and decode the file, take the valid
// numbers that are neither repeated nor queued already, and add them as rows of 1,000. Compared
// with `sort -u` on the same file in the same run.
//
//   velmora-bench-send_import                 all of it
//   velmora-bench-send_import --benchmark_filter=Import/0   numbers into the queue, no city lookup
//   velmora-bench-send_import --benchmark_filter=Import/1   the same with LookupSegment per row
//
// Each run reports the process's peak resident memory (peak_rss_MB); run one benchmark per process
// to see its own peak.

#include "core/base/AppState.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/send/RecipientImport.h"
#include "core/send/SendQueue.h"
#include "core/files/TextLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <sys/resource.h>

namespace {

constexpr int kNumbers = 1000000;

struct Fixture {
    QTemporaryDir dir;
    QString numbersFile;
    QStringList alreadyQueued;
    std::unique_ptr<TDMData> data;

    Fixture()
    {
        // 1,000,000 lines: mobile numbers with about 5% repeats, and a few lines that are no
        // numbers at all (blank padding, short values, remarks).
        numbersFile = dir.filePath("numbers.txt");
        QFile f(numbersFile);
        f.open(QIODevice::WriteOnly);
        std::mt19937_64 rng(20260101);
        std::uniform_int_distribution<qint64> pick(13000000000LL, 19999999999LL);
        QByteArray buffer;
        std::vector<qint64> some;
        for (int i = 0; i < kNumbers; ++i) {
            qint64 n = pick(rng);
            if (i % 20 == 19 && !some.empty())
                n = some[size_t(rng() % some.size())];
            if (some.size() < 50000)
                some.push_back(n);
            if (i % 1000 == 500)
                buffer += "  " + QByteArray::number(n) + " \r\n";
            else if (i % 1000 == 700)
                buffer += "12345\r\n";
            else
                buffer += QByteArray::number(n) + "\r\n";
            if (buffer.size() > (1 << 20)) {
                f.write(buffer);
                buffer.clear();
            }
        }
        f.write(buffer);
        f.close();
        // Numbers queued before the import: every 40th of the first 400,000 kept values.
        for (size_t i = 0; i < some.size(); i += 40)
            alreadyQueued << QString::number(some[i]);
    }

    // A segment database with one range per 100,000 numbers of 130..199, so every row finds a city.
    void OpenSegments()
    {
        if (data)
            return;
        const QString path = dir.path() + "/";
        TheAppState().appDir = path;
        {
            QString error;
            OpenSqliteConnection("benchVinfo", path + "myid.dll", &error);
            QSqlDatabase db = QSqlDatabase::database("benchVinfo");
            ExecSql(db, "create table vinfo (ID integer primary key autoincrement, HB integer, "
                        "HE integer, Sec varchar(10), city varchar(10), Quhao integer, "
                        "Type varchar(50), theDate datetime, city_county varchar(255), "
                        "province varchar(255), zip varchar(255), post varchar(255))");
            ExecSql(db, "create index vinfo_hb on vinfo (HB)");
            db.transaction();
            QSqlQuery q(db);
            q.prepare("insert into vinfo (HB, HE, city) values (?, ?, ?)");
            for (int hb = 1300000; hb < 2000000; hb += 1000) {
                q.bindValue(0, hb);
                q.bindValue(1, hb + 999);
                q.bindValue(2, QString::fromUtf8("城市%1").arg(hb / 1000));
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase("benchVinfo");
        data = std::make_unique<TDMData>();
        data->Open();
    }
};

// Created on first use and ended by main() while the application object still exists (the
// data module's connections must close before it).
std::unique_ptr<Fixture> g_fixture;

Fixture& TheFixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

double ChildCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void BM_Import(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    const bool lookup = state.range(0) != 0;
    if (lookup)
        fx.OpenSegments();
    qsizetype queued = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto queue = std::make_unique<SendQueue>();
        if (!lookup)
            queue->setCityLookup({});
        queue->AddNumbersToQueue(fx.alreadyQueued, {1000, QLatin1Char(';')});
        const int before = queue->size();
        QStringList lines;
        QStringList numbers;
        state.ResumeTiming();

        ReadTextFileLines(fx.numbersFile, &lines);
        MobileImportOptions options;
        options.skipDuplicates = true;
        numbers = CollectMobileNumbers(lines, options, queue.get());
        queue->AddNumbersToQueue(numbers, {1000, QLatin1Char(';')});

        // The window keeps the lines and the queue; freeing them is not part of adding.
        state.PauseTiming();
        queued = numbers.size();
        rows = queue->size() - before;
        numbers.clear();
        lines.clear();
        queue.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = kNumbers;
    state.counters["numbers_queued"] = double(queued);
    state.counters["rows"] = rows;
    state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The reference: sort -u on the same file, as the shell runs it (C.UTF-8 locale) and with
// byte order (LC_ALL=C).
void BM_SortUnique(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    const QByteArray command = (state.range(0) ? QByteArray("LC_ALL=C ") : QByteArray())
                               + "sort -u " + QFile::encodeName(fx.numbersFile) + " > /dev/null";
    const double before = ChildCpuMs();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sort failed");
    }
    // The CPU time of sort itself (user + system, all its threads), per run: on a busy machine
    // this compares better with the import's CPU time than the wall-clock time does.
    state.counters["sort_cpu_ms"] = (ChildCpuMs() - before) / double(state.iterations());
}
BENCHMARK(BM_SortUnique)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
