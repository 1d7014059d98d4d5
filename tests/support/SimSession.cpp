#include "SimSession.h"

#include "GatewaySim.h"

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
    if (!f.open(QIODevice::WriteOnly) || f.write(updater) != updater.size()) {
        qWarning("cannot write %s", qPrintable(updaterFile));
        return false;
    }
    f.close();
    return sim.start(QStringList{QStringLiteral("--updater"), updaterFile} + extraArgs);
}

} // namespace testsupport
