/*
 * Runs the contact import window. A source is opened (a spreadsheet file or another database), and
 * its sheets or tables fill the sheet list. Choosing one reads it into the preview model and
 * refills every mapping list with its column names. "导入" turns the chosen group, the duplicate
 * filter and the mapping choices into options for ImportMappedRows, while "导入旧版数据" goes through
 * RunOldDataImport. Both loops report through Progress, which runs pending events so "取消" can set
 * m_stop, and done() refuses to close while m_running is set. The source is closed on each close
 * and reopened from m_kind, m_sourceText and m_table on the next showing.
 */
#include "ui/contacts/TfContactInfoExt.h"

#include "core/base/Dialogs.h"
#include "core/base/ResponsiveCall.h"
#include "ui/contacts/SourceTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>


namespace {

// Placeholder entries kept at index 0 of the sheet, group and mapping lists; the code below treats
// index 0 or less as nothing chosen.
const QString kPickSheet = QStringLiteral("请选择工作表");
const QString kPickGroup = QStringLiteral("请选择分组");
const QString kPickColumn = QStringLiteral("请选择列");
constexpr int kPreviewColumnWidth = 120;

} // namespace

TfContactInfoExt::TfContactInfoExt(QSqlDatabase db, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_db(db), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("导入联系人"));
    setModal(true);

    m_file = new QLineEdit(this);
    m_file->setReadOnly(true);
    m_excel = new QPushButton(QStringLiteral("浏览excel"), this);
    m_otherDb = new QPushButton(QStringLiteral("其它数据库"), this);
    m_filter = new QCheckBox(QStringLiteral("导入时过滤重复号码"), this);
    m_oldData = new QPushButton(QStringLiteral("导入旧版数据"), this);
    m_sheets = new QComboBox(this);
    m_sheets->addItem(kPickSheet);
    m_groups = new QComboBox(this);
    m_groups->addItem(kPickGroup);
    // m_groupIds runs parallel to m_groups: entry i is the id of combo item i, so the placeholder
    // gets "0" here until SetGroups replaces both.
    m_groupIds << QStringLiteral("0");

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("选择要导入文件"), this), 0, 0);
    top->addWidget(m_file, 0, 1, 1, 3);
    top->addWidget(m_excel, 0, 4);
    top->addWidget(m_otherDb, 0, 5);
    top->addWidget(m_filter, 1, 1);
    top->addWidget(m_oldData, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("选择工作组"), this), 2, 0);
    top->addWidget(m_sheets, 2, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("选择分组"), this), 2, 3);
    top->addWidget(m_groups, 2, 4, 1, 2);

    // The mapping lists in two columns, as the labels pair up.
    auto* mapping = new QGridLayout;
    // One label and one list per import column, in order; m_mappings[i] is read back by index to
    // fill options.sourceColumn[i] in btnImportClick.
    for (int i = 0; i < kContactImportColumnCount; ++i) {
        auto* list = new QComboBox(this);
        list->addItem(kPickColumn);
        list->setMinimumWidth(120);
        auto* label = new QLabel(QString::fromUtf8(kContactImportColumns[size_t(i)].label), this);
        label->setBuddy(list);
        // The first half of the columns fills grid columns 0 and 1, and the rest fill columns 2
        // and 3. With 5 import columns, half is 3: i = 0..2 go to rows 0..2 at column 0, and i = 3
        // and 4 go to rows 0 and 1 at column 2.
        const int half = (kContactImportColumnCount + 1) / 2;
        const int row = i % half;
        const int col = i / half * 2;
        mapping->addWidget(label, row, col);
        mapping->addWidget(list, row, col + 1);
        m_mappings << list;
    }

    m_progress = new QProgressBar(this);
    m_progress->setVisible(false);
    m_import = new QPushButton(QStringLiteral("导入"), this);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_cancel);

    m_model = new SourceTableModel(this);
    m_preview = new QTableView(this);
    m_preview->setModel(m_model);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->horizontalHeader()->setDefaultSectionSize(kPreviewColumnWidth);
    m_preview->setMinimumHeight(160);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(mapping);
    layout->addLayout(buttons);
    layout->addWidget(m_preview, 1);
    resize(760, 640);

    // The default asker runs OtherDatabaseDialog seeded with the current choice and writes the
    // result back only on acceptance; a false return leaves the choice untouched and ends
    // btnOtherDbClick.
    askOtherDatabase = [this](OtherDatabaseChoice* choice) {
        OtherDatabaseDialog dialog(*choice, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        *choice = dialog.choice();
        return true;
    };

    connect(m_excel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
    connect(m_otherDb, &QPushButton::clicked, this, [this] { btnOtherDbClick(); });
    // activated is emitted only for user picks, so the setCurrentIndex(0) calls in FillSheetList
    // do not load a table.
    connect(m_sheets, &QComboBox::activated, this, [this](int index) { cbSheetChange(index); });
    connect(m_import, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(m_oldData, &QPushButton::clicked, this, [this] { btnOldDataClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TfContactInfoExt::~TfContactInfoExt() = default;

void TfContactInfoExt::SetGroups(const QStringList& names, const QStringList& ids)
{
    m_groups->clear();
    m_groups->addItem(kPickGroup);
    m_groups->addItems(names);
    // Rebuilt with "0" first so m_groupIds[k] keeps matching combo index k; ids must come in the
    // same order as names.
    m_groupIds = QStringList{QStringLiteral("0")} + ids;
    m_groups->setCurrentIndex(0);
}

int TfContactInfoExt::ShowFor(const QStringList& names, const QStringList& ids)
{
    SetGroups(names, ids);
    return exec();
}

// Splits the (name, CatID) pairs into parallel name and id-string lists for SetGroups. For
// example, {("A", 7)} gives names ["A"] and ids ["7"], which sit at combo index 1 behind the
// placeholder.
int OpenContactImport(TfContactInfoExt& window, const QVector<QPair<QString, int>>& groups)
{
    QStringList names;
    QStringList ids;
    for (const auto& [name, id] : groups) {
        names << name;
        ids << QString::number(id);
    }
    return window.ShowFor(names, ids);
}

void TfContactInfoExt::showEvent(QShowEvent* event)
{
    // Reopening happens only when a table name survived the last close, since done() closes the
    // source but leaves m_table set.
    QDialog::showEvent(event);
    // The worksheet or table chosen at an earlier showing is opened again.
    if (!m_source.isOpen() && !m_table.isEmpty())
        OpenRemembered();
}

void TfContactInfoExt::done(int result)
{
    if (m_running) { // "取消" during an import stops it; the window closes when it has ended
        m_stop = true;
        return;
    }
    // The source is closed with the window; what to open again is remembered.
    m_source.Close();
    QDialog::done(result);
}

// Reopens the remembered source without touching the sheet list, then reloads m_table. The mapping
// indices are saved first because LoadTable's FillMappings resets every list to index 0.
// Afterwards each saved index is put back if the new list is long enough, so a saved 4 with only 3
// items leaves that list on the placeholder. On an open failure m_table is cleared so later
// showings do not retry, and no warning is shown.
bool TfContactInfoExt::OpenRemembered()
{
    QString error;
    const bool ok = m_kind == ImportSource::Kind::Spreadsheet
        ? m_source.OpenSpreadsheet(m_sourceText, &error)
        : m_source.OpenDatabase(m_kind, m_sourceText, &error);
    if (!ok) {
        m_table.clear();
        m_model->clear();
        return false;
    }
    QVector<int> chosen;
    for (QComboBox* list : m_mappings)
        chosen << list->currentIndex();
    // Copied because LoadTable takes its name by reference, and its failure path clears m_table.
    const QString table = m_table;
    if (!LoadTable(table))
        return false;
    // The mappings made before stay as they were, since the columns are the same.
    for (int i = 0; i < m_mappings.size(); ++i) {
        if (chosen[i] < m_mappings[i]->count())
            m_mappings[i]->setCurrentIndex(chosen[i]);
    }
    return true;
}

// Rebuilds the sheet list from the open source and drops any loaded table: m_table, the preview
// and the mappings all go back to empty.
void TfContactInfoExt::FillSheetList()
{
    m_sheets->clear();
    m_sheets->addItem(kPickSheet);
    m_sheets->addItems(m_source.TableNames());
    m_sheets->setCurrentIndex(0);
    m_table.clear();
    m_model->clear();
    FillMappings();
}

void TfContactInfoExt::btnExcelClick()
{
    const QString file = m_dialogs.OpenFileName(
        QString(), QStringLiteral("Excel97-2003 数据文件(*.xls);;Excel2007 数据文件(*.xlsx *.xls);;"
                                  "OpenDocument 表格(*.ods)"));
    if (file.isEmpty())
        return;
    m_file->setText(QFileInfo(file).absoluteFilePath());
    OpenSource(ImportSource::Kind::Spreadsheet, file);
}

void TfContactInfoExt::btnOtherDbClick()
{
    // The current source is closed before the choice is asked for, whatever the answer.
    m_source.Close();
    OtherDatabaseChoice choice = RememberedOtherDatabase();
    if (!askOtherDatabase || !askOtherDatabase(&choice))
        return;
    // The accepted choice becomes the starting choice for the next "其它数据库" click. ODBC choices
    // leave the file field empty instead of showing their text.
    RememberedOtherDatabase() = choice;
    m_file->setText(choice.kind == ImportSource::Kind::Odbc ? QString() : choice.text);
    OpenSource(choice.kind, choice.text);
}

// On failure m_kind is reset to None and m_sourceText to empty, so OpenRemembered and LoadTable
// see no source. FillSheetList runs either way, clearing the table, preview and mappings, and the
// error from the open call is shown after the list is rebuilt.
bool TfContactInfoExt::OpenSource(ImportSource::Kind kind, const QString& text)
{
    m_source.Close();
    QString error;
    SetBusy(true);
    const bool ok = kind == ImportSource::Kind::Spreadsheet
        ? m_source.OpenSpreadsheet(text, &error)
        : m_source.OpenDatabase(kind, text, &error);
    SetBusy(false);
    m_kind = ok ? kind : ImportSource::Kind::None;
    m_sourceText = ok ? text : QString();
    FillSheetList();
    if (!ok)
        m_dialogs.ShowWarn(error, false);
    return ok;
}

// Reads one sheet or table into the preview model and refills the mappings from its columns. On
// failure the previous table is dropped as well, so m_table, the model and the mapping lists never
// refer to a table that did not load.
bool TfContactInfoExt::LoadTable(const QString& name)
{
    SourceTable table;
    QString error;
    bool ok = false;
    SetBusy(true);
    if (m_kind == ImportSource::Kind::Spreadsheet) {
        // Workbooks are read off the window's thread; database connections stay on theirs.
        ImportSource* source = &m_source;
        // table, error and ok are captured by reference and read once RunOffThread returns; the
        // source is captured as a pointer.
        RunOffThread([source, name, &table, &error, &ok] {
            ok = source->ReadTable(name, &table, &error);
        });
    } else {
        ok = m_source.ReadTable(name, &table, &error);
    }
    SetBusy(false);
    if (!ok) {
        m_table.clear();
        m_model->clear();
        FillMappings();
        m_dialogs.ShowWarn(error, false);
        return false;
    }
    m_table = name;
    m_model->setTable(std::move(table));
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_preview->setColumnWidth(c, kPreviewColumnWidth);
    FillMappings();
    return true;
}

void TfContactInfoExt::cbSheetChange(int index)
{
    // Index 0 is the sheet placeholder: picking it drops the loaded table instead of keeping it.
    if (index <= 0) {
        m_table.clear();
        m_model->clear();
        FillMappings();
        return;
    }
    LoadTable(m_sheets->itemText(index));
}

// Every mapping list gets the placeholder plus the loaded table's column names and goes back to
// the placeholder, so earlier choices are lost each time this runs.
void TfContactInfoExt::FillMappings()
{
    const QStringList columns = m_model->table().columns();
    for (QComboBox* list : m_mappings) {
        list->clear();
        list->addItem(kPickColumn);
        list->addItems(columns);
        list->setCurrentIndex(0);
    }
}

void TfContactInfoExt::SetBusy(bool busy)
{
    // m_cancel is left out so "取消" stays clickable while busy and can reach done() during an
    // import.
    for (QWidget* w : {static_cast<QWidget*>(m_excel), static_cast<QWidget*>(m_otherDb),
                       static_cast<QWidget*>(m_oldData), static_cast<QWidget*>(m_import),
                       static_cast<QWidget*>(m_sheets)})
        w->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// The maximum is set again on each call because the loop's total can differ from the range set
// before it started. Returning false asks the loop to stop.
bool TfContactInfoExt::Progress(int done, int total)
{
    m_progress->setMaximum(total);
    m_progress->setValue(done);
    // The window stays responsive: repaint, move, "取消".
    QCoreApplication::processEvents();
    return !m_stop;
}

void TfContactInfoExt::btnImportClick()
{
    if (m_running)
        return;
    // "导入" closes the window in every case, also after a warning; the window keeps its
    // source and mappings for the next showing.
    const int group = m_groups->currentIndex();
    // Index 0 is the placeholder. m_groupIds.value(group) below maps the combo index to its id
    // string, so index 2 gives the second id passed to SetGroups.
    if (group <= 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择分组!"), false);
        done(QDialog::Rejected);
        return;
    }
    if (m_table.isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("请选择要导入的工作表或数据表!"), false);
        done(QDialog::Rejected);
        return;
    }
    MappedImportOptions options;
    options.catId = m_groupIds.value(group).toInt();
    options.filterDuplicates = m_filter->isChecked();
    const QStringList columns = m_model->table().columns();
    for (int i = 0; i < m_mappings.size(); ++i) {
        const int chosen = m_mappings[i]->currentIndex();
        // Unmapped lists (index 0) leave sourceColumn[i] at its default. A chosen list is resolved
        // by name: with items [placeholder, "A", "B"] and index 2 chosen, "B" is looked up in the
        // table's columns and yields 1.
        if (chosen > 0)
            options.sourceColumn[size_t(i)] =
                int(columns.indexOf(m_mappings[i]->currentText().trimmed()));
    }

    // qMax keeps the range at least 0..1 for an empty table, since a 0..0 range turns a
    // QProgressBar into a busy indicator.
    m_progress->setRange(0, qMax(1, m_model->rowCount()));
    m_progress->setValue(0);
    m_progress->setVisible(true);
    SetBusy(true);
    // m_running makes done() and both import handlers refuse while the loop runs. m_stop is reset
    // so an earlier "取消" does not stop this import.
    m_running = true;
    m_stop = false;
    const MappedImportResult result = ImportMappedRows(
        m_db, m_model->table(), options, [this](int done, int total) { return Progress(done, total); });
    m_running = false;
    SetBusy(false);
    m_progress->setVisible(false);

    if (result.ok) {
        emit contactsChanged();
        // A plain successful import closes without a message: counts are shown only when
        // duplicates were filtered or rows failed. A cancelled import also closes silently.
        if (options.filterDuplicates || result.failed > 0) {
            QString text = QStringLiteral("导入 %1 条联系人").arg(result.stored);
            if (options.filterDuplicates)
                text += QStringLiteral(", 过滤重复号码 %1 条").arg(result.duplicates);
            if (result.failed > 0)
                text += QStringLiteral(", %1 条无法导入").arg(result.failed);
            m_dialogs.ShowWarn(text, false);
        }
    } else if (!result.cancelled) {
        m_dialogs.ShowWarn(QStringLiteral("导入失败, 没有导入任何联系人: %1").arg(result.error),
                           false);
    }
    // m_running is false by now, so this done() closes the window even after a cancel request.
    done(QDialog::Accepted);
}

void TfContactInfoExt::btnOldDataClick()
{
    if (m_running)
        return;
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    SetBusy(true);
    m_running = true;
    m_stop = false;
    // The callback ignores m_stop, so the old-data import always runs to its end; a "取消" pressed
    // meanwhile is acted on only after it returns.
    const bool imported = RunOldDataImport(m_db, m_dialogs, [this](int done, int total) {
        Progress(done, total);
        return true; // the old data comes in whole or not at all
    });
    m_running = false;
    SetBusy(false);
    m_progress->setVisible(false);
    if (imported)
        emit contactsChanged();
    if (m_stop) // "取消" was pressed meanwhile
        done(QDialog::Rejected);
}

void TfContactInfoExt::btnCancelClick()
{
    done(QDialog::Rejected);
}
