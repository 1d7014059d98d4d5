#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// One number of the stop list ("退订/黑名单").
struct StopListEntry {
    QString Mobile;
    QString Reason;   // why it is there ("退订", "投诉", ...); may be empty
    QString AddedAt;  // "yyyy-MM-dd hh:mm:ss"
};

// The statements over StopList: numbers that are never sent to. The numbers come in already
// checked and normalised (see core/send/StopList.h), so the store keeps them as they are given.
// Every change runs in one transaction: a failure leaves the list as it was.
class StopListStore {
public:
    explicit StopListStore(const QSqlDatabase& db);

    // Adds the numbers not on the list yet; a number already there keeps its reason and date.
    // Returns how many were new, or -1 (with the driver's message) when nothing was added.
    int Add(const QStringList& numbers, const QString& reason, const QDateTime& at,
            QString* error = nullptr);
    // Removes the numbers; returns how many were on the list, or -1 on failure.
    int Remove(const QStringList& numbers, QString* error = nullptr);

    // Count of numbers on the list; -1 when the table cannot be read.
    qint64 Count(QString* error = nullptr) const;
    // Entries whose number or reason contains the text (every entry for an empty text), by
    // number, at most `limit` of them. False with the driver's message on failure.
    bool Search(const QString& text, int limit, QVector<StopListEntry>* entries,
                QString* error = nullptr) const;
    // Calls `each` for every number on the list, in no particular order; the view is valid
    // during the call only. The send filter loads itself this way before every send, so a list
    // of a million numbers is read straight from SQLite without a QString per row.
    bool ForEachNumber(const std::function<void(QStringView)>& each,
                       QString* error = nullptr) const;
    // Writes the whole list as a text file (GBK): one entry a line, the number, and a tab and
    // the reason when there is one, so the file can be imported again.
    bool Export(const QString& path, QString* error = nullptr) const;

    QSqlDatabase database() const { return m_db; }

    static QString TimeText(const QDateTime& at);

private:
    QSqlDatabase m_db;
};
