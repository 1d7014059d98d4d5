#pragma once

#include "core/files/SpreadsheetReader.h"
#include "core/send/RecipientImport.h"
#include "core/tools/NumberTool.h"

#include <QWidget>

#include <functional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedLayout;
class QStringListModel;
class QTableView;
class SendQueue;
class SheetGridModel;
class TFSetText;

// The tab "从Excel发送": a workbook's sheet in a grid, or a text file's lines in a list; rows
// chosen by hand or with "全选"/"全否"/"反选" become mobile or PHS numbers through the import
// rules of core (RecipientImport). Also the number tool ("处理号码") and the clipboard pipeline.
// What it collects goes out by numbersCollected; the window that hosts the page queues it.
class ExcelImportPage : public QWidget {
    Q_OBJECT
public:
    ExcelImportPage(SendQueue& queue, Dialogs& dialogs, QWidget* parent = nullptr);

    // Handlers, callable as the controls call them.
    void suiButton1Click();   // "打开Excel文件"
    void suiComTableChange(); // sheet chosen
    void suiComFieldChange(); // column chosen
    void suiButton2Click();   // "全选"
    void suiButton3Click();   // "全否"
    void suiButton4Click();   // "反选"
    void suiButton8Click();   // "打开文本文件"
    void suiButton12Click();  // "添加手机号码"
    void suiButton18Click();  // "添加小灵通号码"
    void suiButton39Click();  // "清空"
    void suiButton27Click();  // "处理号码"
    void suiButton40Click();  // "从剪贴板提取号码"

    // The personalised tab opened a workbook: the sheet shown here goes (the text-file lines
    // stay).
    void CloseSheet();

    // A send run walks the queue: nothing may add to it meanwhile.
    void setSendRunning(bool running);
    bool importBusy() const { return m_importBusy; }

    NumberTool& numberTool() { return m_tool; }
    TFSetText* numberToolWindow() const { return m_toolWindow; }
    QPushButton* openSheetButton() const { return m_openSheet; }
    QLabel* sheetLabel() const { return m_sheetLabel; }
    QLabel* columnLabel() const { return m_columnLabel; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* addMobileButton() const { return m_addMobile; }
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

signals:
    void numbersCollected(const QStringList& numbers);
    void statusText(const QString& text);
    void busyChanged(bool busy);
    // A workbook was opened here: the personalised tab closes its sheet.
    void workbookOpened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* NewButton(const QString& caption);
    void SelectionCommand(QPushButton* button, const QString& caption, int mode);
    void RefreshSelectionCounter();
    void ShowLineList(bool shown);
    QStringList SelectedLineCandidates() const;
    QStringList SelectedCellCandidates(int column) const;
    // The rows the add buttons read: the selected lines of a text file, or the selected cells of
    // the chosen column. False (after its message) when the choice is incomplete.
    bool TakeImportCandidates(const QString& noLineMessage, bool needSheet,
                              const QString& noColumnMessage, QStringList* out);
    // Runs one add button's collection with the progress bar, then hands on what it found.
    void RunImport(qsizetype candidates,
                   const std::function<QStringList(ImportProgress)>& collect);
    void BeginImport(qsizetype total);
    void EndImport();
    // For RunBusy: the import controls off and the progress bar running while a file is read.
    void SetFileBusy(bool busy);
    void RefreshEnabled();

    SendQueue& m_queue;
    Dialogs& m_dialogs;
    NumberTool m_tool;
    TFSetText* m_toolWindow = nullptr; // child, created at first use
    SpreadsheetReader m_reader;
    SheetGridModel* m_sheetModel = nullptr;
    QStringListModel* m_lineModel = nullptr;
    bool m_importBusy = false;
    bool m_sendRunning = false;
    bool m_lineListShown = false;
    QStackedLayout* m_centre = nullptr;

    QPushButton* m_openSheet = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QComboBox* m_suiComTable = nullptr;
    QLabel* m_columnLabel = nullptr;
    QComboBox* m_suiComField = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QPushButton* m_invert = nullptr;
    QPushButton* m_openText = nullptr;
    QPushButton* m_numberToolButton = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_clipboard = nullptr;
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
};
