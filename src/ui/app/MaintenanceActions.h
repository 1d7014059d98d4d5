#pragma once

class Dialogs;
class TDMData;

// The three maintenance entries of the main window ("数据备份", "数据恢复", "压缩数据库"). Each asks
// through the given dialogs (the folder picker, the messages with caption "Velmora") and works on
// the data module's main database. A failure shows why and leaves the database as it was.

// Picks a folder; writes the backup there; "备份成功:" + the file written.
void BackupDatabase(Dialogs& dialogs, TDMData& data);

// Picks a folder; restores its copy of the database; "恢复成功:" + the file read.
void RestoreDatabase(Dialogs& dialogs, TDMData& data);

// Compacts the main database under the hourglass cursor; "处理完毕!" only when it worked.
void CompactDatabaseFile(Dialogs& dialogs, TDMData& data);
