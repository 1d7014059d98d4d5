#pragma once

#include "core/send/UnknownRequestsModel.h"

// The history's "失败与未知" page: the journal's failed and unknown requests with the time, the
// numbers, the text, the gateway's code and what it means.
class FailedSendsModel : public JournalEntriesModel {
    Q_OBJECT
public:
    enum Column { Time, Numbers, Content, Code, Meaning, ColumnCount };

    explicit FailedSendsModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};

// What the entry's outcome means: "发送结果未知" for an unknown one, else the gateway code's
// meaning as the queue shows it ("-4:发送出错").
QString FailedSendMeaning(const JournalEntry& entry);

// The entries as a text file (GBK, one tab-separated line each, under a header line), in full:
// every number and the whole text.
bool ExportFailedSends(const QList<JournalEntry>& entries, const QString& path,
                       QString* error = nullptr);
