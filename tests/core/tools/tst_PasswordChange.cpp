/*
 * Checks what finishing a password change leaves behind, once for each data row. Each run writes
 * config.ini with the user, the SaveUserInfo flag and the scrambled old password, or an empty one
 * when not saved. It then passes FinishPasswordChange one result code. The test compares the
 * returned message, the password read back from config.ini, the unchanged SaveUserInfo flag and
 * app.password, which takes the new password only when the result is 1.
 */
#include "TestDataFolder.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/PasswordScramble.h"
#include "core/gateway/HttpClient.h"
#include "core/tools/AccountTools.h"

#include <QTest>

// What a finished password change leaves in config.ini for the next login.
class TestPasswordChange : public QObject {
    Q_OBJECT

private slots:
    void savedPasswordFollowsTheChange_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("passwordAfter"); // what the next login's box would hold
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("处理失败，可能是用户不存在或者密码错误");
        QTest::newRow("saved, changed") << true << 1 << "Neues2026pw" << "处理成功!";
        // Only result 1 counts as success: -1 here and 0 in the next row both give the refusal
        // text and keep the old password.
        QTest::newRow("saved, refused") << true << -1 << "Altes2025pw" << refused;
        QTest::newRow("saved, refused with 0") << true << 0 << "Altes2025pw" << refused;
        // The request or its answer was lost: nothing changed, and the user hears why.
        QTest::newRow("saved, network failed")
            << true << int(kTransportFailure) << "Altes2025pw"
            << "网络连接失败，请切换服务试一下，或者重新登录试一下!";
        // With SaveUserInfo "N" the stored Password starts empty and stays empty even after a
        // successful change, so nothing is written for the next login.
        QTest::newRow("not saved, changed") << false << 1 << "" << "处理成功!";
    }
    void savedPasswordFollowsTheChange()
    {
        QFETCH(bool, saved);
        QFETCH(int, result);
        QFETCH(QString, passwordAfter);
        QFETCH(QString, message);
        testsupport::TestDataFolder folder;
        AppState& app = TheAppState();
        app.userId = QStringLiteral("acme");
        app.password = QStringLiteral("Altes2025pw");
        ConfigIni config(folder.filePath(QStringLiteral("config.ini")));
        QVERIFY(config.WriteString("SysInfo", "UserID", "acme"));
        QVERIFY(config.WriteString("SysInfo", "SaveUserInfo", saved ? "Y" : "N"));
        // The stored value is scrambled with app.passwordKey, the same key the later
        // UnscrambleSavedPassword check uses, so the comparison is on plain text.
        QVERIFY(config.WriteString("SysInfo", "Password",
                                   saved ? ScramblePassword(app.password, app.passwordKey)
                                         : QString()));

        const PasswordChangeRequest request{"acme", "acme", "Altes2025pw", "Neues2026pw"};
        QCOMPARE(FinishPasswordChange(app, request, result, &config), message);

        QCOMPARE(UnscrambleSavedPassword(config.ReadString("SysInfo", "Password", QString()),
                                         app.passwordKey),
                 passwordAfter);
        QCOMPARE(config.ReadString("SysInfo", "SaveUserInfo", QString()),
                 QString(saved ? "Y" : "N"));
        // app.password must follow the change only on result 1, whatever the saved flag; e.g. the
        // "saved, refused with 0" row keeps "Altes2025pw".
        QCOMPARE(app.password, QString(result == 1 ? "Neues2026pw" : "Altes2025pw"));
    }
};

VELMORA_TEST(TestPasswordChange)
#include "tst_PasswordChange.moc"
