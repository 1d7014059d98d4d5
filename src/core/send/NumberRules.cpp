/*
 * Tests and extracts recipient numbers over string views, accepting only ASCII '0' to '9' as
 * digits, so full-width digits never count. The extractors scan once, tracking the current run as
 * a start and a length, and stop at the first run that qualifies.
 */
#include "core/send/NumberRules.h"

namespace {

inline bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

bool IsMobileNumber(QStringView text)
{
    if (text.size() != 11 || text.front() != u'1')
        return false;
    for (QChar c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

// E.g. "0571-888888" (11 characters) yields "0571888888" (10 digits), while "0-1-2-3-45" keeps
// only 6 digits and is refused.
QString PhsNumber(QStringView candidate)
{
    if (candidate.size() <= 9 || candidate.front() != u'0')
        return {};
    QString digits;
    digits.reserve(candidate.size());
    for (QChar c : candidate) {
        if (IsAsciiDigit(c))
            digits.append(c);
        else if (c != u'-')
            return {};
    }
    return digits.size() >= 10 ? digits : QString();
}

QString ExtractMobile(QStringView text)
{
    if (text.size() < 11)
        return {};
    // The current run of digits, as a slice of the text.
    qsizetype start = 0, length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsAsciiDigit(c)) {
            if (length == 0)
                start = i;
            ++length;
            continue;
        }
        // An 11-digit run beginning with '1' ends the scan as soon as a non-digit follows. A
        // longer run grows past 11 and is dropped here.
        if (length == 11 && text.at(start) == u'1')
            break;
        length = 0;
    }
    if (length == 11 && text.at(start) == u'1')
        return text.mid(start, length).toString();
    return {};
}

QString ExtractPhs(QStringView text, int length)
{
    if (length <= 0 || text.size() < length)
        return {};
    qsizetype start = 0, run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsAsciiDigit(c) || c.unicode() <= u'-') {
            if (run == 0)
                start = i;
            ++run;
            continue;
        }
        // A run longer than length also stops the scan, and since only a run of exactly length is
        // returned, it yields empty. E.g. length 12 and "0571-8888888x" returns "0571-8888888".
        if (run >= length && (length <= 9 || text.at(start) == u'0'))
            break;
        run = 0;
    }
    if (run == length)
        return text.mid(start, run).toString();
    return {};
}
