#pragma once

#include "core/contacts/ContactStore.h"

#include <QAbstractTableModel>
#include <QVector>

// The contact grid's rows: the local copy of the contacts a view loaded, with the selection
// marks, the local filter and the sort by title. Marks live only here; a reload discards them.
//
// The rows are held once, as loaded; filter and sort only change the order in which they are
// shown, so a view of 100,000 contacts is never copied into widget items.
class ContactGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ContactGridModel(QObject* parent = nullptr);

    // Replaces the rows (a reload): filter and sort are applied again, marks are as loaded.
    void SetRows(ContactRows rows, GroupNames groups);
    void SetGroupNames(GroupNames groups);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The row-number column does not sort; "组别" sorts by the group id.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The sort a click on a title gives: ascending, or descending when the rows are already
    // sorted ascending by that column. False for a column that does not sort.
    bool SortByTitleClick(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The filter row: rows whose column text contains the filter text (letter case ignored);
    // an empty text lifts the column's filter.
    void SetFilter(int column, const QString& text);
    QString filter(int column) const { return m_filters.value(column); }

    // The row shown at a grid row, and all shown rows in grid order.
    const ContactRow& row(int gridRow) const { return m_rows[m_order[gridRow]]; }
    // The row at a grid index, or null for an invalid index.
    const ContactRow* rowAt(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < m_order.size() ? &row(index.row()) : nullptr;
    }
    // Every shown row, in grid order.
    QVector<const ContactRow*> ShownRows() const;
    int loadedCount() const { return m_rows.size(); }
    // The text of a cell as the grid shows it.
    QString CellText(int gridRow, ContactColumn column) const;

    // The bulk marks over the shown rows, first to last, stopping after the row in hand once
    // the interrupt flag is set. "反选": "N" becomes "Y", anything else "N".
    void MarkAll(InterruptFlag& interrupt, const RowYield& yield = {});
    void InvertMarks(InterruptFlag& interrupt, const RowYield& yield = {});
    // The send pane's marks over the shown rows: "全选" and "全否" set every mark, "反选" turns
    // "Y" into "N" and anything else into "Y".
    void SetAllMarks(QChar mark);
    void ToggleMarks();
    // One shown row's mark (the named send sets "N" on every contact it reached).
    void SetMark(int gridRow, QChar mark);
    // The IDs of the shown rows marked "Y", in grid order.
    QVector<qint64> MarkedIds() const;

private:
    void Rebuild();
    bool Passes(const ContactRow& row) const;
    void MarkLoop(InterruptFlag& interrupt, const RowYield& yield, bool invert);
    QString FieldText(const ContactRow& row, ContactColumn column) const;

    ContactRows m_rows;
    QVector<int> m_order; // indices into m_rows, after filter and sort
    GroupNames m_groups;
    QHash<int, QString> m_filters;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The CSV export file of the contact grid: the titles of all 25 columns, then one line per shown
// row with every value in double quotes, "," removed from the values and a double quote doubled;
// CR LF line ends, GBK. Returns false with the reason when the file could not be written.
bool WriteContactCsv(const ContactGridModel& model, const QString& path, QString* error = nullptr);
// The file name of an export made at the given local time: "yyyyMMddhhmmss.csv" in folder.
QString ContactCsvPath(const QString& folder, const QDateTime& now);
