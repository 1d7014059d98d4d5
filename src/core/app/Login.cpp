/*
 * Reads the login window's settings from config.ini and runs one login attempt. LoginAttempt loads
 * the chosen server's settings into AppState, then queries the gateway for the user's information,
 * retrying within a deadline. It applies the message limits that come back, then writes the user
 * name, password and server index back to config.ini. A BusyScope keeps the busy indicator on
 * until a message or the end of the attempt. The gateway query runs on another thread over a
 * shared record, so the attempt can be abandoned without waiting for it.
 */
#include "core/app/Login.h"

#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/Dialogs.h"
#include "core/base/GbkText.h"
#include "core/base/SplitList.h"
#include "core/base/TrimControl.h"
#include "core/app/MainWindowRules.h"
#include "core/base/PasswordScramble.h"
#include "core/gateway/HttpClient.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {

const QString kSysInfo = QStringLiteral("SysInfo");
const QString kSms = QStringLiteral("Sms");
const QString kCaption = QStringLiteral("Velmora");

// Item i of a per-server key, split at its delimiter. False when the list is too short.
bool ServerItem(const ConfigIni& config, const QString& key, const QString& def, QChar delimiter,
                int i, QString* item)
{
    // The key's whole value is one list with an item per server; i picks this server's item.
    const QStringList items = SplitList(config.ReadString(kSms, key, def), delimiter);
    if (i < 0 || i >= items.size())
        return false;
    *item = items.at(i);
    return true;
}

// busy(true) now, busy(false) exactly once: before a message, or when the attempt ends.
class BusyScope {
public:
    // Holds a reference to the function, so that function must outlive the scope; LoginAttempt
    // passes services.busy, which does.
    explicit BusyScope(const std::function<void(bool)>& busy)
        : m_busy(busy)
    {
        if (m_busy)
            m_busy(true);
    }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Reports busy(false) at most once. The destructor calls end again after an early end, and
    // that second call does nothing.
    void end()
    {
        if (m_busy && !m_ended)
            m_busy(false);
        m_ended = true;
    }

private:
    const std::function<void(bool)>& m_busy;
    bool m_ended = false;
};

} // namespace

// ---- Opening the login window -----------------------------------------------------------------

LoginWindowSettings ReadLoginWindowSettings(const ConfigIni& config, const QString& passwordKey)
{
    // SaveUserInfo defaults to "Y". The saved password is unscrambled only while it is on and a
    // value is stored.
    LoginWindowSettings s;
    s.saveUserInfo = config.ReadString(kSysInfo, QStringLiteral("SaveUserInfo"),
                                       QStringLiteral("Y"))
        == QLatin1String("Y");
    s.userId = config.ReadString(kSysInfo, QStringLiteral("UserID"), QString());
    const QString saved = config.ReadString(kSysInfo, QStringLiteral("Password"), QString());

    const QStringList servers =
        SplitList(config.ReadString(kSms, QStringLiteral("Server"), QString()), QLatin1Char(';'));
    // One line per server, counted from 1: "Server=a;b" gives two lines numbered 1 and 2.
    for (int n = 1; n <= servers.size(); ++n)
        s.serverLines << QStringLiteral("服务器") + QString::number(n);

    if (s.saveUserInfo && !saved.isEmpty())
        s.password = UnscrambleSavedPassword(saved, passwordKey);

    // The stored index is 0-based and defaults to 1. An index out of range selects nothing (-1):
    // with a single server, the default 1 gives -1.
    const int index = config.ReadInteger(kSms, QStringLiteral("index"), 1);
    s.selectedServer = (index >= 0 && index < s.serverLines.size()) ? index : -1;

    s.contactGroupId = config.ReadInteger(kSms, QStringLiteral("EmpCatID"), 1);
    s.maxTimelyDays = config.ReadInteger(kSms, QStringLiteral("maxTimelyDay"), 3);
    s.dbFileName = config.ReadString(kSms, QStringLiteral("data"), QStringLiteral("Data.mdb"));
    s.vendorMessenger2 = config.ReadString(kSms, QStringLiteral("QQ"), QString());
    return s;
}

// Copies only these four values; the user name and password stay in the settings for the window to
// show.
void ApplyLoginWindowSettings(const LoginWindowSettings& settings, AppState& state)
{
    state.contactGroupId = settings.contactGroupId;
    state.maxTimelyDays = settings.maxTimelyDays;
    state.dbFileName = settings.dbFileName;
    state.vendorMessenger2 = settings.vendorMessenger2;
}

// ---- Pieces of an attempt ---------------------------------------------------------------------

bool ApplyServerSettings(const ConfigIni& config, int i, AppState& state)
{
    // Each key is a per-server list, and item i is this server's. The first missing or unreadable
    // item returns false, and the fields set before it stay changed in state.
    if (i < 0)
        return false;
    QString item;
    int value = 0;

    if (!ServerItem(config, QStringLiteral("Server"), DefaultServerHosts(), QLatin1Char(';'), i,
                    &item))
        return false;
    state.serverHost = item;

    if (!ServerItem(config, QStringLiteral("port"), QStringLiteral("8080;8080;8080"),
                    QLatin1Char(';'), i, &item))
        return false;
    state.serverPort = item;

    // Split at '|', so the default ";|;|;" gives ";" to each server; only the first character is
    // kept.
    if (!ServerItem(config, QStringLiteral("LiChar"), QStringLiteral(";|;|;"), QLatin1Char('|'),
                    i, &item)
        || item.isEmpty())
        return false;
    state.numberSeparator = item.at(0);

    if (!ServerItem(config, QStringLiteral("SendCount"), QStringLiteral("1000;100;100"),
                    QLatin1Char(';'), i, &item)
        || !ConfigIni::ParseInteger(item, &value))
        return false;
    state.batchSize = value;

    if (!ServerItem(config, QStringLiteral("Type"), QStringLiteral("4;3;3"), QLatin1Char(';'), i,
                    &item))
        return false;
    // An empty Type item means the HTTP query kind.
    if (item.isEmpty())
        value = kHttpQueryKind;
    else if (!ConfigIni::ParseInteger(item, &value))
        return false;
    state.serverKind = value;

    // Items are split at '|' and each holds "mobile;phs"; the default gives 70 and 58 per server.
    // Larger values are capped at 70 and 58.
    if (!ServerItem(config, QStringLiteral("CharCount"), QStringLiteral("70;58|70;58|70;58"),
                    QLatin1Char('|'), i, &item))
        return false;
    const QStringList counts = SplitList(item, QLatin1Char(';'));
    int mobile = 0;
    int phs = 0;
    if (counts.size() < 2 || !ConfigIni::ParseInteger(counts.at(0), &mobile)
        || !ConfigIni::ParseInteger(counts.at(1), &phs))
        return false;
    state.maxMessageChars = std::min(mobile, 70);
    state.maxPhsChars = std::min(phs, 58);

    state.serverUrl = ServerUrlFor(state);
    return true;
}

QString ServerUrlFor(const AppState& state)
{
    QString url = QStringLiteral("http://") + state.serverHost + QLatin1Char(':')
        + state.serverPort;
    switch (state.serverKind) {
    case kBusinessServiceKind:
        return url + state.businessServicePath;
    case kHttpQueryKind:
        return url;
    case kSoaProxyServiceKind:
        return url + QStringLiteral("/service/SOAProxyService");
    default:
        return url + state.smsServicePath;
    }
}

// Zero or negative B and C keep the earlier values in state, and the results are then capped at A.
// Example: A=0, B=0, C=0 with both fields at zero gives 70, 70 and 70. A=70, B=67, C=0 with
// partChars at zero gives single 67 and part 67.
void ApplyMessageLimits(int A, int B, int C, AppState& state)
{
    if (A == 0)
        A = 70;
    if (A > 0)
        state.maxMessageChars = A;
    if (B > 0)
        state.singleMessageChars = B;
    if (C > 0)
        state.partChars = C;
    if (state.singleMessageChars > A)
        state.singleMessageChars = A;
    if (state.partChars > A)
        state.partChars = A;
    if (state.singleMessageChars == 0)
        state.singleMessageChars = A;
    if (state.partChars == 0)
        state.partChars = state.singleMessageChars;
}

// Length is measured by GbkLength. Since IsAllDigits accepts blank text, an empty password counts
// as weak.
bool IsWeakPassword(const QString& password)
{
    return IsAllDigits(password) || GbkLength(password) < 8;
}

// ---- One attempt ------------------------------------------------------------------------------

int QueryUserInfoInBackground(const GatewayServer& server, const QString& code,
                              const QString& user, const QString& password, int& A, int& B,
                              int& C, UserInfoFields& fields, const StopCheck& abandoned)
{
    // Everything the worker touches is its own: when the window is closed before the answer
    // arrives, the call finishes later into this record and nobody reads it.
    struct Job {
        GatewayServer server;
        QString code;
        QString user;
        QString password;
        int A = 0;
        int B = 0;
        int C = 0;
        UserInfoFields fields;
        int result = kServerUnreachable;
    };
    // The inputs are copied into the record, and the worker's lambda holds its own shared_ptr, so
    // the record lives until the worker ends even when this function has returned.
    auto job = std::make_shared<Job>(Job{server, code, user, password, A, B, C, {},
                                         kServerUnreachable});
    const bool finished = RunOffThread(
        [job] {
            job->result = GatewayClient(job->server)
                              .QueryUserInfo(job->code, job->user, job->password, job->A, job->B,
                                             job->C, job->fields);
        },
        abandoned);
    // When the stop check ends the wait first, the caller's A, B, C and fields are left untouched.
    if (!finished)
        return kServerUnreachable;
    A = job->A;
    B = job->B;
    C = job->C;
    fields = job->fields;
    return job->result;
}

// Returns kLoginNotDone for empty input, bad server settings, an abandoned attempt or a refused
// account. Returns kLoginWeakPassword when the login succeeded but the password is weak, and
// kLoginDone otherwise.
int LoginAttempt(const LoginInput& input, ConfigIni& config, AppState& state, Dialogs& dialogs,
                 const LoginServices& services)
{
    // Checked before the busy indicator starts, so this message shows with the indicator off.
    if (TrimControl(input.userName).isEmpty() || TrimControl(input.password).isEmpty()) {
        dialogs.ShowWarn(QStringLiteral("用户名或者密码不能为空!"), false, kCaption);
        return kLoginNotDone;
    }

    BusyScope busy(services.busy);
    const StopCheck& abandoned = services.abandoned;
    // Without an abandon check the attempt is never abandoned.
    auto gone = [&abandoned] { return abandoned && abandoned(); };

    state.appTitle = TrimControl(
        config.ReadString(kSms, QStringLiteral("SoftName"), LoadBranding(kProductTitle)));
    state.updaterExe =
        TrimControl(config.ReadString(kSms, QStringLiteral("UpdateFile"),
                                      QStringLiteral("Update.exe")));

    // Every attempt rereads the chosen server's settings, so another server can be tried after
    // a failure. Bad settings end the attempt without a word.
    if (!ApplyServerSettings(config, input.serverIndex, state))
        return kLoginNotDone;

    // The whole attempt, retries included, waits at most the deadline: each call may take the
    // full time limit of a request, and three of them would keep the user waiting three minutes.
    QElapsedTimer clock;
    clock.start();
    // A deadline of zero or less from the services means the default deadline.
    const qint64 deadline = services.deadlineMs > 0 ? services.deadlineMs : kLoginDeadlineMs;
    auto late = [&clock, deadline] { return clock.elapsed() >= deadline; };
    // The query lambda captures these locals by reference; it is only valid within this call.
    const StopCheck stopWaiting = [&gone, &late] { return gone() || late(); };
    // An injected query in the services replaces the background gateway call.
    const LoginServices::Query query = services.queryUserInfo
        ? services.queryUserInfo
        : LoginServices::Query([&stopWaiting](const GatewayServer& server, const QString& code,
                                              const QString& user, const QString& password, int& A,
                                              int& B, int& C, UserInfoFields& fields) {
              return QueryUserInfoInBackground(server, code, user, password, A, B, C, fields,
                                               stopWaiting);
          });
    const GatewayServer server{state.serverUrl, state.serverKind, config};

    // The typed user name serves as enterprise code and user name. The outputs keep what an
    // earlier call put into them.
    int A = 0;
    int B = 0;
    int C = 0;
    // The returned fields reach state only when the attempt was not abandoned meanwhile.
    auto call = [&] {
        UserInfoFields fields;
        const int r = query(server, input.userName, input.userName, input.password, A, B, C,
                            fields);
        if (!gone())
            fields.ApplyTo(state);
        return r;
    };
    int r = call();
    // Only an unreachable server is retried, up to kLoginQueryAttempts calls in all; a refusal is
    // final at once.
    for (int n = 1; r == kServerUnreachable && n < kLoginQueryAttempts && !gone() && !late(); ++n) {
        if (services.wait)
            services.wait(kLoginRetryWaitMs);
        else
            WaitResponsive(kLoginRetryWaitMs, abandoned);
        if (gone() || late())
            break;
        r = call();
    }
    if (gone())
        return kLoginNotDone;

    // The result is stored as the balance even when it is a negative error code.
    state.balance = r;
    ApplyMessageLimits(A, B, C, state);

    // A refused or unreachable account ends here, except for the demonstration user name.
    // The demonstration password alone does not open the door: with it, any user name would
    // get past a refused validation.
    if (r < 0 && input.userName != DemoUserName()) {
        // Ended before the message, so the indicator is off while the message is shown.
        busy.end();
        dialogs.ShowWarn(r == kServerUnreachable
                             ? NetworkFailureText()
                             : QStringLiteral("用户名及密码验证失败!"),
                         false, kCaption);
        return kLoginNotDone;
    }

    // A reseller's installation says SoftName=OEM and takes its title from the gateway.
    if (state.appTitle == QLatin1String("OEM"))
        state.appTitle = state.fullTitle;

    // The state keeps the trimmed names, but config.ini receives the user name as typed.
    state.userId = TrimControl(input.userName);
    state.enterpriseCode = state.userId;
    state.password = TrimControl(input.password);

    // A settings file that cannot be written costs only the remembered values, not the login.
    config.WriteString(kSysInfo, QStringLiteral("UserID"), input.userName);
    // When scrambling throws, scrambled stays empty and an empty password is written, while
    // SaveUserInfo is still "Y".
    if (input.savePassword) {
        QString scrambled;
        try {
            scrambled = ScramblePassword(input.password, state.passwordKey);
        } catch (const ScrambleError&) {
            // A password ending in a zero character cannot be kept; it is simply not saved.
        }
        config.WriteString(kSysInfo, QStringLiteral("SaveUserInfo"), QStringLiteral("Y"));
        config.WriteString(kSysInfo, QStringLiteral("Password"), scrambled);
    } else {
        config.WriteString(kSysInfo, QStringLiteral("SaveUserInfo"), QStringLiteral("N"));
        config.WriteString(kSysInfo, QStringLiteral("Password"), QString());
    }
    // Written only after a successful login, so the next window opens on the server that worked.
    config.WriteInteger(kSms, QStringLiteral("index"), input.serverIndex);

    // The user is already logged in here: state and config.ini are updated, and only the result
    // code tells the caller about the weak password.
    if (IsWeakPassword(state.password) && input.userName != DemoUserName()) {
        busy.end();
        dialogs.ShowWarn(
            QStringLiteral("密码不能太简单，不能为纯数字而密码长度要大于等8位!请及时修改你的密码!"),
            false, kCaption);
        return kLoginWeakPassword;
    }
    return kLoginDone;
}
