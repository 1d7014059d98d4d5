/*
 * A table model over contact rows that are stored once in m_rows. m_order lists the indices of the
 * rows that pass every column filter, in sort order, and every grid row is looked up through it.
 * Rebuild recomputes m_order after SetRows, SetFilter and sort, each wrapped in reset or layout
 * signals. The mark methods change Sel on the stored rows in place and report only the Sel column
 * changed. WriteContactCsv reads through CellText, so an export follows the grid's filter and
 * order.
 */
#include "core/contacts/ContactGridModel.h"

#include "core/base/GbkText.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>

namespace {

// There is no range check here; callers pass columns from checked indexes or from ranges they have
// already tested.
ContactColumn Col(int column)
{
    return static_cast<ContactColumn>(column);
}

// The ContactText behind a text column of the grid; -1 for the others.
int TextIndex(ContactColumn column)
{
    switch (column) {
    case ContactColumn::Name: return int(ContactText::Name);
    case ContactColumn::Sex: return int(ContactText::Sex);
    case ContactColumn::BirthDay: return int(ContactText::BirthDay);
    case ContactColumn::Mobile: return int(ContactText::Mobile);
    case ContactColumn::Tel: return int(ContactText::Tel);
    case ContactColumn::Fax: return int(ContactText::Fax);
    case ContactColumn::QQ: return int(ContactText::QQ);
    case ContactColumn::MSN: return int(ContactText::MSN);
    case ContactColumn::EMail: return int(ContactText::EMail);
    case ContactColumn::CompanyName: return int(ContactText::CompanyName);
    case ContactColumn::Dep: return int(ContactText::Dep);
    case ContactColumn::job: return int(ContactText::job);
    case ContactColumn::Addr1: return int(ContactText::Addr1);
    case ContactColumn::Addr2: return int(ContactText::Addr2);
    case ContactColumn::Remark: return int(ContactText::Remark);
    case ContactColumn::Other1: return int(ContactText::Other1);
    case ContactColumn::Other2: return int(ContactText::Other2);
    case ContactColumn::Other3: return int(ContactText::Other3);
    case ContactColumn::Other4: return int(ContactText::Other4);
    case ContactColumn::theDate: return int(ContactText::theDate);
    // Seq, Sel, Score, ID and CatName are not text columns. FieldText and Rebuild handle each of
    // them in their own cases.
    default: return -1;
    }
}

QString ScoreText(const ContactRow& row)
{
    // The 'g' format with 15 significant digits prints 12.5 as 12.5 and 3 as 3, with no trailing
    // zeros. A row without a score shows empty.
    return row.hasScore ? QString::number(row.Score, 'g', 15) : QString();
}

} // namespace

ContactGridModel::ContactGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ContactGridModel::SetRows(ContactRows rows, GroupNames groups)
{
    beginResetModel();
    // The old rows are swapped out before the reset ends, so the views see only the new rows. The
    // old ones live on until the end of this method, or until the pool job runs.
    ContactRows old;
    old.swap(m_rows);
    m_rows = std::move(rows);
    m_groups = std::move(groups);
    Rebuild();
    endResetModel();
    // Freeing a large view's texts takes a while and nothing waits for it: the new rows are
    // shown first and the old ones go away on a pool thread (their texts are shared with nobody
    // here, and sharing counts are atomic).
    if (old.size() > 20000)
        QThreadPool::globalInstance()->start([rows = std::move(old)]() mutable { rows.clear(); });
}

void ContactGridModel::SetGroupNames(GroupNames groups)
{
    // Only the group-name column reads m_groups, so only its cells are reported changed. The order
    // is left as it is even when sorted by CatName, because that sort uses the id.
    m_groups = std::move(groups);
    if (!m_order.isEmpty())
        emit dataChanged(index(0, int(ContactColumn::CatName)),
                         index(m_order.size() - 1, int(ContactColumn::CatName)));
}

int ContactGridModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has children.
    return parent.isValid() ? 0 : m_order.size();
}

int ContactGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kContactColumnCount;
}

QString ContactGridModel::FieldText(const ContactRow& row, ContactColumn column) const
{
    // Text columns are read straight from the row's text list by their index.
    const int text = TextIndex(column);
    if (text >= 0)
        return row.text.at(text);
    switch (column) {
    // A null Sel shows empty; otherwise its single character is shown.
    case ContactColumn::Sel: return row.Sel.isNull() ? QString() : QString(row.Sel);
    case ContactColumn::Score: return ScoreText(row);
    case ContactColumn::ID: return QString::number(row.ID);
    // A row without a group id shows empty; otherwise it shows the name m_groups gives for the id.
    case ContactColumn::CatName: return row.hasCatID ? m_groups.name(row.CatID) : QString();
    default: return QString();
    }
}

QString ContactGridModel::CellText(int gridRow, ContactColumn column) const
{
    // Seq is the grid position counted from 1, so it follows filter and sort rather than the data:
    // grid row 0 shows 1.
    if (column == ContactColumn::Seq)
        return QString::number(gridRow + 1);
    return FieldText(row(gridRow), column);
}

QVariant ContactGridModel::data(const QModelIndex& index, int role) const
{
    // Indexes from another model, out of range, or with a parent are rejected before row() indexes
    // m_order.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContactColumn column = Col(index.column());
    const ContactRow& r = row(index.row());
    // Sel is drawn as a check box, and only Y counts as checked. It returns nothing for
    // DisplayRole, so no letter is drawn beside the box.
    if (column == ContactColumn::Sel) {
        if (role == Qt::CheckStateRole)
            return r.Sel == QLatin1Char('Y') ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::EditRole)
            return FieldText(r, column);
        return {};
    }
    if (role == Qt::DisplayRole) {
        return CellText(index.row(), column);
    }
    // In EditRole the numeric columns give numbers rather than texts. A missing score gives an
    // invalid QVariant.
    if (role == Qt::EditRole) {
        switch (column) {
        case ContactColumn::Seq: return index.row() + 1;
        case ContactColumn::Score: return r.hasScore ? QVariant(r.Score) : QVariant();
        case ContactColumn::ID: return r.ID;
        default: return FieldText(r, column);
        }
    }
    // Only the three numeric columns are right-aligned.
    if (role == Qt::TextAlignmentRole
        && (column == ContactColumn::Seq || column == ContactColumn::Score
            || column == ContactColumn::ID))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool ContactGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the Sel check state can be set; any other column or role is refused.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || Col(index.column()) != ContactColumn::Sel || role != Qt::CheckStateRole)
        return false;
    // The grid row goes through m_order to the stored row, so the mark stays with the contact
    // whatever the filter or sort.
    ContactRow& r = m_rows[m_order[index.row()]];
    // Any state other than Checked, PartiallyChecked included, becomes N.
    r.Sel = value.value<Qt::CheckState>() == Qt::Checked ? QLatin1Char('Y') : QLatin1Char('N');
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant ContactGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Vertical headers number the rows from 1, like Seq.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= kContactColumnCount)
        return {};
    // The horizontal title is taken from ContactColumnTitles by section number.
    return ContactColumnTitles().at(section);
}

Qt::ItemFlags ContactGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // No cell is flagged editable; Sel only gets the check-box flag.
    if (Col(index.column()) == ContactColumn::Sel)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ContactGridModel::Passes(const ContactRow& r) const
{
    // Filters combine with AND: a row must contain every filtered column's text, letter case
    // ignored. Filters Name=li and Mobile=139 keep only rows that match both.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (!FieldText(r, Col(it.key())).contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void ContactGridModel::Rebuild()
{
    // Rebuild is the only place m_order is computed. It starts from load order, keeps the rows
    // that pass, then sorts.
    m_order.clear();
    m_order.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_filters.isEmpty() || Passes(m_rows[i]))
            m_order.push_back(i);
    }
    // With no sort column yet (-1), the rows stay in load order.
    if (m_sortColumn < 0)
        return;
    const ContactColumn column = Col(m_sortColumn);
    const bool desc = m_sortOrder == Qt::DescendingOrder;
    // by sorts m_order by a key taken from each row. stable_sort keeps rows with equal keys in
    // load order.
    auto by = [&](auto key) {
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            // Descending swaps the arguments instead of negating the test, so equal keys stay in
            // load order in both directions.
            return desc ? key(m_rows[b]) < key(m_rows[a]) : key(m_rows[a]) < key(m_rows[b]);
        });
    };
    const int text = TextIndex(column);
    if (text >= 0) {
        // The rows hold their texts as UTF-8; the shown ones are made texts once, so the sort
        // compares as the grid shows them.
        QVector<QString> keys(m_rows.size());
        // keys is indexed by position in m_rows and filled only for shown rows; the other entries
        // stay empty and are never read.
        for (int i : m_order)
            keys[i] = m_rows[i].text.at(text);
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            // QString::compare here is case-sensitive and compares UTF-16 code units, not the
            // locale. Ties return false both ways, so they stay stable.
            const int c = QString::compare(keys[a], keys[b]);
            return desc ? c > 0 : c < 0;
        });
        return;
    }
    switch (column) {
    case ContactColumn::Sel:
        by([](const ContactRow& r) { return r.Sel.unicode(); });
        break;
    case ContactColumn::Score:
        by([](const ContactRow& r) { return std::make_pair(r.hasScore, r.Score); });
        break;
    case ContactColumn::ID:
        by([](const ContactRow& r) { return r.ID; });
        break;
    case ContactColumn::CatName:
        by([](const ContactRow& r) { return std::make_pair(r.hasCatID, r.CatID); });
        break;
    default:
        break;
    }
}

void ContactGridModel::sort(int column, Qt::SortOrder order)
{
    // Out-of-range columns and Seq are ignored, and the current sort is kept.
    if (column < 0 || column >= kContactColumnCount || Col(column) == ContactColumn::Seq)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the current cell or the selection, are remembered by their
    // stored-row number before the rebuild.
    const QModelIndexList before = persistentIndexList();
    QVector<int> rowsBefore;
    for (const QModelIndex& i : before)
        rowsBefore << m_order[i.row()];
    m_sortColumn = column;
    m_sortOrder = order;
    Rebuild();
    if (!before.isEmpty()) {
        QHash<int, int> position;
        // The filters are unchanged, so every remembered row is still shown and found here. It
        // moves to its new grid position, in the same column.
        for (int i = 0; i < m_order.size(); ++i)
            position.insert(m_order[i], i);
        QModelIndexList after;
        for (int k = 0; k < before.size(); ++k)
            after << index(position.value(rowsBefore[k]), before[k].column());
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool ContactGridModel::SortByTitleClick(int column)
{
    if (column < 0 || column >= kContactColumnCount || Col(column) == ContactColumn::Seq)
        return false;
    // A column already sorted ascending turns descending; anything else, a new column included,
    // sorts ascending. Clicking Name three times gives ascending, descending, ascending.
    const bool ascendingNow = m_sortColumn == column && m_sortOrder == Qt::AscendingOrder;
    sort(column, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

void ContactGridModel::SetFilter(int column, const QString& text)
{
    // The same text as now does nothing. value() gives empty for an unset filter, so clearing an
    // unset filter also does nothing.
    if (column < 0 || column >= kContactColumnCount || m_filters.value(column) == text)
        return;
    // A filter changes which rows exist in the grid, so the model is reset rather than having rows
    // moved.
    beginResetModel();
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    Rebuild();
    endResetModel();
}

void ContactGridModel::MarkLoop(InterruptFlag& interrupt, const RowYield& yield, bool invert)
{
    // The flag is cleared first, so an interrupt left over from an earlier run does not stop this
    // one. yield runs after each row; a flag set by then stops the loop after that row.
    interrupt = false;
    for (int i = 0; i < m_order.size(); ++i) {
        ContactRow& r = m_rows[m_order[i]];
        if (invert)
            r.Sel = r.Sel == QLatin1Char('N') ? QLatin1Char('Y') : QLatin1Char('N');
        else
            r.Sel = QLatin1Char('Y');
        if (yield)
            yield();
        if (interrupt)
            break;
    }
    // The whole Sel column is reported changed once at the end, even after an interrupt, because
    // the rows before the stop were already changed.
    if (!m_order.isEmpty())
        emit dataChanged(index(0, int(ContactColumn::Sel)),
                         index(m_order.size() - 1, int(ContactColumn::Sel)));
}

void ContactGridModel::MarkAll(InterruptFlag& interrupt, const RowYield& yield)
{
    MarkLoop(interrupt, yield, false);
}

void ContactGridModel::InvertMarks(InterruptFlag& interrupt, const RowYield& yield)
{
    MarkLoop(interrupt, yield, true);
}

QVector<const ContactRow*> ContactGridModel::ShownRows() const
{
    QVector<const ContactRow*> rows;
    rows.reserve(m_order.size());
    // These are pointers into m_rows; they go stale once SetRows replaces the rows.
    for (int i : m_order)
        rows << &m_rows[i];
    return rows;
}

void ContactGridModel::SetAllMarks(QChar mark)
{
    for (int i : m_order)
        m_rows[i].Sel = mark;
    if (!m_order.isEmpty())
        emit dataChanged(index(0, int(ContactColumn::Sel)),
                         index(m_order.size() - 1, int(ContactColumn::Sel)));
}

void ContactGridModel::ToggleMarks()
{
    for (int i : m_order) {
        ContactRow& r = m_rows[i];
        // This differs from InvertMarks: Y becomes N and anything else, a null mark included,
        // becomes Y.
        r.Sel = r.Sel == QLatin1Char('Y') ? QLatin1Char('N') : QLatin1Char('Y');
    }
    if (!m_order.isEmpty())
        emit dataChanged(index(0, int(ContactColumn::Sel)),
                         index(m_order.size() - 1, int(ContactColumn::Sel)));
}

void ContactGridModel::SetMark(int gridRow, QChar mark)
{
    // Grid rows out of range are ignored.
    if (gridRow < 0 || gridRow >= m_order.size())
        return;
    m_rows[m_order[gridRow]].Sel = mark;
    const QModelIndex at = index(gridRow, int(ContactColumn::Sel));
    emit dataChanged(at, at);
}

QVector<qint64> ContactGridModel::MarkedIds() const
{
    QVector<qint64> ids;
    // Only shown rows count: a row marked Y but hidden by a filter is left out.
    for (int i : m_order) {
        if (m_rows[i].Sel == QLatin1Char('Y'))
            ids.push_back(m_rows[i].ID);
    }
    return ids;
}

// ---------------------------------------------------------------------------------------------

bool WriteContactCsv(const ContactGridModel& model, const QString& path, QString* error)
{
    // The title line is not quoted; every value line quotes each field.
    QString text = ContactColumnTitles().join(QLatin1Char(',')) + QStringLiteral("\r\n");
    // 160 characters per row is only an estimate to cut reallocations; the text grows past it if
    // needed.
    text.reserve(model.rowCount() * 160);
    const QLatin1Char quote('"');
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < kContactColumnCount; ++c) {
            if (c > 0)
                text += QLatin1Char(',');
            text += quote;
            // Seq is written as an empty quoted field, not as the row number.
            if (c != int(ContactColumn::Seq)) {
                QString value = model.CellText(r, Col(c));
                // Commas are deleted, not escaped, so a value a,b is exported as ab.
                value.remove(QLatin1Char(','));
                // A quote inside a value is doubled, so the file reads back as it was written.
                value.replace(QLatin1String("\""), QLatin1String("\"\""));
                text += value;
            }
            text += quote;
        }
        text += QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A failed write shows up when commit returns false.
    file.write(GbkBytes(text));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString ContactCsvPath(const QString& folder, const QDateTime& now)
{
    // hh gives the hour 00-23 here, since the format has no AP marker. Two exports in the same
    // second get the same name.
    return QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMddhhmmss"))
                                 + QStringLiteral(".csv"));
}
