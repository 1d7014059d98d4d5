#include "core/base/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray GbkBytes(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

int GbkLength(const QString& text)
{
    // ASCII is one byte in GBK; only the rest needs the encoder.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? int(text.size()) : int(GbkBytes(text).size());
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder("GB18030");
    return decoder.decode(bytes);
}

namespace {

// True when the bytes hold non-ASCII text that is valid UTF-8 throughout.
bool IsNonAsciiUtf8(const QByteArray& bytes)
{
    bool nonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int follow;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return nonAscii;
}

} // namespace

QString DecodeTextFile(const QByteArray& bytes)
{
    // Plain ASCII reads the same in every encoding; it skips the converter, which is costly to
    // set up (config.ini is read on every gateway request).
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (IsNonAsciiUtf8(bytes))
        return QString::fromUtf8(bytes);
    return FromGbk(bytes);
}
