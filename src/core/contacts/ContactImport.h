#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>

class SourceTable;

// The 20 contact columns the import window maps source columns to, with their labels, in the
// order of the window's mapping lists.
struct ContactImportColumn {
    const char* label;
    const char* column;
};
constexpr int kContactImportColumnCount = 20;
extern const std::array<ContactImportColumn, kContactImportColumnCount> kContactImportColumns;
// The one column that is read as a whole number.
constexpr const char* kScoreColumn = "Score";

// Called after each row with the rows handled and the rows in all; false stops the import.
using ContactImportProgress = std::function<bool(int done, int total)>;

struct MappedImportOptions {
    int catId = 0;
    // For each of kContactImportColumns, the source column feeding it, or -1.
    std::array<int, kContactImportColumnCount> sourceColumn;
    // Leave out a row whose mobile number is already in the book or earlier in this import.
    bool filterDuplicates = false;
    MappedImportOptions() { sourceColumn.fill(-1); }
};

struct MappedImportResult {
    bool ok = false; // false: nothing was imported; error says why (or cancelled)
    bool cancelled = false;
    QString error;
    int stored = 0;
    int failed = 0;     // rows that could not be stored (a "积分" that is no whole number, ...)
    int duplicates = 0; // rows left out as repeated mobile numbers
};

// Appends one contact per source row into the group catId. A row that fails is left out and
// the import goes on; the whole import is one transaction (a savepoint per row), so a stop or a
// failure of the database leaves the book as it was.
MappedImportResult ImportMappedRows(QSqlDatabase db, const SourceTable& source,
                                    const MappedImportOptions& options,
                                    const ContactImportProgress& progress = {});

// The groups and contacts of an earlier installation's database, read whole before anything of
// the book is touched.
struct OldContactData {
    struct Group {
        QVariant catId;
        QString name;
        QVariant parentId;
    };
    QVector<Group> groups;
    QStringList contactColumns;           // the columns the old ContactInfo has
    QVector<QVariantList> contacts;       // values in contactColumns order
};

// Reads ContactCat and ContactInfo of an Access file of an earlier installation or of one of
// our own SQLite databases. False with a message for the user when the file cannot be read or
// does not hold the contact tables.
bool ReadOldContactData(const QString& path, OldContactData* data, QString* error);

struct OldDataImportResult {
    bool ok = false;
    QString error;
    int groups = 0;
    int contacts = 0;
    int failed = 0;
};

// The three passes: every old group copied under the root group, the tree rebuilt by group names,
// every contact copied into the group of its old group's name (the root group when there is
// none). With clearFirst the current groups (but the root) and contacts go first. All of it is
// one transaction: when the database fails, nothing is deleted and nothing added.
OldDataImportResult ImportOldContactData(QSqlDatabase db, const OldContactData& data,
                                         bool clearFirst,
                                         const ContactImportProgress& progress = {});

class Dialogs;

// "导入旧版数据": asks for the old file, reads it whole, asks whether to clear the book
// ("是否清空所有数据的客户再导入吗?"), imports, and closes with "处理完成!" (also when no file was
// chosen). A file that cannot be read, or a failing import, is reported instead and leaves every
// contact and group as it was. Returns true when data was imported.
bool RunOldDataImport(QSqlDatabase db, Dialogs& dialogs,
                      const ContactImportProgress& progress = {});
