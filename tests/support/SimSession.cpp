/*
 * Prepares the program and the gateway simulator for tests of the HTTP code. It sets short or
 * default HTTP limits, starts the simulator with an updater file, resets the demo account, fills
 * the program state as a login would, and lifts the sending-hours check. ResetDemoAccount and
 * ActAsLoggedIn go together before a send test.
 */
#include "SimSession.h"

#include "GatewaySim.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/gateway/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

namespace testsupport {

void UseSimHttpLimits()
{
    HttpClient::SetTimeouts(3000, 8000, 3000);
}

void ClearHttpLimits()
{
    HttpClient::SetTimeouts(0, 0, 0);
}

bool StartSimWithUpdater(GatewaySim& sim, const QString& folder, const QByteArray& updater,
                         const QStringList& extraArgs)
{
    const QString updaterFile = QDir(folder).filePath(QStringLiteral("Update.exe"));
    QFile f(updaterFile);
    // A short write counts as a failure too, so the simulator never serves a truncated updater.
    if (!f.open(QIODevice::WriteOnly) || f.write(updater) != updater.size()) {
        qWarning("cannot write %s", qPrintable(updaterFile));
        return false;
    }
    f.close();
    return sim.start(QStringList{QStringLiteral("--updater"), updaterFile} + extraArgs);
}

bool ResetDemoAccount(GatewaySim& sim, const QString& sign)
{
    // setAccount runs only after a successful reset.
    return sim.reset() && sim.setAccount(kDemoUser, kDemoPassword, 100000, sign);
}

void ActAsLoggedIn(const GatewaySim& sim)
{
    AppState& app = TheAppState();
    app.userId = kDemoUser;
    app.enterpriseCode = kDemoUser;
    app.password = kDemoPassword;
    app.serverKind = 3;
    app.serverUrl = sim.baseUrl();
    app.batchSize = 100;
    app.numberSeparator = QLatin1Char(';');
    app.maxTimelyDays = 30;
}

bool SendAtAnyHour()
{
    return AppConfig().WriteBool(QStringLiteral("Sms"), QStringLiteral("SendHoursCheck"), false);
}

} // namespace testsupport
