#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The contact grid's columns, in grid order. Seq and CatName are not stored: the row number and
// the name of the contact's group.
enum class ContactColumn {
    Seq,
    Sel,
    Name,
    Sex,
    BirthDay,
    Mobile,
    Tel,
    Fax,
    QQ,
    MSN,
    EMail,
    CompanyName,
    Dep,
    job,
    Addr1,
    Addr2,
    Score,
    Remark,
    Other1,
    Other2,
    Other3,
    ID,
    Other4,
    theDate,
    CatName,
    Count
};
constexpr int kContactColumnCount = static_cast<int>(ContactColumn::Count);

// The grid titles, in grid order ("序号" twice: the row number and Other4).
const QStringList& ContactColumnTitles();
// The ContactInfo column behind a grid column; empty for Seq and CatName.
QString ContactFieldName(ContactColumn column);

// The text columns of ContactInfo a contact carries, in grid order.
enum class ContactText {
    Name,
    Sex,
    BirthDay,
    Mobile,
    Tel,
    Fax,
    QQ,
    MSN,
    EMail,
    CompanyName,
    Dep,
    job,
    Addr1,
    Addr2,
    Remark,
    Other1,
    Other2,
    Other3,
    Other4,
    theDate,
    Count
};
constexpr int kContactTextCount = static_cast<int>(ContactText::Count);
QString ContactTextFieldName(ContactText field);

// Memory for the texts of many contacts read together: their blocks are laid one after the
// other in large chunks, which the contacts share and which go away with the last of them.
// A view of 100,000 contacts so costs a few dozen allocations instead of one per contact.
class ContactTextArena {
public:
    struct Chunk : QSharedData {
        explicit Chunk(qsizetype size) : bytes(new char[size_t(size)]), capacity(size) {}
        std::unique_ptr<char[]> bytes;
        qsizetype capacity = 0;
        qsizetype used = 0;
    };
    // Room for size bytes; chunk is the chunk that holds them.
    char* Take(qsizetype size, QExplicitlySharedDataPointer<Chunk>* chunk);

private:
    static constexpr qsizetype kChunk = 256 * 1024;
    QExplicitlySharedDataPointer<Chunk> m_chunk;
};

// The texts of one contact, kept together as UTF-8 in a single block: a cell becomes a QString
// only when something asks for it (the grid paints a screenful at a time). A missing value
// (NULL) reads back as a null text and an empty one as an empty, non-null text.
class ContactTexts {
public:
    QString at(int field) const;
    bool isNull(int field) const { return (m_nulls >> field) & 1u; }
    // The stored bytes of a field; empty for NULL.
    QByteArrayView utf8(int field) const;
    // Replaces one field; a null text stores NULL.
    void set(int field, const QString& value);
    // Replaces every field at once, kContactTextCount values in field order; a value whose data
    // pointer is null stands for NULL. The block is taken from arena when one is given.
    void Assign(const QByteArrayView* values, ContactTextArena* arena = nullptr);

private:
    static constexpr quint32 kAllNull = (1u << kContactTextCount) - 1;
    // The field lengths are held as 32 bits, not 8: some field is longer than 255 bytes.
    static constexpr quint32 kWide = 1u << 31;
    const char* block() const { return m_chunk->bytes.get() + m_offset; }
    quint32 length(int field) const;
    int headerSize() const;

    // The block at m_offset in m_chunk: the length of every field, then the bytes of all fields
    // one after the other. No chunk while every field is NULL or empty.
    QExplicitlySharedDataPointer<ContactTextArena::Chunk> m_chunk;
    quint32 m_offset = 0;
    quint32 m_nulls = kAllNull;
};

// One ContactInfo row as the program holds it. Missing values (NULL) are null texts.
struct ContactRow {
    qint64 ID = 0;     // 0: not stored yet
    qint64 CatID = 0;
    double Score = 0;
    ContactTexts text;
    QChar Sel = QLatin1Char('N'); // the local selection mark, as loaded or as changed since
    // The small members last, so that they share one word: a large view holds many rows.
    bool hasCatID = false;
    bool hasScore = false;

    QString operator[](ContactText f) const { return text.at(static_cast<int>(f)); }
    void Set(ContactText f, const QString& value) { text.set(static_cast<int>(f), value); }
};

using ContactRows = QVector<ContactRow>;

// A row holds a shared chunk and plain values: a grid of 100,000 rows grows by
// moving memory, not by moving every row one by one.
Q_DECLARE_TYPEINFO(ContactRow, Q_RELOCATABLE_TYPE);
