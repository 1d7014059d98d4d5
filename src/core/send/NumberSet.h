#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// An exact multiset of number texts. Queues and imports of a million numbers test every number
// against it, so texts of up to 17 ASCII digits (every mobile and PHS number) are held as one
// 64-bit key, which keeps both the memory and the time per test small; any other text is held as
// it is. "0755" and "755" stay different: the key carries the length.
class NumberSet {
public:
    // Adds one occurrence; true when the text was not in the set before.
    bool insert(QStringView number);
    // Removes one occurrence (nothing when absent).
    void remove(QStringView number);
    bool contains(QStringView number) const;
    // Starts loading the memory that a later insert, remove or contains of this number reads.
    // Loops over many numbers call it a few numbers ahead, so that the table's cache misses
    // overlap instead of following one another.
    void prefetch(QStringView number) const;
    void clear();
    // Adds many numbers one after the other, as insert() does (a list read from the database):
    // each number is held back while a few more are added and its memory in the table is loaded
    // meanwhile, so the cache misses of a large table overlap instead of following one another.
    // Everything added is in the set once the loader is flushed or gone.
    class Loader {
    public:
        explicit Loader(NumberSet& set)
            : m_set(set)
        {
        }
        ~Loader() { flush(); }
        Loader(const Loader&) = delete;
        Loader& operator=(const Loader&) = delete;
        void add(QStringView number);
        void flush();

    private:
        static constexpr int kAhead = 16;
        NumberSet& m_set;
        quint64 m_keys[kAhead]; // waiting to go in, the oldest at m_next once all are in use
        int m_count = 0;
        int m_next = 0;
    };
    // Count of distinct texts.
    qsizetype size() const { return m_digits.size() + m_texts.size(); }
    void reserve(qsizetype n) { m_digits.reserve(n); }

private:
    static bool DigitKey(QStringView number, quint64* key);

    // Open addressing with linear probing: one slot read per lookup in the common case, which is
    // what a million random numbers need (a node-based table costs several cache misses each).
    class DigitTable {
    public:
        int* find(quint64 key);
        const int* find(quint64 key) const;
        void prefetch(quint64 key) const;
        int& operator[](quint64 key);
        void erase(quint64 key);
        void clear();
        void reserve(qsizetype n);
        qsizetype size() const { return m_size; }

    private:
        struct Slot {
            quint64 key = 0; // 0 = free; a digit key is never 0, its length bits are set
            int count = 0;
        };
        // The slots in one zeroed block. A block of megabytes asks the system for large pages
        // where it offers them: lookups spread over tens of megabytes would otherwise miss the
        // processor's address-translation cache nearly every time.
        class SlotBlock {
        public:
            SlotBlock() = default;
            explicit SlotBlock(size_t size);
            SlotBlock(const SlotBlock& other);
            SlotBlock& operator=(const SlotBlock& other);
            SlotBlock(SlotBlock&& other) noexcept { swap(other); }
            SlotBlock& operator=(SlotBlock&& other) noexcept
            {
                swap(other);
                return *this;
            }
            ~SlotBlock();
            void swap(SlotBlock& other) noexcept;
            size_t size() const { return m_size; }
            bool empty() const { return m_size == 0; }
            Slot& operator[](size_t i) { return m_data[i]; }
            const Slot& operator[](size_t i) const { return m_data[i]; }

        private:
            Slot* m_data = nullptr;
            size_t m_size = 0;
            size_t m_mapped = 0; // bytes mapped from the system for the block; 0: allocated
        };
        qsizetype Probe(quint64 key) const;
        void Grow(qsizetype minimum);

        SlotBlock m_slots;
        qsizetype m_size = 0;
    };

    DigitTable m_digits;
    QHash<QString, int> m_texts;
};
