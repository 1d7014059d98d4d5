/*
 * Shows the modal summary before a send and records whether it should appear again. The dialog
 * keeps the latest summary and the optional remover. Show refills the text and the button state at
 * construction and after each "去掉重复号码", so the text always matches m_summary. ConfirmSendCheck
 * consults the config, runs the dialog and writes back "以后不再显示". WindowSendCheck supplies the
 * application config and parents the dialog on the active window.
 */
#include "ui/send/TfSendCheck.h"

#include "core/base/ConfigIni.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfSendCheck::TfSendCheck(const SendCheckSummary& summary, RemoveRepeats removeRepeats,
                         QWidget* parent)
    : QDialog(parent)
    , m_remover(std::move(removeRepeats))
{
    setObjectName(QStringLiteral("TfSendCheck"));
    setWindowTitle(QStringLiteral("发送前检查"));
    setModal(true);

    // Plain text: the personalised samples come from the user's sheet.
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setMinimumSize(420, 220);
    m_removeRepeats = new QPushButton(QStringLiteral("去掉重复号码"), this);
    m_dontShow = new QCheckBox(QStringLiteral("以后不再显示"), this);
    m_send = new QPushButton(QStringLiteral("确定发送"), this);
    // As the default button, Enter in the dialog confirms the send.
    m_send->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_dontShow);
    buttons->addStretch();
    buttons->addWidget(m_removeRepeats);
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);

    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_removeRepeats, &QPushButton::clicked, this, [this] { RemoveRepeatsClick(); });
    Show(summary);
}

bool TfSendCheck::dontShowAgain() const
{
    return m_dontShow->isChecked();
}

void TfSendCheck::Show(const SendCheckSummary& summary)
{
    m_summary = summary;
    m_text->setPlainText(SendCheckText(summary));
    // Without a remover the button is hidden. With one, it is usable only while the summary
    // reports repeats, so it greys out once a removal leaves none.
    m_removeRepeats->setVisible(bool(m_remover));
    m_removeRepeats->setEnabled(bool(m_remover) && summary.repeated > 0);
}

void TfSendCheck::RemoveRepeatsClick()
{
    // Uses the same guard as the button's enabled state, so a direct call with no remover or no
    // repeats does nothing.
    if (m_remover && m_summary.repeated > 0)
        Show(m_remover());
}

bool ConfirmSendCheck(ConfigIni& config, const SendCheckSummary& summary,
                      TfSendCheck::RemoveRepeats removeRepeats, QWidget* parent)
{
    // With the check switched off, the send goes on without any window.
    if (!SendCheckWanted(config))
        return true;
    TfSendCheck check(summary, std::move(removeRepeats), parent);
    // exec blocks in a local event loop until the dialog closes. Closing it other than through
    // "确定发送" counts as a rejection.
    const bool goOn = check.exec() == QDialog::Accepted;
    // The box counts whichever button closed the window.
    if (check.dontShowAgain())
        SetSendCheckWanted(config, false);
    return goOn;
}

bool WindowSendCheck::ConfirmSend(const SendCheckSummary& summary,
                                  const std::function<SendCheckSummary()>& removeRepeats)
{
    ConfigIni config = AppConfig();
    return ConfirmSendCheck(config, summary, removeRepeats, QApplication::activeWindow());
}
