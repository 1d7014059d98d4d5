/*
 * Gives each test a throwaway SQLite database. The constructor registers a QSQLITE connection
 * under a new name on Data.mdb inside its own temporary folder and builds the main schema, and the
 * destructor closes and removes that connection. Exec, Rows and Scalar run SQL on the connection;
 * Rows and Scalar return marker text instead of failing, so a failed comparison shows what went
 * wrong.
 */
#pragma once

// A fresh main database of the program's schema in a folder of its own, for the import tests.

#include "core/db/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

class ImportTestDb {
public:
    // Each object gets the next name (importTest1, importTest2, ...) because Qt connection names
    // must be unique while they are in use.
    ImportTestDb()
        : m_name(QStringLiteral("importTest%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("Data.mdb")));
        // m_ok is false if the file cannot be opened or the schema cannot be created, so tests
        // check ok() first.
        m_ok = db.open() && CreateMainSchema(db);
    }
    ~ImportTestDb()
    {
        // Passing false fetches the connection without opening it again just to close it.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    bool Exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery q(db());
        if (!q.prepare(sql))
            return false;
        // Values bind by position, so they must follow the order of the '?' placeholders.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    }
    // Rows of a query, each row's values joined by '|' (NULL written as <null>).
    QStringList Rows(const QString& sql) const
    {
        QStringList rows;
        QSqlQuery q(db());
        if (!q.exec(sql))
            return {QStringLiteral("<failed: %1>").arg(q.lastError().text())};
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    QVariant Scalar(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0) : QVariant(QStringLiteral("<failed>"));
    }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    // The destructor body closes the connection before m_dir is destroyed and its folder removed.
    QTemporaryDir m_dir;
    QString m_name;
    bool m_ok = false;
};
