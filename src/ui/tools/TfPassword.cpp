/*
 * A password-change page: the three masked boxes are checked by CheckPasswordChange, which either
 * returns a refusal that is shown as a warning or fills a PasswordChangeRequest. The request is
 * then sent with GatewayClient::ChangePassword through RunInBackground, and when the result comes
 * back FinishPasswordChange turns it into the message shown, working on the app state and a copy
 * of the configuration. m_busy and the disabled button cover the time between sending and the
 * answer, and changeFinished reports the gateway's result.
 */
#include "ui/tools/TfPassword.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "ui/app/WidgetDialogs.h"
#include "core/gateway/GatewayClient.h"
#include "core/base/ConfigIni.h"
#include "core/tools/AccountTools.h"
#include "core/base/ResponsiveCall.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Delegates with AppDialogs() as the Dialogs every message goes through.
TfPassword::TfPassword(QWidget* parent)
    : TfPassword(AppDialogs(), parent)
{
}

TfPassword::TfPassword(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TfPassword"));

    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("密码修改"));
    // The masked boxes show '*' for every character, as the login window does.
    page->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    // Each box is a child of the page, so it picks up the page's stylesheet and its '*' mask
    // character.
    auto masked = [page](const char* name) {
        auto* box = new QLineEdit(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setEchoMode(QLineEdit::Password);
        box->setMinimumWidth(220);
        return box;
    };
    m_old = masked("EditOldPassword");
    m_new = masked("EditNewPassword");
    m_confirm = masked("EditConfirmPassword");
    m_change = new QPushButton(QStringLiteral("修改密码"), page);
    m_change->setObjectName(QStringLiteral("suiModify"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("输入旧密码"), m_old);
    form->addRow(QStringLiteral("输入新密码"), m_new);
    form->addRow(QStringLiteral("确认新密码"), m_confirm);
    auto* button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(m_change);
    form->addRow(button);

    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addLayout(form);
    centre->addStretch();
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 32, 24, 24);
    pageLayout->addLayout(centre);
    pageLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);

    // Tab moves from old to new to confirm and on to the button, the order the form shows them in.
    setTabOrder(m_old, m_new);
    setTabOrder(m_new, m_confirm);
    setTabOrder(m_confirm, m_change);

    connect(m_change, &QPushButton::clicked, this, [this] { suiModifyClick(); });
}

void TfPassword::suiModifyClick()
{
    // A click while a change is on its way is ignored, as well as the button being disabled.
    if (m_busy)
        return;
    PasswordChangeRequest request;
    const QString refusal = CheckPasswordChange(TheAppState(), m_old->text(), m_new->text(),
                                                m_confirm->text(), &request);
    if (!refusal.isEmpty()) {
        m_dialogs.ShowWarn(refusal, false, QStringLiteral("Velmora"));
        return;
    }

    m_busy = true;
    m_change->setEnabled(false);
    // Client and request are built on the GUI thread and captured by copy, so the background
    // lambda touches no widget and no member.
    const GatewayClient client(GatewayServer::Current());
    RunInBackground(
        this,
        [client, request] {
            return client.ChangePassword(request.code, request.user, request.oldPassword,
                                         request.newPassword);
        },
        [this, request](int result) {
            ConfigIni config = AppConfig();
            const QString message = FinishPasswordChange(TheAppState(), request, result, &config);
            m_busy = false;
            m_change->setEnabled(true);
            m_dialogs.ShowWarn(message, false, QStringLiteral("Velmora"));
            emit changeFinished(result);
        });
}
