#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One SendedMsg row as the history lists it, with the messages it cost (AllSum).
struct SendedRow {
    qint64 ID = 0;
    qint64 Title = 0;
    QString SendTime;
    QString MobileNumber;
    QString Content;
    int AllCount = 1;
    int SendFlag = 0;
    qint64 AllSum = 0; // SendFlag x AllCount
};

// Whole days from `from` through `to`. SendTime is text "yyyy-mm-dd hh:nn:ss", so the range is
// the text range [from, day after to): the SendTime index serves it, and the day after the last
// one is not part of it.
struct SendDateRange {
    QDate from;
    QDate to;
    QString lowerBound() const;     // "yyyy-mm-dd" of from
    QString upperExclusive() const; // "yyyy-mm-dd" of the day after to
};

// The sent-message history in pages of 30. The whole list is never read, and not even counted
// unless a page is asked for by its number: a page is read when it is shown, the page next to
// the one shown from that page's first or last row on, any other page by its position from the
// nearer end of the list. Paging costs the same on the first page of a million rows as on the
// last.
//
// The unfiltered list is newest first; a date-range list keeps the order the rows were
// recorded in.
class SendedMsgPages {
public:
    static constexpr int kPageSize = 30;

    explicit SendedMsgPages(const QSqlDatabase& db);

    // Chooses the list (every row, or the rows of the range) and shows its page 1.
    bool Load(const std::optional<SendDateRange>& range, QString* error = nullptr);

    // Rows of the list and pages of 30 (rounded up), counted once per load when first asked;
    // -1 when the count failed.
    int rowCount();
    int pageCount();
    // 1-based; 1 also for an empty list.
    int currentPage() const { return m_page; }
    const QVector<SendedRow>& page() const { return m_rows; }
    const std::optional<SendDateRange>& range() const { return m_range; }

    // Shows page n, kept between 1 and the page count.
    bool ShowPage(int n, QString* error = nullptr);
    // The neighbouring pages. On the last page "next" shows the last page again, on the first
    // "previous" the first.
    bool NextPage(QString* error = nullptr);
    bool PreviousPage(QString* error = nullptr);

    // Deletes the record from SendedMsg and from the page shown; the page count stays as
    // counted until the next load.
    bool DeleteRecord(qint64 id, QString* error = nullptr);

    // One record by id; nothing when it is not (or no longer) there.
    static std::optional<SendedRow> Find(const QSqlDatabase& db, qint64 id,
                                         QString* error = nullptr);

private:
    // Where a read starts: at a position, or beside the first or last row of the page shown.
    enum class Edge { None, FromFirst, AfterLast, BeforeFirst };
    bool Fetch(Edge edge, int offset, bool reversed, int limit, QVector<SendedRow>& rows,
               QString* error);
    bool Count(QString* error);
    bool ShowAtPosition(int n, QString* error);

    QSqlDatabase m_db;
    std::optional<SendDateRange> m_range;
    bool m_newestFirst = true;
    int m_total = -1; // -1 until counted
    int m_page = 1;
    QVector<SendedRow> m_rows;
};

// The numbers of a batch as its record holds them: split at "," when the text has any (a piece
// may then still hold ";"), otherwise at ";"; empty pieces are left out.
QStringList BatchNumbers(const QString& mobileNumber);

// A record's numbers joined by the separator of the current server, for sending them again.
QString NumbersForSeparator(const QString& mobileNumber, QChar separator);
