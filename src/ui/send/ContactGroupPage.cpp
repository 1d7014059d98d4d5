/*
 * Builds the send window's contact page: a group tree beside a contact grid, a row of commands and
 * a progress bar. Choosing a tree item runs ShowGroup, which walks the group's view through the
 * tree and hands it to LoadView. LoadView fills ContactGridModel from a fresh ContactStore, and
 * the quick search and the birthday view use it too. The number commands pass the model with its
 * marks, the duplicates box and the queue to CollectContactNumbers and emit what it returns, while
 * the mail and messenger actions build a page for the shower that the window sets. ShowGroup and
 * LoadView share m_loadGeneration so that only the latest load fills the grid.
 */
#include "ui/send/ContactGroupPage.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/contacts/ContactGridModel.h"
#include "core/contacts/ContactPages.h"
#include "core/contacts/ContactSearch.h"
#include "core/db/TDMData.h"
#include "core/send/SendQueue.h"
#include "ui/contacts/ContactGrid.h"
#include "ui/contacts/GroupTree.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Caption of this page's warning boxes.
const QString kCaption = QStringLiteral("Velmora");

// The pane's columns in the order it shows them; the rest of the model's columns are hidden.
const ContactColumn kShown[] = {
    ContactColumn::Seq,    ContactColumn::Sel,    ContactColumn::Name,
    ContactColumn::Mobile, ContactColumn::Sex,    ContactColumn::BirthDay,
    ContactColumn::Tel,    ContactColumn::Fax,    ContactColumn::QQ,
    ContactColumn::MSN,    ContactColumn::EMail,  ContactColumn::CompanyName,
    ContactColumn::Dep,    ContactColumn::job,    ContactColumn::Addr1,
    ContactColumn::Addr2,  ContactColumn::Score,  ContactColumn::Remark,
    ContactColumn::Other1, ContactColumn::Other2, ContactColumn::Other3,
    ContactColumn::Other4,
};

// The bar is moved every so many contacts: often enough to be seen moving on a large list,
// rarely enough not to slow a walk over 100,000 contacts.
constexpr int kProgressEvery = 4096;

} // namespace

// The model is created in the initializer list, so it exists before the grid and footer are tied
// to it; the queue is kept only to be passed to CollectContactNumbers.
ContactGroupPage::ContactGroupPage(const SendQueue& queue, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
    , m_model(new ContactGridModel(this))
{
    setObjectName(QStringLiteral("TabSheet2"));

    auto* commands = new QHBoxLayout;
    commands->setSpacing(4);
    // Each button goes into m_buttons, which button() searches by caption; the checkbox and the
    // search box are not in that list.
    auto add = [&](const char* caption, void (ContactGroupPage::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        connect(b, &QPushButton::clicked, this, slot);
        commands->addWidget(b);
        m_buttons << b;
        return b;
    };
    add("添加选中组", &ContactGroupPage::suiButton19Click);
    add("全选", &ContactGroupPage::suiButton30Click);
    add("全否", &ContactGroupPage::suiButton31Click);
    add("反选", &ContactGroupPage::suiButton32Click);
    add("添加手机号码", &ContactGroupPage::suiButton10Click);
    add("添加小灵通号码", &ContactGroupPage::suiButton11Click);
    m_skipDuplicates = new QCheckBox(QStringLiteral("添加时过滤重复号码"), this);
    commands->addWidget(m_skipDuplicates);
    add("发带姓名短信", &ContactGroupPage::suiButton25Click);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("eInputEdit"));
    m_search->setPlaceholderText(QStringLiteral("姓名/手机/QQ 回车查找"));
    m_search->setMaximumWidth(180);
    connect(m_search, &QLineEdit::returnPressed, this, &ContactGroupPage::eInputEditKeyPress);
    commands->addWidget(m_search);
    commands->addStretch(1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(10);
    m_progress->hide();

    m_tree = new GroupTree(this);
    m_tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    // Item changes made while the tree is being filled are ignored, so Fill does not load every
    // group it passes; Reopen picks the group afterwards.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!m_tree->filling())
            ShowGroup(GroupTree::GroupOf(current));
    });

    auto* gridSide = new QWidget(this);
    m_grid = new ContactGrid(gridSide);
    m_grid->setObjectName(QStringLiteral("dxDBGrid1"));
    m_grid->setModel(m_model);
    QHeaderView* header = m_grid->horizontalHeader();
    // Every model column is hidden first; then each listed column is shown and moved to its place
    // in kShown: Seq to visual position 0, Sel to 1, Name to 2, and so on.
    for (int c = 0; c < kContactColumnCount; ++c)
        m_grid->setColumnHidden(c, true);
    int visual = 0;
    for (ContactColumn c : kShown) {
        m_grid->setColumnHidden(int(c), false);
        header->moveSection(header->visualIndex(int(c)), visual++);
    }
    m_footer = new ContactGridFooter(m_grid, gridSide);
    auto* gridLayout = new QVBoxLayout(gridSide);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_grid, 1);
    gridLayout->addWidget(m_footer);
    // The footer repaints whenever the model is reset.
    connect(m_model, &QAbstractItemModel::modelReset, m_footer, qOverload<>(&QWidget::update));

    m_menu = new QMenu(this);
    m_menu->addAction(QStringLiteral("发送邮件"), this, &ContactGroupPage::N8Click);
    m_menu->addAction(QStringLiteral("QQ聊天"), this, &ContactGroupPage::QQ1Click);
    m_menu->addAction(QStringLiteral("查看选择的客户QQ在线情况"), this, &ContactGroupPage::QQ2Click);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("添加电话号码"), this, &ContactGroupPage::N1Click);
    m_menu->addAction(QStringLiteral("添加电话那列的手机号码"), this, &ContactGroupPage::N2Click);
    m_menu->addAction(QStringLiteral("本日生日"), this, &ContactGroupPage::N3Click);
    m_grid->SetContextMenu(m_menu);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(gridSide);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setSizes({160, 640});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(commands);
    layout->addWidget(m_progress);
    layout->addWidget(split, 1);
}

ContactStore ContactGroupPage::Store() const
{
    // Each call makes a new store on the main connection; passing false does not open the
    // connection, so it must already be open.
    return ContactStore(QSqlDatabase::database(TDMData::MainConnectionName(), false));
}

QPushButton* ContactGroupPage::button(const QString& caption) const
{
    // Compares the whole button text and returns null when no button has that caption.
    for (QPushButton* b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void ContactGroupPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows that the program causes, such as switching to the tab or showing the window,
    // reload the groups; spontaneous ones from the window system, such as restoring a minimized
    // window, keep what is listed.
    if (!event->spontaneous())
        Reopen();
}

// ---------------------------------------------------------------------------------------------
// Groups and views

void ContactGroupPage::Reopen()
{
    ContactStore store = Store();
    const QVector<ContactGroup> groups = store.Groups();
    m_groupNames = GroupNames(groups);
    m_model->SetGroupNames(m_groupNames);
    m_tree->Fill(groups);
    // The last group first, then the current contact group when the tree holds it.
    QTreeWidgetItem* target = m_tree->itemOf(TheAppState().contactGroupId);
    if (!target)
        target = m_tree->lastItem();
    if (!target) {
        ShowGroup(0);
        return;
    }
    // Calling setCurrentItem on the item that is already current emits no currentItemChanged, so
    // that group is shown directly here; otherwise the signal handler shows it.
    if (m_tree->currentItem() == target)
        ShowGroup(GroupTree::GroupOf(target));
    else
        m_tree->setCurrentItem(target);
}

void ContactGroupPage::ShowGroup(qint64 catId)
{
    // Another group may be chosen while a large tree is walked: only the last one is shown.
    const quint64 generation = ++m_loadGeneration;
    ContactStore store = Store();
    const ContactView view = m_tree->WalkGroupView(store, catId);
    if (generation == m_loadGeneration)
        LoadView(view);
}

bool ContactGroupPage::LoadView(const ContactView& view)
{
    // Advancing the counter here supersedes any ShowGroup that is still walking.
    ++m_loadGeneration;
    m_view = view;
    ContactStore store = Store();
    ContactRows rows;
    // The rows go into the model even when Load fails, and the warning then shows the store's last
    // error.
    const bool ok = store.Load(view, &rows);
    m_model->SetRows(std::move(rows), m_groupNames);
    if (!ok)
        m_dialogs.ShowWarn(store.lastError(), false, kCaption);
    return ok;
}

void ContactGroupPage::eInputEditKeyPress()
{
    // When QuickSearchView gives no view for the text, the grid is left as it is.
    if (const auto view = QuickSearchView(m_search->text()))
        LoadView(*view);
}

void ContactGroupPage::N3Click()
{
    // Without a clock set through setClock, SystemTime() supplies today's date.
    const Clock& clock = m_clock ? *m_clock : SystemTime();
    LoadView(BirthdayView(clock.now().date()));
}

// ---------------------------------------------------------------------------------------------
// Marks and numbers

void ContactGroupPage::suiButton30Click() { m_model->SetAllMarks(QLatin1Char('Y')); }
void ContactGroupPage::suiButton31Click() { m_model->SetAllMarks(QLatin1Char('N')); }
void ContactGroupPage::suiButton32Click() { m_model->ToggleMarks(); }

void ContactGroupPage::AddNumbers(ContactNumberSource source, bool progress)
{
    ContactProgress step;
    if (progress) {
        // The maximum is at least 1 so that an empty list does not make a 0–0 range, which
        // QProgressBar shows as a busy indicator.
        m_progress->setRange(0, qMax(1, m_model->rowCount()));
        m_progress->setValue(0);
        m_progress->show();
        step = [this](int walked) {
            // Example: with 10,000 rows the bar moves at 4,096, 8,192 and 10,000. processEvents
            // repaints it but leaves out user input, so nothing can be clicked while the walk
            // runs.
            if (walked % kProgressEvery == 0 || walked == m_model->rowCount()) {
                m_progress->setValue(walked);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        };
    }
    const QStringList numbers =
        CollectContactNumbers(*m_model, source, m_skipDuplicates->isChecked(), &m_queue, step);
    m_progress->hide();
    // Only a non-empty result is emitted; an empty one warns only for the sources that
    // WarnsWhenNothingFound accepts.
    if (!numbers.isEmpty())
        emit numbersCollected(numbers);
    else if (WarnsWhenNothingFound(source))
        m_dialogs.ShowWarn(NoMobileFoundMessage(), false, kCaption);
}

void ContactGroupPage::suiButton19Click() { AddNumbers(ContactNumberSource::Group, true); }
void ContactGroupPage::suiButton10Click() { AddNumbers(ContactNumberSource::Mobile, true); }
void ContactGroupPage::suiButton11Click() { AddNumbers(ContactNumberSource::Phs, true); }
// This command walks the rows without showing the progress bar.
void ContactGroupPage::N1Click() { AddNumbers(ContactNumberSource::TelPhs, false); }
void ContactGroupPage::N2Click() { AddNumbers(ContactNumberSource::TelMobile, true); }

void ContactGroupPage::suiButton25Click()
{
    emit namedSendRequested();
}

// setEnabled disables every child widget along with the page, including the tree, the grid and the
// search box.
void ContactGroupPage::setSendRunning(bool running)
{
    // The listed contacts and their marks are what a named send walks: nothing on the page may
    // change them until it is over.
    setEnabled(!running);
}

// ---------------------------------------------------------------------------------------------
// Mail and messenger

void ContactGroupPage::Show(const QString& page)
{
    // Nothing is shown for an empty page, or before the window has set a shower.
    if (!page.isEmpty() && m_showPage)
        m_showPage(page);
}

void ContactGroupPage::N8Click()
{
    // Uses the row of the grid's current cell.
    Show(MailPageOf(m_model->rowAt(m_grid->currentIndex())));
}

void ContactGroupPage::QQ1Click()
{
    Show(ChatPageOf(m_model->rowAt(m_grid->currentIndex()), &SendPaneMessengerLink));
}

void ContactGroupPage::QQ2Click()
{
    // Covers every row the model shows, not only the current one.
    Show(SendPanePresencePage(m_model->ShownRows()));
}
