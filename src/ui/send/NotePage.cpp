/*
 * Builds a placeholder tab that shows one centred, word-wrapped plain-text note under the given
 * object name.
 */
#include "ui/send/NotePage.h"

#include <QLabel>
#include <QVBoxLayout>

NotePage::NotePage(const QString& objectName, const QString& note, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_note = new QLabel(note, this);
    // Plain text format keeps markup-like characters in the note from being interpreted.
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
}
