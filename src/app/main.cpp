#include "app/AppState.h"
#include "app/DataFolder.h"
#include "app/SingleInstance.h"
#include "app/TfMain.h"
#include "app/WidgetDialogs.h"
#include "db/TDMData.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    // A second copy ends at once, without a window or a message.
    SingleInstance guard;
    if (!guard.Acquire())
        return 0;

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));

    TheAppState().appDir = ResolveDataFolder(app.arguments(), QApplication::applicationDirPath());

    // Creation order: the data module first, then the main window (which opens the databases).
    TDMData data;
    TfMain mainWindow(&data);
    AppDialogs().setParentWidget(&mainWindow);
    mainWindow.show();
    return app.exec();
}
