#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The CSV reader of the contact import: splits a text into rows of fields. It reads the files
// that the contact book writes and that users bring from other tools, with the rules it has
// always had, odd ones included, because files in the field were made to work with them:
//  - the count of double quotes runs from the start of the text and is never reset, and a
//    character is inside quotes while that count is odd;
//  - a field whose first character is a double quote loses its first and its last character,
//    whatever the last one is; then every "" becomes ".
// A line break inside quotes stays in the field as CR LF; an unbalanced quote makes the rest of
// the text one field.
class TCSVFile {
public:
    // Reads a file (GBK, or UTF-8 when it says so or is valid UTF-8), brings every line break to
    // CR LF, ends the text with one, and parses it. False with a message when the file cannot be
    // read; the rows are then empty.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    // Drops all rows, then parses the text.
    void LoadFromText(const QString& text);

    // Fields of the first row; 0 without rows.
    int ColCount() const;
    // Rows, the title row included.
    int RowCount() const { return int(m_rows.size()); }
    // True when the row has a field at that column.
    bool HasCell(int column, int row) const;
    // The field text; both count from 0. Ask HasCell first: a missing field reads as empty.
    QString Cells(int column, int row) const;
    const QStringList& Row(int row) const { return m_rows.at(row); }
    void Clear() { m_rows.clear(); }

    // The text LoadFromFile parses for the decoded contents of a file: lines split at CR LF, CR
    // or LF and joined with CR LF after every line.
    static QString JoinLines(const QString& text);

private:
    QVector<QStringList> m_rows;
};
