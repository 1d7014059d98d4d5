/*
 * Builds the number segment tab and runs its commands. The constructor builds a grid of commands,
 * the prefix edit, ten digit boxes, the from/to spins and the list with its count. "生成" drives a
 * SegmentGeneration slice by slice into a copy of the list, handling events between slices so that
 * "停止" can set m_stop. The finished list is handed back through SetNumbers, which sorts it once
 * "号码排序" has been pressed. The flags m_generating and m_sendRunning are the shared state behind
 * RefreshEnabled, so each change to them is followed by a call to it. Saving and opening run
 * through RunBusy with the page disabled, and "添加号码" passes the list to CollectMobileNumbers along
 * with the queue.
 */
#include "ui/send/SegmentPage.h"

#include "core/base/BusyCall.h"

#include "core/base/Dialogs.h"
#include "core/base/TrimControl.h"
#include "core/files/TextLines.h"
#include "core/send/RecipientImport.h"
#include "core/send/SendQueue.h"
#include "ui/tools/TfMbNumberBand.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>

#include <climits>
#include <memory>

namespace {

// Caption for every warning and every RunBusy failure message this page shows.
const QString kCaption = QStringLiteral("Velmora");
const QString kTextFilter = QStringLiteral("Text文本文件(*.txt)");
// Counter values per slice of a generation: small enough for the window to answer at once,
// large enough that the slices cost nothing next to the numbers themselves.
constexpr int kSlice = 2000;

} // namespace

SegmentPage::SegmentPage(SendQueue& queue, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TabSheet3"));
    setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; min-width: 0px; }"));

    m_choose = NewButton(QStringLiteral("选择号段"));
    m_sort = NewButton(QStringLiteral("号码排序"));
    m_clear = NewButton(QStringLiteral("清空所有号码"));
    m_add = NewButton(QStringLiteral("添加号码"));
    m_skipDuplicates = new QCheckBox(QStringLiteral("添加时过滤重复号码"), this);
    m_save = NewButton(QStringLiteral("保存号码"));
    m_open = NewButton(QStringLiteral("打开号码"));
    m_tool = NewButton(QStringLiteral("处理号码"));

    m_segment = new QLineEdit(this);
    m_segment->setObjectName(QStringLiteral("eMobileHead"));
    // Usually the seven digits of a segment; a longer prefix narrows the range (eight digits
    // leave the last three to the counter).
    m_segment->setMaxLength(10);
    m_segment->setFixedWidth(90);
    m_segment->setPlaceholderText(QStringLiteral("1390000"));

    // Index d of the defaults, of m_digits and of the box labelled d all match, and
    // suiButton13Click reads the boxes back in that same order.
    const SegmentDigits defaults = DefaultSegmentDigits();
    auto* digits = new QHBoxLayout;
    digits->setSpacing(2);
    for (int d = 0; d < 10; ++d) {
        auto* box = new QCheckBox(QString::number(d), this);
        box->setChecked(defaults[size_t(d)]);
        m_digits[size_t(d)] = box;
        digits->addWidget(box);
    }
    digits->addStretch();

    m_from = new QSpinBox(this);
    // Both spins are clamped to 0..9999, but nothing forces from <= to; the start value of the
    // progress bar covers that case with qMin.
    m_from->setRange(0, 9999);
    m_from->setValue(0);
    m_to = new QSpinBox(this);
    m_to->setRange(0, 9999);
    m_to->setValue(9999);
    m_generate = NewButton(QStringLiteral("生成"));
    m_stopButton = NewButton(QStringLiteral("停止"));

    m_model = new QStringListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("ListBox2"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setMinimumHeight(56);

    m_count = new QLabel(QStringLiteral("0"), this);
    m_segmentLabel = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setFixedHeight(6);
    m_progress->setTextVisible(false);
    // Hidden until a generation or an add shows it, and hidden again when either one ends.
    m_progress->hide();

    // Left: the commands and the generator; right: the list with its count.
    auto* commands = new QGridLayout;
    commands->setSpacing(4);
    int cell = 0;
    for (QWidget* w : {static_cast<QWidget*>(m_choose), static_cast<QWidget*>(m_sort),
                       static_cast<QWidget*>(m_clear), static_cast<QWidget*>(m_add),
                       static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_open),
                       static_cast<QWidget*>(m_tool), static_cast<QWidget*>(m_skipDuplicates)}) {
        // Row-major in four columns: cells 0..3 fill row 0 and 4..7 fill row 1, so the duplicates
        // check box lands at row 1, column 3.
        commands->addWidget(w, cell / 4, cell % 4);
        ++cell;
    }
    auto* segmentRow = new QHBoxLayout;
    segmentRow->addWidget(new QLabel(QStringLiteral("手机前七位"), this));
    segmentRow->addWidget(m_segment);
    segmentRow->addStretch();
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("从"), this));
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(new QLabel(QStringLiteral("到"), this));
    rangeRow->addWidget(m_to);
    rangeRow->addWidget(m_generate);
    rangeRow->addWidget(m_stopButton);
    rangeRow->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(commands);
    left->addLayout(segmentRow);
    left->addLayout(digits);
    left->addLayout(rangeRow);
    left->addStretch();

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("当前号码框有"), this));
    countRow->addWidget(m_count);
    countRow->addWidget(new QLabel(QStringLiteral("个号码"), this));
    countRow->addSpacing(12);
    countRow->addWidget(m_segmentLabel, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_list, 1);
    right->addLayout(countRow);
    right->addWidget(m_progress);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The stretch factors 3:2 give the commands three fifths of any extra width.
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    connect(m_choose, &QPushButton::clicked, this, [this] { suiButton24Click(); });
    connect(m_generate, &QPushButton::clicked, this, [this] { suiButton13Click(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { suiButton20Click(); });
    connect(m_sort, &QPushButton::clicked, this, [this] { suiButton26Click(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { suiButton28Click(); });
    connect(m_save, &QPushButton::clicked, this, [this] { suiButton21Click(); });
    connect(m_open, &QPushButton::clicked, this, [this] { suiButton22Click(); });
    connect(m_add, &QPushButton::clicked, this, [this] { suiButton29Click(); });
    connect(m_tool, &QPushButton::clicked, this, [this] { suiButton27Click(); });
    // Sets the initial states: with no generation running, "停止" starts disabled.
    RefreshEnabled();
}

QPushButton* SegmentPage::NewButton(const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    // Keeps the button from becoming the default button when the page sits inside a dialog.
    b->setAutoDefault(false);
    return b;
}

QStringList SegmentPage::numbers() const
{
    return m_model->stringList();
}

void SegmentPage::SetNumbers(QStringList numbers)
{
    // m_sorted is sticky: once set, every later generate, open or clear is sorted too. It is a
    // string sort, so it gives numeric order only for numbers of equal length.
    if (m_sorted)
        numbers.sort();
    m_model->setStringList(numbers);
    RefreshCount();
}

void SegmentPage::RefreshCount()
{
    // Counts model rows, so duplicates and every line of an opened file are counted.
    m_count->setText(QString::number(m_model->rowCount()));
}

void SegmentPage::setSendRunning(bool running)
{
    m_sendRunning = running;
    RefreshEnabled();
}

void SegmentPage::RefreshEnabled()
{
    // While numbers are generated only "停止" touches the list; while a send walks the queue
    // nothing is added to it.
    for (QPushButton* b : {m_choose, m_sort, m_clear, m_save, m_open, m_generate, m_tool})
        b->setEnabled(!m_generating);
    // m_add is not in the loop above, so this line alone sets its state.
    m_add->setEnabled(!m_generating && !m_sendRunning);
    // Must come after the loop, which set m_tool from the generation flag alone.
    m_tool->setEnabled(!m_generating && !m_sendRunning);
    m_stopButton->setEnabled(m_generating);
}

void SegmentPage::suiButton24Click()
{
    // Re-enabled by RefreshEnabled at the end, whether the user confirmed or cancelled.
    m_choose->setEnabled(false);
    // Shown before every choice, including when the picker already exists.
    m_dialogs.ShowWarn(QStringLiteral("打开可能比较慢，请等待"), false, kCaption);
    // The default chooser is installed only when setSegmentChooser gave none. Its picker is
    // created on first use, owned by the page and reused.
    if (!m_chooser) {
        m_chooser = [this](QString* segment, QString* description) {
            if (!m_picker) {
                m_picker = new TfMbNumberBand(m_dialogs, this);
                m_picker->setWindowModality(Qt::ApplicationModal);
            }
            // A cancel returns false and leaves both the edit and the label untouched.
            if (m_picker->exec() != QDialog::Accepted)
                return false;
            *segment = m_picker->segmentText();
            *description = m_picker->description();
            return true;
        };
    }
    QString segment;
    QString description;
    if (m_chooser(&segment, &description)) {
        m_segment->setText(segment);
        // The description is appended straight after the segment, with no separator.
        m_segmentLabel->setText(segment + description);
    }
    RefreshEnabled();
}

void SegmentPage::suiButton13Click()
{
    // Blocks re-entry through a direct call, since the processEvents calls below could otherwise
    // start a second loop.
    if (m_generating)
        return;
    const QString prefix = m_segment->text().trimmed();
    // Zeros or letters in front of the counter would never make a number anybody has.
    if (prefix.isEmpty() || !IsAllDigits(prefix)) {
        // Any non-empty all-digit prefix of up to 10 characters passes, whatever its length.
        m_dialogs.ShowWarn(QStringLiteral("请输入手机号码前7位!"), false, kCaption);
        return;
    }
    SegmentDigits allowed;
    for (int d = 0; d < 10; ++d)
        allowed[size_t(d)] = m_digits[size_t(d)]->isChecked();
    const int from = m_from->value();
    const int to = m_to->value();
    SegmentGeneration generation(prefix, from, to, allowed);

    m_generating = true;
    // Clears any earlier stop press so that it cannot end this run at once.
    m_stop = false;
    RefreshEnabled();
    // With to = 0 a range of 0..0 would show a busy indicator; qMax makes it 0..1.
    m_progress->setRange(0, qMax(to, 1));
    m_progress->setValue(qMin(from, to));
    m_progress->show();
    // New numbers are appended to a copy of the current list. The model stays as it was until the
    // end, so the view does not change slice by slice.
    QStringList list = m_model->stringList();
    while (!m_stop) {
        // Step returns whether anything remains. m_stop is checked only between slices, so a stop
        // ends the run after the current slice and keeps what was generated so far.
        const bool more = generation.Step(kSlice, &list);
        // Clamped because the position can run past the end value.
        m_progress->setValue(qMin(generation.position(), to));
        emit generationProgress(generation.position());
        if (!more)
            break;
        // Lets the window repaint and deliver the "停止" click between slices.
        QCoreApplication::processEvents();
    }
    m_progress->hide();
    // Goes through SetNumbers so that the sticky sort and the count apply.
    SetNumbers(std::move(list));
    m_generating = false;
    RefreshEnabled();
}

void SegmentPage::suiButton20Click()
{
    // Only sets the flag; the loop in suiButton13Click sees it before its next slice.
    m_stop = true;
}

void SegmentPage::suiButton26Click()
{
    m_sorted = true;
    SetNumbers(m_model->stringList());
}

void SegmentPage::suiButton28Click()
{
    SetNumbers({});
}

void SegmentPage::suiButton21Click()
{
    const QString path =
        m_dialogs.SaveFileName(QStringLiteral("保存号码"), kTextFilter, QStringLiteral("Mobile.txt"));
    if (path.isEmpty())
        return;
    // Off the window thread, as every file of numbers: the worker writes its own copy.
    const QStringList numbers = m_model->stringList();
    // The page is disabled while the worker writes. A failure is reported with the path, and the
    // result is not otherwise used here.
    RunBusy(
        m_dialogs, [this](bool busy) { setEnabled(!busy); },
        [path, numbers](QString* error) { return WriteTextFileLines(path, numbers, error); },
        QStringLiteral("无法保存文件：") + path, kCaption);
}

void SegmentPage::suiButton22Click()
{
    const QString path =
        m_dialogs.OpenFileName(QStringLiteral("打开号码"), kTextFilter);
    if (path.isEmpty())
        return;
    // Only a file that could be read replaces the list.
    auto lines = std::make_shared<QStringList>();
    if (RunBusy(
            m_dialogs, [this](bool busy) { setEnabled(!busy); },
            [path, lines](QString* error) { return ReadTextFileLines(path, lines.get(), error); },
            QStringLiteral("无法打开文件：") + path, kCaption))
        SetNumbers(std::move(*lines));
}

void SegmentPage::suiButton29Click()
{
    // The method is public, so it also guards the states that otherwise only disable the button.
    if (m_generating || m_sendRunning)
        return;
    const QStringList candidates = m_model->stringList();
    MobileImportOptions options;
    // With no option set, the empty function counts as false.
    options.extractFromText = m_extract && m_extract();
    options.skipDuplicates = m_skipDuplicates->isChecked();
    m_add->setEnabled(false);
    // At least 1, so that an empty list does not turn the bar into a busy indicator.
    m_progress->setRange(0, qMax(int(candidates.size()), 1));
    m_progress->setValue(0);
    m_progress->show();
    const QStringList taken =
        CollectMobileNumbers(candidates, options, &m_queue, [this](qsizetype done) {
            // done is a qsizetype, and it is clamped before it is narrowed to the bar's int.
            m_progress->setValue(int(qMin<qsizetype>(done, INT_MAX)));
            // User input is held back, so the list and the queue cannot change while numbers are
            // collected; only the repaint happens.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    m_progress->hide();
    RefreshEnabled();
    // The signal fires only when at least one number was taken.
    if (!taken.isEmpty())
        emit numbersCollected(taken);
}

void SegmentPage::suiButton27Click()
{
    // Does nothing until setNumberTool has provided a tool.
    if (m_openTool)
        m_openTool();
}
