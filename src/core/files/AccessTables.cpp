#include "core/files/AccessTables.h"

// libmdb's header pulls in glib; it comes first so that no Qt keyword macro meets glib's names.
#include <mdbtools.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// How the conversion reads a Jet file with libmdb 1.0:
//  - Rows are walked with mdb_fetch_row, and each fetched row is cracked once more with
//    mdb_crack_row. The bound-buffer interface cannot tell NULL from an empty text (both come
//    back with length 0), and a Jet file keeps that difference, so the values are taken from the
//    cracked fields (position, size and NULL flag on the current data page).
//  - Numbers and dates are decoded from their raw little-endian bytes. libmdb's own date text
//    (mdb_set_date_fmt / mdb_date_to_tm) turns every date before 1899-12-30 or after about 4637
//    into "1900-01-00 00:00:00"; Access allows 100-01-01 to 9999-12-31, so the day count is
//    converted here.
//  - Texts go through mdb_unicode2ascii, which undoes Jet 4's compressed Unicode and converts
//    with iconv to libmdb's target character set (UTF-8 unless MDBICONV says otherwise; Jet 3
//    files are read in the code page named in their header).
//  - Memo and OLE values are read whole with mdb_ole_read / mdb_ole_read_next from the 12-byte
//    long-value header, however many pages they span. A bound memo buffer would silently stop
//    at the bind size (MDB_BIND_SIZE, 16 KiB), and mdb_ole_read_full only works on bound OLE
//    columns. The length in the header is checked against what was read.
//  - libmdb trusts the file: on a damaged or cut-short file it can read stale pages, loop, use
//    up all memory or crash (seen on Northwind cut at page boundaries). On Unix the reading
//    therefore runs in a child process with a memory cap and a no-progress watchdog; the
//    program itself only ever sees "copied" or an error.

namespace {

constexpr int kJet3PageSize = 2048;
constexpr int kJet4PageSize = 4096;
// Row positions on a data page carry flags in their top bits (deleted, overflow).
constexpr int kRowOffsetMask = 0x1fff;
// Days between 1899-12-30 (day 0 of a Jet date) and the first and last dates Access accepts.
constexpr double kFirstJetDay = -657434.0; // 0100-01-01
constexpr double kLastJetDay = 2958465.0;  // 9999-12-31
constexpr int kRowsPerProgress = 512;

using Progress = std::function<void()>;

QString Utf8Name(const char* name)
{
    return QString::fromUtf8(name);
}

// SQLite identifiers in double quotes; names like "Order Details" or "Umsätze" stay as they are.
QByteArray QuoteIdentifier(const QByteArray& name)
{
    QByteArray out = name;
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

// Formats a Jet date (days since 1899-12-30, time of day as fraction) as
// "yyyy-mm-dd hh:nn:ss". A negative value counts the days backwards, but its fraction is still
// the time of that day: -1.25 is 1899-12-29 06:00. False when the value is no Access date.
bool JetDateBytes(double value, QByteArray* out)
{
    if (!std::isfinite(value) || value <= kFirstJetDay - 1.0 || value >= kLastJetDay + 1.0)
        return false;
    double whole = 0.0;
    const double fraction = std::modf(value, &whole);
    qint64 day = static_cast<qint64>(whole);
    qint64 seconds = std::llround(std::fabs(fraction) * 86400.0);
    if (seconds >= 86400) {
        // Rounded up to midnight: that is the start of the following day.
        if (day < static_cast<qint64>(kLastJetDay)) {
            seconds -= 86400;
            ++day;
        } else {
            seconds = 86399;
        }
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                  date.day(), int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    *out = QByteArray(buf);
    return true;
}

struct SqliteStatement {
    sqlite3_stmt* stmt = nullptr;
    ~SqliteStatement() { sqlite3_finalize(stmt); }
};

QString SqliteMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool SqliteExec(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : "SQLite error");
    sqlite3_free(message);
    return false;
}

// One Jet file being read into one SQLite database.
class JetReader {
public:
    JetReader(MdbHandle* mdb, sqlite3* db, qint64 fileSize, Progress progress)
        : m_mdb(mdb), m_db(db), m_fileSize(fileSize), m_progress(std::move(progress))
    {
    }

    bool Init(QString* error)
    {
        // libmdb converts text to the character set named by MDBICONV, UTF-8 by default.
        const char* charset = mdb_target_charset(m_mdb);
        const QByteArray name = QByteArray(charset ? charset : "UTF-8").toUpper();
        if (name != "UTF-8" && name != "UTF8") {
            m_decoder = QStringDecoder(name.constData());
            if (!m_decoder.isValid()) {
                *error = QStringLiteral("libmdb converts text to %1, which cannot be read back")
                             .arg(QString::fromLatin1(name));
                return false;
            }
            m_recode = true;
        }
        m_jet3 = m_mdb->f->jet_version == MDB_VER_JET3;
        return true;
    }

    bool CopyTable(MdbCatalogEntry* entry, QString* error);

private:
    enum class Kind { Bool, Byte, Int16, Int32, Money, Float, Double, Date, Binary, Text, Memo,
                      Ole, Guid, Numeric, Raw };

    struct Column {
        MdbColumn* col = nullptr;
        Kind kind = Kind::Raw;
        QByteArray name;
        QByteArray type;
    };

    bool ReadColumns(MdbTableDef* table, std::vector<Column>* columns, int* autoColumn,
                     QString* error);
    bool CreateTable(const QByteArray& table, const std::vector<Column>& columns, int keyColumn,
                     QString* error);
    bool CopyRows(MdbTableDef* table, const QByteArray& tableName,
                  const std::vector<Column>& columns, QString* error, bool* keyConflict);
    bool BindValue(sqlite3_stmt* stmt, int index, const Column& c, const MdbField& field,
                   QString* error);
    bool ToUtf8(const char* src, size_t length, QByteArray* out);
    bool NameToUtf8(const char* name, QByteArray* out);
    bool Recode(const char* text, qsizetype length, QByteArray* out);
    bool ReadLongValue(const Column& c, const MdbField& field, QByteArray* out, QString* error);
    void Tick()
    {
        if (m_progress)
            m_progress();
    }

    MdbHandle* m_mdb;
    sqlite3* m_db;
    qint64 m_fileSize;
    Progress m_progress;
    bool m_jet3 = false;
    bool m_recode = false;
    QStringDecoder m_decoder;
    QByteArray m_text;
    QByteArray m_value;
    std::vector<char> m_chunk = std::vector<char>(MDB_BIND_SIZE);
};

bool JetReader::ToUtf8(const char* src, size_t length, QByteArray* out)
{
    if (length == 0) {
        out->clear();
        return true;
    }
    // Worst cases: a Jet 3 byte or a compressed Jet 4 character becomes up to three UTF-8
    // bytes, a UCS-2 pair up to three as well.
    m_text.resize(qsizetype(length) * 3 + 8);
    const int n = mdb_unicode2ascii(m_mdb, src, length, m_text.data(), size_t(m_text.size()));
    if (n < 0 || n > m_text.size())
        return false;
    if (!m_recode) {
        *out = QByteArray(m_text.constData(), n);
        return true;
    }
    return Recode(m_text.constData(), n, out);
}

// Table and column names come from libmdb already converted to its target character set.
bool JetReader::NameToUtf8(const char* name, QByteArray* out)
{
    if (!m_recode) {
        *out = QByteArray(name);
        return true;
    }
    return Recode(name, qsizetype(std::strlen(name)), out);
}

bool JetReader::Recode(const char* text, qsizetype length, QByteArray* out)
{
    m_decoder.resetState();
    const QString decoded = m_decoder.decode(QByteArrayView(text, length));
    if (m_decoder.hasError())
        return false;
    *out = decoded.toUtf8();
    return true;
}

bool JetReader::ReadLongValue(const Column& c, const MdbField& field, QByteArray* out,
                              QString* error)
{
    out->clear();
    if (field.siz == 0)
        return true;
    if (field.siz < MDB_MEMO_OVERHEAD) {
        *error = QStringLiteral("damaged long value header");
        return false;
    }
    char header[MDB_MEMO_OVERHEAD];
    std::memcpy(header, m_mdb->pg_buf + field.start, MDB_MEMO_OVERHEAD);
    const quint32 total = qFromLittleEndian<quint32>(header) & 0x3fffffffu;
    if (total == 0)
        return true;
    if (qint64(total) > m_fileSize) {
        *error = QStringLiteral("long value of %1 bytes in a file of %2 bytes")
                     .arg(total)
                     .arg(m_fileSize);
        return false;
    }
    out->reserve(qsizetype(total));
    // mdb_ole_read copies each piece into the column's bound buffer. The column is bound only
    // while its value is read, so that fetching rows does not also convert it; the pointer is
    // set directly because mdb_bind_column ignores a null pointer and cannot unbind.
    c.col->bind_ptr = m_chunk.data();
    size_t n = mdb_ole_read(m_mdb, c.col, header, m_chunk.size());
    int pieces = 0;
    bool overrun = false;
    while (n > 0) {
        if (qint64(out->size()) + qint64(n) > qint64(total)) {
            overrun = true;
            break;
        }
        out->append(m_chunk.data(), qsizetype(n));
        if (++pieces % 256 == 0)
            Tick();
        n = mdb_ole_read_next(m_mdb, c.col, header);
    }
    c.col->bind_ptr = nullptr;
    if (overrun || out->size() != qsizetype(total)) {
        *error = QStringLiteral("long value in column %1 is damaged (%2 of %3 bytes readable)")
                     .arg(Utf8Name(c.col->name))
                     .arg(out->size())
                     .arg(total);
        return false;
    }
    return true;
}

bool JetReader::ReadColumns(MdbTableDef* table, std::vector<Column>* columns, int* autoColumn,
                            QString* error)
{
    int autoCount = 0;
    *autoColumn = -1;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        Column c;
        c.col = col;
        if (!NameToUtf8(col->name, &c.name)) {
            *error = QStringLiteral("a column name cannot be converted");
            return false;
        }
        switch (col->col_type) {
        case MDB_BOOL: c.kind = Kind::Bool; c.type = "INTEGER"; break;
        case MDB_BYTE: c.kind = Kind::Byte; c.type = "INTEGER"; break;
        case MDB_INT: c.kind = Kind::Int16; c.type = "INTEGER"; break;
        case MDB_LONGINT: c.kind = Kind::Int32; c.type = "INTEGER"; break;
        case MDB_COMPLEX: c.kind = Kind::Int32; c.type = "INTEGER"; break;
        case MDB_MONEY: c.kind = Kind::Money; c.type = "REAL"; break;
        case MDB_FLOAT: c.kind = Kind::Float; c.type = "REAL"; break;
        case MDB_DOUBLE: c.kind = Kind::Double; c.type = "REAL"; break;
        case MDB_DATETIME: c.kind = Kind::Date; c.type = "DATETIME"; break;
        case MDB_BINARY: c.kind = Kind::Binary; c.type = "BLOB"; break;
        case MDB_OLE: c.kind = Kind::Ole; c.type = "BLOB"; break;
        case MDB_MEMO: c.kind = Kind::Memo; c.type = "TEXT"; break;
        case MDB_REPID: c.kind = Kind::Guid; c.type = "VARCHAR(38)"; break;
        case MDB_NUMERIC:
            c.kind = Kind::Numeric;
            c.type = "DECIMAL(" + QByteArray::number(col->col_prec) + ','
                + QByteArray::number(col->col_scale) + ')';
            break;
        case MDB_TEXT: {
            c.kind = Kind::Text;
            // The declared size counts bytes: one per character in Jet 3, two (UCS-2) in Jet 4.
            const int chars = m_jet3 ? col->col_size : col->col_size / 2;
            c.type = chars > 0 ? "VARCHAR(" + QByteArray::number(chars) + ')' : "TEXT";
            break;
        }
        default: c.kind = Kind::Raw; c.type = "BLOB"; break;
        }
        if (col->col_type == MDB_LONGINT && col->is_long_auto) {
            ++autoCount;
            *autoColumn = int(i);
        }
        columns->push_back(c);
    }
    if (autoCount != 1) {
        *autoColumn = -1;
        return true;
    }
    // An AutoNumber becomes SQLite's own autoincrement key only where Jet kept it unique: it is
    // the single column of the primary key or of a unique index.
    const MdbColumn* autoCol = (*columns)[size_t(*autoColumn)].col;
    bool keyed = false;
    // mdb_read_indices fills table->indices; its return value is not a success flag in this
    // libmdb (it comes back NULL for tables whose indexes it did read).
    mdb_read_indices(table);
    if (table->indices) {
        for (unsigned i = 0; i < table->num_idxs && i < table->indices->len && !keyed; ++i) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
            const bool primary = idx->index_type == 1;
            const bool unique = (idx->flags & MDB_IDX_UNIQUE) != 0;
            keyed = idx->index_type != 2 && idx->num_keys == 1 && (primary || unique)
                && idx->key_col_num[0] == autoCol->col_num + 1;
        }
    }
    if (!keyed)
        *autoColumn = -1;
    return true;
}

bool JetReader::CreateTable(const QByteArray& table, const std::vector<Column>& columns,
                            int keyColumn, QString* error)
{
    QByteArray sql = "CREATE TABLE " + QuoteIdentifier(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sql += ", ";
        sql += QuoteIdentifier(columns[i].name) + ' ';
        sql += int(i) == keyColumn ? QByteArray("INTEGER PRIMARY KEY AUTOINCREMENT")
                                   : columns[i].type;
    }
    sql += ')';
    return SqliteExec(m_db, sql, error);
}

bool JetReader::BindValue(sqlite3_stmt* stmt, int index, const Column& c, const MdbField& field,
                          QString* error)
{
    // A Yes/No value lives in the row's NULL mask: set means Yes. It is never NULL.
    if (c.kind == Kind::Bool)
        return sqlite3_bind_int(stmt, index, field.is_null ? 0 : 1) == SQLITE_OK;
    if (field.is_null)
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;

    const unsigned char* p = m_mdb->pg_buf + field.start;
    auto need = [&](int bytes) {
        if (field.siz >= bytes)
            return true;
        *error = QStringLiteral("column %1 holds %2 bytes where %3 were expected")
                     .arg(Utf8Name(c.col->name))
                     .arg(field.siz)
                     .arg(bytes);
        return false;
    };
    int rc = SQLITE_OK;
    switch (c.kind) {
    case Kind::Byte:
        if (!need(1))
            return false;
        rc = sqlite3_bind_int(stmt, index, p[0]);
        break;
    case Kind::Int16:
        if (!need(2))
            return false;
        rc = sqlite3_bind_int(stmt, index, qFromLittleEndian<qint16>(p));
        break;
    case Kind::Int32:
        if (!need(4))
            return false;
        rc = sqlite3_bind_int(stmt, index, qFromLittleEndian<qint32>(p));
        break;
    case Kind::Money:
        // Currency is a 64-bit count of ten-thousandths.
        if (!need(8))
            return false;
        rc = sqlite3_bind_double(stmt, index, double(qFromLittleEndian<qint64>(p)) / 10000.0);
        break;
    case Kind::Float: {
        if (!need(4))
            return false;
        const quint32 bits = qFromLittleEndian<quint32>(p);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        rc = sqlite3_bind_double(stmt, index, double(f));
        break;
    }
    case Kind::Double:
    case Kind::Date: {
        if (!need(8))
            return false;
        const quint64 bits = qFromLittleEndian<quint64>(p);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        if (c.kind == Kind::Date && JetDateBytes(d, &m_value))
            rc = sqlite3_bind_text(stmt, index, m_value.constData(), int(m_value.size()),
                                   SQLITE_TRANSIENT);
        else // no valid date: keep the stored number rather than lose it
            rc = sqlite3_bind_double(stmt, index, d);
        break;
    }
    case Kind::Text:
        if (!ToUtf8(reinterpret_cast<const char*>(p), size_t(field.siz), &m_value)) {
            *error = QStringLiteral("text in column %1 cannot be converted")
                         .arg(Utf8Name(c.col->name));
            return false;
        }
        rc = sqlite3_bind_text(stmt, index, m_value.constData(), int(m_value.size()),
                               SQLITE_TRANSIENT);
        break;
    case Kind::Memo: {
        if (!ReadLongValue(c, field, &m_value, error))
            return false;
        QByteArray text;
        if (!ToUtf8(m_value.constData(), size_t(m_value.size()), &text)) {
            *error = QStringLiteral("memo in column %1 cannot be converted")
                         .arg(Utf8Name(c.col->name));
            return false;
        }
        rc = sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Kind::Ole:
        if (!ReadLongValue(c, field, &m_value, error))
            return false;
        rc = sqlite3_bind_blob64(stmt, index, m_value.constData(), sqlite3_uint64(m_value.size()),
                                 SQLITE_TRANSIENT);
        break;
    case Kind::Guid: {
        if (!need(16))
            return false;
        char* text = mdb_uuid_to_string(m_mdb->pg_buf, field.start);
        rc = sqlite3_bind_text(stmt, index, text ? text : "", -1, SQLITE_TRANSIENT);
        g_free(text);
        break;
    }
    case Kind::Numeric: {
        if (!need(17))
            return false;
        char* text =
            mdb_numeric_to_string(m_mdb, field.start, c.col->col_scale, c.col->col_prec);
        rc = sqlite3_bind_text(stmt, index, text ? text : "", -1, SQLITE_TRANSIENT);
        g_free(text);
        break;
    }
    case Kind::Binary:
    case Kind::Raw:
    case Kind::Bool:
        rc = sqlite3_bind_blob(stmt, index, p, field.siz, SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) {
        *error = SqliteMessage(m_db);
        return false;
    }
    return true;
}

bool JetReader::CopyRows(MdbTableDef* table, const QByteArray& tableName,
                         const std::vector<Column>& columns, QString* error, bool* keyConflict)
{
    *keyConflict = false;
    QByteArray sql = "INSERT INTO " + QuoteIdentifier(tableName) + " (";
    QByteArray marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + QuoteIdentifier(columns[i].name);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ')';
    SqliteStatement insert;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &insert.stmt, nullptr)
        != SQLITE_OK) {
        *error = SqliteMessage(m_db);
        return false;
    }

    // A row cannot take less than a byte of a page, so more rows than bytes means libmdb is
    // going round in circles on a damaged page chain.
    const qint64 rowLimit = m_fileSize;
    std::vector<MdbField> fields(std::max<size_t>(MDB_MAX_COLS, table->num_cols));
    qint64 rows = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        if (++rows > rowLimit) {
            *error = QStringLiteral("the rows do not end; the file is damaged");
            return false;
        }
        // The row just fetched is the one before the table's row cursor on the current page.
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(m_mdb, int(table->cur_row) - 1, &start, &size) != 0) {
            *error = QStringLiteral("row %1 cannot be found again on its page").arg(rows);
            return false;
        }
        start &= kRowOffsetMask;
        const int cracked = mdb_crack_row(table, start, size, fields.data());
        if (cracked < int(columns.size())) {
            *error = QStringLiteral("row %1 is damaged").arg(rows);
            return false;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!BindValue(insert.stmt, int(i) + 1, columns[i], fields[i], error)) {
                *error = QStringLiteral("row %1: %2").arg(QString::number(rows), *error);
                return false;
            }
        }
        const int rc = sqlite3_step(insert.stmt);
        if (rc != SQLITE_DONE) {
            *keyConflict = sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_PRIMARYKEY;
            *error = SqliteMessage(m_db);
            return false;
        }
        sqlite3_reset(insert.stmt);
        sqlite3_clear_bindings(insert.stmt);
        if (rows % kRowsPerProgress == 0)
            Tick();
    }
    // The table definition counts the rows; fewer rows read means pages of the table are gone.
    if (rows < qint64(table->num_rows)) {
        *error = QStringLiteral("only %1 of %2 rows could be read").arg(rows).arg(table->num_rows);
        return false;
    }
    return true;
}

bool JetReader::CopyTable(MdbCatalogEntry* entry, QString* error)
{
    const QString tableLabel = Utf8Name(entry->object_name);
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("table %1: %2").arg(tableLabel, why);
        return false;
    };
    Tick();
    struct TableFree {
        MdbTableDef* t;
        ~TableFree()
        {
            if (t)
                mdb_free_tabledef(t);
        }
    } table{mdb_read_table(entry)};
    if (!table.t)
        return fail(QStringLiteral("its definition cannot be read"));
    if (!mdb_read_columns(table.t) || table.t->num_cols == 0)
        return fail(QStringLiteral("its columns cannot be read"));

    QByteArray name;
    if (!NameToUtf8(entry->object_name, &name))
        return fail(QStringLiteral("its name cannot be converted"));

    std::vector<Column> columns;
    int keyColumn = -1;
    QString why;
    if (!ReadColumns(table.t, &columns, &keyColumn, &why))
        return fail(why);

    // Each table in its own savepoint, so that a key that turns out not to be unique after all
    // can be dropped and the table copied again with a plain INTEGER column.
    const QByteArray savepoint = "SAVEPOINT jet_table";
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!SqliteExec(m_db, savepoint, &why))
            return fail(why);
        bool keyConflict = false;
        if (CreateTable(name, columns, keyColumn, &why)
            && CopyRows(table.t, name, columns, &why, &keyConflict)) {
            if (!SqliteExec(m_db, "RELEASE jet_table", &why))
                return fail(why);
            return true;
        }
        QString ignored;
        SqliteExec(m_db, "ROLLBACK TO jet_table", &ignored);
        SqliteExec(m_db, "RELEASE jet_table", &ignored);
        if (!keyConflict || keyColumn < 0)
            break;
        keyColumn = -1;
    }
    return fail(why);
}

bool IsSystemTable(MdbCatalogEntry* entry)
{
    return !mdb_is_user_table(entry)
        || qstrnicmp(entry->object_name, "MSys", 4) == 0;
}

// True when every row that the catalogue table MSysObjects declares can be read.
bool CatalogComplete(MdbCatalogEntry* objects)
{
    MdbTableDef* table = mdb_read_table(objects);
    if (!table)
        return false;
    bool complete = false;
    if (mdb_read_columns(table)) {
        const qint64 declared = table->num_rows;
        qint64 rows = 0;
        mdb_rewind_table(table);
        while (rows < declared && mdb_fetch_row(table))
            ++rows;
        complete = rows == declared;
    }
    mdb_free_tabledef(table);
    return complete;
}

// Reads every user table of the Jet file into a new SQLite database at sqlitePath, in one
// transaction. sqlitePath must not exist or be empty.
bool ConvertJetFileInto(const QString& jetPath, const QString& sqlitePath, qint64 fileSize,
                        const Progress& progress, QString* error)
{
    struct MdbClose {
        MdbHandle* h;
        ~MdbClose()
        {
            if (h)
                mdb_close(h);
        }
    } mdb{mdb_open(QFile::encodeName(jetPath).constData(), MDB_NOFLAGS)};
    if (!mdb.h) {
        *error = QStringLiteral("the Access database cannot be opened");
        return false;
    }
    if (!mdb_read_catalog(mdb.h, MDB_TABLE)) {
        *error = QStringLiteral("the list of tables cannot be read; the file is damaged");
        return false;
    }
    std::vector<MdbCatalogEntry*> tables;
    MdbCatalogEntry* objects = nullptr;
    for (unsigned i = 0; i < mdb.h->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb.h->catalog, i));
        if (entry->object_type != MDB_TABLE)
            continue;
        if (qstricmp(entry->object_name, "MSysObjects") == 0)
            objects = entry;
        else if (!IsSystemTable(entry))
            tables.push_back(entry);
    }
    // libmdb builds its list of tables from the rows of MSysObjects it can read; a file cut short
    // loses some of them without a word. The table's own row count tells.
    if (!objects || !CatalogComplete(objects)) {
        *error = QStringLiteral("the list of tables is incomplete; the file is damaged");
        return false;
    }

    struct SqliteClose {
        sqlite3* db = nullptr;
        ~SqliteClose() { sqlite3_close_v2(db); }
    } db;
    if (sqlite3_open_v2(sqlitePath.toUtf8().constData(), &db.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        *error = db.db ? SqliteMessage(db.db) : QStringLiteral("cannot create the new database");
        return false;
    }
    JetReader reader(mdb.h, db.db, fileSize, progress);
    if (!reader.Init(error) || !SqliteExec(db.db, "BEGIN", error))
        return false;
    for (MdbCatalogEntry* entry : tables) {
        if (!reader.CopyTable(entry, error))
            return false; // closing without COMMIT discards everything written
    }
    if (!SqliteExec(db.db, "COMMIT", error))
        return false;
    sqlite3* handle = db.db;
    db.db = nullptr;
    if (sqlite3_close(handle) != SQLITE_OK) {
        *error = SqliteMessage(handle);
        sqlite3_close_v2(handle);
        return false;
    }
    return true;
}

#if defined(Q_OS_UNIX)

constexpr int kNoProgressSeconds = 60;

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Caps the child's address space: what it has now plus room for the largest long value a file
// of this size can hold several times over. A runaway allocation then fails instead of taking
// the machine's memory.
void LimitChildMemory(qint64 fileSize)
{
#if defined(Q_OS_LINUX)
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    if (fd < 0)
        return;
    char buf[128] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return;
    const unsigned long long pages = std::strtoull(buf, nullptr, 10);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages == 0 || pageSize <= 0)
        return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    rlim_t wanted = rlim_t(pages) * rlim_t(pageSize) + (rlim_t(128) << 20) + rlim_t(fileSize) * 8;
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    if (limit.rlim_cur != RLIM_INFINITY && wanted > limit.rlim_cur)
        return;
    limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_AS, &limit);
#else
    Q_UNUSED(fileSize);
#endif
}

// Runs the conversion in a child process. The child reports progress as '.' bytes and a failure
// as '!' followed by the reason on one pipe; libmdb's own complaints go to its stderr, a second
// pipe, of which the start is kept for the error text (a damaged file can make libmdb print the
// same warning millions of times). A child that crashes, is stopped by the memory cap or stops
// making progress leaves only an error behind.
bool ConvertIsolated(const QString& jetPath, const QString& sqlitePath, qint64 fileSize,
                     QString* error)
{
    int report[2];
    int diag[2];
    if (::pipe(report) != 0)
        return ConvertJetFileInto(jetPath, sqlitePath, fileSize, {}, error);
    if (::pipe(diag) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return ConvertJetFileInto(jetPath, sqlitePath, fileSize, {}, error);
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {report[0], report[1], diag[0], diag[1]})
            ::close(fd);
        return ConvertJetFileInto(jetPath, sqlitePath, fileSize, {}, error);
    }
    if (pid == 0) {
        ::close(report[0]);
        ::close(diag[0]);
        ::dup2(diag[1], STDERR_FILENO);
        ::close(diag[1]);
        // The parent's crash handlers are not meant for this process.
        for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            std::signal(sig, SIG_DFL);
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        LimitChildMemory(fileSize);
        const int out = report[1];
        QString why;
        const bool ok = ConvertJetFileInto(jetPath, sqlitePath, fileSize,
                                           [out] { WriteAll(out, ".", 1); }, &why);
        if (!ok) {
            const QByteArray message = '!' + why.toUtf8();
            WriteAll(out, message.constData(), size_t(message.size()));
        }
        ::_exit(ok ? 0 : 1);
    }

    ::close(report[1]);
    ::close(diag[1]);
    constexpr qsizetype kDiagnosticsKept = 1024;
    QByteArray message;
    QByteArray diagnostics;
    bool inMessage = false;
    bool stalled = false;
    pollfd fds[2] = {{report[0], POLLIN, 0}, {diag[0], POLLIN, 0}};
    int open = 2;
    // Only the child's reports count as progress: libmdb can complain endlessly while it goes
    // round in circles.
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (open > 0) {
        const qint64 left = qint64(kNoProgressSeconds) * 1000 - sinceProgress.elapsed();
        if (left <= 0) {
            stalled = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const int r = ::poll(fds, 2, int(left));
        if ((r < 0 && errno == EINTR) || r == 0)
            continue;
        if (r < 0)
            break;
        for (pollfd& p : fds) {
            if (p.fd < 0 || p.revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) { // that end is closed: the child is done with it
                ::close(p.fd);
                p.fd = -1;
                --open;
                continue;
            }
            if (p.fd == diag[0]) {
                if (diagnostics.size() < kDiagnosticsKept)
                    diagnostics.append(
                        buf, std::min<qsizetype>(n, kDiagnosticsKept - diagnostics.size()));
                continue;
            }
            sinceProgress.restart();
            for (ssize_t i = 0; i < n; ++i) {
                if (inMessage)
                    message += buf[i];
                else if (buf[i] == '!')
                    inMessage = true;
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0)
            ::close(p.fd);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    // libmdb's first complaint, on one line, says where reading went wrong.
    QString detail = QString::fromUtf8(diagnostics).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!detail.isEmpty())
        detail = QStringLiteral(" (libmdb: %1)").arg(detail);
    if (stalled) {
        *error = QStringLiteral("reading the Access database made no progress for %1 seconds; "
                                "the file is probably damaged%2")
                     .arg(kNoProgressSeconds)
                     .arg(detail);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFEXITED(status)) {
        *error = (message.isEmpty() ? QStringLiteral("the conversion failed")
                                    : QString::fromUtf8(message))
            + detail;
        return false;
    }
    *error = QStringLiteral("reading the Access database failed (signal %1); the file is "
                            "probably damaged%2")
                 .arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                 .arg(detail);
    return false;
}

#endif

void RemoveSqliteFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}


} // namespace

bool IsAccessFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    if (head.size() < 19)
        return false;
    const QByteArray magic = head.mid(4, 15);
    return magic == QByteArray("Standard Jet DB") || magic == QByteArray("Standard ACE DB");
}

QString AccessDateText(double value)
{
    QByteArray text;
    return JetDateBytes(value, &text) ? QString::fromLatin1(text) : QString();
}

bool ConvertAccessCopy(const QString& accessPath, const QString& sqlitePath, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!IsAccessFile(accessPath))
        return fail(QStringLiteral("%1 is not an Access database").arg(accessPath));
    if (QFileInfo::exists(sqlitePath))
        return fail(QStringLiteral("%1 exists already").arg(sqlitePath));

    // Byte 0x14 is the engine version: 0 for Jet 3 with 2 KiB pages, Jet 4 and ACE use 4 KiB.
    QFile original(accessPath);
    if (!original.open(QIODevice::ReadOnly))
        return fail(original.errorString());
    const QByteArray head = original.read(0x15);
    const qint64 fileSize = original.size();
    original.close();
    const int pageSize = head.size() > 0x14 && head.at(0x14) == 0 ? kJet3PageSize : kJet4PageSize;
    // A Jet file is whole pages, the table catalogue starting on page 2. Anything else was cut
    // short (an interrupted copy), and libmdb would read past its end.
    if (fileSize < 3 * pageSize)
        return fail(QStringLiteral("the Access database %1 is incomplete (only %2 bytes)")
                        .arg(accessPath)
                        .arg(fileSize));
    if (fileSize % pageSize != 0)
        return fail(QStringLiteral("the Access database %1 is incomplete (%2 bytes is not a whole "
                                   "number of %3-byte pages)")
                        .arg(accessPath)
                        .arg(fileSize)
                        .arg(pageSize));

    QString why;
#if defined(Q_OS_UNIX)
    const bool converted = ConvertIsolated(accessPath, sqlitePath, fileSize, &why);
#else
    const bool converted = ConvertJetFileInto(accessPath, sqlitePath, fileSize, {}, &why);
#endif
    if (!converted) {
        RemoveSqliteFiles(sqlitePath);
        return fail(QStringLiteral("converting %1 failed: %2").arg(accessPath, why));
    }
    return true;
}

struct AccessTables::Copy {
    QTemporaryDir dir;
    QString path;
    QString connection;
    QStringList tables;

    ~Copy()
    {
        if (!connection.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(connection, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        }
    }
};

AccessTables::AccessTables() = default;
AccessTables::~AccessTables() = default;

void AccessTables::Close()
{
    m_copy.reset();
}

bool AccessTables::isOpen() const
{
    return m_copy != nullptr;
}

bool AccessTables::Open(const QString& path, QString* error)
{
    Close();
    auto copy = std::make_unique<Copy>();
    if (!copy->dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder for reading %1").arg(path);
        return false;
    }
    copy->path = copy->dir.filePath(QStringLiteral("tables.sqlite"));
    if (!ConvertAccessCopy(path, copy->path, error))
        return false;
    copy->connection = QStringLiteral("access-tables-") + QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), copy->connection);
    db.setDatabaseName(copy->path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // The copy creates the tables in the file's catalogue order.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type='table' "
                               "and name not like 'sqlite_%' order by rowid"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        copy->tables << q.value(0).toString();
    m_copy = std::move(copy);
    return true;
}

QStringList AccessTables::TableNames() const
{
    return m_copy ? m_copy->tables : QStringList();
}

QString AccessTables::CopyPath() const
{
    return m_copy ? m_copy->path : QString();
}

bool AccessTables::ReadTable(const QString& name, AccessTable* table, QString* error) const
{
    if (!m_copy || !m_copy->tables.contains(name)) {
        if (error)
            *error = QStringLiteral("there is no table %1").arg(name);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_copy->connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (!q.exec(QStringLiteral("select * from \"%1\"").arg(quoted))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    AccessTable result;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        result.columns << record.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(result.columns.size());
        for (int i = 0; i < result.columns.size(); ++i)
            row << q.value(i);
        result.rows << row;
    }
    *table = std::move(result);
    return true;
}
