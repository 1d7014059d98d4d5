#pragma once

#include "core/history/SendedMsgPages.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

// One RecvMsg row. Nothing in the program receives messages yet, so the table only holds what
// an earlier installation left in it.
struct RecvRow {
    qint64 ID = 0;
    QString RecvTime;
    QString MobileNumber;
    QString MobileArea;
    QString Content;
};

// The received messages, oldest first; with a range, those received on its days.
QVector<RecvRow> ReceivedMessages(const QSqlDatabase& db,
                                  const std::optional<SendDateRange>& range,
                                  QString* error = nullptr);
