#pragma once

#include "core/contacts/ContactSearch.h"
#include "core/contacts/ContactStore.h"
#include "ui/contacts/GroupTree.h"

#include <QWidget>

#include <functional>

class ContactGrid;
class ContactGridFooter;
class ContactGridModel;
class Dialogs;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormManage;
class TfContactInfo;

// The contact book, docked into the main window's central panel: the group tree with its four
// buttons on the left, the contact grid with its two toolbar rows on the right. The statements
// live in ContactStore; the grid's rows, marks, filter and sort in ContactGridModel.
class TfMainContact : public QWidget {
    Q_OBJECT
public:
    explicit TfMainContact(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfMainContact() override;

    // Group tree actions (buttons and the tree's context menu).
    void btnAddGroupClick();
    void btnRenameGroupClick();
    void btnDeleteGroupClick();
    void btnChangeParentClick();

    // Toolbar.
    void btnSelectAllClick();   // "全选"
    void btnInvertClick();      // "反选"
    void btnExportClick();      // "导出到文件"
    void btnExcelImportClick(); // "Excel文件导入"
    void btnCsvExportClick();   // "导成csv"
    void btnCsvImportClick();   // "从csv导入"
    void btnMoveClick();        // "转移分组"
    void btnInterruptClick();   // "中断操作"
    void btnAddContactClick();  // "添加联系人"
    void btnEditContactClick(); // "修改联系人", double click
    void btnDeleteClick();      // "删除联系人"
    void btnSearchClick();      // "条件搜索"
    void btnSendListClick();    // "发送列表"
    void QuickSearch();         // Enter in the quick-search box
    void RunFinder(ContactFinder finder);

    // Mail, messenger and web-search entries of the grid's menu.
    void SendMail();
    void MessengerChat();
    void MessengerPresence();
    void WebSearch(ContactText field);

    // Shows a group's contacts with all groups below it (what a change of the tree's current row
    // does).
    void ShowGroup(qint64 catId);
    // Runs the grid's last statement again; the marks start again from the table.
    void Reload();
    // Loads a view into the grid; the tree keeps its current row.
    bool LoadView(const ContactView& view);

    // Where the grid layout is kept: SaveDBGridEh.ini in the data folder, and its section.
    static QString LayoutFile();
    static QString LayoutSection() { return QStringLiteral("fMainContactDBGridEh1GridLayout"); }

    // Widgets, for the main window and tests.
    GroupTree* groupTree() const { return m_tree; }
    ContactGrid* grid() const { return m_grid; }
    ContactGridModel* model() const { return m_model; }
    ContactGridFooter* footer() const { return m_footer; }
    QLineEdit* quickSearchBox() const { return m_quick; }
    QPushButton* button(const QString& caption) const;
    QToolButton* finderButton() const { return m_finderButton; }
    QMenu* gridMenu() const { return m_gridMenu; }
    QMenu* treeMenu() const { return m_treeMenu; }
    TfContactInfo* editor() const { return m_editor; }
    TFormManage* conditionDialog() const { return m_condition; }
    const ContactView& currentView() const { return m_view; }
    InterruptFlag& interruptFlag() { return m_interrupt; }
    // The CatID of the tree's current row, 0 when there is none.
    qint64 currentGroup() const;
    // Moves the tree to a group (true when it is in the tree).
    bool SelectGroup(qint64 catId);

    // How pages of the browser window and addresses for the desktop are shown; the main program
    // sets the real ones, tests record them.
    using PageShower = std::function<void(const QString& html)>;
    using AddressOpener = std::function<bool(const QUrl& address)>;
    void setPageShower(PageShower shower) { m_showPage = std::move(shower); }
    void setAddressOpener(AddressOpener opener) { m_openAddress = std::move(opener); }
    // The clock of the CSV file names.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

signals:
    // "发送列表": the main window switches to the send window's contact page.
    void sendListRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildGroupSide();
    QWidget* BuildGridSide();
    void BuildMenus();
    void FillTree();
    void OnCurrentGroupChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    ContactStore Store() const;
    // Runs a bulk loop with the grid detached, the toolbar disabled but for "中断操作", and the
    // window's input running now and then between rows.
    void RunBulk(QPushButton* own, const std::function<void(const RowYield&)>& loop);
    void ReportError(const QString& error);
    const ContactRow* CurrentRow() const;
    void FillEditorGroups(qint64 preselect);
    // Shows the editor; OK stores its row, reports storedText and reloads.
    void RunEditor(const QString& storedText);
    void Busy(bool on);

    Dialogs& m_dialogs;
    ContactGridModel* m_model;
    ContactView m_view;
    InterruptFlag m_interrupt{false};
    GroupNames m_groupNames;
    quint64 m_loadGeneration = 0;
    bool m_bulk = false;

    GroupTree* m_tree = nullptr;
    ContactGrid* m_grid = nullptr;
    ContactGridFooter* m_footer = nullptr;
    QLineEdit* m_quick = nullptr;
    QToolButton* m_finderButton = nullptr;
    QMenu* m_gridMenu = nullptr;
    QMenu* m_treeMenu = nullptr;
    QVector<QPushButton*> m_buttons;
    TfContactInfo* m_editor = nullptr;
    TFormManage* m_condition = nullptr;
    PageShower m_showPage;
    AddressOpener m_openAddress;
    std::function<QDateTime()> m_now;
};
