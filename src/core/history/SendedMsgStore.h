#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// One SendedMsg row: a request the gateway accepted.
struct SendedRecord {
    int Title = 0;           // the gateway's id of the request
    QString SendTime;        // "yyyy-mm-dd hh:nn:ss", when it was recorded
    QString MobileNumber;    // the request's number text
    QString Content;         // the text as sent, signature included
    int SendFlag = 0;        // count of numbers
    int AllCount = 1;        // parts of the text
};

// The statements over SendedMsg, in one place: a send records its accepted requests and asks
// about repeats here, and nothing else writes SendedMsg rows.
//
// A store keeps its statements prepared for as long as it lives, so a send run of many rows
// parses them once. It must be used on the thread that owns the connection.
class SendedMsgStore {
public:
    explicit SendedMsgStore(const QSqlDatabase& db);

    // Prepares the statements; false with the driver's message when the table cannot be used.
    bool Open(QString* error = nullptr);

    // How many rows already hold exactly these numbers with exactly this text (the repeat
    // check); -1 when the table could not be read, with the driver's message in error.
    int CountEarlier(const QString& numbers, const QString& content, QString* error = nullptr);

    // Appends one row; false with the driver's message when it could not be written. Outside a
    // transaction the row is committed on its own.
    bool Record(const SendedRecord& record, QString* error = nullptr);

    QSqlDatabase database() const { return m_db; }

    // The statement of CountEarlier: it finds its candidates through the index of the numbers'
    // head and compares both values exactly, as bound parameters (numbers, numbers, content).
    static const QString kRepeatQuery;

    // Texts go into SendedMsg as UTF-8 bytes cast to text, which is what SQLite stores them as:
    // bound as UTF-16 they would be converted again for every statement, and a row of a hundred
    // numbers is long. A text with broken surrogates stays a QString so nothing of it is lost.
    static QVariant SqlText(const QString& text);

private:
    QSqlDatabase m_db;
    QSqlQuery m_repeat;
    QSqlQuery m_record;
    bool m_open = false;
    // The last content bound to each statement: a run sends one text to many rows, and a
    // prepared query keeps its bound values from one execution to the next.
    QString m_repeatContent, m_recordContent;
    bool m_repeatBound = false, m_recordBound = false;
};
