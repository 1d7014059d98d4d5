/*
 * Provides a contact table whose header has a filter box under each column title, and a footer
 * that shows the row count beneath the first column. FilterHeader owns the boxes and keeps each
 * one under its section as columns resize, move or scroll. It collects edits for 250 ms before
 * emitting filterChanged once per changed column. ContactGrid installs that header, sets selection
 * and row behaviour, and saves or restores the column state and row height in an INI file.
 * ContactGridFooter repaints whenever the grid's columns or horizontal scroll change.
 */
#include "ui/contacts/ContactGrid.h"

#include "core/contacts/ContactRow.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // A single-shot timer that is restarted on every keystroke, so filtering runs only after 250
    // ms without typing.
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(250);
    connect(m_pause, &QTimer::timeout, this, &FilterHeader::ApplyPending);
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::PlaceBoxes);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::PlaceBoxes);
    connect(this, &QHeaderView::geometriesChanged, this, &FilterHeader::PlaceBoxes);
}

void FilterHeader::SetFilterColumns(int count, const QVector<int>& without)
{
    // Old boxes are deleted and the vector is refilled with nulls, so index c is always column c
    // and skipped columns stay null.
    qDeleteAll(m_boxes);
    m_boxes.fill(nullptr, count);
    for (int c = 0; c < count; ++c) {
        if (without.contains(c))
            continue;
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("filter%1").arg(c));
        box->setPlaceholderText(QStringLiteral("过滤"));
        box->setClearButtonEnabled(false);
        connect(box, &QLineEdit::textChanged, this, [this, c] {
            // Each column is recorded once however many keystrokes arrive before the timer fires.
            if (!m_dirty.contains(c))
                m_dirty << c;
            m_pause->start();
        });
        // Enter filters at once.
        connect(box, &QLineEdit::returnPressed, this, [this] {
            m_pause->stop();
            ApplyPending();
        });
        m_boxes[c] = box;
        box->show();
    }
    // Reserves the strip for the boxes and places them right away.
    updateGeometries();
}

void FilterHeader::ApplyPending()
{
    // Works on a copy and clears first, so edits made by filterChanged handlers start a fresh
    // batch.
    const QVector<int> dirty = m_dirty;
    m_dirty.clear();
    for (int column : dirty)
        emit filterChanged(column, m_boxes[column]->text());
}

int FilterHeader::BoxHeight() const
{
    // The height of the first existing box; with no boxes it is 0 and the header looks like a
    // plain one.
    for (QLineEdit* box : m_boxes) {
        if (box)
            return box->sizeHint().height();
    }
    return 0;
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + BoxHeight());
    return s;
}

void FilterHeader::updateGeometries()
{
    // The bottom margin keeps the titles above the strip where the boxes sit.
    setViewportMargins(0, 0, 0, BoxHeight());
    QHeaderView::updateGeometries();
    PlaceBoxes();
}

void FilterHeader::PlaceBoxes()
{
    const int h = BoxHeight();
    for (int c = 0; c < m_boxes.size(); ++c) {
        QLineEdit* box = m_boxes[c];
        if (!box)
            continue;
        // sectionViewportPosition follows scrolling and moved sections, so each box stays under
        // its own column.
        box->setGeometry(sectionViewportPosition(c), height() - h, sectionSize(c), h);
        // Hidden or zero-width columns hide their box, so it does not overlap the next column.
        box->setVisible(!isSectionHidden(c) && sectionSize(c) > 0);
    }
}

// ---------------------------------------------------------------------------------------------

ContactGrid::ContactGrid(QWidget* parent) : QTableView(parent)
{
    m_header = new FilterHeader(this);
    setHorizontalHeader(m_header);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // the title click sorts through the model's own rule
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setVisible(true);
    verticalHeader()->setMinimumWidth(14);
    // A horizontal scroll triggers a repaint and geometry update of the header, which in turn
    // places the boxes again.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header,
            [this] { m_header->viewport()->update(); m_header->updateGeometry(); });
}

void ContactGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Widths are set after the model, because the columns exist only once it is attached.
    setColumnWidth(int(ContactColumn::Seq), 48);
    setColumnWidth(int(ContactColumn::Sel), 40);
}

void ContactGrid::SetContextMenu(QMenu* menu)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(viewport()->mapToGlobal(pos)); });
}

void ContactGrid::SaveLayout(const QString& iniFile, const QString& section) const
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    // The header state is binary, so it is stored as Base64 text in the INI file.
    ini.setValue(QStringLiteral("Columns"), QString::fromLatin1(horizontalHeader()->saveState().toBase64()));
    ini.setValue(QStringLiteral("RowHeight"), verticalHeader()->defaultSectionSize());
    ini.endGroup();
    ini.sync();
}

void ContactGrid::RestoreLayout(const QString& iniFile, const QString& section)
{
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    const QByteArray state =
        QByteArray::fromBase64(ini.value(QStringLiteral("Columns")).toString().toLatin1());
    // A missing key decodes to an empty array, which leaves the current column layout alone.
    if (!state.isEmpty())
        horizontalHeader()->restoreState(state);
    const int rowHeight = ini.value(QStringLiteral("RowHeight"), 0).toInt();
    // A missing or non-positive row height keeps the default of 22.
    if (rowHeight > 0)
        verticalHeader()->setDefaultSectionSize(rowHeight);
    ini.endGroup();
}

// ---------------------------------------------------------------------------------------------

ContactGridFooter::ContactGridFooter(QTableView* grid, QWidget* parent)
    : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("gridFooter"));
    // One text line plus 8 pixels of padding.
    setFixedHeight(fontMetrics().height() + 8);
    auto repaint = [this] { update(); };
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QString ContactGridFooter::text() const
{
    // The row count as text; with no model the footer shows nothing.
    return m_grid->model() ? QString::number(m_grid->model()->rowCount()) : QString();
}

void ContactGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawLine(rect().topLeft(), rect().topRight());
    const QHeaderView* header = m_grid->horizontalHeader();
    // Frame width, plus row-header width, plus the first section's scrolled position puts the cell
    // exactly under column 0, wherever the user has scrolled or moved it.
    const int x = m_grid->frameWidth() + m_grid->verticalHeader()->width()
                  + header->sectionViewportPosition(0);
    const QRect cell(x, 0, header->sectionSize(0), height());
    p.setPen(palette().text().color());
    p.drawText(cell.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text());
}
