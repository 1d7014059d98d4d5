#pragma once

#include "core/history/SendedMsgPages.h"

#include <QDialog>

#include <optional>

class Clock;
class QDateEdit;
class QPushButton;

// "按照日期过滤": the range of days for the history list and the statistics. Each time it is
// shown it offers the last 30 days up to today; "按照日期过滤查找" accepts, any other close
// cancels.
class TpSendedMsgDateFilter : public QDialog {
    Q_OBJECT
public:
    explicit TpSendedMsgDateFilter(const Clock& clock, QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen days, or nothing when it was cancelled. A range whose
    // end lies before its start is taken the right way round.
    std::optional<SendDateRange> AskRange();

    SendDateRange range() const;
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* findButton() const { return m_find; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Clock& m_clock;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_find = nullptr;
};
