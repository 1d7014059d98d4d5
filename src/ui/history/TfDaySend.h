#pragma once

#include "core/history/SendStatistics.h"

#include <QWidget>

#include <optional>

class Clock;
class PeriodCountModel;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TpSendedMsgDateFilter;

// One tab of the statistics: "日期过滤", the grid of periods (with the "合计" footer on the
// daily tab) and the bar chart beside it.
class DaySendPage : public QWidget {
    Q_OBJECT
public:
    DaySendPage(StatisticsPeriod period, TpSendedMsgDateFilter& dateFilter,
                QWidget* parent = nullptr);

    // Computes the periods (all of them, or those of the range) and redraws grid and chart.
    void Load(const std::optional<SendDateRange>& range);

    PeriodCountModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QChart* chart() const { return m_chart; }
    QChartView* chartView() const { return m_chartView; }
    QPushButton* filterButton() const { return m_filter; }
    // Null on the monthly tab.
    QLabel* footerSum() const { return m_footerSum; }

    // The legend text of a bar: the period, its count and its share of the total.
    static QString LegendText(const PeriodCount& row, double total);

public slots:
    void DateFilterClick();

private:
    void BindChart();

    StatisticsPeriod m_period;
    TpSendedMsgDateFilter& m_dateFilter;
    PeriodCountModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_footerSum = nullptr;
    QPushButton* m_filter = nullptr;
    QChart* m_chart = nullptr;
    QChartView* m_chartView = nullptr;
};

// "发送统计": messages sent per day ("日统计") and per month ("每月统计"), as grids and bar charts.
// Showing the window recomputes the daily tab, showing the monthly tab that tab, each without a
// date range.
class TfDaySend : public QWidget {
    Q_OBJECT
public:
    explicit TfDaySend(const Clock& clock, QWidget* parent = nullptr);

    DaySendPage* dailyPage() const { return m_daily; }
    DaySendPage* monthlyPage() const { return m_monthly; }
    QTabWidget* tabs() const { return m_tabs; }
    TpSendedMsgDateFilter* dateFilter() const { return m_dateFilter; }

public slots:
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TpSendedMsgDateFilter* m_dateFilter = nullptr;
    QTabWidget* m_tabs = nullptr;
    DaySendPage* m_daily = nullptr;
    DaySendPage* m_monthly = nullptr;
};
