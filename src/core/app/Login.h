#pragma once

#include "core/base/ResponsiveCall.h"
#include "core/base/ConfigIni.h"
#include "core/gateway/GatewayClient.h"

#include <QString>
#include <QStringList>

#include <functional>

struct AppState;
class Dialogs;

// The login: what the login window shows when it opens, and one login attempt, kept apart from
// the widgets so that every rule can be run without a window.

// ---- Opening the login window -----------------------------------------------------------------

// What the login window puts into its controls, read from config.ini.
struct LoginWindowSettings {
    bool saveUserInfo = true;  // [SysInfo] SaveUserInfo is "Y"
    QString userId;            // [SysInfo] UserID
    // The saved password, unscrambled; empty when the box is not ticked, nothing is saved or the
    // saved value is damaged (a damaged value is ignored rather than keeping the window shut).
    QString password;
    QStringList serverLines;   // "服务器1", "服务器2", ... one per [Sms] Server item
    int selectedServer = -1;   // [Sms] index when it names a line, else -1 (nothing selected)

    // The values the window stores in AppState as it opens.
    int contactGroupId = 1;    // [Sms] EmpCatID
    int maxTimelyDays = 3;     // [Sms] maxTimelyDay
    QString dbFileName;        // [Sms] data
    QString vendorMessenger2;  // [Sms] QQ; empty hides the account-application link
};

LoginWindowSettings ReadLoginWindowSettings(const ConfigIni& config, const QString& passwordKey);
// Stores contactGroupId, maxTimelyDays, dbFileName and vendorMessenger2.
void ApplyLoginWindowSettings(const LoginWindowSettings& settings, AppState& state);

// ---- Pieces of an attempt ---------------------------------------------------------------------

// Reads the chosen server's item of every per-server key of [Sms] into state (host, port,
// number separator, batch size, server kind, the provisional message limits) and builds
// serverUrl. Fields are set one after the other as they are read, so the ones read before a
// bad item keep their new values. False, with nothing said, when serverIndex is negative, a list
// is shorter than the position, a SendCount, Type or CharCount item is no integer, a CharCount
// item holds fewer than two numbers or a LiChar item is empty.
bool ApplyServerSettings(const ConfigIni& config, int serverIndex, AppState& state);

// The server URL for a host, port and kind: "http://host:port" followed by the service path of
// the kind (none for the HTTP query API).
QString ServerUrlFor(const AppState& state);

// The message limits from the user-information outputs: A the longest message (0 means 70),
// B the single-message length, C the part length; lengths above A are cut to A, and a missing
// single or part length falls back to A or to the single length.
void ApplyMessageLimits(int A, int B, int C, AppState& state);

// Weak: all digits, or shorter than 8 GBK bytes.
bool IsWeakPassword(const QString& password);

// ---- One attempt ------------------------------------------------------------------------------

// What the user typed and chose.
struct LoginInput {
    QString userName;   // as typed
    QString password;   // as typed
    bool savePassword = false;
    int serverIndex = -1;
};

// What an attempt needs from its surroundings. Every member may be left empty; the defaults are
// the real ones.
struct LoginServices {
    // The user-information call; default: GatewayClient on a worker thread, the caller's events
    // kept running meanwhile. Branding fields that arrive are put into fields.
    using Query = std::function<int(const GatewayServer& server, const QString& code,
                                    const QString& user, const QString& password, int& A, int& B,
                                    int& C, UserInfoFields& fields)>;
    Query queryUserInfo;
    // The pause between retries; default: WaitResponsive.
    std::function<void(int ms)> wait;
    // True once the window has been closed during the attempt: the attempt then ends at once,
    // changes nothing more and shows nothing.
    StopCheck abandoned;
    // Called with true when the attempt starts working and with false when it ends, before any
    // message is shown (the window disables its button and shows the busy cursor).
    std::function<void(bool busy)> busy;
    // The longest a whole attempt waits for the gateway, retries included; 0 or less: the
    // default kLoginDeadlineMs. A gateway that takes connections but never answers then ends
    // with the network message after about a minute.
    int deadlineMs = 0;
};

// The results of an attempt.
enum LoginResult {
    kLoginNotDone = 0,   // the window stays open (or was closed during the attempt)
    kLoginDone = 1,      // logged in
    kLoginWeakPassword = 2,
};

// Pause before each retry of an unreachable server, and how many calls are made at most.
constexpr int kLoginRetryWaitMs = 1000;
constexpr int kLoginQueryAttempts = 3;
constexpr int kLoginDeadlineMs = 60000;

// One press of the login button: checks the input, reads the chosen server's settings, asks the
// gateway for the account (retrying twice when it cannot be reached), derives balance, limits
// and branding, stores the account and the window's settings, and warns about a weak password.
int LoginAttempt(const LoginInput& input, ConfigIni& config, AppState& state, Dialogs& dialogs,
                 const LoginServices& services = {});

// The user-information call on a worker thread (the default Query). Returns kServerUnreachable
// without results when abandoned answers true before the answer arrives.
int QueryUserInfoInBackground(const GatewayServer& server, const QString& code,
                              const QString& user, const QString& password, int& A, int& B,
                              int& C, UserInfoFields& fields, const StopCheck& abandoned = {});
