/*
 * Picks the data folder from three sources in order. The first is the first --data-dir option
 * after the program name, in spaced or '=' form. Then comes VELMORA_HOME, then the executable's
 * folder. A relative result is made absolute against the current directory. A final --data-dir
 * with no value is ignored.
 */
#include "core/base/DataFolder.h"

#include <QDir>

QString ResolveDataFolder(const QStringList& arguments, const QString& executableDir)
{
    QString dir;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size()) {
            dir = arguments.at(i + 1);
            break;
        }
        if (a.startsWith(QLatin1String("--data-dir="))) {
            // sizeof counts the terminating zero, hence the minus one.
            dir = a.mid(int(sizeof("--data-dir=")) - 1);
            break;
        }
    }
    if (dir.isEmpty())
        dir = qEnvironmentVariable("VELMORA_HOME");
    if (dir.isEmpty())
        dir = executableDir;
    dir = QDir(dir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
