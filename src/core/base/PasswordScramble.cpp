/*
 * Scrambles the saved password with nettle's DES. The text becomes GBK bytes, zero-padded to whole
 * 8-byte blocks, and is encrypted block by block with a key taken from the key text's GBK bytes.
 * The result is written as upper-case hexadecimal. Unscrambling reverses each step and strips the
 * padding zeros.
 */
#include "core/base/PasswordScramble.h"

#include "core/base/GbkText.h"

#include <nettle/des.h>

namespace {

QByteArray KeyBytes(const QString& key)
{
    QByteArray k = GbkBytes(key);
    // A shorter key is zero-padded and a longer one cut, so keys that differ only after byte 8 act
    // alike.
    k.resize(DES_KEY_SIZE, '\0');
    return k;
}

int HexValue(QChar c)
{
    ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QByteArray DesEcb(const QByteArray& key8, const QByteArray& data, bool encrypt)
{
    QByteArray k = key8.left(DES_KEY_SIZE);
    k.resize(DES_KEY_SIZE, '\0');
    des_ctx ctx;
    // des_set_key only reports weak keys; the schedule is set up in any case, and saved
    // passwords depend on the key being used as it is.
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(k.constData()));
    // A partial tail block is dropped: 13 input bytes give 8 output bytes.
    const size_t n = size_t(data.size()) - size_t(data.size()) % DES_BLOCK_SIZE;
    QByteArray out(qsizetype(n), '\0');
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const auto* src = reinterpret_cast<const uint8_t*>(data.constData());
    if (encrypt)
        des_encrypt(&ctx, n, dst, src);
    else
        des_decrypt(&ctx, n, dst, src);
    return out;
}

QString ScramblePassword(const QString& text, const QString& key)
{
    // Unscrambling strips trailing zero bytes, so a trailing zero would not survive the round
    // trip; it is refused instead.
    if (text.endsWith(QChar(0)))
        throw ScrambleError("Error: the last char is NULL char.");
    QByteArray data = GbkBytes(text);
    if (data.size() % DES_BLOCK_SIZE)
        data.resize((data.size() / DES_BLOCK_SIZE + 1) * DES_BLOCK_SIZE, '\0');
    // Each block on its own: no chaining.
    const QByteArray out = DesEcb(KeyBytes(key), data, true);
    return QString::fromLatin1(out.toHex().toUpper());
}

QString UnscramblePassword(const QString& hex, const QString& key)
{
    QByteArray data;
    data.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); ++i) {
        // Every character is checked before any is converted, so a bad digit anywhere throws, even
        // in an odd tail that would otherwise be ignored.
        if (HexValue(hex.at(i)) < 0)
            throw ScrambleError("Error: not a Hex String");
    }
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        data.append(char(HexValue(hex.at(i)) * 16 + HexValue(hex.at(i + 1))));
    QByteArray out = DesEcb(KeyBytes(key), data, false); // a shorter tail is ignored
    while (!out.isEmpty() && out.endsWith('\0'))
        out.chop(1);
    return FromGbk(out);
}

QString UnscrambleSavedPassword(const QString& hex, const QString& key)
{
    try {
        return UnscramblePassword(hex, key);
    } catch (const ScrambleError&) {
        return {};
    }
}
