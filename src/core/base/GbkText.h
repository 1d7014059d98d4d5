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
// True for bytes that are neither UTF-8 nor GBK: UTF-8 (by its byte-order mark, or by most of its
// non-ASCII characters) with broken sequences, such as a character cut at the end of a file.
// Read as GB18030 such text would turn into mojibake; where it would reach people it is refused.
bool IsBrokenUtf8(const QByteArray& bytes);
