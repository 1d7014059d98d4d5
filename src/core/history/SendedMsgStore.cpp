/*
 * Runs the repeat check and the insert for SendedMsg through two statements that Open prepares
 * once and keeps for the store's life. CountEarlier and Record each call Open first, so either may
 * be the first call. Each rebinds the content only when it differs from the last one bound,
 * because a prepared query keeps its earlier values.
 */
#include "core/history/SendedMsgStore.h"

#include <QSqlError>
#include <QStringView>

const QString SendedMsgStore::kRepeatQuery = QStringLiteral(
    "select count(*) from SendedMsg "
    "where substr(MobileNumber, 1, 64) = substr(cast(? as text), 1, 64) "
    "and MobileNumber = cast(? as text) and Content = cast(? as text)");

SendedMsgStore::SendedMsgStore(const QSqlDatabase& db)
    : m_db(db)
    , m_repeat(db)
    , m_record(db)
{
}

bool SendedMsgStore::Open(QString* error)
{
    if (m_open)
        return true;
    // The && skips preparing the insert when the repeat statement fails to prepare. m_open then
    // stays false, so the next call tries to prepare again.
    const bool ok = m_repeat.prepare(kRepeatQuery)
        && m_record.prepare(QStringLiteral(
            "insert into SendedMsg (Title, SendTime, MobileNumber, Content, SendFlag, AllCount) "
            "values (?, ?, cast(? as text), cast(? as text), ?, ?)"));
    if (!ok && error) {
        *error = (m_repeat.lastError().isValid() ? m_repeat.lastError() : m_record.lastError())
                     .text();
    }
    m_open = ok;
    return ok;
}

int SendedMsgStore::CountEarlier(const QString& numbers, const QString& content, QString* error)
{
    if (!Open(error))
        return -1;
    if (!m_repeatBound || content != m_repeatContent) {
        m_repeat.bindValue(2, SqlText(content));
        m_repeatContent = content;
        m_repeatBound = true;
    }
    const QVariant text = SqlText(numbers);
    m_repeat.bindValue(0, text);
    m_repeat.bindValue(1, text);
    // finish() runs on both paths, so the result is released and the statement is ready for the
    // next numbers.
    if (!m_repeat.exec() || !m_repeat.next()) {
        if (error)
            *error = m_repeat.lastError().text();
        m_repeat.finish();
        return -1;
    }
    const int count = m_repeat.value(0).toInt();
    m_repeat.finish();
    return count;
}

bool SendedMsgStore::Record(const SendedRecord& record, QString* error)
{
    if (!Open(error))
        return false;
    if (!m_recordBound || record.Content != m_recordContent) {
        m_record.bindValue(3, SqlText(record.Content));
        m_recordContent = record.Content;
        m_recordBound = true;
    }
    // Positions 0 to 5 follow the insert's column order. Position 3 (Content) is bound above, and
    // only when it changed.
    m_record.bindValue(0, record.Title);
    m_record.bindValue(1, record.SendTime);
    m_record.bindValue(2, SqlText(record.MobileNumber));
    m_record.bindValue(4, record.SendFlag);
    m_record.bindValue(5, record.AllCount);
    if (!m_record.exec()) {
        if (error)
            *error = m_record.lastError().text();
        return false;
    }
    return true;
}

QVariant SendedMsgStore::SqlText(const QString& text)
{
    // Surrogates are rare, so a plain scan for any of them decides nearly every text; only one
    // that has some is checked for pairs.
    bool surrogates = false;
    for (const QChar c : text)
        surrogates |= (c.unicode() & 0xF800) == 0xD800;
    if (!surrogates || QStringView(text).isValidUtf16())
        return QVariant(text.toUtf8());
    return QVariant(text);
}
