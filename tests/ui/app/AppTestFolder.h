#pragma once

#include "app/AppState.h"
#include "app/ConfigIni.h"
#include "db/Schema.h"
#include "db/TDMData.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A data folder of its own for each test case (appDir points at it), with a small number-segment
// database, so that opening the databases never has to build the full one.
class AppTestFolder {
public:
    AppTestFolder()
    {
        ResetAppState();
        TheAppState().appDir = path();
        MakeSegmentDatabase(path() + QStringLiteral("myid.dll"));
        // The notice reader that starts with the main window asks a closed local port, never
        // the vendor's hosts.
        ConfigIni(path() + QStringLiteral("config.ini"))
            .WriteString(QStringLiteral("SysInfo"), QStringLiteral("VendorServiceUrl"),
                         QStringLiteral("http://127.0.0.1:9/"));
        ConfigIni(path() + QStringLiteral("config.ini"))
            .WriteString(QStringLiteral("SysInfo"), QStringLiteral("VendorWebUrl"),
                         QStringLiteral("http://127.0.0.1:9/"));
    }

    QString path() const { return m_dir.path() + QLatin1Char('/'); }

    // Two segment ranges: 1380013-1380014 (Beijing) and 1390000-1390999 (Shenzhen).
    static void MakeSegmentDatabase(const QString& file)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("seedSegments"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QVERIFY(ExecSql(db, QStringLiteral(
                "CREATE TABLE vinfo (ID INTEGER PRIMARY KEY AUTOINCREMENT, HB INTEGER, "
                "HE INTEGER, Sec VARCHAR(10), city VARCHAR(10), Quhao INTEGER, Type VARCHAR(50), "
                "theDate DATETIME, city_county VARCHAR(255), province VARCHAR(255), "
                "zip VARCHAR(255), post VARCHAR(255))")));
            QVERIFY(ExecSql(db, QString::fromUtf8(
                "INSERT INTO vinfo (HB, HE, Sec, city, Quhao, Type, zip, post) VALUES "
                "(1380013, 1380014, '北京', '北京', 10, '中国移动', '010', '100000'), "
                "(1390000, 1390999, '广东', '深圳', 755, '中国移动', '0755', '518000')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seedSegments"));
    }

private:
    QTemporaryDir m_dir;
};
