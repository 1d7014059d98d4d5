#pragma once

#include <QString>
#include <QStringList>

// The folder that holds config.ini and the databases (AppState::appDir): the executable's folder,
// unless "--data-dir DIR" on the command line or the environment variable VELMORA_HOME names
// another. The result ends in a path separator.
QString ResolveDataFolder(const QStringList& arguments, const QString& executableDir);
