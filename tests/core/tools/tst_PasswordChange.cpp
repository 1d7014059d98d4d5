#include "TestDataFolder.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/PasswordScramble.h"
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
        QTest::newRow("saved, changed") << true << 1 << "Neues2026pw";
        QTest::newRow("saved, refused") << true << -1 << "Altes2025pw";
        QTest::newRow("not saved, changed") << false << 1 << "";
    }
    void savedPasswordFollowsTheChange()
    {
        QFETCH(bool, saved);
        QFETCH(int, result);
        QFETCH(QString, passwordAfter);
        testsupport::TestDataFolder folder;
        AppState& app = TheAppState();
        app.userId = QStringLiteral("acme");
        app.password = QStringLiteral("Altes2025pw");
        ConfigIni config(folder.filePath(QStringLiteral("config.ini")));
        QVERIFY(config.WriteString("SysInfo", "UserID", "acme"));
        QVERIFY(config.WriteString("SysInfo", "SaveUserInfo", saved ? "Y" : "N"));
        QVERIFY(config.WriteString("SysInfo", "Password",
                                   saved ? ScramblePassword(app.password, app.passwordKey)
                                         : QString()));

        const PasswordChangeRequest request{"acme", "acme", "Altes2025pw", "Neues2026pw"};
        FinishPasswordChange(app, request, result, &config);

        QCOMPARE(UnscrambleSavedPassword(config.ReadString("SysInfo", "Password", QString()),
                                         app.passwordKey),
                 passwordAfter);
        QCOMPARE(config.ReadString("SysInfo", "SaveUserInfo", QString()),
                 QString(saved ? "Y" : "N"));
        QCOMPARE(app.password, QString(result == 1 ? "Neues2026pw" : "Altes2025pw"));
    }
};

VELMORA_TEST(TestPasswordChange)
#include "tst_PasswordChange.moc"
