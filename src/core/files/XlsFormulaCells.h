#pragma once

// Internal to the .xls reader. FreeXL gives no value for a cell holding a formula, so every
// number or text a formula computes would be lost. The workbook stores the result of each
// formula as it was last calculated (FORMULA records, followed by a STRING record for a text
// result); these are read here straight from the BIFF8 records of the workbook stream.

#include <QString>
#include <QVector>

namespace workbook_detail {

struct FormulaCell {
    int row;
    int column;
    QString text; // as the cell shows it: numbers and dates in the program's formats
};

// The stored results of the formula cells of the worksheet named sheetName. A workbook that is
// not BIFF8 (Excel 97 and later), or whose stream cannot be read, gives false and a reason.
bool ReadXlsFormulaCells(const QString& path, const QString& sheetName, QVector<FormulaCell>* cells,
                         QString* error);

// Checks the sheet table of the workbook stream before FreeXL reads it: FreeXL trusts the record
// lengths and sheet name lengths it finds there and reads past its buffers on a damaged file.
// False with a reason for a file that is no BIFF5/BIFF8 workbook or whose table is damaged.
bool CheckXlsSheetRecords(const QString& path, QString* error);

} // namespace workbook_detail
