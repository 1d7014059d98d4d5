#pragma once

#include <QString>
#include <QStringList>

// What the program asks of the user, as a service: the windows supply the real dialogs, tests a
// scripted implementation that records every message and answers from a queue. Core logic that
// needs an answer (confirmations, the repeat question of a send run) takes a Dialogs&.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The modal message box of every window. Returns 1 when OK closed it, else 0. The caption
    // is shown as WarnCaption() gives it.
    virtual int ShowWarn(const QString& text, bool withCancel,
                         const QString& caption = QStringLiteral("Velmora")) = 0;
    // One-line text dialog; the answer, or the empty text for any close but OK.
    virtual QString ShowInputBox(const QString& defaultText) = 0;
    // A plain information box (the few messages that do not go through ShowWarn).
    virtual void ShowInfo(const QString& text, const QString& caption) = 0;

    // File choosers; the empty text (or list) when the user cancelled.
    virtual QString OpenFileName(const QString& title, const QString& filter,
                                 const QString& dir = QString()) = 0;
    virtual QString SaveFileName(const QString& title, const QString& filter,
                                 const QString& suggested = QString()) = 0;
    virtual QString PickFolder(const QString& title, const QString& dir = QString()) = 0;

    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
};

// Caption substitution of the message box: when AppState::appTitle is set and not "OEM", the
// product titles (string 1004 and "Velmora") are shown as appTitle; any other caption as it is.
QString WarnCaption(const QString& caption);

// Where the message box places its word-wrapping message label (left 48, width 311): at top 48
// and 57 high, or at top 30 and 120 high for a text longer than 100 GBK bytes.
struct WarnLabelPlacement {
    int left = 48;
    int top = 48;
    int width = 311;
    int height = 57;
};
WarnLabelPlacement WarnLabelPlacementFor(const QString& text);
