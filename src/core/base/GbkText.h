#pragma once

#include <QByteArray>
#include <QString>

// Text that crosses the program's edge: GBK by tradition (written as GB18030, which is GBK for
// every GBK character and loses none of the others), UTF-8 where a file says so.

// The GBK (GB18030) bytes of a text.
QByteArray GbkBytes(const QString& text);
// Length of a text in GBK bytes: a Chinese character counts 2.
int GbkLength(const QString& text);
// Decodes GBK (GB18030) bytes.
QString FromGbk(const QByteArray& bytes);
// Decodes the contents of a text file: a UTF-8 byte-order mark, or valid UTF-8 with non-ASCII
// bytes, is read as UTF-8; anything else as GB18030.
QString DecodeTextFile(const QByteArray& bytes);
