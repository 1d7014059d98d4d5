#pragma once

#include <QString>
#include <QStringList>

// The simulator's command line.
struct SimOptions {
    int port = 0;                   // 0: a free port
    QString accountsFile;
    QStringList accounts;           // USER:PASSWORD:BALANCE
    QString recordFile;
    QString vendorVersion = QStringLiteral(VELMORA_SIM_VERSION);
    QString updaterFile;
    bool exitOnStdinEof = false;
};

// Returns false and a message (usage or error) when the arguments cannot be used.
bool ParseSimOptions(const QStringList& arguments, SimOptions* options, QString* message);
