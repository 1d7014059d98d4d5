#pragma once

#include "core/tools/SegmentPicker.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>

class Dialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The segment picker: the user searches the number segments by area and carrier and picks one
// seven-digit segment. Shown modally by the segment tab of the send window, which reads
// segmentText() and description() after OK. The boxes keep their values between openings; the
// rows are queried again each time the window is shown (at most 100, the area against the city
// only), "查询" lists every matching row and also matches the county-level city.
class TfMbNumberBand : public QDialog {
    Q_OBJECT
public:
    // db: the number-segment connection; by default the data module's ADOConnection1.
    explicit TfMbNumberBand(Dialogs& dialogs, QWidget* parent = nullptr);
    TfMbNumberBand(Dialogs& dialogs, const QSqlDatabase& db, QWidget* parent = nullptr);

    QString segmentText() const;
    QString description() const;

    QLineEdit* areaBox() const { return m_area; }
    QCheckBox* unicomBox() const { return m_unicom; }
    QCheckBox* mobileBox() const { return m_mobile; }
    QPushButton* queryButton() const { return m_query; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* segmentBox() const { return m_segment; }
    QLabel* descriptionLabel() const { return m_description; }
    const QVector<SegmentPickerRow>& rows() const { return m_rows; }

    // "查询".
    void suiButton1Click();
    // A click on a cell of row `row`.
    void GridCellClick(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void Query(SegmentPickerForm form);
    QSqlDatabase Database() const;

    Dialogs& m_dialogs;
    QSqlDatabase m_db;
    bool m_ownDb = false;
    QVector<SegmentPickerRow> m_rows;
    QLineEdit* m_area = nullptr;
    QCheckBox* m_unicom = nullptr;
    QCheckBox* m_mobile = nullptr;
    QPushButton* m_query = nullptr;
    QTableView* m_grid = nullptr;
    QStandardItemModel* m_model = nullptr;
    QLineEdit* m_segment = nullptr;
    QLabel* m_description = nullptr;
};
