#pragma once

// Rows of the program database's ContactInfo table, for tests that check what a backup, a
// restore or a repair kept.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace testsupport {

// The contact names in ID order; {"<query failed>"} when the table cannot be read.
inline QStringList ContactNames(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select Name from ContactInfo order by ID")))
        return {QStringLiteral("<query failed>")};
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Adds a contact of group 1 with a mobile number.
inline bool AddContact(QSqlDatabase db, const QString& name)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "insert into ContactInfo (CatID, Name, Mobile) values (1, ?, '13800138000')")))
        return false;
    q.addBindValue(name);
    return q.exec();
}

} // namespace testsupport
