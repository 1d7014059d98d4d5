/*
 * Builds the About dialog filled with the design lines. On each programmatic show, it replaces the
 * caption and the three text lines with what AboutWindowLines derives from the current AppState
 * and a fresh set of design lines. Because FormShow starts from the design every time, nothing
 * from an earlier showing carries over. All three lines are plain text, and the contact and
 * messenger lines can be selected with the mouse for copying.
 */
#include "ui/tools/TFormAbout.h"

#include "ui/app/AppLook.h"
#include "core/base/AppState.h"
#include "core/tools/AccountTools.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The lines as designed; each is replaced by the account's branding when that is set.
AboutLines DesignLines()
{
    AboutLines d;
    d.caption = QStringLiteral("Velmora");
    d.mainLine = QStringLiteral("Velmora 企业短信平台");
    d.contactLine = QStringLiteral("客服电话: 请见官方网站");
    d.messengerLine = QStringLiteral("在线客服: 请见官方网站");
    return d;
}
} // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFormAbout"));
    setModal(true);
    const AboutLines design = DesignLines();
    setWindowTitle(design.caption);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(AppIcon(QStringLiteral("logo")).pixmap(QSize(64, 64)));
    m_main = new QLabel(design.mainLine, this);
    m_main->setObjectName(QStringLiteral("LabelTitle"));
    // The lines are built from branding the gateway sent: shown as written.
    m_main->setTextFormat(Qt::PlainText);
    QFont big = m_main->font();
    // The size is scaled from the label's own font, so a 9-point font becomes 12.6 points, and
    // bold.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_main->setFont(big);
    m_contact = new QLabel(design.contactLine, this);
    m_contact->setObjectName(QStringLiteral("LabelContact"));
    m_contact->setTextFormat(Qt::PlainText);
    // Selectable so the contact text, like the messenger line below, can be copied.
    m_contact->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_messenger = new QLabel(design.messengerLine, this);
    m_messenger->setObjectName(QStringLiteral("LabelMessenger"));
    m_messenger->setTextFormat(Qt::PlainText);
    m_messenger->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* picture2 = new QLabel(this);
    picture2->setObjectName(QStringLiteral("Image2"));
    picture2->setPixmap(AppIcon(QStringLiteral("about")).pixmap(QSize(32, 32)));
    m_ok = new QPushButton(QStringLiteral("确定(&C)"), this);
    m_ok->setObjectName(QStringLiteral("suiOK"));
    m_ok->setDefault(true);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(8);
    lines->addWidget(m_main);
    lines->addWidget(m_contact);
    lines->addWidget(m_messenger);
    lines->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(lines, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(picture2);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(bottom);
    setMinimumWidth(380);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormAbout::showEvent(QShowEvent* event)
{
    // Only shows the program starts itself, by show() or exec(), reload the lines; a spontaneous
    // show from the window system, such as restoring a minimised window, keeps the text already
    // there. The lines are set before the base class shows the window.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFormAbout::FormShow()
{
    // The design lines are rebuilt here rather than kept from the constructor, so each showing
    // falls back to the same design text.
    AboutLines design = DesignLines();
    const AboutLines lines = AboutWindowLines(TheAppState(), design);
    setWindowTitle(lines.caption);
    m_main->setText(lines.mainLine);
    m_contact->setText(lines.contactLine);
    m_messenger->setText(lines.messengerLine);
}
