#pragma once

// A main database of a test's own with groups and contacts, for the contact book's tests.

#include "MainConnection.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace testsupport {

class ContactBook {
public:
    // Opens a fresh Data.mdb under the main connection name, with the program's schema (which
    // brings the root group 1 "通讯录").
    ContactBook()
    {
        QString error;
        m_ok = m_dir.isValid()
               && OpenSqliteConnection(TDMData::MainConnectionName(),
                                       m_dir.filePath(QStringLiteral("Data.mdb")), &error)
               && CreateMainSchema(db(), &error);
        m_error = error;
    }
    ~ContactBook()
    {
        testsupport::CloseMainConnection();
    }

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    QSqlDatabase db() const { return QSqlDatabase::database(TDMData::MainConnectionName()); }

    bool group(qint64 id, const QString& name, qint64 parent) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into ContactCat (CatID, CatName, PCatID) values (?,?,?)"));
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(parent);
        return q.exec();
    }

    // A contact; a null QVariant leaves the column NULL. Returns its ID, 0 on failure.
    qint64 contact(const QVariant& catId, const QString& name, const QVariant& mobile = QString(),
                   const QVariant& tel = QString()) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into ContactInfo (CatID, Name, Mobile, Tel, Sel) "
                                 "values (?,?,?,?,'N')"));
        q.addBindValue(catId);
        q.addBindValue(name.isNull() ? QVariant() : QVariant(name));
        q.addBindValue(mobile);
        q.addBindValue(tel);
        if (!q.exec())
            return 0;
        return q.lastInsertId().toLongLong();
    }

    int count(const QString& where = QString()) const
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("select count(*) from ContactInfo ") + where) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_error;
};

} // namespace testsupport
