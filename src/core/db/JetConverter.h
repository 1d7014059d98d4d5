#pragma once

#include <QString>

// Databases of an earlier installation are Access (Jet 3 or Jet 4) files. They are converted once
// into SQLite with libmdb: every table, column and row.

// True when the file starts with a Jet database header.
bool IsJetFile(const QString& path);

// The name under which the original Jet file is kept beside the converted one.
QString JetBackupName(const QString& path);

// Converts the Jet file at path into an SQLite database at the same path. The original is kept
// under JetBackupName(path); on any failure the original stays where it was, untouched, and the
// error says why.
bool ConvertJetToSqlite(const QString& path, QString* error);
