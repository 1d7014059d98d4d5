#pragma once

#include <QWidget>

class Dialogs;
class QLineEdit;
class QPushButton;

// Password change, docked into the main window's central panel: tab "密码修改", three masked
// boxes "输入旧密码", "输入新密码", "确认新密码" and the button "修改密码". The gateway call runs on a
// thread of its own; the button is disabled meanwhile and the window keeps repainting.
class TfPassword : public QWidget {
    Q_OBJECT
public:
    explicit TfPassword(QWidget* parent = nullptr);
    explicit TfPassword(Dialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* oldPasswordBox() const { return m_old; }
    QLineEdit* newPasswordBox() const { return m_new; }
    QLineEdit* confirmPasswordBox() const { return m_confirm; }
    QPushButton* changeButton() const { return m_change; }
    bool busy() const { return m_busy; }

    // "修改密码".
    void suiModifyClick();

signals:
    // The gateway's answer to a change that was sent (not emitted when nothing was sent).
    void changeFinished(int result);

private:
    Dialogs& m_dialogs;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QPushButton* m_change;
    bool m_busy = false;
};
