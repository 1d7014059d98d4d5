#pragma once

#include <QWidget>

class Dialogs;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Feedback, docked into the main window's central panel: tab "意见反馈", the phone box
// "你的手机号码", the feedback box with its cost line, a thank-you line with a picture and the
// button "发短信提意见". The feedback goes to the vendor's number as SMS, cut into pieces of the
// account's message length; the sends run on a thread of their own.
class TFAdvice : public QWidget {
    Q_OBJECT
public:
    explicit TFAdvice(QWidget* parent = nullptr);
    explicit TFAdvice(Dialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* phoneBox() const { return m_phone; }
    QPlainTextEdit* feedbackBox() const { return m_feedback; }
    QLabel* costLine() const { return m_cost; }
    QPushButton* sendButton() const { return m_send; }
    bool busy() const { return m_busy; }

    // The feedback box changed: the cost line follows.
    void TntMemo1Change();
    // "发短信提意见".
    void suiSendClick();

signals:
    // The result of the last send made (not emitted when nothing was sent).
    void sendFinished(int result);

private:
    Dialogs& m_dialogs;
    QLineEdit* m_phone;
    QPlainTextEdit* m_feedback;
    QLabel* m_cost;
    QPushButton* m_send;
    bool m_busy = false;
};
