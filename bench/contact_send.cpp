// The send window's contact page at scale. BM_AddGroup: "添加选中组" over 100,000 listed contacts
// into the queue (the numbers taken from the grid's rows, then queued in rows of 1,000), with the
// duplicate filter off (arg 0) and on (arg 1); target at most 0.5 s. BM_NamedPaired: a named send
// of 1,000 marked contacts, one personalised text each, to the loopback simulator (ServerKind 3)
// through the send engine (journal and SendedMsg committed per request, synchronous=FULL), timed
// beside 1,000 bare libcurl GETs of the very same URLs in the same repetition, the order swapped
// each time; target ratio at most 1.3 (arg 2, synchronous=FULL; arg 0 turns the disk's flushes off
// to show what they cost).
//
//   velmora-bench-contact_send [--sim PATH] [benchmark options]
//
// The queue's home-location lookup is off (no segment database here); the marks are set again
// outside the timed part.

#include "BenchSupport.h"

#include "core/base/Clock.h"
#include "core/contacts/ContactGridModel.h"
#include "core/contacts/ContactStore.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/gateway/HttpQueryClient.h"
#include "core/send/ContactSend.h"
#include "core/send/SendEngine.h"
#include "core/send/SendQueue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBookContacts = 100000;
constexpr int kNamedContacts = 1000;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("Bench2026");
const QString kTemplate = QStringLiteral("<%=N%>您好，Velmora 会员日今晚八点开始。");

struct Fixture {
    QString base;
    QTemporaryDir dir;
    ContactGridModel book;        // 100,000 contacts, as the root group lists them
    ContactGridModel named;       // 1,000 contacts for the named send
    std::vector<QByteArray> urls; // the URL the facade sends for each named contact
};

Fixture* g_fixture = nullptr;

QSqlDatabase MainDb()
{
    return QSqlDatabase::database(TDMData::MainConnectionName());
}

bool InsertContacts(int count, qint64 firstNumber, qint64 group)
{
    QSqlDatabase db = MainDb();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into ContactInfo (CatID, Name, Mobile, Sex, Sel) "
                             "values (?, ?, ?, ?, 'N')"));
    for (int i = 0; i < count; ++i) {
        q.bindValue(0, group);
        q.bindValue(1, QStringLiteral("客户%1").arg(i, 5, 10, QLatin1Char('0')));
        // Every tenth number twice, so the duplicate filter has something to do.
        q.bindValue(2, QString::number(firstNumber + i - (i % 10 == 9 ? 1 : 0)));
        q.bindValue(3, i % 2 ? QStringLiteral("女") : QStringLiteral("男"));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

bool Load(qint64 group, ContactGridModel& model)
{
    ContactStore store(MainDb());
    ContactRows rows;
    if (!store.Load(store.GroupView(group), &rows))
        return false;
    model.SetRows(std::move(rows), GroupNames(store.Groups()));
    return true;
}

bool PrepareDatabase(Fixture& f)
{
    QString error;
    if (!OpenSqliteConnection(TDMData::MainConnectionName(), f.dir.filePath("Data.mdb"), &error)
        || !CreateMainSchema(MainDb(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    ContactStore store(MainDb());
    const qint64 big = store.AddGroup(QStringLiteral("大组"), ContactStore::kRootGroup);
    const qint64 small = store.AddGroup(QStringLiteral("小组"), ContactStore::kRootGroup);
    return big > 0 && small > 0 && InsertContacts(kBookContacts, 13000000000LL, big)
           && InsertContacts(kNamedContacts, 15000000000LL, small) && Load(big, f.book)
           && Load(small, f.named);
}

void BM_AddGroup(benchmark::State& state)
{
    const bool skipDuplicates = state.range(0) == 1;
    size_t queued = 0;
    for (auto _ : state) {
        SendQueue queue;
        queue.setCityLookup({});
        QElapsedTimer timer;
        timer.start();
        const QStringList numbers = CollectContactNumbers(
            g_fixture->book, ContactNumberSource::Group, skipDuplicates, &queue);
        queue.AddNumbersToQueue(numbers, QueueSettings());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        queued = size_t(numbers.size());
    }
    state.counters["numbers"] = double(queued);
}

qint64 TimedNamedSend(SendEngine& engine, Dialogs& dialogs)
{
    g_fixture->named.SetAllMarks(QLatin1Char('Y'));
    NamedSendInput input;
    input.message = kTemplate;
    QElapsedTimer timer;
    timer.start();
    const SendRunResult r = RunNamedSend(engine, dialogs, g_fixture->named, input, SystemTime());
    const qint64 ns = timer.nsecsElapsed();
    return r.end == SendRunEnd::Completed && r.acceptedRows == kNamedContacts ? ns : -1;
}

qint64 TimedBareLoop()
{
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray& url : g_fixture->urls) {
        if (!benchsupport::BareGet(url))
            return -1;
    }
    return timer.nsecsElapsed();
}

// Argument: the synchronous mode of the main database for the send (2 FULL, as the program keeps
// it; 0 OFF, a measurement only, to separate what the send itself costs from what the disk costs).
void BM_NamedPaired(benchmark::State& state)
{
    static int pass = 0;
    ExecSql(MainDb(), QStringLiteral("PRAGMA synchronous=%1").arg(state.range(0)));
    benchsupport::AnswerYes dialogs;
    SendEngine engine(dialogs);
    for (auto _ : state) {
        const bool sendFirst = (pass++ % 2) == 1;
        qint64 sendNs = 0;
        qint64 bareNs = 0;
        for (int step = 0; step < 2; ++step) {
            if ((step == 0) == sendFirst)
                sendNs = TimedNamedSend(engine, dialogs);
            else
                bareNs = TimedBareLoop();
        }
        if (sendNs < 0 || bareNs < 0) {
            state.SkipWithError("a request failed");
            return;
        }
        state.SetIterationTime(double(sendNs) / 1e9);
        state.counters["bare_ms"] = double(bareNs) / 1e6;
        state.counters["send_ms"] = double(sendNs) / 1e6;
        state.counters["ratio"] = double(sendNs) / double(bareNs);
    }
    ExecSql(MainDb(), QStringLiteral("PRAGMA synchronous=FULL"));
}

class ContactReporter : public benchsupport::MedianReporter {
public:
    void Finalize() override
    {
        MedianReporter::Finalize();
        std::printf("\n");
        for (const char* arg : {"0", "1"}) {
            const std::string name = std::string("BM_AddGroup/") + arg;
            if (Count(name) > 0)
                std::printf("添加选中组, %d contacts, duplicate filter %s, median of %zu runs: "
                            "%.1f ms (target <= 500 ms)\n",
                            kBookContacts, arg[0] == '1' ? "on" : "off", Count(name),
                            Median(name) * 1000);
        }
        PrintPaired("BM_NamedPaired", "named send of " + std::to_string(kNamedContacts) + " contacts",
                    "named send", "send_ms");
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
    if (!PrepareDatabase(fixture))
        return 2;
    for (int i = 0; i < fixture.named.rowCount(); ++i) {
        const ContactRow& row = fixture.named.row(i);
        const QString text = SubstitutePlaceholders(kTemplate, row[ContactText::Name],
                                                    row[ContactText::Sex], QString());
        fixture.urls.push_back(SendUrl(fixture.base, kUser, kPassword, row[ContactText::Mobile],
                                       text, QString()));
    }
    g_fixture = &fixture;

    benchsupport::RegisterSelfTimed("BM_AddGroup", BM_AddGroup, {0, 1});
    benchsupport::RegisterSelfTimed("BM_NamedPaired", BM_NamedPaired, {2, 0});

    ContactReporter reporter;
    benchsupport::RunBenchmarks(args, &reporter);
    benchsupport::StopSimulator(sim);
    return 0;
}
