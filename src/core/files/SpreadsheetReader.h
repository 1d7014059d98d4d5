#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One worksheet read as a table without a header row: every row is data and the columns are
// named F1, F2, ... by position. Values are the cell texts as the user sees them (see
// CellText.h); an empty cell is a null QString, so `isNull()` tells "no value".
struct SheetTable {
    QStringList columnNames;    // "F1" .. "Fn"
    QVector<QStringList> rows;  // every row holds columnNames.size() values

    int columnCount() const { return int(columnNames.size()); }
    int rowCount() const { return int(rows.size()); }
    // The value of a cell; null for an empty cell or a position outside the table.
    QString value(int row, int column) const;
    // The column of a name "F<k>", or -1.
    int columnIndex(const QString& name) const;
};

// Lists and reads the worksheets of a workbook: legacy Excel (.xls, BIFF), Excel 2007 and later
// (.xlsx) and OpenDocument (.ods). The format is told by the file's contents, not its name. Each
// call opens and closes the file itself, so no file stays locked while the user works.
class SpreadsheetReader {
public:
    enum class Format { None, Xls, Xlsx, Ods };

    // Opens a workbook and lists its sheets. A file that cannot be read gives false and a
    // message for the user in *error, and leaves the reader exactly as it was.
    bool Open(const QString& path, QString* error = nullptr);
    // Forgets the workbook (the sheet list empties).
    void Close();

    bool isOpen() const { return m_format != Format::None; }
    Format format() const { return m_format; }
    QString path() const { return m_path; }
    // The worksheet names in workbook order, as the spreadsheet application shows them.
    QStringList SheetNames() const { return m_sheets; }

    // Reads one worksheet by position or name. On failure returns false with a message in *error
    // and leaves *table unchanged.
    bool ReadSheet(int index, SheetTable* table, QString* error = nullptr) const;
    bool ReadSheet(const QString& name, SheetTable* table, QString* error = nullptr) const;

    // The format of a file by its first bytes and, for zip packages, their parts.
    static Format DetectFormat(const QString& path, QString* error = nullptr);
    // True when the file's first bytes claim a workbook (a compound file or a zip package),
    // whether or not it can be read. A text file merely named .xls is no workbook.
    static bool LooksLikeWorkbook(const QString& path);

private:
    QString m_path;
    Format m_format = Format::None;
    QStringList m_sheets;
};

// The filter of every dialog that opens a workbook: first one entry that shows .xls, .xlsx and
// .ods together, then the two traditional entries.
QString SpreadsheetFileFilter();
