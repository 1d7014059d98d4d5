#include "ui/send/SendQueuePanel.h"

#include "core/base/AppState.h"
#include "core/files/GridExport.h"
#include "core/send/SendQueue.h"
#include "core/send/TypedEntry.h"
#include "ui/history/GridExportOpener.h"
#include "ui/send/KeyCode.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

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

    m_remove = newButton(QStringLiteral("删除选中"));
    m_clearAll = newButton(QStringLiteral("全部清空"));
    QPushButton* exportList = newButton(QStringLiteral("导出列表"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_remove);
    buttons->addWidget(m_clearAll);
    buttons->addWidget(exportList);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addLayout(entry);
    layout->addWidget(m_queueGrid, 1);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] { suiButton14Click(); });
    connect(m_suiEdit3, &QLineEdit::textChanged, this, [this](const QString& text) {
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
        const int code = KeyCodeOf(static_cast<QKeyEvent*>(event));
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
    const QModelIndex current = m_queueGrid->currentIndex();
    if (current.isValid() && current.row() < m_queue.size())
        m_queue.removeRowAt(current.row());
}

void SendQueuePanel::suiButton16Click()
{
    m_queue.ClearAll();
}

void SendQueuePanel::suiButton9Click()
{
    ExportAndOpenGrid(m_queue.ToGridExport(), QStringLiteral("号码表"), m_dialogs);
}
