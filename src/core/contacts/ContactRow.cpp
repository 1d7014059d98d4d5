#include "core/contacts/ContactRow.h"

#include <algorithm>
#include <cstring>

char* ContactTextArena::Take(qsizetype size, QExplicitlySharedDataPointer<Chunk>* chunk)
{
    if (!m_chunk || m_chunk->capacity - m_chunk->used < size)
        m_chunk = new Chunk(std::max(size, kChunk));
    char* at = m_chunk->bytes.get() + m_chunk->used;
    m_chunk->used += size;
    *chunk = m_chunk;
    return at;
}

int ContactTexts::headerSize() const
{
    return kContactTextCount * int((m_nulls & kWide) ? sizeof(quint32) : sizeof(quint8));
}

quint32 ContactTexts::length(int field) const
{
    if (!(m_nulls & kWide))
        return quint8(block()[field]);
    // The block is laid out by Assign in this process, so the lengths are read in host order.
    quint32 v;
    std::memcpy(&v, block() + field * sizeof(quint32), sizeof v);
    return v;
}

QByteArrayView ContactTexts::utf8(int field) const
{
    if (!m_chunk || isNull(field))
        return {};
    quint32 begin = 0;
    for (int i = 0; i < field; ++i)
        begin += length(i);
    return {block() + headerSize() + begin, qsizetype(length(field))};
}

QString ContactTexts::at(int field) const
{
    if (isNull(field))
        return QString();
    const QByteArrayView bytes = utf8(field);
    // An empty value stays apart from a missing one: the finders and the editor tell them apart.
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    return QString::fromUtf8(bytes);
}

void ContactTexts::Assign(const QByteArrayView* values, ContactTextArena* arena)
{
    quint32 nulls = 0;
    qsizetype total = 0;
    qsizetype longest = 0;
    for (int i = 0; i < kContactTextCount; ++i) {
        if (values[i].data() == nullptr) {
            nulls |= 1u << i;
        } else {
            total += values[i].size();
            longest = std::max(longest, values[i].size());
        }
    }
    m_offset = 0;
    if (total == 0) {
        // Every value is NULL or empty: no block at all.
        m_chunk.reset();
        m_nulls = nulls;
        return;
    }
    const bool wide = longest > 0xFF;
    m_nulls = nulls | (wide ? kWide : 0);
    const qsizetype size = headerSize() + total;
    char* out;
    if (arena) {
        out = arena->Take(size, &m_chunk);
        m_offset = quint32(out - m_chunk->bytes.get());
    } else {
        m_chunk = new ContactTextArena::Chunk(size);
        m_chunk->used = size;
        out = m_chunk->bytes.get();
    }
    char* bytes = out + headerSize();
    for (int i = 0; i < kContactTextCount; ++i) {
        const quint32 n = values[i].data() ? quint32(values[i].size()) : 0;
        if (wide)
            std::memcpy(out + i * sizeof(quint32), &n, sizeof n);
        else
            out[i] = char(quint8(n));
        if (n > 0) {
            std::memcpy(bytes, values[i].data(), n);
            bytes += n;
        }
    }
}

void ContactTexts::set(int field, const QString& value)
{
    // The views point into the old chunk, which this copy keeps alive while the new block is
    // laid out.
    const QExplicitlySharedDataPointer<ContactTextArena::Chunk> old = m_chunk;
    QByteArrayView values[kContactTextCount];
    for (int i = 0; i < kContactTextCount; ++i) {
        if (isNull(i))
            values[i] = QByteArrayView();
        else if (!m_chunk)
            values[i] = QByteArrayView("", 0);
        else
            values[i] = utf8(i);
    }
    const QByteArray bytes = value.toUtf8();
    values[field] = value.isNull() ? QByteArrayView() : QByteArrayView(bytes.constData(), bytes.size());
    Assign(values);
}
