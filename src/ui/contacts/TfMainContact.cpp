/*
 * Builds and drives the contact book page: a group tree beside a grid of contacts, with two button
 * rows and context menus. The tree's current item leads through ShowGroup and LoadView to
 * store.Load and the grid model. The view last loaded is kept in m_view so Reload can repeat it
 * after every change. Bulk actions run through RunBulk, which freezes the other controls while a
 * loop polls m_interrupt and yields through InputBetweenRows. Each store operation uses a fresh
 * ContactStore on the main connection, and the grid's layout is saved on hide and restored on
 * show.
 */
#include "ui/contacts/TfMainContact.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "core/contacts/ContactGridModel.h"
#include "core/contacts/ContactPages.h"
#include "core/db/TDMData.h"
#include "ui/contacts/ContactGrid.h"
#include "ui/contacts/GroupTree.h"
#include "ui/contacts/CsvImportAction.h"
#include "ui/contacts/TfContactInfoExt.h"
#include "ui/contacts/TFormManage.h"
#include "ui/contacts/TfContactInfo.h"
#include "ui/history/GridExportOpener.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Lets the window's pending input run now and then: often enough that a click on "中断操作"
// lands at once, rarely enough that a long loop is not slowed down by it.
RowYield InputBetweenRows()
{
    // Held in a shared_ptr so every copy of the returned callable shares one timer. With the 30 ms
    // threshold, a loop calling it on every row runs events at most about once every 30 ms.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] {
        if (timer->elapsed() >= 30) {
            QCoreApplication::processEvents();
            timer->restart();
        }
    };
}

} // namespace

TfMainContact::TfMainContact(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_model(new ContactGridModel(this))
{
    setObjectName(QStringLiteral("fMainContact"));
    // The clock and the URL opener are stored as callables, so btnCsvExportClick and WebSearch go
    // through them rather than calling the system directly.
    m_now = [] { return QDateTime::currentDateTime(); };
    m_openAddress = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("联系人管理"));
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(BuildGroupSide());
    splitter->addWidget(BuildGridSide());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->addWidget(splitter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);

    // The editor and the condition dialog are built once and reused. BuildMenus comes last because
    // it needs m_grid and m_finderButton from BuildGridSide.
    m_editor = new TfContactInfo(m_dialogs, this);
    m_condition = new TFormManage(this);
    BuildMenus();
}

TfMainContact::~TfMainContact() = default;

ContactStore TfMainContact::Store() const
{
    // Fetches the named connection without opening it (the false argument); each caller gets its
    // own ContactStore value.
    return ContactStore(QSqlDatabase::database(TDMData::MainConnectionName(), false));
}

QString TfMainContact::LayoutFile()
{
    return TheAppState().appDir + QStringLiteral("SaveDBGridEh.ini");
}

// Finds a button by caption among those built in BuildGroupSide and BuildGridSide. The first match
// wins, and nullptr is returned when no button has that text.
QPushButton* TfMainContact::button(const QString& caption) const
{
    for (QPushButton* b : m_buttons) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

QWidget* TfMainContact::BuildGroupSide()
{
    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("groupSide"));
    side->setMinimumWidth(120);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // Caption and handler pairs. Each button also goes into m_buttons so that button() and RunBulk
    // can reach it.
    const std::pair<const char*, void (TfMainContact::*)()> actions[] = {
        {"添加组", &TfMainContact::btnAddGroupClick},
        {"修改组名", &TfMainContact::btnRenameGroupClick},
        {"删除组", &TfMainContact::btnDeleteGroupClick},
        {"修改上级", &TfMainContact::btnChangeParentClick},
    };
    for (const auto& [caption, slot] : actions) {
        auto* b = new QPushButton(QString::fromUtf8(caption), side);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        m_buttons << b;
    }
    m_tree = new GroupTree(side);
    m_tree->setObjectName(QStringLiteral("cxDBTreeList1"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TfMainContact::OnCurrentGroupChanged);
    // The menu opens at the click point mapped from the viewport, which is the widget whose
    // coordinates customContextMenuRequested reports for a scroll area.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_tree, 1);
    return side;
}

QWidget* TfMainContact::BuildGridSide()
{
    auto* side = new QWidget(this);
    // A null slot leaves the button unconnected; every button is recorded in m_buttons with its
    // caption.
    auto add = [this, side](QHBoxLayout* row, const char* caption, void (TfMainContact::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), side);
        if (slot)
            connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        m_buttons << b;
        return b;
    };
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(2);
    add(row1, "全选", &TfMainContact::btnSelectAllClick);
    add(row1, "导出到文件", &TfMainContact::btnExportClick);
    add(row1, "Excel文件导入", &TfMainContact::btnExcelImportClick);
    add(row1, "导成csv", &TfMainContact::btnCsvExportClick);
    add(row1, "从csv导入", &TfMainContact::btnCsvImportClick);
    add(row1, "转移分组", &TfMainContact::btnMoveClick);
    add(row1, "中断操作", &TfMainContact::btnInterruptClick);
    row1->addStretch(1);

    auto* row2 = new QHBoxLayout;
    row2->setSpacing(2);
    add(row2, "反选", &TfMainContact::btnInvertClick);
    add(row2, "添加联系人", &TfMainContact::btnAddContactClick);
    add(row2, "修改联系人", &TfMainContact::btnEditContactClick);
    add(row2, "删除联系人", &TfMainContact::btnDeleteClick);
    add(row2, "条件搜索", &TfMainContact::btnSearchClick);
    add(row2, "发送列表", &TfMainContact::btnSendListClick);
    m_finderButton = new QToolButton(side);
    m_finderButton->setText(QStringLiteral("查询重复"));
    m_finderButton->setPopupMode(QToolButton::InstantPopup);
    m_finderButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row2->addWidget(m_finderButton);
    m_quick = new QLineEdit(side);
    m_quick->setObjectName(QStringLiteral("edtQuick"));
    m_quick->setPlaceholderText(QStringLiteral("姓名/手机/QQ"));
    m_quick->setMaximumWidth(180);
    connect(m_quick, &QLineEdit::returnPressed, this, &TfMainContact::QuickSearch);
    row2->addWidget(m_quick);
    row2->addStretch(1);

    m_grid = new ContactGrid(side);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->filterHeader()->SetFilterColumns(kContactColumnCount,
                                             {int(ContactColumn::Seq), int(ContactColumn::Sel)});
    m_grid->setColumnHidden(int(ContactColumn::ID), true);
    connect(m_grid->filterHeader(), &FilterHeader::filterChanged, m_model,
            &ContactGridModel::SetFilter);
    // The sort indicator moves only when the model reports that the title click changed its sort.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_model->SortByTitleClick(column))
            m_grid->horizontalHeader()->setSortIndicator(m_model->sortColumn(),
                                                         m_model->sortOrder());
    });
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // -1 leaves no column marked until the first title click sorts.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { btnEditContactClick(); });
    m_footer = new ContactGridFooter(m_grid, side);
    // The footer repaints on model resets and layout changes, so row replacements and re-sorts
    // that emit these signals reach it.
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::layoutChanged, m_footer, qOverload<>(&QWidget::update));

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);
    return side;
}

void TfMainContact::BuildMenus()
{
    m_treeMenu = new QMenu(this);
    m_treeMenu->addAction(QStringLiteral("添加组"), this, &TfMainContact::btnAddGroupClick);
    m_treeMenu->addAction(QStringLiteral("组改组名"), this, &TfMainContact::btnRenameGroupClick);
    m_treeMenu->addAction(QStringLiteral("修改上级"), this, &TfMainContact::btnChangeParentClick);
    m_treeMenu->addAction(QStringLiteral("删除组"), this, &TfMainContact::btnDeleteGroupClick);

    m_gridMenu = new QMenu(this);
    m_gridMenu->addAction(QStringLiteral("发送邮件"), this, &TfMainContact::SendMail);
    m_gridMenu->addAction(QStringLiteral("QQ聊天"), this, &TfMainContact::MessengerChat);
    m_gridMenu->addAction(QStringLiteral("查看选择的客户QQ在线情况"), this,
                          &TfMainContact::MessengerPresence);
    m_gridMenu->addSeparator();
    // This menu uses NameDuplicates for names, while the "查询重复" button's list uses
    // NameDuplicatesAll; the other entries are the same.
    const std::pair<const char*, ContactFinder> gridFinders[] = {
        {"查询手机重复", ContactFinder::MobileDuplicates},
        {"查询电话重复", ContactFinder::TelDuplicates},
        {"姓名重复", ContactFinder::NameDuplicates},
        {"查询手机为空", ContactFinder::EmptyMobile},
        {"查询姓名为空", ContactFinder::EmptyName},
    };
    for (const auto& [caption, finder] : gridFinders) {
        // Copied to a plain local because structured bindings cannot be captured by a lambda
        // before C++20.
        const ContactFinder f = finder;
        m_gridMenu->addAction(QString::fromUtf8(caption), this, [this, f] { RunFinder(f); });
    }
    m_gridMenu->addSeparator();
    const std::pair<const char*, ContactText> searches[] = {
        {"baidu一下姓名", ContactText::Name},    {"baidu一下手机", ContactText::Mobile},
        {"baidu 一下QQ", ContactText::QQ},       {"baidu一下电话", ContactText::Tel},
        {"baidu  电子邮件", ContactText::EMail}, {"baidu一下公司", ContactText::CompanyName},
    };
    for (const auto& [caption, field] : searches) {
        const ContactText f = field;
        m_gridMenu->addAction(QString::fromUtf8(caption), this, [this, f] { WebSearch(f); });
    }
    m_grid->SetContextMenu(m_gridMenu);

    auto* finders = new QMenu(m_finderButton);
    const std::pair<const char*, ContactFinder> buttonFinders[] = {
        {"查询手机重复", ContactFinder::MobileDuplicates},
        {"查询电话重复", ContactFinder::TelDuplicates},
        {"查询姓名重复", ContactFinder::NameDuplicatesAll},
        {"查询手机为空", ContactFinder::EmptyMobile},
        {"查询姓名为空", ContactFinder::EmptyName},
    };
    for (const auto& [caption, finder] : buttonFinders) {
        const ContactFinder f = finder;
        finders->addAction(QString::fromUtf8(caption), this, [this, f] { RunFinder(f); });
    }
    m_finderButton->setMenu(finders);
}

// ---------------------------------------------------------------------------------------------
// Showing, the tree and the grid's views

void TfMainContact::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FillTree();
    // A restored layout may show the ID column, so the column is hidden again afterwards.
    m_grid->RestoreLayout(LayoutFile(), LayoutSection());
    m_grid->setColumnHidden(int(ContactColumn::ID), true);
}

void TfMainContact::hideEvent(QHideEvent* event)
{
    m_grid->SaveLayout(LayoutFile(), LayoutSection());
    QWidget::hideEvent(event);
}

// Reloads the groups, passes their names to the model for display, and rebuilds the tree. The
// current row is then TheAppState().contactGroupId's group, or failing that the last tree item.
// With an empty tree, ShowGroup(0) is called directly because no currentItemChanged will fire.
void TfMainContact::FillTree()
{
    ContactStore store = Store();
    const QVector<ContactGroup> groups = store.Groups();
    m_groupNames = GroupNames(groups);
    m_model->SetGroupNames(m_groupNames);

    m_tree->Fill(groups);

    // The last row, then the current contact group when it is in the tree; the group view
    // follows the tree's current row.
    if (!SelectGroup(TheAppState().contactGroupId)) {
        QTreeWidgetItem* last = m_tree->lastItem();
        if (last)
            m_tree->setCurrentItem(last);
        else
            ShowGroup(0);
    }
}

bool TfMainContact::SelectGroup(qint64 catId)
{
    QTreeWidgetItem* item = m_tree->itemOf(catId);
    if (!item)
        return false;
    // setCurrentItem on the item that is already current emits no currentItemChanged, so the view
    // is loaded directly in that case.
    if (m_tree->currentItem() == item)
        ShowGroup(catId);
    else
        m_tree->setCurrentItem(item);
    return true;
}

qint64 TfMainContact::currentGroup() const
{
    return m_tree->currentGroup();
}

void TfMainContact::OnCurrentGroupChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    Q_UNUSED(previous);
    // Changes made while GroupTree fills itself are ignored; FillTree chooses the row afterwards.
    if (m_tree->filling())
        return;
    ShowGroup(GroupTree::GroupOf(current));
}

void TfMainContact::Busy(bool on)
{
    if (on)
        m_tree->setCursor(Qt::BusyCursor);
    else
        m_tree->unsetCursor();
}

void TfMainContact::ShowGroup(qint64 catId)
{
    // The user may click another group while a large tree is expanded: only the view asked for
    // last is shown.
    const quint64 generation = ++m_loadGeneration;
    ContactStore store = Store();
    const ContactView view = m_tree->WalkGroupView(store, catId);
    if (generation != m_loadGeneration)
        return;
    Busy(true);
    LoadView(view);
    Busy(false);
}

bool TfMainContact::LoadView(const ContactView& view)
{
    // A bulk loop walks the rows now shown; they stay until it is done.
    if (m_bulk)
        return false;
    // Increasing it here also voids any ShowGroup walk still in progress, so a search or reload
    // loaded meanwhile is not overwritten.
    ++m_loadGeneration;
    m_view = view;
    ContactStore store = Store();
    ContactRows rows;
    const bool ok = store.Load(view, &rows);
    // Rows are passed to the model even when Load fails, and the error is reported afterwards;
    // m_view is updated either way.
    m_model->SetRows(std::move(rows), m_groupNames);
    m_footer->update();
    if (!ok)
        ReportError(store.lastError());
    return ok;
}

void TfMainContact::Reload()
{
    LoadView(m_view);
}

void TfMainContact::ReportError(const QString& error)
{
    m_dialogs.ShowWarn(error, false);
}

const ContactRow* TfMainContact::CurrentRow() const
{
    return m_model->rowAt(m_grid->currentIndex());
}

// ---------------------------------------------------------------------------------------------
// Groups

void TfMainContact::btnAddGroupClick()
{
    // 0 means no tree row is current; the new group becomes a child of the current one.
    const qint64 parent = currentGroup();
    if (parent == 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择上一级分类"), false);
        return;
    }
    const QString name = m_dialogs.ShowInputBox(QString());
    if (name.isEmpty())
        return;
    ContactStore store = Store();
    // AddGroup returns 0 on failure. After the tree is rebuilt, the new group is made current,
    // which loads its view.
    const qint64 id = store.AddGroup(name, parent);
    if (id == 0) {
        ReportError(store.lastError());
        return;
    }
    FillTree();
    SelectGroup(id);
}

void TfMainContact::btnRenameGroupClick()
{
    const qint64 id = currentGroup();
    if (id == 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择分类"), false);
        return;
    }
    // The current name prefills the input, and an empty answer cancels.
    const QString name = m_dialogs.ShowInputBox(m_tree->currentItem()->text(0));
    if (name.isEmpty())
        return;
    ContactStore store = Store();
    if (!store.RenameGroup(id, name)) {
        ReportError(store.lastError());
        return;
    }
    // Only the tree item's text changes; the tree is not refilled, so its current row and the
    // grid's view stay as they are.
    m_tree->currentItem()->setText(0, name);
}

void TfMainContact::btnDeleteGroupClick()
{
    const qint64 id = currentGroup();
    // The root group cannot be deleted, and the confirmation must return 1 for the deletion to go
    // ahead.
    if (id == 0 || id == ContactStore::kRootGroup) {
        m_dialogs.ShowWarn(QStringLiteral("请选择分类"), false);
        return;
    }
    if (m_dialogs.ShowWarn(QStringLiteral("真的要删除这个分类吗?"), true) != 1)
        return;
    ContactStore store = Store();
    if (!store.DeleteGroup(id)) {
        ReportError(store.lastError());
        return;
    }
    FillTree();
}

void TfMainContact::btnChangeParentClick()
{
    const qint64 id = currentGroup();
    if (id == 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择分类"), false);
        return;
    }
    // The typed text names the new parent group; ChangeParent resolves it and reports which case
    // applied.
    const QString name = m_dialogs.ShowInputBox(QString());
    if (name.isEmpty())
        return;
    ContactStore store = Store();
    switch (store.ChangeParent(id, name)) {
    // An unknown group name returns without a message.
    case ContactStore::ParentChange::NoSuchGroup:
        return;
    case ContactStore::ParentChange::Self:
        m_dialogs.ShowWarn(QStringLiteral("不能选自己为上级"), false);
        return;
    case ContactStore::ParentChange::Descendant:
        m_dialogs.ShowWarn(QStringLiteral("不能选自己的下级为上级"), false);
        return;
    case ContactStore::ParentChange::Failed:
        ReportError(store.lastError());
        return;
    case ContactStore::ParentChange::Changed:
        FillTree();
        SelectGroup(id);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Marks and bulk loops

void TfMainContact::RunBulk(QPushButton* own, const std::function<void(const RowYield&)>& loop)
{
    // The grid does not repaint per row; the other actions wait until the loop is done, but
    // "中断操作" stays within reach.
    m_bulk = true;
    // Only the buttons this call disabled are re-enabled, so a button that was already disabled
    // stays disabled. "中断操作" is skipped so it can set m_interrupt while the loop runs.
    QVector<QPushButton*> disabled;
    for (QPushButton* b : m_buttons) {
        if (b->isEnabled() && b->text() != QStringLiteral("中断操作")) {
            b->setEnabled(false);
            disabled << b;
        }
    }
    if (own)
        own->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_tree, m_grid, m_quick, m_finderButton})
        w->setEnabled(false);
    // Grid repaints are suspended for the loop, while the yield callback still lets input through
    // between rows.
    m_grid->setUpdatesEnabled(false);
    loop(InputBetweenRows());
    m_grid->setUpdatesEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_tree, m_grid, m_quick, m_finderButton})
        w->setEnabled(true);
    for (QPushButton* b : disabled)
        b->setEnabled(true);
    // m_bulk is cleared last; until then LoadView refuses, so the rows the loop walks stay in
    // place.
    m_bulk = false;
}

void TfMainContact::btnSelectAllClick()
{
    RunBulk(button(QStringLiteral("全选")),
            [this](const RowYield& yield) { m_model->MarkAll(m_interrupt, yield); });
}

void TfMainContact::btnInvertClick()
{
    RunBulk(button(QStringLiteral("反选")),
            [this](const RowYield& yield) { m_model->InvertMarks(m_interrupt, yield); });
}

void TfMainContact::btnInterruptClick()
{
    // The bulk loops receive m_interrupt and check it to stop early.
    m_interrupt = true;
}

void TfMainContact::btnDeleteClick()
{
    if (m_dialogs.ShowWarn(QStringLiteral("确定要删除已经选择的客户吗?"), true) != 1)
        return;
    BulkResult result;
    RunBulk(button(QStringLiteral("删除联系人")), [&](const RowYield& yield) {
        ContactStore store = Store();
        // The marked ids are taken from the model when the loop starts and passed with m_interrupt
        // and the yield callback to the store.
        result = store.DeleteMarked(m_model->MarkedIds(), m_interrupt, yield);
    });
    // The grid reloads in every case, so contacts deleted before an interrupt or an error
    // disappear from it.
    Reload();
    if (!result.ok())
        ReportError(result.error);
}

void TfMainContact::btnMoveClick()
{
    const QString name = m_dialogs.ShowInputBox(QString());
    if (name.isEmpty())
        return;
    ContactStore store = Store();
    const std::optional<qint64> target = store.FindGroup(name);
    // nullopt with an empty lastError means no group has that name; with an error text, the lookup
    // itself failed.
    if (!target) {
        if (!store.lastError().isEmpty())
            ReportError(store.lastError());
        else
            m_dialogs.ShowWarn(QStringLiteral("你录入的分组不存在!请确认"), false);
        return;
    }
    BulkResult result;
    if (m_dialogs.ShowWarn(QStringLiteral("确定要移动已经选择的客户吗?"), true) == 1) {
        RunBulk(button(QStringLiteral("转移分组")), [&](const RowYield& yield) {
            // The store opened for the lookup is reused for the move, and the confirmation decides
            // whether the move runs at all.
            result = store.MoveMarked(m_model->MarkedIds(), *target, m_interrupt, yield);
        });
    }
    Reload();
    if (!result.ok())
        ReportError(result.error);
}

// ---------------------------------------------------------------------------------------------
// Single contacts

void TfMainContact::FillEditorGroups(qint64 preselect)
{
    ContactStore store = Store();
    m_editor->SetGroups(store.TargetGroups(), preselect);
    // The editor saves through this step on its own (the "保存后新增" path noted in RunEditor). Each
    // call opens a fresh store and passes its error text back.
    m_editor->SetSaveStep([this](ContactRow* row, QString* error) {
        ContactStore s = Store();
        if (s.Save(row))
            return true;
        *error = s.lastError();
        return false;
    });
}

void TfMainContact::btnAddContactClick()
{
    FillEditorGroups(TheAppState().contactGroupId);
    m_editor->SetRow(ContactRow());
    RunEditor(QStringLiteral("添加成功!"));
}

void TfMainContact::RunEditor(const QString& storedText)
{
    // A rejected editor still reloads, since rows may have been saved through the save step. An
    // accepted one hands back its row, which is saved here before the message is shown.
    if (m_editor->exec() != QDialog::Accepted) {
        // Contacts stored with "保存后新增" stay; the grid shows them.
        Reload();
        return;
    }
    ContactRow row = m_editor->row();
    ContactStore store = Store();
    if (!store.Save(&row)) {
        ReportError(store.lastError());
        return;
    }
    m_dialogs.ShowWarn(storedText, false);
    Reload();
}

void TfMainContact::btnEditContactClick()
{
    const ContactRow* current = CurrentRow();
    // Rows without an ID are ignored. The contact is fetched from the store again rather than
    // taken from the grid row.
    if (!current || current->ID == 0)
        return;
    FillEditorGroups(current->CatID);
    ContactStore store = Store();
    const std::optional<ContactRow> stored = store.Contact(current->ID);
    if (!stored) {
        m_dialogs.ShowWarn(QStringLiteral("请选择要更改的客户!"), false);
        return;
    }
    m_editor->SetRow(*stored);
    RunEditor(QStringLiteral("修改成功!"));
}

// ---------------------------------------------------------------------------------------------
// Searches, exports and hand-over

void TfMainContact::QuickSearch()
{
    // When QuickSearchView returns no view, the grid keeps its current rows.
    if (const auto view = QuickSearchView(m_quick->text()))
        LoadView(*view);
}

void TfMainContact::btnSearchClick()
{
    QStringList names;
    // The search dialog's group names come from TargetGroups, as the editor's groups do.
    for (const ContactGroup& g : Store().TargetGroups())
        names << g.CatName;
    m_condition->SetGroupNames(names);
    if (m_condition->exec() != QDialog::Accepted)
        return;
    LoadView(ConditionView(m_condition->Conditions()));
}

void TfMainContact::RunFinder(ContactFinder finder)
{
    LoadView(FinderView(finder));
}

void TfMainContact::btnExportClick()
{
    ExportAndOpenGrid(*m_model, QStringLiteral("通信录"), m_dialogs);
}

void TfMainContact::btnExcelImportClick()
{
    QVector<QPair<QString, int>> groups;
    for (const ContactGroup& g : Store().TargetGroups())
        groups.append({g.CatName, int(g.CatID)});
    // A new import window is built for each click and destroyed on return, so what it remembers
    // between showings lasts only for this click; the grid reloads afterwards.
    TfContactInfoExt window(QSqlDatabase::database(TDMData::MainConnectionName(), false), m_dialogs, this);
    OpenContactImport(window, groups);
    Reload();
}

void TfMainContact::btnCsvImportClick()
{
    RunCsvImport(this, QSqlDatabase::database(TDMData::MainConnectionName(), false), m_dialogs);
    Reload();
}

void TfMainContact::btnCsvExportClick()
{
    const QString folder = m_dialogs.PickFolder(QStringLiteral("选择目录"));
    if (folder.isEmpty())
        return;
    // The file name is built from the chosen folder and m_now(), and its separators are made
    // native for both the write and the message.
    const QString path = QDir::toNativeSeparators(ContactCsvPath(folder, m_now()));
    QString error;
    // Grid repaints are held off while the model is read for writing.
    m_grid->setUpdatesEnabled(false);
    const bool ok = WriteContactCsv(*m_model, path, &error);
    m_grid->setUpdatesEnabled(true);
    if (!ok) {
        m_dialogs.ShowWarn(error, false);
        return;
    }
    m_dialogs.ShowWarn(QStringLiteral("生成 ") + path + QStringLiteral(" 成功!"), false);
}

void TfMainContact::btnSendListClick()
{
    emit sendListRequested();
}

void TfMainContact::SendMail()
{
    const QString page = MailPageOf(CurrentRow());
    // An empty page or an unset m_showPage leaves nothing shown.
    if (!page.isEmpty() && m_showPage)
        m_showPage(page);
}

void TfMainContact::MessengerChat()
{
    const QString site = TheAppState().appTitle;
    // The app title is passed into each messenger link that is built.
    const QString page = ChatPageOf(
        CurrentRow(), [&site](const QString& number) { return MessengerLink(number, site); });
    if (!page.isEmpty() && m_showPage)
        m_showPage(page);
}

void TfMainContact::MessengerPresence()
{
    const QVector<const ContactRow*> rows = m_model->ShownRows();
    QString page;
    // Runs as a bulk loop with no button of its own. Whatever page PresencePage returns, also
    // after an interrupt, is shown.
    RunBulk(nullptr, [&](const RowYield& yield) {
        page = PresencePage(rows, TheAppState().appTitle, m_interrupt, yield);
    });
    if (m_showPage)
        m_showPage(page);
}

void TfMainContact::WebSearch(ContactText field)
{
    const ContactRow* row = CurrentRow();
    // With no current row the search text is empty, and the address is still opened.
    const QString text = row ? (*row)[field] : QString();
    if (m_openAddress)
        m_openAddress(WebSearchAddress(text));
}
