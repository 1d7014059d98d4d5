// The login's rules without a window: the chosen server's settings, the message limits, the
// weak-password rule, what the window shows when it opens, and one attempt against a scripted
// gateway (retries, the demonstration user name, abandoning, what is stored).

#include "TestDataFolder.h"
#include "TestRegistry.h"

#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/ConfigIni.h"
#include "core/app/Login.h"
#include "core/base/PasswordScramble.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Section names in config.ini that the tests read and write: [Sms] holds the server lists and
// window options, and [SysInfo] holds the stored account.
const QString kSms = QStringLiteral("Sms");
const QString kSysInfo = QStringLiteral("SysInfo");
// Warning texts are compared word for word against what ScriptedDialogs collected, so a change of
// wording in the login code must be made here too.
const QString kNetworkMessage = QStringLiteral("网络连接失败，请切换服务试一下，或者重新登录试一下!");
const QString kRefusedMessage = QStringLiteral("用户名及密码验证失败!");
const QString kWeakMessage =
    QStringLiteral("密码不能太简单，不能为纯数字而密码长度要大于等8位!请及时修改你的密码!");

// A scripted gateway: answers from a list of results, one per call, and remembers the calls.
struct ScriptedGateway {
    // One scripted reply: result becomes the call's return value, A is always written back, B and
    // C only when they are 0 or more, and fullTitle only when it is not empty.
    struct Answer {
        int result = 0;
        // Because A is always assigned, an Answer built from a result alone, such as {500}, also
        // sets the caller's A to 0.
        int A = 0;
        int B = -1; // -1: leave the caller's value
        int C = -1;
        QString fullTitle; // empty: no branding fields
    };
    // Replies are used in order, one per call; calls past the end reuse the last reply.
    QList<Answer> answers;
    // calls counts every query, including those whose reply reports failure.
    int calls = 0;
    QStringList seen; // "url|kind|code|user|password"

    // The returned lambda captures this, so the gateway must outlive the LoginServices that holds
    // it; each test keeps gw on its stack for the whole attempt.
    LoginServices::Query query()
    {
        return [this](const GatewayServer& server, const QString& code, const QString& user,
                      const QString& password, int& A, int& B, int& C, UserInfoFields& fields) {
            // Each call is recorded before it is answered, so seen has exactly one entry per call
            // and retries can be compared entry by entry.
            seen << QStringList{server.url, QString::number(server.kind), code, user, password}
                        .join(QLatin1Char('|'));
            // Example: with answers {{kServerUnreachable}} and three calls, every call returns
            // kServerUnreachable; with an empty list every call gets a default Answer whose result
            // is 0.
            const Answer a = answers.value(calls, answers.isEmpty() ? Answer{} : answers.last());
            ++calls;
            A = a.A;
            if (a.B >= 0)
                B = a.B;
            if (a.C >= 0)
                C = a.C;
            // A reply with an empty fullTitle leaves fields as the caller passed them, so the
            // title rules can be checked both with and without a title from the gateway.
            if (!a.fullTitle.isEmpty())
                fields.fullTitle = a.fullTitle;
            return a.result;
        };
    }
};

} // namespace

// Each slot works on a fresh data folder and checks its results through TheAppState(), the object
// LoginAttempt and the Apply functions write into.
class LoginAttemptTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and before each data row, so every row starts
    // without a config.ini and with an empty list of waits.
    void init();

    void serverSettings_data();
    void serverSettings();
    void badServerSettingsEndTheAttempt_data();
    void badServerSettingsEndTheAttempt();

    void messageLimits_data();
    void messageLimits();
    void weakPassword_data();
    void weakPassword();

    void windowSettings();
    void windowSettingsIndexAndSavedPassword_data();
    void windowSettingsIndexAndSavedPassword();

    void emptyInputIsRefusedBeforeAnything_data();
    void emptyInputIsRefusedBeforeAnything();
    void unreachableServerIsAskedThreeTimes();
    void silentServerEndsAtTheDeadline();
    void answerOnTheThirdCallLogsIn();
    void outputsOfEarlierCallsAreKept();
    void refusalAndDemonstrationUserName_data();
    void refusalAndDemonstrationUserName();
    void successStoresAccountAndSettings();
    void notSavingThePasswordClearsIt();
    void titleRules_data();
    void titleRules();
    void abandonedAttemptChangesNothing();
    void busyEndsBeforeAnyMessage();

private:
    // Each call builds a new ConfigIni on config.ini in the current test folder; a test that keeps
    // one instance reads back what LoginAttempt wrote through it.
    ConfigIni config() const { return ConfigIni(m_dir->filePath(QStringLiteral("config.ini"))); }
    // One server on 127.0.0.1 speaking the query API, selected as position 0.
    void writeOneServer();
    // The real gateway query and pause are replaced by the script and by a recorder of pause
    // lengths, so retries run with no real delay; busy and abandoned keep their LoginServices
    // defaults unless a test sets them.
    LoginServices services(ScriptedGateway& gw)
    {
        LoginServices s;
        s.queryUserInfo = gw.query();
        s.wait = [this](int ms) { m_waits << ms; };
        return s;
    }
    // Server index 0 matches the single server that writeOneServer writes.
    LoginInput input(const QString& user, const QString& password, bool save = true) const
    {
        LoginInput in;
        in.userName = user;
        in.password = password;
        in.savePassword = save;
        in.serverIndex = 0;
        return in;
    }

    std::unique_ptr<testsupport::TestDataFolder> m_dir;
    // Holds the milliseconds passed to each wait, in call order.
    QList<int> m_waits;
};

void LoginAttemptTest::init()
{
    m_dir = std::make_unique<testsupport::TestDataFolder>();
    QVERIFY(m_dir->isValid());
    m_waits.clear();
}

void LoginAttemptTest::writeOneServer()
{
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("127.0.0.1")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("port"), QStringLiteral("9")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Type"), QStringLiteral("3")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("LiChar"), QStringLiteral(";")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("SendCount"), QStringLiteral("100")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("CharCount"), QStringLiteral("70;58")));
}

// ---- The chosen server's settings --------------------------------------------------------------

void LoginAttemptTest::serverSettings_data()
{
    // Each entry is split at its first '=' into key and value before it is written to [Sms].
    QTest::addColumn<QStringList>("keys"); // "Key=value" lines of [Sms]
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("maxMessageChars");
    QTest::addColumn<int>("maxPhsChars");

    // The first two rows write no keys, so the server comes from DefaultServerHosts, a
    // ';'-separated list.
    const QStringList hosts = DefaultServerHosts().split(QLatin1Char(';'));
    // The second default server is kind 3 with a batch of 100 and a bare host and port.
    QTest::newRow("defaults, second server")
        << QStringList{} << 1 << QStringLiteral("http://%1:8080").arg(hosts.at(1)) << 3 << 100
        << QStringLiteral(";") << 70 << 58;
    // The first default server is kind 4 with a batch of 1000 and a service path.
    QTest::newRow("defaults, first server")
        << QStringList{} << 0
        << QStringLiteral("http://%1:8080/service/SOAProxyService").arg(hosts.at(0)) << 4 << 1000
        << QStringLiteral(";") << 70 << 58;
    // Every list has four entries. LiChar is split on '|' because ';' is itself one of the values,
    // and CharCount holds '|'-separated pairs with the numbers of each pair split on ';'.
    const QStringList four{QStringLiteral("Server=a;b;c;d"), QStringLiteral("port=1;2;3;4"),
                           QStringLiteral("Type=1;2;;5"), QStringLiteral("LiChar=,|;|#|x"),
                           QStringLiteral("SendCount=10;20;0x1E;40"),
                           QStringLiteral("CharCount=80;60|60;40|70;58|70;59")};
    // 80;60 is above the limits, so it is cut to 70 and 58.
    QTest::newRow("kind 1, limits cut to 70 and 58")
        << four << 0 << QStringLiteral("http://a:1/NOSmsPlatform/services/BusinessService") << 1
        << 10 << QStringLiteral(",") << 70 << 58;
    // 60;40 is below both limits and is kept as written.
    QTest::newRow("kind 2, lower limits kept")
        << four << 1 << QStringLiteral("http://b:2/SMSInterfaceWS_ORA/smsService.ws") << 2 << 20
        << QStringLiteral(";") << 60 << 40;
    // The third Type entry is empty and counts as kind 3; the SendCount entry 0x1E is read as
    // hexadecimal, giving 30.
    QTest::newRow("empty type means 3, hexadecimal batch size")
        << four << 2 << QStringLiteral("http://c:3") << 3 << 30 << QStringLiteral("#") << 70
        << 58;
    // Kind 5 has no path of its own and gets the same path as kind 2.
    QTest::newRow("unknown kind gets the smsService path")
        << four << 3 << QStringLiteral("http://d:4/SMSInterfaceWS_ORA/smsService.ws") << 5 << 40
        << QStringLiteral("x") << 70 << 58;
}

void LoginAttemptTest::serverSettings()
{
    QFETCH(QStringList, keys);
    QFETCH(int, index);
    ConfigIni ini = config();
    // section(..., 1) keeps everything after the first '=', so a value may itself contain '='.
    for (const QString& line : keys)
        QVERIFY(ini.WriteString(kSms, line.section(QLatin1Char('='), 0, 0),
                                line.section(QLatin1Char('='), 1)));
    AppState& s = TheAppState();
    // ApplyServerSettings reports success and fills the server fields of the state for the chosen
    // position.
    QVERIFY(ApplyServerSettings(ini, index, s));
    QTEST(s.serverUrl, "url");
    QTEST(s.serverKind, "kind");
    QTEST(s.batchSize, "batchSize");
    // numberSeparator is a single character and is turned into a QString to match the column type.
    QTEST(QString(s.numberSeparator), "separator");
    QTEST(s.maxMessageChars, "maxMessageChars");
    QTEST(s.maxPhsChars, "maxPhsChars");
}

void LoginAttemptTest::badServerSettingsEndTheAttempt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");

    // Every row starts from Server=a;b;c and then overwrites one key, so only that key's value can
    // cause the failure.
    QTest::newRow("nothing selected") << QStringLiteral("Server") << QStringLiteral("a;b") << -1;
    // This row overwrites Server with two entries, so index 2 is past the end.
    QTest::newRow("server list too short") << QStringLiteral("Server") << QStringLiteral("a;b")
                                           << 2;
    QTest::newRow("empty server key") << QStringLiteral("Server") << QString() << 0;
    QTest::newRow("port list too short") << QStringLiteral("port") << QStringLiteral("1") << 1;
    // Split on '|', ";||;" gives an empty entry at position 1, the selected position.
    QTest::newRow("empty separator") << QStringLiteral("LiChar") << QStringLiteral(";||;") << 1;
    // Position 1 holds "many", which does not parse as a number.
    QTest::newRow("batch size no number") << QStringLiteral("SendCount")
                                          << QStringLiteral("1000;many;100") << 1;
    QTest::newRow("type no number") << QStringLiteral("Type") << QStringLiteral("4;http;3") << 1;
    // Position 1 of CharCount holds a single number where a pair is required.
    QTest::newRow("one number in CharCount") << QStringLiteral("CharCount")
                                             << QStringLiteral("70;58|70|70;58") << 1;
    QTest::newRow("CharCount no number") << QStringLiteral("CharCount")
                                         << QStringLiteral("70;58|70;x|70;58") << 1;
}

void LoginAttemptTest::badServerSettingsEndTheAttempt()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, index);
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("a;b;c")));
    QVERIFY(ini.WriteString(kSms, key, value));
    // The settings are checked on their own first, then through a full attempt on the same file.
    QVERIFY(!ApplyServerSettings(ini, index, TheAppState()));

    // The attempt ends quietly, without asking the gateway, and stores nothing.
    ScriptedGateway gw;
    ScriptedDialogs dialogs;
    LoginInput in = input(QStringLiteral("alice"), QStringLiteral("abcdefgh"));
    in.serverIndex = index;
    // kLoginNotDone with no warning shown: a bad server entry ends the attempt quietly.
    QCOMPARE(LoginAttempt(in, ini, TheAppState(), dialogs, services(gw)), int(kLoginNotDone));
    QCOMPARE(gw.calls, 0);
    QVERIFY(dialogs.warns.isEmpty());
    QVERIFY(TheAppState().userId.isEmpty());
    QVERIFY(!ini.HasKey(kSysInfo, QStringLiteral("UserID")));
}

// ---- Limits and the weak-password rule ---------------------------------------------------------

void LoginAttemptTest::messageLimits_data()
{
    QTest::addColumn<int>("A");
    QTest::addColumn<int>("B");
    QTest::addColumn<int>("C");
    QTest::addColumn<int>("maxMessageChars");
    QTest::addColumn<int>("singleMessageChars");
    QTest::addColumn<int>("partChars");

    // Rows trace the limit rules: zeros fall back to 70, the single and part lengths are capped by
    // the maximum (60 with 70 and 70 gives 60, 60, 60), and a part length of 0 becomes 70 while
    // the single length is kept.
    QTest::newRow("balance only") << 0 << 0 << 0 << 70 << 70 << 70;
    QTest::newRow("70, 67, 64") << 70 << 67 << 64 << 70 << 67 << 64;
    QTest::newRow("60 with 70 single and part") << 60 << 70 << 70 << 60 << 60 << 60;
    QTest::newRow("long messages") << 300 << 70 << 67 << 300 << 70 << 67;
    QTest::newRow("single length only") << 140 << 65 << 0 << 140 << 65 << 70;
}

void LoginAttemptTest::messageLimits()
{
    QFETCH(int, A);
    QFETCH(int, B);
    QFETCH(int, C);
    AppState& s = TheAppState();
    // A becomes the maximum message length, B the single-message length and C the part length.
    ApplyMessageLimits(A, B, C, s);
    QTEST(s.maxMessageChars, "maxMessageChars");
    QTEST(s.singleMessageChars, "singleMessageChars");
    QTEST(s.partChars, "partChars");
}

void LoginAttemptTest::weakPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("weak");

    // Digits alone are weak at any length; other passwords are weak when shorter than eight, and
    // the Chinese rows count each Chinese character as two bytes (four characters make 8, three
    // characters and a digit make 7).
    QTest::newRow("eight digits") << QStringLiteral("12345678") << true;
    QTest::newRow("twelve digits") << QStringLiteral("204873160921") << true;
    QTest::newRow("seven letters") << QStringLiteral("abcdefg") << true;
    QTest::newRow("eight letters") << QStringLiteral("abcdefgh") << false;
    QTest::newRow("letters and digits") << QStringLiteral("abc12345") << false;
    QTest::newRow("four Chinese characters are eight bytes") << QStringLiteral("安全密码") << false;
    QTest::newRow("three Chinese characters and a digit") << QStringLiteral("安全码1") << true;
}

void LoginAttemptTest::weakPassword()
{
    QFETCH(QString, password);
    QTEST(IsWeakPassword(password), "weak");
}

// ---- Opening the window ------------------------------------------------------------------------

void LoginAttemptTest::windowSettings()
{
    // Nothing in config.ini: the defaults.
    LoginWindowSettings s = ReadLoginWindowSettings(config(), TheAppState().passwordKey);
    QVERIFY(s.saveUserInfo);
    QVERIFY(s.userId.isEmpty());
    QVERIFY(s.password.isEmpty());
    QVERIFY(s.serverLines.isEmpty());
    // With no server list, no position can be selected.
    QCOMPARE(s.selectedServer, -1);
    QCOMPARE(s.contactGroupId, 1);
    QCOMPARE(s.maxTimelyDays, 3);
    QCOMPARE(s.dbFileName, QStringLiteral("Data.mdb"));
    QVERIFY(s.vendorMessenger2.isEmpty());

    ConfigIni ini = config();
    // The blanks around b do not add entries: there are still three.
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("a; b ;c")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("EmpCatID"), QStringLiteral("7")));
    // maxTimelyDay is not a number, so the default of 3 stays.
    QVERIFY(ini.WriteString(kSms, QStringLiteral("maxTimelyDay"), QStringLiteral("x")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("data"), QStringLiteral("Other.mdb")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("QQ"), QStringLiteral("12345")));
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("UserID"), QStringLiteral("alice")));
    s = ReadLoginWindowSettings(ini, TheAppState().passwordKey);
    // The server lines are numbered labels, not the host names.
    QCOMPARE(s.serverLines, (QStringList{QStringLiteral("服务器1"), QStringLiteral("服务器2"),
                                         QStringLiteral("服务器3")}));
    // With the index key missing and three servers, position 1 is selected, as in the first row of
    // the next test.
    QCOMPARE(s.selectedServer, 1);
    QCOMPARE(s.userId, QStringLiteral("alice"));

    AppState& state = TheAppState();
    // The window settings are copied into the state only by this separate call.
    ApplyLoginWindowSettings(s, state);
    QCOMPARE(state.contactGroupId, 7);
    QCOMPARE(state.maxTimelyDays, 3);
    QCOMPARE(state.dbFileName, QStringLiteral("Other.mdb"));
    QCOMPARE(state.vendorMessenger2, QStringLiteral("12345"));
}

void LoginAttemptTest::windowSettingsIndexAndSavedPassword_data()
{
    QTest::addColumn<QString>("index"); // null: key missing
    QTest::addColumn<QString>("saveUserInfo");
    // "*" is replaced at run time by the scrambled text, so the rows do not depend on the
    // scrambled form.
    QTest::addColumn<QString>("saved"); // "*" : the scrambled "s3cret pw"
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("password");

    const QString pw = QStringLiteral("s3cret pw");
    // No index key gives position 1, and the saved password is recovered because SaveUserInfo is
    // Y.
    QTest::newRow("saved and ticked") << QString() << QStringLiteral("Y") << QStringLiteral("*")
                                      << 1 << pw;
    // With N the stored password is not shown, even though it could be unscrambled.
    QTest::newRow("saved, box not ticked") << QStringLiteral("0") << QStringLiteral("N")
                                           << QStringLiteral("*") << 0 << QString();
    // A saved value that cannot be unscrambled gives an empty password, not an error.
    QTest::newRow("damaged saved value is ignored") << QStringLiteral("2") << QStringLiteral("Y")
                                                    << QStringLiteral("not-hex!") << 2 << QString();
    // Index 3 is past a three-entry list and selects nothing; a negative index does the same.
    QTest::newRow("index past the list") << QStringLiteral("3") << QStringLiteral("Y")
                                         << QString() << -1 << QString();
    QTest::newRow("negative index") << QStringLiteral("-1") << QStringLiteral("Y") << QString()
                                    << -1 << QString();
}

void LoginAttemptTest::windowSettingsIndexAndSavedPassword()
{
    QFETCH(QString, index);
    QFETCH(QString, saveUserInfo);
    QFETCH(QString, saved);
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("a;b;c")));
    if (!index.isNull())
        QVERIFY(ini.WriteString(kSms, QStringLiteral("index"), index));
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("SaveUserInfo"), saveUserInfo));
    if (saved == QLatin1String("*"))
        saved = ScramblePassword(QStringLiteral("s3cret pw"), TheAppState().passwordKey);
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("Password"), saved));

    const LoginWindowSettings s = ReadLoginWindowSettings(ini, TheAppState().passwordKey);
    QTEST(s.selectedServer, "selected");
    QTEST(s.password, "password");
    // Only the exact value Y turns the option on.
    QCOMPARE(s.saveUserInfo, saveUserInfo == QLatin1String("Y"));
}

// ---- One attempt -------------------------------------------------------------------------------

void LoginAttemptTest::emptyInputIsRefusedBeforeAnything_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // A user name or password made only of blanks counts as empty.
    QTest::newRow("no user name") << QString() << QStringLiteral("abcdefgh");
    QTest::newRow("blank user name") << QStringLiteral(" \t ") << QStringLiteral("abcdefgh");
    QTest::newRow("no password") << QStringLiteral("alice") << QString();
    QTest::newRow("blank password") << QStringLiteral("alice") << QStringLiteral("   ");
}

void LoginAttemptTest::emptyInputIsRefusedBeforeAnything()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    writeOneServer();
    ConfigIni ini = config();
    ScriptedGateway gw;
    ScriptedDialogs dialogs;
    int busyCalls = 0;
    LoginServices s = services(gw);
    // Counting busy calls shows that the empty check runs before the busy indicator is switched
    // on.
    s.busy = [&busyCalls](bool) { ++busyCalls; };
    QCOMPARE(LoginAttempt(input(user, password), ini, TheAppState(), dialogs, s),
             int(kLoginNotDone));
    // One warning, without a cancel button, and no gateway call.
    QCOMPARE(dialogs.warnTexts(), QStringList{QStringLiteral("用户名或者密码不能为空!")});
    QCOMPARE(dialogs.warns.at(0).withCancel, false);
    QCOMPARE(gw.calls, 0);
    QCOMPARE(busyCalls, 0);
    // The server URL is still empty, so the server settings are not applied before the empty
    // check.
    QVERIFY(TheAppState().serverUrl.isEmpty());
}

void LoginAttemptTest::unreachableServerIsAskedThreeTimes()
{
    writeOneServer();
    ConfigIni ini = config();
    ScriptedGateway gw;
    // The single reply is reused for every call, so every call fails.
    gw.answers = {{kServerUnreachable}};
    ScriptedDialogs dialogs;
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh")), ini,
                          TheAppState(), dialogs, services(gw)),
             int(kLoginNotDone));
    // Three calls and two pauses of 1000 ms: no pause follows the last call.
    QCOMPARE(gw.calls, 3);
    QCOMPARE(m_waits, (QList<int>{1000, 1000}));
    // Every call with the same values: the typed user name as code and user.
    QCOMPARE(gw.seen.size(), 3);
    // The typed user name is sent as both the code and the user, after the URL and kind 3.
    QCOMPARE(gw.seen.at(0), QStringLiteral("http://127.0.0.1:9|3|alice|alice|abcdefgh"));
    QCOMPARE(gw.seen.at(2), gw.seen.at(0));
    QCOMPARE(dialogs.warnTexts(), QStringList{kNetworkMessage});
    // The balance changes even on a failed attempt; the account does not.
    QCOMPARE(TheAppState().balance, kServerUnreachable);
    QVERIFY(TheAppState().userId.isEmpty());
}

void LoginAttemptTest::silentServerEndsAtTheDeadline()
{
    // A gateway that takes the connection and never answers: each call would run into the
    // request's full time limit, three of them into three minutes.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    writeOneServer();
    ConfigIni ini = config();
    QVERIFY(ini.WriteString(kSms, QStringLiteral("port"), QString::number(silent.serverPort())));
    ScriptedDialogs dialogs;
    LoginServices services;
    // Only the deadline is set, so the query and wait are the LoginServices defaults and really
    // connect to the silent listener; 1500 ms limits the whole attempt.
    services.deadlineMs = 1500;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh")), ini,
                          TheAppState(), dialogs, services),
             int(kLoginNotDone));
    // The 30 s bound is loose; it only has to stay well below the three minutes that three full
    // request timeouts would take.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(dialogs.warnTexts(), QStringList{kNetworkMessage});
    QVERIFY(TheAppState().userId.isEmpty());
}

void LoginAttemptTest::answerOnTheThirdCallLogsIn()
{
    writeOneServer();
    ConfigIni ini = config();
    ScriptedGateway gw;
    // The third call succeeds, and its result of 500 becomes the balance.
    gw.answers = {{kServerUnreachable}, {kServerUnreachable}, {500}};
    ScriptedDialogs dialogs;
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh")), ini,
                          TheAppState(), dialogs, services(gw)),
             int(kLoginDone));
    QCOMPARE(gw.calls, 3);
    // One pause before each retry: two pauses for three calls.
    QCOMPARE(m_waits.size(), 2);
    QCOMPARE(TheAppState().balance, 500);
    QVERIFY(dialogs.warns.isEmpty());
}

void LoginAttemptTest::outputsOfEarlierCallsAreKept()
{
    writeOneServer();
    ConfigIni ini = config();
    ScriptedGateway gw;
    // The first call got as far as the single-message length before the line broke.
    gw.answers = {{kServerUnreachable, 0, 50, -1}, {800, 0, -1, -1}};
    ScriptedDialogs dialogs;
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh")), ini,
                          TheAppState(), dialogs, services(gw)),
             int(kLoginDone));
    QCOMPARE(gw.calls, 2);
    QCOMPARE(TheAppState().maxMessageChars, 70);
    QCOMPARE(TheAppState().singleMessageChars, 50);
    QCOMPARE(TheAppState().partChars, 70);
}

void LoginAttemptTest::refusalAndDemonstrationUserName_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("warnings");

    // A result of -1 is a refusal and shows the refusal message.
    QTest::newRow("refused") << QStringLiteral("alice") << QStringLiteral("abcdefgh") << -1
                             << int(kLoginNotDone) << QStringList{kRefusedMessage};
    // This user name is logged in even when refused, and its all-digit password does not bring the
    // weak-password message.
    QTest::newRow("demonstration user name, refused, weak password")
        << QStringLiteral("demo4411demo") << QStringLiteral("1") << -1 << int(kLoginDone)
        << QStringList{};
    // The same user name is logged in even when the server cannot be reached.
    QTest::newRow("demonstration user name, unreachable")
        << QStringLiteral("demo4411demo") << QStringLiteral("x") << kServerUnreachable
        << int(kLoginDone) << QStringList{};
    // The password used in these rows does not log in a user the gateway refused.
    QTest::newRow("demonstration password opens nothing")
        << QStringLiteral("alice") << QStringLiteral("20487316092") << -1 << int(kLoginNotDone)
        << QStringList{kRefusedMessage};
    // A leading blank makes the name differ, so it is compared without trimming.
    QTest::newRow("demonstration user name with blanks is another name")
        << QStringLiteral(" demo4411demo") << QStringLiteral("abcdefgh") << -1
        << int(kLoginNotDone) << QStringList{kRefusedMessage};
    // Accepted with 10, but the password is all digits, so the attempt ends as weak and shows the
    // weak-password message.
    QTest::newRow("demonstration password, accepted, still weak")
        << QStringLiteral("alice") << QStringLiteral("20487316092") << 10
        << int(kLoginWeakPassword) << QStringList{kWeakMessage};
}

void LoginAttemptTest::refusalAndDemonstrationUserName()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, answer);
    QFETCH(int, result);
    writeOneServer();
    ConfigIni ini = config();
    ScriptedGateway gw;
    gw.answers = {{answer}};
    ScriptedDialogs dialogs;
    QCOMPARE(LoginAttempt(input(user, password), ini, TheAppState(), dialogs, services(gw)),
             result);
    QTEST(dialogs.warnTexts(), "warnings");
    for (const auto& w : dialogs.warns) {
        QCOMPARE(w.withCancel, false);
        // Every warning carries the default application title as its caption.
        QCOMPARE(w.caption, QStringLiteral("Velmora"));
    }
    // An account is stored exactly when the result is not kLoginNotDone.
    QCOMPARE(TheAppState().userId.isEmpty(), result == kLoginNotDone);
    // In every row the balance equals the scripted result, -1 and the failure value included.
    QCOMPARE(TheAppState().balance, answer);
}

void LoginAttemptTest::successStoresAccountAndSettings()
{
    writeOneServer();
    ConfigIni ini = config();
    // Two servers, with position 1 chosen below, so every list is read at position 1: port 9, kind
    // 3, separator ',', batch 50.
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Server"), QStringLiteral("x;127.0.0.1")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("port"), QStringLiteral("1;9")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("Type"), QStringLiteral("4;3")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("LiChar"), QStringLiteral(";|,")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("SendCount"), QStringLiteral("1000;50")));
    QVERIFY(ini.WriteString(kSms, QStringLiteral("CharCount"), QStringLiteral("70;58|70;58")));
    ScriptedGateway gw;
    // The balance is 1234 and the limits are 70, 67 and 64, all within the caps, so they are kept
    // as given.
    gw.answers = {{1234, 70, 67, 64}};
    ScriptedDialogs dialogs;
    // The blanks around both values test what is trimmed: the state gets the trimmed values, while
    // the gateway and the stored password get them as typed.
    LoginInput in = input(QStringLiteral(" alice "), QStringLiteral(" pass word "));
    in.serverIndex = 1;
    QCOMPARE(LoginAttempt(in, ini, TheAppState(), dialogs, services(gw)), int(kLoginDone));

    const AppState& s = TheAppState();
    QCOMPARE(s.userId, QStringLiteral("alice"));
    QCOMPARE(s.enterpriseCode, QStringLiteral("alice"));
    QCOMPARE(s.password, QStringLiteral("pass word"));
    QCOMPARE(s.balance, 1234);
    QCOMPARE(s.serverUrl, QStringLiteral("http://127.0.0.1:9"));
    QCOMPARE(s.numberSeparator, QLatin1Char(','));
    QCOMPARE(s.batchSize, 50);
    QCOMPARE(s.maxMessageChars, 70);
    QCOMPARE(s.singleMessageChars, 67);
    QCOMPARE(s.partChars, 64);
    // The gateway got the user name and password exactly as typed.
    QCOMPARE(gw.seen.at(0), QStringLiteral("http://127.0.0.1:9|3| alice | alice | pass word "));

    // The chosen server position is stored for the next time the window opens.
    QCOMPARE(ini.ReadInteger(kSms, QStringLiteral("index"), -1), 1);
    QCOMPARE(ini.ReadString(kSysInfo, QStringLiteral("SaveUserInfo"), QString()),
             QStringLiteral("Y"));
    const QString saved = ini.ReadString(kSysInfo, QStringLiteral("Password"), QString());
    // The stored password is checked both against a fresh scramble and by unscrambling it back to
    // the typed text.
    QCOMPARE(saved, ScramblePassword(QStringLiteral(" pass word "), s.passwordKey));
    QCOMPARE(UnscramblePassword(saved, s.passwordKey), QStringLiteral(" pass word "));
    // The user name is stored as typed, blanks and all.
    QFile file(ini.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("UserID= alice "));
}

void LoginAttemptTest::notSavingThePasswordClearsIt()
{
    writeOneServer();
    ConfigIni ini = config();
    // A password stored earlier must be emptied by a login that does not save it.
    QVERIFY(ini.WriteString(kSysInfo, QStringLiteral("Password"), QStringLiteral("ABCDEF")));
    ScriptedGateway gw;
    gw.answers = {{10}};
    ScriptedDialogs dialogs;
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh"), false), ini,
                          TheAppState(), dialogs, services(gw)),
             int(kLoginDone));
    QCOMPARE(ini.ReadString(kSysInfo, QStringLiteral("SaveUserInfo"), QString()),
             QStringLiteral("N"));
    // The default "?" would show a missing key; an empty result shows the key is kept with an
    // empty value.
    QCOMPARE(ini.ReadString(kSysInfo, QStringLiteral("Password"), QStringLiteral("?")), QString());
}

void LoginAttemptTest::titleRules_data()
{
    QTest::addColumn<QString>("softName"); // null: key missing
    QTest::addColumn<QString>("fullTitleFromGateway");
    QTest::addColumn<QString>("appTitle");

    // No SoftName key gives the default title; a value is trimmed, and an empty value stays empty
    // even when the gateway sends a title.
    QTest::newRow("default") << QString() << QString() << QStringLiteral("Velmora");
    QTest::newRow("trimmed") << QStringLiteral(" Acme ") << QString() << QStringLiteral("Acme");
    QTest::newRow("empty stays empty") << QStringLiteral("") << QStringLiteral("Reseller")
                                       << QString();
    // Only the exact value OEM takes the gateway's full title, and it falls back to the default
    // when the gateway sends none; lower-case oem is used as it stands.
    QTest::newRow("OEM takes the gateway's title")
        << QStringLiteral("OEM") << QStringLiteral("Reseller SMS") << QStringLiteral("Reseller SMS");
    QTest::newRow("OEM without a title from the gateway")
        << QStringLiteral("OEM") << QString() << QStringLiteral("Velmora");
    QTest::newRow("oem is no OEM") << QStringLiteral("oem") << QStringLiteral("Reseller")
                                   << QStringLiteral("oem");
}

void LoginAttemptTest::titleRules()
{
    QFETCH(QString, softName);
    QFETCH(QString, fullTitleFromGateway);
    writeOneServer();
    ConfigIni ini = config();
    if (!softName.isNull())
        QVERIFY(ini.WriteString(kSms, QStringLiteral("SoftName"), softName));
    ScriptedGateway gw;
    // The reply sets A to 70 and leaves B and C, so only the title differs between rows.
    gw.answers = {{10, 70, -1, -1, fullTitleFromGateway}};
    ScriptedDialogs dialogs;
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh")), ini,
                          TheAppState(), dialogs, services(gw)),
             int(kLoginDone));
    QTEST(TheAppState().appTitle, "appTitle");
}

void LoginAttemptTest::abandonedAttemptChangesNothing()
{
    writeOneServer();
    ConfigIni ini = config();
    ScriptedGateway gw;
    gw.answers = {{kServerUnreachable}};
    ScriptedDialogs dialogs;
    bool closed = false;
    LoginServices s = services(gw);
    // The window is closed during the pause after the first call.
    s.wait = [&closed](int) { closed = true; };
    s.abandoned = [&closed] { return closed; };
    QCOMPARE(LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("abcdefgh")), ini,
                          TheAppState(), dialogs, s),
             int(kLoginNotDone));
    QCOMPARE(gw.calls, 1);
    QVERIFY(dialogs.warns.isEmpty());
    QCOMPARE(TheAppState().balance, 70);
    // No UserID is written and no warning is shown, so an abandoned attempt ends with nothing
    // stored and nothing said.
    QVERIFY(!ini.HasKey(kSysInfo, QStringLiteral("UserID")));
}

void LoginAttemptTest::busyEndsBeforeAnyMessage()
{
    writeOneServer();
    ConfigIni ini = config();
    ScriptedDialogs dialogs;
    // -1 is refused with the refusal message; 5 is accepted, but 1234 is weak, so the
    // weak-password message follows. Either way exactly one warning is shown.
    for (int answer : {-1, 5}) {
        ScriptedGateway gw;
        gw.answers = {{answer}};
        QStringList events;
        LoginServices s = services(gw);
        // Each change of the busy state is recorded with the number of warnings shown so far, so
        // busy0 followed by idle0 proves busy ends before the warning appears.
        s.busy = [&](bool busy) {
            events << (busy ? QStringLiteral("busy") : QStringLiteral("idle"))
                       + QString::number(dialogs.warns.size());
        };
        // The dialogs are shared by both rounds, so their warnings are cleared before each
        // attempt.
        dialogs.warns.clear();
        // -1: refused; 5 with a weak password: logged in with the weak-password message.
        LoginAttempt(input(QStringLiteral("alice"), QStringLiteral("1234")), ini, TheAppState(),
                     dialogs, s);
        QCOMPARE(dialogs.warns.size(), 1);
        QCOMPARE(events, (QStringList{QStringLiteral("busy0"), QStringLiteral("idle0")}));
    }
}

VELMORA_TEST(LoginAttemptTest)
#include "tst_LoginAttempt.moc"
