#pragma once

#include <QKeyEvent>
#include <QKeySequence>

// The key code a key press stands for, as the entry and text rules know keys: the typed
// character, 8 for backspace, 22 for the paste shortcut. -1 for keys that type nothing (arrows,
// Delete, Home, ...), which edit or move without adding characters and are always let through.
inline int KeyCodeOf(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste))
        return 22;
    if (event->key() == Qt::Key_Backspace)
        return 8;
    if (event->key() == Qt::Key_Delete)
        return -1;
    const QString text = event->text();
    if (text.isEmpty())
        return -1;
    return text.at(0).unicode();
}
