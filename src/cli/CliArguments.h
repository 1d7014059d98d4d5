#pragma once

#include <QString>
#include <QStringList>

// The command line of velmora-cli:
//   velmora-cli send --numbers FILE... [--text TEXT | --text-file F] [--at "yyyy-mm-dd hh:nn:ss"]
//                    [--yes] [--resend]
//   velmora-cli journal [--resolve ID... | --resolve-all]
//   velmora-cli balance
//   velmora-cli config SECTION KEY [VALUE] [--if-missing]
// with, for all, [--data-dir DIR] [--user NAME --password PASSWORD]. Options may stand before
// or after the command and may be written "--name value" or "--name=value".
struct CliArguments {
    QString command;           // "send", "journal", "balance", "config", or empty
    QStringList words;         // config: SECTION KEY [VALUE]
    bool ifMissing = false;    // config --if-missing: write only a key the file lacks
    QString user;              // --user; null when not given
    QString password;          // --password; null when not given
    QStringList numberFiles;   // --numbers FILE... (every following word up to the next option)
    QString text;              // --text; null when not given
    QString textFile;          // --text-file
    QString at;                // --at; empty for an immediate send
    bool yes = false;          // --yes: every question but the repeat question is answered OK
    bool resend = false;       // --resend: repeated rows are sent again without asking
    QStringList resolveIds;    // journal --resolve ID...
    bool resolveAll = false;   // journal --resolve-all
    bool help = false;         // --help / -h
};

// Fills *out from the arguments (the program name first). False with a message for the user
// when they do not form a command line of the program.
bool ParseCliArguments(const QStringList& arguments, CliArguments* out, QString* error);

// The text --help prints.
QString CliUsage();
