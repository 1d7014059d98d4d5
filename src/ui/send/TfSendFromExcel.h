#pragma once

#include "core/send/GuidedHighlight.h"
#include "core/send/SendRun.h"
#include "core/tools/NumberTool.h"
#include "ui/app/SendTabHost.h"

#include <QWidget>

class ContactGroupPage;
class Dialogs;
class ExcelImportPage;
class PersonalisedPage;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QTimer;
class SegmentPage;
class SendComposer;
class SendProgressWindow;
class SendQueue;
class SendQueuePanel;
class TFSetText;

// The send window: four tabs of ways to collect recipients ("从Excel发送", "通讯录发送",
// "手机号码段发送", "个性短信"), the send queue with the single-number entry, and the message box
// "编写短信内容" with "发送短信". It docks itself into the main window when the program creates it
// and starts empty each time it is shown again after another window.
//
// The window is a host: each tab is a page of its own, the queue panel and the message composer
// are widgets of their own, and the logic lives in core (SendQueue, the number and text rules,
// the import rules, the number tool, SendRun). The handlers keep their names here as forwards.
class TfSendFromExcel : public QWidget, public SendTabHost {
    Q_OBJECT
public:
    // The tabs, in the order the send entries of the main window number them.
    enum class Page { FromExcel, ContactGroups, Segments, Personalised };

    explicit TfSendFromExcel(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfSendFromExcel() override;

    // SendTabHost
    SendTabs sendTabs() const override;
    void setSendTabs(const SendTabs& tabs) override;
    void QueueForResend(const QStringList& numbers, const QString& text) override;
    Page currentPage() const;
    void setCurrentPage(Page page);
    QWidget* page(Page page) const;

    SendQueue& queue() const { return *m_queue; }
    SendRun& sendRun() const { return *m_run; }
    NumberTool& numberTool() const;

    // --- Handlers, callable as the controls call them ------------------------------------------
    void suiButton14Click();   // "添加" (typed entry)
    void suiButton15Click();   // "删除选中"
    void suiButton16Click();   // "全部清空"
    void suiButton9Click();    // "导出列表"
    void sbSignClick();        // ".." change the signature
    void suiComTimeChange();   // send mode
    void suiSendMsgClick();    // "发送短信"
    void suiButton1Click();    // "打开Excel文件"
    void suiComTableChange();  // sheet chosen
    void suiComFieldChange();  // column chosen
    void suiButton2Click();    // "全选"
    void suiButton3Click();    // "全否"
    void suiButton4Click();    // "反选"
    void suiButton8Click();    // "打开文本文件"
    void suiButton12Click();   // "添加手机号码"
    void suiButton18Click();   // "添加小灵通号码"
    void suiButton39Click();   // "清空"
    void suiButton27Click();   // "处理号码"
    void suiButton40Click();   // "从剪贴板提取号码"
    void Timer1Timer();
    void Timer2Timer();

    // "重发" of the sent history: the numbers go into the single-number entry (which reacts as to
    // any change of its text) and the text into the message box. Nothing is sent from here.
    void TakeResend(const QString& numbers, const QString& content);
    // "重发" of failed and unknown requests: the numbers go into the queue, the text into the
    // message box.
    void TakeResendIntoQueue(const QStringList& numbers, const QString& content);

    // --- Parts and widgets, for the main window and for tests ----------------------------------
    ExcelImportPage* importPage() const { return m_importPage; }
    SendQueuePanel* queuePanel() const { return m_queuePanel; }
    SendComposer* composer() const { return m_composer; }
    QTabWidget* tabs() const { return m_tabs; }
    QTableView* queueGrid() const;
    QLineEdit* numberEdit() const;
    QPlainTextEdit* messageEdit() const;
    QLabel* counterLabel() const;
    QRadioButton* mobileTarget() const;
    QRadioButton* phsTarget() const;
    QComboBox* sendModeBox() const;
    QDateEdit* dateEdit() const;
    QTimeEdit* timeEdit() const;
    QComboBox* placeholderBox() const;
    QWidget* signatureRow() const;
    QLineEdit* signatureEdit() const;
    QPushButton* sendButton() const;
    SendProgressWindow* progressWindow() const { return m_progress; }
    QComboBox* sheetBox() const;
    QComboBox* columnBox() const;
    QTableView* sheetGrid() const;
    QListView* lineList() const;
    QLabel* selectionLabel() const;
    QCheckBox* skipDuplicatesBox() const;
    QCheckBox* addAreaCodeBox() const;
    QLineEdit* areaCodeEdit() const;
    QSpinBox* digitCountSpin() const;
    QCheckBox* extractBox() const;
    QSpinBox* extractLengthSpin() const;
    QProgressBar* importProgress() const;
    TFSetText* numberToolWindow() const;
    // A button of the window by its caption; null when none.
    QPushButton* button(const QString& caption) const;
    // The captions the guided highlight colours, in workflow order.
    QWidget* highlightTarget(GuidedHighlight::Target target) const;
    bool isHighlighted(GuidedHighlight::Target target) const;
    bool importBusy() const;

signals:
    // A text for the main window's status line.
    void statusText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetHighlight(QWidget* target, bool red);
    void SetRunning(bool running);
    void AddToQueue(const QStringList& numbers);

    Dialogs& m_dialogs;
    SendQueue* m_queue;
    SendRun* m_run;
    GuidedHighlight m_highlight;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;

    QTabWidget* m_tabs = nullptr;
    ExcelImportPage* m_importPage = nullptr;
    ContactGroupPage* m_contactPage = nullptr;
    SegmentPage* m_segmentPage = nullptr;
    PersonalisedPage* m_personalPage = nullptr;
    SendQueuePanel* m_queuePanel = nullptr;
    SendComposer* m_composer = nullptr;
    SendProgressWindow* m_progress = nullptr;
};
