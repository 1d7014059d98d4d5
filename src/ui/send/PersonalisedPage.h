#pragma once

#include "core/files/SpreadsheetReader.h"
#include "core/send/SendEngine.h"

#include <QWidget>

#include <functional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class SheetGridModel;

// The tab "个性短信": a workbook's sheet in a grid; the chosen rows each go out as one message with
// the row's own number, text and (optionally) time. The rules that make requests of the rows
// are in core (SheetSend); the send runs through the send engine. The window's "发送短信" calls
// suiButton38Click while this tab is active.
class PersonalisedPage : public QWidget {
    Q_OBJECT
public:
    PersonalisedPage(Dialogs& dialogs, QWidget* parent = nullptr);

    // The message box's send mode: the pickers' schedule text in "定时发送", else empty.
    void setScheduleSource(std::function<QString()> source) { m_schedule = std::move(source); }

    // Handlers, callable as the controls call them.
    void suiButton34Click();      // "打开Excel文件"
    void suiComTableMyChange();   // sheet chosen
    void suiComFieldMyChange();   // mobile column chosen
    void suiContFieldMyChange();  // content column chosen
    void scbTimeChange();         // time column chosen
    void suiButton35Click();      // "全选"
    void suiButton36Click();      // "全否"
    void suiButton37Click();      // "反选"
    SendRunResult suiButton38Click(); // "发送短信"

    // The other tab opened a workbook: the sheet shown here goes.
    void CloseSheet();

    SendEngine& engine() const { return *m_engine; }
    QComboBox* sheetBox() const { return m_sheetBox; }
    QComboBox* mobileBox() const { return m_mobileBox; }
    QComboBox* contentBox() const { return m_contentBox; }
    QComboBox* timeBox() const { return m_timeBox; }
    QCheckBox* extractBox() const { return m_extract; }
    QTableView* sheetGrid() const { return m_grid; }
    SheetGridModel* sheetModel() const { return m_model; }
    QPushButton* selectAllButton() const { return m_selectAll; }

signals:
    // A workbook was opened here: the other tab closes its sheet.
    void workbookOpened();

private:
    QPushButton* NewButton(const QString& caption);
    void SetBusy(bool busy);
    void HighlightChosen(QComboBox* box);
    void SelectionCommand(QPushButton* button, const QString& caption, int mode);
    int ChosenColumn(QComboBox* box) const;

    Dialogs& m_dialogs;
    SendEngine* m_engine;
    std::function<QString()> m_schedule;
    SpreadsheetReader m_reader;
    SheetGridModel* m_model = nullptr;

    QPushButton* m_open = nullptr;
    QComboBox* m_sheetBox = nullptr;
    QComboBox* m_mobileBox = nullptr;
    QComboBox* m_contentBox = nullptr;
    QComboBox* m_timeBox = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_selectNone = nullptr;
    QPushButton* m_invert = nullptr;
    QCheckBox* m_extract = nullptr;
    QPushButton* m_send = nullptr;
    QTableView* m_grid = nullptr;
};
