#pragma once

#include <QGroupBox>

class Clock;
class Dialogs;
class QDateTime;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class SendQueue;

// "编写短信内容": the message text with its counter and target choice, the signature row, the
// phrase buttons and dynamic fields, the send mode with its date and time, and "发送短信". The
// text rules live in core (MessageRules); the queue learns the target and the schedule from here.
class SendComposer : public QGroupBox {
    Q_OBJECT
public:
    SendComposer(SendQueue& queue, Dialogs& dialogs, QWidget* parent = nullptr);

    // Handlers, callable as the controls call them.
    void sbSignClick();       // ".." change the signature
    void suiComTimeChange();  // send mode
    void TntMemo1Change();
    bool TntMemo1KeyPress(int keyCode);
    void TntMemo1Exit();
    void suiRadioButton2Exit();
    void suiComboBox1Change();

    // The text as a send run prepared it (signature appended, cut to the limit).
    void SetMessageText(const QString& text);
    void RefreshCounter(bool byPartChars = true);
    // Writes the chosen date and time (or nothing, for an immediate send) into the queue.
    void UpdateScheduleText();
    bool timed() const;
    // The moment a scheduled send is set for.
    QDateTime scheduledAt() const;
    // Why a send cannot go now: a schedule that already lies before clock's now (a gateway
    // would send it at once, or never). Empty when it can.
    QString ScheduleRefusal(const Clock& clock) const;
    bool MobileTargetChosen() const;
    // The dynamic fields only make sense for named sends to contacts.
    void setPlaceholdersShown(bool shown);
    void setSendEnabled(bool enabled);

    QPlainTextEdit* messageEdit() const { return m_memo; }
    QLabel* counterLabel() const { return m_lLength; }
    QRadioButton* mobileTarget() const { return m_mobileTarget; }
    QRadioButton* phsTarget() const { return m_phsTarget; }
    QComboBox* sendModeBox() const { return m_suiComTime; }
    QDateEdit* dateEdit() const { return m_date; }
    QTimeEdit* timeEdit() const { return m_time; }
    QComboBox* placeholderBox() const { return m_placeholders; }
    QWidget* signatureRow() const { return m_signRow; }
    QLineEdit* signatureEdit() const { return m_suiSign; }
    QPushButton* sendButton() const { return m_sendButton; }

signals:
    void sendRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SendQueue& m_queue;
    Dialogs& m_dialogs;
    bool m_settingMessage = false;

    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_lLength = nullptr;
    QRadioButton* m_mobileTarget = nullptr;
    QRadioButton* m_phsTarget = nullptr;
    QComboBox* m_suiComTime = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QWidget* m_placeholderRow = nullptr;
    QComboBox* m_placeholders = nullptr;
    QWidget* m_signRow = nullptr;
    QLineEdit* m_suiSign = nullptr;
    QPushButton* m_sbSign = nullptr;
    QPushButton* m_sendButton = nullptr;
};
