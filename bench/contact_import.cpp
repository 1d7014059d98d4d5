// Contact import at 100,000 rows: a CSV file in the contact book's export format through the
// tCSV mapping, and an .xlsx worksheet through ten mapped columns, each into a fresh main
// database. The counters give the rows stored and the process's peak resident memory during
// the run (VmHWM, reset before each benchmark where the system allows it).
//
//   velmora-bench-contact_import
//   velmora-bench-contact_import --benchmark_filter=Csv    (one at a time for separate peaks)

#include "core/base/Clock.h"
#include "core/base/GbkText.h"
#include "core/contacts/ContactImport.h"
#include "core/contacts/CsvImport.h"
#include "core/contacts/ImportSource.h"
#include "core/db/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <functional>

namespace {

constexpr int kRows = 100000;

// Peak resident memory of the process in MiB, from /proc/self/status; 0 where there is none.
double PeakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A fresh main database for one run.
class MainDb {
public:
    MainDb()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        db.setDatabaseName(m_dir.filePath(QStringLiteral("Data.mdb")));
        m_ok = db.open() && CreateMainSchema(db)
            && QSqlQuery(db).exec(QStringLiteral("pragma journal_mode=wal"))
            && QSqlQuery(db).exec(QStringLiteral("pragma synchronous=full"));
    }
    ~MainDb()
    {
        QSqlDatabase::database(name(), false).close();
        QSqlDatabase::removeDatabase(name());
    }
    static QString name() { return QStringLiteral("bench-main"); }
    QSqlDatabase db() const { return QSqlDatabase::database(name(), false); }
    bool ok() const { return m_ok; }
    int Count() const
    {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("select count(*) from ContactInfo")) && q.next()
            ? q.value(0).toInt()
            : -1;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

struct Files {
    QTemporaryDir dir;
    QString csv;
    QString xlsx;
    Files()
    {
        csv = dir.filePath(QStringLiteral("contacts-100k.csv"));
        QString text = QString::fromUtf8(
            "序号,选择,姓名,性别,生日,手机,电话,传真,QQ,MSN,EMail,公司,部门,职位,通讯地址1,"
            "通讯地址2,积分,备注,其它1,其它2,其它3,ID,序号,增加日期,组别\r\n");
        for (int r = 0; r < kRows; ++r) {
            text += QString::fromUtf8(
                        "\"\",\"N\",\"客户%1\",\"男\",\"1980-05-09\",\"%2\",\"010-12345678\","
                        "\"\",\"12345%1\",\"\",\"c%1@example.com\",\"示例公司\",\"销售部\","
                        "\"经理\",\"北京市海淀区\",\"\",\"%3\",\"他说\"\"你好\"\"\",\"\",\"\","
                        "\"\",\"%1\",\"\",\"2024-01-01\",\"客户\"\r\n")
                        .arg(r)
                        .arg(13800000000LL + r)
                        .arg(r % 100);
        }
        QFile f(csv);
        if (f.open(QIODevice::WriteOnly))
            f.write(GbkBytes(text));

        xlsx = dir.filePath(QStringLiteral("contacts-100k.xlsx"));
        lxw_workbook* wb = workbook_new(QFile::encodeName(xlsx).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "联系人");
        for (int r = 0; r < kRows; ++r) {
            const lxw_row_t row = lxw_row_t(r);
            worksheet_write_string(ws, row, 0, QString::fromUtf8("客户%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 1, r % 2 ? "男" : "女", nullptr);
            worksheet_write_string(ws, row, 2, "1980-05-09", nullptr);
            worksheet_write_number(ws, row, 3, 13800000000.0 + r, nullptr);
            worksheet_write_string(ws, row, 4, "010-12345678", nullptr);
            worksheet_write_number(ws, row, 5, 123450000 + r, nullptr);
            worksheet_write_string(ws, row, 6, QStringLiteral("c%1@example.com").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 7, "示例公司", nullptr);
            worksheet_write_number(ws, row, 8, r % 100, nullptr);
            worksheet_write_string(ws, row, 9, "老客户", nullptr);
        }
        workbook_close(wb);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// Runs import into a fresh main database per iteration; only the import is timed. import
// answers false when it failed.
void MeasureImport(benchmark::State& state, const std::function<bool(QSqlDatabase)>& import)
{
    ResetPeak();
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MainDb main;
        if (!main.ok()) {
            state.SkipWithError("no database");
            break;
        }
        state.ResumeTiming();
        const bool ok = import(main.db());
        state.PauseTiming();
        stored = main.Count();
        if (!ok || stored != kRows)
            state.SkipWithError("import incomplete");
        state.ResumeTiming();
    }
    state.counters["rows"] = stored;
    state.counters["peak_MiB"] = PeakMiB();
}

void BM_CsvImport100k(benchmark::State& state)
{
    const QString csv = TheFiles().csv;
    MeasureImport(state, [&](QSqlDatabase db) {
        return ImportCsvFile(db, csv, QStringLiteral("ContactInfo"), SystemTime()).ok;
    });
}
BENCHMARK(BM_CsvImport100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_XlsxImport100k(benchmark::State& state)
{
    const QString xlsx = TheFiles().xlsx;
    MeasureImport(state, [&](QSqlDatabase db) {
        // What the window does: open the workbook, read the sheet, import through ten mappings.
        ImportSource source;
        SourceTable sheet;
        QString error;
        if (!source.OpenSpreadsheet(xlsx, &error)
            || !source.ReadTable(source.TableNames().value(0), &sheet, &error))
            return false;
        MappedImportOptions options;
        options.catId = 1;
        for (int i = 0; i < 10; ++i) // 姓名 性别 生日 手机 电话 传真 QQ MSN EMail 单位名称
            options.sourceColumn[size_t(i)] = i;
        return ImportMappedRows(db, sheet, options).ok;
    });
}
BENCHMARK(BM_XlsxImport100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
