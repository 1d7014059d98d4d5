#pragma once

#include <QWidget>

class QLabel;

// A tab of the send window whose commands are not built yet: it shows a short note in their
// place, so the tab is never an unexplained blank.
class NotePage : public QWidget {
    Q_OBJECT
public:
    NotePage(const QString& objectName, const QString& note, QWidget* parent = nullptr);
    QLabel* noteLabel() const { return m_note; }

private:
    QLabel* m_note = nullptr;
};
