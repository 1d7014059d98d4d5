#pragma once

#include "core/base/Dialogs.h"

#include <QTextStream>

#include <functional>

// The dialogs of the command-line sender: messages go to standard output, questions are asked
// on the terminal. With --yes every question is answered OK; without a terminal to ask on, a
// question counts as cancelled, so an unattended run never does what nobody agreed to.
// Choosers, input boxes and the clipboard have nothing to offer here and answer empty.
class TerminalDialogs : public Dialogs {
public:
    TerminalDialogs(bool assumeYes, bool interactive);

    int ShowWarn(const QString& text, bool withCancel,
                 const QString& caption = QStringLiteral("Velmora")) override;
    QString ShowInputBox(const QString& defaultText) override;
    void ShowInfo(const QString& text, const QString& caption) override;
    QString OpenFileName(const QString& title, const QString& filter,
                         const QString& dir = QString()) override;
    QString SaveFileName(const QString& title, const QString& filter,
                         const QString& suggested = QString()) override;
    QString PickFolder(const QString& title, const QString& dir = QString()) override;
    QString ClipboardText() override { return QString(); }
    void SetClipboardText(const QString&) override {}

    // Called before every message, so that a progress line rewritten in place can end first.
    void setBeforeMessage(std::function<void()> hook) { m_beforeMessage = std::move(hook); }

    // Line breaks of a message box text (CR LF, LF CR, lone CR) as terminal lines.
    static QString TerminalLines(const QString& text);

private:
    bool m_assumeYes;
    bool m_interactive;
    QTextStream m_out;
    QTextStream m_in;
    std::function<void()> m_beforeMessage;
};

// True when standard input is a terminal someone can answer on.
bool StdinIsTerminal();
// True when standard error is a terminal (a progress line may then rewrite itself).
bool StderrIsTerminal();
