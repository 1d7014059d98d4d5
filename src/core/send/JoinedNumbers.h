#pragma once

#include "core/send/NumberSet.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

// Numbers joined by one separator, as a queue row and a request carry them
// ("13800138000;13900139000"). An empty piece (";;", a separator at either end) is no number.

// Calls f for every non-empty piece of text between separators, without copying.
template <typename F>
void ForEachPiece(QStringView text, QChar separator, F&& f)
{
    // A plain scan: the pieces are a dozen characters long, too short for a library search to
    // pay for its set-up on every call.
    const char16_t sep = separator.unicode();
    const QChar* const data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && data[i].unicode() != sep)
            continue;
        if (i > start)
            f(QStringView(data + start, i - start));
        start = i + 1;
    }
}

// Takes out of joined the pieces for which leaveOut(piece) answers true; the others keep their
// text and order and are joined again by the separator. Every piece is asked about once, in
// order, so leaveOut may remember what it saw (the removal of repeats does). The text is
// rewritten only when something was left out: a send of a million numbers mostly keeps its rows
// as they are.
//
// lookedUp, when given, is the set leaveOut looks the pieces up in: its memory for the pieces a
// few places ahead is loaded while the current one is judged, so that the cache misses of a
// large set overlap instead of following one another.
//
// Returns the count left out; *kept gets the count kept, *leftOutAt (when given) the positions,
// counted among the non-empty pieces, of those left out, so a second text of the same pieces
// can be kept in step (see LeaveOutPiecesAt).
template <typename LeaveOut>
int LeaveOutJoined(QString& joined, QChar separator, const NumberSet* lookedUp,
                   LeaveOut&& leaveOut, int* kept = nullptr,
                   std::vector<int>* leftOutAt = nullptr)
{
    struct Piece {
        qsizetype start;
        qsizetype size;
    };
    const QChar* const data = joined.constData();
    QVarLengthArray<Piece, 1024> pieces;
    ForEachPiece(joined, separator, [&](QStringView piece) {
        pieces.append({piece.data() - data, piece.size()});
    });
    constexpr qsizetype kAhead = 16;
    const qsizetype count = pieces.size();
    if (lookedUp) {
        for (qsizetype i = 0; i < kAhead && i < count; ++i)
            lookedUp->prefetch(QStringView(data + pieces[i].start, pieces[i].size));
    }
    // Every piece is judged before anything is rewritten.
    QVarLengthArray<bool, 1024> out(count);
    int outCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (lookedUp && i + kAhead < count) {
            const Piece& ahead = pieces[i + kAhead];
            lookedUp->prefetch(QStringView(data + ahead.start, ahead.size));
        }
        out[i] = leaveOut(QStringView(data + pieces[i].start, pieces[i].size));
        if (out[i]) {
            ++outCount;
            if (leftOutAt)
                leftOutAt->push_back(int(i));
        }
    }
    if (kept)
        *kept = int(count) - outCount;
    if (outCount == 0)
        return 0;
    QString result(joined.size(), Qt::Uninitialized);
    QChar* const begin = result.data();
    QChar* end = begin;
    for (qsizetype i = 0; i < count; ++i) {
        if (out[i])
            continue;
        if (end != begin)
            *end++ = separator;
        std::copy_n(data + pieces[i].start, pieces[i].size, end);
        end += pieces[i].size;
    }
    result.truncate(end - begin);
    joined = std::move(result);
    return outCount;
}

// Takes out of joined the non-empty pieces at the given positions (ascending), the others joined
// again by the separator, so that a second text of the same pieces (the numbers as recorded
// beside the numbers as sent) follows what LeaveOutJoined did to the first. Returns the count of
// non-empty pieces the text had.
inline int LeaveOutPiecesAt(QString& joined, QChar separator, const std::vector<int>& positions)
{
    int index = 0;
    size_t next = 0;
    LeaveOutJoined(joined, separator, nullptr, [&](QStringView) {
        const bool out = next < positions.size() && positions[next] == index;
        next += out ? 1 : 0;
        ++index;
        return out;
    });
    return index;
}
