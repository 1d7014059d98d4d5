/*
 * Builds the send window and wires its parts together: four tabs of recipient sources above a row
 * with the queue panel and the message composer, all inside a scroll area, plus a progress window
 * that follows the send run. One SendQueue and one SendRun are created in the initializer list,
 * and the import page, queue panel and composer get the queue by reference, so they all work on
 * the same list. Signals connect the parts. Collected numbers go into the queue. The run's running
 * state and the import's busy state decide through SetRunning what stays editable. The run's
 * progress signals drive the progress window. Two timers step the guided highlight, and the named
 * handlers only forward to the part that owns each control.
 */
#include "ui/send/TfSendFromExcel.h"

#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/send/SendQueue.h"
#include "ui/send/ContactGroupPage.h"
#include "ui/send/ExcelImportPage.h"
#include "ui/send/PersonalisedPage.h"
#include "ui/send/SegmentPage.h"
#include "ui/send/SendComposer.h"
#include "ui/send/SendProgressWindow.h"
#include "ui/send/SendQueuePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text colour SetHighlight gives a highlighted target.
const QString kRed = QStringLiteral("#d40000");

} // namespace

// m_run is built from *m_queue while members are still being initialised. This works because
// m_queue is declared before m_run in the class, and members initialise in declaration order, not
// in the order they are written here.
TfSendFromExcel::TfSendFromExcel(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
    , m_queue(new SendQueue(this))
    , m_run(new SendRun(*m_queue, dialogs, this))
{
    setObjectName(QStringLiteral("TfSendFromExcel"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("suiPageControl1"));
    // The pages are created without a parent; addTab reparents each one into the tab widget.
    m_importPage = new ExcelImportPage(*m_queue, dialogs);
    m_contactPage = new ContactGroupPage;
    m_segmentPage = new SegmentPage;
    m_personalPage = new PersonalisedPage;
    // The tabs are added in the order of Page. Lookups by page still go through the widget pointer
    // (page and indexOf), so they do not depend on tab indexes.
    m_tabs->addTab(m_importPage, QStringLiteral("从Excel发送"));
    m_tabs->addTab(m_contactPage, QStringLiteral("通讯录发送"));
    m_tabs->addTab(m_segmentPage, QStringLiteral("手机号码段发送"));
    m_tabs->addTab(m_personalPage, QStringLiteral("个性短信"));

    // The queue panel and composer get their parent when the layout holding them is installed on
    // the content widget.
    m_queuePanel = new SendQueuePanel(*m_queue, dialogs);
    m_composer = new SendComposer(*m_queue, dialogs);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addWidget(m_queuePanel, 1);
    lower->addWidget(m_composer, 1);

    // The page scrolls rather than pushing the main window past a small screen's height.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // The stretch factors give the tabs three parts of the height and the queue and composer row
    // two parts.
    layout->addWidget(m_tabs, 3);
    layout->addLayout(lower, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sendScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable scroll widget fills the viewport and only scrolls once the content's minimum
    // size no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The progress window is parented to this window and starts hidden. It is driven only by the
    // run's signals connected below.
    m_progress = new SendProgressWindow(this);
    m_progress->hide();

    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        // The dynamic fields only make sense for named sends to contacts.
        m_composer->setPlaceholdersShown(currentPage() == Page::ContactGroups);
    });
    connect(m_importPage, &ExcelImportPage::numbersCollected, this,
            [this](const QStringList& numbers) { AddToQueue(numbers); });
    connect(m_importPage, &ExcelImportPage::statusText, this, &TfSendFromExcel::statusText);
    // The import's busy state is read inside SetRunning, so a busy change just recomputes the
    // controls from the run's current state.
    connect(m_importPage, &ExcelImportPage::busyChanged, this,
            [this] { SetRunning(m_run->running()); });
    connect(m_composer, &SendComposer::sendRequested, this, [this] { suiSendMsgClick(); });
    connect(m_run, &SendRun::runningChanged, this, [this](bool running) { SetRunning(running); });
    // The composer's text is replaced only when the prepared text differs, so an unchanged box is
    // left as the user left it. The counter is refreshed in either case.
    connect(m_run, &SendRun::messagePrepared, this, [this](const QString& text) {
        if (text != messageEdit()->toPlainText())
            m_composer->SetMessageText(text);
        m_composer->RefreshCounter();
    });
    connect(m_run, &SendRun::runStarted, m_progress, &SendProgressWindow::Start);
    // Only the step number is passed on; the second argument of rowStarted is ignored.
    connect(m_run, &SendRun::rowStarted, m_progress,
            [this](int step, int) { m_progress->Step(step); });
    connect(m_run, &SendRun::waitingForGateway, m_progress, &SendProgressWindow::ShowWaiting);
    connect(m_run, &SendRun::runEnded, m_progress, &QWidget::hide);
    connect(m_progress, &SendProgressWindow::stopRequested, m_run, &SendRun::requestStop);

    // On creation: only "从Excel发送".
    setSendTabs(SendTabs());

    // The first timer runs from creation at the start interval. The second timer runs only once
    // StartTick reports that the highlight should begin.
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(GuidedHighlight::kStartInterval);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_timer2 = new QTimer(this);
    m_timer2->setInterval(GuidedHighlight::kStepInterval);
    connect(m_timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    m_timer1->start();
}

// Members are still alive here, so the run can be asked to stop before its QObject children are
// destroyed with this widget.
TfSendFromExcel::~TfSendFromExcel()
{
    // A run still on its way (the program closes mid-send) ends after its request.
    m_run->requestStop();
}

// ---------------------------------------------------------------------------------------------
// Pages and showing

QWidget* TfSendFromExcel::page(Page which) const
{
    switch (which) {
    case Page::FromExcel: return m_importPage;
    case Page::ContactGroups: return m_contactPage;
    case Page::Segments: return m_segmentPage;
    case Page::Personalised: return m_personalPage;
    }
    // Reached only for a value outside the four enumerators, for example Page(7) produced by a
    // cast.
    return nullptr;
}

TfSendFromExcel::Page TfSendFromExcel::currentPage() const
{
    // The current page is found by comparing widgets. When none matches, for example because no
    // tab is current, FromExcel is returned.
    for (Page p : {Page::FromExcel, Page::ContactGroups, Page::Segments, Page::Personalised})
        if (m_tabs->currentWidget() == page(p))
            return p;
    return Page::FromExcel;
}

void TfSendFromExcel::setCurrentPage(Page which)
{
    m_tabs->setCurrentWidget(page(which));
}

SendTabs TfSendFromExcel::sendTabs() const
{
    // The send entries number the tabs in the order of Page.
    SendTabs t;
    // Page(i) for i in 0 to 3 follows the enumerator order. indexOf gives -1 for a widget that is
    // not a tab, and isTabVisible(-1) is false.
    for (int i = 0; i < 4; ++i)
        t.visible[size_t(i)] = m_tabs->isTabVisible(m_tabs->indexOf(page(Page(i))));
    t.page = int(currentPage());
    return t;
}

// Unlike AddToQueue, this adds the numbers without first calling the composer's
// UpdateScheduleText.
void TfSendFromExcel::QueueForResend(const QStringList& numbers, const QString& text)
{
    m_queue->AddNumbersToQueue(numbers);
    m_composer->SetMessageText(text);
    m_composer->RefreshCounter();
}

void TfSendFromExcel::setSendTabs(const SendTabs& tabs)
{
    for (int i = 0; i < 4; ++i)
        m_tabs->setTabVisible(m_tabs->indexOf(page(Page(i))), tabs.visible[size_t(i)]);
    // An out-of-range page, such as -1 or 4, leaves the current tab as it is; only the visibility
    // is applied.
    if (tabs.page >= 0 && tabs.page < 4)
        setCurrentPage(Page(tabs.page));
}

void TfSendFromExcel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events sent by the window system, such as restoring a minimised window, do not reset
    // the queue; only a show made by the program does.
    if (event->spontaneous())
        return;
    // Shown again after another window: the queue starts empty. A run still walking the queue
    // (the user looked at another window meanwhile) keeps its rows.
    if (!m_run->running()) {
        // The queue is reopened and the single-number entry cleared together, so both start empty.
        m_queue->Reopen();
        numberEdit()->clear();
    }
}

void TfSendFromExcel::TakeResend(const QString& numbers, const QString& content)
{
    // The entry's length limit is for typing; a batch of many numbers must arrive whole.
    QLineEdit* entry = numberEdit();
    // QLineEdit::setText cuts text to maxLength. For example, 500 characters against a limit of
    // 100 raise the limit to 500 first. A shorter text leaves the limit unchanged.
    if (numbers.size() > entry->maxLength())
        entry->setMaxLength(int(numbers.size()));
    entry->setText(numbers);
    messageEdit()->setPlainText(content);
}

void TfSendFromExcel::TakeResendIntoQueue(const QStringList& numbers, const QString& content)
{
    // The numbers go through AddToQueue, so the composer's schedule text is refreshed before they
    // are queued.
    AddToQueue(numbers);
    messageEdit()->setPlainText(content);
}

// ---------------------------------------------------------------------------------------------
// Queue and send run

void TfSendFromExcel::AddToQueue(const QStringList& numbers)
{
    m_composer->UpdateScheduleText();
    m_queue->AddNumbersToQueue(numbers);
}

void TfSendFromExcel::SetRunning(bool running)
{
    // Nothing that changes the queue or starts another send while a run walks the queue or an
    // import fills it.
    const bool on = !running && !m_importPage->importBusy();
    m_importPage->setSendRunning(running);
    m_queuePanel->setEditingEnabled(on);
    m_composer->setSendEnabled(on);
}

void TfSendFromExcel::suiSendMsgClick()
{
    // AnyRunning is checked on SendRun as a whole, not on this window's run, so a run started
    // elsewhere also blocks this send.
    if (SendRun::AnyRunning())
        return;
    // The personalised send from a sheet belongs to its own tab; nothing to send there yet.
    if (currentPage() == Page::Personalised)
        return;
    // An empty refusal means the schedule is acceptable at the current system time. Otherwise the
    // refusal text is shown and nothing is sent.
    const QString refusal = m_composer->ScheduleRefusal(SystemTime());
    if (!refusal.isEmpty()) {
        m_dialogs.ShowWarn(refusal, false, QStringLiteral("Velmora"));
        return;
    }
    // The composer's UpdateScheduleText is called before the run input is filled below, which
    // takes the schedule text from the shared queue.
    m_composer->UpdateScheduleText();
    SendRunInput input;
    input.message = messageEdit()->toPlainText();
    input.timed = m_composer->timed();
    input.scheduleText = m_queue->scheduleText();
    m_run->Run(input);
}

// ---------------------------------------------------------------------------------------------
// Guided highlight

QWidget* TfSendFromExcel::highlightTarget(GuidedHighlight::Target target) const
{
    // MessageTitle maps to the composer itself, whose title SetHighlight colours through a title
    // rule. None and any other value give null, which SetHighlight ignores.
    switch (target) {
    case GuidedHighlight::OpenSpreadsheet: return m_importPage->openSheetButton();
    case GuidedHighlight::SheetLabel: return m_importPage->sheetLabel();
    case GuidedHighlight::ColumnLabel: return m_importPage->columnLabel();
    case GuidedHighlight::SelectAll: return m_importPage->selectAllButton();
    case GuidedHighlight::AddMobile: return m_importPage->addMobileButton();
    case GuidedHighlight::MessageTitle: return m_composer;
    case GuidedHighlight::SendButton: return m_composer->sendButton();
    default: return nullptr;
    }
}

bool TfSendFromExcel::isHighlighted(GuidedHighlight::Target target) const
{
    QWidget* w = highlightTarget(target);
    // The highlight state is read from the dynamic property set by SetHighlight, not from the
    // style sheet.
    return w && w->property("guidedHighlight").toBool();
}

void TfSendFromExcel::SetHighlight(QWidget* target, bool red)
{
    if (!target)
        return;
    // The property is kept in step with the style sheet, so isHighlighted reports what is shown.
    target->setProperty("guidedHighlight", red);
    if (!red) {
        // Clearing replaces the whole style sheet with an empty one, so any other style set on the
        // target is dropped as well.
        target->setStyleSheet(QString());
    } else if (target == m_composer) {
        // Only the title: a plain colour rule would reach every child of the group.
        target->setStyleSheet(QStringLiteral("#%1::title { color: %2; }")
                                  .arg(target->objectName(), kRed));
    } else {
        target->setStyleSheet(QStringLiteral("color: %1;").arg(kRed));
    }
}

void TfSendFromExcel::Timer1Timer()
{
    // Once StartTick returns true, the first timer stops for good. The second timer restarts at
    // the step interval, which also undoes any interval a previous round set.
    if (m_highlight.StartTick()) {
        m_timer1->stop();
        m_timer2->start(GuidedHighlight::kStepInterval);
    }
}

void TfSendFromExcel::Timer2Timer()
{
    // Each tick may colour one target, change the tick interval, or end the round. A positive
    // newInterval changes the interval; zero or less keeps it.
    const GuidedHighlight::Step step = m_highlight.StepTick();
    if (step.highlight != GuidedHighlight::None)
        SetHighlight(highlightTarget(step.highlight), true);
    if (step.newInterval > 0)
        m_timer2->setInterval(step.newInterval);
    // A reset clears every target from 0 to TargetCount - 1, whether or not it was coloured, and
    // stops the second timer until the first one starts it again.
    if (step.reset) {
        for (int t = 0; t < GuidedHighlight::TargetCount; ++t)
            SetHighlight(highlightTarget(GuidedHighlight::Target(t)), false);
        m_timer2->stop();
    }
}

// ---------------------------------------------------------------------------------------------
// The system's handlers and widgets, forwarded to the parts that own them

QPushButton* TfSendFromExcel::button(const QString& caption) const
{
    // findChildren searches all descendants, and the first match in its order wins. Buttons whose
    // top-level window is not this window's, such as those in a child that is a window of its own,
    // are skipped.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption && b->window() == window())
            return b;
    return nullptr;
}

// Each handler calls the same-named handler on the part that owns the control.
void TfSendFromExcel::suiButton14Click() { m_queuePanel->suiButton14Click(); }
void TfSendFromExcel::suiButton15Click() { m_queuePanel->suiButton15Click(); }
void TfSendFromExcel::suiButton16Click() { m_queuePanel->suiButton16Click(); }
void TfSendFromExcel::suiButton9Click() { m_queuePanel->suiButton9Click(); }
void TfSendFromExcel::sbSignClick() { m_composer->sbSignClick(); }
void TfSendFromExcel::suiComTimeChange() { m_composer->suiComTimeChange(); }
void TfSendFromExcel::suiButton1Click() { m_importPage->suiButton1Click(); }
void TfSendFromExcel::suiComTableChange() { m_importPage->suiComTableChange(); }
void TfSendFromExcel::suiComFieldChange() { m_importPage->suiComFieldChange(); }
void TfSendFromExcel::suiButton2Click() { m_importPage->suiButton2Click(); }
void TfSendFromExcel::suiButton3Click() { m_importPage->suiButton3Click(); }
void TfSendFromExcel::suiButton4Click() { m_importPage->suiButton4Click(); }
void TfSendFromExcel::suiButton8Click() { m_importPage->suiButton8Click(); }
void TfSendFromExcel::suiButton12Click() { m_importPage->suiButton12Click(); }
void TfSendFromExcel::suiButton18Click() { m_importPage->suiButton18Click(); }
void TfSendFromExcel::suiButton39Click() { m_importPage->suiButton39Click(); }
void TfSendFromExcel::suiButton27Click() { m_importPage->suiButton27Click(); }
void TfSendFromExcel::suiButton40Click() { m_importPage->suiButton40Click(); }

// The widget accessors hand out the widgets owned by the import page, the queue panel or the
// composer.
NumberTool& TfSendFromExcel::numberTool() const { return m_importPage->numberTool(); }
bool TfSendFromExcel::importBusy() const { return m_importPage->importBusy(); }
QTableView* TfSendFromExcel::queueGrid() const { return m_queuePanel->queueGrid(); }
QLineEdit* TfSendFromExcel::numberEdit() const { return m_queuePanel->numberEdit(); }
QPlainTextEdit* TfSendFromExcel::messageEdit() const { return m_composer->messageEdit(); }
QLabel* TfSendFromExcel::counterLabel() const { return m_composer->counterLabel(); }
QRadioButton* TfSendFromExcel::mobileTarget() const { return m_composer->mobileTarget(); }
QRadioButton* TfSendFromExcel::phsTarget() const { return m_composer->phsTarget(); }
QComboBox* TfSendFromExcel::sendModeBox() const { return m_composer->sendModeBox(); }
QDateEdit* TfSendFromExcel::dateEdit() const { return m_composer->dateEdit(); }
QTimeEdit* TfSendFromExcel::timeEdit() const { return m_composer->timeEdit(); }
QComboBox* TfSendFromExcel::placeholderBox() const { return m_composer->placeholderBox(); }
QWidget* TfSendFromExcel::signatureRow() const { return m_composer->signatureRow(); }
QLineEdit* TfSendFromExcel::signatureEdit() const { return m_composer->signatureEdit(); }
QPushButton* TfSendFromExcel::sendButton() const { return m_composer->sendButton(); }
QComboBox* TfSendFromExcel::sheetBox() const { return m_importPage->sheetBox(); }
QComboBox* TfSendFromExcel::columnBox() const { return m_importPage->columnBox(); }
QTableView* TfSendFromExcel::sheetGrid() const { return m_importPage->sheetGrid(); }
QListView* TfSendFromExcel::lineList() const { return m_importPage->lineList(); }
QLabel* TfSendFromExcel::selectionLabel() const { return m_importPage->selectionLabel(); }
QCheckBox* TfSendFromExcel::skipDuplicatesBox() const { return m_importPage->skipDuplicatesBox(); }
QCheckBox* TfSendFromExcel::addAreaCodeBox() const { return m_importPage->addAreaCodeBox(); }
QLineEdit* TfSendFromExcel::areaCodeEdit() const { return m_importPage->areaCodeEdit(); }
QSpinBox* TfSendFromExcel::digitCountSpin() const { return m_importPage->digitCountSpin(); }
QCheckBox* TfSendFromExcel::extractBox() const { return m_importPage->extractBox(); }
QSpinBox* TfSendFromExcel::extractLengthSpin() const { return m_importPage->extractLengthSpin(); }
QProgressBar* TfSendFromExcel::importProgress() const { return m_importPage->importProgress(); }
TFSetText* TfSendFromExcel::numberToolWindow() const { return m_importPage->numberToolWindow(); }
