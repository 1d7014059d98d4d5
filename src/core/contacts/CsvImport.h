#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class Clock;

// One column of a CSV file mapped to a column of the target table, as a row of tCSV says.
struct CsvFieldMap {
    QString FieldName;
    QString csvName;
    QString DefaultValue;
    QString TableName;
    QString GetTable;
    QString TheID;
    QString TheField;
    int column = 0; // the file column it comes from, counting from 0
    int TypeID = 0;
    int FieldType = 0;
    int outID = 0;
};

struct CsvImportResult {
    bool ok = false;    // false: the import stopped before its end; error says why
    QString error;
    int stored = 0;     // records appended
    int discarded = 0;  // data rows that failed and were left out
    bool cancelled = false;
};

// Called after every data row with the rows handled and the data rows in all; returning false
// stops the import (what was appended is kept, as on any other stop).
using CsvImportProgress = std::function<bool(int done, int total)>;

// Appends one record to tableName per data row of the CSV file, through the mapping rows of tCSV
// whose csvName is a title of the file's first row and whose TableName is tableName. A row that
// fails (a mapped cell beyond the row's end, a conversion error, a failed insert) is left out
// and the import goes on; a value that cannot go into its column leaves that column empty. The
// import stops with an error for a file that cannot be read, a target table that does not
// exist, or a tCSV row that lacks a required value. Every value is bound as a parameter.
// The rows go in within one transaction of the caller's connection.
CsvImportResult ImportCsvFile(QSqlDatabase db, const QString& fileName, const QString& tableName,
                              const Clock& clock, const CsvImportProgress& progress = {});
