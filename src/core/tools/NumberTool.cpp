/*
 * Works on two line lists, the work list and the result list: editing lines, removing duplicates,
 * extracting numbers and filtering them by carrier. Most operations read the work list and then
 * either rewrite it or replace the result list. CopyToResult and CopyToWork move lines between the
 * two lists, and AddToSend empties the result list after handing its numbers on. Edits over the
 * whole text join the lines, change the joined text, then split it back into lines.
 * RunClipboardPipeline chains these steps to carry numbers copied to the clipboard into the send
 * queue.
 */
#include "core/tools/NumberTool.h"

#include "core/base/Dialogs.h"
#include "core/base/TrimControl.h"
#include "core/send/NumberSet.h"
#include "core/files/TextLines.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// The lists as one text, each line ended by CR LF, the way a list of lines gives its text.
QString JoinLines(const QStringList& lines)
{
    // The size is summed first so that the appends below never reallocate, even for long lists.
    qsizetype size = 0;
    for (const QString& l : lines)
        size += l.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& l : lines) {
        text.append(l);
        text.append(QLatin1String("\r\n"));
    }
    return text;
}

inline char16_t Fold(char16_t c)
{
    // ASCII letters take a fast path; every other character goes through Qt's case folding of a
    // single UTF-16 unit.
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// Ordinal comparison ignoring letter case, character by character.
int CompareFolded(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t fa = Fold(pa[i]);
        const char16_t fb = Fold(pb[i]);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

QStringList Entries(const QString& list)
{
    // The empty entry after the trailing ';' is dropped.
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool StartsWithAny(QStringView number, const QStringList& prefixes)
{
    for (const QString& p : prefixes) {
        if (number.startsWith(p))
            return true;
    }
    return false;
}

} // namespace

QString NumberTool::MobilePrefixes()
{
    return QStringLiteral("134;135;136;137;138;139;147;148;150;151;152;157;158;159;155;172;178;182;"
                          "183;183;184;187;188;195;197;198;");
}
QString NumberTool::MobileLongPrefixes() { return QStringLiteral("1703;1705;1706;"); }
QString NumberTool::UnicomPrefixes()
{
    return QStringLiteral("130;131;132;145;155;156;166;167;171;175;176;185;186;196;");
}
QString NumberTool::UnicomLongPrefixes() { return QStringLiteral("1704;1707;1708;1709;"); }
QString NumberTool::TelecomPrefixes()
{
    return QStringLiteral("133;149;153;162;173;177;180;181;189;190;191;193;199;");
}
QString NumberTool::TelecomLongPrefixes()
{
    return QStringLiteral("1700;1701;1702;17400;17401;17402;17403;17404;17405;");
}

QString NumberTool::LineCountHint(const QStringList& lines)
{
    return LineCountHint(lines.size());
}

QString NumberTool::LineCountHint(qsizetype lineCount)
{
    // 12 lines give "12行".
    return QString::number(lineCount) + QStringLiteral("行");
}

void NumberTool::Clear()
{
    workList.clear();
}

void NumberTool::RemoveBlankLines()
{
    // A line holding only blanks or control characters counts as blank.
    workList.removeIf([](const QString& l) { return TrimControl(l).isEmpty(); });
}

void NumberTool::TrimLines()
{
    for (QString& l : workList)
        l = TrimControl(l);
}

void NumberTool::Replace()
{
    if (searchText.isEmpty())
        return;
    // Since the lines are joined with CR LF, a search text containing "\r\n" can merge lines, and
    // a line-break replacement splits one.
    QString text = JoinLines(workList);
    text.replace(searchText, replaceWithLineBreak ? QStringLiteral("\r\n") : replaceText,
                 Qt::CaseSensitive);
    workList = SplitTextLines(text);
}

void NumberTool::CutSpans()
{
    // The search and replace boxes serve here as the start and end markers.
    const QString& start = searchText;
    const QString& end = replaceText;
    if (start.isEmpty() || end.isEmpty())
        return;
    QString text = JoinLines(workList);
    bool changed = false;
    qsizetype from = 0;
    for (;;) {
        const qsizetype s = text.indexOf(start, from);
        if (s < 0)
            break;
        // The end is searched from the start marker itself, so an end equal to the start matches
        // there and only that marker is removed; a start with no end after it stops the loop and
        // leaves the rest of the text.
        const qsizetype e = text.indexOf(end, s);
        if (e < 0)
            break;
        // "a[x]b" with markers "[" and "]" becomes "ab".
        text.remove(s, e + end.size() - s);
        changed = true;
        // Nothing before s held a start marker; a new one can only reach across the cut.
        from = qMax<qsizetype>(0, s - start.size() + 1);
    }
    // When nothing was cut, the work list is left as it was.
    if (changed)
        workList = SplitTextLines(text);
}

int NumberTool::ExtractFromClipboard(Dialogs& dialogs)
{
    const QString text = dialogs.ClipboardText();
    if (text.isEmpty()) {
        dialogs.ShowInfo(QStringLiteral("没有文字"), QStringLiteral("Velmora"));
        return 0;
    }
    return ExtractNumbers(text);
}

int NumberTool::ExtractNumbers(QStringView text)
{
    // Every number is checked against the whole list, however long it is.
    NumberSet present;
    // Seeded with the existing lines, so a number already in the list, or met earlier in the text,
    // is not appended twice.
    present.reserve(workList.size());
    for (const QString& l : workList)
        present.insert(l);
    int added = 0;
    auto add = [&](QStringView number) {
        if (!present.insert(number))
            return;
        workList.append(number.toString());
        ++added;
    };
    const qsizetype size = text.size();
    const char16_t* p = text.utf16();
    qsizetype i = 0;
    while (i < size) {
        if (p[i] < u'0' || p[i] > u'9') {
            ++i;
            continue;
        }
        qsizetype k = 0;
        // k counts the digit run starting at i, capped at 23 digits.
        while (i + k < size && k < 23 && p[i + k] >= u'0' && p[i + k] <= u'9')
            ++k;
        const QStringView run = text.mid(i, k);
        // "013800138000" gives "13800138000", "1380013800013900139000" gives two numbers, and
        // "8613800138000" (13 digits) gives none.
        if (k == 11 && run.front() == u'1') {
            add(run);
        } else if (k == 12 && run.startsWith(u"01")) {
            add(run.mid(1));
        } else if (k == 22 && run.front() == u'1' && run.at(11) == u'1') {
            add(run.left(11));
            add(run.mid(11));
        }
        // The character after the run is passed over with it.
        i += k + 1;
    }
    // Only the numbers newly appended are counted.
    return added;
}

void NumberTool::RemoveDuplicates()
{
    // Each line gets its first eight folded characters packed into two integers, which decide
    // almost every comparison without touching the line itself; only lines that agree in these
    // are compared in full.
    struct Key {
        // Folded characters 0 to 3 of the line, 16 bits each, the first in the highest bits; low
        // holds characters 4 to 7, and index is the line's position in the work list.
        quint64 high;
        quint64 low;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(workList.size()));
    for (int i = 0; i < workList.size(); ++i) {
        const QString& line = workList.at(i);
        const char16_t* p = reinterpret_cast<const char16_t*>(line.constData());
        const qsizetype n = line.size();
        quint64 packed[2] = {0, 0};
        // Positions past the end count as 0: "ab" gives high = ('a' << 48) | ('b' << 32) and low =
        // 0.
        for (qsizetype k = 0; k < 8; ++k) {
            const quint64 c = k < n ? Fold(p[k]) : 0;
            packed[k / 4] = (packed[k / 4] << 16) | c;
        }
        keys.push_back({packed[0], packed[1], i});
    }
    const QStringList& lines = workList;
    auto compare = [&lines](const Key& a, const Key& b) {
        if (a.high != b.high)
            return a.high < b.high ? -1 : 1;
        if (a.low != b.low)
            return a.low < b.low ? -1 : 1;
        // The full case-insensitive comparison runs only when the first eight folded characters
        // agree.
        return CompareFolded(lines.at(a.index), lines.at(b.index));
    };
    // Sorted by text, then by position: the first of equal lines leads its run and is kept.
    std::sort(keys.begin(), keys.end(), [&compare](const Key& a, const Key& b) {
        const int c = compare(a, b);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    QStringList sorted;
    sorted.reserve(qsizetype(keys.size()));
    // Neighbours equal under folding are skipped, so ["b","A","a"] becomes ["A","b"].
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && compare(keys[i - 1], keys[i]) == 0)
            continue;
        sorted.append(workList.at(keys[i].index));
    }
    // The work list comes out in sorted order, not in its original order.
    workList = std::move(sorted);
}

void NumberTool::CollectRepeated()
{
    QHash<QString, int> counts;
    counts.reserve(workList.size());
    QStringList order;
    for (const QString& l : workList) {
        // Counting is case-sensitive, and order keeps each distinct line at its first appearance.
        int& c = counts[l];
        if (c++ == 0)
            order.append(l);
    }
    resultList.clear();
    for (const QString& v : order) {
        // A line met n times adds n - 1 copies: ["x","y","x","x"] gives ["x","x"].
        for (int k = counts.value(v); k > 1; --k)
            resultList.append(v);
    }
}

void NumberTool::KeepNotRepeated(Dialogs& dialogs)
{
    QSet<QString> work;
    work.reserve(workList.size());
    for (const QString& l : workList)
        work.insert(l.toCaseFolded());
    // Every result line also present in the work list, ignoring case, is removed; the remaining
    // lines keep their order.
    resultList.removeIf([&](const QString& l) { return work.contains(l.toCaseFolded()); });
    dialogs.ShowInfo(QStringLiteral("完成"), QStringLiteral("Velmora"));
}

void NumberTool::CopyToResult()
{
    resultList = workList;
}

void NumberTool::CopyToWork()
{
    workList = resultList;
}

bool NumberTool::BelongsTo(QStringView t, Carrier carrier)
{
    // The lists are built once, at the first call.
    static const QStringList mobile = Entries(MobilePrefixes()) + Entries(MobileLongPrefixes());
    static const QStringList mobileThree = Entries(MobilePrefixes());
    static const QStringList unicom = Entries(UnicomPrefixes()) + Entries(UnicomLongPrefixes());
    static const QStringList telecom = Entries(TelecomPrefixes()) + Entries(TelecomLongPrefixes());
    switch (carrier) {
    case Carrier::Mobile:
        return StartsWithAny(t, mobile);
    case Carrier::Unicom:
        return StartsWithAny(t, unicom);
    case Carrier::Telecom:
        return StartsWithAny(t, telecom);
    case Carrier::Phs:
        return t.startsWith(u'0');
    case Carrier::NonMobile:
        // Only the three-digit list counts here, so 1705... is "non-mobile".
        return !StartsWithAny(t, mobileThree) && !t.startsWith(u'0');
    }
    return false;
}

void NumberTool::ExtractByCarrier(Carrier carrier)
{
    resultList.clear();
    for (const QString& line : workList) {
        const QString t = TrimControl(line);
        // Lines are trimmed before the test for 10 to 12 characters, and they are stored trimmed.
        if (t.size() < 10 || t.size() > 12)
            continue;
        if (BelongsTo(t, carrier))
            resultList.append(t);
    }
}

bool NumberTool::SaveWorkList(const QString& path, QString* error) const
{
    return WriteTextFileLines(path, workList, error);
}

bool NumberTool::LoadWorkList(const QString& path, QString* error)
{
    return ReadTextFileLines(path, &workList, error);
}

bool NumberTool::AddToSend(Dialogs& dialogs,
                           const std::function<void(const QStringList&)>& addToQueue)
{
    // A refusal returns before the list is emptied, so the result list stays as it was, ready for
    // correction.
    const QString text = TrimControl(resultList.join(QLatin1String("\r\n")));
    for (QChar c : text) {
        if (c != u'\r' && c != u'\n' && (c < u'0' || c > u'9')) {
            dialogs.ShowWarn(QStringLiteral("有非数字字符!"), false);
            return false;
        }
    }
    QStringList numbers;
    numbers.reserve(resultList.size());
    for (const QString& line : resultList) {
        // Blanks can only stand before the first or after the last number here; they are not
        // part of the number.
        const QString n = TrimControl(line);
        // Lines shorter than 10 or longer than 12 characters are dropped without a message.
        if (n.size() >= 10 && n.size() <= 12)
            numbers.append(n);
    }
    // The list is emptied and the tool closes whether or not queueing went through.
    struct EmptyAfter {
        QStringList& list;
        ~EmptyAfter() { list.clear(); }
    } emptyAfter{resultList};
    // Returns true even when no line qualified or addToQueue is empty; the result list is cleared
    // either way.
    if (!numbers.isEmpty() && addToQueue)
        addToQueue(numbers);
    return true;
}

bool RunClipboardPipeline(NumberTool& tool, Dialogs& dialogs,
                          const std::function<void(const QStringList&)>& addToQueue)
{
    // Checked first, with its own message, so an empty clipboard never starts the steps below.
    if (dialogs.ClipboardText().isEmpty()) {
        dialogs.ShowInfo(QStringLiteral("你没有复制手机号码，请复制！"), QStringLiteral("Velmora"));
        return false;
    }
    tool.Clear();
    tool.ExtractFromClipboard(dialogs);
    // Run after extraction, this sorts the numbers, so they reach the queue in sorted order
    // without duplicates.
    tool.RemoveDuplicates();
    tool.CopyToResult();
    return tool.AddToSend(dialogs, addToQueue);
}
