#include "core/send/NumberSet.h"

bool NumberSet::DigitKey(QStringView number, quint64* key)
{
    // 10^17 < 2^57, so the length fits in the bits above the value.
    const qsizetype n = number.size();
    if (n == 0 || n > 17)
        return false;
    quint64 value = 0;
    for (QChar c : number) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return false;
        value = value * 10 + (u - u'0');
    }
    *key = (quint64(n) << 57) | value;
    return true;
}

namespace {

// The finaliser of SplitMix64: every bit of the key reaches the low bits used as slot index.
inline quint64 Mix(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

} // namespace

qsizetype NumberSet::DigitTable::Probe(quint64 key) const
{
    // The slot holding key, or the free slot where it would go.
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    qsizetype i = qsizetype(Mix(key)) & mask;
    while (m_slots[size_t(i)].key != 0 && m_slots[size_t(i)].key != key)
        i = (i + 1) & mask;
    return i;
}

const int* NumberSet::DigitTable::find(quint64 key) const
{
    if (m_size == 0)
        return nullptr;
    const Slot& s = m_slots[size_t(Probe(key))];
    return s.key == key ? &s.count : nullptr;
}

void NumberSet::DigitTable::prefetch(quint64 key) const
{
    if (m_slots.empty())
        return;
    const size_t i = size_t(Mix(key)) & (m_slots.size() - 1);
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&m_slots[i]);
#else
    Q_UNUSED(i);
#endif
}

int* NumberSet::DigitTable::find(quint64 key)
{
    return const_cast<int*>(static_cast<const DigitTable*>(this)->find(key));
}

int& NumberSet::DigitTable::operator[](quint64 key)
{
    // At most half full, so probe runs stay short.
    if ((m_size + 1) * 2 > qsizetype(m_slots.size()))
        Grow(m_size + 1);
    Slot& s = m_slots[size_t(Probe(key))];
    if (s.key == 0) {
        s.key = key;
        s.count = 0;
        ++m_size;
    }
    return s.count;
}

void NumberSet::DigitTable::erase(quint64 key)
{
    if (m_size == 0)
        return;
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    qsizetype i = Probe(key);
    if (m_slots[size_t(i)].key != key)
        return;
    // Backward-shift deletion: move later members of the run into the gap so that no lookup
    // stops early at it.
    qsizetype j = i;
    for (;;) {
        j = (j + 1) & mask;
        const Slot& next = m_slots[size_t(j)];
        if (next.key == 0)
            break;
        const qsizetype home = qsizetype(Mix(next.key)) & mask;
        // Move `next` into the gap unless its home lies cyclically within (i, j].
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            m_slots[size_t(i)] = next;
            i = j;
        }
    }
    m_slots[size_t(i)] = Slot();
    --m_size;
}

void NumberSet::DigitTable::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_size = 0;
}

void NumberSet::DigitTable::reserve(qsizetype n)
{
    if (n * 2 > qsizetype(m_slots.size()))
        Grow(n);
}

void NumberSet::DigitTable::Grow(qsizetype minimum)
{
    size_t capacity = 16;
    while (capacity < size_t(minimum) * 2)
        capacity *= 2;
    if (capacity <= m_slots.size())
        capacity = m_slots.size() * 2;
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(capacity, Slot());
    for (const Slot& s : old) {
        if (s.key != 0)
            m_slots[size_t(Probe(s.key))] = s;
    }
}

bool NumberSet::insert(QStringView number)
{
    quint64 key;
    if (DigitKey(number, &key))
        return ++m_digits[key] == 1;
    return ++m_texts[number.toString()] == 1;
}

void NumberSet::remove(QStringView number)
{
    quint64 key;
    if (DigitKey(number, &key)) {
        int* count = m_digits.find(key);
        if (count && --*count <= 0)
            m_digits.erase(key);
        return;
    }
    auto it = m_texts.find(number.toString());
    if (it != m_texts.end() && --it.value() <= 0)
        m_texts.erase(it);
}

bool NumberSet::contains(QStringView number) const
{
    quint64 key;
    if (DigitKey(number, &key))
        return m_digits.find(key) != nullptr;
    return m_texts.contains(number.toString());
}

void NumberSet::clear()
{
    m_digits.clear();
    m_texts.clear();
}

void NumberSet::prefetch(QStringView number) const
{
    quint64 key;
    if (DigitKey(number, &key))
        m_digits.prefetch(key);
}
