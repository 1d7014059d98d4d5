#pragma once

#include "core/send/NumberSet.h"

#include <QChar>
#include <QString>
#include <QStringList>

class SendQueue;
class StopListStore;

// The stop list ("退订/黑名单") as the sends use it: what typed, pasted or imported text makes of
// numbers for the list, and the filter that leaves the listed numbers out of a send before any
// request goes out.

// What a text (typed, pasted, a file, a sheet column) holds for the stop list.
struct StopListInput {
    QStringList numbers;  // normalised, each once, in the order met
    QStringList invalid;  // pieces that look like numbers but are none (say "1380013800")
    int repeated = 0;     // numbers met more than once in the text
};

// One piece of text as a number of the list: a mobile number (a leading "+86" or "86" falls
// away, blanks and hyphens inside are removed), or a PHS number (hyphens removed). The empty text
// when it is neither.
QString NormaliseStopListNumber(QStringView piece);

// Splits every line at blanks, tabs, commas, semicolons and "，；、" and takes the pieces that are
// numbers. A piece of digits (with at most a leading '+') that is no number is reported invalid;
// other pieces (names, remarks, dates) are passed over, so "13800138000 张三 回复T" gives one number.
StopListInput ParseStopListLines(const QStringList& lines);
StopListInput ParseStopListText(const QString& text);

// A text file of numbers (GBK or UTF-8), read with the rules above.
bool ReadStopListTextFile(const QString& path, StopListInput* input, QString* error = nullptr);
// One column ("F1", "F2", ...) of one sheet of a workbook, every cell read with the rules above.
bool ReadStopListSheetColumn(const QString& path, int sheet, const QString& column,
                             StopListInput* input, QString* error = nullptr);

// The report of an addition: "添加了3个号码，1个已在名单中，2项不是号码：1380013800、12345".
QString StopListAddReport(int added, int alreadyListed, const QStringList& invalid);

// What a send says when it left numbers out: "已排除退订号码N个".
QString StopListExcludedMessage(qsizetype count);

// The numbers of the stop list held in memory for a send: loaded once, then asked about every
// number of the send in constant time.
class StopListFilter {
public:
    // Reads every number of the list. False with the driver's message; the filter is then empty.
    bool Load(const StopListStore& store, QString* error = nullptr);
    void Insert(QStringView number) { m_numbers.insert(number); }
    bool contains(QStringView number) const { return m_numbers.contains(number); }
    qsizetype size() const { return m_numbers.size(); }
    bool isEmpty() const { return m_numbers.size() == 0; }

    // The numbers not on the list, in their order; *leftOut (when given) counts those left out.
    QStringList Apply(const QStringList& numbers, qsizetype* leftOut = nullptr) const;
    // The set behind contains(), for loops that load its memory ahead (see LeaveOutJoined).
    const NumberSet& numbers() const { return m_numbers; }

private:
    NumberSet m_numbers;
};

// Takes the listed numbers out of every row of the queue before a send; a row left with no
// number goes away. Returns the count of numbers left out.
qsizetype ApplyStopListToQueue(SendQueue& queue, const StopListFilter& filter);
