// Legacy Excel workbooks (BIFF, .xls) through FreeXL.

#include "core/files/CellText.h"
#include "core/files/WorkbookParts.h"
#include "core/files/XlsFormulaCells.h"

#include <QFile>
#include <freexl.h>

namespace workbook_detail {

namespace {

// Maps a FreeXL return code to the reason shown to the user. Any code not listed falls to the
// generic damaged-file text, which carries the number. That includes -1, which the callers pass
// for failures after the file has opened.
QString FreeXlReason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("不支持工作簿的字符集");
    default:
        return QStringLiteral("文件已损坏或不是有效的 Excel 97-2003 工作簿（错误 %1）").arg(code);
    }
}

// Owns an open FreeXL handle; FreeXL wants freexl_close even after a failed open.
class XlsHandle {
public:
    // Closes the handle whenever freexl_open stored one. That covers an Open that returned false
    // after the open itself had succeeded, such as a password-protected workbook.
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    // The order of checks matters. CheckXlsSheetRecords walks the sheet table before FreeXL ever
    // reads the file, so a damaged table is refused with a reason instead of being handed to
    // FreeXL. Only then is the file opened and its password state asked. Each failure leaves a
    // reason in *error, with the path, when error is given.
    bool Open(const QString& path, QString* error)
    {
        QString damage;
        if (!CheckXlsSheetRecords(path, &damage)) {
            if (error)
                *error = CannotRead(path, damage);
            return false;
        }
        const QByteArray native = QFile::encodeName(path);
        const int rc = freexl_open(native.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (error)
                *error = CannotRead(path, FreeXlReason(rc));
            return false;
        }
        unsigned int password = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED) {
            if (error)
                *error = CannotRead(path, QStringLiteral("工作簿有密码保护"));
            return false;
        }
        return true;
    }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

} // namespace

// The names come in FreeXL's sheet order, and the position of a name in this list is the index
// that ReadXls takes. A name that cannot be fetched fails the whole list, and *names is only
// assigned once every name is read.
bool ListXls(const QString& path, QStringList* names, QString* error)
{
    XlsHandle xls;
    if (!xls.Open(path, error))
        return false;
    unsigned int count = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        if (error)
            *error = CannotRead(path, FreeXlReason(-1));
        return false;
    }
    QStringList list;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), (unsigned short)i, &name) != FREEXL_OK || !name) {
            if (error)
                *error = CannotRead(path, FreeXlReason(-1));
            return false;
        }
        list << QString::fromUtf8(name);
    }
    *names = list;
    return true;
}

// Reads FreeXL's cell values into a TableBuilder, then lays the stored formula results over them,
// and finally lays out the table. Each call opens the file anew.
bool ReadXls(const QString& path, int index, SheetTable* table, QString* error)
{
    XlsHandle xls;
    if (!xls.Open(path, error))
        return false;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(xls.get(), (unsigned short)index) != FREEXL_OK
        || freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK) {
        if (error)
            *error = CannotRead(path, QStringLiteral("工作表无法读取"));
        return false;
    }
    TableBuilder builder;
    // Rows past kMaxRows are never read, whatever dimensions the worksheet claims.
    for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell FreeXL cannot give is skipped; the rest of the sheet is still read.
            if (freexl_get_cell_value(xls.get(), r, c, &cell) != FREEXL_OK)
                continue;
            QString text;
            // Cell types not listed here leave the text empty, and that empty text is still given
            // to Set.
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = NumberDisplayText(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // FreeXL already writes dates and times as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" and
            // "HH:MM:SS", the program's own formats.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            // The result of Set is not checked here. Once more than kMaxCells values have been
            // given, the builder stays full and Finish refuses the sheet.
            builder.Set(int(r), int(c), std::move(text));
        }
    }
    // FreeXL leaves formula cells empty; their stored results come from the records themselves.
    // Where those cannot be walked (a workbook older than Excel 97), what FreeXL read stands.
    const char* sheetName = nullptr;
    // The worksheet is looked up again by name because ReadXlsFormulaCells finds its sheet by name
    // in the workbook globals, not by index. Its reason for failing is dropped, since FreeXL's
    // cells are kept either way.
    QVector<FormulaCell> formulas;
    QString ignored;
    if (freexl_get_worksheet_name(xls.get(), (unsigned short)index, &sheetName) == FREEXL_OK
        && sheetName
        && ReadXlsFormulaCells(path, QString::fromUtf8(sheetName), &formulas, &ignored)) {
        // These results are set after the pass over FreeXL's cells, so for any position they are
        // the later value given.
        for (FormulaCell& cell : formulas)
            builder.Set(cell.row, cell.column, std::move(cell.text));
    }
    // The builder's reason, such as a sheet too large, is wrapped with the path, like every other
    // failure of this reader.
    QString why;
    if (!builder.Finish(table, &why)) {
        if (error)
            *error = CannotRead(path, why);
        return false;
    }
    return true;
}

} // namespace workbook_detail
