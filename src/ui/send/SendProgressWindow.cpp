/*
 * Drives the floating progress window of a send run. Start resets the press count and waiting
 * flag, sizes the bar and centres the window. Step advances the bar as each answer arrives, and
 * ShowWaiting reports the seconds left while the gateway is slow. The press count and the waiting
 * flag are the shared state that UpdateStopButton reads to choose between "停止", "放弃等待" and a
 * disabled button, so each method calls it after changing either. Every press emits stopRequested,
 * and what that ends is left to whoever listens.
 */
#include "ui/send/SendProgressWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

SendProgressWindow::SendProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SendProgressWindow"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SendProgressWindow { border: 1px solid #7a9cc6; }"));
    m_caption = new QLabel(QStringLiteral("正在准备发送短信..."), this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PBar1"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(16);
    m_stop = new QPushButton(QStringLiteral("停止"), this);
    m_stop->setObjectName(QStringLiteral("btnStop"));
    auto* stopRow = new QHBoxLayout;
    stopRow->addStretch();
    stopRow->addWidget(m_stop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addLayout(stopRow);
    setFixedSize(360, 120);
    // A third press cannot happen: UpdateStopButton disables the button after the second press,
    // and already after the first when no wait is shown.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // The first press ends the run after the request in flight; a second one, while the
        // gateway keeps it waiting, gives up the wait.
        ++m_stopPresses;
        m_caption->setText(m_stopPresses == 1 ? QStringLiteral("正在停止：等待当前请求的回答...")
                                              : QStringLiteral("已放弃等待，本组发送结果未知"));
        UpdateStopButton();
        emit stopRequested();
    });
}

// Three states: no press gives an enabled "停止"; one press during a wait offers "放弃等待"; one press
// with no wait, or two presses, leaves the button disabled with its last text.
void SendProgressWindow::UpdateStopButton()
{
    if (m_stopPresses == 0) {
        m_stop->setText(QStringLiteral("停止"));
        m_stop->setEnabled(true);
    } else if (m_stopPresses == 1 && m_waiting) {
        m_stop->setText(QStringLiteral("放弃等待"));
        m_stop->setEnabled(true);
    } else {
        m_stop->setEnabled(false);
    }
}

void SendProgressWindow::ShowWaiting(int secondsLeft)
{
    m_waiting = true;
    // After the second press the caption keeps "已放弃等待..." instead of the countdown. After the
    // first press the prefix stays, e.g. 30 seconds gives "正在停止：正在等待网关回答，还剩30秒".
    if (m_stopPresses < 2) {
        m_caption->setText(
            (m_stopPresses == 1 ? QStringLiteral("正在停止：") : QString())
            + QStringLiteral("正在等待网关回答，还剩%1秒").arg(secondsLeft));
    }
    UpdateStopButton();
    emit waitingShown(secondsLeft);
}

QString SendProgressWindow::captionText() const
{
    return m_caption->text();
}

void SendProgressWindow::Start(int rows)
{
    // qMax keeps the range at least 0..1, so a run of zero rows never gets a 0..0 range, which
    // QProgressBar shows as a busy indicator.
    m_bar->setRange(0, qMax(rows, 1));
    m_bar->setValue(0);
    m_stopPresses = 0;
    m_waiting = false;
    m_caption->setText(QStringLiteral("正在准备发送短信..."));
    UpdateStopButton();
    // With no primary screen the window keeps its previous position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void SendProgressWindow::Step(int step)
{
    // QProgressBar ignores values outside its range, so a step of 7 in a 5-row range is clamped to
    // 5 and fills the bar.
    m_bar->setValue(qMin(step, m_bar->maximum()));
    // The answer came; the next request is on its way.
    m_waiting = false;
    // After a press, the stopping caption stays in place.
    if (m_stopPresses == 0)
        m_caption->setText(QStringLiteral("正在准备发送短信..."));
    UpdateStopButton();
}
