/*
 * Parses the command line into SimOptions, checking only two things: that the port is in range and
 * that each --account entry has the right shape. File paths are stored unchecked. Help, stray
 * positional arguments and parse errors all return false with the text to print.
 */
#include "SimOptions.h"

#include <QCommandLineParser>

bool ParseSimOptions(const QStringList& arguments, SimOptions* options, QString* message)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loopback SMS gateway for Velmora's tests and demo. Prints \"port N\" first."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: a free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption accounts(QStringLiteral("accounts"),
                                      QStringLiteral("INI-like file of accounts."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("Adds an account (repeatable)."),
                                     QStringLiteral("USER:PASSWORD:BALANCE"));
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Appends every request as a JSON line."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption version(QStringLiteral("vendor-version"),
                                     QStringLiteral("Text of ver.txt."), QStringLiteral("TEXT"));
    const QCommandLineOption updater(QStringLiteral("updater"),
                                     QStringLiteral("File served as the updater download."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption stdinEof(QStringLiteral("exit-on-stdin-eof"),
                                      QStringLiteral("Exit when standard input closes."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    parser.addOptions({port, accounts, account, record, version, updater, stdinEof, help});

    // A parse error gives its text followed by the usage as one message.
    if (!parser.parse(arguments)) {
        *message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
        return false;
    }
    if (parser.isSet(help) || !parser.positionalArguments().isEmpty()) {
        *message = parser.helpText();
        return false;
    }
    bool ok = false;
    // The default "0" parses as a number, so leaving out --port asks for a free port.
    options->port = parser.value(port).toInt(&ok);
    if (!ok || options->port < 0 || options->port > 65535) {
        *message = QStringLiteral("--port needs a number from 0 to 65535");
        return false;
    }
    options->accountsFile = parser.value(accounts);
    options->accounts = parser.values(account);
    for (const QString& item : options->accounts) {
        // The first and last colons split the entry, so a password may hold colons: "a:b:c:5"
        // gives user "a", password "b:c" and balance 5.
        const int first = item.indexOf(QLatin1Char(':'));
        const int last = item.lastIndexOf(QLatin1Char(':'));
        bool numeric = false;
        item.mid(last + 1).toLongLong(&numeric);
        // Refused are an empty user (first colon at 0), no colon (-1), a single colon (first
        // equals last) and a balance that is not a whole number. An empty password passes.
        if (first <= 0 || first == last || !numeric) {
            *message = QStringLiteral("--account needs USER:PASSWORD:BALANCE, got %1").arg(item);
            return false;
        }
    }
    options->recordFile = parser.value(record);
    // The built-in version stays unless the option is given; an explicitly empty text replaces it.
    if (parser.isSet(version))
        options->vendorVersion = parser.value(version);
    options->updaterFile = parser.value(updater);
    options->exitOnStdinEof = parser.isSet(stdinEof);
    return true;
}
