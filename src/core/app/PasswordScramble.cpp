/*
 * Turns a password into uppercase hex text and back with DES, keyed by the GBK bytes of a key
 * string. ScramblePassword encodes the text as GBK, zero-pads it to whole 8-byte blocks, encrypts
 * each block on its own and hex-encodes the result; UnscramblePassword checks and parses the hex,
 * decrypts, and strips the trailing zero bytes again.
 */
#include "app/PasswordScramble.h"

#include "app/GbkText.h"

#include <nettle/des.h>

namespace {

des_ctx MakeKey(const QString& key)
{
    QByteArray k = GbkBytes(key);
    // resize both cuts and pads: a 6-character ASCII key gets two zero bytes appended, while a key
    // of more than 8 GBK bytes keeps only its first 8.
    k.resize(DES_KEY_SIZE, '\0');
    des_ctx ctx;
    // des_set_key only reports weak keys; the schedule is set up in any case, and the stored
    // files depend on the key being used as it is.
    des_set_key(&ctx, reinterpret_cast<const uint8_t*>(k.constData()));
    return ctx;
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

QString ScramblePassword(const QString& text, const QString& key)
{
    // A trailing NUL would be taken as padding and stripped on the way back, so such text could
    // not be restored.
    if (text.endsWith(QChar(0)))
        throw ScrambleError("Error: the last char is NULL char.");
    QByteArray data = GbkBytes(text);
    // Padding to whole blocks, for example 10 GBK bytes become 16, the last 6 of them zero.
    if (data.size() % DES_BLOCK_SIZE)
        data.resize((data.size() / DES_BLOCK_SIZE + 1) * DES_BLOCK_SIZE, '\0');
    des_ctx ctx = MakeKey(key);
    QByteArray out(data.size(), '\0');
    // Each block on its own: no chaining.
    des_encrypt(&ctx, size_t(data.size()), reinterpret_cast<uint8_t*>(out.data()),
                reinterpret_cast<const uint8_t*>(data.constData()));
    return QString::fromLatin1(out.toHex().toUpper());
}

QString UnscramblePassword(const QString& hex, const QString& key)
{
    QByteArray data;
    data.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); ++i) {
        if (HexValue(hex.at(i)) < 0)
            throw ScrambleError("Error: not a Hex String");
    }
    // Only full digit pairs are read: a lone last digit is ignored.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        data.append(char(HexValue(hex.at(i)) * 16 + HexValue(hex.at(i + 1))));
    // Bytes past the last whole 8-byte block are dropped, since decryption works on whole blocks
    // only.
    data.truncate(data.size() - data.size() % DES_BLOCK_SIZE);
    des_ctx ctx = MakeKey(key);
    QByteArray out(data.size(), '\0');
    des_decrypt(&ctx, size_t(data.size()), reinterpret_cast<uint8_t*>(out.data()),
                reinterpret_cast<const uint8_t*>(data.constData()));
    // Removes the zero padding added when scrambling.
    while (!out.isEmpty() && out.endsWith('\0'))
        out.chop(1);
    return FromGbk(out);
}
