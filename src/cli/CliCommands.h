#pragma once

#include <QTextStream>

struct CliArguments;
class TerminalDialogs;

// Exit codes of velmora-cli.
enum CliExit {
    kExitAllSent = 0,     // every number was accepted (or the balance was read)
    kExitNotAllSent = 1,  // the run left numbers unsent: failures, balance, stop, a "no" answer
    kExitSetup = 2,       // command line, files, login or database: nothing was sent
};

// "send": reads the numbers and the text, logs in, opens the database, queues the numbers in
// batches and runs the send run, printing a progress line (standard error) and the messages
// and summary (standard output).
int RunSendCommand(const CliArguments& args, TerminalDialogs& dialogs, QTextStream& out,
                   QTextStream& err);

// "journal": lists the requests whose result is unknown (a run that ended before their answer
// was recorded), or marks the given ones (or all) as dealt with. Needs no login.
int RunJournalCommand(const CliArguments& args, QTextStream& out, QTextStream& err);

// "balance": logs in and prints the balance as the balance window shows it.
int RunBalanceCommand(const CliArguments& args, TerminalDialogs& dialogs, QTextStream& out,
                      QTextStream& err);

// "config SECTION KEY [VALUE]": prints the key's value, or writes VALUE (with --if-missing only
// when the file lacks the key). Scripts use it to prepare a data folder the way the program
// reads and writes config.ini.
int RunConfigCommand(const CliArguments& args, QTextStream& out, QTextStream& err);
