#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Splits a settings value or gateway answer into items:
// - characters up to and including space are skipped before the first item;
// - an item that begins with '"' runs to the closing quote ("" inside stands for one quote);
// - any other item runs up to the delimiter or the first character at or below space;
// - after an item, characters at or below space are skipped, then one delimiter;
// - a delimiter at the very end yields a final empty item.
// Items therefore never hold blanks unless quoted.
QStringList SplitList(const QString& text, QChar delimiter);
