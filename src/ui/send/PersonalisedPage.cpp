/*
 * Builds the personalised-send tab: a workbook sheet in a grid whose columns the user maps to
 * mobile number, content and optional send time, and whose selected rows become one message each.
 * Opening a workbook goes through a local SpreadsheetReader that replaces m_reader only on
 * success. Choosing a sheet fills the three column boxes, and each box entry 0 is a placeholder
 * that ChosenColumn turns into -1. suiButton38Click checks the choices, builds SheetSendRow values
 * from the selected rows, and runs them through the page's SendEngine with the sheet policy. While
 * the engine runs, opening, closing and reading sheets are refused.
 */
#include "ui/send/PersonalisedPage.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/send/MessageRules.h"
#include "core/send/SheetSend.h"
#include "ui/send/SheetGridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Velmora");
const QString kChoose = QStringLiteral("请选择");

// All boxes grow with their longest entry, with a per-box minimum width for when they are empty.
QComboBox* NewBox(QWidget* parent, int minimumWidth)
{
    auto* box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumWidth(minimumWidth);
    return box;
}

} // namespace

PersonalisedPage::PersonalisedPage(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_engine(new SendEngine(dialogs, this))
{
    setObjectName(QStringLiteral("TabSheet4"));
    setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; min-width: 0px; }"));

    m_open = NewButton(QStringLiteral("打开Excel文件"));
    m_sheetBox = NewBox(this, 96);
    m_mobileBox = NewBox(this, 70);
    m_contentBox = NewBox(this, 70);
    m_timeBox = NewBox(this, 70);
    m_selectAll = NewButton(QStringLiteral("全选"));
    m_selectNone = NewButton(QStringLiteral("全否"));
    m_invert = NewButton(QStringLiteral("反选"));
    m_extract = new QCheckBox(QStringLiteral("号码里面有其它字串"), this);
    m_extract->setToolTip(QStringLiteral("号码里面有其它字串"));
    // The window's own "发送短信" sends from this tab; the tab's button stays hidden.
    m_send = NewButton(QStringLiteral("发送短信"));
    m_send->setToolTip(QStringLiteral("点这按钮短信马上发出去"));
    m_send->hide();

    m_model = new SheetGridModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh3"));
    SetUpSheetGrid(m_grid, m_model);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(m_open);
    top->addWidget(new QLabel(QStringLiteral("请选择工作组"), this));
    top->addWidget(m_sheetBox);
    top->addWidget(new QLabel(QStringLiteral("请选择手机号"), this));
    top->addWidget(m_mobileBox);
    top->addWidget(new QLabel(QStringLiteral("请选择内容"), this));
    top->addWidget(m_contentBox);
    top->addWidget(new QLabel(QStringLiteral("请选择定时"), this));
    top->addWidget(m_timeBox);
    top->addStretch();
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(m_selectAll);
    second->addWidget(m_selectNone);
    second->addWidget(m_invert);
    second->addWidget(m_extract);
    second->addWidget(m_send);
    second->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addWidget(m_grid, 1);

    connect(m_open, &QPushButton::clicked, this, [this] { suiButton34Click(); });
    connect(m_sheetBox, qOverload<int>(&QComboBox::activated), this,
            [this] { suiComTableMyChange(); });
    connect(m_mobileBox, qOverload<int>(&QComboBox::activated), this,
            [this] { suiComFieldMyChange(); });
    connect(m_contentBox, qOverload<int>(&QComboBox::activated), this,
            [this] { suiContFieldMyChange(); });
    connect(m_timeBox, qOverload<int>(&QComboBox::activated), this, [this] { scbTimeChange(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { suiButton35Click(); });
    connect(m_selectNone, &QPushButton::clicked, this, [this] { suiButton36Click(); });
    connect(m_invert, &QPushButton::clicked, this, [this] { suiButton37Click(); });
    connect(m_send, &QPushButton::clicked, this, [this] { suiButton38Click(); });
}

QPushButton* PersonalisedPage::NewButton(const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    return b;
}

void PersonalisedPage::SetBusy(bool busy)
{
    // Only the workbook controls are switched; the selection buttons and the grid stay usable
    // while a file is read.
    for (QWidget* w : {static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_sheetBox),
                       static_cast<QWidget*>(m_mobileBox), static_cast<QWidget*>(m_contentBox),
                       static_cast<QWidget*>(m_timeBox)})
        w->setEnabled(!busy);
}

// ---------------------------------------------------------------------------------------------
// Workbook, sheet and columns

void PersonalisedPage::suiButton34Click()
{
    // No new workbook while this page's engine is sending its rows.
    if (m_engine->running())
        return;
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("打开Excel文件"), SpreadsheetFileFilter());
    if (path.isEmpty())
        return;
    SpreadsheetReader reader;
    // A failed read leaves the current workbook, grid and boxes untouched.
    if (!OpenWorkbookBusy(m_dialogs, [this](bool busy) { SetBusy(busy); }, path, &reader))
        return;
    // The old sheet and boxes are cleared only after the new workbook opened, so the placeholder
    // below is the first entry in an empty box.
    CloseSheet();
    m_reader = reader;
    m_sheetBox->addItem(QStringLiteral("请选择工作表"));
    m_sheetBox->addItems(m_reader.SheetNames());
    m_sheetBox->setCurrentIndex(0);
    emit workbookOpened();
}

void PersonalisedPage::CloseSheet()
{
    if (m_engine->running())
        return;
    m_reader.Close();
    m_model->clear();
    // All four boxes are emptied, so every ChosenColumn returns -1 until a sheet is read again.
    for (QComboBox* box : {m_sheetBox, m_mobileBox, m_contentBox, m_timeBox})
        box->clear();
}

void PersonalisedPage::suiComTableMyChange()
{
    const int index = m_sheetBox->currentIndex();
    // Index 0 is the placeholder, so the reader's sheet index is index-1.
    if (index <= 0 || !m_reader.isOpen() || m_engine->running())
        return;
    if (!ReadSheetBusy(m_dialogs, [this](bool busy) { SetBusy(busy); }, m_reader, index - 1,
                       m_sheetBox->currentText(), m_model, m_grid))
        return;
    const QStringList columns = m_model->table().columnNames;
    // Each column box gets the same names behind its own "请选择" placeholder, and all three restart
    // at it.
    for (QComboBox* box : {m_mobileBox, m_contentBox, m_timeBox}) {
        box->clear();
        box->addItem(kChoose);
        box->addItems(columns);
        box->setCurrentIndex(0);
    }
}

int PersonalisedPage::ChosenColumn(QComboBox* box) const
{
    // Covers both the placeholder (0) and an empty box (-1).
    if (box->currentIndex() <= 0)
        return -1;
    // The column is looked up by the name in the box, because the placeholder shifts the positions
    // by one.
    return m_model->table().columnIndex(box->currentText());
}

void PersonalisedPage::HighlightChosen(QComboBox* box)
{
    const int column = ChosenColumn(box);
    // With no chosen column the previous highlight stays.
    if (column >= 0)
        m_model->setHighlightColumn(column);
}

void PersonalisedPage::suiComFieldMyChange()
{
    HighlightChosen(m_mobileBox);
}

void PersonalisedPage::suiContFieldMyChange()
{
    HighlightChosen(m_contentBox);
}

void PersonalisedPage::scbTimeChange()
{
    // The placeholder shows no message.
    if (ChosenColumn(m_timeBox) < 0)
        return;
    // The format on an example, before the user relies on the column.
    m_dialogs.ShowInfo(QStringLiteral("请注意定时时间格式为")
                           + SystemTime().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                           + QStringLiteral(" 否则会失败!!"),
                       kCaption);
    HighlightChosen(m_timeBox);
}

// ---------------------------------------------------------------------------------------------
// Selection

void PersonalisedPage::SelectionCommand(QPushButton* button, const QString& caption, int mode)
{
    // Selecting rows needs both the mobile and the content column; the time column is optional.
    // This page keeps no selection counter.
    if (ChosenColumn(m_mobileBox) < 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择手机列"), false, kCaption);
        return;
    }
    if (ChosenColumn(m_contentBox) < 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择内容列"), false, kCaption);
        return;
    }
    button->setEnabled(false);
    button->setText(QStringLiteral("处理..."));
    // true is the same flag the import page passes for its sheet grid.
    ApplyRowSelection(m_grid, RowSelection(mode), true);
    button->setText(caption);
    button->setEnabled(true);
}

void PersonalisedPage::suiButton35Click()
{
    SelectionCommand(m_selectAll, QStringLiteral("全选"), int(RowSelection::All));
}

void PersonalisedPage::suiButton36Click()
{
    SelectionCommand(m_selectNone, QStringLiteral("全否"), int(RowSelection::None));
}

void PersonalisedPage::suiButton37Click()
{
    SelectionCommand(m_invert, QStringLiteral("反选"), int(RowSelection::Invert));
}

// ---------------------------------------------------------------------------------------------
// Send

SendRunResult PersonalisedPage::suiButton38Click()
{
    // A default-constructed result is what every refusal returns.
    SendRunResult refused;
    // Refused while any engine is running, not only this page's.
    if (SendEngine::AnyRunning())
        return refused;
    const SheetTable& table = m_model->table();
    const QString* message = nullptr;
    static const QString kNoSheet = QStringLiteral("请选择工作组");
    static const QString kNoMobile = QStringLiteral("请选择手机列");
    static const QString kNoContent = QStringLiteral("请选择内容列");
    static const QString kNoRows = QStringLiteral("请选择行或者点全选!");
    const int mobile = ChosenColumn(m_mobileBox);
    const int content = ChosenColumn(m_contentBox);
    const int time = ChosenColumn(m_timeBox);
    const std::vector<int> rows = SelectedRows(m_grid->selectionModel(), table.rowCount());
    // The checks run in order, and the first failure picks the message. For example, with a sheet
    // and mobile column chosen but no content column and no rows, the warning is "请选择内容列".
    if (m_sheetBox->currentIndex() <= 0 || table.columnCount() == 0)
        message = &kNoSheet;
    else if (mobile < 0)
        message = &kNoMobile;
    else if (content < 0)
        message = &kNoContent;
    else if (rows.empty())
        message = &kNoRows;
    if (message) {
        m_dialogs.ShowWarn(*message, false, kCaption);
        return refused;
    }

    QVector<SheetSendRow> sheetRows;
    sheetRows.reserve(int(rows.size()));
    for (int r : rows)
        sheetRows.append({table.value(r, mobile), table.value(r, content),
                          time >= 0 ? table.value(r, time) : QString()});
    SheetSendSettings settings;
    settings.extractFromText = m_extract->isChecked();
    settings.timeColumn = time >= 0;
    // A schedule from the callback is used only when there is no time column and a callback is
    // set; a time column takes precedence.
    if (!settings.timeColumn && m_schedule)
        settings.pickerSchedule = m_schedule();
    // The signature and the character limit come from the application state when the send starts.
    settings.sign = TheAppState().defaultSign;
    settings.maxMessageChars = MessageLimits::FromAppState().maxMessageChars;

    // Run returns its result only when the run is over, so the button is re-enabled after the
    // send, on success or failure.
    m_send->setEnabled(false);
    const SendRunResult result =
        m_engine->Run(BuildSheetItems(sheetRows, settings), SendPolicy::Sheet());
    m_send->setEnabled(true);
    return result;
}
