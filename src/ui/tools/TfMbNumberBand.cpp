/*
 * A modal picker for one seven-digit number segment. The area box and the two carrier check boxes
 * become a SegmentPickerFilter, QuerySegmentPicker fills m_rows from Database(), and each cell of
 * each row is copied as text into the table's model through SegmentPickerValue. Showing the dialog
 * runs the OnShow form of the query and the query button runs the Search form; both write into the
 * same m_rows, so a model row and the m_rows entry at the same index describe the same segment. A
 * click on a row hands that entry to SegmentPickerChoice, which fills the segment box and the
 * description label; segmentText() and description() read them back after the dialog closes.
 */
#include "ui/tools/TfMbNumberBand.h"

#include "core/db/TDMData.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The home region the boxes start with.
const QString kDefaultArea = QStringLiteral("深圳");
// The segment and description the bottom line starts with; if OK is pressed before any row is
// clicked, these are what segmentText() and description() return.
const QString kDefaultSegment = QStringLiteral("1390000");
const QString kDefaultDescription = QStringLiteral("深圳中国移动");
} // namespace

// No database is given here, so m_ownDb stays false and Database() looks up a connection afresh on
// each query.
TfMbNumberBand::TfMbNumberBand(Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
{
    Build();
}

// With a database given, m_ownDb is set and every query goes to this connection.
TfMbNumberBand::TfMbNumberBand(Dialogs& dialogs, const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_db(db)
    , m_ownDb(true)
{
    Build();
}

QSqlDatabase TfMbNumberBand::Database() const
{
    // Lookup order: the connection handed to the constructor, then the data module's
    // ADOConnection1 when a TDMData instance exists, and last the named segment connection,
    // fetched without opening it (the false argument).
    if (m_ownDb)
        return m_db;
    if (TDMData* data = TDMData::Instance())
        return data->ADOConnection1();
    return QSqlDatabase::database(TDMData::SegmentConnectionName(), false);
}

void TfMbNumberBand::Build()
{
    setObjectName(QStringLiteral("TfMbNumberBand"));
    setWindowTitle(QStringLiteral("Velmora"));
    resize(720, 480);

    m_area = new QLineEdit(kDefaultArea, this);
    m_area->setObjectName(QStringLiteral("EditArea"));
    m_unicom = new QCheckBox(QStringLiteral("联通"), this);
    m_mobile = new QCheckBox(QStringLiteral("移动"), this);
    m_mobile->setChecked(true);
    m_query = new QPushButton(QStringLiteral("查询"), this);
    // Not auto-default, so Enter in the area box presses the OK button made default below rather
    // than starting a search.
    m_query->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输入地区"), this));
    top->addWidget(m_area);
    top->addWidget(m_unicom);
    top->addWidget(m_mobile);
    top->addWidget(m_query);
    top->addStretch();

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(SegmentPickerTitles());
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_segment = new QLineEdit(kDefaultSegment, this);
    m_segment->setObjectName(QStringLiteral("EditSegment"));
    // Seven characters, the length of a segment as the label 前七位 names it; a longer paste is cut
    // to seven.
    m_segment->setMaxLength(7);
    m_segment->setFixedWidth(90);
    m_description = new QLabel(kDefaultDescription, this);
    // Plain text, so a description coming from the database is never read as rich text.
    m_description->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("前七位"), this));
    bottom->addWidget(m_segment);
    bottom->addWidget(m_description, 1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // A search runs only on this click or when the dialog is shown; typing in the area box alone
    // queries nothing.
    connect(m_query, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    // The clicked model row is used as an index into m_rows, which holds because Query fills the
    // model in the order of m_rows.
    connect(m_grid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { GridCellClick(index.row()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TfMbNumberBand::segmentText() const
{
    return m_segment->text();
}

QString TfMbNumberBand::description() const
{
    return m_description->text();
}

void TfMbNumberBand::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show the program asks for re-runs the query, so each opening lists fresh rows.
    if (!event->spontaneous())
        Query(SegmentPickerForm::OnShow);
}

void TfMbNumberBand::suiButton1Click()
{
    m_query->setEnabled(false);
    Query(SegmentPickerForm::Search);
    m_query->setEnabled(true);
}

void TfMbNumberBand::Query(SegmentPickerForm form)
{
    SegmentPickerFilter filter;
    filter.area = m_area->text();
    filter.unicom = m_unicom->isChecked();
    filter.mobile = m_mobile->isChecked();
    // A failed query leaves the list empty; there is nothing the user could do about it here.
    QuerySegmentPicker(Database(), filter, form, &m_rows);

    // Old rows go first; setRowCount then sizes the model to the new result and the loops put one
    // text item into every cell, as many columns as SegmentPickerTitles has.
    m_model->removeRows(0, m_model->rowCount());
    const int columns = int(SegmentPickerTitles().size());
    m_model->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QStandardItem(SegmentPickerValue(m_rows.at(r), c).toString());
            m_model->setItem(r, c, item);
        }
    }
}

void TfMbNumberBand::GridCellClick(int row)
{
    // Ignores a row outside m_rows, such as -1 from an invalid index.
    if (row < 0 || row >= m_rows.size())
        return;
    QString segment;
    QString description;
    // When SegmentPickerChoice turns the row down, the segment box and description keep their
    // previous values.
    if (SegmentPickerChoice(m_rows.at(row), &segment, &description)) {
        m_segment->setText(segment);
        m_description->setText(description);
    }
}
