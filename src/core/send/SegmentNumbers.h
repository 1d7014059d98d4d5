#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The numbers of a number segment for "生成" on the tab "手机号码段发送": the segment (usually its
// first seven digits) followed by every counter value of a range, padded with zeros to eleven
// digits, leaving out the values that contain an unwanted digit.

// Which digits a value may contain: the boxes "0" to "9". By default all but 3 and 4.
using SegmentDigits = std::array<bool, 10>;
SegmentDigits DefaultSegmentDigits();

// The prefix followed by the value padded with leading zeros to (11 - prefix length) digits.
// A value too large for that width comes out longer than 11 characters.
QString PadSegmentSuffix(const QString& prefix, int value);

// True when the value's own decimal digits (without the zeros that fill the width) are all
// allowed: with "0" unchecked the value 5 still gives ...0005.
bool SegmentValueAllowed(int value, const SegmentDigits& allowed);

// One generation, run in slices so that the window can repaint and take "停止" in between.
class SegmentGeneration {
public:
    SegmentGeneration(const QString& prefix, int from, int to, const SegmentDigits& allowed);

    // Works through at most `budget` counter values, appending the numbers to *out. Returns
    // false once the generation is over: the range is done, or a number would not have 11
    // digits (the prefix is too long for the value).
    bool Step(int budget, QStringList* out);
    // Everything at once.
    QStringList All();

    bool finished() const { return m_finished; }
    // The counter value to be tried next.
    int position() const { return m_next; }
    // The generation ended at a value whose number would not have had 11 digits.
    bool stoppedByLength() const { return m_stoppedByLength; }

private:
    QString m_prefix;
    int m_next;
    int m_to;
    SegmentDigits m_allowed;
    bool m_finished = false;
    bool m_stoppedByLength = false;
};
