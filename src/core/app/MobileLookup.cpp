/*
 * Decides which keys the home-location lookup box accepts, when the box searches on its own or
 * clears itself, and runs the search. LookupKeyAccepted filters keystrokes and
 * LookupBoxAfterChange reacts to every edit. RunLookupSearch first asks LookupSearchRefusal and
 * calls LookupSegment only when no refusal text comes back.
 */
#include "core/app/MobileLookup.h"

#include "core/base/Dialogs.h"
#include "core/db/SegmentDatabase.h"

namespace {
bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

bool LookupKeyAccepted(QChar key)
{
    return IsAsciiDigit(key) || key == QChar(0x08) || key == QChar(0x16);
}

LookupBoxReaction LookupBoxAfterChange(const QString& text)
{
    // The search starts on its own only at exactly 11 characters beginning with "1"; for example,
    // "13800138000" searches at once.
    if (text.size() == kLookupBoxMaxLength && text.startsWith(QLatin1Char('1')))
        return LookupBoxReaction::Search;
    // The box is left alone when it is empty or when its text begins with "0".
    if (!text.isEmpty() && !text.startsWith(QLatin1Char('1')) && !text.startsWith(QLatin1Char('0')))
        return LookupBoxReaction::Clear;
    return LookupBoxReaction::None;
}

QString LookupSearchRefusal(const QString& text)
{
    // The length is checked before the characters, so "12a" gets the length message rather than
    // the digit message.
    if (text.size() < 7)
        return QStringLiteral("请输入手机号码前7位!");
    for (QChar c : text) {
        if (!IsAsciiDigit(c))
            return QStringLiteral("非数字字符!");
    }
    return {};
}

bool RunLookupSearch(const QString& text, Dialogs& dialogs)
{
    const QString refusal = LookupSearchRefusal(text);
    if (!refusal.isEmpty()) {
        dialogs.ShowWarn(refusal, false, QStringLiteral("Velmora"));
        return false;
    }
    LookupSegment(text);
    return true;
}
