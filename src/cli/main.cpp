// velmora-cli: the send run and the balance query of Velmora without windows, for scripted and
// scheduled bulk sends. See CliArguments.h for the command line and CliCommands.h for the exit
// codes.

#include "CliArguments.h"
#include "CliCommands.h"
#include "StopListCommands.h"
#include "TerminalDialogs.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/DataFolder.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cli"));

    QTextStream out(stdout);
    QTextStream err(stderr);

    if (IsStopListCommand(app.arguments()))
        return RunStopListCommand(app.arguments(), out, err);

    CliArguments args;
    QString error;
    if (!ParseCliArguments(app.arguments(), &args, &error)) {
        err << error << Qt::endl << Qt::endl << CliUsage();
        return kExitSetup;
    }
    if (args.help) {
        out << CliUsage() << StopListUsage();
        return kExitAllSent;
    }

    // The same data folder as the program: --data-dir, else VELMORA_HOME, else beside the
    // executable.
    TheAppState().appDir =
        ResolveDataFolder(app.arguments(), QCoreApplication::applicationDirPath());

    if (args.command == QLatin1String("config"))
        return RunConfigCommand(args, out, err);
    if (args.command == QLatin1String("journal"))
        return RunJournalCommand(args, out, err);

    TerminalDialogs dialogs(args.yes, StdinIsTerminal());
    if (args.command == QLatin1String("balance"))
        return RunBalanceCommand(args, dialogs, out, err);
    return RunSendCommand(args, dialogs, out, err);
}
