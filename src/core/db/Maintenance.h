#pragma once

#include <QString>

class QDateTime;

class TDMData;

// Backup, restore and compaction of the main database (AppState::dbFileName in appDir).
//
// A plain file copy of a live SQLite database can miss the last commits (they may still sit in
// the write-ahead log) and a failed replace can lose the database, so all three go through
// SQLite: copies are written with VACUUM INTO (a consistent snapshot of every committed row),
// checked, and only then moved into place with an atomic rename. Whatever fails, the file that
// was there before stays as it was, and the error says why.

// appDir + dbFileName.
QString MainDatabasePath();

// True when path is an SQLite database of this program: it opens (read-only), passes SQLite's
// quick check and holds the main tables. Nothing in the file is changed.
bool CheckProgramDatabase(const QString& path, QString* error);

// Writes a consistent copy of the main database to folder/dbFileName. An earlier backup of that
// name is replaced only by a complete copy. *target gets the file written. The database stays
// open meanwhile.
bool BackupMainDatabase(const QString& folder, QString* target, QString* error);

// Replaces the main database by folder/dbFileName. The chosen file must be a database of this
// program, or an Access file of an earlier installation (a copy of it is converted); it is copied
// beside the main database and checked before anything is replaced. The replaced database is
// kept beside it under RestoreKeptName and never deleted (*kept gets that name); the main file
// is replaced in one rename, so there is always a complete database under the main name. The
// main connection is closed meanwhile and open again afterwards. *source gets the file read.
bool RestoreMainDatabase(TDMData& data, const QString& folder, QString* source, QString* error,
                         QString* kept = nullptr);

// The name under which a restore keeps the database it replaced: the database path followed by
// "." and the time (yyyyMMdd-HHmmss), with "-1", "-2", ... when that name is taken.
QString RestoreKeptName(const QString& databasePath, const QDateTime& when);

// Rewrites the main database compacted: the work file dbFileName + "1" is written and checked,
// then renamed over the database in one step, so that one file of the same name remains. The
// main connection is closed meanwhile and open again afterwards.
bool CompactMainDatabase(TDMData& data, QString* error);

// The work file of the compaction: the database path followed by "1".
QString CompactionWorkPath(const QString& databasePath);
