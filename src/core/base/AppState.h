#pragma once

#include <QString>
#include <QStringList>

// The one process-wide record of the program: folders, account, chosen server, send settings,
// message limits, balance and branding. Read and written on the user-interface thread only;
// the notice reader gets copies of what it needs before it starts.
struct AppState {
    // Folders. appDir ends in a path separator and is the base of every file name.
    QString appDir;
    QString res2Dir;
    QString skinDir;
    QString dbFileName = QStringLiteral("Data.mdb");
    QString updaterExe = QStringLiteral("Update.exe");

    // Branding (string table 1003-1008, replaced by the gateway at login for resellers).
    QString fullTitle = QStringLiteral("Velmora");
    QString appTitle = QStringLiteral("Velmora");
    QString vendorPhone1;
    QString vendorPhone2;
    QString vendorMessenger1;
    QString vendorMessenger2;

    // Account.
    QString userId;
    QString enterpriseCode;
    QString password;

    // Chosen server.
    QString serverHost;
    QString serverPort;
    QString serverUrl;
    int serverKind = 0;

    // Never changed while the program runs.
    QString passwordKey = QStringLiteral("kestal");
    QString businessServicePath = QStringLiteral("/NOSmsPlatform/services/BusinessService");
    QString smsServicePath = QStringLiteral("/SMSInterfaceWS_ORA/smsService.ws");

    // Send settings of the chosen server.
    int batchSize = 1000;
    QChar numberSeparator = QLatin1Char(';');

    // Message limits.
    int maxMessageChars = 70;
    int singleMessageChars = 70;
    int partChars = 70;
    int maxPhsChars = 58;
    int maxTimelyDays = 0;

    QString defaultSign;
    int balance = 70;
    bool balanceStale = false;
    int rechargeLinkFlag = 0;
    QString rechargeUrl;

    int contactGroupId = 1;
    int phraseGroupId = 1;

    // Spreadsheet column names "A" .. "Z", "AA" .. "AZ", "BA" .. "BZ" used by the grid export.
    QStringList columnLetters = MakeColumnLetters();

    AppState();

private:
    static QStringList MakeColumnLetters();
};

// The process-wide instance.
AppState& TheAppState();
// Puts every field back to its start value (tests start each case from a fresh record).
void ResetAppState();
