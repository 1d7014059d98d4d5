#include "ui/app/MaintenanceActions.h"

#include "core/base/Dialogs.h"
#include "core/db/Maintenance.h"
#include "core/send/SendEngine.h"

#include <QDir>
#include <QCursor>
#include <QGuiApplication>

namespace {
const QString kCaption = QStringLiteral("Velmora");

// A send records every request as it goes; the file must not be copied, replaced or rewritten
// under it. True (with a message) when one is running.
bool RefusedDuringSend(Dialogs& dialogs, const QString& action)
{
    if (!SendEngine::AnyRunning())
        return false;
    dialogs.ShowWarn(QStringLiteral("正在发送短信，请等发送结束后再") + action + QStringLiteral("。"),
                     false, kCaption);
    return true;
}

// The hourglass while a whole database file is being rewritten.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

void BackupDatabase(Dialogs& dialogs, TDMData& data)
{
    Q_UNUSED(data); // the copy reads the file through a connection of its own
    if (RefusedDuringSend(dialogs, QStringLiteral("备份数据库")))
        return;
    const QString folder = dialogs.PickFolder(QStringLiteral("选择目录"));
    if (folder.isEmpty())
        return;
    QString target;
    QString error;
    bool ok;
    {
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
    if (RefusedDuringSend(dialogs, QStringLiteral("恢复数据库")))
        return;
    const QString folder = dialogs.PickFolder(QStringLiteral("选择目录"));
    if (folder.isEmpty())
        return;
    // The replaced database is kept beside the restored one, but the user decides first.
    if (dialogs.ShowWarn(QStringLiteral("恢复将覆盖现在的数据，确定吗?"), true, kCaption) != 1)
        return;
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
    if (RefusedDuringSend(dialogs, QStringLiteral("压缩数据库")))
        return;
    QString error;
    bool ok;
    {
        BusyCursor busy;
        ok = CompactMainDatabase(data, &error);
    }
    dialogs.ShowWarn(ok ? QStringLiteral("处理完毕!") : error, false, kCaption);
}
