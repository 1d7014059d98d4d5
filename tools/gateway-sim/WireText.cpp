/*
 * Splits form-encoded queries into names and raw byte values and decodes bytes as GB18030 or
 * UTF-8, so callers can decode each value in the encoding its field uses.
 */
#include "WireText.h"

#include <QStringDecoder>

namespace wire {

QList<QPair<QString, QByteArray>> SplitQuery(const QByteArray& rawQuery)
{
    QList<QPair<QString, QByteArray>> out;
    const QList<QByteArray> pairs = rawQuery.split('&');
    for (const QByteArray& pair : pairs) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        // A pair without '=' is a name with an empty value: "a&b=1" gives ("a", "") and ("b",
        // "1").
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Replaced before percent decoding, so "%2B" still yields a literal '+'.
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString decodedName = QString::fromLatin1(QByteArray::fromPercentEncoding(name));
        bool seen = false;
        // Linear scan of the names kept so far; a repeated name is dropped.
        for (const auto& p : out)
            seen = seen || p.first == decodedName;
        if (!seen)
            out.append({decodedName, QByteArray::fromPercentEncoding(value)});
    }
    return out;
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    // Falls back to Latin-1 when the GB18030 codec is not available.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QString FromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace wire
