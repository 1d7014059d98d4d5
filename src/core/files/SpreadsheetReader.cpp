/*
 * Reads worksheets from .xls, .xlsx and .ods workbooks into SheetTable values. A file's format
 * comes from its first bytes and, for zip packages, from the parts ZipPackage finds in it. Open
 * then lists the sheets and stores only the path, format and names. Each ReadSheet reopens the
 * file and, for zip formats, reloads the whole package. ZipPackage keeps the raw archive bytes
 * next to the orcus archive so that DeclaredEntrySize can check an entry's declared sizes before
 * orcus inflates it. TableBuilder collects cells into a rectangular table within fixed limits.
 */
#include "core/files/SpreadsheetReader.h"

#include <stdexcept>

#include "core/files/WorkbookParts.h"

#include <QDir>
#include <QFile>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

using namespace workbook_detail;

namespace workbook_detail {

ZipPackage::ZipPackage() = default;
ZipPackage::~ZipPackage() = default;

bool ZipPackage::Load(QByteArray bytes, QString* error)
{
    // The blob stream reads straight from m_bytes' buffer, so m_bytes is stored first and must not
    // change while m_archive is in use; DeclaredEntrySize also scans this buffer.
    m_bytes = std::move(bytes);
    m_names.clear();
    try {
        m_stream = std::make_unique<orcus::zip_archive_stream_blob>(
            reinterpret_cast<const uint8_t*>(m_bytes.constData()), size_t(m_bytes.size()));
        m_archive = std::make_unique<orcus::zip_archive>(m_stream.get());
        m_archive->load();
        const size_t n = m_archive->get_file_entry_count();
        for (size_t i = 0; i < n; ++i) {
            const std::string_view name = m_archive->get_file_entry_name(i);
            const QString q = QString::fromUtf8(name.data(), qsizetype(name.size()));
            // Keys are lower-cased so Find matches part names in any case, while the value keeps
            // the archive's own spelling, which read_file_entry and DeclaredEntrySize compare byte
            // for byte.
            m_names.insert(q.toLower(), q);
        }
    } catch (const std::exception& e) {
        // Read checks m_archive, so after a failed Load it returns false for every part.
        m_archive.reset();
        if (error)
            *error = QStringLiteral("文件已损坏（%1）").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QString ZipPackage::Find(const QString& name) const
{
    // Returns the archive's own spelling of the name, or an empty string when no entry matches in
    // any case.
    return m_names.value(name.toLower());
}

bool ZipPackage::Has(const QString& name) const
{
    return !Find(name).isEmpty();
}

namespace {

// The largest part a workbook may hold once inflated. orcus allocates what an entry's header
// declares before it inflates anything, so a few bytes claiming gigabytes would end the program.
constexpr quint64 kMaxPartBytes = 256ull * 1024 * 1024;

// The largest size, compressed or not, that the archive declares for an entry in its central
// directory or in a local header (0xFFFFFFFF, a ZIP64 size, counts as too large).
quint64 DeclaredEntrySize(const QByteArray& zip, const QByteArray& name)
{
    const char* d = zip.constData();
    const qsizetype n = zip.size();
    auto u16 = [d](qsizetype at) { return quint16(uchar(d[at]) | (uchar(d[at + 1]) << 8)); };
    auto u32 = [&u16](qsizetype at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
    auto named = [&](qsizetype at, qsizetype length) {
        return at + length <= n && QByteArray::fromRawData(d + at, length) == name;
    };
    quint64 largest = 0;
    // Every "PK" occurrence is tried, so a size declared in either the central directory (PK\1\2)
    // or a local header (PK\3\4) counts. The offsets are the ones the ZIP format fixes: in a
    // central header the sizes sit at +20 and +24, the name length at +28 and the name at +46.
    for (qsizetype i = zip.indexOf("PK"); i >= 0 && i + 4 <= n; i = zip.indexOf("PK", i + 1)) {
        if (d[i + 2] == 1 && d[i + 3] == 2 && i + 46 <= n) {
            // The name length is read inside the 46 bytes already bounds-checked, and named checks
            // that the name itself fits before comparing it.
            if (named(i + 46, u16(i + 28)))
                largest = qMax<quint64>(largest, qMax(u32(i + 20), u32(i + 24)));
        } else if (d[i + 2] == 3 && d[i + 3] == 4 && i + 30 <= n) {
            if (named(i + 30, u16(i + 26)))
                largest = qMax<quint64>(largest, qMax(u32(i + 18), u32(i + 22)));
        }
    }
    // Zero when the name appears in no header.
    return largest;
}

} // namespace

bool ZipPackage::Read(const QString& name, std::vector<unsigned char>* out) const
{
    const QString actual = Find(name);
    if (actual.isEmpty() || !m_archive)
        return false;
    try {
        const QByteArray utf8 = actual.toUtf8();
        // Checked before read_file_entry because orcus sizes its buffer from the declared size. A
        // part over kMaxPartBytes gives the same false as a missing part, and the archive's
        // spelling in actual is passed because matching is exact.
        if (DeclaredEntrySize(m_bytes, utf8) > kMaxPartBytes)
            return false;
        if (!m_archive->read_file_entry(std::string_view(utf8.constData(), size_t(utf8.size())),
                                        *out))
            return false;
        // orcus ends the buffer with a terminating zero of its own.
        if (!out->empty() && out->back() == 0)
            out->pop_back();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Same result as the vector overload, copied into a QByteArray; *out is left as it was on failure.
bool ZipPackage::Read(const QString& name, QByteArray* out) const
{
    std::vector<unsigned char> buf;
    if (!Read(name, &buf))
        return false;
    *out = QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
    return true;
}

// Records one non-empty cell and grows the table bounds to cover it. Empty text and positions
// outside kMaxRows × kMaxColumns are skipped without being counted and return true unless the
// builder is already full. Once kMaxCells cells are held, the next one sets m_full, and every
// later call returns false.
bool TableBuilder::Set(int row, int column, QString text)
{
    if (text.isEmpty() || row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns)
        return !m_full;
    if (qint64(m_cells.size()) >= kMaxCells) {
        m_full = true;
        return false;
    }
    m_cells.push_back({row, column, std::move(text)});
    m_rows = qMax(m_rows, row + 1);
    m_columns = qMax(m_columns, column + 1);
    return true;
}

bool TableBuilder::Finish(SheetTable* table, QString* error)
{
    // The product check catches a sparse sheet: one cell at row 0, column 0 and one at the far
    // corner are few cells, but they need m_rows × m_columns slots once filled out. The product is
    // taken in 64 bits so it cannot overflow int.
    if (m_full || qint64(m_rows) * m_columns > kMaxCells) {
        if (error)
            *error =
                QStringLiteral("工作表过大（%1 行 × %2 列），超出可读取的 %3 个单元格")
                    .arg(m_full ? QStringLiteral("超过 %1").arg(m_rows) : QString::number(m_rows))
                    .arg(m_columns)
                    .arg(kMaxCells);
        return false;
    }
    // Built in a local and moved into *table only on success, so *table is left alone when the
    // sheet is too large.
    SheetTable out;
    out.columnNames.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        out.columnNames << QStringLiteral("F%1").arg(c + 1);
    out.rows.resize(m_rows);
    for (QStringList& r : out.rows)
        r.resize(m_columns);
    // Cells are applied in the order they were set, so a later Set for the same position
    // overwrites an earlier one. The builder is emptied afterwards so it can start a new sheet.
    for (Cell& cell : m_cells)
        out.rows[cell.row][cell.column] = std::move(cell.text);
    m_cells = {};
    m_rows = m_columns = 0;
    *table = std::move(out);
    return true;
}

// Throws std::runtime_error for any "&#" reference that has no digits, lacks a closing ';' or
// exceeds U+10FFFF, such as "&#;", "&#65" at the end of the buffer, or "&#x110000;". "&#x41;"
// passes as 65. The function only validates and leaves the buffer unchanged.
void CheckCharacterReferences(const std::vector<unsigned char>& xml)
{
    const size_t n = xml.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (xml[i] != '&' || xml[i + 1] != '#')
            continue;
        size_t j = i + 2;
        unsigned base = 10;
        if (j < n && (xml[j] == 'x' || xml[j] == 'X')) {
            base = 16;
            ++j;
        }
        unsigned long value = 0;
        size_t digits = 0;
        for (; j < n; ++j) {
            const unsigned char c = xml[j];
            // The value 16 marks a non-digit, which ends the number in either base; in base 10 the
            // letters a to f stop it the same way.
            unsigned d = 16;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d >= base)
                break;
            value = value * base + d;
            ++digits;
            // Checked after every digit, so value stays far below the range of unsigned long
            // however many digits follow.
            if (value > 0x10FFFF)
                throw std::runtime_error("invalid character reference");
        }
        if (digits == 0 || j >= n || xml[j] != ';')
            throw std::runtime_error("invalid character reference");
        // Resumes after the ';'.
        i = j;
    }
}

// Parses an A1-style reference into a zero-based column and, when row is given, a zero-based row;
// '$' is ignored in both parts. For "$AB$12", A gives 1 and B gives 1 × 26 + 2 = 28, so it returns
// 27 and sets *row to 11. It returns -1 with *row untouched when the column passes kMaxColumns, -1
// when no letters lead, and *row is -1 when no digits follow.
int CellReferenceColumn(QStringView reference, int* row)
{
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else if (c != u'$')
            break;
        if (column > kMaxColumns)
            return -1;
    }
    if (row) {
        int r = 0;
        bool any = false;
        for (; i < reference.size(); ++i) {
            const char16_t c = reference.at(i).unicode();
            if (c == u'$')
                continue;
            if (c < u'0' || c > u'9')
                break;
            r = r * 10 + (c - u'0');
            any = true;
            if (r > kMaxRows)
                break;
        }
        *row = any ? r - 1 : -1;
    }
    return column - 1;
}

QString CannotRead(const QString& path, const QString& reason)
{
    // Joins the path, in the platform's separators, and a reason into the user-facing message used
    // by every read failure here.
    return QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace workbook_detail

QString SheetTable::value(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return {};
    const QStringList& r = rows.at(row);
    return column >= 0 && column < r.size() ? r.at(column) : QString();
}

int SheetTable::columnIndex(const QString& name) const
{
    // indexOf gives -1 for an unknown name.
    return int(columnNames.indexOf(name));
}

namespace {

// Reads the whole file into memory and hands it to the package, which keeps the bytes for as long
// as the package lives.
bool LoadPackage(const QString& path, ZipPackage* zip, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = CannotRead(path, file.errorString());
        return false;
    }
    QString why;
    if (!zip->Load(file.readAll(), &why)) {
        if (error)
            *error = CannotRead(path, why);
        return false;
    }
    return true;
}

} // namespace

SpreadsheetReader::Format SpreadsheetReader::DetectFormat(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = CannotRead(path, file.errorString());
        return Format::None;
    }
    const QByteArray head = file.read(8);
    file.close();
    // Only these eight bytes are read at first. A zip file is reopened and loaded in full only
    // when the local-header signature leads.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Format::Xls;
    if (head.startsWith("PK\x03\x04")) {
        ZipPackage zip;
        if (!LoadPackage(path, &zip, error))
            return Format::None;
        QByteArray mime;
        // An OpenDocument mimetype part is checked first. Otherwise a [Content_Types].xml part
        // means .xlsx, and a bare content.xml is still taken as .ods. A zip with none of these
        // falls through to the generic error.
        if (zip.Read(QStringLiteral("mimetype"), &mime)
            && mime.trimmed() == "application/vnd.oasis.opendocument.spreadsheet")
            return Format::Ods;
        if (zip.Has(QStringLiteral("[Content_Types].xml")))
            return Format::Xlsx;
        if (zip.Has(QStringLiteral("content.xml")))
            return Format::Ods;
    }
    if (error)
        *error = CannotRead(path, QStringLiteral("不是 Excel（.xls、.xlsx）或 OpenDocument（.ods）电子表格文件"));
    return Format::None;
}

bool SpreadsheetReader::LooksLikeWorkbook(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    return head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.startsWith("PK\x03\x04");
}

bool SpreadsheetReader::Open(const QString& path, QString* error)
{
    // DetectFormat has already filled *error on failure.
    const Format format = DetectFormat(path, error);
    if (format == Format::None)
        return false;
    QStringList names;
    bool ok = false;
    if (format == Format::Xls) {
        ok = ListXls(path, &names, error);
    } else {
        ZipPackage zip;
        if (!LoadPackage(path, &zip, error))
            return false;
        QString why;
        ok = format == Format::Xlsx ? ListXlsx(zip, &names, &why) : ListOds(zip, &names, &why);
        // The xlsx and ods listers give a bare reason, so it is wrapped here; ListXls receives
        // *error directly.
        if (!ok && error)
            *error = CannotRead(path, why);
    }
    if (!ok)
        return false;
    if (names.isEmpty()) {
        if (error)
            *error = CannotRead(path, QStringLiteral("工作簿中没有工作表"));
        return false;
    }
    // Members change only after every check has passed, so a failed Open leaves an already open
    // workbook as it was.
    m_path = path;
    m_format = format;
    m_sheets = names;
    return true;
}

void SpreadsheetReader::Close()
{
    m_path.clear();
    m_format = Format::None;
    m_sheets.clear();
}

bool SpreadsheetReader::ReadSheet(const QString& name, SheetTable* table, QString* error) const
{
    // Finds the first sheet with exactly this name and delegates to the index overload.
    const int index = int(m_sheets.indexOf(name));
    if (index < 0) {
        if (error)
            *error = QStringLiteral("工作表“%1”不存在").arg(name);
        return false;
    }
    return ReadSheet(index, table, error);
}

bool SpreadsheetReader::ReadSheet(int index, SheetTable* table, QString* error) const
{
    // Before a successful Open or after Close, isOpen() is false and gives the same message as an
    // out-of-range index.
    if (!isOpen() || index < 0 || index >= m_sheets.size()) {
        if (error)
            *error = QStringLiteral("请选择工作表");
        return false;
    }
    SheetTable read;
    if (m_format == Format::Xls) {
        if (!ReadXls(m_path, index, &read, error))
            return false;
    } else {
        // The package is reloaded from disk on every read, so the file's current contents are
        // read, against the sheet list taken at Open.
        ZipPackage zip;
        if (!LoadPackage(m_path, &zip, error))
            return false;
        QString why;
        const bool ok = m_format == Format::Xlsx ? ReadXlsx(zip, index, &read, &why)
                                                 : ReadOds(zip, index, &read, &why);
        if (!ok) {
            if (error)
                *error = CannotRead(m_path, why);
            return false;
        }
    }
    *table = std::move(read);
    return true;
}

QString SpreadsheetFileFilter()
{
    // The third entry's label names only the 2007 format but also admits .xls and .ods.
    return QStringLiteral("电子表格文件(*.xls *.xlsx *.ods);;"
                          "Excel97-2003 数据文件(*.xls);;"
                          "Excel2007 数据文件(*.xlsx *.xls *.ods)");
}
