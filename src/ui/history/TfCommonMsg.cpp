/*
 * Manages the phrase library: a category tree on the left and, on the right, the phrases of the
 * current category with an editor to add, change or delete them. Every action goes through a
 * PhraseStore made on the main connection, then rereads the tree or the grid, so the window keeps
 * no data beyond its models. The current tree node drives the grid through currentChanged, and a
 * click also records the category in the app state so that FormShow, run on every show, returns to
 * it. The Use value decides whether the window embeds in the main window, inserts a phrase or
 * saves a text.
 */
#include "ui/history/TfCommonMsg.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "core/db/TDMData.h"
#include "core/history/PhraseStore.h"
#include "ui/history/HistoryModels.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// database(name, false) only looks up the main connection without opening it, so each call gets a
// store on whatever connection is registered under that name at that moment.
PhraseStore Store()
{
    return PhraseStore(QSqlDatabase::database(TDMData::MainConnectionName(), false));
}

} // namespace

TfCommonMsg::TfCommonMsg(Dialogs& dialogs, Use use, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_use(use)
{
    setObjectName(QStringLiteral("TfCommonMsg"));
    setWindowTitle(QStringLiteral("常用短语"));
    // Docked, Qt::Widget makes the dialog a plain child widget the main window can hold as a page;
    // the two modal uses get a window size instead.
    if (use == Use::Docked)
        setWindowFlags(Qt::Widget);
    else
        resize(760, 520);

    auto* layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    layout->addWidget(splitter);

    // Left: the category tree and its three commands.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("分类名称:"), left));
    m_categories = new PhraseCategoryModel(this);
    m_tree = new QTreeView(left);
    m_tree->setModel(m_categories);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_newCategory = new QAction(QStringLiteral("新建子短语分类"), m_tree);
    m_renameCategory = new QAction(QStringLiteral("重命名当前分类名称"), m_tree);
    m_deleteCategory = new QAction(QStringLiteral("删除当前短语分类"), m_tree);
    m_tree->addActions({m_newCategory, m_renameCategory, m_deleteCategory});
    leftLayout->addWidget(m_tree);
    connect(m_newCategory, &QAction::triggered, this, &TfCommonMsg::NewCategoryClick);
    connect(m_renameCategory, &QAction::triggered, this, &TfCommonMsg::RenameCategoryClick);
    connect(m_deleteCategory, &QAction::triggered, this, &TfCommonMsg::DeleteCategoryClick);
    // Any change of current node, whether by click, keyboard or setCurrentIndex in ShowCategories,
    // reloads the grid for that node.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ListPhrases(); });
    // Only a click records the category, so keyboard moves and programmatic selection do not
    // change where the window reopens; a node without an id counts as the root.
    connect(m_tree, &QTreeView::clicked, this, [](const QModelIndex& index) {
        const QVariant id = index.data(PhraseCategoryModel::CatIdRole);
        TheAppState().phraseGroupId = id.isValid() ? id.toInt() : PhraseStore::kRootCatID;
    });

    // Right: the buttons, the editor, the placeholder list, the preview and the phrase grid.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // Each button's object name is its caption, which is how button() finds it again with
    // findChild.
    auto add = [&](const QString& caption, void (TfCommonMsg::*slot)()) {
        auto* b = new QPushButton(caption, right);
        b->setObjectName(caption);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("添加"), &TfCommonMsg::AddClick);
    add(QStringLiteral("修改"), &TfCommonMsg::EditClick);
    add(QStringLiteral("删除"), &TfCommonMsg::DeleteClick);
    m_insert = add(QStringLiteral("插入短信"), &TfCommonMsg::InsertClick);
    // Only PickPhrase's window shows this button, the one way the user can fill insertedText.
    m_insert->setVisible(use == Use::InsertIntoMessage);
    buttons->addStretch();
    rightLayout->addLayout(buttons);
    m_editor = new QPlainTextEdit(right);
    m_editor->setObjectName(QStringLiteral("PhraseEditor"));
    m_editor->setMaximumHeight(90);
    rightLayout->addWidget(m_editor);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(new QLabel(QStringLiteral("插入动态字段"), right));
    m_fields = new QComboBox(right);
    m_fields->addItems({QStringLiteral("请选择"), QStringLiteral("姓名"), QStringLiteral("性别"),
                        QStringLiteral("积分")});
    fieldRow->addWidget(m_fields);
    auto* preview = new QPushButton(QStringLiteral("预览"), right);
    preview->setObjectName(QStringLiteral("预览"));
    fieldRow->addWidget(preview);
    fieldRow->addStretch();
    rightLayout->addLayout(fieldRow);
    connect(m_fields, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TfCommonMsg::FieldChosen);
    connect(preview, &QPushButton::clicked, this, &TfCommonMsg::PreviewClick);
    m_preview = new QPlainTextEdit(right);
    m_preview->setObjectName(QStringLiteral("PreviewBox"));
    m_preview->setReadOnly(true);
    m_preview->setMaximumHeight(70);
    rightLayout->addWidget(m_preview);

    m_phrases = new PhraseListModel(this);
    m_grid = NewReadOnlyGrid(m_phrases, right);
    rightLayout->addWidget(m_grid, 1);
    // Double-clicking a phrase copies it into the editor, which is how EditClick gets the text to
    // change; an empty phrase leaves the editor as it is.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const Phrase* phrase = m_phrases->rowAt(index.row());
        if (phrase && !phrase->Content.isEmpty())
            m_editor->setPlainText(phrase->Content);
    });
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 520});
}

TfCommonMsg::~TfCommonMsg() = default;

// The window lives on the stack for one modal run; insertedText is read after exec returns and
// stays null when the user closed it without inserting.
QString TfCommonMsg::PickPhrase(Dialogs& dialogs, const QString& messageText, QWidget* parent)
{
    TfCommonMsg window(dialogs, Use::InsertIntoMessage, parent);
    window.m_editor->setPlainText(messageText);
    window.exec();
    return window.insertedText();
}

// The text is only placed in the editor; it becomes a phrase when the user picks a category and
// presses 添加, and nothing is reported back to the caller.
void TfCommonMsg::SaveAsPhrase(Dialogs& dialogs, const QString& messageText, QWidget* parent)
{
    TfCommonMsg window(dialogs, Use::SaveMessage, parent);
    window.m_editor->setPlainText(messageText);
    window.exec();
}

QPushButton* TfCommonMsg::button(const QString& caption) const
{
    return findChild<QPushButton*>(caption);
}

void TfCommonMsg::showEvent(QShowEvent* event)
{
    // Rereads categories and phrases on every show, before the base handler, so each appearance
    // reflects changes made elsewhere.
    FormShow();
    QDialog::showEvent(event);
}

void TfCommonMsg::hideEvent(QHideEvent* event)
{
    // Closing the docked window (docking another) leaves nothing half-typed for next time; a
    // modal window keeps its text until it is gone.
    if (m_use == Use::Docked)
        m_editor->clear();
    QDialog::hideEvent(event);
}

void TfCommonMsg::keyPressEvent(QKeyEvent* event)
{
    // Docked, the window is a page of the main window: Escape must not make it vanish.
    if (m_use == Use::Docked && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfCommonMsg::FormShow()
{
    // Back on the category last clicked.
    ShowCategories(TheAppState().phraseGroupId);
    // ShowCategories may leave the current node unchanged, and then currentChanged does not fire,
    // so the grid is reloaded here as well.
    ListPhrases();
}

void TfCommonMsg::ShowCategories(int catId)
{
    QString error;
    // On a read failure the error is reported, and the tree is still filled with what Categories
    // returned.
    const auto categories = Store().Categories(&error);
    Check(error.isEmpty(), error);
    m_categories->setCategories(categories);
    // Fully expanded so that the node chosen below is visible.
    m_tree->expandAll();
    // On the given category, or on the last one when it is not there.
    QModelIndex at = m_categories->indexOfCatId(catId);
    if (!at.isValid())
        at = m_categories->lastCategoryIndex();
    if (at.isValid())
        m_tree->setCurrentIndex(at);
}

int TfCommonMsg::currentCatId() const
{
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? current.data(PhraseCategoryModel::CatIdRole).toInt() : 0;
}

void TfCommonMsg::ListPhrases()
{
    QString error;
    // No node, or the root: every phrase.
    const int id = currentCatId();
    const auto phrases = Store().PhrasesOf(id == 0 ? PhraseStore::kRootCatID : id, &error);
    Check(error.isEmpty(), error);
    m_phrases->setRows(phrases);
    // The first phrase becomes current so that edit, delete and insert have a row to act on at
    // once.
    if (m_phrases->rowCount() > 0)
        m_grid->selectRow(0);
}

void TfCommonMsg::Warn(const QString& text)
{
    m_dialogs.ShowWarn(text, false, QStringLiteral("Velmora"));
}

bool TfCommonMsg::Check(bool ok, const QString& error)
{
    // The 保存失败 prefix is used for every failure routed here, reads included; returning ok lets
    // callers write if (Check(...)).
    if (!ok)
        Warn(QStringLiteral("保存失败：") + error);
    return ok;
}

int TfCommonMsg::currentPhraseRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    // -1 when the grid has no current cell.
    return current.isValid() ? current.row() : -1;
}

void TfCommonMsg::NewCategoryClick()
{
    const int parentId = currentCatId();
    // A new category needs a parent, so with no node chosen nothing is asked.
    if (parentId == 0) {
        Warn(QStringLiteral("请选择上一级分类"));
        return;
    }
    const QString name = m_dialogs.ShowInputBox(QString());
    // An empty name stops here without touching the store.
    if (name.isEmpty())
        return;
    QString error;
    const int id = Store().AddCategory(parentId, name, &error);
    // AddCategory returns 0 on failure; on success the tree is reread and stays on the parent, as
    // the new category is not selected.
    if (Check(id != 0, error))
        ShowCategories(parentId);
}

void TfCommonMsg::RenameCategoryClick()
{
    const int id = currentCatId();
    if (id == 0) {
        Warn(QStringLiteral("请选择分类"));
        return;
    }
    const QString name = m_dialogs.ShowInputBox(QString());
    if (name.isEmpty())
        return;
    QString error;
    if (Check(Store().RenameCategory(id, name, &error), error))
        ShowCategories(id);
}

void TfCommonMsg::DeleteCategoryClick()
{
    const int id = currentCatId();
    if (id == 0 || id == PhraseStore::kRootCatID) {
        Warn(QStringLiteral("请选择分类"));
        return;
    }
    // Only a 1 from the confirmation box goes on; any other answer cancels.
    if (m_dialogs.ShowWarn(QStringLiteral("真的要删除这个分类吗?"), true,
                           QStringLiteral("Velmora"))
        != 1)
        return;
    QString error;
    if (!Check(Store().DeleteCategory(id, &error), error))
        return;
    // Id 0 stands for no category here, so unless the model has a node with it the tree falls back
    // to the last category; the grid is then reloaded explicitly in case the current node did not
    // change.
    ShowCategories(0);
    ListPhrases();
}

void TfCommonMsg::AddClick()
{
    const QString text = m_editor->toPlainText();
    if (text.isEmpty())
        return;
    const int id = currentCatId();
    if (id == 0) {
        Warn(QStringLiteral("请选择上一级分类"));
        return;
    }
    QString error;
    // AddPhrase returns 0 on failure, leaving the editor text in place for another try.
    if (!Check(Store().AddPhrase(id, text, &error) != 0, error))
        return;
    m_editor->clear();
    ListPhrases();
    // ListPhrases selected row 0; this moves the selection to the last row instead.
    m_grid->selectRow(m_phrases->rowCount() - 1);
}

void TfCommonMsg::EditClick()
{
    const QString text = m_editor->toPlainText();
    if (text.isEmpty())
        return;
    // The confirmation comes before the row check, so it is asked even when no phrase is current,
    // and nothing is saved then.
    const bool ok = m_dialogs.ShowWarn(QStringLiteral("真的要修改吗?"), true,
                                       QStringLiteral("Velmora"))
        == 1;
    const Phrase* phrase = m_phrases->rowAt(currentPhraseRow());
    if (ok && phrase) {
        // Remembered so the same row is selected again after ListPhrases moves to row 0.
        const int row = currentPhraseRow();
        QString error;
        if (Check(Store().UpdatePhrase(phrase->MSGID, text, &error), error)) {
            ListPhrases();
            m_grid->selectRow(row);
        }
    }
    // The editor is cleared in every case past the empty check, including a refusal or a failed
    // save.
    m_editor->clear();
}

void TfCommonMsg::DeleteClick()
{
    const Phrase* phrase = m_phrases->rowAt(currentPhraseRow());
    if (!phrase)
        return;
    // Only a 1 from the confirmation box deletes.
    if (m_dialogs.ShowWarn(QStringLiteral("真的要删除吗?"), true, QStringLiteral("Velmora")) != 1)
        return;
    QString error;
    if (Check(Store().DeletePhrase(phrase->MSGID, &error), error))
        ListPhrases();
}

void TfCommonMsg::FieldChosen(int index)
{
    // When PhrasePlaceholderFor returns nothing for the index, the editor is left alone.
    const QString placeholder = PhrasePlaceholderFor(index);
    if (placeholder.isEmpty())
        return;
    // The placeholder always goes at the end of the text, not at the cursor, and the cursor
    // follows it there.
    m_editor->setPlainText(m_editor->toPlainText() + placeholder);
    m_editor->moveCursor(QTextCursor::End);
}

void TfCommonMsg::PreviewClick()
{
    // PreviewPhrase renders the editor's text with its placeholders filled; the editor itself is
    // unchanged.
    m_preview->setPlainText(PreviewPhrase(m_editor->toPlainText()));
}

void TfCommonMsg::InsertClick()
{
    const Phrase* phrase = m_phrases->rowAt(currentPhraseRow());
    if (!phrase || phrase->Content.isEmpty())
        return;
    // The phrase comes from the grid's current row, not from the editor; accept ends the exec
    // started by PickPhrase.
    m_insert->hide();
    m_inserted = phrase->Content;
    accept();
}
