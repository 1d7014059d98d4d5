#pragma once

#include "core/contacts/ContactImport.h"
#include "core/contacts/ImportSource.h"
#include "ui/contacts/OtherDatabaseDialog.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>

#include <functional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class SourceTableModel;

// The import window: contacts from a worksheet, from a table of another database through the
// 20 column mappings, or the whole book of an earlier installation. Created once; between
// showings it keeps the source, the chosen worksheet and the mappings.
class TfContactInfoExt : public QDialog {
    Q_OBJECT
public:
    TfContactInfoExt(QSqlDatabase db, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfContactInfoExt() override;

    // The target groups, as the contact book fills them: names and ids of the groups other than
    // the root group. "请选择分组" (id "0") comes first and is selected.
    void SetGroups(const QStringList& names, const QStringList& ids);
    // Fills the groups and shows the window modally; the contact book reloads afterwards.
    int ShowFor(const QStringList& names, const QStringList& ids);

    // How "其它数据库" asks for the source; the dialog by default, a script in tests.
    std::function<bool(OtherDatabaseChoice*)> askOtherDatabase;

    // Handlers, named after their controls.
    void btnExcelClick();
    void btnOtherDbClick();
    void cbSheetChange(int index);
    void btnImportClick();
    void btnOldDataClick();
    void btnCancelClick();

    // The controls, for the contact book's wiring and for tests.
    QLineEdit* fileField() const { return m_file; }
    QPushButton* excelButton() const { return m_excel; }
    QPushButton* otherDbButton() const { return m_otherDb; }
    QCheckBox* filterCheck() const { return m_filter; }
    QPushButton* oldDataButton() const { return m_oldData; }
    QComboBox* sheetList() const { return m_sheets; }
    QComboBox* groupList() const { return m_groups; }
    QComboBox* mappingList(int i) const { return m_mappings.at(i); }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTableView* preview() const { return m_preview; }
    SourceTableModel* previewModel() const { return m_model; }
    bool isImporting() const { return m_running; }

signals:
    // Contacts or groups were added or changed (the contact book reloads).
    void contactsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillSheetList();
    // Opens a source, fills the sheet list from it, and says what went wrong when it cannot.
    bool OpenSource(ImportSource::Kind kind, const QString& text);
    bool OpenRemembered();
    bool LoadTable(const QString& name);
    void FillMappings();
    void SetBusy(bool busy);
    bool Progress(int done, int total);

    QSqlDatabase m_db;
    Dialogs& m_dialogs;
    ImportSource m_source;
    // What to open again when the window is shown next: the kind and file or connection string,
    // and the chosen worksheet or table.
    ImportSource::Kind m_kind = ImportSource::Kind::None;
    QString m_sourceText;
    QString m_table;
    QStringList m_groupIds;
    bool m_running = false;
    bool m_stop = false;

    QLineEdit* m_file;
    QPushButton* m_excel;
    QPushButton* m_otherDb;
    QCheckBox* m_filter;
    QPushButton* m_oldData;
    QComboBox* m_sheets;
    QComboBox* m_groups;
    QVector<QComboBox*> m_mappings;
    QProgressBar* m_progress;
    QPushButton* m_import;
    QPushButton* m_cancel;
    QTableView* m_preview;
    SourceTableModel* m_model;
};

// Opens the import window for the contact book's "Excel文件导入": the target group list is
// filled from groups (name and CatID of each group other than the root group), and the window
// is shown modally. Returns when it closes; the book then reloads.
int OpenContactImport(TfContactInfoExt& window, const QVector<QPair<QString, int>>& groups);
