/*
 * Makes Jet-style SQL run on SQLite in two ways. RegisterJetFunctions takes the raw sqlite3 handle
 * from a Qt connection and registers left, CDATE, year, month and cstr as scalar functions. Each
 * function reads its arguments through ArgText and returns text through ResultText. CDATE, year
 * and month share ParseJetDate. AdaptJetSql rewrites a statement's text before it is run, so that
 * a call to left reaches the registered function and #...# literals become SQLite strings.
 */
#include "core/db/JetFunctions.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace {

QString ArgText(sqlite3_value* v)
{
    // The byte count is read after the text call, so it is the length of the UTF-8 form. A NULL
    // pointer gives a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void ResultText(sqlite3_context* ctx, const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is freed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Accepts the date forms the program writes and Jet reads: "yyyy-m-d" or "yyyy/m/d", optionally
// followed by "h:n[:s]"; blanks around are ignored.
bool ParseJetDate(const QString& text, QDateTime* out, bool* hasTime)
{
    // Compiled once and shared by every call. "." is also accepted as a separator, and a "T" or
    // blanks may sit between date and time.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Impossible dates fail here, such as month 13 or day 31 in a 30-day month.
    if (!d.isValid())
        return false;
    QTime t(0, 0, 0);
    *hasTime = m.capturedLength(4) > 0;
    if (*hasTime) {
        // Without seconds, captured(6) is empty and toInt gives 0. Hour 24 or minute 60 fails
        // isValid.
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!t.isValid())
            return false;
    }
    *out = QDateTime(d, t);
    return true;
}

void JetLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text that is not a number gives n = 0. A negative n is clamped to 0 and yields "". An n
    // beyond the length yields the whole text, counted in UTF-16 units.
    int n = sqlite3_value_int(argv[1]);
    ResultText(ctx, ArgText(argv[0]).left(qMax(0, n)));
}

void JetCDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QDateTime dt;
    bool hasTime = false;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !ParseJetDate(ArgText(argv[0]), &dt, &hasTime)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Month and day come out zero-padded, so "yyyy-m-d" input becomes sortable "yyyy-MM-dd".
    ResultText(ctx, dt.toString(hasTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                        : QStringLiteral("yyyy-MM-dd")));
}

// Which 0 returns the year and any other value the month. A parsed time part is ignored.
template <int Which>
void JetDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QDateTime dt;
    bool hasTime = false;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !ParseJetDate(ArgText(argv[0]), &dt, &hasTime)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Which == 0 ? dt.date().year() : dt.date().month());
}

void JetCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
        ResultText(ctx, QString::number(sqlite3_value_int64(argv[0])));
        return;
    case SQLITE_FLOAT:
        // Fifteen significant digits, so 0.1 gives "0.1" rather than a 17-digit rounding artefact.
        ResultText(ctx, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
        return;
    default:
        // Text and blobs both go through ArgText.
        ResultText(ctx, ArgText(argv[0]));
    }
}

} // namespace

bool RegisterJetFunctions(QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    QVariant handle = db.driver()->handle();
    // Only Qt's SQLite driver reports a handle of this type name, so other drivers are rejected
    // before the cast below.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        return false;
    // DETERMINISTIC is allowed because each function's result depends only on its arguments.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"left", 2, JetLeft},   {"CDATE", 1, JetCDate},         {"year", 1, JetDatePart<0>},
        {"month", 1, JetDatePart<1>}, {"cstr", 1, JetCStr},
    };
    for (const Fn& f : fns) {
        // Stops at the first failure; functions registered before it stay registered.
        if (sqlite3_create_function_v2(h, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                       nullptr)
            != SQLITE_OK)
            return false;
    }
    return true;
}

QString AdaptJetSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    const qsizetype n = sql.size();
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        // For ' and " a doubled closing character is an escape. For [ the first ] ends it. An
        // unclosed quote copies the rest of the statement.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // Copy a quoted text or identifier unchanged ('' inside a text is an escaped quote).
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype end = sql.indexOf(QLatin1Char('#'), i + 1);
            // A # without a partner is copied unchanged. The text between the marks is not
            // escaped, so #a'b# gives 'a'b'.
            if (end > i) {
                out += QLatin1Char('\'') + sql.mid(i + 1, end - i - 1) + QLatin1Char('\'');
                i = end + 1;
                continue;
            }
        }
        // Only the whole word left followed by optional blanks and "(" is rewritten, in any case.
        // "LEFT (Name, 3)" becomes "left" (Name, 3), while LEFT JOIN and leftover stay as they
        // are.
        if ((c == QLatin1Char('l') || c == QLatin1Char('L')) && (i == 0 || !isWordChar(sql.at(i - 1)))
            && sql.mid(i, 4).compare(QLatin1String("left"), Qt::CaseInsensitive) == 0
            && (i + 4 >= n || !isWordChar(sql.at(i + 4)))) {
            qsizetype j = i + 4;
            while (j < n && sql.at(j).isSpace())
                ++j;
            if (j < n && sql.at(j) == QLatin1Char('(')) {
                out += QLatin1String("\"left\"");
                i += 4;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}
