/*
 * Builds the addresses of the gateway's HTTP query API, reads its integer and user-information
 * answers, and runs each operation as one GET. Values are percent-encoded through a compile-time
 * table of plain bytes: text goes as GBK, or as its ASCII bytes when no character needs more, and
 * message content goes as UTF-8. Every operation passes through FetchVia, which makes a fresh
 * HttpClient with the current proxy settings; IntegerAnswer or ParseUserInfoAnswer then turns the
 * body into the result. A send can be split in two: PrepareSend captures the address, proxy and
 * ConfigIni write count, and the static Send reads the proxy again only if that count moved.
 */
#include "core/gateway/HttpQueryClient.h"

#include "core/base/AppState.h"
#include "core/base/GbkText.h"
#include "core/base/SplitList.h"
#include "core/gateway/HttpClient.h"
#include "core/gateway/ProxySettings.h"

#include <limits>

// ---- Encodings -------------------------------------------------------------------------------

namespace {

// Bytes that travel unescaped: ASCII letters, digits and @ * . _ - $ ! ' ( ).
struct PlainBytes {
    // Indexed by the unsigned byte value and zero-initialised, so every byte not set below, the
    // space included, is escaped.
    bool plain[256] = {};
    // A constexpr constructor lets kPlain be built at compile time, with no start-up cost and no
    // order-of-initialisation question.
    constexpr PlainBytes()
    {
        for (int c = 'A'; c <= 'Z'; ++c)
            plain[c] = true;
        for (int c = 'a'; c <= 'z'; ++c)
            plain[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            plain[c] = true;
        for (unsigned char c : {'@', '*', '.', '_', '-', '$', '!', '\'', '(', ')'})
            plain[c] = true;
    }
};
constexpr PlainBytes kPlain;

} // namespace

QByteArray QueryEncode(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    // Sized for the worst case of three characters per byte and cut back afterwards; "a b&" writes
    // "a+b%26", 6 of the 12 reserved.
    QByteArray out(bytes.size() * 3, Qt::Uninitialized);
    char* d = out.data();
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (kPlain.plain[c]) {
            *d++ = char(c);
        } else if (c == ' ') {
            *d++ = '+';
        } else {
            *d++ = '%';
            *d++ = hex[c >> 4];
            *d++ = hex[c & 0x0F];
        }
    }
    out.truncate(d - out.constData());
    return out;
}

QByteArray QueryEncode(const QString& text)
{
    // Numbers, user names and passwords are nearly always ASCII, which GBK leaves as it is;
    // skipping the encoder there keeps a send of a thousand numbers cheap.
    for (QChar c : text) {
        // One code unit at or above 0x80 sends the whole text through GBK; otherwise toLatin1
        // gives the same bytes GBK would.
        if (c.unicode() >= 0x80)
            return QueryEncode(GbkBytes(text));
    }
    return QueryEncode(text.toLatin1());
}

QByteArray Utf8QueryEncode(const QString& text)
{
    return QueryEncode(text.toUtf8());
}

// ---- Answers ---------------------------------------------------------------------------------

namespace {

template <typename Text>
bool ParseInteger(const Text& text, int* value)
{
    // Text is QByteArray or the Units adapter below; both compare against char literals the same
    // way.
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == '-' || text.at(i) == '+')) {
        negative = text.at(i) == '-';
        ++i;
    }
    // An empty text, one of blanks only, or a lone sign is unreadable.
    if (i >= n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const auto c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // The bound INT_MAX + 1 is the size of INT_MIN and keeps v from overflowing on long digit
        // runs: "-2147483648" passes and fits once negated, while "2147483648" passes here and is
        // refused below.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    // A null value just tests whether the answer is readable.
    if (value)
        *value = int(v);
    return true;
}

} // namespace

bool ParseIntegerAnswer(const QByteArray& answer, int* value)
{
    return ParseInteger(answer, value);
}

bool ParseIntegerAnswer(const QString& answer, int* value)
{
    // Compare code units; a non-Latin character simply is no digit.
    struct Units {
        // Holds a reference, so the adapter must not outlive the call below.
        const QString& s;
        qsizetype size() const { return s.size(); }
        // Code units above Latin fail the '0' to '9' test and make the answer unreadable.
        char16_t at(qsizetype i) const { return s.at(i).unicode(); }
    };
    return ParseInteger(Units{answer}, value);
}

void UserInfoFields::ApplyTo(AppState& state) const
{
    // Only the fields that arrived overwrite the record.
    if (fullTitle)
        state.fullTitle = *fullTitle;
    if (vendorPhone1)
        state.vendorPhone1 = *vendorPhone1;
    if (vendorPhone2)
        state.vendorPhone2 = *vendorPhone2;
    if (vendorMessenger1)
        state.vendorMessenger1 = *vendorMessenger1;
    if (rechargeLinkFlag)
        state.rechargeLinkFlag = *rechargeLinkFlag;
    if (rechargeUrl)
        state.rechargeUrl = *rechargeUrl;
    if (defaultSign)
        state.defaultSign = *defaultSign;
}

int ParseUserInfoAnswer(const QString& answer, int& mobileLimit, int& singleChars, int& partChars,
                        UserInfoFields& fields)
{
    // The same code UserInfo returns when the request fails, so callers cannot tell the two apart.
    constexpr int kUnreadable = -99999;
    mobileLimit = 0;
    int result = -1;

    const QStringList f = SplitList(answer, QLatin1Char(';'));
    const qsizetype n = f.size();
    // An answer that splits into nothing gives -1.
    if (n == 0)
        return result;

    int v = 0;
    if (!ParseIntegerAnswer(f.at(0), &v))
        return kUnreadable;
    // A refusal code does not pass through: the login tells only "refused" (-1) from
    // "unreachable" (-99999).
    if (v >= 0)
        result = v;

    // For "5;100;T;p1;p2;m" (six fields): result 5, mobileLimit 100, and four text fields;
    // singleChars and partChars keep the caller's values.
    if (n >= 6) {
        if (!ParseIntegerAnswer(f.at(1), &v))
            return kUnreadable;
        mobileLimit = v;
        fields.fullTitle = f.at(2);
        fields.vendorPhone1 = f.at(3);
        fields.vendorPhone2 = f.at(4);
        fields.vendorMessenger1 = f.at(5);
    }
    if (n >= 8) {
        if (!ParseIntegerAnswer(f.at(6), &v))
            return kUnreadable;
        fields.rechargeLinkFlag = v;
        fields.rechargeUrl = f.at(7);
    }
    if (n >= 9) {
        if (!ParseIntegerAnswer(f.at(8), &v))
            return kUnreadable;
        // Field 8 sets both lengths, and field 10, when present, overrides partChars alone.
        singleChars = v;
        partChars = v;
    }
    if (n >= 10)
        fields.defaultSign = f.at(9);
    if (n >= 11) {
        if (!ParseIntegerAnswer(f.at(10), &v))
            return kUnreadable;
        partChars = v;
    }
    return result;
}

// ---- Request addresses -----------------------------------------------------------------------

QByteArray BalanceUrl(const QString& base, const QString& user, const QString& password)
{
    // base goes in unescaped; only the parameter values are encoded.
    return base.toUtf8() + "/acountinfo.do?UserName=" + QueryEncode(user)
        + "&Password=" + QueryEncode(password);
}

QByteArray UserInfoUrl(const QString& base, const QString& user, const QString& password)
{
    return base.toUtf8() + "/getuserinfo.do?UserName=" + QueryEncode(user)
        + "&Password=" + QueryEncode(password);
}

QByteArray ChangePasswordUrl(const QString& base, const QString& user, const QString& oldPassword,
                             const QString& newPassword)
{
    return base.toUtf8() + "/mpassword.do?UserName=" + QueryEncode(user)
        + "&Password=" + QueryEncode(oldPassword) + "&NewPassword=" + QueryEncode(newPassword);
}

QByteArray ChangeSignUrl(const QString& base, const QString& user, const QString& password,
                         const QString& sign)
{
    return base.toUtf8() + "/msign.do?UserName=" + QueryEncode(user)
        + "&Password=" + QueryEncode(password) + "&Sign=" + QueryEncode(sign);
}

QByteArray SendUrl(const QString& base, const QString& user, const QString& password,
                   const QString& numbers, const QString& content, const QString& time)
{
    QByteArray mobiles = QueryEncode(numbers);
    // A line feed encodes to "%0A", which is removed, so line breaks in the number list do not
    // reach the server.
    mobiles.replace("%0A", "");
    // Only the content is UTF-8, matching the charset SendRequestHeader names.
    return base.toUtf8() + "/msgsend.do?UserName=" + QueryEncode(user)
        + "&Password=" + QueryEncode(password) + "&Mobiles=" + mobiles
        + "&Content=" + Utf8QueryEncode(content) + "&SetTime=" + QueryEncode(time);
}

QByteArray SendRequestHeader()
{
    return QByteArrayLiteral("Content-Type: text/html; charset=UTF8");
}

// ---- The client ------------------------------------------------------------------------------

HttpQueryClient::HttpQueryClient(ConfigIni config)
    : m_config(std::move(config))
{
}

HttpQueryClient::HttpQueryClient()
    : m_config(AppConfig())
{
}

namespace {

bool FetchVia(const ProxySettings& proxy, const QByteArray& url, QByteArray* body,
              const QByteArray& header)
{
    // A client per request, so nothing is shared between threads; ApplyProxy sets a proxy only
    // when the settings enable it.
    HttpClient client;
    ApplyProxy(client, proxy);
    if (!header.isEmpty())
        client.AddHeader(header);
    return client.Get(url, body);
}

// The integer answer of a request; kTransportFailure when the exchange failed, unreadable when
// the answer is no integer.
int IntegerAnswer(bool fetched, const QByteArray& body, int unreadable)
{
    // A failed exchange is checked first, so an empty body from a lost request is never parsed as
    // an answer.
    int v = -1;
    // A lost request or answer is no refusal by the gateway: -1 would read as a wrong password.
    if (!fetched)
        return kTransportFailure;
    if (!ParseIntegerAnswer(body, &v))
        return unreadable;
    return v;
}

} // namespace

bool HttpQueryClient::Fetch(const QByteArray& url, QByteArray* body, const QByteArray& header) const
{
    // CurrentProxySettings reads config.ini again only after a write by this program or a change
    // of the file's size or time.
    return FetchVia(CurrentProxySettings(m_config), url, body, header);
}

int HttpQueryClient::FetchInteger(const QByteArray& url, const QByteArray& header,
                                  int unreadable) const
{
    QByteArray body;
    const bool fetched = Fetch(url, &body, header);
    return IntegerAnswer(fetched, body, unreadable);
}

int HttpQueryClient::Balance(const QString& base, const QString& user,
                             const QString& password) const
{
    // A lost exchange gives kTransportFailure and an unreadable answer -1.
    return FetchInteger(BalanceUrl(base, user, password));
}

int HttpQueryClient::UserInfo(const QString& base, const QString& user, const QString& password,
                              int& mobileLimit, int& singleChars, int& partChars,
                              UserInfoFields& fields) const
{
    mobileLimit = 0;
    QByteArray body;
    if (!Fetch(UserInfoUrl(base, user, password), &body))
        return -99999;
    // The body is decoded as UTF-8 before it is split into fields.
    return ParseUserInfoAnswer(QString::fromUtf8(body), mobileLimit, singleChars, partChars,
                               fields);
}

int HttpQueryClient::ChangePassword(const QString& base, const QString& user,
                                    const QString& oldPassword, const QString& newPassword) const
{
    // An unreadable answer judged no password (see GatewayClient::ChangePassword).
    return FetchInteger(ChangePasswordUrl(base, user, oldPassword, newPassword), QByteArray(),
                        kTransportFailure);
}

int HttpQueryClient::ChangeSign(const QString& base, const QString& user, const QString& password,
                                const QString& sign) const
{
    return FetchInteger(ChangeSignUrl(base, user, password, sign));
}

int HttpQueryClient::Send(const QString& base, const QString& user, const QString& password,
                          const QString& numbers, const QString& content,
                          const QString& time) const
{
    // Prepared and sent at once, on the calling thread.
    return Send(PrepareSend(base, user, password, numbers, content, time));
}

HttpSendRequest HttpQueryClient::PrepareSend(const QString& base, const QString& user,
                                             const QString& password, const QString& numbers,
                                             const QString& content, const QString& time) const
{
    // The count is taken before the proxy is read: a write in between makes the counts differ, so
    // Send reads the file again rather than trust settings that may predate it.
    const quint64 writes = ConfigIni::WriteCount();
    return {SendUrl(base, user, password, numbers, content, time), m_config,
            CurrentProxySettings(m_config), writes};
}

int HttpQueryClient::Send(const HttpSendRequest& request)
{
    // With the count unchanged, the captured proxy is used without looking at the file, even if it
    // was edited from outside meanwhile.
    const ProxySettings proxy = ConfigIni::WriteCount() == request.configWrites
        ? request.proxy
        : CurrentProxySettings(request.config);
    QByteArray body;
    const bool fetched = FetchVia(proxy, request.url, &body, SendRequestHeader());
    // A readable answer is returned as it stands, an id above 0 or the gateway's refusal code.
    return IntegerAnswer(fetched, body, -1);
}
