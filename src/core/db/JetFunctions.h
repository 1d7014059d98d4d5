#pragma once

#include <QSqlDatabase>

// Registers the Jet functions that the program's statements use on an SQLite connection:
// left(text, n), CDATE(text), year(date), month(date), cstr(number). Dates come back as
// "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" texts, so they compare in time order. A text that is no
// date gives NULL. Returns false when the connection is not an open SQLite connection.
bool RegisterJetFunctions(QSqlDatabase db);

// SQLite's parser reserves LEFT for joins, so the registered left() is called as "left"(...).
// AdaptJetSql turns the Jet statements the program has always used into SQLite: a bare call
// left( becomes "left"( and a date literal #yyyy-mm-dd# becomes 'yyyy-mm-dd'. Text between
// quotes is left alone.
QString AdaptJetSql(const QString& sql);
