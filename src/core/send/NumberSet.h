#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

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
        qsizetype Probe(quint64 key) const;
        void Grow(qsizetype minimum);

        std::vector<Slot> m_slots;
        qsizetype m_size = 0;
    };

    DigitTable m_digits;
    QHash<QString, int> m_texts;
};
