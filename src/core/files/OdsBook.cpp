// OpenDocument spreadsheets (.ods): the package is opened with orcus's zip reader and content.xml
// is read with Qt's XML reader, repeated rows and cells expanded.

#include "core/files/CellText.h"
#include "core/files/WorkbookParts.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <cmath>

namespace workbook_detail {

namespace {

const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

int RepeatCount(const QXmlStreamAttributes& a, const QString& name, int limit)
{
    bool ok = false;
    const qint64 n = a.value(kTableNs, name).toLongLong(&ok);
    if (!ok || n < 1)
        return 1;
    return int(qMin<qint64>(n, limit));
}

// The text of a paragraph (the reader stands on its start), with spaces, tabs and line breaks.
QString ReadParagraph(QXmlStreamReader& r)
{
    QString text;
    int depth = 1;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isCharacters()) {
            text += r.text();
        } else if (r.isStartElement()) {
            const QStringView name = r.name();
            if (name == QLatin1String("s")) {
                bool ok = false;
                const int n = r.attributes().value(kTextNs, QStringLiteral("c")).toInt(&ok);
                text += QString(ok && n > 0 ? qMin(n, 1000) : 1, QLatin1Char(' '));
                r.skipCurrentElement();
            } else if (name == QLatin1String("tab")) {
                text += QLatin1Char('\t');
                r.skipCurrentElement();
            } else if (name == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
                r.skipCurrentElement();
            } else if (name == QLatin1String("annotation") || name == QLatin1String("note")) {
                r.skipCurrentElement(); // comments are not the cell's text
            } else {
                ++depth; // span, a, ...
            }
        } else if (r.isEndElement()) {
            if (--depth == 0)
                break;
        }
    }
    return text;
}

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

// The cell the reader stands on: its shown text, and the reader left on its end.
QString ReadCell(QXmlStreamReader& r)
{
    const QXmlStreamAttributes a = r.attributes();
    const QStringView type = a.value(kOfficeNs, QStringLiteral("value-type"));
    QStringList paragraphs;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement())
            break; // the cell's own end: children are read whole below
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("p") || r.name() == QLatin1String("h"))
            paragraphs << ReadParagraph(r);
        else
            r.skipCurrentElement(); // annotations, frames
    }
    if (type == QLatin1String("float") || type == QLatin1String("percentage")
        || type == QLatin1String("currency")) {
        bool ok = false;
        const double d = a.value(kOfficeNs, QStringLiteral("value")).toDouble(&ok);
        if (ok)
            return NumberDisplayText(d);
    } else if (type == QLatin1String("date")) {
        const QString v = a.value(kOfficeNs, QStringLiteral("date-value")).toString();
        if (!v.isEmpty())
            return DateValueText(v);
    } else if (type == QLatin1String("time")) {
        const QStringView v = a.value(kOfficeNs, QStringLiteral("time-value"));
        if (!v.isEmpty())
            return DurationText(v);
    } else if (type == QLatin1String("boolean")) {
        const QStringView v = a.value(kOfficeNs, QStringLiteral("boolean-value"));
        if (!v.isEmpty())
            return v == QLatin1String("true") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return paragraphs.join(QLatin1Char('\n'));
}

// Moves the reader to the start of the index-th sheet (-1: only counts); fills names on the way.
bool FindTable(QXmlStreamReader& r, int index, QStringList* names)
{
    int seen = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("table")
            || r.namespaceUri() != kTableNs)
            continue;
        if (names)
            names->append(r.attributes().value(kTableNs, QStringLiteral("name")).toString());
        if (seen++ == index)
            return true;
        r.skipCurrentElement();
    }
    return false;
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
    QXmlStreamReader r(xml);
    QStringList list;
    FindTable(r, -1, &list);
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("工作簿已损坏（%1）").arg(r.errorString());
        return false;
    }
    *names = list;
    return true;
}

bool ReadOds(const ZipPackage& zip, int index, SheetTable* table, QString* error)
{
    QByteArray xml;
    if (!ReadContent(zip, &xml, error))
        return false;
    QXmlStreamReader r(xml);
    if (!FindTable(r, index, nullptr)) {
        if (error)
            *error = r.hasError() ? QStringLiteral("工作簿已损坏（%1）").arg(r.errorString())
                                  : QStringLiteral("工作表不存在");
        return false;
    }
    TableBuilder builder;
    int row = 0;
    int depth = 1; // inside the table element
    while (!r.atEnd() && depth > 0) {
        r.readNext();
        if (r.isEndElement()) {
            --depth;
            continue;
        }
        if (!r.isStartElement())
            continue;
        const QStringView name = r.name();
        if (name == QLatin1String("table-row")) {
            const int repeat = RepeatCount(r.attributes(), QStringLiteral("number-rows-repeated"),
                                           kMaxRows);
            QList<QPair<int, QString>> cells;
            int column = 0;
            while (!r.atEnd()) {
                r.readNext();
                if (r.isEndElement())
                    break; // end of the row
                if (!r.isStartElement())
                    continue;
                if (r.name() != QLatin1String("table-cell")
                    && r.name() != QLatin1String("covered-table-cell")) {
                    r.skipCurrentElement();
                    continue;
                }
                const int span = RepeatCount(r.attributes(),
                                             QStringLiteral("number-columns-repeated"), kMaxColumns);
                const QString text = ReadCell(r);
                if (!text.isEmpty()) {
                    for (int k = 0; k < span && column + k < kMaxColumns; ++k)
                        cells.append({column + k, text});
                }
                column = qMin(column + span, kMaxColumns);
            }
            if (!cells.isEmpty()) {
                for (int k = 0; k < repeat && row + k < kMaxRows; ++k) {
                    for (const auto& cell : cells)
                        builder.Set(row + k, cell.first, cell.second);
                }
            }
            row = qMin(row + repeat, kMaxRows);
        } else if (name == QLatin1String("table-header-rows") || name == QLatin1String("table-rows")
                   || name == QLatin1String("table-row-group")) {
            ++depth; // rows inside
        } else {
            r.skipCurrentElement(); // columns, shapes, forms, named ranges
        }
    }
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("工作表已损坏（%1）").arg(r.errorString());
        return false;
    }
    *table = builder.Finish();
    return true;
}

} // namespace workbook_detail
