#pragma once

#include "ui/app/SendTabHost.h"
#include "core/send/GuidedHighlight.h"
#include "core/send/RecipientImport.h"
#include "core/send/SendRun.h"
#include "core/files/SpreadsheetReader.h"
#include "core/tools/NumberTool.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class Dialogs;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedLayout;
class QStringListModel;
class QTabWidget;
class QTableView;
class QTimeEdit;
class QTimer;
class SendProgressWindow;
class SendQueue;
class SheetGridModel;
class TFSetText;

// The send window: four tabs of ways to collect recipients ("从Excel发送", "通讯录发送",
// "手机号码段发送", "个性短信"), the send queue with the single-number entry, and the message box
// "编写短信内容" with "发送短信". It docks itself into the main window when the program creates it
// and starts empty each time it is shown again after another window.
//
// Everything but the widgets lives in core: the queue model (SendQueue), the number and text
// rules, the import rules, the number tool and the send run (SendRun).
class TfSendFromExcel : public QWidget, public SendTabHost {
    Q_OBJECT
public:
    explicit TfSendFromExcel(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfSendFromExcel() override;

    // SendTabHost
    SendTabs sendTabs() const override;
    void setSendTabs(const SendTabs& tabs) override;
    void QueueForResend(const QStringList& numbers, const QString& text) override;

    SendQueue& queue() const { return *m_queue; }
    SendRun& sendRun() const { return *m_run; }
    NumberTool& numberTool() { return m_tool; }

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

    // --- Widgets, for the main window and for tests --------------------------------------------
    QTabWidget* tabs() const { return m_tabs; }
    QTableView* queueGrid() const { return m_queueGrid; }
    QLineEdit* numberEdit() const { return m_suiEdit3; }
    QPlainTextEdit* messageEdit() const { return m_memo; }
    QLabel* counterLabel() const { return m_lLength; }
    QRadioButton* mobileTarget() const { return m_mobileTarget; }
    QRadioButton* phsTarget() const { return m_phsTarget; }
    QComboBox* sendModeBox() const { return m_suiComTime; }
    QDateEdit* dateEdit() const { return m_date; }
    QTimeEdit* timeEdit() const { return m_time; }
    QComboBox* placeholderBox() const { return m_placeholders; }
    QWidget* signatureRow() const { return m_signRow; }
    QLineEdit* signatureEdit() const { return m_suiSign; }
    QPushButton* sendButton() const { return m_sendButton; }
    SendProgressWindow* progressWindow() const { return m_progress; }
    QComboBox* sheetBox() const { return m_suiComTable; }
    QComboBox* columnBox() const { return m_suiComField; }
    QTableView* sheetGrid() const { return m_sheetGrid; }
    QListView* lineList() const { return m_lineList; }
    QLabel* selectionLabel() const { return m_selectionLabel; }
    QCheckBox* skipDuplicatesBox() const { return m_skipDuplicates; }
    QCheckBox* addAreaCodeBox() const { return m_addAreaCode; }
    QLineEdit* areaCodeEdit() const { return m_areaCode; }
    QSpinBox* digitCountSpin() const { return m_digitCount; }
    QCheckBox* extractBox() const { return m_extract; }
    QSpinBox* extractLengthSpin() const { return m_extractLength; }
    QProgressBar* importProgress() const { return m_importProgress; }
    TFSetText* numberToolWindow() const { return m_toolWindow; }
    // A button of the window by its caption; null when none.
    QPushButton* button(const QString& caption) const;
    // The captions the guided highlight colours, in workflow order.
    QWidget* highlightTarget(GuidedHighlight::Target target) const;
    bool isHighlighted(GuidedHighlight::Target target) const;
    bool importBusy() const { return m_importBusy; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildImportPage();
    QWidget* BuildQueueArea();
    QWidget* BuildMessageBox();
    QPushButton* NewButton(const QString& caption, QWidget* parent);

    // Message box.
    void TntMemo1Change();
    bool TntMemo1KeyPress(int keyCode);
    void TntMemo1Exit();
    void suiRadioButton2Exit();
    void suiComboBox1Change();
    void SetMessageText(const QString& text);
    void RefreshCounter(bool byPartChars = true);
    bool MobileTargetChosen() const;
    void UpdateScheduleText();

    // Import tab.
    void SelectionCommand(QPushButton* button, const QString& caption, int mode);
    void RefreshSelectionCounter();
    bool LineListShown() const;
    void ShowLineList(bool shown);
    QStringList SelectedLineCandidates() const;
    QStringList SelectedCellCandidates(int column) const;
    void AddImported(const QStringList& numbers);
    // The rows the add buttons read: the selected lines of a text file, or the selected cells of
    // the chosen column. False (after its message) when the choice is incomplete.
    bool TakeImportCandidates(const QString& noLineMessage, bool needSheet,
                              const QString& noColumnMessage, QStringList* out);
    // Runs one add button's collection with the progress bar, then queues what it found.
    void RunImport(qsizetype candidates,
                   const std::function<QStringList(ImportProgress)>& collect);
    void BeginImport(qsizetype total);
    void EndImport();
    void SetHighlight(QWidget* target, bool red);

    void SetRunning(bool running);
    void AddToQueue(const QStringList& numbers);

    Dialogs& m_dialogs;
    SendQueue* m_queue;
    SendRun* m_run;
    NumberTool m_tool;
    TFSetText* m_toolWindow = nullptr; // child, created at first use
    SpreadsheetReader m_reader;
    SheetGridModel* m_sheetModel = nullptr;
    QStringListModel* m_lineModel = nullptr;
    GuidedHighlight m_highlight;
    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
    bool m_settingMessage = false;
    bool m_importBusy = false;
    bool m_lineListShown = false;
    QStackedLayout* m_centre = nullptr;

    QTabWidget* m_tabs = nullptr;
    QList<QWidget*> m_pages;
    QList<QString> m_pageTitles;

    // Queue area.
    QLineEdit* m_suiEdit3 = nullptr;
    QTableView* m_queueGrid = nullptr;

    // Message box.
    QGroupBox* m_messageBox = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLabel* m_lLength = nullptr;
    QRadioButton* m_mobileTarget = nullptr;
    QRadioButton* m_phsTarget = nullptr;
    QComboBox* m_suiComTime = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QWidget* m_placeholderRow = nullptr;
    QComboBox* m_placeholders = nullptr;
    QWidget* m_signRow = nullptr;
    QLineEdit* m_suiSign = nullptr;
    QPushButton* m_sbSign = nullptr;
    QPushButton* m_sendButton = nullptr;
    SendProgressWindow* m_progress = nullptr;

    // Import tab.
    QPushButton* m_openSheet = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QComboBox* m_suiComTable = nullptr;
    QLabel* m_columnLabel = nullptr;
    QComboBox* m_suiComField = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QPushButton* m_invert = nullptr;
    QPushButton* m_openText = nullptr;
    QTableView* m_sheetGrid = nullptr;
    QListView* m_lineList = nullptr;
    QLabel* m_selectionLabel = nullptr;
    QPushButton* m_addMobile = nullptr;
    QPushButton* m_addPhs = nullptr;
    QCheckBox* m_skipDuplicates = nullptr;
    QLineEdit* m_areaCode = nullptr;
    QSpinBox* m_digitCount = nullptr;
    QCheckBox* m_addAreaCode = nullptr;
    QCheckBox* m_extract = nullptr;
    QSpinBox* m_extractLength = nullptr;
    QProgressBar* m_importProgress = nullptr;
    QPushButton* m_clipboard = nullptr;
    QList<QPushButton*> m_buttons;
};
