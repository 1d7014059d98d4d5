#pragma once

#include <QDialog>

class Dialogs;
class PhraseCategoryModel;
class PhraseListModel;
class PhraseStore;
class QAction;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTreeView;

// "常用短语": the phrase library in a tree of categories. Docked from the navigation it is where
// phrases are kept; the send window opens a fresh one modally to insert a phrase into its text
// ("插入常用语", with "插入短信") or to keep its text as a phrase ("保存为常用语").
class TfCommonMsg : public QDialog {
    Q_OBJECT
public:
    enum class Use { Docked, InsertIntoMessage, SaveMessage };

    TfCommonMsg(Dialogs& dialogs, Use use = Use::Docked, QWidget* parent = nullptr);
    ~TfCommonMsg() override;

    // The send window's two phrase buttons. PickPhrase returns the phrase chosen with "插入短信"
    // (null when the window was closed without one); SaveAsPhrase lets the user file the text.
    static QString PickPhrase(Dialogs& dialogs, const QString& messageText, QWidget* parent);
    static void SaveAsPhrase(Dialogs& dialogs, const QString& messageText, QWidget* parent);

    // The text "插入短信" took from the window (null until then).
    QString insertedText() const { return m_inserted; }

    QTreeView* tree() const { return m_tree; }
    PhraseCategoryModel* categoryModel() const { return m_categories; }
    QTableView* grid() const { return m_grid; }
    PhraseListModel* phraseModel() const { return m_phrases; }
    QPlainTextEdit* editor() const { return m_editor; }
    QPlainTextEdit* previewBox() const { return m_preview; }
    QComboBox* fieldList() const { return m_fields; }
    QPushButton* insertButton() const { return m_insert; }
    QAction* newCategoryAction() const { return m_newCategory; }
    QAction* renameCategoryAction() const { return m_renameCategory; }
    QAction* deleteCategoryAction() const { return m_deleteCategory; }
    QPushButton* button(const QString& caption) const;
    // The category the window stands on: the current node's id, 0 when there is none.
    int currentCatId() const;

public slots:
    void FormShow();
    void NewCategoryClick();
    void RenameCategoryClick();
    void DeleteCategoryClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void PreviewClick();
    void InsertClick();
    void FieldChosen(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Reads the tree again and stands on catId (on the last category when it is not there).
    void ShowCategories(int catId);
    void ListPhrases();
    void Warn(const QString& text);
    bool Check(bool ok, const QString& error);
    int currentPhraseRow() const;

    Dialogs& m_dialogs;
    Use m_use;
    QString m_inserted;
    PhraseCategoryModel* m_categories = nullptr;
    PhraseListModel* m_phrases = nullptr;
    QTreeView* m_tree = nullptr;
    QTableView* m_grid = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QComboBox* m_fields = nullptr;
    QPushButton* m_insert = nullptr;
    QAction* m_newCategory = nullptr;
    QAction* m_renameCategory = nullptr;
    QAction* m_deleteCategory = nullptr;
};
