#pragma once

#include <QSqlDatabase>
#include <QWidget>

class Clock;
class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class StopListModel;
struct StopListInput;

// The stop list window ("退订/黑名单"): numbers that no send reaches. Numbers are typed or pasted
// (several at once), or imported from a text file or one column of a spreadsheet; the list is
// searched, numbers removed and the whole list exported as a text file.
class TfStopList : public QWidget {
    Q_OBJECT
public:
    // db: the main database; by default the data module's oCon.
    explicit TfStopList(Dialogs& dialogs, QWidget* parent = nullptr);
    TfStopList(Dialogs& dialogs, const QSqlDatabase& db, const Clock& clock,
               QWidget* parent = nullptr);

    // At most this many rows are listed; a search narrows the list down.
    static constexpr int kRowsShown = 1000;

    QPlainTextEdit* numbersBox() const { return m_numbers; }
    QLineEdit* reasonBox() const { return m_reason; }
    QLineEdit* searchBox() const { return m_search; }
    QSpinBox* sheetBox() const { return m_sheet; }
    QComboBox* columnBox() const { return m_column; }
    QTableView* grid() const { return m_grid; }
    StopListModel* model() const { return m_model; }
    QLabel* countLabel() const { return m_count; }
    // What the last action did ("添加了3个号码", "已导出到 ...").
    QLabel* noteLabel() const { return m_note; }

    // "添加": the numbers of the box.
    void AddClick();
    // "导入文本文件" / "导入表格列": asks for the file.
    void ImportTextClick();
    void ImportSheetClick();
    // "查询": lists the numbers and reasons that contain the search text.
    void SearchClick();
    // "删除选中": removes the selected rows' numbers after asking.
    void RemoveClick();
    // "导出": the whole list as a text file.
    void ExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    QSqlDatabase Database() const;
    // Adds the numbers with the reason of the box and says what came of it; true when stored.
    bool AddInput(const StopListInput& input);
    void Refresh();
    void SetBusy(bool busy, const QString& text = QString());

    Dialogs& m_dialogs;
    QSqlDatabase m_db;
    bool m_ownDb = false;
    const Clock* m_clock;
    bool m_busy = false;

    QPlainTextEdit* m_numbers = nullptr;
    QLineEdit* m_reason = nullptr;
    QLineEdit* m_search = nullptr;
    QSpinBox* m_sheet = nullptr;
    QComboBox* m_column = nullptr;
    QTableView* m_grid = nullptr;
    StopListModel* m_model = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_note = nullptr;
    QList<QPushButton*> m_buttons;
};
