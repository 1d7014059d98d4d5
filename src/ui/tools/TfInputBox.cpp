/*
 * A modal, always-on-top prompt with one line edit, and Ask, which runs it on the stack and
 * returns answer(). Only the OK button copies the edit's text into m_answer before accepting;
 * cancel, Escape and the close button reject without storing it.
 */
#include "ui/tools/TfInputBox.h"

#include "core/base/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void NoSpaceLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Swallows the ASCII space and the ideographic space U+3000 typed as keys. Pasted text and the
    // default text can still contain spaces, since only key presses pass through here.
    if (event->text() == QLatin1String(" ") || event->text() == QStringLiteral("\u3000")) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TfInputBox::TfInputBox(const QString& defaultText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TfInputBox"));
    setWindowTitle(WarnCaption(QStringLiteral("Velmora")));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("请输入："), this);
    m_edit = new NoSpaceLineEdit(this);
    m_edit->setText(defaultText);
    m_edit->setMinimumWidth(280);
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_answer = m_edit->text();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfInputBox::Ask(const QString& defaultText, QWidget* parent)
{
    TfInputBox box(defaultText, parent);
    box.exec();
    return box.answer();
}
