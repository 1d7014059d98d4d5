/*
 * Reads stop-list numbers from typed text, a text file or one spreadsheet column, and produces a
 * report text for the numbers added. Each piece between separators is normalised to a PHS or
 * mobile number, and repeats are counted instead of kept. StopListFilter loads the stored list
 * into a NumberSet in one pass. It then takes listed numbers out of a plain list, or out of every
 * SendQueue row, removing rows left empty.
 */
#include "core/send/StopList.h"

#include "core/files/SpreadsheetReader.h"
#include "core/files/TextLines.h"
#include "core/history/StopListStore.h"
#include "core/send/NumberRules.h"
#include "core/send/SendQueue.h"

#include <QSet>

namespace {

// Blank, tab, ASCII and full-width comma and semicolon, the enumeration comma and the ideographic
// space all end a piece.
bool IsSplitChar(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'\t':
    case u',':
    case u';':
    case u'，':
    case u'；':
    case u'、':
    case u'\u3000':
        return true;
    default:
        return false;
    }
}

// Digits with at most a leading '+': what a user means as a number, right or wrong.
bool LooksLikeNumber(QStringView piece)
{
    if (piece.startsWith(u'+'))
        piece = piece.mid(1);
    if (piece.isEmpty())
        return false;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// How many invalid pieces StopListAddReport quotes before it adds an ellipsis.
constexpr int kInvalidShown = 5;

} // namespace

// The order of steps matters. "0086" is cut only from a 15-character text, so "008613812345678"
// becomes "13812345678". A leading 0 tries PhsNumber before blanks and hyphens are removed. "+86"
// is cut at any length, a bare "86" only from 13 characters. Anything that is not a mobile number
// at the end gives the empty text.
QString NormaliseStopListNumber(QStringView piece)
{
    QString text = piece.trimmed().toString();
    if (text.size() == 15 && text.startsWith(QLatin1String("0086")))
        text.remove(0, 4);
    if (text.startsWith(u'0')) {
        const QString phs = PhsNumber(text);
        if (!phs.isEmpty())
            return phs;
    }
    text.remove(u' ');
    text.remove(u'-');
    if (text.startsWith(QLatin1String("+86")))
        text.remove(0, 3);
    else if (text.size() == 13 && text.startsWith(QLatin1String("86")))
        text.remove(0, 2);
    return IsMobileNumber(text) ? text : QString();
}

StopListInput ParseStopListLines(const QStringList& lines)
{
    StopListInput input;
    QSet<QString> seen;
    for (const QString& line : lines) {
        const qsizetype size = line.size();
        qsizetype start = 0;
        // i runs up to size itself, so the piece after the last separator is also taken. Adjacent
        // separators give empty pieces, which are skipped.
        for (qsizetype i = 0; i <= size; ++i) {
            if (i < size && !IsSplitChar(line.at(i)))
                continue;
            const QStringView piece = QStringView(line).mid(start, i - start);
            start = i + 1;
            if (piece.isEmpty())
                continue;
            const QString number = NormaliseStopListNumber(piece);
            // A rejected piece is listed as invalid only if it is digits with an optional '+'.
            // Words such as a column title are dropped without a report.
            if (number.isEmpty()) {
                if (LooksLikeNumber(piece))
                    input.invalid << piece.toString();
                continue;
            }
            // Repeats are found after normalisation and across all lines, so "+8613812345678"
            // followed by "13812345678" keeps one number and counts one repeat.
            if (seen.contains(number)) {
                ++input.repeated;
                continue;
            }
            seen.insert(number);
            input.numbers << number;
        }
    }
    return input;
}

StopListInput ParseStopListText(const QString& text)
{
    return ParseStopListLines(SplitTextLines(text));
}

bool ReadStopListTextFile(const QString& path, StopListInput* input, QString* error)
{
    QStringList lines;
    if (!ReadTextFileLines(path, &lines, error))
        return false;
    *input = ParseStopListLines(lines);
    return true;
}

bool ReadStopListSheetColumn(const QString& path, int sheet, const QString& column,
                             StopListInput* input, QString* error)
{
    SpreadsheetReader reader;
    if (!reader.Open(path, error))
        return false;
    SheetTable table;
    if (!reader.ReadSheet(sheet, &table, error))
        return false;
    const int c = table.columnIndex(column);
    if (c < 0) {
        if (error)
            *error = QStringLiteral("工作表里没有列 ") + column;
        return false;
    }
    QStringList cells;
    cells.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        const QString v = table.value(r, c);
        // Empty (null) cells are left out, and each remaining cell is parsed as a line of its own.
        if (!v.isNull())
            cells << v;
    }
    *input = ParseStopListLines(cells);
    return true;
}

QString StopListAddReport(int added, int alreadyListed, const QStringList& invalid)
{
    QString text = QStringLiteral("添加了%1个号码").arg(added);
    if (alreadyListed > 0)
        text += QStringLiteral("，%1个已在名单中").arg(alreadyListed);
    if (!invalid.isEmpty()) {
        text += QStringLiteral("，%1项不是号码：").arg(invalid.size())
            + QStringList(invalid.mid(0, kInvalidShown)).join(QStringLiteral("、"));
        if (invalid.size() > kInvalidShown)
            text += QStringLiteral("…");
    }
    return text;
}

QString StopListExcludedMessage(qsizetype count)
{
    return QStringLiteral("已排除退订号码%1个").arg(count);
}

bool StopListFilter::Load(const StopListStore& store, QString* error)
{
    m_numbers.clear();
    const qint64 count = store.Count(error);
    // A negative count means the store failed, and the filter stays empty.
    if (count < 0)
        return false;
    m_numbers.reserve(count);
    NumberSet::Loader loader(m_numbers);
    if (!store.ForEachNumber([&loader](QStringView n) { loader.add(n); }, error)) {
        // A failed pass clears what was loaded so far, so the filter never holds part of the list.
        m_numbers.clear();
        return false;
    }
    loader.flush();
    return true;
}

QStringList StopListFilter::Apply(const QStringList& numbers, qsizetype* leftOut) const
{
    QStringList kept;
    qsizetype out = 0;
    // An empty filter returns the list unchanged and reports 0 left out.
    if (isEmpty()) {
        kept = numbers;
    } else {
        kept.reserve(numbers.size());
        // Each lookup is hinted eight entries ahead, so the set's memory for a later number is
        // loaded while the current one is checked.
        constexpr qsizetype kAhead = 8;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            if (i + kAhead < numbers.size())
                m_numbers.prefetch(numbers.at(i + kAhead));
            if (m_numbers.contains(numbers.at(i)))
                ++out;
            else
                kept.append(numbers.at(i));
        }
    }
    if (leftOut)
        *leftOut = out;
    return kept;
}

qsizetype ApplyStopListToQueue(SendQueue& queue, const StopListFilter& filter)
{
    if (filter.isEmpty())
        return 0;
    qsizetype total = 0;
    const auto listed = [&filter](QStringView n) { return filter.contains(n); };
    // From the back, so that removing an emptied row leaves the rows still to do in place.
    for (int i = queue.size() - 1; i >= 0; --i) {
        total += queue.LeaveOutNumbers(i, listed, &filter.numbers());
        // LeaveOutNumbers keeps an emptied row with fLength 0, and it is removed here so that no
        // request goes out for an empty row.
        if (queue.row(i).fLength == 0)
            queue.removeRowAt(i);
    }
    return total;
}
