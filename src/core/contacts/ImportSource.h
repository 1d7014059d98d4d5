#pragma once

#include "core/files/AccessTables.h"
#include "core/files/SpreadsheetReader.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One worksheet or table of an import source, read whole: column names and rows. Worksheets keep
// their cell texts (F1, F2, ... by position, the first row is data); tables of a database keep
// their values.
class SourceTable {
public:
    SourceTable() = default;
    explicit SourceTable(SheetTable sheet);
    SourceTable(QStringList columns, QVector<QVariantList> rows);

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const;
    // The value of a cell; a null QVariant for an empty cell, NULL or a position outside.
    QVariant value(int row, int column) const;
    // The same as the text the user sees; a null QString for no value.
    QString text(int row, int column) const;

private:
    QStringList m_columns;
    bool m_fromSheet = false;
    SheetTable m_sheet;
    QVector<QVariantList> m_rows;
};

// Where the import window takes its rows from: a spreadsheet file, or another database named by
// the "其它数据库" dialog (an ODBC connection string, a SQLite file or an Access file). The
// source has a connection of its own and only ever reads.
class ImportSource {
public:
    enum class Kind { None, Spreadsheet, Odbc, SqliteFile, AccessFile };

    ImportSource();
    ~ImportSource();
    ImportSource(const ImportSource&) = delete;
    ImportSource& operator=(const ImportSource&) = delete;

    // Opens a workbook (.xls, .xlsx or .ods, told by its contents).
    bool OpenSpreadsheet(const QString& path, QString* error);
    // Opens another database: for Odbc, text is the connection string; for SqliteFile and
    // AccessFile the file's path. The file is never changed.
    bool OpenDatabase(Kind kind, const QString& text, QString* error);
    void Close();

    Kind kind() const { return m_kind; }
    bool isOpen() const { return m_kind != Kind::None; }
    // Worksheets in workbook order, or the database's tables.
    QStringList TableNames() const;
    bool ReadTable(const QString& name, SourceTable* table, QString* error) const;

    // The kind of another database file by its first bytes: AccessFile, SqliteFile or None.
    static Kind FileKind(const QString& path);

private:
    bool OpenConnection(const QString& driver, const QString& name, const QString& options,
                        QString* error);

    Kind m_kind = Kind::None;
    SpreadsheetReader m_sheets;
    AccessTables m_access;
    QString m_connection;
    QStringList m_tables;
};
