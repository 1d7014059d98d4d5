/*
 * Shows a modal form for a mobile number and a QQ number and submits them through the stored
 * AccountApplicationRequest. btnApplyClick runs RunAccountApplication to its end between setting
 * and clearing m_busy. While m_busy is set, reject and closeEvent only set m_closeRequested, and
 * the click handler closes the window once the call has returned. The request is built with a
 * callback that reads m_closeRequested, which is how the wait learns of a close. Execute builds
 * the window from the program's own dialogs, branding and config.
 */
#include "ui/tools/TFTest.h"

#include "core/base/Branding.h"
#include "core/base/Dialogs.h"
#include "ui/app/WidgetDialogs.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFTest::TFTest(const QString& contactNumber, Dialogs& dialogs, const QString& webBase,
               ConfigIni config, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_contactNumber(contactNumber)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFTest"));
    setWindowTitle(QStringLiteral("申请测试"));
    setModal(true);

    // Closing the window while a request is under way stops the wait; the request then ends
    // on its own and nothing is reported.
    m_request = VendorAccountApplication(webBase, config, [this] { return m_closeRequested; });

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("填写手机和QQ号码"));

    editMobile = new QLineEdit(page);
    editMobile->setObjectName(QStringLiteral("editMobile"));
    // Each box accepts at most 11 characters; nothing here checks that they hold digits.
    editMobile->setMaxLength(11);
    editQQ = new QLineEdit(page);
    editQQ->setObjectName(QStringLiteral("editQQ"));
    editQQ->setMaxLength(11);

    explanation = new QLabel(QStringLiteral("你的手机一定要写正确定否则收不到帐号和密码\n\n"
                                            "还你的QQ也一定要写正确,我们会通过QQ跟你确认\n\n"
                                            "测试免费不会收任何费用"),
                             page);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);

    btnApply = new QPushButton(QStringLiteral("马上申请"), page);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("你的手机号码"), editMobile);
    form->addRow(QStringLiteral("你的 QQ 号码"), editQQ);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(form);
    pageLayout->addWidget(explanation);
    pageLayout->addStretch();
    pageLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    setMinimumWidth(360);

    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
}

void TFTest::Execute(const QString& contactNumber, QWidget* parent)
{
    // The window lives on the stack, so it, together with the request whose callback captures it,
    // is destroyed when exec returns.
    TFTest window(contactNumber, AppDialogs(), LoadBranding(kVendorWebUrl), AppConfig(), parent);
    window.exec();
}

void TFTest::btnApplyClick()
{
    // Stops a second application from starting inside the first call, should an event loop run
    // during it.
    if (m_busy)
        return;
    // The button stays off until the vendor has answered, so one click sends one application.
    m_busy = true;
    btnApply->setEnabled(false);
    RunAccountApplication(m_dialogs, editMobile->text(), editQQ->text(), m_contactNumber,
                          m_request);
    btnApply->setEnabled(true);
    m_busy = false;
    // A close asked for during the call is carried out now, after the button is enabled again and
    // m_busy is cleared.
    if (m_closeRequested)
        QDialog::reject();
}

void TFTest::reject()
{
    if (m_busy) {
        m_closeRequested = true;
        return;
    }
    QDialog::reject();
}

void TFTest::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        m_closeRequested = true;
        // Ignoring the event keeps the window open until btnApplyClick returns and closes it.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
