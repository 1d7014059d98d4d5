// Excel 2007+ workbooks (.xlsx): the package is opened with orcus's zip reader; the small parts
// (relationships, workbook, styles) are read with Qt's XML reader, the large ones (sheet data and
// shared strings) with orcus's SAX parser, which is several times faster on big sheets. The parts
// are followed through their relationships, whether these name their targets relative to the
// part or absolute from the package root, and strings are taken from the shared-string table as
// well as from inline strings, as the writers of these files use both.

#include "core/files/CellText.h"
#include "core/files/WorkbookParts.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cctype>
#include <charconv>
#include <orcus/sax_parser.hpp>

namespace workbook_detail {

namespace {

// One entry of a .rels part, keyed elsewhere by its Id. The target is already resolved against the
// directory of its source part, so it can be given straight to ZipPackage::Read.
struct Relationship {
    QString type;
    QString target; // package path, resolved
};

// A worksheet as the workbook lists it: its display name and the package path of its XML part.
struct SheetEntry {
    QString name;
    QString part;
};

// What ReadWorkbook gathers. sheets holds worksheets only, in the order of their <sheet> elements,
// so an index into ListXlsx's names is also an index here. Either part path stays empty when no
// relationship names it.
struct Workbook {
    QList<SheetEntry> sheets;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
};

// Keeps the trailing slash so a target can simply be appended: "xl/workbook.xml" gives "xl/". A
// name without a slash, including the empty name of the package root, gives "".
QString DirectoryOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target as a path inside the package.
QString ResolveTarget(const QString& sourceDir, const QString& target)
{
    // A leading slash means a path from the package root; otherwise the target is relative to the
    // source part. Empty and "." segments are dropped, and ".." removes the previous segment,
    // never going above the root. Example: "xl/" with "../media/a.png" gives "xl/../media/a.png",
    // which comes out as "media/a.png".
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceDir + target;
    QStringList out;
    for (const QString& seg : path.split(QLatin1Char('/'))) {
        if (seg.isEmpty() || seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(QLatin1Char('/'));
}

// The .rels part sits in a "_rels" folder beside its part. For example, "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". The empty name, standing for the package itself, gives
// "_rels/.rels".
QString RelsPartOf(const QString& part)
{
    const QString dir = DirectoryOf(part);
    return dir + QStringLiteral("_rels/") + part.mid(dir.size()) + QStringLiteral(".rels");
}

// A missing .rels part gives an empty hash, so the caller simply finds no relationships. External
// targets are skipped because they name nothing inside the package. When an Id appears twice, the
// later entry replaces the earlier one.
QHash<QString, Relationship> ReadRelationships(const ZipPackage& zip, const QString& part)
{
    QHash<QString, Relationship> rels;
    QByteArray xml;
    if (!zip.Read(RelsPartOf(part), &xml))
        return rels;
    const QString dir = DirectoryOf(part);
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        rels.insert(a.value(QLatin1String("Id")).toString(),
                    {a.value(QLatin1String("Type")).toString(),
                     ResolveTarget(dir, a.value(QLatin1String("Target")).toString())});
    }
    return rels;
}

// The value of an attribute by local name, whatever its namespace prefix.
QStringView AttributeByLocalName(const QXmlStreamAttributes& attributes, QLatin1String name)
{
    // Only prefixed attributes match, so an unprefixed attribute with the same local name is
    // passed over. A <sheet> carries its relationship id in a namespaced attribute. The result is
    // an empty view when there is no match.
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == name && !a.prefix().isEmpty())
            return a.value();
    }
    return {};
}

// The workbook part is found through the package's officeDocument relationship, and
// "xl/workbook.xml" stands when none names it. The workbook's own relationships must be read
// before its XML, because each <sheet> refers to its worksheet part only by relationship id.
bool ReadWorkbook(const ZipPackage& zip, Workbook* book, QString* error)
{
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto rootRels = ReadRelationships(zip, QString());
    for (const Relationship& rel : rootRels) {
        // Relationship types are URIs, and only their final segment is compared. Any base of the
        // URI therefore matches.
        if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
            workbookPart = rel.target;
            break;
        }
    }
    QByteArray xml;
    if (!zip.Read(workbookPart, &xml)) {
        if (error)
            *error = QStringLiteral("文件中没有工作簿");
        return false;
    }
    const auto rels = ReadRelationships(zip, workbookPart);
    for (const Relationship& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            book->sharedStringsPart = rel.target;
        else if (rel.type.endsWith(QLatin1String("/styles")))
            book->stylesPart = rel.target;
    }
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("workbookPr")) {
            const QStringView v = r.attributes().value(QLatin1String("date1904"));
            // Only "1" or "true" selects the 1904 date system; a missing or other value leaves the
            // 1900 system.
            book->date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (r.name() == QLatin1String("sheet")) {
            const QXmlStreamAttributes a = r.attributes();
            const QString id = AttributeByLocalName(a, QLatin1String("id")).toString();
            // An id that no relationship has gives an empty Relationship. Its empty type fails the
            // worksheet test, so such a sheet is left out.
            const Relationship rel = rels.value(id);
            // Chart sheets and macro sheets hold no cells.
            if (rel.type.endsWith(QLatin1String("/worksheet")))
                book->sheets.append({a.value(QLatin1String("name")).toString(), rel.target});
        }
    }
    // A parse error fails the whole workbook, even when sheets were already found before it.
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("工作簿已损坏（%1）").arg(r.errorString());
        return false;
    }
    return true;
}

// "_x000D_" and the like stand for characters that XML cannot carry literally.
QString DecodeEscapes(QString text)
{
    // Most strings hold no escape and are returned untouched, without running the regular
    // expression.
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Matches do not overlap, and each consumes its closing underscore. For example,
    // "_x005F_x000D_" decodes its first escape to "_". The search then resumes at "x000D_", which
    // lacks a leading underscore, so the result is the literal "_x000D_".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Collects the shared-string table: the text runs of each <si>, phonetic runs left out.
class SharedStringsHandler : public orcus::sax_handler {
public:
    // One entry per <si>, in document order; the value of a t="s" cell is an index into this list.
    QStringList strings;

    // Every <t> inside an <si> and outside an <rPh> is collected. This works both for a plain
    // <si><t> and for rich-text runs, whose texts are joined in order.
    void start_element(const orcus::sax::parser_element& e)
    {
        if (e.name == "si") {
            m_text.clear();
            m_inItem = true;
        } else if (e.name == "rPh") {
            m_inPhonetic = true;
        } else if (e.name == "t") {
            m_inText = m_inItem && !m_inPhonetic;
        }
    }
    void end_element(const orcus::sax::parser_element& e)
    {
        if (e.name == "si") {
            // Escapes are decoded only after all runs of the item are joined, so an escape is
            // still found when runs meet at its position.
            strings.append(DecodeEscapes(QString::fromUtf8(m_text.data(), qsizetype(m_text.size()))));
            m_inItem = false;
        } else if (e.name == "rPh") {
            m_inPhonetic = false;
        } else if (e.name == "t") {
            m_inText = false;
        }
    }
    // The text is copied at once, so it does not matter whether the parser's view outlives this
    // call.
    void characters(std::string_view value, bool)
    {
        if (m_inText)
            m_text.append(value);
    }

private:
    std::string m_text;
    bool m_inItem = false;
    bool m_inPhonetic = false;
    bool m_inText = false;
};

// A missing shared-string part is not an error: the list stays empty, and every t="s" cell then
// fails its range check and gets empty text. On failure *strings is left as it was.
bool ReadSharedStrings(const ZipPackage& zip, const QString& part, QStringList* strings,
                       QString* error)
{
    std::vector<unsigned char> xml;
    if (part.isEmpty() || !zip.Read(part, &xml))
        return true; // a workbook without any text
    SharedStringsHandler handler;
    try {
        // Runs before parsing because orcus aborts the program, rather than throwing, on a bad
        // character reference.
        CheckCharacterReferences(xml);
        orcus::sax_parser<SharedStringsHandler> parser(reinterpret_cast<const char*>(xml.data()),
                                                       xml.size(), handler);
        parser.parse();
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("工作簿的文字表已损坏（%1）").arg(QString::fromUtf8(e.what()));
        return false;
    }
    *strings = std::move(handler.strings);
    return true;
}

// The value kind of every cell format (the "s" index of a cell).
QVector<CellValueKind> ReadCellFormats(const ZipPackage& zip, const QString& part)
{
    // The vector's index is a cell's "s" value. Only <xf> inside <cellXfs> counts, because
    // <cellStyleXfs> holds <xf> elements too. Built-in format ids have no <numFmt>, so their code
    // is empty and NumberFormatKind goes by the id alone. A missing styles part gives an empty
    // vector, and every cell is then read as a plain number.
    QVector<CellValueKind> kinds;
    QByteArray xml;
    if (part.isEmpty() || !zip.Read(part, &xml))
        return kinds;
    QHash<int, QString> codes;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("numFmt")) {
            // An id that does not parse becomes 0.
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                         a.value(QLatin1String("formatCode")).toString());
        } else if (r.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && r.name() == QLatin1String("xf")) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            kinds.append(NumberFormatKind(id, codes.value(id)));
            r.skipCurrentElement();
        }
    }
    return kinds;
}

// An ISO 8601 cell value (t="d").
QString IsoDateText(const QString& value, CellValueKind kind)
{
    // Three forms are tried in turn: with milliseconds, without them, and a date alone, which is
    // taken at the start of its day. A value none of them accepts is shown as written.
    QDateTime dt = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(value, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(value, Qt::ISODate);
        if (!d.isValid())
            return value;
        dt = d.startOfDay();
    }
    // A cell formatted as a plain number shows a value at midnight as a date alone, and any other
    // value as date and time.
    if (kind == CellValueKind::Number)
        kind = dt.time() == QTime(0, 0) ? CellValueKind::Date : CellValueKind::DateTime;
    switch (kind) {
    case CellValueKind::Date:
        return dt.toString(QStringLiteral("yyyy-MM-dd"));
    case CellValueKind::Time:
        return dt.toString(QStringLiteral("hh:mm:ss"));
    default:
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
}

// Ends the parse of a sheet that holds more values than can be read.
struct SheetTooLarge {};

// Reads <sheetData>: each <c> with its reference, type and style, and its <v> or inline <is>
// text. Attributes arrive before the start of their element.
class SheetHandler : public orcus::sax_handler {
public:
    // Keeps references to the shared strings and cell formats. Both must outlive the parse, which
    // ReadXlsx ensures by holding them in locals until the parse ends.
    SheetHandler(const QStringList& shared, const QVector<CellValueKind>& formats, bool date1904)
        : m_shared(shared)
        , m_formats(formats)
        , m_date1904(date1904)
    {
    }

    // Public so that ReadXlsx can call Finish once the parse is over.
    TableBuilder builder;

    // Only unprefixed r, t and s are kept. They are cleared at every start and end of an element,
    // so an attribute never carries over to a later element.
    void attribute(const orcus::sax::parser_attribute& a)
    {
        if (!a.ns.empty())
            return;
        if (a.name == "r")
            m_attrR.assign(a.value);
        else if (a.name == "t")
            m_attrT.assign(a.value);
        else if (a.name == "s")
            m_attrS.assign(a.value);
    }

    void start_element(const orcus::sax::parser_element& e)
    {
        const std::string_view n = e.name;
        if (n == "c") {
            StartCell();
        } else if (n == "row") {
            // A row's "r" is 1-based. A missing or unparsable value means the row after the
            // previous one; the first such row becomes row 0, since m_row starts at -1.
            int given = 0;
            const bool ok = ParseInt(m_attrR, &given) && given > 0;
            m_row = ok ? given - 1 : m_row + 1;
            // Resetting the column to -1 makes the first <c> without a reference land in column 0.
            m_column = -1;
        } else if (m_inCell && n == "v") {
            m_inValue = true;
            m_value.clear();
        } else if (m_inCell && n == "is") {
            m_inInline = true;
            m_inline.clear();
        } else if (m_inInline && n == "rPh") {
            m_inPhonetic = true;
        } else if (m_inInline && n == "t") {
            m_inText = !m_inPhonetic;
        }
        // Runs after StartCell and the row branch have read the attributes they need.
        ClearAttributes();
    }

    void end_element(const orcus::sax::parser_element& e)
    {
        const std::string_view n = e.name;
        if (n == "c") {
            EndCell();
        } else if (n == "v") {
            // A <v> counts once it has ended, even when it was empty, so an empty <v></v> still
            // gives the cell a value.
            if (m_inValue)
                m_hasValue = true;
            m_inValue = false;
        } else if (n == "is") {
            if (m_inInline)
                m_hasInline = true;
            m_inInline = false;
        } else if (n == "rPh") {
            m_inPhonetic = false;
        } else if (n == "t") {
            m_inText = false;
        }
        ClearAttributes();
    }

    void characters(std::string_view value, bool)
    {
        if (m_inValue)
            m_value.append(value);
        else if (m_inText)
            m_inline.append(value);
    }

private:
    // The whole string must be an integer, so "" and "12a" fail. std::from_chars leaves *out
    // unchanged on failure, which is why m_style keeps its 0 when "s" is missing.
    static bool ParseInt(const std::string& text, int* out)
    {
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(text.data(), end, *out);
        return result.ec == std::errc() && result.ptr == end;
    }

    void ClearAttributes()
    {
        m_attrR.clear();
        m_attrT.clear();
        m_attrS.clear();
    }

    // A reference such as "C7" puts the cell at column 2 and row 6, overriding the row's own
    // count. A reference without a row keeps the current row. A missing or unreadable reference
    // takes the column after the previous cell.
    void StartCell()
    {
        if (!m_attrR.empty()) {
            int refRow = -1;
            const QString ref = QString::fromLatin1(m_attrR.data(), qsizetype(m_attrR.size()));
            const int c = CellReferenceColumn(ref, &refRow);
            m_column = c >= 0 ? c : m_column + 1;
            if (refRow >= 0)
                m_row = refRow;
        } else {
            ++m_column;
        }
        // Copied because the attributes are cleared as soon as the start element has been handled.
        m_type = m_attrT;
        m_style = 0;
        ParseInt(m_attrS, &m_style);
        m_inCell = true;
        m_hasValue = m_hasInline = false;
        m_value.clear();
        m_inline.clear();
    }

    void EndCell()
    {
        m_inCell = false;
        // Cells with neither <v> nor <is>, such as cells that carry only a style, are skipped and
        // take no memory.
        if (!m_hasValue && !m_hasInline)
            return;
        // A style index outside the formats, which includes every index when there is no styles
        // part, is read as a plain number.
        const CellValueKind kind = m_style >= 0 && m_style < m_formats.size()
                                       ? m_formats.at(m_style)
                                       : CellValueKind::Number;
        QString text;
        if (m_type == "s") {
            int i = -1;
            // An index that is unparsable or outside the table leaves the text empty, and it is
            // still given to Set.
            if (ParseInt(Trimmed(m_value), &i) && i >= 0 && i < m_shared.size())
                text = m_shared.at(i);
        } else if (m_type == "inlineStr") {
            text = DecodeEscapes(Utf8(m_inline));
        } else if (m_type == "str" || m_type == "e") {
            text = DecodeEscapes(Utf8(m_value));
        } else if (m_type == "b") {
            // Only "1", ignoring surrounding spaces, reads as TRUE.
            text = Trimmed(m_value) == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (m_type == "d") {
            text = IsoDateText(Utf8(Trimmed(m_value)), kind);
        } else {
            // Covers "n" and a missing type. The text must parse completely as a double, or it is
            // kept as written. std::from_chars ignores the C locale, so a point is always the
            // decimal separator; "1e3", for example, reads as 1000.
            const std::string v = Trimmed(m_value);
            double d = 0;
            const auto result = std::from_chars(v.data(), v.data() + v.size(), d);
            if (result.ec != std::errc() || result.ptr != v.data() + v.size())
                text = Utf8(m_value);
            else if (kind == CellValueKind::Number)
                text = NumberDisplayText(d);
            else
                text = SerialDateText(d, kind, m_date1904);
        }
        // Throwing is the only way to stop the orcus parse from inside a handler. ReadXlsx catches
        // this and lets Finish report the size.
        if (!builder.Set(m_row, m_column, std::move(text)))
            throw SheetTooLarge();
    }

    static QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
    static std::string Trimmed(const std::string& s)
    {
        size_t b = 0, e = s.size();
        // The cast to unsigned char keeps bytes above 127 from reaching std::isspace as negative
        // values, which it does not accept.
        while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
            ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
            --e;
        return s.substr(b, e - b);
    }

    const QStringList& m_shared;
    const QVector<CellValueKind>& m_formats;
    const bool m_date1904;

    std::string m_attrR, m_attrT, m_attrS;
    int m_row = -1, m_column = -1;
    std::string m_type;
    int m_style = 0;
    bool m_inCell = false, m_inValue = false, m_inInline = false, m_inPhonetic = false,
         m_inText = false;
    bool m_hasValue = false, m_hasInline = false;
    std::string m_value, m_inline;
};

} // namespace

// Lists worksheet names only, in workbook order; chart and macro sheets are not in book.sheets.
bool ListXlsx(const ZipPackage& zip, QStringList* names, QString* error)
{
    Workbook book;
    if (!ReadWorkbook(zip, &book, error))
        return false;
    QStringList list;
    for (const SheetEntry& s : book.sheets)
        list << s.name;
    *names = list;
    return true;
}

// The workbook, its shared strings and its styles are read again on every call. The sheet part is
// fetched before the shared strings, so a missing sheet fails before the larger shared-string
// table is parsed.
bool ReadXlsx(const ZipPackage& zip, int index, SheetTable* table, QString* error)
{
    Workbook book;
    if (!ReadWorkbook(zip, &book, error))
        return false;
    // The index must match the position in ListXlsx's list, so it is checked against the same list
    // of worksheets.
    if (index < 0 || index >= book.sheets.size()) {
        if (error)
            *error = QStringLiteral("工作表不存在");
        return false;
    }
    std::vector<unsigned char> xml;
    if (!zip.Read(book.sheets.at(index).part, &xml)) {
        if (error)
            *error = QStringLiteral("工作表“%1”的内容缺失").arg(book.sheets.at(index).name);
        return false;
    }
    QStringList shared;
    if (!ReadSharedStrings(zip, book.sharedStringsPart, &shared, error))
        return false;
    const QVector<CellValueKind> formats = ReadCellFormats(zip, book.stylesPart);

    SheetHandler handler(shared, formats, book.date1904);
    try {
        // Runs before the parse, for the same reason as with the shared strings: orcus would abort
        // on a bad character reference.
        CheckCharacterReferences(xml);
        orcus::sax_parser<SheetHandler> parser(reinterpret_cast<const char*>(xml.data()),
                                               xml.size(), handler);
        parser.parse();
    } catch (const SheetTooLarge&) {
        // Finish below says how large.
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("工作表“%1”已损坏（%2）")
                         .arg(book.sheets.at(index).name, QString::fromUtf8(e.what()));
        return false;
    }
    // The table is laid out with the sheet's text and the strings already given back.
    std::vector<unsigned char>().swap(xml);
    // The handler still holds a reference to this list, but it is not read again once the parse is
    // over.
    shared.clear();
    // Finish either lays out the table or gives its reason, which is passed on as it stands,
    // without the path.
    return handler.builder.Finish(table, error);
}

} // namespace workbook_detail
