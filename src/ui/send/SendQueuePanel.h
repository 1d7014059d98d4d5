#pragma once

#include <QGroupBox>

class Dialogs;
class QLineEdit;
class QPushButton;
class QTableView;
class SendQueue;

// "发送号码列表": the single-number entry above the queue grid, and "删除选中", "全部清空",
// "导出列表" below it. The entry rules live in core (TypedEntry), the rows in SendQueue.
class SendQueuePanel : public QGroupBox {
    Q_OBJECT
public:
    SendQueuePanel(SendQueue& queue, Dialogs& dialogs, QWidget* parent = nullptr);

    // Handlers, callable as the controls call them.
    void suiButton14Click(); // "添加" (typed entry)
    void suiButton15Click(); // "删除选中"
    void suiButton16Click(); // "全部清空"
    void suiButton9Click();  // "导出列表"

    // Nothing that changes the queue while a run walks it or an import fills it.
    void setEditingEnabled(bool enabled);

    QLineEdit* numberEdit() const { return m_suiEdit3; }
    QTableView* queueGrid() const { return m_queueGrid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SendQueue& m_queue;
    Dialogs& m_dialogs;
    bool m_editingKey = false;
    QLineEdit* m_suiEdit3 = nullptr;
    QTableView* m_queueGrid = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clearAll = nullptr;
};
