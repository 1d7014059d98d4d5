#include "core/send/NumberSet.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

bool NumberSet::DigitKey(QStringView number, quint64* key)
{
    // 10^17 < 2^57, so the length fits in the bits above the value.
    const qsizetype n = number.size();
    if (n == 0 || n > 17)
        return false;
    // Every set and lookup of a million numbers starts here. The last eight digits and those
    // before them are read as two values that do not wait on each other, and a non-digit is
    // noted without a branch per character.
    static constexpr quint64 kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                          100000000};
    const char16_t* const text = number.utf16();
    const qsizetype split = n > 8 ? n - 8 : 0;
    unsigned notDigit = 0;
    quint64 high = 0, low = 0;
    for (qsizetype i = 0; i < split; ++i) {
        const unsigned d = unsigned(text[i]) - u'0';
        notDigit |= unsigned(d > 9);
        high = high * 10 + d;
    }
    for (qsizetype i = split; i < n; ++i) {
        const unsigned d = unsigned(text[i]) - u'0';
        notDigit |= unsigned(d > 9);
        low = low * 10 + d;
    }
    if (notDigit)
        return false;
    *key = (quint64(n) << 57) | (high * kPowers[n - split] + low);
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
#if defined(__linux__)
    if (bytes >= kLargePage) {
        // Fresh pages straight from the system, on a large-page boundary, marked before their
        // first use: memory the allocator hands back again is already mapped in small pages.
        // The system gives them zeroed, which is every slot free.
        const size_t mapped = bytes + kLargePage;
        void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                          -1, 0);
        if (area != MAP_FAILED) {
            char* const start = static_cast<char*>(area);
            char* const aligned = reinterpret_cast<char*>(
                (reinterpret_cast<quintptr>(start) + kLargePage - 1) & ~quintptr(kLargePage - 1));
            const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
            const size_t used = (bytes + pageSize - 1) / pageSize * pageSize;
            if (aligned > start)
                munmap(start, size_t(aligned - start));
            if (start + mapped > aligned + used)
                munmap(aligned + used, size_t(start + mapped - (aligned + used)));
            madvise(aligned, used, MADV_HUGEPAGE);
            m_data = reinterpret_cast<Slot*>(aligned);
            m_mapped = used;
            return;
        }
    }
#endif
    void* data = std::calloc(size, sizeof(Slot));
    if (!data)
        throw std::bad_alloc();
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
#if defined(__linux__)
    if (m_mapped) {
        munmap(m_data, m_mapped);
        return;
    }
#endif
    std::free(m_data);
}

void NumberSet::DigitTable::SlotBlock::swap(SlotBlock& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_mapped, other.m_mapped);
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
    if (m_count < kAhead) {
        m_keys[m_count++] = key;
        return;
    }
    // The key prefetched kAhead numbers ago goes in now; its memory has had time to arrive.
    ++m_set.m_digits[m_keys[m_next]];
    m_keys[m_next] = key;
    m_next = (m_next + 1) % kAhead;
}

void NumberSet::Loader::flush()
{
    for (int i = 0; i < m_count; ++i)
        ++m_set.m_digits[m_keys[i]];
    m_count = 0;
    m_next = 0;
}

void NumberSet::prefetch(QStringView number) const
{
    quint64 key;
    if (DigitKey(number, &key))
        m_digits.prefetch(key);
}
