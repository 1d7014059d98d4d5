/*
 * Reads and writes the phrase library's two tables, MsgCat for categories and CommonMSG for
 * phrases, through a database handle copied in at construction. Every statement goes through Run,
 * which prepares it, binds the values by position and executes it, leaving the driver's message in
 * *error when any step fails. Only AddCategory opens a transaction, because it reads the largest
 * id before it inserts. The free functions at the end work on phrase text alone: they map the
 * window's list index to a placeholder and fill the placeholders from the sample for the preview.
 */
#include "core/history/PhraseStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Copies the query's last driver message into *error when a sink was given and returns false, so a
// caller can write return Fail(...) or put it on the right of ||.
bool Fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// Values are bound by position in list order, so the list must follow the order of the ? marks in
// sql; a failed prepare and a failed exec both end in Fail.
bool Run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    if (!q.prepare(sql))
        return Fail(q, error);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    // The || short-circuits, so Fail runs only when exec failed.
    return q.exec() || Fail(q, error);
}

} // namespace

PhraseStore::PhraseStore(const QSqlDatabase& db)
    : m_db(db)
{
}

QVector<PhraseCategory> PhraseStore::Categories(QString* error) const
{
    QVector<PhraseCategory> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!Run(q, QStringLiteral("select CatID, CatName, PCatID from MsgCat order by rowid"), {},
             error))
        return out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return out;
}

QVector<Phrase> PhraseStore::PhrasesOf(int catId, QString* error) const
{
    QVector<Phrase> out;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The root (1) and 0 both stand for the whole library, so neither adds a CatID filter.
    const bool all = catId == kRootCatID || catId == 0;
    const bool ok = all
        ? Run(q, QStringLiteral("select MSGID, CatID, Content from CommonMSG order by MSGID"), {},
              error)
        : Run(q,
              QStringLiteral(
                  "select MSGID, CatID, Content from CommonMSG where CatID = ? order by MSGID"),
              {catId}, error);
    if (!ok)
        return out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
    return out;
}

int PhraseStore::AddCategory(int parentId, const QString& name, QString* error)
{
    // Read and write in one transaction: two windows could otherwise hand out the same id.
    if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError().text();
        return 0;
    }
    QSqlQuery q(m_db);
    // Kept when max() yields NULL, which it does on an empty MsgCat.
    int id = 1;
    if (!Run(q, QStringLiteral("select max(CatID)+1 as MaxID from MsgCat"), {}, error)) {
        m_db.rollback();
        return 0;
    }
    // Example: with CatIDs 1, 4 and 7 the select returns 8; an empty table returns one NULL row,
    // so id stays 1.
    if (q.next() && !q.value(0).isNull())
        id = q.value(0).toInt();
    // Releases the select's result before the same query object is reused for the insert.
    q.finish();
    if (!Run(q, QStringLiteral("insert into MsgCat (CatID, CatName, PCatID) values (?, ?, ?)"),
             {id, name, parentId}, error)
        || !m_db.commit()) {
        // A failed insert has already filled *error from the query; only a failed commit leaves it
        // empty, and then the connection's message is taken.
        if (error && error->isEmpty())
            *error = m_db.lastError().text();
        m_db.rollback();
        return 0;
    }
    return id;
}

bool PhraseStore::RenameCategory(int catId, const QString& name, QString* error)
{
    QSqlQuery q(m_db);
    return Run(q, QStringLiteral("update MsgCat set CatName = ? where CatID = ?"), {name, catId},
               error);
}

bool PhraseStore::DeleteCategory(int catId, QString* error)
{
    // Refused without setting *error, so a caller gets false with an empty message.
    if (catId == kRootCatID)
        return false;
    QSqlQuery q(m_db);
    return Run(q, QStringLiteral("delete from MsgCat where CatID = ?"), {catId}, error);
}

int PhraseStore::AddPhrase(int catId, const QString& content, QString* error)
{
    QSqlQuery q(m_db);
    if (!Run(q, QStringLiteral("insert into CommonMSG (CatID, Content) values (?, ?)"),
             {catId, content}, error))
        return 0;
    // The id the driver reports for the inserted row; toInt gives 0 when none is reported.
    return q.lastInsertId().toInt();
}

bool PhraseStore::UpdatePhrase(int msgId, const QString& content, QString* error)
{
    QSqlQuery q(m_db);
    return Run(q, QStringLiteral("update CommonMSG set Content = ? where MSGID = ?"),
               {content, msgId}, error);
}

bool PhraseStore::DeletePhrase(int msgId, QString* error)
{
    QSqlQuery q(m_db);
    return Run(q, QStringLiteral("delete from CommonMSG where MSGID = ?"), {msgId}, error);
}

QString PhrasePlaceholderFor(int listIndex)
{
    // Index 0, the list's "请选择" entry, and any index above 3 give an empty string.
    switch (listIndex) {
    case 1:
        return QStringLiteral("<%=N%>");
    case 2:
        return QStringLiteral("<%=S%>");
    case 3:
        return QStringLiteral("<%=I%>");
    default:
        return QString();
    }
}

QString AddressForSex(const QString& sex)
{
    if (sex == QStringLiteral("女"))
        return QStringLiteral("女士");
    if (sex == QStringLiteral("男"))
        return QStringLiteral("先生");
    return QString();
}

QString PreviewPhrase(const QString& text, const PhraseSample& sample)
{
    QString out = text;
    // Each replace is literal and case-sensitive; a sex other than 男 or 女 turns <%=S%> into
    // nothing.
    out.replace(QStringLiteral("<%=N%>"), sample.name);
    out.replace(QStringLiteral("<%=S%>"), AddressForSex(sample.sex));
    out.replace(QStringLiteral("<%=I%>"), sample.points);
    return out;
}
