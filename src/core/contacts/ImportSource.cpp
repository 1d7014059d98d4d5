/*
 * Reads import rows from a spreadsheet workbook or from another database, and returns each
 * worksheet or table as a SourceTable held whole in memory. ImportSource keeps one source open at
 * a time. Each Open call closes the previous source first. Close releases the named connection,
 * the sheet reader, the Access reader and the table list together. Database sources get a
 * connection of their own, and an Access file is opened with the SQLite driver at the path its
 * reader gives.
 */
#include "core/contacts/ImportSource.h"

#include "core/db/TDMData.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

SourceTable::SourceTable(SheetTable sheet)
    : m_columns(sheet.columnNames), m_fromSheet(true), m_sheet(std::move(sheet))
{
}

SourceTable::SourceTable(QStringList columns, QVector<QVariantList> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows))
{
}

int SourceTable::rowCount() const
{
    // Sheet rows are counted by the SheetTable; database rows are counted by the stored vector.
    return m_fromSheet ? m_sheet.rowCount() : int(m_rows.size());
}

QVariant SourceTable::value(int row, int column) const
{
    if (m_fromSheet) {
        const QString v = m_sheet.value(row, column);
        // An empty sheet cell comes back as a null QString and becomes a null QVariant, so value()
        // and text() agree on "no value".
        return v.isNull() ? QVariant() : QVariant(v);
    }
    // A row shorter than the column list, or a position outside, gives a null QVariant instead of
    // reaching at() out of range.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return QVariant();
    return m_rows.at(row).at(column);
}

QString SourceTable::text(int row, int column) const
{
    if (m_fromSheet)
        return m_sheet.value(row, column);
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

ImportSource::ImportSource() = default;

ImportSource::~ImportSource()
{
    Close();
}

void ImportSource::Close()
{
    if (!m_connection.isEmpty()) {
        // Clearing the name makes a second Close, such as the destructor's after an explicit one,
        // skip the connection.
        CloseDatabaseConnection(m_connection);
        m_connection.clear();
    }
    m_sheets.Close();
    m_access.Close();
    m_tables.clear();
    m_kind = Kind::None;
}

bool ImportSource::OpenSpreadsheet(const QString& path, QString* error)
{
    // Closing first means a failed open leaves the source at Kind::None with no tables.
    Close();
    if (!m_sheets.Open(path, error))
        return false;
    m_kind = Kind::Spreadsheet;
    m_tables = m_sheets.SheetNames();
    return true;
}

ImportSource::Kind ImportSource::FileKind(const QString& path)
{
    if (IsAccessFile(path))
        return Kind::AccessFile;
    QFile f(path);
    // The 16 bytes include the header's trailing zero. A file that cannot be opened or is shorter
    // than 16 bytes gives None.
    if (f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16))
        return Kind::SqliteFile;
    return Kind::None;
}

bool ImportSource::OpenConnection(const QString& driver, const QString& name,
                                  const QString& options, QString* error)
{
    // A fresh UUID in the name keeps this connection apart from any other connection of the
    // program.
    m_connection = QStringLiteral("import-source-") + QUuid::createUuid().toString();
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connection);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("数据库驱动 %1 不可用").arg(driver);
        return false;
    }
    db.setDatabaseName(name);
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = QStringLiteral("无法打开数据源: %1").arg(db.lastError().text());
        return false;
    }
    // The Access case later replaces this list with the Access reader's table names.
    m_tables = db.tables(QSql::Tables);
    return true;
}

bool ImportSource::OpenDatabase(Kind kind, const QString& text, QString* error)
{
    Close();
    bool ok = false;
    switch (kind) {
    case Kind::Odbc:
        if (text.trimmed().isEmpty()) {
            if (error)
                *error = QStringLiteral("请输入连接字符串");
            return false;
        }
        ok = OpenConnection(QStringLiteral("QODBC"), text, QString(), error);
        break;
    case Kind::SqliteFile:
        // The header is checked first, so a file that is not SQLite is refused with a message
        // naming it.
        if (FileKind(text) != Kind::SqliteFile) {
            if (error)
                *error = QStringLiteral("%1 不是 SQLite 数据库文件").arg(text);
            return false;
        }
        ok = OpenConnection(QStringLiteral("QSQLITE"), text,
                            QStringLiteral("QSQLITE_OPEN_READONLY"), error);
        break;
    case Kind::AccessFile: {
        QString why;
        if (!m_access.Open(text, &why)) {
            if (error)
                *error = QStringLiteral("无法读取 Access 数据库: %1").arg(why);
            return false;
        }
        ok = OpenConnection(QStringLiteral("QSQLITE"), m_access.CopyPath(),
                            QStringLiteral("QSQLITE_OPEN_READONLY"), error);
        if (ok)
            m_tables = m_access.TableNames();
        break;
    }
    default:
        break;
    }
    // This also removes a connection that was added but failed to open.
    if (!ok) {
        Close();
        return false;
    }
    m_kind = kind;
    return true;
}

QStringList ImportSource::TableNames() const
{
    return m_tables;
}

bool ImportSource::ReadTable(const QString& name, SourceTable* table, QString* error) const
{
    if (m_kind == Kind::Spreadsheet) {
        SheetTable sheet;
        if (!m_sheets.ReadSheet(name, &sheet, error))
            return false;
        *table = SourceTable(std::move(sheet));
        return true;
    }
    // Only listed names reach the query, and the name is still quoted as an identifier.
    if (m_connection.isEmpty() || !m_tables.contains(name)) {
        if (error)
            *error = QStringLiteral("数据源中没有表 %1").arg(name);
        return false;
    }
    // Passing false takes the connection as it is without reopening it.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from ")
                + db.driver()->escapeIdentifier(name, QSqlDriver::TableName))) {
        if (error)
            *error = QStringLiteral("无法读取表 %1: %2").arg(name, q.lastError().text());
        return false;
    }
    QStringList columns;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    QVector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    // An error while fetching is seen only after the loop, and the rows read so far are dropped.
    if (q.lastError().isValid()) {
        if (error)
            *error = QStringLiteral("无法读取表 %1: %2").arg(name, q.lastError().text());
        return false;
    }
    *table = SourceTable(std::move(columns), std::move(rows));
    return true;
}
