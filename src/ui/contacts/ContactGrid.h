#pragma once

#include <QHeaderView>
#include <QTableView>
#include <QVector>

class QLineEdit;
class QMenu;
class QTimer;

// A header with a filter row under the titles: one text box per column, kept under its section
// while columns are resized, moved or scrolled. A change is reported after a short pause in
// typing, so a long list is not filtered again for every key.
class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(QWidget* parent = nullptr);

    // One box per column; columns listed in without get none.
    void SetFilterColumns(int count, const QVector<int>& without);
    QLineEdit* filterBox(int column) const { return m_boxes.value(column); }

    QSize sizeHint() const override;

signals:
    void filterChanged(int column, const QString& text);

protected:
    void updateGeometries() override;

private:
    void PlaceBoxes();
    void ApplyPending();
    int BoxHeight() const;

    QVector<QLineEdit*> m_boxes;
    QTimer* m_pause;
    QVector<int> m_dirty;
};

// The contact grid: several rows selectable, alternate rows tinted, rows resizable in height and
// the filter row. Its column order, widths, visibility and row height are kept in an ini file.
class ContactGrid : public QTableView {
    Q_OBJECT
public:
    explicit ContactGrid(QWidget* parent = nullptr);

    FilterHeader* filterHeader() const { return m_header; }

    // Shows a contact model's rows, the row-number and mark columns narrow.
    void setModel(QAbstractItemModel* model) override;
    // The menu opened where the grid is clicked with the right button.
    void SetContextMenu(QMenu* menu);

    void SaveLayout(const QString& iniFile, const QString& section) const;
    void RestoreLayout(const QString& iniFile, const QString& section);

private:
    FilterHeader* m_header;
};

// The grid's footer: under the row-number column (the first logical column) it shows the number
// of rows, following the column as it is resized, moved or scrolled.
class ContactGridFooter : public QWidget {
    Q_OBJECT
public:
    explicit ContactGridFooter(QTableView* grid, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* m_grid;
};
