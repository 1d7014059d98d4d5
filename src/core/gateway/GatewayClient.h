#pragma once

#include "core/base/ConfigIni.h"
#include "core/gateway/HttpQueryClient.h"

#include <QString>

#include <functional>
#include <optional>

// The gateway protocol of a server: 1 BusinessService SOAP, 2 ISmsServicePortType SOAP, 3 HTTP
// query API, 4 SOAProxyServicePortType SOAP. Any other value is served as 1.
enum ServerKind {
    kBusinessServiceKind = 1,
    kSmsServiceKind = 2,
    kHttpQueryKind = 3,
    kSoaProxyServiceKind = 4,
};

// The server a gateway call goes to: its base URL (or SOAP endpoint), its kind, and the
// settings file the proxy keys come from.
struct GatewayServer {
    QString url;
    int kind = 0;
    ConfigIni config;

    // serverUrl and serverKind of AppState and config.ini of its appDir, read now. Take it on
    // the user-interface thread and hand the copy to a worker thread.
    static GatewayServer Current();
};

// A send whose request is built: making it is the exchange and the reading of its answer. A
// send run builds its next requests while the earlier ones are on their way, so that little but
// the exchange lies between two requests. Built on one thread, it may be made on another.
class PreparedSend {
public:
    PreparedSend() = default;
    explicit PreparedSend(std::function<int()> make)
        : m_make(std::move(make))
    {
    }
    // The result, as SendNow or SendTimed give it; 0 for a send never prepared.
    int Make() const { return m_make ? m_make() : 0; }

private:
    std::function<int()> m_make;
};

// Result of QueryUserInfo when the server could not be reached (the login retries on it).
constexpr int kServerUnreachable = -99999;

// The one door to the SMS gateway of the logged-in server. Every operation takes the enterprise
// code, the user name and the password first (only ServerKind 2 uses the code), routes the call
// to the protocol of the server's kind, and returns an integer: 1 or more is success (or the
// gateway's id of a send), 0 or less a failure. No error leaves an operation; a refused
// connection, a time limit, a SOAP fault or an unreadable answer become the operation's start
// value (0 for the sends and changes, -1 for the two queries, -99999 for the user information);
// a call that got no answer, or an HTTP error instead of one, gives kTransportFailure (the user
// information: -99999).
//
// Each call makes its own HTTP or SOAP client and releases it, so nothing is shared between
// calls. A GatewayClient made with a GatewayServer may be used on any thread; a default-made
// one reads AppState at every call and belongs to the user-interface thread.
class GatewayClient {
public:
    GatewayClient() = default;
    explicit GatewayClient(GatewayServer server);

    // numbers as the send window joins them; content as typed.
    int SendNow(const QString& code, const QString& user, const QString& password,
                const QString& numbers, const QString& content) const;
    // sendTime as "yyyy-mm-dd hh:nn:ss".
    int SendTimed(const QString& code, const QString& user, const QString& password,
                  const QString& sendTime, const QString& numbers, const QString& content) const;
    // SendTimed with sendTime, SendNow without, built now and made later. The query API's
    // address is built here; the SOAP kinds build their envelope when the send is made.
    PreparedSend PrepareSend(const QString& code, const QString& user, const QString& password,
                             const QString& numbers, const QString& content,
                             const std::optional<QString>& sendTime) const;
    // password is the old one; 1 means changed. A lost exchange, and an answer that is no
    // readable result, give kTransportFailure: only the gateway's own codes mean a refusal.
    int ChangePassword(const QString& code, const QString& user, const QString& password,
                       const QString& newPassword) const;
    // sign already wrapped in "【" and "】" by the caller; 1 means changed. Kinds 1 and 2 cannot
    // change a signature: 0 without a call.
    int ChangeSign(const QString& code, const QString& user, const QString& password,
                   const QString& sign) const;
    // The balance, or -1 / a negative code.
    int QueryBalance(const QString& code, const QString& user, const QString& password) const;
    // The balance, or -1 / a negative code on refusal, or -99999 when the server could not be
    // reached. mobileLimit is set to 0 first; singleChars and partChars keep the caller's values
    // unless the answer carries them. The branding fields that arrive are put into fields.
    int QueryUserInfo(const QString& code, const QString& user, const QString& password,
                      int& mobileLimit, int& singleChars, int& partChars,
                      UserInfoFields& fields) const;
    // As above, with the branding fields written into AppState (user-interface thread only).
    int QueryUserInfo(const QString& code, const QString& user, const QString& password,
                      int& mobileLimit, int& singleChars, int& partChars) const;

private:
    GatewayServer server() const;

    std::optional<GatewayServer> m_server;
};

// The send time of a timed send as BusinessService wants it: the date-time "yyyy-mm-dd
// hh:nn:ss" (seconds or the whole time may be missing) rewritten as "yyyymmddhhmmss". False when
// the text is no valid date-time.
bool BusinessServiceTime(const QString& sendTime, QString* out);

// The balance in a BusinessService user-information answer: the text between the first
// "<remainFee>" and the first "</remainFee>".
enum class RemainFee { Absent, Found, Unreadable };
RemainFee ParseRemainFee(const QString& answer, int* balance);
