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
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // One press is enough; the run ends after the request in flight.
        m_stop->setEnabled(false);
        emit stopRequested();
    });
}

void SendProgressWindow::Start(int rows)
{
    m_bar->setRange(0, qMax(rows, 1));
    m_bar->setValue(0);
    m_stop->setEnabled(true);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
}

void SendProgressWindow::Step(int step)
{
    m_bar->setValue(qMin(step, m_bar->maximum()));
}
