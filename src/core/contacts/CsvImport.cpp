#include "core/contacts/CsvImport.h"

#include "core/base/Clock.h"
#include "core/files/CsvFile.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr int kMappingTextLimit = 50;
// Rows between two progress reports; a report may let the window handle its events.
constexpr int kRowsPerReport = 64;

QString Cut(const QVariant& v)
{
    return v.toString().left(kMappingTextLimit);
}

QString QuoteName(const QSqlDatabase& db, const QString& name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

// The real name of a table as the database lists it, matched without regard to case as Jet
// did; empty when there is none.
QString FindTable(const QSqlDatabase& db, const QString& name)
{
    for (const QString& t : db.tables(QSql::Tables)) {
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    return QString();
}

// A cell converted for its column: a value, or missing (NULL).
struct Converted {
    QVariant value; // null QVariant = missing
    bool isEmptyText = false;
};

struct RowError {};

// Whole numbers as the import has always read them: optional blanks in front, a sign, digits,
// within 32 bits.
std::optional<qint64> WholeNumber(const QString& v)
{
    bool ok = false;
    const qint64 n = QStringView(v).trimmed().toLongLong(&ok);
    if (!ok || v.trimmed().isEmpty() || n < std::numeric_limits<qint32>::min()
        || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return n;
}

// A currency amount: a decimal number kept to four places.
std::optional<double> Currency(const QString& v)
{
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 922337203685477.0)
        return std::nullopt;
    return std::round(d * 10000.0) / 10000.0;
}

// Date and time in the program's format: yyyy-mm-dd with an optional hh:nn[:ss]; one-digit
// parts are accepted as typed.
std::optional<QString> DateTimeText(const QString& v)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(v);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (m.captured(4).isEmpty())
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// One prepared insert of the import. On SQLite the values go straight to the engine: binding
// through the SQL module formats and looks up a placeholder name for every value, which cost
// more than storing the row. Other drivers go through the SQL module as before.
class RowInsert {
public:
    explicit RowInsert(QSqlDatabase db) : m_query(db)
    {
        const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            m_handle = *static_cast<sqlite3* const*>(v.data());
    }
    ~RowInsert() { sqlite3_finalize(m_statement); }
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    bool Prepare(const QString& sql)
    {
        if (!m_handle)
            return m_query.prepare(sql);
        const QByteArray utf8 = sql.toUtf8();
        return sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &m_statement,
                                  nullptr)
            == SQLITE_OK;
    }

    // Binds the values in order and runs the insert; false when the engine refused the row
    // (the row's own changes are then undone by the engine).
    bool Exec(const QVector<const QVariant*>& values)
    {
        if (!m_handle) {
            for (int i = 0; i < values.size(); ++i)
                m_query.bindValue(i, *values[i]);
            return m_query.exec();
        }
        bool ok = true;
        for (int i = 0; i < values.size() && ok; ++i)
            ok = Bind(i + 1, *values[i]);
        ok = ok && sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return ok;
    }

private:
    // The value as the SQL module binds it: null, a whole number, a real number or a text.
    bool Bind(int index, const QVariant& v)
    {
        if (v.isNull())
            return sqlite3_bind_null(m_statement, index) == SQLITE_OK;
        switch (v.userType()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            return sqlite3_bind_int64(m_statement, index, v.toLongLong()) == SQLITE_OK;
        case QMetaType::Double:
            return sqlite3_bind_double(m_statement, index, v.toDouble()) == SQLITE_OK;
        default: {
            // Handed over as UTF-8, the database's own encoding, and kept until the row is
            // stored: the engine's own conversion from UTF-16 is a slow one.
            if (m_texts.size() < index)
                m_texts.resize(index);
            QByteArray& utf8 = m_texts[index - 1];
            utf8 = v.toString().toUtf8();
            return sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()),
                                     SQLITE_STATIC)
                == SQLITE_OK;
        }
        }
    }

    QSqlQuery m_query;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QVector<QByteArray> m_texts; // the bound texts of the row in hand
};

class CsvImporter {
public:
    CsvImporter(QSqlDatabase db, const Clock& clock, QString target)
        : m_db(db), m_clock(clock), m_target(std::move(target))
    {
    }

    Converted Convert(const CsvFieldMap& map, QString v)
    {
        Converted out;
        auto text = [&](const QString& t) {
            out.value = t.isNull() ? QString(QLatin1String("")) : t;
            out.isEmptyText = t.isEmpty();
        };
        switch (map.FieldType) {
        case 1:
            text(v.isEmpty() && map.TypeID == 2 ? map.DefaultValue : v);
            break;
        case 2: {
            if (!v.isEmpty() && map.outID == 1)
                v = Lookup(map, v);
            if (v.isEmpty() && map.TypeID == 2)
                v = map.DefaultValue;
            if (v.isEmpty())
                v = QStringLiteral("0");
            const std::optional<qint64> n = WholeNumber(v);
            if (!n)
                throw RowError();
            out.value = *n;
            break;
        }
        case 3:
            if (!v.isEmpty()) {
                const std::optional<QString> d = DateTimeText(v);
                if (!d)
                    throw RowError();
                out.value = *d;
            } else if (map.TypeID == 2) {
                out.value = m_clock.today().toString(QStringLiteral("yyyy-MM-dd"));
            } // else missing
            break;
        case 4:
            text(!v.isEmpty() ? v : map.TypeID == 2 ? map.DefaultValue : QString());
            break;
        case 5: {
            const QString amount = !v.trimmed().isEmpty()
                ? v
                : QStringLiteral("0") + (map.TypeID == 2 ? map.DefaultValue : v);
            const std::optional<double> d = Currency(amount);
            if (!d)
                throw RowError();
            out.value = *d;
            break;
        }
        default:
            text(QString());
            break;
        }
        return out;
    }

private:
    // The lookup table's TheID for the cell text, or the default when the text is not there.
    // Answers are kept for the import (a file names the same few groups again and again),
    // except from the target table itself, which the import is changing.
    QString Lookup(const CsvFieldMap& map, const QString& v)
    {
        const QString key = map.GetTable + QLatin1Char('\x1f') + map.TheField
            + QLatin1Char('\x1f') + map.TheID;
        const bool keep = map.GetTable.compare(m_target, Qt::CaseInsensitive) != 0;
        QHash<QString, QString>& known = m_answers[key];
        if (keep) {
            const auto answer = known.constFind(v);
            if (answer != known.constEnd())
                return answer->isNull() ? map.DefaultValue : *answer;
        }
        auto lookup = m_lookups.find(key);
        if (lookup == m_lookups.end()) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            // A lookup table or column that does not exist fails the row, as its statement did.
            if (!q.prepare(QStringLiteral("select %1 from %2 where %3 = ?")
                               .arg(QuoteName(m_db, map.TheID), QuoteName(m_db, map.GetTable),
                                    QuoteName(m_db, map.TheField))))
                throw RowError();
            lookup = m_lookups.insert(key, q);
        }
        lookup->bindValue(0, v);
        if (!lookup->exec())
            throw RowError();
        // A null answer stands for "not there": the default may differ between mappings.
        QString found;
        if (lookup->next()) {
            const QVariant id = lookup->value(0);
            found = id.isNull() || id.toString().isNull() ? QString(QLatin1String(""))
                                                          : id.toString();
        }
        lookup->finish();
        if (keep)
            known.insert(v, found.isNull() ? QString() : found);
        return found.isNull() ? map.DefaultValue : found;
    }

    QSqlDatabase m_db;
    const Clock& m_clock;
    QString m_target;
    QHash<QString, QSqlQuery> m_lookups;
    QHash<QString, QHash<QString, QString>> m_answers;
};

} // namespace

CsvImportResult ImportCsvFile(QSqlDatabase db, const QString& fileName, const QString& tableName,
                              const Clock& clock, const CsvImportProgress& progress)
{
    CsvImportResult result;
    auto fail = [&](const QString& why) {
        result.error = why;
        return result;
    };

    const QString table = FindTable(db, tableName);
    if (table.isEmpty())
        return fail(QStringLiteral("导入的目标表 %1 不存在").arg(tableName));
    const QSqlRecord targetColumns = db.record(table);

    TCSVFile csv;
    QString why;
    if (!csv.LoadFromFile(fileName, &why))
        return fail(why);

    // The mapping: for each title of the first row, the first tCSV row naming it for the table.
    QVector<CsvFieldMap> maps;
    {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("select * from tCSV where csvName=? and TableName=?")))
            return fail(q.lastError().text());
        for (int c = 0; c < csv.ColCount(); ++c) {
            q.bindValue(0, csv.Cells(c, 0));
            q.bindValue(1, tableName);
            if (!q.exec())
                return fail(q.lastError().text());
            if (!q.next())
                continue;
            auto value = [&](const char* name) { return q.value(QLatin1String(name)); };
            auto required = [&](const char* name) -> bool {
                const QVariant v = value(name);
                return !v.isNull() && !v.toString().isEmpty();
            };
            const QString label = csv.Cells(c, 0);
            for (const char* name : {"FieldName", "TypeID", "FieldType", "outID"}) {
                if (!required(name))
                    return fail(QStringLiteral("字段对应表 tCSV 中 %1 的 %2 没有值")
                                    .arg(label, QLatin1String(name)));
            }
            CsvFieldMap map;
            map.FieldName = Cut(value("FieldName"));
            map.csvName = Cut(value("csvName"));
            map.DefaultValue = Cut(value("DefaultValue"));
            map.TableName = Cut(value("TableName"));
            map.GetTable = Cut(value("GetTable"));
            map.TheID = Cut(value("TheID"));
            map.TheField = Cut(value("TheField"));
            map.column = c;
            map.TypeID = value("TypeID").toInt();
            map.FieldType = value("FieldType").toInt();
            map.outID = value("outID").toInt();
            if (map.outID == 1) {
                for (const char* name : {"GetTable", "TheID", "TheField"}) {
                    if (!required(name))
                        return fail(QStringLiteral("字段对应表 tCSV 中 %1 的 %2 没有值")
                                        .arg(label, QLatin1String(name)));
                }
            }
            maps.append(map);
            q.finish();
        }
    }
    if (csv.RowCount() < 2) {
        result.ok = true;
        return result;
    }

    // Each mapped target column gets a slot; columns the target does not have get none and are
    // set on no record (setting them fails each time). Two entries for one column share a slot:
    // the later one wins, as it did.
    QStringList slotColumns;
    QVector<int> slotOf(maps.size(), -1);
    for (int i = 0; i < maps.size(); ++i) {
        const int index = targetColumns.indexOf(maps[i].FieldName);
        if (index < 0)
            continue;
        const QString column = targetColumns.fieldName(index);
        int slot = int(slotColumns.indexOf(column));
        if (slot < 0) {
            slot = int(slotColumns.size());
            slotColumns << column;
        }
        slotOf[i] = slot;
    }

    if (!db.transaction())
        return fail(db.lastError().text());
    CsvImporter importer(db, clock, table);
    // Inserts by the set of columns a record fills: usually one shape for the whole file. A
    // failed insert takes back only itself (SQLite undoes a failing statement whole), so the
    // records before it stay in the transaction.
    QHash<QByteArray, std::shared_ptr<RowInsert>> inserts;
    QVector<const QVariant*> bound;
    const QString quotedTable = QuoteName(db, table);
    QVector<QVariant> slotValue(slotColumns.size());
    QByteArray shape(slotColumns.size(), '\0');
    const int total = csv.RowCount() - 1;
    for (int r = 1; r < csv.RowCount(); ++r) {
        bool stored = false;
        try {
            shape.fill('\0');
            for (int i = 0; i < maps.size(); ++i) {
                const CsvFieldMap& map = maps[i];
                if (!csv.HasCell(map.column, r))
                    throw RowError();
                Converted v = importer.Convert(map, csv.Cells(map.column, r));
                if (!v.value.isNull() && v.isEmptyText && map.TypeID == 0)
                    break;
                if (slotOf[i] < 0)
                    continue;
                slotValue[slotOf[i]] = std::move(v.value);
                shape[slotOf[i]] = 1;
            }
            auto insert = inserts.find(shape);
            if (insert == inserts.end()) {
                QStringList quoted;
                for (int slot = 0; slot < slotColumns.size(); ++slot) {
                    if (shape[slot])
                        quoted << QuoteName(db, slotColumns[slot]);
                }
                auto q = std::make_shared<RowInsert>(db);
                const QString sql = quoted.isEmpty()
                    ? QStringLiteral("insert into %1 default values").arg(quotedTable)
                    : QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(quotedTable, quoted.join(QStringLiteral(", ")),
                               QStringList(quoted.size(), QStringLiteral("?"))
                                   .join(QStringLiteral(", ")));
                if (!q->Prepare(sql))
                    throw RowError();
                insert = inserts.insert(shape, q);
            }
            bound.clear();
            for (int slot = 0; slot < slotColumns.size(); ++slot) {
                if (shape[slot])
                    bound.push_back(&slotValue[slot]);
            }
            stored = (*insert)->Exec(bound);
        } catch (const RowError&) {
        }
        if (stored)
            ++result.stored;
        else
            ++result.discarded;
        if (progress && (r % kRowsPerReport == 0 || r == total) && !progress(r, total)) {
            result.cancelled = true;
            break;
        }
    }
    inserts.clear();
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        result.stored = 0;
        return fail(error);
    }
    result.ok = true;
    return result;
}
