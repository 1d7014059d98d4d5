/*
 * Builds the main window's lookup strip: a number box with a search button on the left, and on the
 * right a two-row grid of six caption and value pairs. Key presses first pass the event filter,
 * which drops keys that LookupKeyAccepted rejects; then OnTextChanged asks LookupBoxAfterChange
 * whether to search, clear or wait. Search hands the text to RunLookupSearch, guarded by
 * m_searching against re-entry, and empties the box when the search succeeds. The value labels are
 * filled only by ShowRecord, which the shared SegmentLookupNotifier reaches, so a lookup made
 * anywhere in the program also lands here.
 */
#include "ui/app/MobileLookupPanel.h"

#include "ui/app/AppLook.h"
#include "core/app/MobileLookup.h"
#include "core/db/SegmentDatabase.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Captions in grid order: index i belongs with m_values[i] and with the field order in ShowRecord.
const char* const kLineCaptions[6] = {"您查询的手机号码", "所属省份", "所在城市",
                                      "邮政编码", "长途区号", "号码类型"};
} // namespace

MobileLookupPanel::MobileLookupPanel(Dialogs& dialogs, QWidget* parent)
    : QFrame(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("lookupPanel"));

    // Left: the caption over the number box and its search button.
    auto* captionIcon = new QLabel(this);
    captionIcon->setPixmap(AppIcon(QStringLiteral("phone")).pixmap(QSize(14, 14)));
    auto* caption = new QLabel(QStringLiteral("手机归属地查询"), this);
    caption->setObjectName(QStringLiteral("panelCaptionText"));
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    captionRow->addWidget(captionIcon);
    captionRow->addWidget(caption);
    captionRow->addStretch(1);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("EditMobile"));
    // QLineEdit also cuts pasted text down to this length, not just typed text.
    m_edit->setMaxLength(kLookupBoxMaxLength);
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_edit->setFixedWidth(136);
    // The filter sees each key before QLineEdit does, so a swallowed key never reaches the text.
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &MobileLookupPanel::OnTextChanged);

    m_search = new QToolButton(this);
    m_search->setObjectName(QStringLiteral("lookupSearch"));
    m_search->setIcon(AppIcon(QStringLiteral("search")));
    m_search->setIconSize(QSize(16, 16));
    m_search->setCursor(Qt::PointingHandCursor);
    // NoFocus keeps keyboard focus in the number box when the button is clicked.
    m_search->setFocusPolicy(Qt::NoFocus);
    connect(m_search, &QToolButton::clicked, this, &MobileLookupPanel::Search);

    auto* input = new QHBoxLayout;
    input->setSpacing(4);
    input->addWidget(m_edit);
    input->addWidget(m_search);
    input->addStretch(1);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addLayout(captionRow);
    left->addLayout(input);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("lookupSeparator"));
    separator->setFrameShape(QFrame::VLine);

    // Right: the six result lines, three to a row. A value that does not fit is cut rather than
    // widening the window.
    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(8);
    lines->setVerticalSpacing(4);
    // Item i goes to row i / 3 and takes two columns, the caption at (i % 3) * 2 and the value
    // right after it; for example, i = 4 lands in row 1, with the caption in column 2 and the
    // value in column 3.
    for (int i = 0; i < 6; ++i) {
        const int row = i / 3;
        const int column = (i % 3) * 2;
        auto* name = new QLabel(QString::fromUtf8(kLineCaptions[i]), this);
        name->setObjectName(QStringLiteral("lookupCaption"));
        m_values[i] = new QLabel(this);
        m_values[i]->setTextFormat(Qt::PlainText); // segment data
        m_values[i]->setObjectName(QStringLiteral("lookupValue%1").arg(i + 1));
        m_values[i]->setProperty("lookupValue", true);
        m_values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // An Ignored horizontal policy lets the layout shrink the label below its text width, so a
        // long value is clipped.
        m_values[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_values[i]->setMinimumWidth(24);
        lines->addWidget(name, row, column, Qt::AlignLeft | Qt::AlignVCenter);
        lines->addWidget(m_values[i], row, column + 1);
        // Only the value columns stretch, so the captions keep their natural width.
        lines->setColumnStretch(column + 1, 1);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(12);
    layout->addLayout(left);
    layout->addWidget(separator);
    layout->addLayout(lines, 1);

    // The notifier is a single shared instance, so records found for any caller show here; Qt
    // drops the connection when the panel is destroyed.
    connect(SegmentLookupNotifier::Instance(), &SegmentLookupNotifier::found, this,
            &MobileLookupPanel::ShowRecord);
}

QStringList MobileLookupPanel::values() const
{
    QStringList texts;
    for (QLabel* v : m_values)
        texts << v->text();
    return texts;
}

void MobileLookupPanel::ClearValues()
{
    for (QLabel* v : m_values)
        v->clear();
}

void MobileLookupPanel::ShowRecord(const SegmentRecord& record)
{
    // Same order as kLineCaptions: post feeds the fourth line and zip the fifth.
    const QString texts[6] = {record.number, record.sec,  record.city,
                              record.post,   record.zip,  record.type};
    for (int i = 0; i < 6; ++i)
        m_values[i]->setText(texts[i]);
}

void MobileLookupPanel::Search()
{
    // A message box of the search must not let a second search start from the same text.
    if (m_searching)
        return;
    // The flag is set before anything else, so a dialog opened by RunLookupSearch, which runs its
    // own event loop, cannot start a second search through the button or a text change.
    m_searching = true;
    ClearValues();
    // Clearing emits textChanged, which reaches OnTextChanged while m_searching is still set, so a
    // Search reaction there returns at once.
    if (RunLookupSearch(m_edit->text(), m_dialogs))
        m_edit->clear();
    m_searching = false;
}

void MobileLookupPanel::OnTextChanged(const QString& text)
{
    // The reaction is chosen from the whole new text, so pasted text is judged the same way as
    // typed digits.
    switch (LookupBoxAfterChange(text)) {
    case LookupBoxReaction::Search:
        Search();
        break;
    case LookupBoxReaction::Clear:
        // Clearing a non-empty box emits textChanged with the empty text, which comes back into
        // this method once more.
        m_edit->clear();
        break;
    case LookupBoxReaction::None:
        break;
    }
}

bool MobileLookupPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the number box are filtered; returning true swallows the key, and
    // returning false lets QLineEdit handle it.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Paste passes whole, and OnTextChanged then judges the resulting text.
        if (key->matches(QKeySequence::Paste))
            return false;
        if (key->key() == Qt::Key_Backspace)
            return false;
        // Keys that type no character (arrows, Home, Delete, Tab, modifiers) move and edit as
        // usual; of the keys that type one, only the digits get through.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Backtab)
            return false;
        // This check comes after the paste check, so Ctrl+V still works while every other shortcut
        // with Ctrl, Meta or Alt is swallowed.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
            return true;
        const QString typed = key->text();
        // Keys that produce no text, such as arrows, Home, End or a modifier alone, pass so the
        // cursor can move.
        if (typed.isEmpty())
            return false;
        // A single character passes only if LookupKeyAccepted takes it; text of several
        // characters, for example from an input method, is swallowed.
        if (typed.size() == 1 && LookupKeyAccepted(typed.at(0)))
            return false;
        return true;
    }
    // Events on other objects go to the base class unchanged.
    return QFrame::eventFilter(watched, event);
}
