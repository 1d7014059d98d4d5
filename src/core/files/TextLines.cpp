/*
 * Splits text into lines and reads or writes text files as lists of lines. Reading decodes the
 * bytes with DecodeTextFile and splits on LF, CRLF or a lone CR. Writing ends every line with
 * CRLF, encodes with TextFileBytes and goes through QSaveFile.
 */
#include "core/files/TextLines.h"

#include "core/base/GbkText.h"
#include "core/base/TextFileEncoding.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// A final break adds no empty line: "a\r\nb\n" gives "a" and "b", while "a\n\nb" gives "a", "" and
// "b". An empty text gives an empty list.
QStringList SplitTextLines(QStringView text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* p = text.data();
    // Sized once: growing a list of a million lines step by step copies it over and over.
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Uses the same rule as the split below, so a CRLF pair counts once.
        if (p[i] == u'\n' || (p[i] == u'\r' && (i + 1 == n || p[i + 1] != u'\n')))
            ++breaks;
    }
    lines.reserve(breaks + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start).toString());
        // Skips the LF of a CRLF pair so that it does not close a second, empty line.
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

bool ReadTextFileLines(const QString& path, QStringList* lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取文件“%1”：%2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll reports no failure of its own, so the device error is checked after it.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("无法读取文件“%1”：%2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *lines = SplitTextLines(DecodeTextFile(bytes));
    return true;
}

bool WriteTextFileLines(const QString& path, const QStringList& lines, QString* error)
{
    QString text;
    qsizetype size = 0;
    // Two extra characters per line for the CRLF.
    for (const QString& l : lines)
        size += l.size() + 2;
    text.reserve(size);
    for (const QString& l : lines) {
        text.append(l);
        text.append(QLatin1String("\r\n"));
    }
    QSaveFile file(path);
    // QSaveFile writes elsewhere until commit, so any failure leaves the existing file in place. A
    // read followed by a write adds a CRLF after the last line even when the file had none.
    if (!file.open(QIODevice::WriteOnly) || file.write(TextFileBytes(text)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”：%2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}
