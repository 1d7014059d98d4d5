/*
 * Routes each gateway operation to the client of the server's protocol kind and turns every
 * outcome into one integer. Each public method resolves the server through server(), picks a
 * branch with EffectiveKind, and runs the call inside Guarded, which maps thrown errors onto that
 * method's failure values. Sends are split into building and making: PrepareSend returns a
 * PreparedSend whose stored function does the exchange, and SendNow and SendTimed make it at once.
 * BusinessService answers user information as text, so its balance is read afterwards through
 * TakeRemainFee and ParseRemainFee.
 */
#include "core/gateway/GatewayClient.h"

#include "core/base/AppState.h"
#include "core/base/TrimControl.h"
#include "core/gateway/HttpClient.h"
#include "core/gateway/SoapClient.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <exception>

namespace {

// Values marked for trimming lose their blanks (characters up to and including space).
inline QString T(const QString& s)
{
    return TrimControl(s);
}

// ServerKind 2 answers numbers as text.
int TextToInteger(const QString& text)
{
    int v = 0;
    // An answer that ParseIntegerAnswer rejects is thrown as SoapError, so inside Guarded it lands
    // on the unreadable value, or on the failure value when none is given.
    if (!ParseIntegerAnswer(text, &v))
        throw SoapError("the answer is no integer");
    return v;
}

// Runs one gateway call; whatever goes wrong in it leaves the result at its start value, except a
// call that got no answer at all, which gives transportFailure, and one whose answer could not be
// read (no envelope, no integer), which gives unreadable.
template <typename Call>
void Guarded(int& result, int failure, Call&& call, int transportFailure = kTransportFailure,
             std::optional<int> unreadable = std::nullopt)
{
    try {
        // The transport error and the SOAP fault are caught ahead of SoapError, and anything else,
        // standard or not, becomes the failure value. Every handler assigns, so a value the call
        // wrote before throwing is overwritten.
        call();
    } catch (const SoapTransportError&) {
        result = transportFailure;
    } catch (const SoapFault&) {
        result = failure;
    } catch (const SoapError&) {
        result = unreadable.value_or(failure);
    } catch (const std::exception&) {
        result = failure;
    } catch (...) {
        result = failure;
    }
}

// The routing of the facade: kinds other than 2, 3 and 4 are served as BusinessService.
int EffectiveKind(int kind)
{
    // For example, kind 0 or 5 becomes 1, while 3 stays 3.
    return (kind == kSmsServiceKind || kind == kHttpQueryKind || kind == kSoaProxyServiceKind)
        ? kind
        : kBusinessServiceKind;
}

// Applies the balance of a BusinessService answer to the result; text between the tags that is
// no integer is a failed query (-1), it does not escape as an error.
void TakeRemainFee(const QString& answer, int& result)
{
    int balance = 0;
    // Absent leaves result as the caller started it, so both queries keep their -1 when the answer
    // carries no balance tags.
    switch (ParseRemainFee(answer, &balance)) {
    case RemainFee::Found:
        result = balance;
        break;
    case RemainFee::Unreadable:
        result = -1;
        break;
    case RemainFee::Absent:
        break;
    }
}

} // namespace

GatewayServer GatewayServer::Current()
{
    const AppState& state = TheAppState();
    return {state.serverUrl, state.serverKind, AppConfig()};
}

GatewayClient::GatewayClient(GatewayServer server)
    : m_server(std::move(server))
{
}

GatewayServer GatewayClient::server() const
{
    // A server given at construction is copied on each call; without one, AppState is read anew,
    // so a change of server takes effect at the next call.
    GatewayServer s = m_server ? *m_server : GatewayServer::Current();
    // Trimmed on every call, so a stored URL with surrounding blanks reaches the clients without
    // them.
    s.url = TrimControl(s.url);
    return s;
}

namespace {

// The SOAP kinds' sends; the query API's is prepared ahead (see PrepareSend).
int SoapSendNow(const GatewayServer& s, const QString& code, const QString& user,
                const QString& password, const QString& numbers, const QString& content)
{
    int result = 0;
    // Failure value 0 and no unreadable value, so a kind-2 reply that is no integer also gives 0,
    // while a lost exchange gives kTransportFailure.
    Guarded(result, 0, [&] {
        switch (EffectiveKind(s.kind)) {
        case kSmsServiceKind:
            result = TextToInteger(MakeSoapClient<ISmsServicePortType>(s.url)->smsSend(
                T(code), QString(), T(user), T(password), T(numbers), T(content),
                QStringLiteral("1"), QString(), QString()));
            break;
        case kSoaProxyServiceKind:
            // Kinds 4 and 1 pass content untrimmed, whereas kind 2 trims it with T.
            result = MakeSoapClient<SOAProxyServicePortType>(s.url)->sendMsg(
                T(user), T(password), T(numbers), content);
            break;
        default:
            result = MakeSoapClient<BusinessService>(s.url)->sendBatchMessage(
                T(user), T(password), T(numbers), content);
            break;
        }
    });
    return result;
}

int SoapSendTimed(const GatewayServer& s, const QString& code, const QString& user,
                  const QString& password, const QString& sendTime, const QString& numbers,
                  const QString& content)
{
    int result = 0;
    Guarded(result, 0, [&] {
        switch (EffectiveKind(s.kind)) {
        case kSmsServiceKind:
            result = TextToInteger(MakeSoapClient<ISmsServicePortType>(s.url)->smsSend(
                T(code), QString(), T(user), T(password), T(numbers), T(content),
                QStringLiteral("1"), sendTime, QString()));
            break;
        case kSoaProxyServiceKind:
            result = MakeSoapClient<SOAProxyServicePortType>(s.url)->sendTimelyMsg(
                T(user), T(password), T(numbers), content, T(sendTime));
            break;
        default: {
            QString time;
            // A send time that BusinessServiceTime rejects, such as "2024-13-01", is thrown as
            // SoapError before any client is made, and Guarded turns it into 0 with nothing sent.
            if (!BusinessServiceTime(sendTime, &time))
                throw SoapError("the send time is no date-time");
            result = MakeSoapClient<BusinessService>(s.url)->sendTimelyMessage(
                T(user), T(password), time, T(numbers), content);
            break;
        }
        }
    });
    return result;
}

} // namespace

int GatewayClient::SendNow(const QString& code, const QString& user, const QString& password,
                           const QString& numbers, const QString& content) const
{
    return PrepareSend(code, user, password, numbers, content, std::nullopt).Make();
}

int GatewayClient::SendTimed(const QString& code, const QString& user, const QString& password,
                             const QString& sendTime, const QString& numbers,
                             const QString& content) const
{
    return PrepareSend(code, user, password, numbers, content, sendTime).Make();
}

PreparedSend GatewayClient::PrepareSend(const QString& code, const QString& user,
                                        const QString& password, const QString& numbers,
                                        const QString& content,
                                        const std::optional<QString>& sendTime) const
{
    // The server is resolved here, on the building thread, so the stored function carries its own
    // copy and the making thread never reads AppState.
    const GatewayServer s = server();
    if (EffectiveKind(s.kind) != kHttpQueryKind) {
        // Every argument is captured by value, so the prepared send outlives the caller's strings;
        // the envelope is built and sent only when Make runs.
        return PreparedSend([=] {
            return sendTime ? SoapSendTimed(s, code, user, password, *sendTime, numbers, content)
                            : SoapSendNow(s, code, user, password, numbers, content);
        });
    }
    // A timed send trims its text, an immediate one sends it as typed.
    std::optional<HttpSendRequest> request;
    int refused = 0;
    // An exception while building leaves request empty and refused at 0, or at kTransportFailure
    // for a lost exchange.
    Guarded(refused, 0, [&] {
        request = HttpQueryClient(s.config).PrepareSend(
            s.url, T(user), T(password), T(numbers), sendTime ? T(content) : content,
            sendTime ? T(*sendTime) : QString());
    });
    // Without a request the prepared send only replays the value from building, so making it sends
    // nothing.
    if (!request)
        return PreparedSend([refused] { return refused; });
    return PreparedSend([request = std::move(*request)] {
        int result = 0;
        // The sending half has its own guard, so errors of the exchange are mapped when Make runs,
        // on the making thread.
        Guarded(result, 0, [&] { result = HttpQueryClient::Send(request); });
        return result;
    });
}

int GatewayClient::ChangePassword(const QString& code, const QString& user,
                                  const QString& password, const QString& newPassword) const
{
    int result = 0;
    const GatewayServer s = server();
    // An answer nobody can read is no verdict on the password either: it is reported as the lost
    // exchange it is, never as the gateway's refusal.
    Guarded(result, 0, [&] {
        switch (EffectiveKind(s.kind)) {
        case kSmsServiceKind:
            result = TextToInteger(MakeSoapClient<ISmsServicePortType>(s.url)->updatePassword(
                T(code), T(user), T(password), T(newPassword)));
            break;
        case kHttpQueryKind:
            result = HttpQueryClient(s.config).ChangePassword(s.url, T(user), T(password),
                                                              T(newPassword));
            break;
        case kSoaProxyServiceKind:
            result = MakeSoapClient<SOAProxyServicePortType>(s.url)->modifyPassword(
                T(user), T(password), T(newPassword));
            break;
        default:
            result = MakeSoapClient<BusinessService>(s.url)->modifyPassword(T(user), T(password),
                                                                            T(newPassword));
            break;
        }
    }, kTransportFailure, kTransportFailure);
    // Here 0 means a SOAP fault or another exception, kTransportFailure a lost exchange or
    // unreadable answer, and any other value is the gateway's own code.
    return result;
}

// The enterprise code is unnamed because no branch uses it.
int GatewayClient::ChangeSign(const QString&, const QString& user, const QString& password,
                              const QString& sign) const
{
    int result = 0;
    const GatewayServer s = server();
    Guarded(result, 0, [&] {
        switch (EffectiveKind(s.kind)) {
        case kHttpQueryKind:
            result = HttpQueryClient(s.config).ChangeSign(s.url, T(user), T(password), T(sign));
            break;
        case kSoaProxyServiceKind:
            result = MakeSoapClient<SOAProxyServicePortType>(s.url)->modifySign(
                T(user), T(password), T(sign));
            break;
        // Kinds 1 and 2, and every kind EffectiveKind maps to 1, end here with result still 0 and
        // no request made.
        default:
            // BusinessService and ISmsServicePortType have no signature operation.
            break;
        }
    });
    return result;
}

int GatewayClient::QueryBalance(const QString& code, const QString& user,
                                const QString& password) const
{
    // The start value -1 is also the failure value, so a fault or unreadable answer reads like a
    // failed query; a lost exchange gives kTransportFailure.
    int result = -1;
    const GatewayServer s = server();
    std::optional<QString> answer;
    Guarded(result, -1, [&] {
        switch (EffectiveKind(s.kind)) {
        case kSmsServiceKind:
            result = TextToInteger(
                MakeSoapClient<ISmsServicePortType>(s.url)->account(T(code), T(user), T(password)));
            break;
        case kHttpQueryKind:
            result = HttpQueryClient(s.config).Balance(s.url, T(user), T(password));
            break;
        case kSoaProxyServiceKind:
            result = MakeSoapClient<SOAProxyServicePortType>(s.url)->msgCount(T(user),
                                                                             T(password));
            break;
        default:
            // The answer is kept as text and read after the guard, so a balance that is no integer
            // becomes -1 through TakeRemainFee instead of being thrown.
            answer = MakeSoapClient<BusinessService>(s.url)->getUserInfo(T(user), T(password));
            break;
        }
    });
    if (answer)
        TakeRemainFee(*answer, result);
    return result;
}

int GatewayClient::QueryUserInfo(const QString& code, const QString& user,
                                 const QString& password, int& mobileLimit, int& singleChars,
                                 int& partChars, UserInfoFields& fields) const
{
    int result = -1;
    // Set before any call, so a branch that never writes it, or one that fails, still leaves 0.
    mobileLimit = 0;
    const GatewayServer s = server();
    std::optional<QString> answer;
    // The failure value and the transport value are both kServerUnreachable and no unreadable
    // value is given, so every error the guard catches gives -99999.
    Guarded(
        result, kServerUnreachable,
        [&] {
            switch (EffectiveKind(s.kind)) {
            case kSmsServiceKind:
                // Kind 2 returns only the account figure, so mobileLimit stays 0 and singleChars,
                // partChars and fields keep what the caller passed.
                result = TextToInteger(MakeSoapClient<ISmsServicePortType>(s.url)->account(
                    T(code), T(user), T(password)));
                break;
            case kHttpQueryKind:
                result = HttpQueryClient(s.config).UserInfo(
                    s.url, T(user), T(password), mobileLimit, singleChars, partChars, fields);
                break;
            case kSoaProxyServiceKind: {
                const QString list =
                    MakeSoapClient<SOAProxyServicePortType>(s.url)->userInfo(T(user), T(password));
                // Kind 4 answers as text that ParseUserInfoAnswer reads into the out-parameters,
                // its return becoming the result.
                result = ParseUserInfoAnswer(list, mobileLimit, singleChars, partChars, fields);
                break;
            }
            default:
                answer = MakeSoapClient<BusinessService>(s.url)->getUserInfo(T(user), T(password));
                break;
            }
        },
        kServerUnreachable);
    if (answer)
        TakeRemainFee(*answer, result);
    return result;
}

int GatewayClient::QueryUserInfo(const QString& code, const QString& user,
                                 const QString& password, int& mobileLimit, int& singleChars,
                                 int& partChars) const
{
    UserInfoFields fields;
    const int result =
        QueryUserInfo(code, user, password, mobileLimit, singleChars, partChars, fields);
    // Applied whatever the result, including after a failed query.
    fields.ApplyTo(TheAppState());
    return result;
}

bool BusinessServiceTime(const QString& sendTime, QString* out)
{
    // Date parts of 1 to 4 digits, then an optional hour and minute with optional seconds and up
    // to three fraction digits, which are dropped; blanks at either end are allowed.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d{1,3})?)?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(sendTime);
    if (!m.hasMatch())
        return false;
    int year = m.captured(1).toInt();
    // A one- or two-digit year is taken as 2000 plus it: "24-3-5 9:07" gives 2024-03-05 09:07:00
    // and so "20240305090700", while "999" stays year 999.
    if (m.captured(1).size() <= 2)
        year += 2000;
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    // Missing captures give 0 through toInt, so a date alone becomes midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Parts the pattern accepts but the calendar does not, such as month 13 or hour 25, fail here.
    if (!date.isValid() || !time.isValid())
        return false;
    if (out)
        *out = date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss"));
    return true;
}

RemainFee ParseRemainFee(const QString& answer, int* balance)
{
    const QString open = QStringLiteral("<remainFee>");
    const qsizetype start = answer.indexOf(open);
    if (start < 0)
        return RemainFee::Absent;
    // Both tags are searched from the start on their own, so a close tag before the open one gives
    // empty text instead of Absent.
    const qsizetype end = answer.indexOf(QStringLiteral("</remainFee>"));
    if (end < 0)
        return RemainFee::Absent;
    const qsizetype from = start + open.size();
    // For "<remainFee>120</remainFee>", from is 11 and the value "120" is Found; empty text goes
    // to ParseIntegerAnswer like any other.
    const QString value = end > from ? answer.mid(from, end - from) : QString();
    int v = 0;
    if (!ParseIntegerAnswer(value, &v))
        return RemainFee::Unreadable;
    // balance may be null; the outcome is reported all the same.
    if (balance)
        *balance = v;
    return RemainFee::Found;
}
