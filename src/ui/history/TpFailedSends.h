#pragma once

#include <QList>
#include <QWidget>

class Dialogs;
class FailedSendsModel;
class QPushButton;
class QTableView;

// The history's second page, "失败与未知": the requests the gateway refused and those whose
// result never came, from the send journal, so that they can be found again after the queue is
// cleared. "重发" hands the selected rows to the send window (nothing is sent from here),
// "删除" takes them out of the journal, "导出" writes them to a text file.
class TpFailedSends : public QWidget {
    Q_OBJECT
public:
    explicit TpFailedSends(Dialogs& dialogs, QWidget* parent = nullptr);

    FailedSendsModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QPushButton* button(const QString& caption) const;

signals:
    // The numbers of the selected rows (each once) and their common text, for the send
    // window's queue.
    void resendRequested(const QStringList& numbers, const QString& content);

public slots:
    void RefreshClick(); // "刷新"
    void ResendClick();  // "重发"
    void DeleteClick();  // "删除"
    void ExportClick();  // "导出"

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The selected rows, in the order shown; the current row when nothing is selected.
    QList<int> selectedRows() const;

    Dialogs& m_dialogs;
    FailedSendsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};
