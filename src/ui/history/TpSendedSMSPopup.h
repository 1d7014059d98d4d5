#pragma once

#include <QDialog>

class BatchNumbersModel;
class Dialogs;
class QLineEdit;
class QPushButton;
class QTableView;

// "查询条件设置": the numbers of one recorded batch, each listed as sent ("成功"), with a
// prefix search and the export of the list. The list is built afresh each time it is shown.
class TpSendedSMSPopup : public QDialog {
    Q_OBJECT
public:
    explicit TpSendedSMSPopup(Dialogs& dialogs, QWidget* parent = nullptr);

    // The record whose numbers the next showing lists.
    void setRecordId(qint64 id) { m_recordId = id; }

    BatchNumbersModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* findEdit() const { return m_findEdit; }

public slots:
    void FormShow();
    void FindClick();
    void ExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Dialogs& m_dialogs;
    qint64 m_recordId = 0;
    BatchNumbersModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_findEdit = nullptr;
};
