/*
 * Builds the number-processing dialog around a NumberTool it does not own, and sends every command
 * through Run: the editors and the replacement row are copied into the tool, the tool's command
 * runs, and both editors are rewritten from the tool's lists. The tool therefore carries the lists
 * between commands and between openings, and showEvent repaints the editors from it each time.
 * AddButton makes each button and records it so button() can find it by caption. A double-click on
 * either editor's viewport selects all of its text, and the work editor's own context menu offers
 * two commands through the same path.
 */
#include "ui/tools/TFSetText.h"

#include "core/base/BusyCall.h"
#include "core/base/Dialogs.h"
#include "core/files/TextLines.h"
#include "core/tools/NumberTool.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

namespace {

// The line count of an editor as the list of lines it stands for: an empty editor holds no line
// and a line break at the very end starts none.
qsizetype EditorLineCount(const QPlainTextEdit* editor)
{
    const QTextDocument* doc = editor->document();
    if (doc->isEmpty())
        return 0;
    // An empty document still has one block, and a trailing break adds an empty last block: "a\nb"
    // has 2 blocks and gives 2 lines, while "a\nb\n" has 3 blocks, the last one empty, and also
    // gives 2 lines.
    qsizetype count = doc->blockCount();
    if (doc->lastBlock().text().isEmpty())
        --count;
    return count;
}

void ShowLines(QPlainTextEdit* editor, const QStringList& lines)
{
    // setPlainText replaces the whole text and clears the editor's undo history, and the
    // textChanged it fires refreshes the line-count tooltip set up in the constructor.
    editor->setPlainText(lines.join(QLatin1Char('\n')));
}

const QString kTextFilter = QStringLiteral("Text文本文件(*.txt)");

} // namespace

TFSetText::TFSetText(NumberTool& tool, Dialogs& dialogs, AddToQueue addToQueue, QWidget* parent)
    : QDialog(parent)
    , m_tool(tool)
    , m_dialogs(dialogs)
    , m_addToQueue(std::move(addToQueue))
{
    setObjectName(QStringLiteral("TFSetText"));
    setWindowTitle(QStringLiteral("号码处理"));
    resize(760, 560);

    m_work = new QPlainTextEdit(this);
    m_work->setObjectName(QStringLiteral("Memo1"));
    m_work->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_work->setContextMenuPolicy(Qt::CustomContextMenu);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("Memo2"));
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A QPlainTextEdit receives its mouse events on its viewport, so the double-click filter is
    // installed there. The tooltip starts at the zero-line hint and is recomputed from the text on
    // every textChanged.
    for (QPlainTextEdit* e : {m_work, m_result}) {
        e->viewport()->installEventFilter(this);
        e->setToolTip(NumberTool::LineCountHint(qsizetype(0)));
        connect(e, &QPlainTextEdit::textChanged, this,
                [e] { e->setToolTip(NumberTool::LineCountHint(EditorLineCount(e))); });
    }
    connect(m_work, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        for (const QString& caption :
             {QStringLiteral("取得重复的"), QStringLiteral("取没有重复的")}) {
            // Each entry passes its caption to runContextCommand, which picks the command by
            // comparing that text, so both places must carry the same strings.
            menu.addAction(caption, this, [this, caption] { runContextCommand(caption); });
        }
        // The position arrives in viewport coordinates, hence the mapping through the viewport;
        // exec blocks until an entry is chosen or the menu is dismissed.
        menu.exec(m_work->viewport()->mapToGlobal(at));
    });

    // Under the work list.
    auto* workButtons = new QGridLayout;
    workButtons->setSpacing(4);
    // Buttons fill three columns row by row: cell 4 lands at row 1, column 1, and the seventh
    // button (cell 6) starts row 2 on its own.
    int cell = 0;
    auto placeWork = [&](QPushButton* b) {
        workButtons->addWidget(b, cell / 3, cell % 3);
        ++cell;
    };
    // Both file commands run off the window thread (a list of a million numbers takes a while)
    // and leave the lists untouched when the file cannot be written or read.
    placeWork(AddButton(
        QStringLiteral("保存号码"),
        [this] {
            const QString path = m_dialogs.SaveFileName(QStringLiteral("保存号码"), kTextFilter,
                                                        QStringLiteral("Mobile.txt"));
            // An empty path means the dialog was cancelled; Run still pushes the unchanged lists
            // back to the editors.
            if (path.isEmpty())
                return;
            // The worker writes a copy: the window's tool stays the window thread's own.
            auto saved = std::make_shared<NumberTool>();
            // Run has pulled the editors before this lambda runs, so the copy holds what the work
            // editor shows, including edits made since the last command.
            saved->workList = m_tool.workList;
            RunBusy(
                m_dialogs, {},
                [path, saved](QString* error) { return saved->SaveWorkList(path, error); },
                QString());
        },
        true));
    placeWork(AddButton(
        QStringLiteral("打开号码"),
        [this] {
            const QString path = m_dialogs.OpenFileName(QStringLiteral("打开号码"), kTextFilter,
                                                        QStringLiteral("Mobile.txt"));
            if (path.isEmpty())
                return;
            auto loaded = std::make_shared<NumberTool>();
            // Only a successful load replaces the work list, and Run's PushLists then shows it; on
            // failure the pulled editor text is shown again unchanged.
            if (RunBusy(
                    m_dialogs, {},
                    [path, loaded](QString* error) { return loaded->LoadWorkList(path, error); },
                    QString()))
                m_tool.workList = loaded->workList;
        },
        true));
    // Passing true keeps the clicked button disabled while its command runs.
    placeWork(AddButton(QStringLiteral("去重复"), [this] { m_tool.RemoveDuplicates(); }, true));
    placeWork(AddButton(QStringLiteral("清空"), [this] { m_tool.Clear(); }));
    placeWork(AddButton(QStringLiteral("去掉空行"), [this] { m_tool.RemoveBlankLines(); }, true));
    placeWork(AddButton(QStringLiteral("除去空格字符"), [this] { m_tool.TrimLines(); }));
    placeWork(AddButton(QStringLiteral("从剪贴板提取号码"),
                        [this] { m_tool.ExtractFromClipboard(m_dialogs); }, true));

    // The replacement row.
    m_search = new QLineEdit(m_tool.searchText, this);
    m_search->setObjectName(QStringLiteral("Edit1"));
    m_replace = new QLineEdit(m_tool.replaceText, this);
    m_replace->setObjectName(QStringLiteral("Edit2"));
    m_lineBreak = new QCheckBox(QStringLiteral("回车"), this);
    m_lineBreak->setChecked(m_tool.replaceWithLineBreak);
    auto* replaceRow = new QHBoxLayout;
    replaceRow->addWidget(new QLabel(QStringLiteral("要替换的字串"), this));
    replaceRow->addWidget(m_search, 1);
    replaceRow->addWidget(new QLabel(QStringLiteral("新的字串"), this));
    replaceRow->addWidget(m_replace, 1);
    replaceRow->addWidget(m_lineBreak);
    replaceRow->addWidget(AddButton(QStringLiteral("替换"), [this] { m_tool.Replace(); }));
    replaceRow->addWidget(AddButton(QStringLiteral("去掉中间字符"), [this] { m_tool.CutSpans(); }));

    // Between the lists.
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddButton(QStringLiteral(">>"), [this] { m_tool.CopyToResult(); }));
    middle->addWidget(AddButton(QStringLiteral("<<"), [this] { m_tool.CopyToWork(); }));
    // Runs the same command as the context menu's 取得重复的 entry. That caption is only this button's
    // tooltip, so button() finds it by "." and not by that text.
    QPushButton* dot = AddButton(QStringLiteral("."), [this] { m_tool.CollectRepeated(); });
    dot->setToolTip(QStringLiteral("取得重复的"));
    dot->setFixedWidth(24);
    middle->addWidget(dot, 0, Qt::AlignHCenter);
    middle->addStretch();

    // Under the result list.
    auto* resultButtons = new QGridLayout;
    resultButtons->setSpacing(4);
    const struct {
        const char* caption;
        NumberTool::Carrier carrier;
    } carriers[] = {{"提取移动号码", NumberTool::Carrier::Mobile},
                    {"提取非移动号码", NumberTool::Carrier::NonMobile},
                    {"提取小灵通", NumberTool::Carrier::Phs},
                    {"提取联通号码", NumberTool::Carrier::Unicom},
                    {"提取电信号码", NumberTool::Carrier::Telecom}};
    int resultCell = 0;
    // The five carriers fill cells 0 to 4, so 添加发送 below takes cell 5: row 1, column 2.
    for (const auto& c : carriers) {
        // The enum is copied out so the lambda holds it by value; the table is local to the
        // constructor and is gone by the time a button is clicked.
        const NumberTool::Carrier carrier = c.carrier;
        resultButtons->addWidget(AddButton(QString::fromUtf8(c.caption),
                                           [this, carrier] { m_tool.ExtractByCarrier(carrier); }),
                                 resultCell / 3, resultCell % 3);
        ++resultCell;
    }
    QPushButton* addSend = AddButton(QStringLiteral("添加发送"), [this] {
        // The window closes only when AddToSend reports success; otherwise it stays open, showing
        // the lists as the tool left them.
        if (m_tool.AddToSend(m_dialogs, m_addToQueue))
            accept();
    });
    addSend->setObjectName(QStringLiteral("btnAddSend"));
    resultButtons->addWidget(addSend, resultCell / 3, resultCell % 3);

    auto* left = new QVBoxLayout;
    left->addWidget(m_work, 1);
    left->addLayout(workButtons);
    auto* right = new QVBoxLayout;
    right->addWidget(m_result, 1);
    right->addLayout(resultButtons);
    auto* lists = new QHBoxLayout;
    // The two lists side by side at the same width, each over three columns of buttons.
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(replaceRow);
}

QPushButton* TFSetText::AddButton(const QString& caption, const std::function<void()>& command,
                                  bool disableWhileRunning)
{
    auto* b = new QPushButton(caption, this);
    // The button is not auto-default, so pressing Enter in the dialog does not click a command
    // button.
    b->setAutoDefault(false);
    m_buttons << b;
    connect(b, &QPushButton::clicked, this,
            [this, b, command, disableWhileRunning] {
                Run(command, disableWhileRunning ? b : nullptr);
            });
    return b;
}

QPushButton* TFSetText::button(const QString& caption) const
{
    // A linear search by visible text: when captions are equal, the first button made wins, and a
    // tooltip never matches.
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TFSetText::runContextCommand(const QString& caption)
{
    // An unknown caption runs nothing, and neither of these commands disables a button.
    if (caption == QStringLiteral("取得重复的"))
        Run([this] { m_tool.CollectRepeated(); });
    else if (caption == QStringLiteral("取没有重复的"))
        Run([this] { m_tool.KeepNotRepeated(m_dialogs); });
}

void TFSetText::Run(const std::function<void()>& command, QPushButton* busyButton)
{
    // A command started while another is still inside Run, for instance from an event loop the
    // running command spins, is dropped and not queued.
    if (m_running)
        return;
    m_running = true;
    if (busyButton)
        busyButton->setEnabled(false);
    // Pulling first lets the command see the editors' current text, and pushing afterwards makes
    // the editors show the command's result. Without the pull, a command would work on the lists
    // as the previous command left them.
    PullLists();
    command();
    PushLists();
    if (busyButton)
        busyButton->setEnabled(true);
    m_running = false;
}

void TFSetText::PullLists()
{
    m_tool.workList = SplitTextLines(m_work->toPlainText());
    m_tool.resultList = SplitTextLines(m_result->toPlainText());
    m_tool.searchText = m_search->text();
    m_tool.replaceText = m_replace->text();
    m_tool.replaceWithLineBreak = m_lineBreak->isChecked();
}

void TFSetText::PushLists()
{
    // A command may have closed the window ("添加发送"); the lists are shown again all the same,
    // so the next opening starts from the tool's state.
    ShowLines(m_work, m_tool.workList);
    ShowLines(m_result, m_tool.resultList);
}

// Every show, spontaneous or not, repaints both editors from the tool. Text that was typed but
// never followed by a command never reached the tool, so it is replaced here.
void TFSetText::showEvent(QShowEvent* event)
{
    // The clipboard pipeline of the send window works on the tool while the window is hidden.
    PushLists();
    QDialog::showEvent(event);
}

bool TFSetText::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on either viewport selects the whole list and is consumed, so the editor's
    // own word selection does not happen; all other events go on to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QPlainTextEdit* e : {m_work, m_result}) {
            if (watched == e->viewport()) {
                e->selectAll();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
