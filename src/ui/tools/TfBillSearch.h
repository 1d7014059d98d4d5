#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QShowEvent;

// Balance, docked into the main window's central panel: tab "余额查询", the line
// "目前您帐户的余额为：" [box] "条" and the button "执行余额查询". Shown after a send started
// (balanceStale) it queries the gateway again; otherwise it shows the stored balance. A send that
// ends while it is open makes it query again too. The query runs on a thread of its own; the
// button is disabled meanwhile.
class TfBillSearch : public QWidget {
    Q_OBJECT
public:
    explicit TfBillSearch(QWidget* parent = nullptr);

    QLineEdit* balanceBox() const { return m_balance; }
    QPushButton* queryButton() const { return m_query; }
    bool busy() const { return m_busy; }

    // What showing the window does.
    void FormShow();
    // "执行余额查询". Does nothing while a query is already on its way.
    void suiQueryClick();

signals:
    void queryFinished(int result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_balance;
    QPushButton* m_query;
    bool m_busy = false;
    bool m_queryAgain = false;
};
