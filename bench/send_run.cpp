// What a send run costs on top of its HTTP requests: 100,000 numbers in rows of 100 sent to the
// loopback simulator (ServerKind 3) by SendRun, with the repeat check of every row against a
// history of 100,000 earlier requests, every request journalled (its pending SendJournal row
// committed before it leaves, its outcome with the SendedMsg row after the answer, the commits
// written while later requests are on their way; WAL, synchronous=FULL, as the program keeps its
// database), timed beside 1,000 bare libcurl GETs of the very same URLs in the same run.
// Target: the run at most 1.3 times the bare loop.
//
//   velmora-bench-send_run [--sim PATH] [benchmark options]
//
// BM_Paired runs the two loops one after the other in every repetition (the order swapped each
// time, eleven repetitions after one untimed pair), so that the load of a shared machine falls
// on both alike; the queue is filled and the
// run's rows are removed from the history outside the timed part. BM_Paired/2 is the run as the
// program makes it (synchronous=FULL); BM_Paired/0 the same with synchronous=OFF, a measurement
// only, to separate what the run itself costs from what the disk costs (the run's own connection
// takes the mode of the main one). BM_Commits measures the
// 1,000 commits alone, synchronous=FULL beside NORMAL, in a database of their own on the same
// disk. The simulator is found as in velmora-bench-gateway_send.

#include "BenchSupport.h"

#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpQueryClient.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kNumbersPerRow = 100;
constexpr int kHistoryRows = 100000;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("Bench2026");

struct Fixture {
    QString base;
    QTemporaryDir dir;
    QStringList numbers;           // 100,000 numbers, queued as rows of 100
    std::vector<QByteArray> urls;  // the URL the facade sends for each row
    QString content = QStringLiteral("Velmora 性能测试：每次 100 个号码。");
};

Fixture* g_fixture = nullptr;

QSqlDatabase MainDb()
{
    return QSqlDatabase::database(TDMData::MainConnectionName());
}

// The main database as the program opens it, with a history of earlier requests.
bool PrepareDatabase(const Fixture& f)
{
    QString error;
    if (!OpenSqliteConnection(TDMData::MainConnectionName(), f.dir.filePath("Data.mdb"), &error)
        || !CreateMainSchema(MainDb(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    QSqlDatabase db = MainDb();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into SendedMsg (Title, SendTime, MobileNumber, Content, "
                             "SendFlag, AllCount) values (?, '2025-12-01 09:00:00', ?, ?, 10, 1)"));
    for (int i = 0; i < kHistoryRows; ++i) {
        QStringList numbers;
        for (int n = 0; n < 10; ++n)
            numbers << QString::number(15000000000LL + qint64(i) * 10 + n);
        q.bindValue(0, 1000 + i);
        q.bindValue(1, numbers.join(QLatin1Char(';')));
        q.bindValue(2, QStringLiteral("历史短信 %1").arg(i % 50));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

// One send run of the whole queue; nanoseconds, or -1 when not every row was accepted.
qint64 TimedSendRun(const Fixture& f)
{
    SendQueue queue;
    queue.setCityLookup({});
    queue.AddNumbersToQueue(f.numbers, QueueSettings{kNumbersPerRow, QLatin1Char(';')});
    // The rows of the previous run leave the history, so this one asks no repeat question.
    QSqlQuery clean(MainDb());
    clean.prepare(QStringLiteral("delete from SendedMsg where Content = ?"));
    clean.addBindValue(f.content);
    clean.exec();
    clean.exec(QStringLiteral("delete from SendJournal"));

    benchsupport::AnswerYes dialogs;
    SendRun run(queue, dialogs);
    QElapsedTimer timer;
    timer.start();
    const SendRunResult r = run.Run({f.content, false, QString()});
    const qint64 ns = timer.nsecsElapsed();
    return r.end == SendRunEnd::Completed && r.acceptedRows == kRows ? ns : -1;
}

// Argument: the synchronous mode of the main database for the run (2 FULL, 0 OFF).
void BM_Paired(benchmark::State& state)
{
    ExecSql(MainDb(), QStringLiteral("PRAGMA synchronous=%1").arg(state.range(0)));
    // The first repetition of each mode is preceded by one pair nobody times: the simulator's
    // threads, the file cache of the database and its write-ahead log then start every timed
    // pair in the same state.
    static QSet<qint64> warmed;
    if (!warmed.contains(state.range(0))) {
        warmed.insert(state.range(0));
        if (TimedSendRun(*g_fixture) < 0 || benchsupport::TimedBareGets(g_fixture->urls) < 0) {
            state.SkipWithError("a request failed");
            return;
        }
    }
    for (auto _ : state) {
        if (!benchsupport::PairedIteration(
                state, "run", [] { return TimedSendRun(*g_fixture); },
                [] { return benchsupport::TimedBareGets(g_fixture->urls); }))
            return;
    }
    ExecSql(MainDb(), QStringLiteral("PRAGMA synchronous=FULL"));
}

// 1,000 SendedMsg rows like the run's, each committed on its own, in a database of its own
// beside the main one. Argument: 1 for synchronous=FULL, 0 for NORMAL.
void BM_Commits(benchmark::State& state)
{
    const bool full = state.range(0) == 1;
    const QString name = QStringLiteral("benchCommits");
    QString error;
    if (!OpenSqliteConnection(name, g_fixture->dir.filePath(QStringLiteral("commits.db")), &error)
        || !CreateMainSchema(QSqlDatabase::database(name), &error)) {
        state.SkipWithError("cannot open the commit database");
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        ExecSql(db, full ? QStringLiteral("PRAGMA synchronous=FULL")
                         : QStringLiteral("PRAGMA synchronous=NORMAL"));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into SendedMsg (Title, SendTime, MobileNumber, Content, "
                                 "SendFlag, AllCount) values (?, '2026-03-01 10:15:27', ?, ?, "
                                 "100, 1)"));
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kRows; ++i) {
                q.bindValue(0, 1001 + i);
                q.bindValue(1, g_fixture->numbers.mid(i * kNumbersPerRow, kNumbersPerRow)
                                   .join(QLatin1Char(';')));
                q.bindValue(2, g_fixture->content);
                if (!q.exec()) {
                    state.SkipWithError("insert failed");
                    break;
                }
            }
            state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
            ExecSql(db, QStringLiteral("delete from SendedMsg"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

class RatioReporter : public benchsupport::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n");
        PrintPaired("BM_Paired",
                    std::to_string(kRows) + " requests of " + std::to_string(kNumbersPerRow)
                        + " numbers each",
                    "send run", "run_ms");
        const double full = Median("BM_Commits/1");
        const double normal = Median("BM_Commits/0");
        if (full > 0 && normal > 0) {
            std::printf("%d single-row commits: synchronous=FULL %.1f ms, NORMAL %.1f ms\n",
                        kRows, full * 1000, normal * 1000);
        }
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
    for (int i = 0; i < kRows * kNumbersPerRow; ++i)
        fixture.numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    for (int row = 0; row < kRows; ++row) {
        const QString joined =
            fixture.numbers.mid(row * kNumbersPerRow, kNumbersPerRow).join(QLatin1Char(';'));
        fixture.urls.push_back(
            SendUrl(fixture.base, kUser, kPassword, joined, fixture.content, QString()));
    }
    g_fixture = &fixture;

    if (!PrepareDatabase(fixture))
        return 2;

    // Eleven pairs per mode: on a machine shared with builds single pairs still scatter, and
    // the median of eleven moves far less than that of five.
    benchsupport::RegisterSelfTimed("BM_Paired", BM_Paired, {2, 0}, 11);
    benchsupport::RegisterSelfTimed("BM_Commits", BM_Commits, {1, 0});

    RatioReporter reporter;
    benchsupport::RunBenchmarks(args, &reporter);
    benchsupport::StopSimulator(sim);
    return 0;
}
