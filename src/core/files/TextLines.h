#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Splits a text into lines the way a list of lines takes a text: CR LF, LF and CR each end a
// line, and a line break at the very end does not start another (empty) line.
QStringList SplitTextLines(QStringView text);

// Reads a text file as lines. The bytes are GBK by tradition, or UTF-8 when the file has a UTF-8
// byte-order mark or is valid UTF-8 with non-ASCII bytes. On failure returns false, sets *error
// to a message for the user and leaves *lines unchanged.
bool ReadTextFileLines(const QString& path, QStringList* lines, QString* error = nullptr);

// Writes lines as a text file in GBK (GB18030), each line ended by CR LF. On failure returns
// false and sets *error; a partly written file is not left behind in place of the old one.
bool WriteTextFileLines(const QString& path, const QStringList& lines, QString* error = nullptr);
