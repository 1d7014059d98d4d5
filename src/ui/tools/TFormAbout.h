#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QShowEvent;

// About, a modal dialog: the product title as caption, a picture, the full product title, a
// contact line, a messenger line, a second picture and "确定(&C)". The lines follow AppState each
// time it is shown; a line whose value is empty keeps its design text.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QLabel* mainLine() const { return m_main; }
    QLabel* contactLine() const { return m_contact; }
    QLabel* messengerLine() const { return m_messenger; }
    QPushButton* okButton() const { return m_ok; }

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_main;
    QLabel* m_contact;
    QLabel* m_messenger;
    QPushButton* m_ok;
};
