/*
 * Implements a frameless login dialog and the underlined link label it uses. The constructor
 * places every widget at fixed coordinates, then FormShow loads the saved settings into the
 * controls and into AppState. A login runs in suiImageButton3Click, which calls LoginAttempt with
 * hooks for the busy state and for abandoning. While an attempt runs, m_inAttempt blocks a second
 * attempt, the proxy window and the trial link, and reject only sets m_exitRequested, so the
 * attempt can finish and close the dialog itself. m_result is assigned just before each call to
 * done, so loginResult matches the dialog's result code.
 */
#include "ui/app/TfLogIn.h"

#include "ui/app/AppLook.h"
#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "ui/app/WidgetDialogs.h"
#include "ui/gateway/TfProxySetup.h"
#include "ui/tools/TFTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {
// Fixed size in pixels; every child geometry below is absolute within this area.
constexpr int kWidth = 410;
constexpr int kHeight = 227;
// Height of the painted title band, which holds the logo and the caption.
constexpr int kHeadHeight = 34;
} // namespace

// ---- TfLinkLabel ------------------------------------------------------------------------------

TfLinkLabel::TfLinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    QFont f = font();
    f.setItalic(true);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    // Applies the normal blue through the same style-sheet path that the hover state uses.
    setHot(false);
}

void TfLinkLabel::setHot(bool hot)
{
    setStyleSheet(hot ? QStringLiteral("color: red;") : QStringLiteral("color: blue;"));
}

void TfLinkLabel::enterEvent(QEnterEvent* event)
{
    setHot(true);
    QLabel::enterEvent(event);
}

void TfLinkLabel::leaveEvent(QEvent* event)
{
    setHot(false);
    QLabel::leaveEvent(event);
}

void TfLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Emits only when the button is released inside the label, so pressing and then dragging out
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

// ---- TfLogIn ----------------------------------------------------------------------------------

TfLogIn::TfLogIn(ConfigIni config, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_config(std::move(config))
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TfLogIn"));
    setWindowTitle(QStringLiteral("登录"));
    setFixedSize(kWidth, kHeight);
    setModal(true);
    // The window's own look, independent of the program's style sheet: white boxes on the
    // light body, password dots drawn as '*'.
    setStyleSheet(QStringLiteral(
        "#loginCaption { color: white; font-weight: bold; }"
        "QLineEdit { background: white; border: 1px solid #9cb8dc; border-radius: 3px;"
        " padding: 2px 4px; lineedit-password-character: 42; }"
        "QLineEdit:focus { border-color: #2a62a8; }"
        "QComboBox { background: white; border: 1px solid #9cb8dc; border-radius: 3px;"
        " padding: 2px 6px; }"
        "QPushButton { border: 1px solid #2a62a8; border-radius: 4px; padding: 4px 10px;"
        " background: #f4f8fd; color: #1b4f8e; }"
        "QPushButton:hover { background: #e0ebf8; }"
        "QPushButton:disabled { color: #9aa7b6; border-color: #c6d5e7; }"
        "#suiImageButton3 { background: #2a62a8; color: white; }"
        "#suiImageButton3:hover { background: #3d7ec7; }"
        "#suiImageButton3:disabled { background: #9cb8dc; color: #eef3f9; }"));

    auto* logo = new QLabel(this);
    logo->setPixmap(AppIcon(QStringLiteral("logo")).pixmap(QSize(20, 20)));
    logo->setGeometry(10, 7, 20, 20);
    // Transparent to the mouse, so a press on the logo or the caption reaches the dialog and can
    // start a drag.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* caption = new QLabel(windowTitle(), this);
    caption->setTextFormat(Qt::PlainText); // the product title may come from branding
    caption->setObjectName(QStringLiteral("loginCaption"));
    caption->setGeometry(36, 7, 200, 20);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto label = [this](const QString& text, int top) {
        auto* l = new QLabel(text, this);
        l->setGeometry(44, top, 60, 24);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    label(QStringLiteral("用户名："), 50);
    label(QStringLiteral("密  码："), 82);
    label(QStringLiteral("服务器："), 114);

    suiUserID = new QLineEdit(this);
    suiUserID->setObjectName(QStringLiteral("suiUserID"));
    suiUserID->setGeometry(110, 50, 220, 26);

    suiPassword = new QLineEdit(this);
    suiPassword->setObjectName(QStringLiteral("suiPassword"));
    suiPassword->setEchoMode(QLineEdit::Password);
    suiPassword->setGeometry(110, 82, 220, 26);

    suiSaveUserInfo = new QCheckBox(QStringLiteral("保存密码"), this);
    suiSaveUserInfo->setObjectName(QStringLiteral("suiSaveUserInfo"));
    suiSaveUserInfo->setGeometry(240, 114, 100, 26);

    serverInfo = new QComboBox(this);
    serverInfo->setObjectName(QStringLiteral("serverInfo"));
    serverInfo->setEditable(false);
    serverInfo->setGeometry(110, 114, 120, 26);

    // No button is the dialog's default: Enter belongs to the two boxes, and Enter on any
    // other control does nothing.
    auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // QDialog makes push buttons auto-default unless told otherwise, so both flags are cleared
        // here.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setGeometry(left, 180, 80, 30);
        return b;
    };
    suiImageButton1 = button("suiImageButton1", QStringLiteral("代理设置"), 20);
    suiImageButton2 = button("suiImageButton2", QStringLiteral("退出"), 310);
    // Created third but placed between the other two buttons; the tab order below sets the
    // keyboard order explicitly.
    suiImageButton3 = button("suiImageButton3", QStringLiteral("登录"), 222);

    Label1 = new TfLinkLabel(QStringLiteral("申请试用"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(112, 184, 80, 22);

    setTabOrder(suiUserID, suiPassword);
    setTabOrder(suiPassword, suiSaveUserInfo);
    setTabOrder(suiSaveUserInfo, serverInfo);
    setTabOrder(serverInfo, suiImageButton1);
    setTabOrder(suiImageButton1, suiImageButton2);
    setTabOrder(suiImageButton2, suiImageButton3);

    // Enter in either box reaches the same handler as the login button, which guards itself
    // against re-entry.
    connect(suiUserID, &QLineEdit::returnPressed, this, [this] { suiImageButton3Click(); });
    connect(suiPassword, &QLineEdit::returnPressed, this, [this] { suiImageButton3Click(); });
    connect(suiImageButton1, &QPushButton::clicked, this, [this] { suiImageButton1Click(); });
    connect(suiImageButton2, &QPushButton::clicked, this, [this] { suiImageButton2Click(); });
    connect(suiImageButton3, &QPushButton::clicked, this, [this] { suiImageButton3Click(); });
    connect(Label1, &TfLinkLabel::clicked, this, [this] { Label1Click(); });

    // FormShow runs inside the constructor, so the controls and focus are ready before the first
    // paint, and AppState is updated even if the dialog is never shown.
    FormShow();

    // Centred on the primary screen's available area; with no screen the window stays where Qt
    // places it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfLogIn::FormShow()
{
    AppState& state = TheAppState();
    const LoginWindowSettings s = ReadLoginWindowSettings(m_config, state.passwordKey);
    suiSaveUserInfo->setChecked(s.saveUserInfo);
    suiUserID->setText(s.userId);
    // Items are added before setCurrentIndex, so the saved index refers to the loaded list.
    serverInfo->addItems(s.serverLines);
    suiPassword->setText(s.password);
    serverInfo->setCurrentIndex(s.selectedServer);
    // Copies the loaded values into AppState at once, before any login attempt.
    ApplyLoginWindowSettings(s, state);
    // The trial link shows only when vendorMessenger2 is set.
    Label1->setVisible(!state.vendorMessenger2.isEmpty());
    // The cursor goes where typing is most likely: the password when the user name is known.
    if (!s.userId.isEmpty() && s.password.isEmpty())
        suiPassword->setFocus();
    else
        suiUserID->setFocus();
}

void TfLogIn::SetBusy(bool busy)
{
    suiImageButton3->setEnabled(!busy);
    // The proxy window and the application window would stack their own modal loops on top of
    // the running attempt; they wait until it is over.
    suiImageButton1->setEnabled(!busy);
    // m_busyCursor pairs each setOverrideCursor with a single restore; calling again with the same
    // value changes nothing, so the cursor stack stays balanced.
    if (busy && !m_busyCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && m_busyCursor)
        QApplication::restoreOverrideCursor();
    m_busyCursor = busy;
}

void TfLogIn::suiImageButton3Click()
{
    // Enter in a box while an attempt (or its message) is under way starts nothing new.
    if (m_inAttempt)
        return;
    // Set before the controls are read and cleared only after LoginAttempt returns, so reject and
    // the other buttons see the attempt as running the whole time.
    m_inAttempt = true;

    LoginInput input;
    input.userName = suiUserID->text();
    input.password = suiPassword->text();
    input.savePassword = suiSaveUserInfo->isChecked();
    input.serverIndex = serverInfo->currentIndex();

    // A copy of the services set through setLoginServices gets the window's own hooks; m_services
    // itself keeps only what the caller gave.
    LoginServices services = m_services;
    services.busy = [this](bool busy) { SetBusy(busy); };
    // The abandoned hook reports m_exitRequested, which reject sets during the attempt.
    services.abandoned = [this] { return m_exitRequested; };

    const int r = LoginAttempt(input, m_config, TheAppState(), m_dialogs, services);
    // Called again after the attempt, so the buttons and the cursor come back even if LoginAttempt
    // left the busy state on.
    SetBusy(false);
    m_inAttempt = false;

    // An exit asked for during the attempt wins over its result: even a successful code is
    // discarded, and the dialog closes with kLoginNotDone.
    if (m_exitRequested) {
        m_result = kLoginNotDone;
        QDialog::done(m_result);
        return;
    }
    // Any other code leaves the dialog open for another try.
    if (r == kLoginDone || r == kLoginWeakPassword) {
        m_result = r;
        QDialog::done(r);
    }
}

void TfLogIn::suiImageButton1Click()
{
    // Blocked during an attempt, so its modal loop is not stacked on the running one.
    if (m_inAttempt)
        return;
    TfProxySetup proxy(m_config, this);
    proxy.exec();
}

void TfLogIn::suiImageButton2Click()
{
    // The exit button shares the reject path, so during an attempt it also only defers.
    reject();
}

void TfLogIn::reject()
{
    // During an attempt the window cannot go away under it: the attempt is told to stop
    // waiting, and it closes the window as it ends.
    if (m_inAttempt) {
        // The flag is read by the abandoned hook, and again by suiImageButton3Click after
        // LoginAttempt returns, which then closes the dialog.
        m_exitRequested = true;
        return;
    }
    // Escape and the exit button both reach this method.
    m_result = kLoginNotDone;
    QDialog::done(m_result);
}

void TfLogIn::Label1Click()
{
    // Like the proxy button, the trial link does nothing while an attempt runs.
    if (m_inAttempt)
        return;
    TFTest::Execute(TheAppState().vendorMessenger2, this);
}

void TfLogIn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The body gradient starts below the title band; the header fill then paints over the top
    // kHeadHeight pixels.
    QLinearGradient body(0, kHeadHeight, 0, height());
    body.setColorAt(0, QColor(0xf6, 0xf9, 0xfd));
    body.setColorAt(1, QColor(0xe3, 0xec, 0xf7));
    p.fillRect(rect(), body);
    QLinearGradient head(0, 0, 0, kHeadHeight);
    head.setColorAt(0, QColor(0x3d, 0x7e, 0xc7));
    head.setColorAt(1, QColor(0x2a, 0x62, 0xa8));
    p.fillRect(QRect(0, 0, width(), kHeadHeight), head);
    p.setPen(QColor(0xd5, 0xdf, 0xeb));
    // Separator line at y = 166, above the buttons placed at y = 180.
    p.drawLine(16, 166, width() - 16, 166);
    p.setPen(QColor(0x9c, 0xb8, 0xdc));
    // adjusted(0, 0, -1, -1) keeps the one-pixel border inside the widget; the full rect would put
    // its right and bottom edges outside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfLogIn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The press point relative to the window's top-left corner in global coordinates; a press
        // at (500, 300) on a window at (400, 250) stores (100, 50), and moving to the cursor minus
        // (100, 50) keeps the same point under the cursor.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void TfLogIn::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only while the left button is still held after a press that set m_dragging.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void TfLogIn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

int RunLogin()
{
    // The window lives on the stack for this call only; its result is read after exec returns.
    TfLogIn window(AppConfig(), AppDialogs());
    window.exec();
    return window.loginResult();
}
