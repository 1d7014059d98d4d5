#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// Access (Jet 3, Jet 4 and ACE) files of an earlier installation or of another program, read with
// libmdb. A file the user picked is only ever read: everything that reads it whole runs in a child
// process with a memory cap and a watchdog (libmdb trusts the file and can crash, loop or use up
// all memory on a damaged one), and writes a copy as a new SQLite database.

// True when the file starts with a Jet or ACE database header.
bool IsAccessFile(const QString& path);

// The text "yyyy-mm-dd hh:nn:ss" of a Jet Date/Time value (days since 1899-12-30, the time of day
// as the fraction, also for negative values), rounded to the second; a null string for a value
// outside the dates Access allows (0100-01-01 to 9999-12-31). Copied dates are stored so.
QString AccessDateText(double value);

// Writes every user table of the Access file at accessPath, with its columns and rows, into a new
// SQLite database at sqlitePath (which must not exist yet). The Access file is not touched. On
// failure nothing is left at sqlitePath and *error says why.
bool ConvertAccessCopy(const QString& accessPath, const QString& sqlitePath, QString* error);

// One table of an Access file: column names in table order and the rows, each holding one value
// per column (a null QVariant for NULL; texts as QString, numbers as numbers, dates as text).
struct AccessTable {
    QStringList columns;
    QVector<QVariantList> rows;
};

// The tables of one Access file, read once into a private SQLite copy that lives as long as this
// object. Listing and reading tables then never touches the Access file again.
class AccessTables {
public:
    AccessTables();
    ~AccessTables();
    AccessTables(const AccessTables&) = delete;
    AccessTables& operator=(const AccessTables&) = delete;

    // Reads the file. False with the reason in *error for a file that is no Access database, is
    // damaged or cannot be read; the object is then empty.
    bool Open(const QString& path, QString* error);
    void Close();
    bool isOpen() const;

    // The user tables in the file's catalogue order.
    QStringList TableNames() const;
    // Reads one table; false with the reason when there is no such table.
    bool ReadTable(const QString& name, AccessTable* table, QString* error) const;
    // The SQLite copy, for callers that want to query it with SQL (empty while closed).
    QString CopyPath() const;

private:
    struct Copy;
    std::unique_ptr<Copy> m_copy;
};
