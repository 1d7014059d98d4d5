#pragma once

#include "core/db/TDMData.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace testsupport {

// Every row of a statement on a connection, values as texts (none when it fails).
inline QList<QStringList> RowsOf(const QSqlDatabase& db, const QString& sql)
{
    QList<QStringList> rows;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c).toString();
        rows << row;
    }
    return rows;
}

// Every row of a statement on the program's main connection, values as texts.
inline QList<QStringList> MainRows(const QString& sql)
{
    return RowsOf(QSqlDatabase::database(TDMData::MainConnectionName()), sql);
}

// The first value of every row of a statement on the main connection.
inline QStringList MainColumn(const QString& sql)
{
    QStringList values;
    for (const QStringList& row : MainRows(sql))
        values << row.value(0);
    return values;
}

// Every row of a statement on a database file, values as texts, read through a connection of
// its own: only what was committed to the file counts.
inline QList<QStringList> CommittedRows(const QString& path, const QString& sql)
{
    QList<QStringList> rows;
    const QString name = QStringLiteral("committedRows");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open())
            rows = RowsOf(db, sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace testsupport
