#include "core/app/MainWindowRules.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/Dialogs.h"
#include "core/base/FileVersion.h"

#include <QUrl>

QString DemoUserName()
{
    return QStringLiteral("demo4411demo");
}

QString MainHeadTitle(const QString& applicationTitle)
{
    return applicationTitle + QStringLiteral(" V") + BuildFileVersion().text;
}

int NoticePanelWidth(int topStripWidth)
{
    // w/3 + w/25 = 28w/75, worked in integers so that no floating-point error can move a value
    // across a rounding boundary: round(x) = floor((2x + 1) / 2) = floor((56w + 75) / 150).
    // 28w/75 is never exactly a half, so "halves to even" never has to decide anything.
    if (topStripWidth <= 0)
        return 0;
    const long long w = topStripWidth;
    return static_cast<int>((56 * w + 75) / 150);
}

QRect GeometryAfterMaximiseToggle(const QRect& current, const QRect& workArea)
{
    if (current != workArea)
        return workArea;
    QRect restored = current;
    restored.setWidth(kMainRestoredWidth);
    return restored;
}

bool ExitConfirmed(Dialogs& dialogs, bool skipExitConfirm)
{
    if (skipExitConfirm)
        return true;
    return dialogs.ShowWarn(QStringLiteral("确定要退出吗?"), true, QStringLiteral("Velmora")) == 1;
}

bool SaveContactGroupOnExit()
{
    return AppConfig().WriteInteger(QStringLiteral("Sms"), QStringLiteral("EmpCatID"),
                                    TheAppState().contactGroupId);
}

QString StatisticsPageAddress(const QString& webBase, const QString& userId, int serverKind)
{
    return webBase + QStringLiteral("tongji.htm?UserCode=")
        + QString::fromLatin1(QUrl::toPercentEncoding(userId)) + QStringLiteral("&TypeID=")
        + QString::number(serverKind);
}

bool ExitDuringSendConfirmed(Dialogs& dialogs)
{
    return dialogs.ShowWarn(QStringLiteral("正在发送短信，确定要停止发送并退出吗?"), true,
                            QStringLiteral("Velmora"))
        == 1;
}
