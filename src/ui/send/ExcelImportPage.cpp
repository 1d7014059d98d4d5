/*
 * Builds the send window's import tab and turns the rows a user selects into phone numbers. A
 * stacked layout shows either the sheet grid, filled from a workbook through SpreadsheetReader and
 * SheetGridModel, or the line list, filled from a text file. m_lineListShown records which of the
 * two is shown, and the selection commands, the counter and TakeImportCandidates all read from
 * that view. The add buttons gather candidate strings, run them through CollectMobileNumbers or
 * CollectPhsNumbers between BeginImport and EndImport, and hand the result on by numbersCollected.
 * Two flags gate the controls: m_importBusy while a file is read or an import runs, and
 * m_sendRunning set from outside; RefreshEnabled combines them.
 */
#include "ui/send/ExcelImportPage.h"

#include "core/base/BusyCall.h"
#include "core/base/Dialogs.h"
#include "core/files/TextLines.h"
#include "core/send/SendQueue.h"
#include "ui/send/SheetGridModel.h"
#include "ui/tools/TFSetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// Title of every warning and error box this page shows.
const QString kCaption = QStringLiteral("Velmora");
// Prefix of the selection counter; every reset writes it followed by "0", and
// RefreshSelectionCounter follows it with the current row count.
const QString kSelectionPrefix = QStringLiteral("选中行数:");

} // namespace

ExcelImportPage::ExcelImportPage(SendQueue& queue, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
{
    // Object names on the page and its views let them be found by name with findChild.
    setObjectName(QStringLiteral("TabSheet1"));
    // Many commands share the page: slimmer buttons than elsewhere in the program.
    setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; min-width: 0px; }"));

    m_openSheet = NewButton(QStringLiteral("打开Excel文件"));
    m_sheetLabel = new QLabel(QStringLiteral("请选择工作组"), this);
    // Both lists grow with their longest entry, so that "请选择工作表" and the sheet names are
    // never cut.
    m_suiComTable = new QComboBox(this);
    // The box widens to its longest entry, and the minimum width keeps it usable while it is still
    // empty.
    m_suiComTable->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_suiComTable->setMinimumWidth(96);
    m_columnLabel = new QLabel(QStringLiteral("请选择手机号"), this);
    m_suiComField = new QComboBox(this);
    m_suiComField->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_suiComField->setMinimumWidth(80);
    m_selectAll = NewButton(QStringLiteral("全选"));
    m_selectNone = NewButton(QStringLiteral("全否"));
    m_invert = NewButton(QStringLiteral("反选"));
    m_openText = NewButton(QStringLiteral("打开文本文件"));
    m_numberToolButton = NewButton(QStringLiteral("处理号码"));
    m_clear = NewButton(QStringLiteral("清空"));
    m_clipboard = NewButton(QStringLiteral("从剪贴板提取号码"));

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_openSheet);
    top->addWidget(m_sheetLabel);
    top->addWidget(m_suiComTable);
    top->addWidget(m_columnLabel);
    top->addWidget(m_suiComField);
    top->addWidget(m_selectAll);
    top->addWidget(m_selectNone);
    top->addWidget(m_invert);
    top->addStretch();

    // The text-file and clipboard commands beside the grid, two by two: a column of four would
    // make the grid taller than a 768-pixel screen leaves for it.
    auto* side = new QGridLayout;
    side->setSpacing(4);
    int cell = 0;
    // Lays the four buttons out two per row. The cell counter gives positions 0→(0,0), 1→(0,1),
    // 2→(1,0) and 3→(1,1).
    for (QPushButton* b : {m_openText, m_numberToolButton, m_clear, m_clipboard}) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        side->addWidget(b, cell / 2, cell % 2);
        ++cell;
    }
    // Row 2 is empty and takes all the spare height, so the two button rows stay packed at the top
    // beside the grid.
    side->setRowStretch(2, 1);

    m_sheetModel = new SheetGridModel(this);
    m_sheetGrid = new QTableView(this);
    m_sheetGrid->setObjectName(QStringLiteral("DBGridEh2"));
    // A header and two rows at the least; the grid takes whatever height the window has.
    SetUpSheetGrid(m_sheetGrid, m_sheetModel);
    // Mouse releases on the grid's viewport go through eventFilter, which updates the selection
    // counter after a click or drag selection.
    m_sheetGrid->viewport()->installEventFilter(this);

    m_lineModel = new QStringListModel(this);
    m_lineList = new QListView(this);
    m_lineList->setObjectName(QStringLiteral("ListBox1"));
    m_lineList->setModel(m_lineModel);
    m_lineList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lineList->setUniformItemSizes(true);
    // The line list's viewport is filtered the same way, so the counter follows clicks in
    // whichever view is shown.
    m_lineList->viewport()->installEventFilter(this);
    m_lineList->setMinimumHeight(56);

    // Both views sit in one slot, and ShowLineList decides which of them is visible.
    m_centre = new QStackedLayout;
    m_centre->addWidget(m_sheetGrid);
    m_centre->addWidget(m_lineList);
    // The page starts on the empty sheet grid, and m_lineListShown starts false to match.
    ShowLineList(false);

    m_selectionLabel = new QLabel(kSelectionPrefix + QLatin1Char('0'), this);
    m_selectionLabel->setMinimumWidth(100);
    m_addMobile = NewButton(QStringLiteral("添加手机号码"));
    m_addPhs = NewButton(QStringLiteral("添加小灵通号码"));
    m_skipDuplicates = new QCheckBox(QStringLiteral("添加时过滤重复号码"), this);
    // The PHS area-code options (this edit and the digit count) stay disabled until "小灵通加区号" is
    // checked; the toggled handler below switches both together.
    m_areaCode = new QLineEdit(DefaultPhsAreaCode(), this);
    m_areaCode->setFixedWidth(48);
    m_areaCode->setToolTip(QStringLiteral("小灵通输入要加的区号 如") + DefaultPhsAreaCode());
    m_areaCode->setEnabled(false);
    m_digitCount = new QSpinBox(this);
    // Digit count allowed from 1 to 20, starting at 9; it is read into
    // PhsImportOptions::addBelowDigits.
    m_digitCount->setRange(1, 20);
    m_digitCount->setValue(9);
    m_digitCount->setEnabled(false);
    m_addAreaCode = new QCheckBox(QStringLiteral("小灵通加区号"), this);
    m_extract = new QCheckBox(QStringLiteral("号码里面有其它字串"), this);
    m_extract->setToolTip(QStringLiteral("号码里面有其它字串"));
    // Length used when numbers are extracted from longer text, allowed from 1 to 30 and starting
    // at 12; enabled only while m_extract is checked.
    m_extractLength = new QSpinBox(this);
    m_extractLength->setRange(1, 30);
    m_extractLength->setValue(12);
    m_extractLength->setEnabled(false);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(m_selectionLabel);
    bottom->addWidget(m_addMobile);
    bottom->addWidget(m_addPhs);
    bottom->addWidget(m_skipDuplicates);
    bottom->addStretch();
    auto* phsOptions = new QHBoxLayout;
    phsOptions->setSpacing(4);
    phsOptions->addWidget(m_addAreaCode);
    phsOptions->addWidget(m_areaCode);
    phsOptions->addWidget(new QLabel(QStringLiteral("低于位数"), this));
    phsOptions->addWidget(m_digitCount);
    phsOptions->addSpacing(12);
    phsOptions->addWidget(m_extract);
    phsOptions->addWidget(new QLabel(QStringLiteral("小灵通位数"), this));
    phsOptions->addWidget(m_extractLength);
    phsOptions->addStretch();

    m_importProgress = new QProgressBar(this);
    m_importProgress->setObjectName(QStringLiteral("ProgressBar1"));
    m_importProgress->setFixedHeight(6);
    m_importProgress->setTextVisible(false);
    // Hidden until BeginImport shows it; EndImport hides it again.
    m_importProgress->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(m_importProgress);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    middle->addLayout(m_centre, 1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addLayout(phsOptions);

    // The combo boxes use activated, not currentIndexChanged, because activated fires only on a
    // user's choice. The setCurrentIndex(0) calls made while loading a workbook or sheet therefore
    // do not re-enter the handlers.
    connect(m_openSheet, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(m_suiComTable, qOverload<int>(&QComboBox::activated), this,
            [this] { suiComTableChange(); });
    connect(m_suiComField, qOverload<int>(&QComboBox::activated), this,
            [this] { suiComFieldChange(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    connect(m_selectNone, &QPushButton::clicked, this, [this] { suiButton3Click(); });
    connect(m_invert, &QPushButton::clicked, this, [this] { suiButton4Click(); });
    connect(m_openText, &QPushButton::clicked, this, [this] { suiButton8Click(); });
    connect(m_numberToolButton, &QPushButton::clicked, this, [this] { suiButton27Click(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { suiButton39Click(); });
    connect(m_clipboard, &QPushButton::clicked, this, [this] { suiButton40Click(); });
    connect(m_addMobile, &QPushButton::clicked, this, [this] { suiButton12Click(); });
    connect(m_addPhs, &QPushButton::clicked, this, [this] { suiButton18Click(); });
    // The area-code edit and the digit count are only meaningful together, so one checkbox enables
    // both.
    connect(m_addAreaCode, &QCheckBox::toggled, this, [this](bool on) {
        m_areaCode->setEnabled(on);
        m_digitCount->setEnabled(on);
    });
    connect(m_extract, &QCheckBox::toggled, m_extractLength, &QWidget::setEnabled);
}

QPushButton* ExcelImportPage::NewButton(const QString& caption)
{
    // Every button is a child of the page, so Qt deletes it with the page.
    auto* b = new QPushButton(caption, this);
    // With autoDefault off, a focused button does not take the Enter key when the page sits inside
    // a dialog.
    b->setAutoDefault(false);
    return b;
}

bool ExcelImportPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse releases on the two viewports matter; all events still pass on to
    // QWidget::eventFilter, so the views handle the click as usual.
    if ((watched == m_sheetGrid->viewport() || watched == m_lineList->viewport())
        && event->type() == QEvent::MouseButtonRelease) {
        // After the view has applied the click.
        QTimer::singleShot(0, this, [this] { RefreshSelectionCounter(); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Busy states

void ExcelImportPage::setSendRunning(bool running)
{
    // Stores the flag and lets RefreshEnabled decide the enabled state, because an import may also
    // be holding the same buttons off.
    m_sendRunning = running;
    RefreshEnabled();
}

void ExcelImportPage::RefreshEnabled()
{
    // The number tool, clipboard and both add buttons work only when no send run and no import is
    // in progress; either flag alone turns them off.
    const bool on = !m_sendRunning && !m_importBusy;
    for (QPushButton* b : {m_numberToolButton, m_clipboard, m_addMobile, m_addPhs})
        b->setEnabled(on);
}

void ExcelImportPage::BeginImport(qsizetype total)
{
    // Set before any control changes, so the handlers that check m_importBusy refuse while
    // processEvents runs inside an import.
    m_importBusy = true;
    // Turns off the controls that would replace or clear the data being read. EndImport turns on
    // exactly the same five.
    for (QWidget* w : {static_cast<QWidget*>(m_openSheet), static_cast<QWidget*>(m_openText),
                       static_cast<QWidget*>(m_suiComTable), static_cast<QWidget*>(m_suiComField),
                       static_cast<QWidget*>(m_clear)})
        w->setEnabled(false);
    RefreshEnabled();
    // QProgressBar takes an int range, so the count is clamped. For example, 3,000,000,000
    // candidates give a maximum of INT_MAX, and a negative count gives 0.
    m_importProgress->setRange(0, int(qBound(qsizetype(0), total, qsizetype(INT_MAX))));
    m_importProgress->setValue(0);
    m_importProgress->show();
    // Lets the host window know the page is busy; EndImport sends false.
    emit busyChanged(true);
}

void ExcelImportPage::EndImport()
{
    // Hides the bar and clears the flag before re-enabling the controls, so RefreshEnabled sees
    // the page as idle.
    m_importProgress->hide();
    m_importBusy = false;
    for (QWidget* w : {static_cast<QWidget*>(m_openSheet), static_cast<QWidget*>(m_openText),
                       static_cast<QWidget*>(m_suiComTable), static_cast<QWidget*>(m_suiComField),
                       static_cast<QWidget*>(m_clear)})
        w->setEnabled(true);
    RefreshEnabled();
    emit busyChanged(false);
}

void ExcelImportPage::SetFileBusy(bool busy)
{
    if (busy) {
        BeginImport(0);
        // A range of 0 to 0 makes QProgressBar show an indeterminate busy bar, because reading a
        // file reports no steps.
        m_importProgress->setRange(0, 0); // no steps to count: a running bar
    } else {
        EndImport();
    }
}

// ---------------------------------------------------------------------------------------------
// Workbooks and text files

void ExcelImportPage::ShowLineList(bool shown)
{
    // The flag and the visible widget are changed together; every method that picks a view reads
    // the flag.
    m_lineListShown = shown;
    m_centre->setCurrentWidget(shown ? static_cast<QWidget*>(m_lineList) : m_sheetGrid);
}

void ExcelImportPage::suiButton1Click()
{
    // Ignored while an import or file read is running, because the workbook and grid are in use.
    if (m_importBusy)
        return;
    // An empty path means the dialog was cancelled, and nothing changes.
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("打开Excel文件"), SpreadsheetFileFilter());
    if (path.isEmpty())
        return;

    // Only a workbook that could be read replaces what the tab shows.
    SpreadsheetReader reader;
    // The workbook is read into a local reader while SetFileBusy holds the controls off. If the
    // read fails, the previous workbook, grid and boxes are left as they were.
    if (!OpenWorkbookBusy(m_dialogs, [this](bool busy) { SetFileBusy(busy); }, path, &reader))
        return;

    // A new workbook switches the view back to the grid, even if a text file was showing.
    ShowLineList(false);
    m_reader = reader;
    m_sheetModel->clear();
    m_suiComTable->clear();
    // Entry 0 is a placeholder, so the sheet at position n in the box is reader sheet n-1 (see
    // suiComTableChange).
    m_suiComTable->addItem(QStringLiteral("请选择工作表"));
    m_suiComTable->addItems(m_reader.SheetNames());
    m_suiComTable->setCurrentIndex(0);
    m_suiComField->clear();
    m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
    // Tells the host that this tab opened a workbook, so the personalised tab can close its own.
    emit workbookOpened();
}

void ExcelImportPage::CloseSheet()
{
    // Refused while busy, because the reader and model are being used.
    if (m_importBusy)
        return;
    // Clears the workbook and both boxes but keeps the text-file lines.
    m_reader.Close();
    m_sheetModel->clear();
    m_suiComTable->clear();
    m_suiComField->clear();
    // When the line list is shown, the counter counts its selection, which this close does not
    // touch, so it is left as is.
    if (!m_lineListShown)
        m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
}

void ExcelImportPage::suiComTableChange()
{
    const int index = m_suiComTable->currentIndex();
    // Index 0 is the placeholder and -1 means the box is empty; neither reads a sheet. A closed
    // reader or a running import also stops here.
    if (index <= 0 || !m_reader.isOpen() || m_importBusy)
        return;
    // Reads sheet index-1 into the model and grid under SetFileBusy. For example, choosing the
    // third entry (index 2) reads sheet 1. If the read fails, the column box keeps its old
    // entries.
    if (!ReadSheetBusy(m_dialogs, [this](bool busy) { SetFileBusy(busy); }, m_reader, index - 1,
                       m_suiComTable->currentText(), m_sheetModel, m_sheetGrid))
        return;
    // The column names of the freshly read sheet fill the column box behind its own placeholder,
    // and the selection count restarts at 0.
    const QStringList columns = m_sheetModel->table().columnNames;
    m_suiComField->clear();
    m_suiComField->addItem(QStringLiteral("请选择手机列"));
    m_suiComField->addItems(columns);
    m_suiComField->setCurrentIndex(0);
    m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
}

void ExcelImportPage::suiComFieldChange()
{
    const int index = m_suiComField->currentIndex();
    // The placeholder entry changes nothing; the last highlight stays.
    if (index <= 0)
        return;
    // The column is found by the name shown in the box, not by its position in the box, because
    // the box has a placeholder in front.
    m_sheetModel->setHighlightColumn(m_sheetModel->table().columnIndex(m_suiComField->currentText()));
}

void ExcelImportPage::suiButton8Click()
{
    if (m_importBusy)
        return;
    // Disabled during the dialog and the read so the command cannot start twice; it is turned back
    // on at the end whatever the outcome.
    m_openText->setEnabled(false);
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("打开文本文件"), QStringLiteral("Text文本文件(*.txt)"));
    // A shared pointer lets the reading lambda given to RunBusy and this function use the same
    // list.
    auto lines = std::make_shared<QStringList>();
    // A cancelled dialog skips the read. A failed read makes RunBusy report "无法打开文件：" with the
    // path and return false, and the current list stays.
    if (!path.isEmpty()
        && RunBusy(
            m_dialogs, [this](bool busy) { SetFileBusy(busy); },
            [lines, path](QString* error) { return ReadTextFileLines(path, lines.get(), error); },
            QStringLiteral("无法打开文件：") + path, kCaption)) {
        m_lineModel->setStringList(*lines);
        ShowLineList(true);
        // The line count goes both to the list's tooltip and to the host's status line.
        const QString hint = QStringLiteral("行数：") + QString::number(lines->size());
        m_lineList->setToolTip(hint);
        emit statusText(hint);
        m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
    }
    m_openText->setEnabled(true);
}

void ExcelImportPage::suiButton39Click()
{
    // Refused while busy. Otherwise empties both the text lines and the workbook, and leaves
    // whichever view is shown in place.
    if (m_importBusy)
        return;
    m_lineModel->setStringList({});
    m_lineList->setToolTip(QString());
    m_reader.Close();
    m_sheetModel->clear();
    m_suiComTable->clear();
    m_suiComField->clear();
    m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------
// Selection

void ExcelImportPage::SelectionCommand(QPushButton* button, const QString& caption, int mode)
{
    // The mode acts on the view that is shown. On the grid it also needs a chosen column, because
    // the selection is for reading that column.
    const bool lines = m_lineListShown;
    if (!lines && m_suiComField->currentIndex() <= 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择手机列"), false, kCaption);
        return;
    }
    // The button shows "处理..." and is disabled while the rows are selected, then gets back the
    // caption passed in. The caption must match the one set in the constructor.
    button->setEnabled(false);
    button->setText(QStringLiteral("处理..."));
    QAbstractItemView* view = lines ? static_cast<QAbstractItemView*>(m_lineList) : m_sheetGrid;
    // The third argument is true for the sheet grid and false for the line list.
    ApplyRowSelection(view, RowSelection(mode), !lines);
    RefreshSelectionCounter();
    button->setText(caption);
    button->setEnabled(true);
}

void ExcelImportPage::suiButton2Click()
{
    // Modes 0, 1 and 2 are converted to RowSelection by SelectionCommand.
    SelectionCommand(m_selectAll, QStringLiteral("全选"), 0);
}

void ExcelImportPage::suiButton3Click()
{
    SelectionCommand(m_selectNone, QStringLiteral("全否"), 1);
}

void ExcelImportPage::suiButton4Click()
{
    SelectionCommand(m_invert, QStringLiteral("反选"), 2);
}

void ExcelImportPage::RefreshSelectionCounter()
{
    QAbstractItemView* view =
        m_lineListShown ? static_cast<QAbstractItemView*>(m_lineList) : m_sheetGrid;
    // Counts selected rows through SelectedRows over the view's whole row count, so a row selected
    // in several cells counts once.
    const std::vector<int> rows = SelectedRows(view->selectionModel(), view->model()->rowCount());
    m_selectionLabel->setText(kSelectionPrefix + QString::number(rows.size()));
}

// ---------------------------------------------------------------------------------------------
// Adding numbers

QStringList ExcelImportPage::SelectedLineCandidates() const
{
    // Selected rows index straight into the model's string list, which has one row per line.
    const QStringList& all = m_lineModel->stringList();
    QStringList out;
    for (int r : SelectedRows(m_lineList->selectionModel(), int(all.size())))
        out << all.at(r);
    return out;
}

QStringList ExcelImportPage::SelectedCellCandidates(int column) const
{
    const SheetTable& table = m_sheetModel->table();
    QStringList out;
    // Reads the chosen column in each selected row, in the order SelectedRows returns them.
    for (int r : SelectedRows(m_sheetGrid->selectionModel(), table.rowCount())) {
        const QString value = table.value(r, column);
        // Null values are skipped, but empty strings that are not null are kept as candidates.
        if (!value.isNull())
            out << value;
    }
    return out;
}

bool ExcelImportPage::TakeImportCandidates(const QString& noLineMessage, bool needSheet,
                                           const QString& noColumnMessage, QStringList* out)
{
    // The line list, when shown, needs only a selection; the sheet and column checks apply only to
    // the grid.
    if (m_lineListShown) {
        if (!m_lineList->selectionModel()->hasSelection()) {
            m_dialogs.ShowWarn(noLineMessage, false, kCaption);
            return false;
        }
        *out = SelectedLineCandidates();
        return true;
    }
    // needSheet adds the sheet check: the mobile button passes true, the PHS button false.
    if (needSheet && (m_suiComTable->currentIndex() <= 0 || m_sheetModel->columnCount() == 0)) {
        m_dialogs.ShowWarn(QStringLiteral("请选择工作组"), false, kCaption);
        return false;
    }
    // The checks run in order and the first failure is the one warned about. For example, with a
    // sheet and column chosen but no rows selected, the user sees "请选择行或者点全选!".
    if (m_suiComField->currentIndex() <= 0) {
        m_dialogs.ShowWarn(noColumnMessage, false, kCaption);
        return false;
    }
    if (!m_sheetGrid->selectionModel()->hasSelection()) {
        m_dialogs.ShowWarn(QStringLiteral("请选择行或者点全选!"), false, kCaption);
        return false;
    }
    *out = SelectedCellCandidates(m_sheetModel->table().columnIndex(m_suiComField->currentText()));
    return true;
}

void ExcelImportPage::RunImport(qsizetype candidates,
                                const std::function<QStringList(ImportProgress)>& collect)
{
    // The bar's maximum is the candidate count, so the done counts reported by the collector fill
    // it proportionally.
    BeginImport(candidates);
    const QStringList numbers = collect([this](qsizetype done) {
        // The clamp keeps the int value in range for very large counts. processEvents repaints the
        // bar and keeps the window responsive, while m_importBusy and the disabled controls keep
        // the other commands out.
        m_importProgress->setValue(int(qMin<qsizetype>(done, INT_MAX)));
        QCoreApplication::processEvents();
    });
    // The controls come back before anything is emitted, so listeners see an idle page.
    EndImport();
    // An import that found nothing emits no signal.
    if (!numbers.isEmpty())
        emit numbersCollected(numbers);
}

void ExcelImportPage::suiButton12Click()
{
    // Adding is refused while a file is read, an import runs, or a send run is using the queue.
    if (m_importBusy || m_sendRunning)
        return;
    QStringList candidates;
    if (!TakeImportCandidates(QStringLiteral("请选择手机行"), true, QStringLiteral("请选择手机列"),
                              &candidates))
        return;
    MobileImportOptions options;
    options.extractFromText = m_extract->isChecked();
    options.skipDuplicates = m_skipDuplicates->isChecked();
    // The lambda captures by reference. That works because RunImport calls it before this function
    // returns.
    RunImport(candidates.size(), [&](ImportProgress progress) {
        // Unlike the PHS path, the mobile collector also gets the queue.
        return CollectMobileNumbers(candidates, options, &m_queue, progress);
    });
}

void ExcelImportPage::suiButton18Click()
{
    if (m_importBusy || m_sendRunning)
        return;
    QStringList candidates;
    // The PHS button, unlike the mobile one, does not ask for a sheet first.
    if (!TakeImportCandidates(QStringLiteral("请选择小灵通行"), false,
                              QStringLiteral("请选择小灵通列"), &candidates))
        return;
    PhsImportOptions options;
    options.extractFromText = m_extract->isChecked();
    // All PHS options are read from the controls at click time, including disabled ones; the
    // checkboxes decide whether the collector uses them.
    options.extractLength = m_extractLength->value();
    options.addAreaCode = m_addAreaCode->isChecked();
    options.areaCode = m_areaCode->text();
    options.addBelowDigits = m_digitCount->value();
    options.skipDuplicates = m_skipDuplicates->isChecked();
    RunImport(candidates.size(), [&](ImportProgress progress) {
        return CollectPhsNumbers(candidates, options, progress);
    });
}

// ---------------------------------------------------------------------------------------------
// Number tool and clipboard

void ExcelImportPage::suiButton27Click()
{
    // The tool window is created once as a child of the page and reused by later clicks, so its
    // state stays between uses.
    if (!m_toolWindow) {
        m_toolWindow = new TFSetText(
            m_tool, m_dialogs,
            [this](const QStringList& numbers) { emit numbersCollected(numbers); }, this);
        m_toolWindow->setWindowModality(Qt::ApplicationModal);
    }
    // exec blocks until the window closes; it is application-modal.
    m_toolWindow->exec();
}

void ExcelImportPage::suiButton40Click()
{
    // Returns when the button is disabled, which also covers direct calls while busy.
    if (!m_clipboard->isEnabled())
        return;
    // Held off during the pipeline; RefreshEnabled afterwards restores it according to the two
    // busy flags rather than forcing it on.
    m_clipboard->setEnabled(false);
    RunClipboardPipeline(m_tool, m_dialogs,
                         [this](const QStringList& numbers) { emit numbersCollected(numbers); });
    RefreshEnabled();
}
