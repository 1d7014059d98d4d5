#pragma once

#include "core/history/SendedMsgPages.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

// Messages sent in one period: a batch counts SendFlag x AllCount.
struct PeriodCount {
    QString senddate;  // a day: the date part of SendTime with its blank ("2011-10-25 ");
                       // a month: year "-" month without leading zero ("2011-9")
    double sendCount = 0;
};

enum class StatisticsPeriod { Day, Month };

// The send statistics over SendedMsg, newest period first. Days come in date order; months in
// calendar order too (2011-10 above 2011-9), not in the text order of their labels. Only
// periods with at least one batch appear.
//
// The periods are walked down the SendTime index: the newest time left gives the next period,
// and that period's sum is one range of the index, so no row is sorted and no row is read from
// the table itself.
QVector<PeriodCount> SendStatistics(const QSqlDatabase& db, StatisticsPeriod period,
                                    const std::optional<SendDateRange>& range,
                                    QString* error = nullptr);

// The sum of the listed counts (the daily grid's "合计").
double TotalCount(const QVector<PeriodCount>& rows);
