#pragma once

#include "core/base/ConfigIni.h"
#include "core/app/Login.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// A text link: blue, italic and underlined, red while the mouse is over it; a click emits
// clicked().
class TfLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TfLinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHot(bool hot);
};

// The login window "登录": borderless, 410 x 227, centred on the screen and dragged by its
// background. The user picks a server, types user name and password (Enter in either box logs
// in) and may have the password saved. Its result is 0 without a successful login, 1 after one
// and 2 after one with a weak password.
//
// The gateway calls and the pauses between retries run while the window keeps handling its
// events; the login button is off meanwhile, and the exit button still ends the window.
class TfLogIn : public QDialog {
    Q_OBJECT
public:
    // Reads its settings from config and stores the opening values in AppState at once.
    TfLogIn(ConfigIni config, Dialogs& dialogs, QWidget* parent = nullptr);

    // Tests replace the gateway call or the pause between retries. The window supplies the busy
    // and abandon hooks itself.
    void setLoginServices(LoginServices services) { m_services = std::move(services); }

    int loginResult() const { return m_result; }
    bool attemptRunning() const { return m_inAttempt; }

    // In tab order.
    QLineEdit* suiUserID = nullptr;
    QLineEdit* suiPassword = nullptr;
    QCheckBox* suiSaveUserInfo = nullptr;
    QComboBox* serverInfo = nullptr;
    QPushButton* suiImageButton1 = nullptr; // proxy settings
    QPushButton* suiImageButton2 = nullptr; // exit
    QPushButton* suiImageButton3 = nullptr; // login
    TfLinkLabel* Label1 = nullptr;          // "申请试用"

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void FormShow();
    void suiImageButton1Click();
    void suiImageButton2Click();
    void suiImageButton3Click();
    void Label1Click();
    void SetBusy(bool busy);

    ConfigIni m_config;
    Dialogs& m_dialogs;
    LoginServices m_services;
    int m_result = 0;
    bool m_inAttempt = false;
    bool m_busyCursor = false;
    bool m_exitRequested = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// Builds the login window on config.ini and the program's dialogs, shows it modally and returns
// its result (0, 1 or 2).
int RunLogin();
