#include "ui/app/AppLook.h"
#include "core/base/AppState.h"
#include "core/base/DataFolder.h"
#include "ui/app/MainWindowRegistry.h"
#include "ui/app/ProgramWindows.h"
#include "core/base/SingleInstance.h"
#include "ui/app/TfMain.h"
#include "ui/app/WebPane.h"
#include "ui/app/WidgetDialogs.h"
#include "core/db/TDMData.h"

#include <QApplication>
#include <QTimer>
#include <QLocale>

namespace {
// An error that escapes an event handler ends that handler and nothing else: it is dropped here
// without a message, and the program goes on.
class VelmoraApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            return false;
        }
    }
};
} // namespace

int main(int argc, char* argv[])
{
    // A second copy ends at once, without a window or a message.
    SingleInstance guard;
    if (!guard.Acquire())
        return 0;

    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The browser panes share the application's graphics context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebPane::PrepareProcess();
    VelmoraApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    ApplyAppLook(app);
    InstallQtTranslations(app);

    TheAppState().appDir = ResolveDataFolder(app.arguments(), QApplication::applicationDirPath());

    // Creation order: the data module first, then the main window, its start-up (login, the
    // databases and their schema changes, the notice reader), then every working window.
    TDMData data;
    TfMain mainWindow(&data);
    switch (mainWindow.Start()) {
    case TfMain::StartResult::Started:
        break;
    case TfMain::StartResult::LoginEnded:
        return 0;
    case TfMain::StartResult::DatabaseFailed:
    case TfMain::StartResult::SchemaFailed:
        return 1; // already shown to the user
    }
    AppDialogs().setParentWidget(&mainWindow);
    RegisterProgramWindows(AppWindowRegistry());
    mainWindow.CreateWorkingWindows(AppWindowRegistry());
    mainWindow.ShowFilled();
    QTimer::singleShot(0, &mainWindow, [&mainWindow] { mainWindow.ShowUnknownRequests(); });
    return app.exec();
}
