#pragma once

#include "core/base/ConfigIni.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The proxy window "代理": edits the proxy keys of [SysInfo] in config.ini. Opened modally from
// the login window and released when closed. The check box speaks of SOCKS5 as it always has;
// what it switches is the HTTP proxy of the plain HTTP requests.
class TfProxySetup : public QDialog {
    Q_OBJECT
public:
    explicit TfProxySetup(ConfigIni config, QWidget* parent = nullptr);
    explicit TfProxySetup(QWidget* parent = nullptr); // config.ini of AppState::appDir

    // Opens the window modally on config.ini and returns when it is closed.
    static void Execute(QWidget* parent = nullptr);

    QCheckBox* suiUseProxy = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* suiProxyIP = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* suiProxyPort = nullptr;
    QCheckBox* suiProxyCheckUser = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* suiProxyUser = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* suiProxyUserPassword = nullptr;
    QPushButton* suiProxyOK = nullptr;
    QPushButton* suiProxyCancel = nullptr;
    QPushButton* suiProxyTest = nullptr;

private:
    void FormShow();
    void suiUseProxyClick();
    void suiProxyCheckUserClick();
    void suiProxyOKClick();

    ConfigIni m_config;
};
