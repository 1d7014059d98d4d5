#pragma once

// Ends the program's main database connection a test opened, so the next test (or the folder's
// removal) finds no open handle on Data.mdb.

#include "core/db/TDMData.h"

namespace testsupport {

inline void CloseMainConnection()
{
    CloseDatabaseConnection(TDMData::MainConnectionName());
}

} // namespace testsupport
