#pragma once

#include "core/history/RecvMsgStore.h"

#include <QWidget>

class Clock;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class RecvMsgModel;


// "接收短信": what the table of received messages holds. The program does not receive messages
// yet, so only "查询" (the days between the two dates) and "全部显示" do anything; the other
// buttons say so in their tooltip.
class TfReceiveSMS : public QWidget {
    Q_OBJECT
public:
    explicit TfReceiveSMS(const Clock& clock, QWidget* parent = nullptr);

    RecvMsgModel* model() const { return m_model; }
    QLabel* countLabel() const { return m_count; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* button(const QString& caption) const;

public slots:
    void QueryClick();
    void ShowAllClick();

private:
    void Show(const QVector<RecvRow>& rows);

    RecvMsgModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_count = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
};
