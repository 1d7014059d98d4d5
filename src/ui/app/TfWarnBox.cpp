/*
 * Shows the program's message box as a modal dialog with a fixed size, no frame and always on top,
 * with every child placed at fixed coordinates. The constructor lays out the caption, message and
 * buttons and centres the box. paintEvent draws the title band and outline behind them, and the
 * two mouse handlers let the background drag the window. OK accepts; Cancel, the × button and
 * Escape reject.
 */
#include "ui/app/TfWarnBox.h"

#include "core/base/Dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

TfWarnBox::TfWarnBox(const QString& text, bool withCancel, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("TfWarnBox"));
    setFixedSize(400, 206);
    setModal(true);

    m_caption = new QLabel(WarnCaption(caption), this);
    m_caption->setObjectName(QStringLiteral("warnCaption"));
    // Messages carry texts from outside (gateway answers, file contents, error strings): shown
    // as written, never as markup.
    m_caption->setTextFormat(Qt::PlainText);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setGeometry(12, 8, 320, 20);
    setWindowTitle(m_caption->text());

    // The message's rectangle comes from WarnLabelPlacementFor, which works from the text.
    const WarnLabelPlacement place = WarnLabelPlacementFor(text);
    m_message = new QLabel(text, this);
    m_message->setObjectName(QStringLiteral("warnMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->setGeometry(place.left, place.top, place.width, place.height);

    m_ok = new QPushButton(QStringLiteral("确定 (&C)"), this);
    // With Cancel shown, OK moves left to 196 so the two sit side by side (OK 196–284, Cancel
    // 296–384); when OK is alone it sits at 250.
    m_ok->setGeometry(withCancel ? 196 : 250, 164, 88, 26);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    m_cancel = new QPushButton(QStringLiteral("取消 (&Q)"), this);
    m_cancel->setGeometry(296, 164, 88, 26);
    m_cancel->setVisible(withCancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_close = new QPushButton(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("warnClose"));
    m_close->setGeometry(372, 6, 20, 20);
    m_close->setFlat(true);
    // Keeping focus off the × leaves Enter and Tab with OK and Cancel.
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // Aligns the two centres. A 400 x 206 box (centre 199,102) on a 1920 x 1040 work area at the
    // origin (centre 959,519) lands at 760,417. Without a primary screen the box is not moved.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfWarnBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient head(0, 0, 0, 34);
    head.setColorAt(0, QColor(0x3d, 0x7e, 0xc7));
    head.setColorAt(1, QColor(0x2a, 0x62, 0xa8));
    p.fillRect(rect(), QColor(0xf6, 0xf9, 0xfd));
    p.fillRect(QRect(0, 0, width(), 34), head);
    p.setPen(QColor(0x9c, 0xb8, 0xdc));
    // Shrinking the rectangle by one pixel keeps the right and bottom lines of the outline inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfWarnBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfWarnBox::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}
