#pragma once

// A main database of a test's own: a fresh SQLite file under a connection name of its own, with
// the program's tables and the start-up schema changes applied.

#include "core/db/Schema.h"
#include "core/db/TDMData.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

namespace testsupport {

class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& connection = QStringLiteral("scratch"))
        : m_name(connection)
    {
        QString error;
        m_ok = m_dir.isValid()
            && OpenSqliteConnection(m_name, m_dir.filePath(QStringLiteral("Data.mdb")), &error)
            && CreateMainSchema(db(), &error) && ApplySchemaChanges(db(), &error);
        m_error = error;
    }
    ~ScratchDatabase()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool isValid() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_error;
    bool m_ok = false;
};

} // namespace testsupport
