// The sent history and the statistics over 1,000,000 SendedMsg rows of 10 numbers each, spread
// evenly over two years: the first page, the last page, a 30-day range, and the daily and
// monthly statistics.
//
//   velmora-bench-history_pages [--db FILE]
//
// The database is built once into FILE (default: velmora-history-bench.mdb in the temporary
// folder) and reused by later runs; delete it to build it again.

#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/history/SendStatistics.h"
#include "core/history/SendedMsgPages.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

constexpr int kRows = 1000000;
const QDateTime kFirst(QDate(2024, 1, 1), QTime(0, 0));
// 730 days in seconds, which is 63,072,000; qint64 keeps kSpanSecs * i in Build from overflowing.
constexpr qint64 kSpanSecs = 2LL * 365 * 24 * 3600;

QSqlDatabase Db()
{
    // Passing false only looks up the connection main opened, without opening it again.
    return QSqlDatabase::database(TDMData::MainConnectionName(), false);
}

bool Build()
{
    QSqlDatabase db = Db();
    QString error;
    if (!CreateMainSchema(db, &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    QSqlQuery count(db);
    // A file that already holds exactly kRows rows is reused as it is; any other count is cleared
    // below and built again from scratch.
    if (count.exec(QStringLiteral("select count(*) from SendedMsg")) && count.next()
        && count.value(0).toInt() == kRows)
        return true;
    std::fprintf(stderr, "building %d SendedMsg rows ...\n", kRows);
    QSqlQuery(db).exec(QStringLiteral("delete from SendedMsg"));
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "insert into SendedMsg (Title, SendTime, MobileNumber, Content, SendFlag, AllCount) "
        "values (?, ?, ?, ?, 10, ?)"));
    const QString content = QStringLiteral("【Velmora】会员日通知：今晚八点开始全场优惠，欢迎光临。");
    for (int i = 0; i < kRows; ++i) {
        QStringList numbers;
        for (int n = 0; n < 10; ++n)
            numbers << QString::number(13800000000LL + (qint64(i) * 10 + n) % 99999999);
        // Row i sits i/kRows of the way through the span, so row 500,000 lands 31,536,000 seconds
        // (365 days) after kFirst.
        const QDateTime at = kFirst.addSecs(kSpanSecs * i / kRows);
        insert.bindValue(0, 100000 + i);
        insert.bindValue(1, at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        insert.bindValue(2, numbers.join(QLatin1Char(',')));
        insert.bindValue(3, content);
        insert.bindValue(4, 1 + i % 3);
        if (!insert.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(insert.lastError().text()));
            return false;
        }
    }
    if (!db.commit())
        return false;
    // ANALYZE gathers the statistics that SQLite's query planner uses when it chooses indexes for
    // the queries timed below.
    QSqlQuery(db).exec(QStringLiteral("analyze"));
    return true;
}

void BM_FirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh object is made each iteration, so every load starts from nothing, and the first
        // page must come back full.
        SendedMsgPages pages(Db());
        if (!pages.Load(std::nullopt) || pages.page().size() != SendedMsgPages::kPageSize)
            state.SkipWithError("first page not read");
    }
}

// Counting the list: paid once per load, and only when a page is asked for by its number.
void BM_CountPages(benchmark::State& state)
{
    for (auto _ : state) {
        SendedMsgPages pages(Db());
        pages.Load(std::nullopt);
        // (kRows + 29) / 30 rounds up: 1,000,000 rows make 33,334 pages of 30, and the last page
        // holds 10 rows.
        if (pages.pageCount() != (kRows + 29) / 30)
            state.SkipWithError("wrong page count");
    }
}

void BM_LastPage(benchmark::State& state)
{
    SendedMsgPages pages(Db());
    pages.Load(std::nullopt);
    // The load and the page count are paid for once here, untimed, so the loop measures only the
    // jump to the last page.
    pages.pageCount();
    for (auto _ : state) {
        state.PauseTiming();
        // Going back to page 1 untimed makes every timed step a jump across the whole list rather
        // than a reread of the page already shown.
        pages.ShowPage(1);
        state.ResumeTiming();
        if (!pages.ShowPage(pages.pageCount()) || pages.page().isEmpty())
            state.SkipWithError("last page not read");
    }
}

void BM_NextPageInTheMiddle(benchmark::State& state)
{
    SendedMsgPages pages(Db());
    pages.Load(std::nullopt);
    // The run starts at page 16,667 of 33,334, and each iteration steps one page forward from
    // where the previous one stopped.
    pages.ShowPage(pages.pageCount() / 2);
    for (auto _ : state) {
        if (!pages.NextPage())
            state.SkipWithError("page not read");
    }
}

void BM_ThirtyDayFilter(benchmark::State& state)
{
    // This is the date at the end of the span. The rows end just before it, at about 1,370 per
    // day, so the 30 days before it hold about 41,000 rows.
    const QDate last = kFirst.addSecs(kSpanSecs).date();
    const SendDateRange range{last.addDays(-30), last};
    for (auto _ : state) {
        SendedMsgPages pages(Db());
        if (!pages.Load(range) || pages.page().isEmpty())
            state.SkipWithError("range not read");
    }
}

void BM_DailyStatistics(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = SendStatistics(Db(), StatisticsPeriod::Day, std::nullopt);
        // The rows cover 730 days, but the check asks for only 700, leaving room for how the first
        // and last days fall.
        if (rows.size() < 700)
            state.SkipWithError("days missing");
        state.counters["periods"] = double(rows.size());
    }
}

void BM_MonthlyStatistics(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rows = SendStatistics(Db(), StatisticsPeriod::Month, std::nullopt);
        // The two-year span covers 24 calendar months.
        if (rows.size() < 24)
            state.SkipWithError("months missing");
        state.counters["periods"] = double(rows.size());
    }
}

// No iteration counts are fixed, so the library picks each count from how long a run takes.
BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LastPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextPageInTheMiddle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThirtyDayFilter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DailyStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonthlyStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString file = QDir::temp().filePath(QStringLiteral("velmora-history-bench.mdb"));
    // at > 0 skips the program name; --db and its value are removed so the benchmark library never
    // sees them.
    if (const int at = args.indexOf(QStringLiteral("--db")); at > 0 && at + 1 < args.size()) {
        file = args.at(at + 1);
        args.remove(at, 2);
    }
    QString error;
    if (!OpenSqliteConnection(TDMData::MainConnectionName(), file, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
        return 1;
    }
    // The build runs before benchmark::Initialize, so a first run can spend a long time here
    // before any timing starts.
    if (!Build())
        return 1;
    std::vector<QByteArray> keep;
    std::vector<char*> bargs;
    for (const QString& a : args) {
        keep.push_back(a.toLocal8Bit());
    }
    // keep owns the bytes that bargs points into and stays alive until main returns, after
    // Shutdown.
    for (QByteArray& a : keep)
        bargs.push_back(a.data());
    int bargc = int(bargs.size());
    benchmark::Initialize(&bargc, bargs.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
