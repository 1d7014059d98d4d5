#pragma once

// Set-up shared by the test classes that run the gateway simulator for the program's HTTP code.

#include <QByteArray>
#include <QString>
#include <QStringList>

class GatewaySim;

namespace testsupport {

// Short HTTP limits: a dropped or refused request fails at once anyway, the limits only keep a
// test from hanging on a simulator that never answers.
void UseSimHttpLimits();
// Back to the program's own limits.
void ClearHttpLimits();

// Writes updater as Update.exe into folder and starts the simulator with it as the download of
// the online update; extraArgs are further simulator options. False when the file could not be
// written (a warning says so) or the simulator did not start (sim.errorString()).
bool StartSimWithUpdater(GatewaySim& sim, const QString& folder, const QByteArray& updater,
                         const QStringList& extraArgs = {});

// The simulator's demo account the send tests log in with.
inline const QString kDemoUser = QStringLiteral("demo");
inline const QString kDemoPassword = QStringLiteral("Velmora2026");

// Resets the simulator and opens the demo account on it with a balance of 100,000 and the
// signature sign. False when the simulator refused either.
bool ResetDemoAccount(GatewaySim& sim, const QString& sign);
// Puts the program in the state a login to the demo account on the simulator's HTTP API leaves
// it in: rows of 100 numbers split by ';', schedules up to 30 days ahead.
void ActAsLoggedIn(const GatewaySim& sim);
// Lets sends go out at any hour of the test run: the hours question has its own tests.
bool SendAtAnyHour();

} // namespace testsupport
