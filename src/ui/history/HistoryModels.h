#pragma once

#include "core/history/PhraseStore.h"
#include "core/history/RecvMsgStore.h"
#include "core/history/SendStatistics.h"
#include "core/history/SendedMsgPages.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QStandardItemModel>
#include <QStringList>
#include <QVector>

// The item models of the history, phrase and statistics windows. Each holds a copy of what a
// store returned; the windows refill them and never write through them.

// The grids of these windows: read-only, whole rows selected one at a time, alternating colours,
// the last column taking the rest of the width.
QTableView* NewReadOnlyGrid(QAbstractItemModel* model, QWidget* parent);

// A read-only table of rows of one kind: the column titles, and each cell from the row.
template <typename Row>
class RowsTableModel : public QAbstractTableModel {
public:
    RowsTableModel(QStringList titles, QObject* parent)
        : QAbstractTableModel(parent)
        , m_titles(std::move(titles))
    {
    }

    void setRows(const QVector<Row>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    const QVector<Row>& rows() const { return m_rows; }
    // Null outside the rows.
    const Row* rowAt(int row) const
    {
        return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_titles.size();
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.parent().isValid() || index.row() >= m_rows.size()
            || index.column() >= m_titles.size())
            return {};
        if (role == Qt::TextAlignmentRole)
            return int((isNumber(index.column()) ? Qt::AlignRight : Qt::AlignLeft)
                       | Qt::AlignVCenter);
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return cell(m_rows.at(index.row()), index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= m_titles.size())
            return {};
        return m_titles.at(section);
    }

protected:
    virtual QVariant cell(const Row& row, int rowIndex, int column) const = 0;
    // Numbers stand right-aligned.
    virtual bool isNumber(int column) const
    {
        Q_UNUSED(column);
        return false;
    }

private:
    QStringList m_titles;
    QVector<Row> m_rows;
};

// One page of the sent history. Columns: "发送时间", "任务ID", "号码个数", "倍数", "总计", "内容",
// "目标号码", then the id.
class SendedPageModel : public RowsTableModel<SendedRow> {
    Q_OBJECT
public:
    enum Column { SendTime, Title, SendFlag, AllCount, AllSum, Content, MobileNumber, ID };
    explicit SendedPageModel(QObject* parent = nullptr);

protected:
    QVariant cell(const SendedRow& row, int rowIndex, int column) const override;
    bool isNumber(int column) const override;
};

// The numbers of one batch: "id" (position, hidden), "手机号码", "sendtime" (hidden), "状态".
class BatchNumbersModel : public RowsTableModel<QString> {
    Q_OBJECT
public:
    enum Column { Id, Mobile, SendTime, Result };
    explicit BatchNumbersModel(QObject* parent = nullptr);

    // The first row whose number begins with prefix; -1 when none does.
    int findPrefix(const QString& prefix) const;

protected:
    QVariant cell(const QString& number, int rowIndex, int column) const override;
};

// Messages per period: "发送时间", "数量".
class PeriodCountModel : public RowsTableModel<PeriodCount> {
    Q_OBJECT
public:
    explicit PeriodCountModel(QObject* parent = nullptr);

protected:
    QVariant cell(const PeriodCount& row, int rowIndex, int column) const override;
    bool isNumber(int column) const override { return column == 1; }
};

// The phrases of a category: one column "短信内容".
class PhraseListModel : public RowsTableModel<Phrase> {
    Q_OBJECT
public:
    explicit PhraseListModel(QObject* parent = nullptr);

protected:
    QVariant cell(const Phrase& phrase, int rowIndex, int column) const override;
};

// Received messages: "序号", "接收时间", "手机号码", "手机所在地", "内容".
class RecvMsgModel : public RowsTableModel<RecvRow> {
    Q_OBJECT
public:
    explicit RecvMsgModel(QObject* parent = nullptr);

protected:
    QVariant cell(const RecvRow& row, int rowIndex, int column) const override;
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
