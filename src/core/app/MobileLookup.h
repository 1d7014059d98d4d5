#pragma once

#include <QChar>
#include <QString>

class Dialogs;

// Rules of the main window's home-location lookup box ("手机归属地查询").

constexpr int kLookupBoxMaxLength = 11;

// The characters a keystroke may type into the box: the digits, Backspace (0x08) and the paste
// shortcut (Ctrl+V, 0x16). Everything else is ignored.
bool LookupKeyAccepted(QChar key);

enum class LookupBoxReaction {
    None,
    Search, // 11 characters beginning with "1": search at once
    Clear,  // not empty and beginning with neither "1" nor "0": empty the box
};

// What the box does after its text changed.
LookupBoxReaction LookupBoxAfterChange(const QString& text);

// Why the search refuses to run: "请输入手机号码前7位!" for fewer than 7 characters, "非数字字符!"
// when a character is not a digit; the empty text when the search may run.
QString LookupSearchRefusal(const QString& text);

// The search of the box, after the caller emptied the six values: a refusal is shown through
// ShowWarn (caption "Velmora") and nothing else happens; otherwise LookupSegment runs (which
// announces a found record through SegmentLookupNotifier). Returns true when the lookup ran,
// after which the caller empties the box.
bool RunLookupSearch(const QString& text, Dialogs& dialogs);
