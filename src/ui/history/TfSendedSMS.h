#pragma once

#include "core/history/SendedMsgPages.h"

#include <QWidget>

#include <memory>

class Clock;
class Dialogs;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TpFailedSends;
class SendedPageModel;
class TpSendedMsgDateFilter;
class TpSendedSMSPopup;

// "已发短信": the recorded batches, newest first, 30 to a page, with the date filter, delete,
// export, the numbers of a batch and resending a batch through the send window.
class TfSendedSMS : public QWidget {
    Q_OBJECT
public:
    explicit TfSendedSMS(Dialogs& dialogs, const Clock& clock, QWidget* parent = nullptr);
    ~TfSendedSMS() override;

    SendedPageModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* pageBox() const { return m_pageBox; }
    TpSendedMsgDateFilter* dateFilter() const { return m_dateFilter; }
    TpSendedSMSPopup* numbersWindow() const { return m_popup; }
    const SendedMsgPages& pages() const { return *m_pages; }
    QPushButton* button(const QString& caption) const;
    QTabWidget* tabs() const { return m_tabs; }
    // The second page, "失败与未知".
    TpFailedSends* failedPage() const { return m_failed; }

signals:
    // "重发": the batch's numbers (joined by the current server's separator) and its text, for
    // the send window's manual entry. Nothing is sent from here.
    void resendRequested(const QString& numbers, const QString& content);
    // "重发" on the "失败与未知" page: numbers for the send window's queue and their text.
    void resendToQueueRequested(const QStringList& numbers, const QString& content);

public slots:
    void FormShow();
    void AllClick();        // "无条件"
    void PriorClick();      // "上一页"
    void NextClick();       // "下一页"
    void RefreshClick();    // "刷   新"
    void DateFilterClick(); // "日期过滤"
    void DeleteClick();     // "删   除"
    void ExportClick();     // "导   出"
    void ResendClick();     // "重发"
    void GridDblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load(const std::optional<SendDateRange>& range);
    void ShowCurrentPage();
    void Report(bool ok, const QString& error);
    const SendedRow* currentRow() const;

    Dialogs& m_dialogs;
    std::unique_ptr<SendedMsgPages> m_pages;
    // The list last chosen: everything, or a range of days. Refresh and re-showing keep it.
    std::optional<SendDateRange> m_range;
    SendedPageModel* m_model = nullptr;
    QTabWidget* m_tabs = nullptr;
    TpFailedSends* m_failed = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_pageBox = nullptr;
    TpSendedMsgDateFilter* m_dateFilter = nullptr;
    TpSendedSMSPopup* m_popup = nullptr;
};
