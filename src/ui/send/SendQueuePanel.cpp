#include "ui/send/SendQueuePanel.h"

#include "core/base/AppState.h"
#include "core/files/GridExport.h"
#include "core/send/SendQueue.h"
#include "core/send/TypedEntry.h"
#include "ui/history/GridExportOpener.h"
#include "ui/send/KeyCode.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Keys that edit or move inside the box without typing a digit: select all, copy, cut, undo,
// redo, the arrows, Home and End (with Shift they select). They work as in any edit and never
// queue a number by themselves.
bool IsEditingKey(const QKeyEvent* event)
{
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy,
                                        QKeySequence::Cut, QKeySequence::Undo,
                                        QKeySequence::Redo}) {
        if (event->matches(k))
            return true;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

SendQueuePanel::SendQueuePanel(SendQueue& queue, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(QStringLiteral("发送号码列表"), parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("QueueBox"));
    auto newButton = [this](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        return b;
    };

    m_suiEdit3 = new QLineEdit(this);
    m_suiEdit3->setObjectName(QStringLiteral("suiEdit3"));
    m_suiEdit3->setMaxLength(100);
    m_suiEdit3->installEventFilter(this);
    m_add = newButton(QStringLiteral("添加"));
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("单个号码"), this));
    entry->addWidget(m_suiEdit3, 1);
    entry->addWidget(m_add);

    m_queueGrid = new QTableView(this);
    m_queueGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_queueGrid->setModel(&m_queue);
    m_queueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_queueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be highlighted at once; "删除选中" removes them all.
    m_queueGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_queueGrid->setSortingEnabled(false);
    m_queueGrid->verticalHeader()->hide();
    m_queueGrid->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = m_queueGrid->horizontalHeader();
    header->setSectionsClickable(false);
    // The numbers take what the other columns leave, so that the grid never scrolls sideways,
    // even in the narrow half of a 1024-pixel window.
    header->setMinimumSectionSize(40);
    header->resizeSection(SendQueue::ColIndex, 56);
    header->resizeSection(SendQueue::ColCount, 60);
    header->resizeSection(SendQueue::ColState, 64);
    header->resizeSection(SendQueue::ColCity, 80);
    header->setSectionResizeMode(SendQueue::ColNumbers, QHeaderView::Stretch);

    m_remove = newButton(QStringLiteral("删除选中"));
    m_clearAll = newButton(QStringLiteral("全部清空"));
    QPushButton* exportList = newButton(QStringLiteral("导出列表"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_remove);
    buttons->addWidget(m_clearAll);
    buttons->addWidget(exportList);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addLayout(entry);
    layout->addWidget(m_queueGrid, 1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] { suiButton14Click(); });
    connect(m_suiEdit3, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_editingKey)
            return;
        if (TypedEntryChanged(text, TheAppState().numberSeparator, m_queue, m_dialogs))
            m_suiEdit3->clear();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] { suiButton15Click(); });
    connect(m_clearAll, &QPushButton::clicked, this, [this] { suiButton16Click(); });
    connect(exportList, &QPushButton::clicked, this, [this] { suiButton9Click(); });
}

void SendQueuePanel::setEditingEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(m_suiEdit3), static_cast<QWidget*>(m_add),
                       static_cast<QWidget*>(m_remove), static_cast<QWidget*>(m_clearAll)})
        w->setEnabled(enabled);
}

bool SendQueuePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_suiEdit3 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEditingKey(key)) {
            if (m_editingKey)
                return false; // the key sent on below: the edit handles it
            // The edit handles the key while the entry rules look away, so that an undo that
            // brings back eleven digits, say, queues nothing.
            m_editingKey = true;
            QCoreApplication::sendEvent(m_suiEdit3, event);
            m_editingKey = false;
            return true;
        }
        const int code = KeyCodeOf(key);
        if (code >= 0 && !TypedEntryAcceptsKey(code))
            return true; // swallowed
    }
    return QGroupBox::eventFilter(watched, event);
}

void SendQueuePanel::suiButton14Click()
{
    if (SubmitTypedEntry(m_suiEdit3->text(), TheAppState().numberSeparator, m_queue, m_dialogs))
        m_suiEdit3->clear();
}

void SendQueuePanel::suiButton15Click()
{
    // Every highlighted row, whether it was clicked or selected otherwise; without any, the
    // row of the grid's cursor.
    std::vector<int> rows;
    for (const QModelIndex& index : m_queueGrid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    const QModelIndex current = m_queueGrid->currentIndex();
    if (rows.empty() && current.isValid())
        rows.push_back(current.row());
    // From the last one up, so that the positions still to remove stay valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        m_queue.removeRowAt(row);
}

void SendQueuePanel::suiButton16Click()
{
    m_queue.ClearAll();
}

void SendQueuePanel::suiButton9Click()
{
    ExportAndOpenGrid(m_queue.ToGridExport(), QStringLiteral("号码表"), m_dialogs);
}
