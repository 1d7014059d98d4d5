// OpenDocument spreadsheets (.ods): the package is opened with orcus's zip reader and content.xml
// is read with orcus's SAX parser (several times faster than Qt's reader on big sheets), repeated
// rows and cells expanded.

#include "core/files/CellText.h"
#include "core/files/WorkbookParts.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <orcus/sax_parser.hpp>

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

// The shown text of a cell from its value attributes, else its paragraphs.
QString CellText(QStringView type, const QString& value, const QString& dateValue,
                 const QString& timeValue, const QString& booleanValue,
                 const QStringList& paragraphs)
{
    if (type == QLatin1String("float") || type == QLatin1String("percentage")
        || type == QLatin1String("currency")) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return NumberDisplayText(d);
    } else if (type == QLatin1String("date")) {
        if (!dateValue.isEmpty())
            return DateValueText(dateValue);
    } else if (type == QLatin1String("time")) {
        if (!timeValue.isEmpty())
            return DurationText(timeValue);
    } else if (type == QLatin1String("boolean")) {
        if (!booleanValue.isEmpty())
            return booleanValue == QLatin1String("true") ? QStringLiteral("TRUE")
                                                         : QStringLiteral("FALSE");
    }
    return paragraphs.join(QLatin1Char('\n'));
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
                m_valueType = Utf8(a.value);
            else if (a.name == "value")
                m_value = Utf8(a.value);
            else if (a.name == "date-value")
                m_dateValue = Utf8(a.value);
            else if (a.name == "time-value")
                m_timeValue = Utf8(a.value);
            else if (a.name == "boolean-value")
                m_booleanValue = Utf8(a.value);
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
                m_paragraph.clear();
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
            if (--m_paragraphDepth == 0) {
                m_inParagraph = false;
                m_paragraphs << m_paragraph;
            }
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
        if (m_inParagraph && m_skip == 0)
            m_paragraph += Utf8(value);
    }

private:
    enum class Ns { Other, Table, Office, Text };

    Ns NsOf(std::string_view prefix)
    {
        if (prefix.empty())
            return Ns::Other;
        // The last prefix asked for is asked for again nearly every time.
        if (prefix == m_lastPrefix)
            return m_lastNs;
        const QString uri = m_prefixes.value(QByteArray(prefix.data(), qsizetype(prefix.size())));
        Ns ns = Ns::Other;
        if (uri == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:table:1.0"))
            ns = Ns::Table;
        else if (uri == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:office:1.0"))
            ns = Ns::Office;
        else if (uri == QLatin1String("urn:oasis:names:tc:opendocument:xmlns:text:1.0"))
            ns = Ns::Text;
        if (!uri.isEmpty()) { // not before its declaration has been seen
            m_lastPrefix.assign(prefix);
            m_lastNs = ns;
        }
        return ns;
    }

    static QString Utf8(std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); }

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
        m_valueType.clear();
        m_value.clear();
        m_dateValue.clear();
        m_timeValue.clear();
        m_booleanValue.clear();
    }

    void StartInParagraph(Ns ns, std::string_view name)
    {
        if (ns == Ns::Text && name == "s") {
            m_paragraph += QString(m_spaces, QLatin1Char(' '));
            m_skip = 1;
        } else if (ns == Ns::Text && name == "tab") {
            m_paragraph += QLatin1Char('\t');
            m_skip = 1;
        } else if (ns == Ns::Text && name == "line-break") {
            m_paragraph += QLatin1Char('\n');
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
                m_cellType = m_valueType;
                m_cellValue = m_value;
                m_cellDate = m_dateValue;
                m_cellTime = m_timeValue;
                m_cellBoolean = m_booleanValue;
                m_paragraphs.clear();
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

    void EndCell()
    {
        m_inCell = false;
        const QString text = CellText(m_cellType, m_cellValue, m_cellDate, m_cellTime,
                                      m_cellBoolean, m_paragraphs);
        if (!text.isEmpty()) {
            for (int k = 0; k < m_span && m_column + k < kMaxColumns
                            && qint64(m_cells.size()) < kMaxCells;
                 ++k)
                m_cells.append({m_column + k, text});
        }
        m_column = qMin(m_column + m_span, kMaxColumns);
    }

    void EndRow()
    {
        m_inRow = false;
        // A repeated row holds its values once per repetition; the builder stops this at its
        // limit, so a few bytes claiming a full sheet of values cannot take all memory.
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
    std::string m_lastPrefix;
    Ns m_lastNs = Ns::Other;

    // Attributes of the element about to start.
    QString m_attrName;
    int m_rowsRepeated = 1, m_columnsRepeated = 1, m_spaces = 1;
    QString m_valueType, m_value, m_dateValue, m_timeValue, m_booleanValue;

    int m_skip = 0; // depth inside an element whose content does not matter
    bool m_inTable = false, m_inRow = false, m_inCell = false, m_inParagraph = false;
    int m_groupDepth = 0;
    int m_paragraphDepth = 0;
    int m_row = 0, m_column = 0, m_repeat = 1, m_span = 1;
    QString m_cellType, m_cellValue, m_cellDate, m_cellTime, m_cellBoolean;
    QStringList m_paragraphs;
    QString m_paragraph;
    QList<QPair<int, QString>> m_cells;
};

// Parses content.xml with the handler; false with a message when the XML is broken.
bool Parse(const QByteArray& xml, ContentHandler& handler, QString* error)
{
    try {
        orcus::sax_parser<ContentHandler> parser(xml.constData(), size_t(xml.size()), handler);
        parser.parse();
    } catch (const StopParsing&) {
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("工作簿已损坏（%1）").arg(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool ReadContent(const ZipPackage& zip, QByteArray* xml, QString* error)
{
    if (!zip.Read(QStringLiteral("content.xml"), xml)) {
        if (error)
            *error = QStringLiteral("文件中没有表格内容");
        return false;
    }
    return true;
}

} // namespace

bool ListOds(const ZipPackage& zip, QStringList* names, QString* error)
{
    QByteArray xml;
    if (!ReadContent(zip, &xml, error))
        return false;
    ContentHandler handler(-1);
    if (!Parse(xml, handler, error))
        return false;
    *names = handler.names;
    return true;
}

bool ReadOds(const ZipPackage& zip, int index, SheetTable* table, QString* error)
{
    QByteArray xml;
    if (!ReadContent(zip, &xml, error))
        return false;
    ContentHandler handler(index);
    if (!Parse(xml, handler, error))
        return false;
    if (!handler.found) {
        if (error)
            *error = QStringLiteral("工作表不存在");
        return false;
    }
    return handler.builder.Finish(table, error);
}

} // namespace workbook_detail
