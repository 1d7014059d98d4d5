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
// Counts the well-formed UTF-8 sequences of more than one byte and the places where a byte of
// 0x80 or more starts none (a cut sequence counts once, with its continuation bytes).
struct Utf8Census {
    qsizetype valid = 0;
    qsizetype broken = 0;
};

Utf8Census CountUtf8(const QByteArray& bytes)
{
    Utf8Census census;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = -1;
        unsigned int cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        }
        bool ok = follow > 0;
        for (int k = 1; ok && k <= follow; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (ok
            && ((follow == 2 && cp < 0x800) || (follow == 3 && cp < 0x10000) || cp > 0x10FFFF
                || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (ok) {
            ++census.valid;
            i += follow + 1;
        } else {
            ++census.broken;
            ++i;
            while (i < n && (p[i] & 0xC0) == 0x80)
                ++i;
        }
    }
    return census;
}

bool IsNonAsciiUtf8(const QByteArray& bytes)
{
    const Utf8Census census = CountUtf8(bytes);
    return census.valid > 0 && census.broken == 0;
}

} // namespace

bool IsBrokenUtf8(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return CountUtf8(bytes.mid(3)).broken > 0;
    // GBK text forms a UTF-8 sequence only here and there by chance; text in which most of the
    // non-ASCII characters are UTF-8 is UTF-8 with something cut or damaged.
    const Utf8Census census = CountUtf8(bytes);
    return census.broken > 0 && census.valid >= census.broken;
}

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
