#pragma once

#include <QByteArray>
#include <QString>

// The bytes a text file of the program (config.ini, a list of numbers) is written with: GB18030,
// unless those bytes would be read back as UTF-8 by DecodeTextFile (a text such as "楼" is C2 A5 in
// GB18030, which is also the UTF-8 of "¥"). Such a text is written as UTF-8 with a byte-order mark
// instead, so that reading the file always gives back the text written.
QByteArray TextFileBytes(const QString& text);
