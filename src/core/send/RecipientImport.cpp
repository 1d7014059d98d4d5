/*
 * Turns imported candidate texts into mobile or PHS numbers. CollectMobileNumbers trims each
 * candidate, either extracts a number from it or keeps its last 11 characters, keeps it only if
 * IsMobileNumber accepts it and, when duplicates are skipped, drops it if the queue already holds
 * it or this call took it before. CollectPhsNumbers strips control characters, optionally extracts
 * a number and puts the area code in front, then normalises through PhsNumber and dedupes within
 * the call. Both call the progress callback every kProgressStep candidates and once more at the
 * end with the total.
 */
#include "core/send/RecipientImport.h"

#include "core/base/TrimControl.h"
#include "core/send/NumberRules.h"
#include "core/send/NumberSet.h"
#include "core/send/SendQueue.h"

namespace {

// Progress fires when the running count is a multiple of this, e.g. at 4096 and 8192 for 10000
// candidates, then once with 10000 after the loop.
constexpr qsizetype kProgressStep = 4096;
// How far ahead the memory is loaded: while candidate 0 is handled, candidate 8's entries in the
// NumberSet and the queue are prefetched.
constexpr qsizetype kPrefetchAhead = 8;

// Trimming of characters up to and including space, without a copy.
QStringView TrimView(QStringView s)
{
    // Every character at or below space, control characters included, is cut from both ends; an
    // all-blank text gives an empty view because b reaches e.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= u' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

QStringList CollectMobileNumbers(const QStringList& candidates, const MobileImportOptions& options,
                                 const SendQueue* queue, const ImportProgress& progress)
{
    QStringList numbers;
    numbers.reserve(candidates.size());
    NumberSet taken;
    if (options.skipDuplicates)
        taken.reserve(candidates.size());
    // Without extraction a candidate's number is known before it is reached, so the sets can be
    // asked to load their memory for a candidate a few places ahead.
    const bool prefetch = options.skipDuplicates && !options.extractFromText;
    // Must give the same text as the non-extracting branch below, or the prefetched entries would
    // not be the ones looked up; e.g. "86 13800000000" trims to 14 characters and keeps
    // "13800000000".
    auto plainNumber = [](const QString& candidate) {
        const QStringView trimmed = TrimView(candidate);
        return trimmed.size() > 11 ? trimmed.right(11) : trimmed;
    };
    qsizetype done = 0;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString& candidate = candidates.at(i);
        if (progress && ++done % kProgressStep == 0)
            progress(done);
        // The last kPrefetchAhead candidates have nothing ahead to prefetch, so no index runs past
        // the list.
        if (prefetch && i + kPrefetchAhead < candidates.size()) {
            const QStringView ahead = plainNumber(candidates.at(i + kPrefetchAhead));
            taken.prefetch(ahead);
            if (queue)
                queue->PrefetchNumber(ahead);
        }
        const QStringView trimmed = TrimView(candidate);
        // Declared here so that `number`, a view into it when extracting, stays valid until the
        // append below.
        QString extracted;
        QStringView number;
        if (options.extractFromText) {
            extracted = ExtractMobile(trimmed);
            number = extracted;
        } else {
            number = trimmed.size() > 11 ? trimmed.right(11) : trimmed;
        }
        if (!IsMobileNumber(number))
            continue;
        if (options.skipDuplicates) {
            // A queued number is skipped before it enters `taken`, so the set holds only numbers
            // kept by this call.
            if (queue && queue->IsInQueue(number))
                continue;
            // insert answers false for a number already taken, so only its first occurrence
            // survives.
            if (!taken.insert(number))
                continue;
        }
        // The candidate itself when nothing was cut off shares its text instead of copying it.
        if (!extracted.isEmpty())
            numbers.append(extracted);
        else if (number.size() == candidate.size())
            numbers.append(candidate);
        else
            numbers.append(number.toString());
    }
    if (progress)
        progress(done);
    return numbers;
}

QString DefaultPhsAreaCode()
{
    return QStringLiteral("0755");
}

QStringList CollectPhsNumbers(const QStringList& candidates, const PhsImportOptions& options,
                              const ImportProgress& progress)
{
    QStringList numbers;
    NumberSet taken;
    qsizetype done = 0;
    for (const QString& candidate : candidates) {
        if (progress && ++done % kProgressStep == 0)
            progress(done);
        // Extraction runs before the area code, so addBelowDigits measures the extracted value:
        // with 9, a 7-character value gets the area code in front.
        QString value = TrimControl(candidate);
        if (options.extractFromText)
            value = ExtractPhs(value, options.extractLength);
        if (options.addAreaCode && value.size() < options.addBelowDigits)
            value = options.areaCode + value;
        const QString number = PhsNumber(value);
        // An empty result from PhsNumber means the value is rejected.
        if (number.isEmpty())
            continue;
        // Duplicates are judged on PhsNumber's result, so two texts giving the same number count
        // once; the set is local, so only within this call.
        if (options.skipDuplicates && !taken.insert(number))
            continue;
        numbers.append(number);
    }
    if (progress)
        progress(done);
    return numbers;
}
