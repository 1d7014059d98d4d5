#pragma once

#include "core/base/ConfigIni.h"
#include "core/tools/AccountApplication.h"

#include <QDialog>

class Dialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The account application "申请测试": mobile and messenger number, and "马上申请" sends them to
// the vendor, who delivers a test account by SMS. Created per use, shown modally, and left open
// after an application so the user can correct and repeat it.
class TFTest : public QDialog {
    Q_OBJECT
public:
    // contactNumber: the vendor messenger number the failure messages quote. webBase: the
    // vendor's web host, ending in '/'.
    TFTest(const QString& contactNumber, Dialogs& dialogs, const QString& webBase,
           ConfigIni config, QWidget* parent = nullptr);

    // Opens the window modally for the running program (its dialogs, config.ini and the vendor
    // web host in force) and returns when it is closed.
    static void Execute(const QString& contactNumber, QWidget* parent = nullptr);

    // Tests replace the request to the vendor.
    void setRequest(AccountApplicationRequest request) { m_request = std::move(request); }

    const QString& contactNumber() const { return m_contactNumber; }

    QTabWidget* tabs = nullptr;
    QLineEdit* editMobile = nullptr;
    QLineEdit* editQQ = nullptr;
    QLabel* explanation = nullptr;
    QPushButton* btnApply = nullptr;

public slots:
    // While a request is under way the window closes as soon as the wait has been given up.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void btnApplyClick();

    QString m_contactNumber;
    Dialogs& m_dialogs;
    AccountApplicationRequest m_request;
    bool m_busy = false;
    bool m_closeRequested = false;
};
