#pragma once

#include "core/base/ConfigIni.h"
#include "core/gateway/ProxySettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct AppState;

// ---- Encodings of the query strings ----------------------------------------------------------

// Every byte stays as it is when it is an ASCII letter, a digit, '@' or one of * . _ - $ ! ' ( );
// a space becomes '+'; every other byte becomes '%' and two upper-case hexadecimal digits.
QByteArray QueryEncode(const QByteArray& bytes);
// QueryEncode of the GBK bytes of a text.
QByteArray QueryEncode(const QString& text);
// QueryEncode of the UTF-8 bytes of a text (the message content of a send).
QByteArray Utf8QueryEncode(const QString& text);

// ---- Answers ---------------------------------------------------------------------------------

// An answer read as a decimal integer: optional leading spaces, an optional sign, digits and
// nothing after them. A trailing line break makes the answer unreadable, as does a value that
// does not fit 32 bits.
bool ParseIntegerAnswer(const QByteArray& answer, int* value);
bool ParseIntegerAnswer(const QString& answer, int* value);

// The branding and account fields a user-information answer may carry. Each group is present
// only when the answer held all of its fields.
struct UserInfoFields {
    std::optional<QString> fullTitle;        // field 2 (with 3 to 5)
    std::optional<QString> vendorPhone1;     // field 3
    std::optional<QString> vendorPhone2;     // field 4
    std::optional<QString> vendorMessenger1; // field 5
    std::optional<int> rechargeLinkFlag;     // field 6 (with 7)
    std::optional<QString> rechargeUrl;      // field 7, still scrambled
    std::optional<QString> defaultSign;      // field 9

    // Writes the fields that arrived into the record; the others keep their values.
    void ApplyTo(AppState& state) const;
};

// Reads a user-information answer (';'-separated, split by SplitList): sets mobileLimit to 0,
// then takes field 0 as the result when it is 0 or more (else the result is -1) and the field
// groups that are complete: 1-5 with at least 6 fields, 6-7 with 8, 8 with 9, 9 with 10, 10 with
// 11. Field 1 goes to mobileLimit, field 8 to singleChars and partChars, field 10 to partChars.
// A field 0, 1, 6, 8 or 10 that is no integer makes the result -99999; what was taken before it
// stays taken. The same layout arrives over the query API and over SOAP.
int ParseUserInfoAnswer(const QString& answer, int& mobileLimit, int& singleChars, int& partChars,
                        UserInfoFields& fields);

// ---- Request addresses -----------------------------------------------------------------------
// base is the server's base URL ("http://host:port", no trailing '/'). User names, passwords and
// the signature are percent-encoded like every other value, so '&', '#', '%', '+' or a space in
// them cannot change the request; a server decodes them to the very same text.

QByteArray BalanceUrl(const QString& base, const QString& user, const QString& password);
QByteArray UserInfoUrl(const QString& base, const QString& user, const QString& password);
QByteArray ChangePasswordUrl(const QString& base, const QString& user, const QString& oldPassword,
                             const QString& newPassword);
QByteArray ChangeSignUrl(const QString& base, const QString& user, const QString& password,
                         const QString& sign);
// numbers: QueryEncode with every encoded line feed removed; content: Utf8QueryEncode; time:
// QueryEncode, empty for an immediate send.
QByteArray SendUrl(const QString& base, const QString& user, const QString& password,
                   const QString& numbers, const QString& content, const QString& time);
// The one header a send request carries (it has no body).
QByteArray SendRequestHeader();

// ---- The client ------------------------------------------------------------------------------

// A msgsend.do request built ahead of its sending: its address, and the proxy settings as
// config.ini held them then. Sending it reads config.ini again only when this program wrote the
// file since (the proxy window), so a change made there still applies to the very next request.
struct HttpSendRequest {
    QByteArray url;
    ConfigIni config;
    ProxySettings proxy;
    quint64 configWrites = 0;
};

// The five account and send operations of the HTTP query API (ServerKind 3). Each operation is
// one GET on its own HTTP client with the proxy settings of config.ini applied; nothing carries
// over between operations, so one HttpQueryClient may be used from any thread. No error leaves
// an operation: every failure (connection, time limit, HTTP status, unreadable answer) gives the
// operation's failure result.
class HttpQueryClient {
public:
    // config: the settings file the proxy keys are read from on every request.
    explicit HttpQueryClient(ConfigIni config);
    HttpQueryClient();  // config.ini of AppState::appDir

    // acountinfo.do: the balance; -1 on failure.
    int Balance(const QString& base, const QString& user, const QString& password) const;
    // getuserinfo.do: see ParseUserInfoAnswer; -99999 on failure.
    int UserInfo(const QString& base, const QString& user, const QString& password,
                 int& mobileLimit, int& singleChars, int& partChars,
                 UserInfoFields& fields) const;
    // mpassword.do: 1 on success; -1 on failure.
    int ChangePassword(const QString& base, const QString& user, const QString& oldPassword,
                       const QString& newPassword) const;
    // msign.do: 1 on success; -1 on failure.
    int ChangeSign(const QString& base, const QString& user, const QString& password,
                   const QString& sign) const;
    // msgsend.do: the gateway's id of the request (above 0) or its refusal code; -1 on failure.
    int Send(const QString& base, const QString& user, const QString& password,
             const QString& numbers, const QString& content, const QString& time) const;
    // The request of Send, built now; Send(request) makes it, on any thread.
    HttpSendRequest PrepareSend(const QString& base, const QString& user,
                                const QString& password, const QString& numbers,
                                const QString& content, const QString& time) const;
    static int Send(const HttpSendRequest& request);

private:
    bool Fetch(const QByteArray& url, QByteArray* body, const QByteArray& header = {}) const;
    // The integer answer of url; kTransportFailure when the exchange failed, unreadable when the
    // answer is no integer.
    int FetchInteger(const QByteArray& url, const QByteArray& header = {},
                     int unreadable = -1) const;

    ConfigIni m_config;
};
