#pragma once

#include <QSqlDatabase>
#include <QString>

// The tables of the main database, created from code so that a missing template never leaves the
// program without a database. Tables that exist are left as they are (an older file keeps its
// shape; the start-up schema changes bring it up to date). Also creates the indexes that the
// windows' lookups need and the root contact group.
bool CreateMainSchema(QSqlDatabase db, QString* error = nullptr);

// The start-up schema changes: AllCount in SendedMsg, AllCount and AllSum in TsendBak, each
// added only when AllCount is missing, and the tables of our own when they are missing: the
// send journal (SendJournal) and the stop list (StopList).
// Returns false when a change failed.
bool ApplySchemaChanges(QSqlDatabase db, QString* error = nullptr);

// The send journal of our own, with the indexes its lookups need. Leaves an existing one as it is.
bool CreateSendJournal(QSqlDatabase db, QString* error = nullptr);

// Runs one statement; false (with the driver's message) when it failed.
bool ExecSql(QSqlDatabase db, const QString& sql, QString* error = nullptr);
