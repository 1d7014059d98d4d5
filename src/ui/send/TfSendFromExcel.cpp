#include "ui/send/TfSendFromExcel.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "core/base/ResponsiveCall.h"
#include "ui/app/TfMain.h"
#include "core/gateway/GatewayClient.h"
#include "core/files/GridExport.h"
#include "ui/history/GridExportOpener.h"
#include "core/send/MessageRules.h"
#include "core/send/RecipientImport.h"
#include "ui/send/SendProgressWindow.h"
#include "core/send/SendQueue.h"
#include "ui/send/SheetGridModel.h"
#include "core/files/TextLines.h"
#include "core/send/TypedEntry.h"
#include "ui/tools/TFSetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

const QString kCaption = QStringLiteral("Velmora");
const QString kTabTitles[4] = {QStringLiteral("从Excel发送"), QStringLiteral("通讯录发送"),
                               QStringLiteral("手机号码段发送"), QStringLiteral("个性短信")};
const QString kSelectionPrefix = QStringLiteral("选中行数:");
const QString kRed = QStringLiteral("#d40000");

// The rows a selection covers, in row order, each once. Walking the selection's ranges stays
// quick for a selection of a million lines made with one click on "全选".
std::vector<int> SelectedRows(const QItemSelectionModel* selection, int rowCount)
{
    std::vector<char> marked(size_t(qMax(rowCount, 0)), 0);
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int r = qMax(range.top(), 0); r <= range.bottom() && r < rowCount; ++r)
            marked[size_t(r)] = 1;
    }
    std::vector<int> rows;
    for (int r = 0; r < rowCount; ++r)
        if (marked[size_t(r)])
            rows.push_back(r);
    return rows;
}

// The main window that hosts this window, when there is one.
TfMain* HostOf(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* main = qobject_cast<TfMain*>(p))
            return main;
    return nullptr;
}

// The key code a key press stands for, as the entry rules know keys: the typed character,
// 8 for backspace, 22 for the paste shortcut. -1 for keys that type nothing (arrows, Delete,
// Home, ...), which edit or move without adding characters and are always let through.
int KeyCodeOf(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste))
        return 22;
    if (event->key() == Qt::Key_Backspace)
        return 8;
    if (event->key() == Qt::Key_Delete)
        return -1;
    const QString text = event->text();
    if (text.isEmpty())
        return -1;
    return text.at(0).unicode();
}

} // namespace

TfSendFromExcel::TfSendFromExcel(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_queue(new SendQueue(this))
    , m_run(new SendRun(*m_queue, dialogs, this))
{
    setObjectName(QStringLiteral("TfSendFromExcel"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("suiPageControl1"));
    m_pages << BuildImportPage();
    for (int i = 1; i < 4; ++i) {
        // Filled by the contact, segment and personalised sends.
        auto* page = new QWidget(m_tabs);
        m_pages << page;
    }
    for (int i = 0; i < 4; ++i)
        m_tabs->addTab(m_pages[i], kTabTitles[i]);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addWidget(BuildQueueArea(), 1);
    lower->addWidget(BuildMessageBox(), 1);

    // The page scrolls rather than pushing the main window past a small screen's height.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_tabs, 3);
    layout->addLayout(lower, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sendScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    m_progress = new SendProgressWindow(this);
    m_progress->hide();

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The placeholders only make sense for named sends to contacts.
        m_placeholderRow->setVisible(index == 1);
    });
    connect(m_run, &SendRun::runningChanged, this, [this](bool running) { SetRunning(running); });
    connect(m_run, &SendRun::messagePrepared, this, [this](const QString& text) {
        if (text != m_memo->toPlainText())
            SetMessageText(text);
        RefreshCounter();
    });
    connect(m_run, &SendRun::runStarted, m_progress, &SendProgressWindow::Start);
    connect(m_run, &SendRun::rowStarted, m_progress,
            [this](int step, int) { m_progress->Step(step); });
    connect(m_run, &SendRun::waitingForGateway, m_progress, &SendProgressWindow::ShowWaiting);
    connect(m_run, &SendRun::runEnded, m_progress, &QWidget::hide);
    connect(m_progress, &SendProgressWindow::stopRequested, m_run, &SendRun::requestStop);

    // On creation: only "从Excel发送", the signature row hidden.
    SendTabs start;
    setSendTabs(start);
    m_signRow->hide();
    m_placeholderRow->hide();
    suiComTimeChange();
    m_sendButton->setText(QStringLiteral("发送短信"));
    RefreshCounter();

    m_timer1 = new QTimer(this);
    m_timer1->setInterval(GuidedHighlight::kStartInterval);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_timer2 = new QTimer(this);
    m_timer2->setInterval(GuidedHighlight::kStepInterval);
    connect(m_timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    m_timer1->start();
}

TfSendFromExcel::~TfSendFromExcel()
{
    // A run still on its way (the program closes mid-send) ends after its request.
    m_run->requestStop();
}

QPushButton* TfSendFromExcel::NewButton(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    m_buttons << b;
    return b;
}

QPushButton* TfSendFromExcel::button(const QString& caption) const
{
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layout

QWidget* TfSendFromExcel::BuildImportPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    // Many commands share the page: slimmer buttons than elsewhere in the program.
    page->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; min-width: 0px; }"));

    m_openSheet = NewButton(QStringLiteral("打开Excel文件"), page);
    m_sheetLabel = new QLabel(QStringLiteral("请选择工作组"), page);
    m_suiComTable = new QComboBox(page);
    m_suiComTable->setMinimumWidth(96);
    m_columnLabel = new QLabel(QStringLiteral("请选择手机号"), page);
    m_suiComField = new QComboBox(page);
    m_suiComField->setMinimumWidth(80);
    m_selectAll = NewButton(QStringLiteral("全选"), page);
    m_selectNone = NewButton(QStringLiteral("全否"), page);
    m_invert = NewButton(QStringLiteral("反选"), page);
    m_openText = NewButton(QStringLiteral("打开文本文件"), page);
    QPushButton* tool = NewButton(QStringLiteral("处理号码"), page);
    QPushButton* clear = NewButton(QStringLiteral("清空"), page);
    m_clipboard = NewButton(QStringLiteral("从剪贴板提取号码"), page);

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

    // The text-file and clipboard commands beside the grid, so that both rows stay readable in
    // the main window's design size.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    for (QPushButton* b : {m_openText, tool, clear, m_clipboard}) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        side->addWidget(b);
    }
    side->addStretch();

    m_sheetModel = new SheetGridModel(this);
    m_sheetGrid = new QTableView(page);
    m_sheetGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_sheetGrid->setModel(m_sheetModel);
    m_sheetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sheetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sheetGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sheetGrid->horizontalHeader()->setDefaultSectionSize(120);
    m_sheetGrid->verticalHeader()->setDefaultSectionSize(22);
    m_sheetGrid->viewport()->installEventFilter(this);

    m_lineModel = new QStringListModel(this);
    m_lineList = new QListView(page);
    m_lineList->setObjectName(QStringLiteral("ListBox1"));
    m_lineList->setModel(m_lineModel);
    m_lineList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lineList->setUniformItemSizes(true);
    m_lineList->viewport()->installEventFilter(this);

    m_centre = new QStackedLayout;
    m_centre->addWidget(m_sheetGrid);
    m_centre->addWidget(m_lineList);
    ShowLineList(false);

    m_selectionLabel = new QLabel(kSelectionPrefix + QLatin1Char('0'), page);
    m_selectionLabel->setMinimumWidth(100);
    m_addMobile = NewButton(QStringLiteral("添加手机号码"), page);
    m_addPhs = NewButton(QStringLiteral("添加小灵通号码"), page);
    m_skipDuplicates = new QCheckBox(QStringLiteral("添加时过滤重复号码"), page);
    m_areaCode = new QLineEdit(DefaultPhsAreaCode(), page);
    m_areaCode->setFixedWidth(48);
    m_areaCode->setToolTip(QStringLiteral("小灵通输入要加的区号 如") + DefaultPhsAreaCode());
    m_areaCode->setEnabled(false);
    m_digitCount = new QSpinBox(page);
    m_digitCount->setRange(1, 20);
    m_digitCount->setValue(9);
    m_digitCount->setEnabled(false);
    m_addAreaCode = new QCheckBox(QStringLiteral("小灵通加区号"), page);
    m_extract = new QCheckBox(QStringLiteral("号码里面有其它字串"), page);
    m_extract->setToolTip(QStringLiteral("号码里面有其它字串"));
    m_extractLength = new QSpinBox(page);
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
    phsOptions->addWidget(new QLabel(QStringLiteral("低于位数"), page));
    phsOptions->addWidget(m_digitCount);
    phsOptions->addSpacing(12);
    phsOptions->addWidget(m_extract);
    phsOptions->addWidget(new QLabel(QStringLiteral("小灵通位数"), page));
    phsOptions->addWidget(m_extractLength);
    phsOptions->addStretch();

    m_importProgress = new QProgressBar(page);
    m_importProgress->setObjectName(QStringLiteral("ProgressBar1"));
    m_importProgress->setFixedHeight(6);
    m_importProgress->setTextVisible(false);
    m_importProgress->hide();

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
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

    connect(m_openSheet, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(m_suiComTable, qOverload<int>(&QComboBox::activated), this,
            [this] { suiComTableChange(); });
    connect(m_suiComField, qOverload<int>(&QComboBox::activated), this,
            [this] { suiComFieldChange(); });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    connect(m_selectNone, &QPushButton::clicked, this, [this] { suiButton3Click(); });
    connect(m_invert, &QPushButton::clicked, this, [this] { suiButton4Click(); });
    connect(m_openText, &QPushButton::clicked, this, [this] { suiButton8Click(); });
    connect(tool, &QPushButton::clicked, this, [this] { suiButton27Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { suiButton39Click(); });
    connect(m_clipboard, &QPushButton::clicked, this, [this] { suiButton40Click(); });
    connect(m_addMobile, &QPushButton::clicked, this, [this] { suiButton12Click(); });
    connect(m_addPhs, &QPushButton::clicked, this, [this] { suiButton18Click(); });
    connect(m_addAreaCode, &QCheckBox::toggled, this, [this](bool on) {
        m_areaCode->setEnabled(on);
        m_digitCount->setEnabled(on);
    });
    connect(m_extract, &QCheckBox::toggled, m_extractLength, &QWidget::setEnabled);
    return page;
}

QWidget* TfSendFromExcel::BuildQueueArea()
{
    auto* area = new QGroupBox(QStringLiteral("发送号码列表"));
    area->setObjectName(QStringLiteral("QueueBox"));

    m_suiEdit3 = new QLineEdit(area);
    m_suiEdit3->setObjectName(QStringLiteral("suiEdit3"));
    m_suiEdit3->setMaxLength(100);
    m_suiEdit3->installEventFilter(this);
    QPushButton* add = NewButton(QStringLiteral("添加"), area);
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("单个号码"), area));
    entry->addWidget(m_suiEdit3, 1);
    entry->addWidget(add);

    m_queueGrid = new QTableView(area);
    m_queueGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_queueGrid->setModel(m_queue);
    m_queueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_queueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_queueGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_queueGrid->setSortingEnabled(false);
    m_queueGrid->verticalHeader()->hide();
    m_queueGrid->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = m_queueGrid->horizontalHeader();
    header->setSectionsClickable(false);
    header->resizeSection(SendQueue::ColIndex, 56);
    header->resizeSection(SendQueue::ColNumbers, 130);
    header->resizeSection(SendQueue::ColCount, 60);
    header->resizeSection(SendQueue::ColState, 72);
    header->setStretchLastSection(true);

    QPushButton* remove = NewButton(QStringLiteral("删除选中"), area);
    QPushButton* clearAll = NewButton(QStringLiteral("全部清空"), area);
    QPushButton* exportList = NewButton(QStringLiteral("导出列表"), area);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(remove);
    buttons->addWidget(clearAll);
    buttons->addWidget(exportList);

    auto* layout = new QVBoxLayout(area);
    layout->setSpacing(4);
    layout->addLayout(entry);
    layout->addWidget(m_queueGrid, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] { suiButton14Click(); });
    connect(m_suiEdit3, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (TypedEntryChanged(text, TheAppState().numberSeparator, *m_queue, m_dialogs))
            m_suiEdit3->clear();
    });
    connect(remove, &QPushButton::clicked, this, [this] { suiButton15Click(); });
    connect(clearAll, &QPushButton::clicked, this, [this] { suiButton16Click(); });
    connect(exportList, &QPushButton::clicked, this, [this] { suiButton9Click(); });
    return area;
}

QWidget* TfSendFromExcel::BuildMessageBox()
{
    m_messageBox = new QGroupBox(QStringLiteral("编写短信内容"));
    m_messageBox->setObjectName(QStringLiteral("suiGroupBox2"));
    QGroupBox* box = m_messageBox;

    m_memo = new QPlainTextEdit(box);
    m_memo->setObjectName(QStringLiteral("TntMemo1"));
    m_memo->installEventFilter(this);

    m_lLength = new QLabel(QStringLiteral("0"), box);
    m_lLength->setObjectName(QStringLiteral("Llength"));
    m_mobileTarget = new QRadioButton(QStringLiteral("目标为手机号码"), box);
    m_mobileTarget->setChecked(true);
    m_phsTarget = new QRadioButton(QStringLiteral("目标为小灵通号码"), box);
    m_phsTarget->installEventFilter(this);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(new QLabel(QStringLiteral("当前字数:"), box));
    counterRow->addWidget(m_lLength);
    counterRow->addStretch();
    counterRow->addWidget(m_mobileTarget);
    counterRow->addWidget(m_phsTarget);

    // The signature row, hidden until there is a signature.
    m_signRow = new QWidget(box);
    auto* lSign = new QLabel(QStringLiteral("默认签名"), m_signRow);
    lSign->setObjectName(QStringLiteral("LSign"));
    m_suiSign = new QLineEdit(m_signRow);
    m_suiSign->setObjectName(QStringLiteral("suiSign"));
    m_suiSign->setReadOnly(true);
    m_sbSign = NewButton(QStringLiteral(".."), m_signRow);
    m_sbSign->setObjectName(QStringLiteral("sbSign"));
    m_sbSign->setFixedWidth(28);
    auto* signLayout = new QHBoxLayout(m_signRow);
    signLayout->setContentsMargins(0, 0, 0, 0);
    signLayout->addWidget(lSign);
    signLayout->addWidget(m_suiSign, 1);
    signLayout->addWidget(m_sbSign);

    // Phrases: the phrase window is not part of this program yet.
    QPushButton* insertPhrase = NewButton(QStringLiteral("插入常用语"), box);
    QPushButton* savePhrase = NewButton(QStringLiteral("保存为常用语"), box);
    insertPhrase->setEnabled(false);
    savePhrase->setEnabled(false);

    m_placeholderRow = new QWidget(box);
    m_placeholders = new QComboBox(m_placeholderRow);
    m_placeholders->addItems({QStringLiteral("请选择"), QStringLiteral("姓名"),
                              QStringLiteral("性别"), QStringLiteral("积分")});
    auto* placeholderLayout = new QHBoxLayout(m_placeholderRow);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    placeholderLayout->addWidget(new QLabel(QStringLiteral("插入动态字段"), m_placeholderRow));
    placeholderLayout->addWidget(m_placeholders);

    auto* phraseRow = new QHBoxLayout;
    phraseRow->addWidget(insertPhrase);
    phraseRow->addWidget(savePhrase);
    phraseRow->addWidget(m_placeholderRow);
    phraseRow->addStretch();

    m_suiComTime = new QComboBox(box);
    m_suiComTime->setObjectName(QStringLiteral("suiComTime"));
    m_suiComTime->addItems({QStringLiteral("立即发送"), QStringLiteral("定时发送")});
    m_date = new QDateEdit(box);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(box);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_sendButton = NewButton(QStringLiteral("发送短信"), box);
    m_sendButton->setObjectName(QStringLiteral("suiSendMsg"));
    m_sendButton->setMinimumWidth(96);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(new QLabel(QStringLiteral("设置发送方式"), box));
    sendRow->addWidget(m_suiComTime);
    sendRow->addWidget(m_date);
    sendRow->addWidget(m_time);
    sendRow->addStretch();
    sendRow->addWidget(m_sendButton);

    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(4);
    layout->addWidget(m_memo, 1);
    layout->addLayout(counterRow);
    layout->addWidget(m_signRow);
    layout->addLayout(phraseRow);
    layout->addLayout(sendRow);

    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { TntMemo1Change(); });
    for (QRadioButton* r : {m_mobileTarget, m_phsTarget}) {
        connect(r, &QRadioButton::clicked, this, [this] {
            m_queue->setTargetIsMobile(MobileTargetChosen());
            TntMemo1Change();
        });
    }
    connect(m_sbSign, &QPushButton::clicked, this, [this] { sbSignClick(); });
    connect(m_placeholders, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { suiComboBox1Change(); });
    connect(m_suiComTime, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { suiComTimeChange(); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { UpdateScheduleText(); });
    connect(m_time, &QTimeEdit::timeChanged, this, [this] { UpdateScheduleText(); });
    connect(m_sendButton, &QPushButton::clicked, this, [this] { suiSendMsgClick(); });
    return box;
}

// ---------------------------------------------------------------------------------------------
// Tabs and showing

SendTabs TfSendFromExcel::sendTabs() const
{
    SendTabs t;
    for (int i = 0; i < 4; ++i)
        t.visible[size_t(i)] = m_tabs->isTabVisible(i);
    t.page = m_tabs->currentIndex();
    return t;
}

void TfSendFromExcel::QueueForResend(const QStringList& numbers, const QString& text)
{
    m_queue->AddNumbersToQueue(numbers);
    SetMessageText(text);
    RefreshCounter();
}

void TfSendFromExcel::setSendTabs(const SendTabs& tabs)
{
    for (int i = 0; i < 4; ++i)
        m_tabs->setTabVisible(i, tabs.visible[size_t(i)]);
    if (tabs.page >= 0 && tabs.page < 4)
        m_tabs->setCurrentIndex(tabs.page);
}

void TfSendFromExcel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Shown again after another window: the queue starts empty. A run still walking the queue
    // (the user looked at another window meanwhile) keeps its rows.
    if (!m_run->running()) {
        m_queue->Reopen();
        m_suiEdit3->clear();
    }
}

bool TfSendFromExcel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_suiEdit3 && type == QEvent::KeyPress) {
        const int code = KeyCodeOf(static_cast<QKeyEvent*>(event));
        if (code >= 0 && !TypedEntryAcceptsKey(code))
            return true; // swallowed
    } else if (watched == m_memo && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = KeyCodeOf(key);
        const bool shortcut = (key->modifiers() & Qt::ControlModifier) && code != 22;
        if (code >= 0 && !shortcut && !TntMemo1KeyPress(code))
            return true;
    } else if (watched == m_memo && type == QEvent::FocusOut) {
        TntMemo1Exit();
    } else if (watched == m_phsTarget && type == QEvent::FocusOut) {
        suiRadioButton2Exit();
    } else if ((watched == m_sheetGrid->viewport() || watched == m_lineList->viewport())
               && type == QEvent::MouseButtonRelease) {
        // After the view has applied the click.
        QTimer::singleShot(0, this, [this] { RefreshSelectionCounter(); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Queue

void TfSendFromExcel::suiButton14Click()
{
    if (SubmitTypedEntry(m_suiEdit3->text(), TheAppState().numberSeparator, *m_queue, m_dialogs))
        m_suiEdit3->clear();
}

void TfSendFromExcel::suiButton15Click()
{
    const QModelIndex current = m_queueGrid->currentIndex();
    if (current.isValid() && current.row() < m_queue->size())
        m_queue->removeRowAt(current.row());
}

void TfSendFromExcel::suiButton16Click()
{
    m_queue->ClearAll();
}

void TfSendFromExcel::suiButton9Click()
{
    ExportAndOpenGrid(m_queue->ToGridExport(), QStringLiteral("号码表"), m_dialogs);
}

void TfSendFromExcel::AddToQueue(const QStringList& numbers)
{
    UpdateScheduleText();
    m_queue->AddNumbersToQueue(numbers);
}

// ---------------------------------------------------------------------------------------------
// Message box

bool TfSendFromExcel::MobileTargetChosen() const
{
    return !m_phsTarget->isChecked();
}

void TfSendFromExcel::SetMessageText(const QString& text)
{
    m_settingMessage = true;
    m_memo->setPlainText(text);
    m_memo->moveCursor(QTextCursor::End);
    m_settingMessage = false;
}

void TfSendFromExcel::RefreshCounter(bool byPartChars)
{
    m_lLength->setText(CounterText(MessageLength(m_memo->toPlainText()), MobileTargetChosen(),
                                   MessageLimits::FromAppState(), byPartChars));
}

void TfSendFromExcel::TntMemo1Change()
{
    if (m_settingMessage)
        return;
    const int limit = MessageLimits::FromAppState().limit(MobileTargetChosen());
    const QString text = m_memo->toPlainText();
    if (MessageLength(text) >= limit) {
        const QString capped = CapMessage(text, limit);
        if (capped != text)
            SetMessageText(capped);
    }
    RefreshCounter();
    const QString& sign = TheAppState().defaultSign;
    if (SignatureRowVisible(sign)) {
        m_suiSign->setText(sign);
        m_signRow->show();
    }
}

bool TfSendFromExcel::TntMemo1KeyPress(int keyCode)
{
    const int limit = MessageLimits::FromAppState().limit(MobileTargetChosen());
    const QString text = m_memo->toPlainText();
    const bool accepted = MessageKeyAccepted(keyCode, MessageLength(text), limit);
    if (!accepted) {
        const QString capped = CapMessage(text, limit);
        if (capped != text)
            SetMessageText(capped);
    }
    RefreshCounter();
    return accepted;
}

void TfSendFromExcel::TntMemo1Exit()
{
    const int limit = MessageLimits::FromAppState().limit(MobileTargetChosen());
    const QString text = m_memo->toPlainText();
    const QString done = MessageOnExit(text, TheAppState().defaultSign, limit);
    if (done != text)
        SetMessageText(done);
    RefreshCounter();
}

void TfSendFromExcel::suiRadioButton2Exit()
{
    RefreshCounter(false);
}

void TfSendFromExcel::suiComboBox1Change()
{
    const QString placeholder = PlaceholderOf(m_placeholders->currentText());
    if (placeholder.isEmpty())
        return;
    m_memo->moveCursor(QTextCursor::End);
    m_memo->insertPlainText(placeholder);
}

void TfSendFromExcel::sbSignClick()
{
    if (!m_sbSign->isEnabled())
        return;
    m_sbSign->setEnabled(false);
    // The gateway call runs off this thread; everything it touches is its own copy.
    const GatewayClient client(GatewayServer::Current());
    const bool changed = ChangeSignature(
        m_dialogs, TheAppState(),
        [client](const QString& code, const QString& user, const QString& password,
                 const QString& sign) {
            auto result = std::make_shared<int>(0);
            RunOffThread([client, code, user, password, sign, result] {
                *result = client.ChangeSign(code, user, password, sign);
            });
            return *result;
        });
    if (changed)
        m_suiSign->setText(TheAppState().defaultSign);
    m_sbSign->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Send mode and send run

void TfSendFromExcel::suiComTimeChange()
{
    m_date->hide();
    m_time->hide();
    m_sendButton->setText(QStringLiteral("发送信息"));
    if (m_suiComTime->currentIndex() == 1) {
        const QDateTime now = QDateTime::currentDateTime();
        m_date->setDate(now.date());
        m_time->setTime(now.time());
        m_date->show();
        m_time->show();
        m_sendButton->setText(QStringLiteral("定时发送"));
    }
    UpdateScheduleText();
}

void TfSendFromExcel::UpdateScheduleText()
{
    if (m_suiComTime->currentIndex() == 1)
        m_queue->setScheduleText(m_date->date().toString(QStringLiteral("yyyy-MM-dd"))
                                 + QLatin1Char(' ')
                                 + m_time->time().toString(QStringLiteral("hh:mm:ss")));
    else
        m_queue->setScheduleText(QString());
}

void TfSendFromExcel::suiSendMsgClick()
{
    if (SendRun::AnyRunning())
        return;
    // The personalised send from a sheet belongs to the tab "个性短信"; nothing to send there yet.
    if (m_tabs->currentIndex() == 3)
        return;
    UpdateScheduleText();
    SendRunInput input;
    input.message = m_memo->toPlainText();
    input.timed = m_suiComTime->currentIndex() == 1;
    input.scheduleText = m_queue->scheduleText();
    m_run->Run(input);
}

void TfSendFromExcel::SetRunning(bool running)
{
    // Nothing that changes the queue or starts another send while a run walks the queue.
    const bool on = !running && !m_importBusy;
    for (const QString& caption :
         {QStringLiteral("添加"), QStringLiteral("删除选中"), QStringLiteral("全部清空"),
          QStringLiteral("处理号码"), QStringLiteral("从剪贴板提取号码"),
          QStringLiteral("添加手机号码"), QStringLiteral("添加小灵通号码")}) {
        if (QPushButton* b = button(caption))
            b->setEnabled(on);
    }
    m_suiEdit3->setEnabled(on);
    m_sendButton->setEnabled(on);
}

// ---------------------------------------------------------------------------------------------
// Import tab

bool TfSendFromExcel::LineListShown() const
{
    return m_lineListShown;
}

void TfSendFromExcel::ShowLineList(bool shown)
{
    m_lineListShown = shown;
    m_centre->setCurrentWidget(shown ? static_cast<QWidget*>(m_lineList) : m_sheetGrid);
}

void TfSendFromExcel::BeginImport(qsizetype total)
{
    m_importBusy = true;
    SetRunning(m_run->running());
    m_openSheet->setEnabled(false);
    m_openText->setEnabled(false);
    m_suiComTable->setEnabled(false);
    m_suiComField->setEnabled(false);
    if (QPushButton* clear = button(QStringLiteral("清空")))
        clear->setEnabled(false);
    m_importProgress->setRange(0, int(qBound(qsizetype(0), total, qsizetype(INT_MAX))));
    m_importProgress->setValue(0);
    m_importProgress->show();
}

void TfSendFromExcel::EndImport()
{
    m_importProgress->hide();
    m_importBusy = false;
    m_openSheet->setEnabled(true);
    m_openText->setEnabled(true);
    m_suiComTable->setEnabled(true);
    m_suiComField->setEnabled(true);
    if (QPushButton* clear = button(QStringLiteral("清空")))
        clear->setEnabled(true);
    SetRunning(m_run->running());
}

void TfSendFromExcel::suiButton1Click()
{
    if (m_importBusy)
        return;
    const QString path = m_dialogs.OpenFileName(
        QStringLiteral("打开Excel文件"),
        QStringLiteral("Excel97-2003 数据文件(*.xls);;Excel2007 数据文件(*.xlsx *.xls *.ods)"));
    if (path.isEmpty())
        return;

    // The workbook is listed off this thread; only a workbook that could be read replaces what
    // the tab shows.
    BeginImport(0);
    m_importProgress->setRange(0, 0); // busy
    auto reader = std::make_shared<SpreadsheetReader>();
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    RunOffThread([reader, error, ok, path] { *ok = reader->Open(path, error.get()); });
    EndImport();
    if (!*ok) {
        m_dialogs.ShowWarn(QStringLiteral("无法打开文件：") + path + QLatin1Char('\n') + *error,
                           false, kCaption);
        return;
    }

    ShowLineList(false);
    m_reader = *reader;
    m_sheetModel->clear();
    m_suiComTable->clear();
    m_suiComTable->addItem(QStringLiteral("请选择工作表"));
    m_suiComTable->addItems(m_reader.SheetNames());
    m_suiComTable->setCurrentIndex(0);
    m_suiComField->clear();
    m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
}

void TfSendFromExcel::suiComTableChange()
{
    const int index = m_suiComTable->currentIndex();
    if (index <= 0 || !m_reader.isOpen() || m_importBusy)
        return;
    BeginImport(0);
    m_importProgress->setRange(0, 0);
    auto table = std::make_shared<SheetTable>();
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    const SpreadsheetReader reader = m_reader;
    RunOffThread([reader, table, error, ok, index] {
        *ok = reader.ReadSheet(index - 1, table.get(), error.get());
    });
    EndImport();
    if (!*ok) {
        m_dialogs.ShowWarn(QStringLiteral("无法读取工作表：") + m_suiComTable->currentText()
                               + QLatin1Char('\n') + *error,
                           false, kCaption);
        return;
    }
    const QStringList columns = table->columnNames;
    m_sheetModel->setTable(std::move(*table));
    for (int c = 0; c < columns.size(); ++c)
        m_sheetGrid->setColumnWidth(c, 120);
    m_suiComField->clear();
    m_suiComField->addItem(QStringLiteral("请选择手机列"));
    m_suiComField->addItems(columns);
    m_suiComField->setCurrentIndex(0);
    m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
}

void TfSendFromExcel::suiComFieldChange()
{
    const int index = m_suiComField->currentIndex();
    if (index <= 0)
        return;
    m_sheetModel->setHighlightColumn(m_sheetModel->table().columnIndex(m_suiComField->currentText()));
}

void TfSendFromExcel::SelectionCommand(QPushButton* button, const QString& caption, int mode)
{
    const bool lines = LineListShown();
    if (!lines && m_suiComField->currentIndex() <= 0) {
        m_dialogs.ShowWarn(QStringLiteral("请选择手机列"), false, kCaption);
        return;
    }
    button->setEnabled(false);
    button->setText(QStringLiteral("处理..."));
    QAbstractItemView* view = lines ? static_cast<QAbstractItemView*>(m_lineList) : m_sheetGrid;
    QAbstractItemModel* model = view->model();
    QItemSelectionModel* selection = view->selectionModel();
    const int rows = model->rowCount();
    const int lastColumn = qMax(model->columnCount() - 1, 0);
    if (rows > 0) {
        const QItemSelection all(model->index(0, 0), model->index(rows - 1, lastColumn));
        switch (mode) {
        case 0:
            selection->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        case 1:
            selection->clearSelection();
            break;
        default: {
            selection->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            if (!lines) {
                // The cursor goes to the first selected row, when there is one.
                const std::vector<int> chosen = SelectedRows(selection, rows);
                if (!chosen.empty())
                    selection->setCurrentIndex(model->index(chosen.front(), 0),
                                               QItemSelectionModel::NoUpdate);
            }
            break;
        }
        }
    }
    RefreshSelectionCounter();
    button->setText(caption);
    button->setEnabled(true);
}

void TfSendFromExcel::suiButton2Click()
{
    SelectionCommand(m_selectAll, QStringLiteral("全选"), 0);
}

void TfSendFromExcel::suiButton3Click()
{
    SelectionCommand(m_selectNone, QStringLiteral("全否"), 1);
}

void TfSendFromExcel::suiButton4Click()
{
    SelectionCommand(m_invert, QStringLiteral("反选"), 2);
}

void TfSendFromExcel::RefreshSelectionCounter()
{
    QAbstractItemView* view =
        LineListShown() ? static_cast<QAbstractItemView*>(m_lineList) : m_sheetGrid;
    const std::vector<int> rows = SelectedRows(view->selectionModel(), view->model()->rowCount());
    m_selectionLabel->setText(kSelectionPrefix + QString::number(rows.size()));
}

void TfSendFromExcel::suiButton8Click()
{
    if (m_importBusy)
        return;
    m_openText->setEnabled(false);
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("打开文本文件"), QStringLiteral("Text文本文件(*.txt)"));
    if (!path.isEmpty()) {
        BeginImport(0);
        m_importProgress->setRange(0, 0);
        auto lines = std::make_shared<QStringList>();
        auto error = std::make_shared<QString>();
        auto ok = std::make_shared<bool>(false);
        RunOffThread([lines, error, ok, path] { *ok = ReadTextFileLines(path, lines.get(), error.get()); });
        EndImport();
        if (!*ok) {
            m_dialogs.ShowWarn(QStringLiteral("无法打开文件：") + path + QLatin1Char('\n') + *error,
                               false, kCaption);
        } else {
            m_lineModel->setStringList(*lines);
            ShowLineList(true);
            const QString hint = QStringLiteral("行数：") + QString::number(lines->size());
            m_lineList->setToolTip(hint);
            if (TfMain* main = HostOf(this))
                main->statusLabel()->setText(hint);
            m_selectionLabel->setText(kSelectionPrefix + QLatin1Char('0'));
        }
    }
    m_openText->setEnabled(true);
}

QStringList TfSendFromExcel::SelectedLineCandidates() const
{
    const QStringList& all = m_lineModel->stringList();
    QStringList out;
    for (int r : SelectedRows(m_lineList->selectionModel(), int(all.size())))
        out << all.at(r);
    return out;
}

QStringList TfSendFromExcel::SelectedCellCandidates(int column) const
{
    const SheetTable& table = m_sheetModel->table();
    QStringList out;
    for (int r : SelectedRows(m_sheetGrid->selectionModel(), table.rowCount())) {
        const QString value = table.value(r, column);
        if (!value.isNull())
            out << value;
    }
    return out;
}

void TfSendFromExcel::AddImported(const QStringList& numbers)
{
    if (!numbers.isEmpty())
        AddToQueue(numbers);
}

bool TfSendFromExcel::TakeImportCandidates(const QString& noLineMessage, bool needSheet,
                                           const QString& noColumnMessage, QStringList* out)
{
    if (LineListShown()) {
        if (!m_lineList->selectionModel()->hasSelection()) {
            m_dialogs.ShowWarn(noLineMessage, false, kCaption);
            return false;
        }
        *out = SelectedLineCandidates();
        return true;
    }
    if (needSheet && (m_suiComTable->currentIndex() <= 0 || m_sheetModel->columnCount() == 0)) {
        m_dialogs.ShowWarn(QStringLiteral("请选择工作组"), false, kCaption);
        return false;
    }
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

void TfSendFromExcel::RunImport(qsizetype candidates,
                                const std::function<QStringList(ImportProgress)>& collect)
{
    BeginImport(candidates);
    const QStringList numbers = collect([this](qsizetype done) {
        m_importProgress->setValue(int(qMin<qsizetype>(done, INT_MAX)));
        QCoreApplication::processEvents();
    });
    EndImport();
    AddImported(numbers);
}

void TfSendFromExcel::suiButton12Click()
{
    if (m_importBusy || m_run->running())
        return;
    QStringList candidates;
    if (!TakeImportCandidates(QStringLiteral("请选择手机行"), true, QStringLiteral("请选择手机列"),
                              &candidates))
        return;
    MobileImportOptions options;
    options.extractFromText = m_extract->isChecked();
    options.skipDuplicates = m_skipDuplicates->isChecked();
    RunImport(candidates.size(), [&](ImportProgress progress) {
        return CollectMobileNumbers(candidates, options, m_queue, progress);
    });
}

void TfSendFromExcel::suiButton18Click()
{
    if (m_importBusy || m_run->running())
        return;
    QStringList candidates;
    // The PHS button, unlike the mobile one, does not ask for a sheet first.
    if (!TakeImportCandidates(QStringLiteral("请选择小灵通行"), false,
                              QStringLiteral("请选择小灵通列"), &candidates))
        return;
    PhsImportOptions options;
    options.extractFromText = m_extract->isChecked();
    options.extractLength = m_extractLength->value();
    options.addAreaCode = m_addAreaCode->isChecked();
    options.areaCode = m_areaCode->text();
    options.addBelowDigits = m_digitCount->value();
    options.skipDuplicates = m_skipDuplicates->isChecked();
    RunImport(candidates.size(), [&](ImportProgress progress) {
        return CollectPhsNumbers(candidates, options, progress);
    });
}

void TfSendFromExcel::suiButton39Click()
{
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

void TfSendFromExcel::suiButton27Click()
{
    if (!m_toolWindow) {
        m_toolWindow = new TFSetText(
            m_tool, m_dialogs, [this](const QStringList& numbers) { AddToQueue(numbers); }, this);
        m_toolWindow->setWindowModality(Qt::ApplicationModal);
    }
    m_toolWindow->exec();
}

void TfSendFromExcel::suiButton40Click()
{
    if (!m_clipboard->isEnabled())
        return;
    m_clipboard->setEnabled(false);
    RunClipboardPipeline(m_tool, m_dialogs, [this](const QStringList& numbers) { AddToQueue(numbers); });
    m_clipboard->setEnabled(!m_run->running() && !m_importBusy);
}

// ---------------------------------------------------------------------------------------------
// Guided highlight

QWidget* TfSendFromExcel::highlightTarget(GuidedHighlight::Target target) const
{
    switch (target) {
    case GuidedHighlight::OpenSpreadsheet: return m_openSheet;
    case GuidedHighlight::SheetLabel: return m_sheetLabel;
    case GuidedHighlight::ColumnLabel: return m_columnLabel;
    case GuidedHighlight::SelectAll: return m_selectAll;
    case GuidedHighlight::AddMobile: return m_addMobile;
    case GuidedHighlight::MessageTitle: return m_messageBox;
    case GuidedHighlight::SendButton: return m_sendButton;
    default: return nullptr;
    }
}

bool TfSendFromExcel::isHighlighted(GuidedHighlight::Target target) const
{
    QWidget* w = highlightTarget(target);
    return w && w->property("guidedHighlight").toBool();
}

void TfSendFromExcel::SetHighlight(QWidget* target, bool red)
{
    if (!target)
        return;
    target->setProperty("guidedHighlight", red);
    if (!red) {
        target->setStyleSheet(QString());
    } else if (target == m_messageBox) {
        // Only the title: a plain colour rule would reach every child of the group.
        target->setStyleSheet(QStringLiteral("#%1::title { color: %2; }")
                                  .arg(target->objectName(), kRed));
    } else {
        target->setStyleSheet(QStringLiteral("color: %1;").arg(kRed));
    }
}

void TfSendFromExcel::Timer1Timer()
{
    if (m_highlight.StartTick()) {
        m_timer1->stop();
        m_timer2->start(GuidedHighlight::kStepInterval);
    }
}

void TfSendFromExcel::Timer2Timer()
{
    const GuidedHighlight::Step step = m_highlight.StepTick();
    if (step.highlight != GuidedHighlight::None)
        SetHighlight(highlightTarget(step.highlight), true);
    if (step.newInterval > 0)
        m_timer2->setInterval(step.newInterval);
    if (step.reset) {
        for (int t = 0; t < GuidedHighlight::TargetCount; ++t)
            SetHighlight(highlightTarget(GuidedHighlight::Target(t)), false);
        m_timer2->stop();
    }
}
