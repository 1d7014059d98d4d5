/*
 * Splits CSV text into rows of fields held in m_rows. LoadFromFile reads and decodes the bytes,
 * and JoinLines brings every line break to CR LF. LoadFromText then walks the text once, cutting
 * fields at commas and rows at CR while a running quote count is even, and CleanField strips the
 * quotes of each field.
 */
#include "core/files/CsvFile.h"

#include "core/base/GbkText.h"

#include <QFile>

namespace {

// An empty field stays empty; a leading quote takes the last character with it; "" is one ".
QString CleanField(QStringView field)
{
    if (field.isEmpty())
        return QString(QLatin1String(""));
    // Example: "a""b" loses its first and last character to become a""b, and the replace below
    // makes it a"b. A lone " becomes empty because the length is held at 0.
    if (field.front() == QLatin1Char('"'))
        field = field.mid(1, field.size() - 2 > 0 ? field.size() - 2 : 0);
    QString out = field.toString();
    if (out.contains(QLatin1Char('"')))
        out.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return out;
}

} // namespace

QString TCSVFile::JoinLines(const QString& text)
{
    // Empty input stays empty, without the CR LF that any other text gets at its end.
    if (text.isEmpty())
        return QString();
    QString out;
    out.reserve(text.size() + text.size() / 32 + 2);
    const qsizetype n = text.size();
    const QChar* const data = text.constData();
    // The text between two line breaks is copied in one piece.
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out.append(data + start, i - start);
        out += QLatin1String("\r\n");
        // A CR followed by LF is one break. Example: "a\r\nb\nc" becomes "a\r\nb\r\nc\r\n", with
        // the final break added after the loop.
        if (c == QLatin1Char('\r') && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    out.append(data + start, n - start);
    if (!out.endsWith(QLatin1String("\r\n")))
        out += QLatin1String("\r\n");
    return out;
}

bool TCSVFile::LoadFromFile(const QString& fileName, QString* error)
{
    // Cleared before opening, so a failed read leaves no rows from an earlier load.
    m_rows.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件 %1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("无法读取文件 %1: %2").arg(fileName, file.errorString());
        return false;
    }
    LoadFromText(JoinLines(DecodeTextFile(bytes)));
    return true;
}

void TCSVFile::LoadFromText(const QString& text)
{
    m_rows.clear();
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype quotes = 0;
    qsizetype fieldStart = 0;
    bool rowOpen = false;
    auto endField = [&](qsizetype end) {
        if (!rowOpen) {
            m_rows.append(QStringList());
            rowOpen = true;
        }
        m_rows.last().append(CleanField(all.mid(fieldStart, end - fieldStart)));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = all.at(i);
        if (c == QLatin1Char('"'))
            ++quotes;
        // The count is never reset, so one stray quote turns every later comma and CR into field
        // text.
        const bool outside = quotes % 2 == 0;
        if (c == QLatin1Char('\r') && outside) {
            endField(i);
            rowOpen = false;
            // The character after the CR (the LF of the pair) is passed over unread.
            ++i;
            fieldStart = i + 1;
            continue;
        }
        if (c == QLatin1Char(',') && outside) {
            endField(i);
            fieldStart = i + 1;
        }
        // Reached only when the text does not end in CR LF: after a final CR, the skip above ends
        // the loop before this check.
        if (i == n - 1)
            endField(n);
    }
}

int TCSVFile::ColCount() const
{
    // Later rows may hold more or fewer fields than the first.
    return m_rows.isEmpty() ? 0 : int(m_rows.first().size());
}

bool TCSVFile::HasCell(int column, int row) const
{
    return row >= 0 && row < m_rows.size() && column >= 0 && column < m_rows.at(row).size();
}

QString TCSVFile::Cells(int column, int row) const
{
    return HasCell(column, row) ? m_rows.at(row).at(column) : QString();
}
