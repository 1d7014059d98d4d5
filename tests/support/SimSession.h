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

} // namespace testsupport
