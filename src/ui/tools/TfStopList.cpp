/*
 * The stop-list window: numbers come from the text box, a text file or one spreadsheet column, are
 * parsed into a StopListInput and handed to AddInput, which stores the valid ones through
 * StopListStore with the reason box's text and the clock's time. Refresh reads the total and up to
 * kRowsShown entries matching the search box into StopListModel and writes the count line; it runs
 * when the window is shown, on 查询 and after each successful add or remove. File reads run off the
 * GUI thread while SetBusy disables every button in m_buttons, and the add, import, remove and
 * export handlers return at once while m_busy is set. Each database call opens a new StopListStore
 * on Database().
 */
#include "ui/tools/TfStopList.h"

#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/ResponsiveCall.h"
#include "core/db/TDMData.h"
#include "core/history/StopListStore.h"
#include "core/send/StopList.h"
#include "ui/tools/StopListModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The reason box starts with this; whatever the box holds, trimmed, is stored with each number
// added.
const QString kDefaultReason = QStringLiteral("退订");

QString TextFilter()
{
    return QStringLiteral("文本文件 (*.txt *.csv);;所有文件 (*)");
}

QString SheetFilter()
{
    return QStringLiteral("电子表格 (*.xls *.xlsx *.ods);;所有文件 (*)");
}

} // namespace

// The main connection is looked up by name and times come from the system clock.
TfStopList::TfStopList(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_ownDb(false)
    , m_clock(&SystemTime())
{
    Build();
}

TfStopList::TfStopList(Dialogs& dialogs, const QSqlDatabase& db, const Clock& clock,
                       QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_db(db)
    , m_ownDb(true)
    , m_clock(&clock)
{
    Build();
}

QSqlDatabase TfStopList::Database() const
{
    // Without a database of its own the named main connection is looked up on every call, without
    // opening it (the false argument).
    return m_ownDb ? m_db : QSqlDatabase::database(TDMData::MainConnectionName(), false);
}

void TfStopList::Build()
{
    setObjectName(QStringLiteral("TfStopList"));
    setWindowTitle(QStringLiteral("退订/黑名单"));

    // Each button made here goes into m_buttons, which SetBusy enables and disables as a group;
    // the slot is called through a member pointer.
    auto button = [this](const QString& caption, void (TfStopList::*slot)()) {
        auto* b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        m_buttons << b;
        return b;
    };

    // Left: what goes onto the list.
    m_numbers = new QPlainTextEdit(this);
    m_numbers->setObjectName(QStringLiteral("MemoNumbers"));
    m_numbers->setPlaceholderText(
        QStringLiteral("输入或粘贴号码，每行一个或用逗号、空格分开"));
    m_reason = new QLineEdit(kDefaultReason, this);
    m_reason->setObjectName(QStringLiteral("EditReason"));
    m_sheet = new QSpinBox(this);
    // Sheets 1 to 255 as the user counts them; ImportSheetClick turns the value into a 0-based
    // index.
    m_sheet->setRange(1, 255);
    m_sheet->setPrefix(QStringLiteral("第"));
    m_sheet->setSuffix(QStringLiteral("个工作表"));
    m_column = new QComboBox(this);
    // Column names F1 to F26; the chosen text is passed to the sheet reader as it stands.
    for (int c = 1; c <= 26; ++c)
        m_column->addItem(QStringLiteral("F%1").arg(c));

    auto* reasonLine = new QHBoxLayout;
    reasonLine->addWidget(new QLabel(QStringLiteral("原因："), this));
    reasonLine->addWidget(m_reason);
    reasonLine->addWidget(button(QStringLiteral("添加"), &TfStopList::AddClick));
    auto* sheetLine = new QHBoxLayout;
    sheetLine->addWidget(m_sheet);
    sheetLine->addWidget(new QLabel(QStringLiteral("列："), this));
    sheetLine->addWidget(m_column);
    sheetLine->addWidget(button(QStringLiteral("导入表格列"), &TfStopList::ImportSheetClick));
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("加入名单的号码："), this));
    left->addWidget(m_numbers, 1);
    left->addLayout(reasonLine);
    left->addWidget(button(QStringLiteral("导入文本文件"), &TfStopList::ImportTextClick));
    left->addLayout(sheetLine);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LabelNote"));
    m_note->setTextFormat(Qt::PlainText); // file names and pasted text are shown as they are
    m_note->setWordWrap(true);
    left->addWidget(m_note);

    // Right: the list as it is.
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    m_search->setPlaceholderText(QStringLiteral("号码或原因"));
    // Enter in the search box does what 查询 does.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    m_model = new StopListModel(this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets RemoveClick take several rows at once.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_count = new QLabel(this);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(m_search, 1);
    searchLine->addWidget(button(QStringLiteral("查询"), &TfStopList::SearchClick));
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_count, 1);
    actions->addWidget(button(QStringLiteral("删除选中"), &TfStopList::RemoveClick));
    actions->addWidget(button(QStringLiteral("导出"), &TfStopList::ExportClick));
    auto* right = new QVBoxLayout;
    right->addLayout(searchLine);
    right->addWidget(m_grid, 1);
    right->addLayout(actions);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);
}

void TfStopList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for refreshes, so restoring a minimised window runs no query.
    if (!event->spontaneous())
        Refresh();
}

void TfStopList::SetBusy(bool busy, const QString& text)
{
    m_busy = busy;
    for (QPushButton* b : m_buttons)
        b->setEnabled(!busy);
    // An empty text leaves the note alone, so SetBusy(false) after a read keeps the 正在读取 line
    // until AddInput or a warning follows.
    if (!text.isEmpty())
        m_note->setText(text);
}

void TfStopList::Refresh()
{
    StopListStore store(Database());
    QString error;
    QVector<StopListEntry> entries;
    const qint64 total = store.Count(&error);
    // A negative count or a failed search both mean the list could not be read; the grid is
    // emptied so it shows no rows from before.
    if (total < 0 || !store.Search(m_search->text(), kRowsShown, &entries, &error)) {
        m_model->setEntries({});
        m_count->setText(QStringLiteral("无法读取退订名单"));
        m_dialogs.ShowWarn(QStringLiteral("无法读取退订名单：") + error, false);
        return;
    }
    m_model->setEntries(std::move(entries));
    QString text = QStringLiteral("名单共%1个号码").arg(total);
    // The shown count is added when a search is active or the list was cut at kRowsShown: 1500
    // numbers and no search give 名单共1500个号码，显示1000个.
    if (!m_search->text().trimmed().isEmpty() || m_model->rowCount() < total)
        text += QStringLiteral("，显示%1个").arg(m_model->rowCount());
    m_count->setText(text);
}

bool TfStopList::AddInput(const StopListInput& input)
{
    // Nothing to store: the warning lists the items that were no number, or says that none was
    // found.
    if (input.numbers.isEmpty()) {
        m_dialogs.ShowWarn(input.invalid.isEmpty() ? QStringLiteral("没有找到号码")
                                                   : StopListAddReport(0, 0, input.invalid),
                           false);
        return false;
    }
    StopListStore store(Database());
    QString error;
    // A negative result means nothing was stored; otherwise the numbers given minus those added
    // make the second figure of the report, so 2 numbers with 1 added report 1 and 1.
    const int added =
        store.Add(input.numbers, m_reason->text().trimmed(), m_clock->now(), &error);
    if (added < 0) {
        m_dialogs.ShowWarn(QStringLiteral("号码没有加入名单：") + error, false);
        return false;
    }
    const QString report =
        StopListAddReport(added, int(input.numbers.size()) - added, input.invalid);
    m_note->setText(report);
    // The report becomes a warning only when some items were no number; otherwise it just goes to
    // the note.
    if (!input.invalid.isEmpty())
        m_dialogs.ShowWarn(report, false);
    Refresh();
    return true;
}

void TfStopList::AddClick()
{
    if (m_busy)
        return;
    const StopListInput input = ParseStopListText(m_numbers->toPlainText());
    // What was taken leaves the box; what was no number stays there to be put right.
    if (AddInput(input))
        m_numbers->setPlainText(input.invalid.join(QLatin1Char('\n')));
}

void TfStopList::ImportTextClick()
{
    if (m_busy)
        return;
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("导入退订号码"), TextFilter());
    if (path.isEmpty())
        return;
    // A file of a million lines takes a moment to read; the window keeps repainting meanwhile.
    auto result = std::make_shared<StopListInput>();
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    SetBusy(true, QStringLiteral("正在读取 ") + path);
    // The flag is read straight after, so this relies on RunOffThread returning only once the read
    // is done; result, error and flag are shared pointers captured by copy, so the worker and this
    // frame write and read the same objects.
    RunOffThread([=] { *ok = ReadStopListTextFile(path, result.get(), error.get()); });
    SetBusy(false);
    if (!*ok) {
        m_dialogs.ShowWarn(*error, false);
        return;
    }
    AddInput(*result);
}

void TfStopList::ImportSheetClick()
{
    if (m_busy)
        return;
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("导入退订号码"), SheetFilter());
    if (path.isEmpty())
        return;
    auto result = std::make_shared<StopListInput>();
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    // The box counts from 1 and the reader from 0: 第1个工作表 becomes sheet 0.
    const int sheet = m_sheet->value() - 1;
    const QString column = m_column->currentText();
    SetBusy(true, QStringLiteral("正在读取 ") + path);
    RunOffThread(
        [=] { *ok = ReadStopListSheetColumn(path, sheet, column, result.get(), error.get()); });
    SetBusy(false);
    if (!*ok) {
        m_dialogs.ShowWarn(*error, false);
        return;
    }
    AddInput(*result);
}

void TfStopList::SearchClick()
{
    Refresh();
}

void TfStopList::RemoveClick()
{
    if (m_busy)
        return;
    QStringList numbers;
    // Each selected row's index is used directly as an index into the model's entries.
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        numbers << m_model->entries().at(index.row()).Mobile;
    if (numbers.isEmpty()) {
        m_dialogs.ShowWarn(QStringLiteral("请先选中要删除的号码"), false);
        return;
    }
    // Passing true asks a question; only an answer of 1 goes on to remove.
    if (m_dialogs.ShowWarn(QStringLiteral("确定要把选中的%1个号码移出名单吗？").arg(numbers.size()),
                           true)
        != 1)
        return;
    QString error;
    // The store's own count is shown, which may be lower than the number of rows selected.
    const int removed = StopListStore(Database()).Remove(numbers, &error);
    if (removed < 0) {
        m_dialogs.ShowWarn(QStringLiteral("号码没有移出名单：") + error, false);
        return;
    }
    m_note->setText(QStringLiteral("移出了%1个号码").arg(removed));
    Refresh();
}

void TfStopList::ExportClick()
{
    if (m_busy)
        return;
    const QString path = m_dialogs.SaveFileName(QStringLiteral("导出退订名单"), TextFilter(),
                                                QStringLiteral("退订名单.txt"));
    if (path.isEmpty())
        return;
    QString error;
    // Export takes no search text, so the file holds the whole list whatever the grid shows.
    if (!StopListStore(Database()).Export(path, &error)) {
        m_dialogs.ShowWarn(QStringLiteral("导出失败：") + error, false);
        return;
    }
    m_note->setText(QStringLiteral("已导出到 ") + path);
}
