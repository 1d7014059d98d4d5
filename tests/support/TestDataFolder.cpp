/*
 * Sets up a test's own program data. This includes a tiny SQLite number-segment database, a
 * temporary folder that becomes the program's appDir, and the vendor URL entries of its
 * config.ini.
 */
#include "TestDataFolder.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/db/Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QtDebug>

namespace testsupport {

bool MakeSegmentDatabase(const QString& file)
{
    const QString connection = QStringLiteral("seedSegments");
    bool ok = false;
    {
        // A connection of its own keeps the seed database apart from the program's default
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        // Short-circuit: a failed open or CREATE skips the later statements, and ok stays false.
        ok = db.open()
            && ExecSql(db, QStringLiteral(
                   "CREATE TABLE vinfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, HB INTEGER, "
                   "HE INTEGER, Sec VARCHAR(10), city VARCHAR(10), Quhao INTEGER, "
                   "Type VARCHAR(50), theDate DATETIME, city_county VARCHAR(255), "
                   "province VARCHAR(255), zip VARCHAR(255), post VARCHAR(255))"))
            && ExecSql(db, QString::fromUtf8(
                   "INSERT INTO vinfo (HB, HE, Sec, city, Quhao, Type, zip, post) VALUES "
                   "(1380013, 1380014, '北京', '北京', 10, '中国移动', '010', '100000'), "
                   "(1390000, 1390999, '广东', '深圳', 755, '中国移动', '0755', '518000')"));
        if (!ok)
            qWarning("cannot write the segment database %s: %s", qPrintable(file),
                     qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

TestDataFolder::TestDataFolder()
{
    // The reset comes first, so nothing from an earlier test survives into the state that points
    // at this folder.
    ResetAppState();
    TheAppState().appDir = path();
}

bool TestDataFolder::setVendorUrls(const QString& base) const
{
    ConfigIni config(filePath(QStringLiteral("config.ini")));
    return config.WriteString(QStringLiteral("SysInfo"), QStringLiteral("VendorServiceUrl"), base)
        && config.WriteString(QStringLiteral("SysInfo"), QStringLiteral("VendorWebUrl"), base);
}

} // namespace testsupport
