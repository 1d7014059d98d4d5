/*
 * Builds the message box and keeps its text within the length limit of the chosen target. Key
 * presses on the memo reach eventFilter, and TntMemo1KeyPress accepts or swallows them against the
 * limit. Every text change goes through TntMemo1Change, which caps the text, refreshes the counter
 * and shows the signature row. When focus leaves the memo, TntMemo1Exit applies MessageOnExit with
 * the default signature. SetMessageText sets m_settingMessage so that its own setPlainText does
 * not re-enter TntMemo1Change. The send mode combo shows the date and time pickers,
 * UpdateScheduleText writes the schedule text into the queue, and ScheduleRefusal checks that text
 * against a clock.
 */
#include "ui/send/SendComposer.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/ResponsiveCall.h"
#include "core/gateway/GatewayClient.h"
#include "core/send/MessageRules.h"
#include "core/send/SendQueue.h"
#include "ui/history/TfCommonMsg.h"
#include "ui/send/KeyCode.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

QPushButton* NewButton(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    // Keeps the button from becoming the default button when the box sits inside a dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

SendComposer::SendComposer(SendQueue& queue, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(QStringLiteral("编写短信内容"), parent)
    , m_queue(queue)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("suiGroupBox2"));

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("TntMemo1"));
    // Two lines at the least: the box grows with the window, and on a small screen the send
    // button below it stays in view.
    m_memo->setMinimumHeight(40);
    // Key presses and focus exits of the memo are handled in eventFilter.
    m_memo->installEventFilter(this);

    m_lLength = new QLabel(QStringLiteral("0"), this);
    m_lLength->setObjectName(QStringLiteral("Llength"));
    m_mobileTarget = new QRadioButton(QStringLiteral("目标为手机号码"), this);
    // The mobile target is the default; MobileTargetChosen reads the other button, so the target
    // is mobile unless that one is checked.
    m_mobileTarget->setChecked(true);
    m_phsTarget = new QRadioButton(QStringLiteral("目标为小灵通号码"), this);
    // Recounts the text when focus leaves this button, through suiRadioButton2Exit.
    m_phsTarget->installEventFilter(this);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(new QLabel(QStringLiteral("当前字数:"), this));
    counterRow->addWidget(m_lLength);
    counterRow->addStretch();
    counterRow->addWidget(m_mobileTarget);
    counterRow->addWidget(m_phsTarget);

    // The signature row, hidden until there is a signature. Its place is kept while it is
    // hidden, so that its appearing does not move the controls under it.
    m_signRow = new QWidget(this);
    QSizePolicy keepPlace = m_signRow->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_signRow->setSizePolicy(keepPlace);
    auto* lSign = new QLabel(QStringLiteral("默认签名"), m_signRow);
    lSign->setObjectName(QStringLiteral("LSign"));
    m_suiSign = new QLineEdit(m_signRow);
    m_suiSign->setObjectName(QStringLiteral("suiSign"));
    // Read-only: the signature changes only through the ".." button.
    m_suiSign->setReadOnly(true);
    m_sbSign = NewButton(QStringLiteral(".."), m_signRow);
    m_sbSign->setObjectName(QStringLiteral("sbSign"));
    m_sbSign->setFixedWidth(28);
    auto* signLayout = new QHBoxLayout(m_signRow);
    signLayout->setContentsMargins(0, 0, 0, 0);
    signLayout->addWidget(lSign);
    signLayout->addWidget(m_suiSign, 1);
    signLayout->addWidget(m_sbSign);

    // Phrases: a chosen phrase replaces the whole text (as typed, so the counter and the limit
    // follow); the text can be kept as a phrase of the category the user picks.
    QPushButton* insertPhrase = NewButton(QStringLiteral("插入常用语"), this);
    QPushButton* savePhrase = NewButton(QStringLiteral("保存为常用语"), this);
    connect(insertPhrase, &QPushButton::clicked, this, [this] {
        const QString phrase = TfCommonMsg::PickPhrase(m_dialogs, m_memo->toPlainText(), this);
        // Only a null result is ignored; a phrase that is empty but not null clears the text.
        if (!phrase.isNull())
            m_memo->setPlainText(phrase);
    });
    connect(savePhrase, &QPushButton::clicked, this,
            [this] { TfCommonMsg::SaveAsPhrase(m_dialogs, m_memo->toPlainText(), this); });

    m_placeholderRow = new QWidget(this);
    m_placeholders = new QComboBox(m_placeholderRow);
    // Choosing the same item twice in a row fires no index change, and the index is never reset,
    // so inserting the same field again needs another item in between.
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

    m_suiComTime = new QComboBox(this);
    m_suiComTime->setObjectName(QStringLiteral("suiComTime"));
    // timed() tests index 1, so "定时发送" must stay second.
    m_suiComTime->addItems({QStringLiteral("立即发送"), QStringLiteral("定时发送")});
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_sendButton = NewButton(QStringLiteral("发送短信"), this);
    m_sendButton->setObjectName(QStringLiteral("suiSendMsg"));
    m_sendButton->setMinimumWidth(96);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(new QLabel(QStringLiteral("设置发送方式"), this));
    sendRow->addWidget(m_suiComTime);
    sendRow->addWidget(m_date);
    sendRow->addWidget(m_time);
    sendRow->addStretch();
    sendRow->addWidget(m_sendButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    layout->addWidget(m_memo, 1);
    layout->addLayout(counterRow);
    layout->addWidget(m_signRow);
    layout->addLayout(phraseRow);
    layout->addLayout(sendRow);

    // textChanged also fires on programmatic changes; SetMessageText suppresses those through
    // m_settingMessage.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { TntMemo1Change(); });
    for (QRadioButton* r : {m_mobileTarget, m_phsTarget}) {
        connect(r, &QRadioButton::clicked, this, [this] {
            // The queue learns the new target first, then the text is capped and counted against
            // that target's limit.
            m_queue.setTargetIsMobile(MobileTargetChosen());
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
    // Only emits sendRequested; whoever handles the signal does any checks before sending.
    connect(m_sendButton, &QPushButton::clicked, this, &SendComposer::sendRequested);

    // On creation: the signature row and the dynamic fields hidden, an immediate send.
    m_signRow->hide();
    m_placeholderRow->hide();
    // Index 0 is current, so this hides the pickers and writes an empty schedule text into the
    // queue.
    suiComTimeChange();
    // Overrides the "发送信息" caption just set; the next mode change writes "发送信息" or "定时发送" again.
    m_sendButton->setText(QStringLiteral("发送短信"));
    // The counter reads "0" until there is a text to count.
}

void SendComposer::setPlaceholdersShown(bool shown)
{
    m_placeholderRow->setVisible(shown);
}

void SendComposer::setSendEnabled(bool enabled)
{
    m_sendButton->setEnabled(enabled);
}

bool SendComposer::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_memo && type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = KeyCodeOf(key);
        // Ctrl combinations reach the memo unchecked, except code 22, which is checked like a
        // typed key.
        const bool shortcut = (key->modifiers() & Qt::ControlModifier) && code != 22;
        // A negative code passes through. Returning true swallows a key the limit refuses.
        if (code >= 0 && !shortcut && !TntMemo1KeyPress(code))
            return true;
    } else if (watched == m_memo && type == QEvent::FocusOut) {
        // Only when the user moves on to another control of this window. Switching to another
        // program (to copy something, say) or opening the text's context menu is no exit: the
        // signature would land in the middle of the text being written.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            TntMemo1Exit();
    } else if (watched == m_phsTarget && type == QEvent::FocusOut) {
        suiRadioButton2Exit();
    }
    // Every event, including a handled focus-out, also goes on to the base filter.
    return QGroupBox::eventFilter(watched, event);
}

bool SendComposer::MobileTargetChosen() const
{
    return !m_phsTarget->isChecked();
}

void SendComposer::SetMessageText(const QString& text)
{
    m_settingMessage = true;
    m_memo->setPlainText(text);
    // The cursor is left at the end after the text is replaced.
    m_memo->moveCursor(QTextCursor::End);
    m_settingMessage = false;
}

void SendComposer::RefreshCounter(bool byPartChars)
{
    // RefreshCounter is called without an argument everywhere except in suiRadioButton2Exit, which
    // passes false.
    m_lLength->setText(CounterText(MessageLength(m_memo->toPlainText()), MobileTargetChosen(),
                                   MessageLimits::FromAppState(), byPartChars));
}

void SendComposer::TntMemo1Change()
{
    if (m_settingMessage)
        return;
    const int limit = MessageLimits::FromAppState().limit(MobileTargetChosen());
    const QString text = m_memo->toPlainText();
    // Capped only once the length reaches the limit. The text is replaced only if capping changed
    // it, since replacing it moves the cursor to the end.
    if (MessageLength(text) >= limit) {
        const QString capped = CapMessage(text, limit);
        if (capped != text)
            SetMessageText(capped);
    }
    RefreshCounter();
    const QString& sign = TheAppState().defaultSign;
    // The row is shown once the signature qualifies; nothing here hides it again.
    if (SignatureRowVisible(sign)) {
        m_suiSign->setText(sign);
        m_signRow->show();
    }
}

bool SendComposer::TntMemo1KeyPress(int keyCode)
{
    const int limit = MessageLimits::FromAppState().limit(MobileTargetChosen());
    const QString text = m_memo->toPlainText();
    // The key is judged against the length before it is applied.
    const bool accepted = MessageKeyAccepted(keyCode, MessageLength(text), limit);
    if (!accepted) {
        const QString capped = CapMessage(text, limit);
        if (capped != text)
            SetMessageText(capped);
    }
    RefreshCounter();
    return accepted;
}

void SendComposer::TntMemo1Exit()
{
    const int limit = MessageLimits::FromAppState().limit(MobileTargetChosen());
    const QString text = m_memo->toPlainText();
    // Replaced only when MessageOnExit changed the text, so the cursor stays put otherwise.
    const QString done = MessageOnExit(text, TheAppState().defaultSign, limit);
    if (done != text)
        SetMessageText(done);
    RefreshCounter();
}

void SendComposer::suiRadioButton2Exit()
{
    RefreshCounter(false);
}

void SendComposer::suiComboBox1Change()
{
    const QString placeholder = PlaceholderOf(m_placeholders->currentText());
    if (placeholder.isEmpty())
        return;
    // The field is appended at the end of the text, not at the cursor.
    m_memo->moveCursor(QTextCursor::End);
    m_memo->insertPlainText(placeholder);
}

void SendComposer::sbSignClick()
{
    // Guards against a second call while one is still running; the button is re-enabled only at
    // the end.
    if (!m_sbSign->isEnabled())
        return;
    m_sbSign->setEnabled(false);
    // The gateway call runs off this thread; everything it touches is its own copy.
    const GatewayClient client(GatewayServer::Current());
    const bool changed = ChangeSignature(
        m_dialogs, TheAppState(),
        [client](const QString& code, const QString& user, const QString& password,
                 const QString& sign) {
            // Starts at 0 and is read once RunOffThread returns, so it holds whatever ChangeSign
            // stored by then.
            auto result = std::make_shared<int>(0);
            RunOffThread([client, code, user, password, sign, result] {
                *result = client.ChangeSign(code, user, password, sign);
            });
            return *result;
        });
    // The field follows the app state only when the change went through.
    if (changed)
        m_suiSign->setText(TheAppState().defaultSign);
    m_sbSign->setEnabled(true);
}

void SendComposer::suiComTimeChange()
{
    m_date->hide();
    m_time->hide();
    // Reset on each call; the timed branch then overrides it.
    m_sendButton->setText(QStringLiteral("发送信息"));
    if (timed()) {
        // Each switch to timed mode sets both pickers to the current date and time.
        const QDateTime now = QDateTime::currentDateTime();
        m_date->setDate(now.date());
        m_time->setTime(now.time());
        m_date->show();
        m_time->show();
        m_sendButton->setText(QStringLiteral("定时发送"));
    }
    UpdateScheduleText();
}

bool SendComposer::timed() const
{
    return m_suiComTime->currentIndex() == 1;
}

QDateTime SendComposer::scheduledAt() const
{
    // Whole seconds, as the schedule text carries them.
    const QTime t = m_time->time();
    // Milliseconds are dropped, so the value matches the seconds-only text written into the queue.
    return QDateTime(m_date->date(), QTime(t.hour(), t.minute(), t.second()));
}

QString SendComposer::ScheduleRefusal(const Clock& clock) const
{
    const QDateTime now = clock.now();
    // now is cut to whole seconds: at 10:00:00.700, a schedule of 10:00:00 passes and 09:59:59 is
    // refused. Immediate mode always passes.
    if (!timed() || scheduledAt() >= now.addMSecs(-now.time().msec()))
        return QString();
    return QStringLiteral("定时发送的时间 %1 已经过去，请选择以后的时间。")
        .arg(scheduledAt().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void SendComposer::UpdateScheduleText()
{
    // Called by both pickers and by mode changes, so the queue always holds either the current
    // pick as yyyy-MM-dd hh:mm:ss or an empty string.
    if (timed())
        m_queue.setScheduleText(m_date->date().toString(QStringLiteral("yyyy-MM-dd"))
                                + QLatin1Char(' ')
                                + m_time->time().toString(QStringLiteral("hh:mm:ss")));
    else
        m_queue.setScheduleText(QString());
}
