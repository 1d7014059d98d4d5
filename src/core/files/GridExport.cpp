/*
 * Writes tabular data to an .xlsx workbook through libxlsxwriter. GridExportFromModel copies a Qt
 * model into GridExportData and gives each column a kind from the types of its values.
 * ExportGridToSpreadsheet then picks and prepares a folder, claims a unique file name, and writes
 * a title, headers, rows and a totals row with fitted column widths. ShowExportedWorkbook passes
 * the resulting path to an opener supplied by the caller and warns when nothing opened it.
 */
#include "core/files/GridExport.h"

#include "core/base/Dialogs.h"
#include "core/base/GbkText.h"
#include "core/files/CellText.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTime>
#include <xlsxwriter.h>

namespace {

// Excel's own limits; a grid beyond them cannot be written as one sheet.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

// Control characters and the characters /\:*?"<>| become '_', so "a/b: c" gives "a_b_ c". The
// result is trimmed and cut to 60 characters, and an empty result becomes "export".
QString FileSafeTitle(const QString& title)
{
    QString safe;
    for (QChar c : title) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            safe.append(QLatin1Char('_'));
        else
            safe.append(c);
    }
    safe = safe.trimmed();
    return safe.isEmpty() ? QStringLiteral("export") : safe.left(60);
}

// The text a non-numeric field is written as.
QString FieldText(const QVariant& value)
{
    // A QDateTime whose time is exactly 00:00:00 is written as its date alone.
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberDisplayText(value.toDouble());
    default:
        return value.toString();
    }
}

bool IsNumericType(int id)
{
    // Bool is not listed here, so GridFieldKindOf can give it its own kind.
    switch (id) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Display width of a text in the sheet's units: a Chinese character is about two digits wide.
double TextWidth(const QString& text)
{
    return GbkLength(text);
}

// Owns the libxlsxwriter handle so that every early return frees it. The export sets wb to null
// after its own close, so the handle is never closed twice.
struct Workbook {
    lxw_workbook* wb = nullptr;
    ~Workbook()
    {
        // A workbook that was not closed successfully still has to be freed.
        if (wb)
            workbook_close(wb);
    }
};

} // namespace

GridFieldKind GridFieldKindOf(QMetaType type)
{
    if (type.id() == QMetaType::Bool)
        return GridFieldKind::Boolean;
    // Every type that is neither Bool nor one of the numeric ids, including strings and dates, is
    // Text.
    return IsNumericType(type.id()) ? GridFieldKind::Numeric : GridFieldKind::Text;
}

GridExportData GridExportFromModel(const QAbstractItemModel& model)
{
    GridExportData grid;
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    // Rows are sized up front because the outer loop runs over columns, and each pass appends one
    // value to every row, which keeps values in column order.
    grid.rows.resize(rows);
    for (int c = 0; c < columns; ++c) {
        GridExportColumn column;
        column.title = model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        bool sawValue = false;
        bool allNumeric = true, allBool = true;
        for (int r = 0; r < rows; ++r) {
            // EditRole is read rather than DisplayRole so that numbers and booleans keep their
            // types.
            const QVariant v = model.data(model.index(r, c), Qt::EditRole);
            grid.rows[r].append(v);
            if (v.isNull())
                continue;
            sawValue = true;
            const GridFieldKind k = GridFieldKindOf(v.metaType());
            allNumeric = allNumeric && k == GridFieldKind::Numeric;
            allBool = allBool && k == GridFieldKind::Boolean;
        }
        // Null values do not vote. A column holding only nulls, or numbers mixed with booleans,
        // stays Text.
        if (sawValue && allNumeric)
            column.kind = GridFieldKind::Numeric;
        else if (sawValue && allBool)
            column.kind = GridFieldKind::Boolean;
        grid.columns.append(column);
    }
    return grid;
}

QString DefaultExportFolder()
{
    // The user's own cache folder, not a shared temporary one: there anybody on the machine could
    // read the exported numbers and texts, or put a link in place of the folder beforehand.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Without a cache location, ~/.cache under the home folder is used.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir(base).filePath(QStringLiteral("velmora/exports"));
}

int RemoveOldExports(const QString& folder, const QDateTime& now)
{
    const QDateTime limit = now.addDays(-kExportKeepDays);
    int removed = 0;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // A file that cannot be removed is not counted and is tried again by the next export.
        if (file.lastModified() < limit && QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString SpreadsheetColumnName(int column)
{
    QString name;
    // Bijective base 26. For column 27, n=28 gives 'B', then n=1 gives 'A', so the result is "AB".
    // Column 25 gives "Z" and column 26 gives "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString ExportGridToSpreadsheet(const GridExportData& grid, const QString& title, QString* error,
                                const QString& folder)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    const int c = int(grid.columns.size());
    const int n = int(grid.rows.size());
    if (c == 0)
        return fail(QStringLiteral("表格没有列，无法导出"));
    // Three rows beyond the data are needed: the title, the header and the totals.
    if (c > kMaxSheetColumns || n + 3 > kMaxSheetRows)
        return fail(QStringLiteral("表格太大，超过了电子表格的行数或列数上限"));

    // A folder given by the caller is used as it is; only the default folder is restricted and
    // pruned.
    const QString dir = folder.isEmpty() ? DefaultExportFolder() : folder;
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("无法创建导出文件夹：") + QDir::toNativeSeparators(dir));
    if (folder.isEmpty()) {
        // Only the user may enter the folder; the files in it are made owner-only as well.
        QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        RemoveOldExports(dir, QDateTime::currentDateTime());
    }
    QString path;
    {
        // Claim a fresh name; the writer replaces the empty file.
        QTemporaryFile claim(QDir(dir).filePath(FileSafeTitle(title) + QStringLiteral("_XXXXXX.xlsx")));
        // The empty file must survive the end of this scope so that its name stays taken until
        // workbook_new writes over it.
        claim.setAutoRemove(false);
        if (!claim.open())
            return fail(QStringLiteral("无法在导出文件夹中建立文件：") + QDir::toNativeSeparators(dir));
        // Read after open, once the XXXXXX has been replaced by the generated characters.
        path = claim.fileName();
    }

    Workbook book;
    // encodeName converts the path to the file system's encoding, which the C library expects.
    const QByteArray nativePath = QFile::encodeName(path);
    book.wb = workbook_new(nativePath.constData());
    if (!book.wb) {
        // Removes the empty claimed file so that a failed export leaves nothing behind.
        QFile::remove(path);
        return fail(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path));
    }
    lxw_worksheet* ws = workbook_add_worksheet(book.wb, "Sheet1");

    const QByteArray tableFont = QStringLiteral("宋体").toUtf8();
    // Every call adds a separate format to the workbook. Only the header, text and number formats
    // below are made, each once.
    auto tableFormat = [&](bool bold, bool text) {
        lxw_format* f = workbook_add_format(book.wb);
        format_set_font_name(f, tableFont.constData());
        format_set_font_size(f, 9);
        format_set_border(f, LXW_BORDER_THIN);
        format_set_align(f, LXW_ALIGN_CENTER);
        if (bold)
            format_set_bold(f);
        if (text)
            format_set_num_format_index(f, 49); // the built-in text format "@"
        return f;
    };
    // The title keeps the default font and gets no border, so it stands apart from the table.
    lxw_format* titleFormat = workbook_add_format(book.wb);
    format_set_font_size(titleFormat, 12);
    lxw_format* headerFormat = tableFormat(true, false);
    lxw_format* textFormat = tableFormat(false, true);
    lxw_format* numberFormat = tableFormat(false, false);

    QVector<double> widths(c, 0);
    // The column totals computed here are stored as the cached results of the SUM formulas, so a
    // viewer shows them without recalculating.
    QVector<double> sums(c, 0);
    // Keeps the widest text seen in each column. Headers count 1.15 times their width because they
    // are bold.
    auto fit = [&](int col, const QString& text, double factor = 1.0) {
        widths[col] = qMax(widths[col], TextWidth(text) * factor);
    };

    // A failing cell is skipped and the rest of the table is still written.
    worksheet_write_string(ws, 0, 1, title.toUtf8().constData(), titleFormat);
    for (int j = 0; j < c; ++j) {
        const QString& t = grid.columns.at(j).title;
        worksheet_write_string(ws, 1, lxw_col_t(j), t.toUtf8().constData(), headerFormat);
        fit(j, t, 1.15);
    }

    for (int k = 0; k < n; ++k) {
        const QVector<QVariant>& values = grid.rows.at(k);
        // Records start at sheet row 3, after the title and the header.
        const lxw_row_t r = lxw_row_t(k + 2);
        for (int j = 0; j < c; ++j) {
            // A row shorter than the column list reads its missing values as null.
            const QVariant v = j < values.size() ? values.at(j) : QVariant();
            switch (grid.columns.at(j).kind) {
            case GridFieldKind::Numeric: {
                bool ok = false;
                // A null value leaves ok false and falls to the blank branch. A string such as
                // "12" converts and is written as a number.
                const double d = v.isNull() ? 0 : v.toDouble(&ok);
                if (ok) {
                    worksheet_write_number(ws, r, lxw_col_t(j), d, numberFormat);
                    sums[j] += d;
                    fit(j, NumberDisplayText(d));
                } else if (!v.isNull() && !v.toString().isEmpty()) {
                    // Not a number after all: keep what the grid showed, as text.
                    worksheet_write_string(ws, r, lxw_col_t(j), v.toString().toUtf8().constData(),
                                           textFormat);
                    fit(j, v.toString());
                } else {
                    // A blank cell is written rather than skipped so that it still gets its
                    // border.
                    worksheet_write_blank(ws, r, lxw_col_t(j), numberFormat);
                }
                break;
            }
            case GridFieldKind::Boolean: {
                if (v.isNull()) {
                    worksheet_write_blank(ws, r, lxw_col_t(j), textFormat);
                    break;
                }
                // The boolean is written as the text "是" for true or "否" for false, not as an
                // Excel boolean.
                const QString yesNo = v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
                worksheet_write_string(ws, r, lxw_col_t(j), yesNo.toUtf8().constData(), textFormat);
                fit(j, yesNo);
                break;
            }
            case GridFieldKind::Text: {
                const QString text = v.isNull() ? QString() : FieldText(v);
                if (text.isEmpty())
                    worksheet_write_blank(ws, r, lxw_col_t(j), textFormat);
                else
                    worksheet_write_string(ws, r, lxw_col_t(j), text.toUtf8().constData(),
                                           textFormat);
                fit(j, text);
                break;
            }
            }
        }
    }

    // The totals row: no total under the first column.
    const lxw_row_t totals = lxw_row_t(n + 2);
    worksheet_write_string(ws, totals, 0, "合计", numberFormat);
    fit(0, QStringLiteral("合计"));
    for (int j = 1; j < c; ++j) {
        const QString letter = SpreadsheetColumnName(j);
        // With n=5 and j=1 this gives =SUM(B3:B7). Text and boolean columns get the formula as
        // well, with a cached total of 0.
        const QString formula = QStringLiteral("=SUM(%1%2:%1%3)").arg(letter).arg(3).arg(n + 2);
        worksheet_write_formula_num(ws, totals, lxw_col_t(j), formula.toUtf8().constData(),
                                    numberFormat, sums[j]);
        fit(j, NumberDisplayText(sums[j]));
    }

    for (int j = 0; j < c; ++j)
        worksheet_set_column(ws, lxw_col_t(j), lxw_col_t(j), qMin(255.0, widths[j] + 2.5), nullptr);

    const lxw_error result = workbook_close(book.wb);
    // Cleared even on failure, because the handle has been consumed by workbook_close.
    book.wb = nullptr;
    if (result != LXW_NO_ERROR) {
        // A workbook that failed to close may be incomplete, so the file is deleted and the
        // library's error text is added to the message.
        QFile::remove(path);
        return fail(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(path) + QStringLiteral(" (")
                    + QString::fromUtf8(lxw_strerror(result)) + QLatin1Char(')'));
    }
    return path;
}

bool ShowExportedWorkbook(const QString& path, Dialogs& dialogs,
                          const std::function<bool(const QString&)>& openWithDesktop)
{
    // An empty function counts as not opened, and the user is then told where the file was saved.
    if (openWithDesktop && openWithDesktop(path))
        return true;
    dialogs.ShowWarn(QStringLiteral("没有找到可以打开电子表格的程序，导出的文件保存在：\n")
                         + QDir::toNativeSeparators(path),
                     false);
    return false;
}
