/*
 * Routes POSTed SOAP requests at three fixed paths to per-service operation tables that all work
 * on one shared AccountStore. ReadEnvelope must run on a request before Handle: it fills
 * soapOperation, soapNamespace and params, or soapError, and Handle reads those fields. Handle
 * checks the path, the method and any parse error, then dispatches by path to ProxyCall, SmsCall
 * or BusinessCall. Each of these maps its service's own parameter names onto the same account
 * operations and returns the value as text, or nothing for an unknown operation. Values go back in
 * an "out" element; bad envelopes and unknown operations become Client Faults with status 500.
 */
#include "SoapServices.h"

#include "AccountStore.h"
#include "SendRules.h"
#include "SoapEnvelope.h"
#include "VendorEndpoints.h"

const char* const SoapServices::kProxyPath = "/service/SOAProxyService";
const char* const SoapServices::kSmsPath = "/SMSInterfaceWS_ORA/smsService.ws";
const char* const SoapServices::kBusinessPath = "/NOSmsPlatform/services/BusinessService";

// Content type of every SOAP answer, Results and Faults alike; only the 405 reply is plain text.
static const QByteArray kXml = "text/xml; charset=utf-8";

bool SoapServices::Serves(const QString& path)
{
    // Exact comparison, so a trailing slash or different case is not served here.
    return path == QLatin1String(kProxyPath) || path == QLatin1String(kSmsPath)
        || path == QLatin1String(kBusinessPath);
}

void SoapServices::ReadEnvelope(SimRequest& request)
{
    soap::Call call;
    QString error;
    // On failure params stay as they were and soapOperation stays empty; Handle turns soapError
    // into a Fault.
    if (!soap::ParseCall(request.body, &call, &error)) {
        request.soapError = error;
        return;
    }
    request.soapOperation = call.operation;
    request.soapNamespace = call.ns;
    // QMap::insert would overwrite, so this check keeps any value already in params and makes the
    // first occurrence of a repeated envelope parameter win.
    for (const auto& [name, value] : call.params) {
        if (!request.params.contains(name))
            request.params.insert(name, value);
    }
}

std::optional<SimResponse> SoapServices::Handle(const SimRequest& request)
{
    // nullopt means this handler does not answer the path at all.
    if (!Serves(request.path))
        return std::nullopt;
    if (request.method != QLatin1String("POST"))
        return SimResponse{405, "SOAP requests are POSTed", "text/plain; charset=UTF-8"};
    // Checked before dispatch so an unreadable envelope never reaches a service with an empty
    // operation name.
    if (!request.soapError.isEmpty())
        return SimResponse{500, soap::Fault(QStringLiteral("Client"), request.soapError), kXml};

    const QString& op = request.soapOperation;
    std::optional<QString> value;
    if (request.path == QLatin1String(kProxyPath))
        value = ProxyCall(op, request.params);
    else if (request.path == QLatin1String(kSmsPath))
        value = SmsCall(op, request.params);
    else
        value = BusinessCall(op, request.params);
    // Only nullopt counts as an unknown operation; an empty QString, as from mo or report, is a
    // valid value and gives status 200 with an empty out element.
    if (!value) {
        return SimResponse{500,
                           soap::Fault(QStringLiteral("Client"),
                                       QStringLiteral("Invalid operation: %1").arg(op)),
                           kXml};
    }
    // The response uses the namespace the request's operation element carried.
    return SimResponse{200, soap::Result(op, request.soapNamespace, QStringLiteral("out"), *value),
                       kXml};
}

static QString Num(qint64 value)
{
    return QString::number(value);
}

// Parameters are positional: in0 is always the user and in1 the password; in2 to in4 depend on the
// operation.
std::optional<QString> SoapServices::ProxyCall(const QString& op, const QMap<QString, QString>& p)
{
    const QString user = p.value(QStringLiteral("in0"));
    const QString password = p.value(QStringLiteral("in1"));
    // Success is the number 1; failure is the WrongAccount code.
    if (op == QLatin1String("validateUser"))
        return Num(accounts_.Authenticate(user, password) ? 1 : sendrules::WrongAccount);
    // noticeInfo ignores in0 and gives the generic greeting; noticeInfoNew greets the user named
    // in in0.
    if (op == QLatin1String("noticeInfo"))
        return VendorEndpoints::NoticeText(QString());
    if (op == QLatin1String("noticeInfoNew"))
        return VendorEndpoints::NoticeText(user);
    // For modifyPassword in2 is the new password; for modifySign it is the new signature.
    if (op == QLatin1String("modifyPassword"))
        return Num(accounts_.ChangePassword(user, password, p.value(QStringLiteral("in2"))));
    if (op == QLatin1String("modifySign"))
        return Num(accounts_.ChangeSign(user, password, p.value(QStringLiteral("in2"))));
    if (op == QLatin1String("userInfo"))
        return accounts_.UserInfo(user, password);
    if (op == QLatin1String("msgCount"))
        return Num(accounts_.Balance(user, password));
    // Both operations build the same SendRequest; sendMsg leaves time empty and the default
    // timeRule, and only sendTimelyMsg reads in4 under the dashed rule.
    if (op == QLatin1String("sendMsg") || op == QLatin1String("sendTimelyMsg")) {
        AccountStore::SendRequest send;
        send.user = user;
        send.password = password;
        send.numbers = p.value(QStringLiteral("in2"));
        send.content = p.value(QStringLiteral("in3"));
        if (op == QLatin1String("sendTimelyMsg")) {
            send.time = p.value(QStringLiteral("in4"));
            send.timeRule = AccountStore::TimeRule::RequiredDashed;
        }
        return Num(accounts_.Send(send));
    }
    return std::nullopt;
}

// Parameters are named in upper case; the same account operations are reached as in ProxyCall.
std::optional<QString> SoapServices::SmsCall(const QString& op, const QMap<QString, QString>& p)
{
    // ECODE is the enterprise code; the client passes the user name there, and the simulator
    // keeps no enterprises apart from users, so it only records it.
    const QString user = p.value(QStringLiteral("USERNAME"));
    const QString password = p.value(QStringLiteral("PASSWORD"));
    if (op == QLatin1String("account"))
        return Num(accounts_.Balance(user, password));
    if (op == QLatin1String("updatePassword"))
        return Num(accounts_.ChangePassword(user, password, p.value(QStringLiteral("NEWPASSWORD"))));
    if (op == QLatin1String("smsSend")) {
        AccountStore::SendRequest send;
        send.user = user;
        send.password = password;
        send.numbers = p.value(QStringLiteral("MOBILE"));
        send.content = p.value(QStringLiteral("CONTENT"));
        send.time = p.value(QStringLiteral("SENDTIME"));
        // SENDTIME may be empty here, unlike the timely operations of the other two services.
        send.timeRule = AccountStore::TimeRule::Optional;
        return Num(accounts_.Send(send));
    }
    // Both answer an empty value when the credentials pass and the WrongAccount code otherwise.
    if (op == QLatin1String("mo") || op == QLatin1String("report"))
        return accounts_.Authenticate(user, password) ? QString() : Num(sendrules::WrongAccount);
    return std::nullopt;
}

// Credentials arrive as account and password, except modifyPassword, which takes oldPassword in
// place of password.
std::optional<QString> SoapServices::BusinessCall(const QString& op, const QMap<QString, QString>& p)
{
    const QString user = p.value(QStringLiteral("account"));
    const QString password = p.value(QStringLiteral("password"));
    if (op == QLatin1String("validateUser"))
        return Num(accounts_.Authenticate(user, password) ? 1 : sendrules::WrongAccount);
    if (op == QLatin1String("modifyPassword")) {
        return Num(accounts_.ChangePassword(user, p.value(QStringLiteral("oldPassword")),
                                            p.value(QStringLiteral("newPassword"))));
    }
    if (op == QLatin1String("sendBatchMessage") || op == QLatin1String("sendMessage")
        || op == QLatin1String("sendTimelyMessage")) {
        AccountStore::SendRequest send;
        send.user = user;
        send.password = password;
        send.numbers = p.value(QStringLiteral("destmobile"));
        send.content = p.value(QStringLiteral("msgText"));
        // This service reports an empty balance with its own code instead of the default one.
        send.noBalanceCode = sendrules::NoBalanceBusiness;
        // sendDateTime is required, in the compact form; the other two send operations leave time
        // empty.
        if (op == QLatin1String("sendTimelyMessage")) {
            send.time = p.value(QStringLiteral("sendDateTime"));
            send.timeRule = AccountStore::TimeRule::RequiredCompact;
        }
        return Num(accounts_.Send(send));
    }
    if (op == QLatin1String("getUserInfo")) {
        // The client reads the balance out of the first <remainFee> element of this text.
        const qint64 balance = accounts_.Balance(user, password);
        // A balance equal to the WrongAccount code counts as a failure only if Authenticate also
        // fails, so an authenticated account whose balance happens to equal that code still gets
        // the full record.
        if (balance == sendrules::WrongAccount && !accounts_.Authenticate(user, password))
            return QStringLiteral("<userInfo><result>%1</result></userInfo>").arg(balance);
        // The user name is escaped because it is put into the markup of this text.
        return QStringLiteral("<userInfo><result>0</result><account>%1</account>"
                              "<remainFee>%2</remainFee></userInfo>")
            .arg(user.toHtmlEscaped())
            .arg(balance);
    }
    // All three answer an empty value for valid credentials and the WrongAccount code otherwise.
    if (op == QLatin1String("getReceivedMsg") || op == QLatin1String("getReceipt")
        || op == QLatin1String("getTimelySendStatus")) {
        return accounts_.Authenticate(user, password) ? QString() : Num(sendrules::WrongAccount);
    }
    return std::nullopt;
}
