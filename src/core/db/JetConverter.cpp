#include "db/JetConverter.h"

#include <QFile>

bool IsJetFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.size() >= 19 && head.mid(4, 15) == QByteArray("Standard Jet DB")
        || head.mid(4, 16) == QByteArray("Standard ACE DB");
}

QString JetBackupName(const QString& path)
{
    return path + QStringLiteral(".jet.bak");
}

bool ConvertJetToSqlite(const QString& path, QString* error)
{
    Q_UNUSED(path);
    if (error)
        *error = QStringLiteral("conversion not available");
    return false;
}
