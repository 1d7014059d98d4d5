#pragma once

#include "core/send/NumberSet.h"

#include <QAbstractTableModel>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct GridExportData;

// One row of the send queue: the columns of the table msgSend plus the home-location city of the
// row's first number. One row becomes one gateway request.
struct QueueRow {
    int ID = 0;            // the queue's row counter when the row was appended (1, 2, 3, ...)
    QString mobileNumber;  // the row's numbers joined by a separator
    QString sendTime;      // "yyyy-mm-dd hh:nn:ss" for rows added in timed mode; display only
    int fLength = 0;       // count of numbers in the row
    int fPart = 0;         // 0 = not sent yet; negative = gateway result of a failed attempt
    QString mbType;        // "手机" or "小灵通": the target type chosen when the row was added
    QString Content;       // city of the first number (empty when the lookup finds nothing)
};

// The send settings of the logged-in server that shape queue rows.
struct QueueSettings {
    int batchSize = 1000;                         // numbers per request (config key SendCount)
    QChar numberSeparator = QLatin1Char(';');     // separator of the server (config key LiChar)

    // The values of the process-wide AppState.
    static QueueSettings FromAppState();
};

// Home-location lookup of one number (the city of its seven-digit segment, or empty).
using CityLookup = std::function<QString(const QString& number)>;

// The send queue: an in-memory table that every way of collecting recipients fills and the send
// run empties. It never touches the database. Beside the rows it keeps an exact set of every
// queued number, so that IsInQueue answers for whole numbers only and in constant time.
//
// As a table model it shows the grid of the send window: "分组序号", "号码摘要", "号码个数",
// "状态", "号码归属地". Full rows are available through row().
class SendQueue : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColIndex, ColNumbers, ColCount, ColState, ColCity, ColumnCount };

    explicit SendQueue(QObject* parent = nullptr);

    // --- Options that new rows take over -------------------------------------------------------
    // The target type option ("目标为手机号码" checked = mobile); sets mbType of new rows.
    void setTargetIsMobile(bool mobile) { m_targetIsMobile = mobile; }
    bool targetIsMobile() const { return m_targetIsMobile; }
    // The schedule text while the send mode is "定时发送" (date "yyyy-mm-dd", a blank, time
    // "hh:nn:ss"); empty in immediate mode. Only AddNumbersToQueue rows take it over.
    void setScheduleText(const QString& text) { m_scheduleText = text; }
    QString scheduleText() const { return m_scheduleText; }
    // The lookup that fills Content. Starts as LookupSegment on the data module's segment
    // database; an empty function leaves Content empty (a bulk run that does not want cities).
    void setCityLookup(CityLookup lookup) { m_lookup = std::move(lookup); }

    // --- Filling -------------------------------------------------------------------------------
    // Appends rows for an ordered list of numbers. A list longer than batchSize is split into
    // rows of batchSize numbers (entries shorter than 10 or longer than 12 characters are skipped
    // on this path); a list of at most batchSize entries becomes one row, unfiltered. Numbers are
    // joined by numberSeparator. Returns the count of rows appended (0 for an empty list).
    int AddNumbersToQueue(const QStringList& numbers, const QueueSettings& settings);
    // The same with the settings of AppState.
    int AddNumbersToQueue(const QStringList& numbers);

    // Appends one row of already checked numbers joined by `separator`, with the city of
    // `lookupKey` and no schedule text (the typed entry: comma-joined, city of the typed text).
    void AppendNumbersRow(const QStringList& numbers, QChar separator, const QString& lookupKey);

    // True when exactly this number is in one of the queue's rows.
    bool IsInQueue(QStringView number) const { return m_numbers.contains(number); }
    bool IsInQueue(const QString& number) const { return m_numbers.contains(number); }
    // A hint before a later IsInQueue of the number (see NumberSet::prefetch).
    void PrefetchNumber(QStringView number) const { m_numbers.prefetch(number); }

    // --- Reading and changing rows -------------------------------------------------------------
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const QueueRow& row(int index) const { return m_rows.at(index).row; }
    // The row's numbers, split at the separator they were joined with.
    QStringList rowNumbers(int index) const;
    // The separator the row's numbers were joined with.
    QChar rowSeparator(int index) const { return m_rows.at(index).separator; }
    // Takes the numbers for which leaveOut answers true out of the row (the stop list and the
    // removal of repeats before a send), in one pass over the row; the rest keep their order.
    // Returns the count taken out. A row left empty stays for the caller to remove. lookedUp:
    // the set leaveOut looks in, if any (its memory is loaded a few numbers ahead).
    int LeaveOutNumbers(int index, const std::function<bool(QStringView)>& leaveOut,
                        const NumberSet* lookedUp = nullptr);
    // Stores a failed send result (or 0 again) in fPart.
    void setRowResult(int index, int fPart);
    // fPart of a row whose request got no answer: it may have been sent ("结果未知").
    static constexpr int kResultUnknown = -2147483647 - 1;
    // Removes one row ("删除选中", a row that was sent, a row the user chose not to resend).
    void removeRowAt(int index);
    // "全部清空": empties the queue and sets the row counter back to 0.
    void ClearAll();
    // Reopening when the send window is shown again: empties the queue, keeps the row counter.
    void Reopen();
    int rowCounter() const { return m_rowCounter; }

    // The grid for "导出列表" (title "号码表"): its five columns and the rows as shown.
    GridExportData ToGridExport() const;

    // The state text of a row from its fPart: "未发送", "已发送", or "发送失败" with the result
    // and the gateway's explanation (for example "发送失败-13:余额不足").
    static QString SatusText(int fPart);
    // The grid titles in column order.
    static QStringList GridTitles();

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Entry {
        QueueRow row;
        QChar separator; // what mobileNumber was joined with, to take the numbers out again
    };

    Entry MakeEntry(QString joined, int count, QChar separator, const QString& lookupKey,
                    const QString& sendTime);
    void ForgetNumbers(const Entry& entry);
    void AppendEntries(QVector<Entry>&& entries);

    QVector<Entry> m_rows;
    NumberSet m_numbers;
    int m_rowCounter = 0;
    bool m_targetIsMobile = true;
    QString m_scheduleText;
    CityLookup m_lookup;
};
