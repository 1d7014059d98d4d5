#pragma once

#include "core/send/SendCheck.h"
#include "core/send/SendEngine.h"

#include <QDialog>

#include <functional>

class ConfigIni;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The check before sending: the summary of the send, "确定发送" to go on, "取消" to end the send
// with nothing sent, "去掉重复号码" when numbers repeat, and "以后不再显示".
class TfSendCheck : public QDialog {
    Q_OBJECT
public:
    // removeRepeats takes the repeated numbers out of the send and returns the new summary;
    // without it the button is not offered.
    using RemoveRepeats = std::function<SendCheckSummary()>;

    TfSendCheck(const SendCheckSummary& summary, RemoveRepeats removeRepeats,
                QWidget* parent = nullptr);

    const SendCheckSummary& summary() const { return m_summary; }
    bool dontShowAgain() const;

    QPlainTextEdit* summaryBox() const { return m_text; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* removeRepeatsButton() const { return m_removeRepeats; }
    QCheckBox* dontShowAgainBox() const { return m_dontShow; }

    // "去掉重复号码".
    void RemoveRepeatsClick();

private:
    void Show(const SendCheckSummary& summary);

    SendCheckSummary m_summary;
    RemoveRepeats m_remover;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_removeRepeats = nullptr;
    QCheckBox* m_dontShow = nullptr;
};

// Before the first request of a send: shows the check unless config.ini says not to, and
// remembers "以后不再显示". True to go on with the send (always when the check is switched off).
bool ConfirmSendCheck(ConfigIni& config, const SendCheckSummary& summary,
                      TfSendCheck::RemoveRepeats removeRepeats, QWidget* parent = nullptr);

// The check as every send of the program shows it: this window over the active window, unless
// config.ini says not to.
class WindowSendCheck : public SendCheckPresenter {
public:
    bool ConfirmSend(const SendCheckSummary& summary,
                     const std::function<SendCheckSummary()>& removeRepeats) override;
};
