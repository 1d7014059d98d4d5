#pragma once

// Internal to the spreadsheet reader: the per-format readers and what they share. Callers use
// SpreadsheetReader.h.

#include "core/files/SpreadsheetReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orcus {
class zip_archive;
class zip_archive_stream;
} // namespace orcus

namespace workbook_detail {

// The largest sheet a spreadsheet application holds; nothing a file claims beyond it is read.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// A zip package (.xlsx, .ods) held in memory, parts looked up by name (case-insensitively as a
// fallback, since some writers differ in case from what their relationships say).
class ZipPackage {
public:
    ZipPackage();
    ~ZipPackage();
    bool Load(QByteArray bytes, QString* error);
    bool Has(const QString& name) const;
    bool Read(const QString& name, QByteArray* out) const;
    // The same without a copy, for the large parts (sheet data, shared strings).
    bool Read(const QString& name, std::vector<unsigned char>* out) const;

private:
    QString Find(const QString& name) const;

    QByteArray m_bytes;
    std::unique_ptr<orcus::zip_archive_stream> m_stream;
    std::unique_ptr<orcus::zip_archive> m_archive;
    QHash<QString, QString> m_names; // lower-case name -> name in the archive
};

// The most cells a sheet read into memory may span (rows up to the last value times columns up
// to the last value), and the most values it may hold: about eight full columns of the largest
// sheet. A file claiming more is refused with a message instead of taking all memory.
constexpr qint64 kMaxCells = 8 * qint64(kMaxRows);

// Collects cell texts by position and gives them back as a rectangular table that ends with the
// last row and column holding a value. Only cells holding values take memory while reading:
// whatever dimensions or repeat counts a file declares, the table is laid out at the end, and
// only when it stays within kMaxCells.
class TableBuilder {
public:
    // Keeps a value. False once more than kMaxCells values were given: the reader stops there,
    // and Finish refuses the sheet.
    bool Set(int row, int column, QString text);
    bool full() const { return m_full; }
    // Makes room for this many more values, or marks the builder full (false) when they would
    // pass kMaxCells: a repeated row is judged before it is laid out.
    bool Claim(qint64 more)
    {
        if (qint64(m_cells.size()) + more > kMaxCells)
            m_full = true;
        return !m_full;
    }
    // The table, or false with a message for the user.
    bool Finish(SheetTable* table, QString* error);

private:
    struct Cell {
        int row;
        int column;
        QString text;
    };
    std::vector<Cell> m_cells;
    int m_rows = 0;
    int m_columns = 0;
    bool m_full = false;
};

// The column index of a cell reference such as "AB12" (0-based), or -1; *row gets the 0-based
// row when the reference carries one, else -1.
int CellReferenceColumn(QStringView reference, int* row);

// Throws std::runtime_error when the XML holds a numeric character reference ("&#...;") that is
// cut short or names no Unicode character. orcus's parser stops the whole program with an
// assertion on such a reference, so every part goes through this before it is parsed.
void CheckCharacterReferences(const std::vector<unsigned char>& xml);

// The message for a file that cannot be read.
QString CannotRead(const QString& path, const QString& reason);

bool ListXls(const QString& path, QStringList* names, QString* error);
bool ReadXls(const QString& path, int index, SheetTable* table, QString* error);

bool ListXlsx(const ZipPackage& zip, QStringList* names, QString* error);
bool ReadXlsx(const ZipPackage& zip, int index, SheetTable* table, QString* error);

bool ListOds(const ZipPackage& zip, QStringList* names, QString* error);
bool ReadOds(const ZipPackage& zip, int index, SheetTable* table, QString* error);

} // namespace workbook_detail
