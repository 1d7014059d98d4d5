#pragma once

// Ends the program's main database connection a test opened, so the next test (or the folder's
// removal) finds no open handle on Data.mdb.

#include "core/db/TDMData.h"

#include <QSqlDatabase>

namespace testsupport {

inline void CloseMainConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(TDMData::MainConnectionName(), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(TDMData::MainConnectionName());
}

} // namespace testsupport
