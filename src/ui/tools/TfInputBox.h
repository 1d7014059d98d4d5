#pragma once

#include <QDialog>
#include <QLineEdit>

class QPushButton;

// The one-line text box of the input dialog: a typed space is dropped, so no blanks can be typed
// (a default text that holds blanks keeps them).
class NoSpaceLineEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The one-line input dialog: caption "Velmora", on top, centred on its parent, a label "请输入：",
// the text box and the buttons "确定(&O)" and "取消(&C)". The answer is the text box's text when
// OK closed it, and the empty text for any other close.
class TfInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfInputBox(const QString& defaultText, QWidget* parent = nullptr);

    static QString Ask(const QString& defaultText, QWidget* parent = nullptr);

    QString answer() const { return m_answer; }
    QLineEdit* edit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QString m_answer;
    NoSpaceLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
