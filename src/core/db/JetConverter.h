#pragma once

#include <QString>

// Databases of an earlier installation are Access (Jet 3 or Jet 4) files. They are converted once
// into SQLite with libmdb: every table, column and row.

// True when the file starts with a Jet database header.
bool IsJetFile(const QString& path);

// The name under which the original Jet file is kept beside the converted one: path + ".jet.bak",
// or, when that is taken by an earlier backup, the first free of ".jet.bak.1", ".jet.bak.2", ...
QString JetBackupName(const QString& path);

// Converts the Jet file at path into an SQLite database at the same path. The original is kept
// under JetBackupName(path); on any failure the original stays where it was, untouched, and the
// error says why.
bool ConvertJetToSqlite(const QString& path, QString* error);

// The text "yyyy-mm-dd hh:nn:ss" of a Jet Date/Time value (days since 1899-12-30, the time of day
// as the fraction, also for negative values), rounded to the second; a null string for a value
// outside the dates Access allows (0100-01-01 to 9999-12-31). Converted dates are stored so.
QString JetDateText(double value);
