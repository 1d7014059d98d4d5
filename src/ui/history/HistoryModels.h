#pragma once

#include "core/history/PhraseStore.h"
#include "core/history/RecvMsgStore.h"
#include "core/history/SendStatistics.h"
#include "core/history/SendedMsgPages.h"

#include <QAbstractTableModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QVector>

// The item models of the history, phrase and statistics windows. Each holds a copy of what a
// store returned; the windows refill them and never write through them.

// One page of the sent history. Columns: "发送时间", "任务ID", "号码个数", "倍数", "总计", "内容",
// "目标号码", then the id.
class SendedPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SendTime, Title, SendFlag, AllCount, AllSum, Content, MobileNumber, ID,
                  ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QVector<SendedRow>& rows);
    const SendedRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<SendedRow> m_rows;
};

// The numbers of one batch: "id" (position, hidden), "手机号码", "sendtime" (hidden), "状态".
class BatchNumbersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Mobile, SendTime, Result, ColumnCount };
    using QAbstractTableModel::QAbstractTableModel;

    void setNumbers(const QStringList& numbers);
    // The first row whose number begins with prefix; -1 when none does.
    int findPrefix(const QString& prefix) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_numbers;
};

// Messages per period: "发送时间", "数量".
class PeriodCountModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QVector<PeriodCount>& rows);
    const QVector<PeriodCount>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<PeriodCount> m_rows;
};

// The phrases of a category: one column "短信内容".
class PhraseListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPhrases(const QVector<Phrase>& phrases);
    const Phrase* phraseAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<Phrase> m_phrases;
};

// The category tree: CatName shown, CatID under CatIdRole. A category whose parent is missing
// (or would make a loop) is shown at the top level, so that no category is ever out of reach.
class PhraseCategoryModel : public QStandardItemModel {
    Q_OBJECT
public:
    static constexpr int CatIdRole = Qt::UserRole + 1;
    using QStandardItemModel::QStandardItemModel;

    void setCategories(const QVector<PhraseCategory>& categories);
    // The node of a category id; invalid when there is none.
    QModelIndex indexOfCatId(int catId) const;
    // The node of the last category row of the table (where the window stands when the
    // remembered category is gone).
    QModelIndex lastCategoryIndex() const;

private:
    QVector<PhraseCategory> m_categories;
};

// Received messages: "序号", "接收时间", "手机号码", "手机所在地", "内容".
class RecvMsgModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QVector<RecvRow>& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<RecvRow> m_rows;
};
