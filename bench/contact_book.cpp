// The contact book at the size a business keeps: 100,000 contacts in 500 groups five levels
// deep, in a real database file (WAL, synchronous=FULL, as the program opens it).
//
//   velmora-bench-contact_book
//
// Each figure is the whole work behind what the user waits for: the statement, reading every
// row and handing it to the grid's model.

#include "core/contacts/ContactGridModel.h"
#include "core/contacts/ContactSearch.h"
#include "core/contacts/ContactStore.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr int kContacts = 100000;
constexpr int kGroups = 500;

// Points at the temporary directory that main owns for the whole run; the database file and
// BM_CsvExport's output file both live in it.
QTemporaryDir* g_dir = nullptr;
qint64 g_branch = 0; // a first-level group: about a quarter of the tree below it

QSqlDatabase Db()
{
    // Every benchmark shares the one connection main opens under this name, so all of them read
    // the book that Fill built.
    return QSqlDatabase::database(TDMData::MainConnectionName());
}

// 500 groups: four below the root, four below each of those and so on, five levels deep.
QVector<ContactGroup> MakeGroups()
{
    // Builds the tree breadth first: level holds the ids whose children come next, starting from
    // the root id 1, which is not added itself. Levels of 4, 16, 64 and 256 take ids 2 to 341, and
    // the fifth level stops at id 501, which the kGroups + 1 bound allows, giving exactly 500
    // groups with ids 2 to 501.
    QVector<ContactGroup> groups;
    QVector<qint64> level{1};
    qint64 next = 2;
    while (next <= kGroups) {
        QVector<qint64> below;
        for (qint64 parent : level) {
            for (int i = 0; i < 4 && next <= kGroups + 1; ++i) {
                groups.push_back({next, QStringLiteral("组%1").arg(next), parent});
                below << next++;
            }
        }
        level = below;
    }
    // With the bounds above the list already holds 500 groups, so this changes nothing; it only
    // caps the list if the loop bounds change.
    groups.resize(kGroups);
    return groups;
}

bool Fill()
{
    QSqlDatabase db = Db();
    QString error;
    if (!CreateMainSchema(db, &error))
        return false;
    // One transaction holds all 100,500 inserts; without it each insert would commit on its own.
    db.transaction();
    QSqlQuery g(db);
    g.prepare(QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) values (?,?,?)"));
    const QVector<ContactGroup> groups = MakeGroups();
    for (const ContactGroup& group : groups) {
        g.addBindValue(group.CatID);
        g.addBindValue(group.CatName);
        g.addBindValue(group.PCatID);
        if (!g.exec())
            return false;
    }
    // Id 2 is the first group that MakeGroups places directly below the root.
    g_branch = 2;
    // The fixed seed gives the same book on every run.
    std::mt19937_64 rng(11);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "insert into ContactInfo (CatID, Sel, Name, Sex, BirthDay, Mobile, Tel, QQ, EMail, "
        "CompanyName, Dep, job, Addr1, Score, Remark, theDate) "
        "values (?,'N',?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
    for (int i = 0; i < kContacts; ++i) {
        // One contact in twenty shares its number with an earlier one.
        const qint64 mobile = 13800000000LL + (i % 20 == 19 ? qint64(rng() % (i + 1)) : i);
        // This draws a group id from 2 to 501, the ids MakeGroups gave. It comes after the draw
        // for the mobile number, so reordering these lines changes the book.
        q.addBindValue(qint64(2 + rng() % kGroups));
        // Names repeat now and then, as they do in a real book.
        q.addBindValue(family[i % family.size()] + QStringLiteral("客户%1").arg(i % 80000));
        q.addBindValue(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
        // The month runs from 1 to 12 and the day from 1 to 28, so every date exists; the parts
        // are not zero-padded, so contact 13 gets 1980-2-14.
        q.addBindValue(QStringLiteral("1980-%1-%2").arg(1 + i % 12).arg(1 + i % 28));
        q.addBindValue(QString::number(mobile));
        q.addBindValue(QStringLiteral("010-%1").arg(60000000 + i % 50000));
        q.addBindValue(QString::number(100000 + i));
        q.addBindValue(QStringLiteral("c%1@example.com").arg(i));
        q.addBindValue(QStringLiteral("公司%1").arg(i % 3000));
        q.addBindValue(QStringLiteral("销售部"));
        q.addBindValue(QStringLiteral("经理"));
        q.addBindValue(QStringLiteral("北京市海淀区%1号").arg(i));
        q.addBindValue(double(i % 500));
        q.addBindValue(QString());
        q.addBindValue(QStringLiteral("2026-01-01"));
        if (!q.exec())
            return false;
    }
    return db.commit();
}

void ShowView(benchmark::State& state, const std::function<ContactView(ContactStore&)>& view)
{
    // The store and its group names are built once, outside the loop, so each timed iteration is
    // only the load and the hand-over to the grid.
    ContactStore store(Db());
    const GroupNames names(store.Groups());
    int rows = 0;
    // One grid, reloaded: what the user waits for when picking another group.
    ContactGridModel model;
    for (auto _ : state) {
        ContactRows loaded;
        if (!store.Load(view(store), &loaded)) {
            state.SkipWithError(qPrintable(store.lastError()));
            return;
        }
        model.SetRows(std::move(loaded), names);
        rows = model.rowCount();
        // Reading one formatted cell keeps the work from being optimised away; an empty result has
        // no row 0 to read.
        if (rows > 0)
            benchmark::DoNotOptimize(model.CellText(0, ContactColumn::Name));
    }
    // This counter keeps the row count of the last iteration, which does not change between
    // iterations because nothing in the loop writes.
    state.counters["rows"] = rows;
}

void BM_ShowRootGroup(benchmark::State& state)
{
    // Group 1 is the root, the parent of every first-level group.
    ShowView(state, [](ContactStore& s) { return s.GroupView(1); });
}
BENCHMARK(BM_ShowRootGroup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ShowGroupWithSubGroups(benchmark::State& state)
{
    ShowView(state, [](ContactStore& s) { return s.GroupView(g_branch); });
}
BENCHMARK(BM_ShowGroupWithSubGroups)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_QuickSearch(benchmark::State& state)
{
    // The dereference expects QuickSearchView to give a view for this text.
    ShowView(state, [](ContactStore&) { return *QuickSearchView(QStringLiteral("客户777")); });
}
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Finder(benchmark::State& state)
{
    // DenseRange below registers one run for each integer from MobileDuplicates to EmptyName
    // inclusive, and this cast turns that integer back into the finder.
    const auto finder = static_cast<ContactFinder>(state.range(0));
    ShowView(state, [finder](ContactStore&) { return FinderView(finder); });
}
BENCHMARK(BM_Finder)
    ->DenseRange(int(ContactFinder::MobileDuplicates), int(ContactFinder::EmptyName))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_CsvExport(benchmark::State& state)
{
    // Loading and filling the model happen once and are not timed. Each iteration rewrites the
    // same export.csv from the same rows, and a failed write marks the run without stopping the
    // loop.
    ContactStore store(Db());
    ContactRows rows;
    store.Load(store.GroupView(1), &rows);
    ContactGridModel model;
    model.SetRows(rows, GroupNames(store.Groups()));
    const QString path = g_dir->filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        if (!WriteContactCsv(model, path))
            state.SkipWithError("export failed");
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// "全选" on a view of 10,000 contacts, then "删除联系人".
void BM_MarkAllAndDelete10000(benchmark::State& state)
{
    ContactStore store(Db());
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed: copies the contacts with ID up to 10000 into group 999, an id MakeGroups never
        // uses. The view then holds only these copies, and the check below expects all 10,000 of
        // them to be deleted.
        Db().transaction();
        QSqlQuery(Db()).exec(QStringLiteral(
            "insert into ContactInfo (CatID, Name, Mobile) select 999, Name, Mobile from "
            "ContactInfo where ID<=10000"));
        Db().commit();
        state.ResumeTiming();
        ContactRows rows;
        store.Load(store.GroupView(999), &rows);
        ContactGridModel model;
        model.SetRows(std::move(rows), GroupNames());
        // Nothing raises the flag, so marking and deleting run to the end. The timed part is the
        // load, the model fill, marking all rows and the delete.
        InterruptFlag interrupt{false};
        model.MarkAll(interrupt);
        const BulkResult r = store.DeleteMarked(model.MarkedIds(), interrupt);
        if (!r.ok() || r.done != 10000)
            state.SkipWithError("delete failed");
    }
}
BENCHMARK(BM_MarkAllAndDelete10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    QString error;
    if (!OpenSqliteConnection(TDMData::MainConnectionName(), dir.filePath("Data.mdb"), &error)
        || !Fill()) {
        fprintf(stderr, "could not build the contact database: %s\n", qPrintable(error));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
