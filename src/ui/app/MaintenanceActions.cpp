/*
 * Runs the three database maintenance actions of the main window. Each one asks through Dialogs
 * for a folder or a confirmation, calls the core maintenance routine while the wait cursor shows,
 * then reports success or the returned error text in a message box. BusyCursor ties the override
 * cursor to a scope, so the cursor is restored before any message appears.
 */
#include "ui/app/MaintenanceActions.h"

#include "core/base/Dialogs.h"
#include "core/db/Maintenance.h"

#include <QDir>
#include <QCursor>
#include <QGuiApplication>

namespace {
const QString kCaption = QStringLiteral("Velmora");

// The hourglass while a whole database file is being rewritten.
class BusyCursor {
public:
    // Qt stacks override cursors, so each construction is paired with exactly one restore in the
    // destructor.
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

void BackupDatabase(Dialogs& dialogs, TDMData& data)
{
    Q_UNUSED(data); // the copy reads the file through a connection of its own
    // An empty result from the picker ends the action with no message.
    const QString folder = dialogs.PickFolder(QStringLiteral("选择目录"));
    if (folder.isEmpty())
        return;
    QString target;
    QString error;
    bool ok;
    {
        // The inner block ends the wait cursor before the result message is shown.
        BusyCursor busy;
        ok = BackupMainDatabase(folder, &target, &error);
    }
    if (ok)
        dialogs.ShowWarn(QStringLiteral("备份成功:") + QDir::toNativeSeparators(target), false,
                         kCaption);
    else
        dialogs.ShowWarn(QStringLiteral("备份失败:") + error, false, kCaption);
}

void RestoreDatabase(Dialogs& dialogs, TDMData& data)
{
    const QString folder = dialogs.PickFolder(QStringLiteral("选择目录"));
    if (folder.isEmpty())
        return;
    // The replaced database is kept beside the restored one, but the user decides first.
    if (dialogs.ShowWarn(QStringLiteral("恢复将覆盖现在的数据，确定吗?"), true, kCaption) != 1)
        return;
    // Reaching here means ShowWarn returned 1 for the confirmation; any other answer has already
    // returned without calling the restore.
    QString source;
    QString error;
    bool ok;
    {
        BusyCursor busy;
        ok = RestoreMainDatabase(data, folder, &source, &error);
    }
    if (ok)
        dialogs.ShowWarn(QStringLiteral("恢复成功:") + QDir::toNativeSeparators(source), false,
                         kCaption);
    else
        dialogs.ShowWarn(QStringLiteral("恢复失败:") + error, false, kCaption);
}

void CompactDatabaseFile(Dialogs& dialogs, TDMData& data)
{
    QString error;
    bool ok;
    {
        BusyCursor busy;
        ok = CompactMainDatabase(data, &error);
    }
    // On failure the message is the error text alone, with no prefix.
    dialogs.ShowWarn(ok ? QStringLiteral("处理完毕!") : error, false, kCaption);
}
