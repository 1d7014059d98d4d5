#pragma once

// A main database of its own for history, phrase and statistics tests: the program's schema in
// a temporary folder under the main connection's name, with helpers that add SendedMsg rows.

#include "MainConnection.h"
#include "core/db/Schema.h"
#include "core/db/TDMData.h"
#include "core/history/SendedMsgStore.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace testsupport {

class HistoryDb {
public:
    HistoryDb()
    {
        QString error;
        QVERIFY(m_dir.isValid());
        QVERIFY2(OpenSqliteConnection(TDMData::MainConnectionName(),
                                      m_dir.filePath(QStringLiteral("Data.mdb")), &error),
                 qPrintable(error));
        QVERIFY2(CreateMainSchema(db(), &error), qPrintable(error));
    }
    ~HistoryDb()
    {
        testsupport::CloseMainConnection();
    }
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    static QSqlDatabase db() { return QSqlDatabase::database(TDMData::MainConnectionName()); }

    // One batch as a send run records it.
    static bool AddSended(const QString& sendTime, const QString& numbers, int sendFlag,
                          int allCount = 1, const QString& content = QStringLiteral("会员通知"),
                          int title = 1)
    {
        SendedMsgStore store(db());
        QString error;
        const bool ok = store.Record({title, sendTime, numbers, content, sendFlag, allCount},
                                     &error);
        if (!ok)
            qWarning("SendedMsg row not written: %s", qPrintable(error));
        return ok;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
