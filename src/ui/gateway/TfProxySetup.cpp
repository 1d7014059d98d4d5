/*
 * A modal dialog that edits the stored proxy settings. The constructor builds the fields, fills
 * them from m_config through FormShow, and only then connects the handlers. Each check box enables
 * or disables its own group of labels and fields. OK hands all six values to WriteProxyKeys and
 * accepts. Cancel and the close button reject without writing anything. Execute is the usual
 * entry: it runs one window on the stack and returns once the window is closed.
 */
#include "ui/gateway/TfProxySetup.h"

#include "core/gateway/ProxySettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QVBoxLayout>

// Delegates to the main constructor with AppConfig() as the configuration to edit.
TfProxySetup::TfProxySetup(QWidget* parent)
    : TfProxySetup(AppConfig(), parent)
{
}

// m_config is held by value. FormShow reads from it and suiProxyOKClick writes to it, so both work
// on the same configuration.
TfProxySetup::TfProxySetup(ConfigIni config, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("TfProxySetup"));
    setWindowTitle(QStringLiteral("代理"));
    setModal(true);

    // Gives each widget an object name, so the dialog's widgets can be looked up by name, for
    // example with findChild.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    suiUseProxy = new QCheckBox(QStringLiteral("使用SOCK5代理"), this);
    named(suiUseProxy, "suiUseProxy");
    Label5 = new QLabel(QStringLiteral("代理地址"), this);
    named(Label5, "Label5");
    suiProxyIP = new QLineEdit(this);
    named(suiProxyIP, "suiProxyIP");
    // Up to four groups of 0 to 255, taken as typed: a mask would pad short groups with blanks
    // ("127.0  .0  .1  ") and stand in the way of the usual editing keys.
    const QString group = QStringLiteral("(?:25[0-5]|2[0-4]\\d|1\\d\\d|0?\\d?\\d)");
    suiProxyIP->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(?:%1\\.){0,3}%1?").arg(group)), suiProxyIP));
    // 15 is four groups of three digits plus the three dots.
    suiProxyIP->setMaxLength(15);
    Label7 = new QLabel(QStringLiteral("代理端口"), this);
    named(Label7, "Label7");
    suiProxyPort = new QLineEdit(this);
    named(suiProxyPort, "suiProxyPort");

    suiProxyCheckUser = new QCheckBox(QStringLiteral("需要用户验证"), this);
    named(suiProxyCheckUser, "suiProxyCheckUser");
    Label4 = new QLabel(QStringLiteral("代理用户"), this);
    named(Label4, "Label4");
    suiProxyUser = new QLineEdit(this);
    named(suiProxyUser, "suiProxyUser");
    Label3 = new QLabel(QStringLiteral("代理密码"), this);
    named(Label3, "Label3");
    suiProxyUserPassword = new QLineEdit(this);
    named(suiProxyUserPassword, "suiProxyUserPassword");
    suiProxyUserPassword->setEchoMode(QLineEdit::Password);

    suiProxyOK = new QPushButton(QStringLiteral("确定"), this);
    named(suiProxyOK, "suiProxyOK");
    // Enter in any field presses OK.
    suiProxyOK->setDefault(true);
    suiProxyCancel = new QPushButton(QStringLiteral("取消"), this);
    named(suiProxyCancel, "suiProxyCancel");
    suiProxyTest = new QPushButton(QStringLiteral("测试代理"), this);
    named(suiProxyTest, "suiProxyTest");
    suiProxyTest->hide();

    // The two check boxes span both columns. Each label sits in column 0 with its field in column
    // 1.
    auto* grid = new QGridLayout;
    grid->addWidget(suiUseProxy, 0, 0, 1, 2);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(suiProxyIP, 1, 1);
    grid->addWidget(Label7, 2, 0);
    grid->addWidget(suiProxyPort, 2, 1);
    grid->addWidget(suiProxyCheckUser, 3, 0, 1, 2);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(suiProxyUser, 4, 1);
    grid->addWidget(Label3, 5, 0);
    grid->addWidget(suiProxyUserPassword, 5, 1);
    // The stretch pushes OK and Cancel to the right edge, with the hidden test button to the left
    // of the stretch.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(suiProxyTest);
    buttons->addStretch();
    buttons->addWidget(suiProxyOK);
    buttons->addWidget(suiProxyCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // No toggled handlers are connected yet, so the setChecked calls inside FormShow cannot fire
    // them. FormShow therefore sets the enabled states itself.
    FormShow();

    connect(suiUseProxy, &QCheckBox::toggled, this, [this] { suiUseProxyClick(); });
    connect(suiProxyCheckUser, &QCheckBox::toggled, this, [this] { suiProxyCheckUserClick(); });
    connect(suiProxyOK, &QPushButton::clicked, this, [this] { suiProxyOKClick(); });
    // Rejecting leaves config.ini untouched, whatever was typed.
    connect(suiProxyCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfProxySetup::Execute(QWidget* parent)
{
    // The dialog lives on the stack. exec blocks until it closes, and the window is destroyed when
    // Execute returns.
    TfProxySetup window(parent);
    window.exec();
}

void TfProxySetup::FormShow()
{
    // Every stored value is shown, also while its group is switched off: OK writes all six keys,
    // and a stored address or login must not be wiped just because the window was opened with
    // the proxy off.
    const ProxyKeys keys = ReadProxyKeys(m_config);
    suiUseProxy->setChecked(keys.useProxy());
    // An address stored through the former mask carries blanks for its empty digit positions.
    suiProxyIP->setText(QString(keys.proxyServer).remove(QLatin1Char(' ')));
    // The port is stored as a number and shown as its decimal text.
    suiProxyPort->setText(QString::number(keys.proxyPort));
    suiProxyCheckUser->setChecked(keys.needsLogin());
    suiProxyUser->setText(keys.proxyUsername);
    suiProxyUserPassword->setText(keys.proxyPassword);
    // These two calls are needed here because the toggled signals are connected only after
    // FormShow has run. Without them a stored "off" would still leave every field enabled.
    suiUseProxyClick();
    suiProxyCheckUserClick();
}

void TfProxySetup::suiUseProxyClick()
{
    // Only the enabled state changes. The texts stay as they are, so switching the proxy off and
    // on again keeps what was typed.
    const bool on = suiUseProxy->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(Label7),
                       static_cast<QWidget*>(suiProxyIP), static_cast<QWidget*>(suiProxyPort)})
        w->setEnabled(on);
}

void TfProxySetup::suiProxyCheckUserClick()
{
    const bool on = suiProxyCheckUser->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(suiProxyUser),
                       static_cast<QWidget*>(suiProxyUserPassword)})
        w->setEnabled(on);
}

void TfProxySetup::suiProxyOKClick()
{
    // Every field is written, including those in a disabled group, matching what FormShow showed.
    // The port goes out as the text that was typed.
    WriteProxyKeys(m_config, suiUseProxy->isChecked(), suiProxyIP->text(),
                   suiProxyPort->text(), suiProxyCheckUser->isChecked(), suiProxyUser->text(),
                   suiProxyUserPassword->text());
    accept();
}
