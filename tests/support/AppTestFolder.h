#pragma once

#include "TestDataFolder.h"

// Kept for the tests that include this header for them.
#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A data folder of its own for each test case (appDir points at it), with a small number-segment
// database, so that opening the databases never has to build the full one.
class AppTestFolder : public testsupport::TestDataFolder {
public:
    AppTestFolder()
    {
        QVERIFY(addSegmentDatabase());
        // The notice reader that starts with the main window asks a closed local port, never
        // the vendor's hosts.
        QVERIFY(setVendorUrls(QStringLiteral("http://127.0.0.1:9/")));
    }
};
