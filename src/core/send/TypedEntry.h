#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class Dialogs;
class SendQueue;

// The single-number edit of the send window ("单个号码"): which keys it takes, when a typed number
// is queued by itself, and the checks of "添加". The window only forwards its events here.

// Key codes the edit lets through: the digits, backspace (8) and the paste shortcut Ctrl+V (22).
// Everything else is swallowed, so separators arrive only by pasting or from another window.
bool TypedEntryAcceptsKey(int keyCode);

// True when the edit's text is a complete number that is queued at once: 11 characters beginning
// with '1', or 12 beginning with '0'.
bool TypedEntryIsComplete(const QString& text);

// What the checks of "添加" make of a text.
struct TypedEntryCheck {
    enum Outcome {
        Nothing,  // empty text, or a first character that is neither '1' nor '0': no message
        Refused,  // `message` says why; the edit keeps its text
        Accepted, // `numbers` are queued as one row
    };
    Outcome outcome = Nothing;
    QString message;
    QStringList numbers;
};

// The checks, without touching anything: the text is trimmed; with separator ',' every ';'
// becomes ',' and with ';' every ',' becomes ';'; under 10 characters gives "请输入正确手机号码!";
// anything but digits between separators gives "非数字字符!"; items beginning with '1' of 11
// characters and items beginning with '0' of 11 or 12 characters are taken, and none at all gives
// "号码有误!". The typed entry never tests duplicates.
TypedEntryCheck CheckTypedEntry(const QString& text, QChar separator);

// "添加": runs the checks and, when they pass, appends one queue row holding the accepted numbers
// joined by a comma (whatever the server's separator), with the city of the text's first seven
// characters. Refusals are shown through ShowWarn (caption "Velmora", no cancel button).
// Returns true when a row was appended: the window then clears the edit.
bool SubmitTypedEntry(const QString& text, QChar separator, SendQueue& queue, Dialogs& dialogs);

// After every change of the edit's text: a complete number is submitted at once; then a text
// that does not begin with '1' or '0' is to be cleared. Returns true when the window must clear
// the edit (a row was appended, or the text cannot start a number).
bool TypedEntryChanged(const QString& text, QChar separator, SendQueue& queue, Dialogs& dialogs);
