#include "core/send/NumberSet.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

namespace {

// A block this large is worth large pages (2 MiB where the system has them).
constexpr size_t kLargePage = size_t(2) << 20;

} // namespace

NumberSet::DigitTable::SlotBlock::SlotBlock(size_t size)
    : m_size(size)
{
    if (size == 0)
        return;
    const size_t bytes = size * sizeof(Slot);
    void* data = nullptr;
#if defined(__linux__)
    if (bytes >= kLargePage) {
        // Asked for before the block is first written, so the first writes map large pages.
        data = std::aligned_alloc(kLargePage, (bytes + kLargePage - 1) / kLargePage * kLargePage);
        if (data)
            madvise(data, bytes, MADV_HUGEPAGE);
    }
#endif
    if (!data)
        data = std::malloc(bytes);
    if (!data)
        throw std::bad_alloc();
    // Every slot starts free: key 0, count 0.
    std::memset(data, 0, bytes);
    m_data = static_cast<Slot*>(data);
}

NumberSet::DigitTable::SlotBlock::SlotBlock(const SlotBlock& other)
    : SlotBlock(other.m_size)
{
    if (m_size)
        std::memcpy(static_cast<void*>(m_data), other.m_data, m_size * sizeof(Slot));
}

NumberSet::DigitTable::SlotBlock&
NumberSet::DigitTable::SlotBlock::operator=(const SlotBlock& other)
{
    if (this != &other) {
        SlotBlock copy(other);
        swap(copy);
    }
    return *this;
}

NumberSet::DigitTable::SlotBlock::~SlotBlock()
{
    std::free(m_data);
}

void NumberSet::DigitTable::SlotBlock::swap(SlotBlock& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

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
    m_slots = SlotBlock();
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
    SlotBlock old(capacity);
    old.swap(m_slots);
    for (size_t k = 0; k < old.size(); ++k) {
        if (old[k].key != 0)
            m_slots[size_t(Probe(old[k].key))] = old[k];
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

void NumberSet::Loader::add(QStringView number)
{
    quint64 key;
    if (!DigitKey(number, &key)) {
        m_set.insert(number);
        return;
    }
    m_set.m_digits.prefetch(key);
    m_keys[m_count++] = key;
    if (m_count == kGroup)
        flush();
}

void NumberSet::Loader::flush()
{
    // The table only grows between groups, so the memory prefetched for a group is the memory
    // its inserts touch (unless this very group makes the table grow).
    for (int i = 0; i < m_count; ++i)
        ++m_set.m_digits[m_keys[i]];
    m_count = 0;
}

void NumberSet::prefetch(QStringView number) const
{
    quint64 key;
    if (DigitKey(number, &key))
        m_digits.prefetch(key);
}
