// The compound file is opened with libgsf; its "Workbook" stream is walked record by record.
// libgsf's headers come first: they bring GLib, whose names Qt's keyword macros would clash with.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "core/files/XlsFormulaCells.h"

#include "core/files/CellText.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <cstring>

namespace workbook_detail {

namespace {

enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kBoundSheet = 0x0085,
    kDateMode = 0x0022,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kFormula = 0x0006,
    kString = 0x0207,
    kContinue = 0x003C,
    kBiff8 = 0x0600,
};

// The largest workbook stream read into memory; a real workbook of that size is far beyond
// what the sheet table holds anyway.
constexpr qint64 kMaxStream = qint64(1) << 30;

template <typename T> struct GObjectRef {
    T* p = nullptr;
    ~GObjectRef()
    {
        if (p)
            g_object_unref(p);
    }
};

bool ReadWorkbookStream(const QString& path, QByteArray* out, QString* error)
{
    GError* err = nullptr;
    GObjectRef<GsfInput> input{gsf_input_stdio_new(QFile::encodeName(path).constData(), &err)};
    GObjectRef<GsfInfile> ole;
    if (input.p)
        ole.p = gsf_infile_msole_new(input.p, &err);
    if (!ole.p) {
        *error = err ? QString::fromUtf8(err->message) : QStringLiteral("不是复合文档");
        if (err)
            g_error_free(err);
        return false;
    }
    GObjectRef<GsfInput> stream{gsf_infile_child_by_name(ole.p, "Workbook")};
    if (!stream.p) {
        *error = QStringLiteral("不是 Excel 97-2003 工作簿");
        return false;
    }
    const gsf_off_t size = gsf_input_size(stream.p);
    if (size < 0 || size > kMaxStream) {
        *error = QStringLiteral("工作簿过大");
        return false;
    }
    out->resize(qsizetype(size));
    if (size > 0
        && !gsf_input_read(stream.p, size_t(size), reinterpret_cast<guint8*>(out->data()))) {
        *error = QStringLiteral("工作簿数据不完整");
        return false;
    }
    return true;
}

quint16 U16(const char* p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 U32(const char* p)
{
    return quint32(U16(p)) | (quint32(U16(p + 2)) << 16);
}

// The records of the workbook stream, one at a time. A record whose length runs past the end of
// the stream ends the walk, as does the end of the stream.
class RecordWalker {
public:
    explicit RecordWalker(const QByteArray& stream, qint64 offset = 0)
        : m_stream(stream)
        , m_next(offset)
    {
    }
    bool Next()
    {
        if (m_next < 0 || m_next + 4 > m_stream.size())
            return false;
        const char* head = m_stream.constData() + m_next;
        m_type = U16(head);
        m_length = U16(head + 2);
        if (m_next + 4 + m_length > m_stream.size())
            return false;
        m_data = head + 4;
        m_next += 4 + m_length;
        return true;
    }
    // The type of the record after this one, or 0 at the end.
    quint16 PeekType() const
    {
        return m_next + 4 <= m_stream.size() ? U16(m_stream.constData() + m_next) : 0;
    }
    quint16 type() const { return m_type; }
    int length() const { return m_length; }
    const char* data() const { return m_data; }

private:
    const QByteArray& m_stream;
    qint64 m_next;
    quint16 m_type = 0;
    int m_length = 0;
    const char* m_data = nullptr;
};

// Characters of a BIFF8 string: one byte each (the low byte of UTF-16) or two, by the flag.
void AppendChars(QString* out, const char* p, int count, bool wide)
{
    for (int i = 0; i < count; ++i)
        out->append(QChar(wide ? U16(p + 2 * i) : char16_t(quint8(p[i]))));
}

// An unicode string of cch characters whose flags byte stands at offset in the record. Rich-text
// runs and phonetic blocks (flag bits 3 and 2) come before the characters only by their counts.
QString UnicodeString(const char* data, int length, int offset, int cch)
{
    if (offset >= length)
        return {};
    const quint8 flags = quint8(data[offset]);
    int at = offset + 1;
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    const bool wide = flags & 0x01;
    const int fit = qMax(0, (length - at) / (wide ? 2 : 1));
    QString text;
    AppendChars(&text, data + at, qMin(cch, fit), wide);
    return text;
}

// The text of a STRING record, continued in CONTINUE records when it is long: each continuation
// starts with its own flags byte.
QString StringRecordText(RecordWalker& walk)
{
    if (walk.length() < 3)
        return {};
    const int cch = U16(walk.data());
    QString text = UnicodeString(walk.data(), walk.length(), 2, cch);
    while (text.size() < cch && walk.PeekType() == kContinue && walk.Next()) {
        if (walk.length() < 1)
            break;
        const bool wide = quint8(walk.data()[0]) & 0x01;
        const int fit = (walk.length() - 1) / (wide ? 2 : 1);
        AppendChars(&text, walk.data() + 1, qMin(int(cch - text.size()), fit), wide);
    }
    return text;
}

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

struct Globals {
    QHash<QString, qint64> sheetOffsets; // worksheet name -> offset of its BOF
    QVector<CellValueKind> xfKinds;
    bool date1904 = false;
};

bool ReadGlobals(const QByteArray& stream, Globals* globals, QString* error)
{
    RecordWalker walk(stream);
    if (!walk.Next() || walk.type() != kBof || walk.length() < 2 || U16(walk.data()) != kBiff8) {
        *error = QStringLiteral("不是 Excel 97-2003 (BIFF8) 工作簿");
        return false;
    }
    QHash<int, QString> formatCodes;
    QVector<int> xfFormats;
    while (walk.Next() && walk.type() != kEof) {
        const char* d = walk.data();
        const int n = walk.length();
        if (walk.type() == kBoundSheet && n >= 8) {
            // Worksheets only (dt 0); charts and macro sheets hold no cells.
            if (quint8(d[5]) == 0)
                globals->sheetOffsets.insert(UnicodeString(d, n, 7, quint8(d[6])), U32(d));
        } else if (walk.type() == kFormat && n >= 5) {
            formatCodes.insert(U16(d), UnicodeString(d, n, 4, U16(d + 2)));
        } else if (walk.type() == kXf && n >= 4) {
            xfFormats.append(U16(d + 2));
        } else if (walk.type() == kDateMode && n >= 2) {
            globals->date1904 = U16(d) == 1;
        }
    }
    for (int id : xfFormats)
        globals->xfKinds.append(NumberFormatKind(id, formatCodes.value(id)));
    return true;
}

} // namespace

bool ReadXlsFormulaCells(const QString& path, const QString& sheetName, QVector<FormulaCell>* cells,
                         QString* error)
{
    QByteArray stream;
    Globals globals;
    if (!ReadWorkbookStream(path, &stream, error) || !ReadGlobals(stream, &globals, error))
        return false;
    const auto sheet = globals.sheetOffsets.constFind(sheetName);
    if (sheet == globals.sheetOffsets.constEnd()) {
        *error = QStringLiteral("工作表“%1”不存在").arg(sheetName);
        return false;
    }
    RecordWalker walk(stream, sheet.value());
    if (!walk.Next() || walk.type() != kBof) {
        *error = QStringLiteral("工作表“%1”已损坏").arg(sheetName);
        return false;
    }
    QVector<FormulaCell> found;
    int depth = 1; // charts embedded in the sheet bring BOF..EOF blocks of their own
    bool awaitingString = false;
    FormulaCell pending{};
    while (depth > 0 && walk.Next()) {
        const char* d = walk.data();
        switch (walk.type()) {
        case kBof:
            ++depth;
            break;
        case kEof:
            --depth;
            break;
        case kFormula: {
            awaitingString = false;
            if (depth != 1 || walk.length() < 20)
                break;
            FormulaCell cell{U16(d), U16(d + 2), QString()};
            const int xf = U16(d + 4);
            const char* value = d + 6;
            if (U16(value + 6) == 0xFFFF) {
                switch (quint8(value[0])) {
                case 0: // a text result: its STRING record follows
                    pending = cell;
                    awaitingString = true;
                    break;
                case 1:
                    cell.text = value[2] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    break;
                case 2:
                    cell.text = ErrorText(quint8(value[2]));
                    break;
                default: // the empty text
                    break;
                }
            } else {
                // Little-endian IEEE 754, whatever the byte order of this machine.
                const quint64 bits = quint64(U32(value)) | (quint64(U32(value + 4)) << 32);
                double number;
                std::memcpy(&number, &bits, sizeof number);
                const CellValueKind kind =
                    xf < globals.xfKinds.size() ? globals.xfKinds.at(xf) : CellValueKind::Number;
                cell.text = kind == CellValueKind::Number
                    ? NumberDisplayText(number)
                    : SerialDateText(number, kind, globals.date1904);
            }
            if (!cell.text.isEmpty())
                found.append(std::move(cell));
            break;
        }
        case kString:
            if (awaitingString && depth == 1) {
                pending.text = StringRecordText(walk);
                if (!pending.text.isEmpty())
                    found.append(std::move(pending));
            }
            awaitingString = false;
            break;
        default:
            break;
        }
    }
    *cells = std::move(found);
    return true;
}

bool CheckXlsSheetRecords(const QString& path, QString* error)
{
    QByteArray stream;
    if (!ReadWorkbookStream(path, &stream, error))
        return false;
    const QString damaged = QStringLiteral("工作簿的工作表目录已损坏");
    // A BOF record of BIFF5 (0x0500) or BIFF8 (0x0600) opens the stream: the two kinds whose sheet
    // table FreeXL reads.
    RecordWalker walk(stream);
    if (!walk.Next() || walk.type() != kBof || walk.length() < 4) {
        *error = QStringLiteral("不是 Excel 97-2003 工作簿");
        return false;
    }
    const quint16 version = U16(walk.data());
    if (version != kBiff8 && version != 0x0500) {
        *error = QStringLiteral("不支持的 Excel 版本");
        return false;
    }
    // The records of the workbook globals up to their EOF. No record is longer than Excel ever
    // writes one, none runs past the stream, and each sheet name lies inside its record and is
    // as long as Excel allows: FreeXL copies the name with the length the record claims.
    constexpr int kMaxRecord = 8224;
    constexpr int kMaxSheetName = 31;
    int sheets = 0;
    for (;;) {
        if (!walk.Next()) {
            *error = damaged;
            return false;
        }
        if (walk.length() > kMaxRecord) {
            *error = damaged;
            return false;
        }
        if (walk.type() == kEof)
            break;
        if (walk.type() != kBoundSheet)
            continue;
        const char* d = walk.data();
        const int fixed = version == kBiff8 ? 8 : 7;
        if (walk.length() < fixed) {
            *error = damaged;
            return false;
        }
        const int cch = quint8(d[6]);
        const quint8 flags = version == kBiff8 ? quint8(d[7]) : 0;
        const int bytes = cch * ((flags & 0x01) ? 2 : 1);
        if (cch < 1 || cch > kMaxSheetName || (flags & ~0x01) != 0
            || fixed + bytes > walk.length()) {
            *error = damaged;
            return false;
        }
        ++sheets;
    }
    if (sheets == 0) {
        *error = damaged;
        return false;
    }
    return true;
}

} // namespace workbook_detail
