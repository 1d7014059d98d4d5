/*
 * Builds segment numbers: the prefix followed by each counter value, zero-padded to eleven
 * characters in all. Values containing a disallowed digit are dropped. SegmentGeneration walks the
 * range in budgeted slices, remembers the next value, and ends at the range's end or at the first
 * number that is not 11 characters long.
 */
#include "core/send/SegmentNumbers.h"

namespace {

constexpr int kNumberLength = 11;

} // namespace

SegmentDigits DefaultSegmentDigits()
{
    SegmentDigits d;
    d.fill(true);
    d[3] = false;
    d[4] = false;
    return d;
}

QString PadSegmentSuffix(const QString& prefix, int value)
{
    // A prefix of 7 characters leaves width 4, so value 5 gives prefix + "0005"; a prefix longer
    // than 11 gets width 0.
    const int width = qMax(kNumberLength - int(prefix.size()), 0);
    return prefix + QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

bool SegmentValueAllowed(int value, const SegmentDigits& allowed)
{
    if (value < 0)
        return false;
    // do/while so that value 0 still has its single digit 0 checked.
    do {
        if (!allowed[size_t(value % 10)])
            return false;
        value /= 10;
    } while (value > 0);
    return true;
}

SegmentGeneration::SegmentGeneration(const QString& prefix, int from, int to,
                                     const SegmentDigits& allowed)
    : m_prefix(prefix)
    , m_next(from)
    , m_to(to)
    , m_allowed(allowed)
{
    m_finished = m_next > m_to;
}

bool SegmentGeneration::Step(int budget, QStringList* out)
{
    for (; budget > 0 && !m_finished; --budget) {
        const int value = m_next;
        // m_next never moves past m_to, so a range ending at the largest int does not overflow;
        // the value equal to m_to is still processed.
        if (value >= m_to)
            m_finished = true;
        else
            ++m_next;
        if (!SegmentValueAllowed(value, m_allowed))
            continue;
        QString number = PadSegmentSuffix(m_prefix, value);
        if (number.size() != kNumberLength) {
            m_finished = true;
            m_stoppedByLength = true;
            // The value that failed is kept, so position() reports where the generation stopped.
            m_next = value;
            break;
        }
        out->append(std::move(number));
    }
    return !m_finished;
}

QStringList SegmentGeneration::All()
{
    QStringList out;
    while (Step(4096, &out)) {
    }
    return out;
}
