// OpenDocument spreadsheets (.ods): the package is opened with orcus's zip reader and content.xml
// is read with orcus's SAX parser (several times faster than Qt's reader on big sheets), repeated
// rows and cells expanded.

#include "core/files/CellText.h"
#include "core/files/WorkbookParts.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <orcus/sax_parser.hpp>
#include <string>
#include <utility>
#include <vector>

namespace workbook_detail {

namespace {

const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// "PT08H30M00S", possibly with days ("P1DT2H") or fractions of a second.
QString DurationText(QStringView value)
{
    double days = 0, hours = 0, minutes = 0, seconds = 0;
    QString number;
    bool inTime = false;
    for (QChar c : value) {
        if (c.isDigit() || c == u'.' || c == u',') {
            number += c == u',' ? QChar(u'.') : c;
            continue;
        }
        const double n = number.toDouble();
        number.clear();
        switch (c.unicode()) {
        case u'T': inTime = true; break;
        case u'D': days = n; break;
        case u'H': hours = n; break;
        case u'M': if (inTime) minutes = n; break;
        case u'S': seconds = n; break;
        default: break;
        }
    }
    qint64 total = qint64(std::llround(((days * 24 + hours) * 60 + minutes) * 60 + seconds));
    const qint64 h = total / 3600;
    total %= 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString DateValueText(const QString& value)
{
    if (!value.contains(QLatin1Char('T'))) {
        const QDate d = QDate::fromString(value.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value;
    }
    QDateTime dt = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(value, Qt::ISODate);
    if (!dt.isValid())
        return value;
    const QTime t = dt.time();
    const QTime rounded = QTime(t.hour(), t.minute(), t.second()).addSecs(t.msec() >= 500 ? 1 : 0);
    if (rounded == QTime(0, 0) && t.msec() < 500)
        return dt.toString(QStringLiteral("yyyy-MM-dd"));
    return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
           + rounded.toString(QStringLiteral("hh:mm:ss"));
}

// What the office:value-type of a cell says about where its shown text comes from.
enum class ValueKind { Text, Number, Date, Time, Boolean };

ValueKind ValueKindOf(std::string_view type)
{
    if (type == "float" || type == "percentage" || type == "currency")
        return ValueKind::Number;
    if (type == "date")
        return ValueKind::Date;
    if (type == "time")
        return ValueKind::Time;
    if (type == "boolean")
        return ValueKind::Boolean;
    return ValueKind::Text;
}

// The shown text of a cell from its value attribute; null when the paragraphs are its text.
QString ValueText(ValueKind kind, const std::string& value)
{
    if (value.empty())
        return {};
    switch (kind) {
    case ValueKind::Number: {
        double d = 0;
        const auto r = std::from_chars(value.data(), value.data() + value.size(), d);
        if (r.ec == std::errc() && r.ptr == value.data() + value.size())
            return NumberDisplayText(d);
        return {};
    }
    case ValueKind::Date:
        return DateValueText(QString::fromUtf8(value.data(), qsizetype(value.size())));
    case ValueKind::Time:
        return DurationText(QString::fromUtf8(value.data(), qsizetype(value.size())));
    case ValueKind::Boolean:
        return value == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ValueKind::Text:
        break;
    }
    return {};
}

// Ends the parse once the wanted sheet has been read, or when it holds too many values.
struct StopParsing {};

// Walks content.xml. Namespaces are told by the URIs the document declares on its root element
// (as every writer does), whatever prefixes it chose for them.
class ContentHandler : public orcus::sax_handler {
public:
    // wanted: the index of the sheet to read, or -1 to list the sheets only.
    explicit ContentHandler(int wanted)
        : m_wanted(wanted)
    {
    }

    QStringList names;
    TableBuilder builder;
    bool found = false;

    void attribute(const orcus::sax::parser_attribute& a)
    {
        if (a.ns == "xmlns") {
            m_prefixes.insert(QByteArray(a.name.data(), qsizetype(a.name.size())),
                              QString::fromUtf8(a.value.data(), qsizetype(a.value.size())));
            m_known.clear();
            return;
        }
        const Ns ns = NsOf(a.ns);
        if (ns == Ns::Table) {
            if (a.name == "name")
                m_attrName = Utf8(a.value);
            else if (a.name == "number-rows-repeated")
                m_rowsRepeated = Count(a.value, kMaxRows);
            else if (a.name == "number-columns-repeated")
                m_columnsRepeated = Count(a.value, kMaxColumns);
        } else if (ns == Ns::Office) {
            if (a.name == "value-type")
                m_valueKind = ValueKindOf(a.value);
            else if (a.name == "value")
                m_value.assign(a.value);
            else if (a.name == "date-value")
                m_dateValue.assign(a.value);
            else if (a.name == "time-value")
                m_timeValue.assign(a.value);
            else if (a.name == "boolean-value")
                m_booleanValue.assign(a.value);
        } else if (ns == Ns::Text && a.name == "c") {
            m_spaces = Count(a.value, 1000);
        }
    }

    void start_element(const orcus::sax::parser_element& e)
    {
        const Ns ns = NsOf(e.ns);
        if (m_skip > 0) {
            ++m_skip;
        } else if (m_inParagraph) {
            StartInParagraph(ns, e.name);
        } else if (m_inCell) {
            if (ns == Ns::Text && (e.name == "p" || e.name == "h")) {
                m_inParagraph = true;
                m_paragraphDepth = 1;
                if (m_paragraphCount++ > 0)
                    m_text += '\n';
            } else {
                m_skip = 1; // annotations, frames
            }
        } else if (m_inTable) {
            StartInTable(ns, e.name);
        } else if (ns == Ns::Table && e.name == "table") {
            names << m_attrName;
            if (int(names.size()) - 1 == m_wanted) {
                m_inTable = true;
                found = true;
            } else {
                m_skip = 1;
            }
        }
        ClearAttributes();
    }

    void end_element(const orcus::sax::parser_element&)
    {
        if (m_skip > 0) {
            --m_skip;
        } else if (m_inParagraph) {
            if (--m_paragraphDepth == 0)
                m_inParagraph = false;
        } else if (m_inCell) {
            EndCell();
        } else if (m_inRow) {
            EndRow();
        } else if (m_inTable) {
            if (m_groupDepth > 0) {
                --m_groupDepth;
            } else {
                m_inTable = false;
                throw StopParsing();
            }
        }
        ClearAttributes();
    }

    void characters(std::string_view value, bool)
    {
        // A cell whose value attribute gives its text needs no paragraph text.
        if (m_inParagraph && m_skip == 0 && m_cellValueText.isNull())
            m_text.append(value);
    }

private:
    enum class Ns { Other, Table, Office, Text };

    Ns NsOf(std::string_view prefix)
    {
        if (prefix.empty())
            return Ns::Other;
        // A document uses a handful of prefixes, asked for at every element and attribute.
        for (const auto& known : m_known) {
            if (known.first == prefix)
                return known.second;
        }
        const QString uri = m_prefixes.value(QByteArray(prefix.data(), qsizetype(prefix.size())));
        Ns ns = Ns::Other;
        if (uri == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:table:1.0"))
            ns = Ns::Table;
        else if (uri == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:office:1.0"))
            ns = Ns::Office;
        else if (uri == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:text:1.0"))
            ns = Ns::Text;
        if (!uri.isEmpty()) // not before its declaration has been seen
            m_known.emplace_back(std::string(prefix), ns);
        return ns;
    }

    static QString Utf8(std::string_view v)
    {
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }

    static int Count(std::string_view v, int limit)
    {
        qint64 n = 0;
        for (char c : v) {
            if (c < '0' || c > '9')
                return 1;
            n = qMin<qint64>(n * 10 + (c - '0'), limit);
        }
        return n < 1 ? 1 : int(n);
    }

    void ClearAttributes()
    {
        m_attrName.clear();
        m_rowsRepeated = m_columnsRepeated = m_spaces = 1;
        m_valueKind = ValueKind::Text;
        m_value.clear();
        m_dateValue.clear();
        m_timeValue.clear();
        m_booleanValue.clear();
    }

    void StartInParagraph(Ns ns, std::string_view name)
    {
        if (ns == Ns::Text && name == "s") {
            m_text.append(size_t(m_spaces), ' ');
            m_skip = 1;
        } else if (ns == Ns::Text && name == "tab") {
            m_text += '\t';
            m_skip = 1;
        } else if (ns == Ns::Text && name == "line-break") {
            m_text += '\n';
            m_skip = 1;
        } else if (name == "annotation" || name == "note") {
            m_skip = 1; // comments are not the cell's text
        } else {
            ++m_paragraphDepth; // span, a, ...
        }
    }

    void StartInTable(Ns ns, std::string_view name)
    {
        if (m_inRow) {
            if (ns == Ns::Table && (name == "table-cell" || name == "covered-table-cell")) {
                m_inCell = true;
                m_span = m_columnsRepeated;
                const std::string& value = m_valueKind == ValueKind::Date ? m_dateValue
                    : m_valueKind == ValueKind::Time                      ? m_timeValue
                    : m_valueKind == ValueKind::Boolean                   ? m_booleanValue
                                                                          : m_value;
                m_cellValueText = ValueText(m_valueKind, value);
                m_text.clear();
                m_paragraphCount = 0;
            } else {
                m_skip = 1;
            }
        } else if (ns == Ns::Table && name == "table-row") {
            m_inRow = true;
            m_repeat = m_rowsRepeated;
            m_column = 0;
            m_cells.clear();
        } else if (ns == Ns::Table
                   && (name == "table-header-rows" || name == "table-rows"
                       || name == "table-row-group")) {
            ++m_groupDepth; // rows inside
        } else {
            m_skip = 1; // columns, shapes, forms, named ranges
        }
    }

    // The paragraphs as text. A column often repeats one text (the same message on every row):
    // the text of the column's previous cell is shared rather than decoded again.
    QString ParagraphText()
    {
        if (m_column >= kRememberedColumns)
            return Utf8(m_text);
        if (m_remembered.size() <= size_t(m_column))
            m_remembered.resize(size_t(m_column) + 1);
        auto& last = m_remembered[size_t(m_column)];
        if (last.second.isNull() || last.first != m_text) {
            last.first = m_text;
            last.second = Utf8(m_text);
        }
        return last.second;
    }

    void EndCell()
    {
        m_inCell = false;
        const QString text = m_cellValueText.isNull() ? ParagraphText() : m_cellValueText;
        if (!text.isEmpty()) {
            for (int k = 0;
                 k < m_span && m_column + k < kMaxColumns && qint64(m_cells.size()) < kMaxCells;
                 ++k)
                m_cells.append({m_column + k, text});
        }
        m_column = qMin(m_column + m_span, kMaxColumns);
    }

    void EndRow()
    {
        m_inRow = false;
        // A repeated row holds its values once per repetition; a few bytes claiming a full sheet
        // of values are refused before anything is laid out.
        const int repeat = qMin(m_repeat, kMaxRows - m_row);
        if (!builder.Claim(qint64(m_cells.size()) * repeat))
            throw StopParsing();
        for (int k = 0; k < m_repeat && m_row + k < kMaxRows; ++k) {
            for (const auto& cell : m_cells) {
                if (!builder.Set(m_row + k, cell.first, cell.second))
                    throw StopParsing();
            }
        }
        m_row = qMin(m_row + m_repeat, kMaxRows);
    }

    const int m_wanted;
    QHash<QByteArray, QString> m_prefixes;
    std::vector<std::pair<std::string, Ns>> m_known;

    // Attributes of the element about to start.
    QString m_attrName;
    int m_rowsRepeated = 1, m_columnsRepeated = 1, m_spaces = 1;
    ValueKind m_valueKind = ValueKind::Text;
    std::string m_value, m_dateValue, m_timeValue, m_booleanValue;

    int m_skip = 0; // depth inside an element whose content does not matter
    bool m_inTable = false, m_inRow = false, m_inCell = false, m_inParagraph = false;
    int m_groupDepth = 0;
    int m_paragraphDepth = 0;
    int m_row = 0, m_column = 0, m_repeat = 1, m_span = 1;
    QString m_cellValueText; // null: the paragraphs are the cell's text
    std::string m_text;      // the paragraphs, UTF-8, joined by line breaks
    int m_paragraphCount = 0;
    static constexpr int kRememberedColumns = 64;
    std::vector<std::pair<std::string, QString>> m_remembered;
    QList<QPair<int, QString>> m_cells;
};

// Parses content.xml with the handler; false with a message when the XML is broken.
bool Parse(const std::vector<unsigned char>& xml, ContentHandler& handler, QString* error)
{
    try {
        CheckCharacterReferences(xml);
        orcus::sax_parser<ContentHandler> parser(reinterpret_cast<const char*>(xml.data()),
                                                 xml.size(), handler);
        parser.parse();
    } catch (const StopParsing&) {
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("工作簿已损坏（%1）").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool ReadContent(const ZipPackage& zip, std::vector<unsigned char>* xml, QString* error)
{
    if (!zip.Read(QStringLiteral("content.xml"), xml)) {
        if (error)
            *error = QStringLiteral("文件中没有表格内容");
        return false;
    }
    return true;
}

} // namespace

namespace {

// The text of an XML attribute value with its character references resolved.
QString XmlText(std::string_view raw)
{
    QString out;
    for (size_t i = 0; i < raw.size();) {
        const size_t amp = raw.find('&', i);
        out += QString::fromUtf8(raw.data() + i, qsizetype(std::min(amp, raw.size()) - i));
        if (amp == std::string_view::npos)
            break;
        const size_t semi = raw.find(';', amp);
        if (semi == std::string_view::npos)
            return {};
        const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
        if (ref == "amp")
            out += QLatin1Char('&');
        else if (ref == "lt")
            out += QLatin1Char('<');
        else if (ref == "gt")
            out += QLatin1Char('>');
        else if (ref == "quot")
            out += QLatin1Char('"');
        else if (ref == "apos")
            out += QLatin1Char('\'');
        else if (ref.size() > 1 && ref[0] == '#') {
            bool ok = false;
            const QString digits = QString::fromLatin1(ref.data() + 1, qsizetype(ref.size() - 1));
            const uint code = digits.startsWith(QLatin1Char('x')) ? digits.mid(1).toUInt(&ok, 16)
                                                                  : digits.toUInt(&ok, 10);
            if (!ok)
                return {};
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else {
            return {};
        }
        i = semi + 1;
    }
    return out;
}

// The end of the tag starting at from (the position after its '>'), quotes respected.
size_t TagEnd(std::string_view xml, size_t from)
{
    char quote = 0;
    for (size_t i = from; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The value of the attribute name="..." in a start tag, or false.
bool AttributeValue(std::string_view tag, std::string_view name, std::string_view* value)
{
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const char before = at > 0 ? tag[at - 1] : '<';
        size_t eq = at + name.size();
        if (!(before == ' ' || before == '\t' || before == '\n' || before == '\r'))
            continue;
        while (eq < tag.size()
               && (tag[eq] == ' ' || tag[eq] == '\t' || tag[eq] == '\n' || tag[eq] == '\r'))
            ++eq;
        if (eq >= tag.size() || tag[eq] != '=')
            continue;
        size_t q = eq + 1;
        while (q < tag.size()
               && (tag[q] == ' ' || tag[q] == '\t' || tag[q] == '\n' || tag[q] == '\r'))
            ++q;
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
            return false;
        const size_t close = tag.find(tag[q], q + 1);
        if (close == std::string_view::npos)
            return false;
        *value = tag.substr(q + 1, close - q - 1);
        return true;
    }
    return false;
}

// Lists the sheets without parsing the whole document: the start and end tags of the table
// elements are found by their names, with the prefix the root element declares for the table
// namespace; tables inside tables are passed over, as in the full parse. Opening a workbook
// lists its sheets, and a full parse of a large content.xml only for that doubles the time
// until the sheet is read. False whenever the document does not look as expected; the full
// parse then decides.
bool QuickListTables(const std::vector<unsigned char>& bytes, QStringList* names)
{
    const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t root = 0;
    for (;;) {
        root = xml.find('<', root);
        if (root == std::string_view::npos || root + 1 >= xml.size())
            return false;
        const char c = xml[root + 1];
        if (c != '?' && c != '!')
            break;
        root = xml.find('>', root);
        if (root == std::string_view::npos)
            return false;
    }
    const size_t rootEnd = TagEnd(xml, root);
    if (rootEnd == std::string_view::npos)
        return false;
    const std::string_view rootTag = xml.substr(root, rootEnd - root);
    std::string prefix;
    const std::string_view tableUri = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
    for (size_t at = rootTag.find("xmlns:"); at != std::string_view::npos;
         at = rootTag.find("xmlns:", at + 6)) {
        const size_t eq = rootTag.find('=', at);
        if (eq == std::string_view::npos)
            return false;
        std::string_view value;
        const std::string_view name = rootTag.substr(at + 6, eq - at - 6);
        if (AttributeValue(rootTag.substr(at - 1), std::string("xmlns:") + std::string(name),
                           &value)
            && value == tableUri) {
            prefix.assign(name);
            break;
        }
    }
    if (prefix.empty())
        return false;
    const std::string element = prefix + ":table";
    const std::string nameAttribute = prefix + ":name";
    QStringList found;
    int depth = 0;
    for (size_t at = xml.find(element, rootEnd); at != std::string_view::npos;
         at = xml.find(element, at + element.size())) {
        const size_t after = at + element.size();
        if (after >= xml.size())
            return false;
        const char next = xml[after];
        if (!(next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>'
              || next == '/'))
            continue; // table-row, table-cell, ...
        if (xml[at - 1] == '<') {
            const size_t end = TagEnd(xml, after);
            if (end == std::string_view::npos)
                return false;
            const std::string_view tag = xml.substr(at - 1, end - at + 1);
            if (depth == 0) {
                std::string_view value;
                if (!AttributeValue(tag, nameAttribute, &value))
                    return false;
                found << XmlText(value);
            }
            if (tag.size() < 2 || tag[tag.size() - 2] != '/')
                ++depth;
        } else if (at >= 2 && xml[at - 1] == '/' && xml[at - 2] == '<') {
            if (--depth < 0)
                return false;
        }
    }
    if (depth != 0)
        return false;
    *names = found;
    return true;
}

} // namespace

bool ListOds(const ZipPackage& zip, QStringList* names, QString* error)
{
    std::vector<unsigned char> xml;
    if (!ReadContent(zip, &xml, error))
        return false;
    if (QuickListTables(xml, names))
        return true;
    ContentHandler handler(-1);
    if (!Parse(xml, handler, error))
        return false;
    *names = handler.names;
    return true;
}

bool ReadOds(const ZipPackage& zip, int index, SheetTable* table, QString* error)
{
    std::vector<unsigned char> xml;
    if (!ReadContent(zip, &xml, error))
        return false;
    ContentHandler handler(index);
    if (!Parse(xml, handler, error))
        return false;
    std::vector<unsigned char>().swap(xml); // before the table is laid out
    if (!handler.found) {
        if (error)
            *error = QStringLiteral("工作表不存在");
        return false;
    }
    return handler.builder.Finish(table, error);
}

} // namespace workbook_detail
