#pragma once

#include "WireText.h"

#include <optional>

class AccountStore;

// The three SOAP services: SOAProxyServicePortType (ServerKind 4, also the vendor's notice
// service), ISmsServicePortType (ServerKind 2) and BusinessService (ServerKind 1), each at its
// own path. Every answer carries its value in an element "out" inside
// <operationResponse>; a request that is no SOAP envelope, or names an operation the service
// does not have, gets a SOAP Fault with HTTP status 500.
class SoapServices {
public:
    static const char* const kProxyPath;
    static const char* const kSmsPath;
    static const char* const kBusinessPath;

    explicit SoapServices(AccountStore& accounts) : accounts_(accounts) {}

    static bool Serves(const QString& path);
    // Fills operation, namespace and params of a POSTed request (or soapError).
    static void ReadEnvelope(SimRequest& request);

    std::optional<SimResponse> Handle(const SimRequest& request);

private:
    // The operation's value, or nothing when the service has no such operation.
    std::optional<QString> ProxyCall(const QString& op, const QMap<QString, QString>& p);
    std::optional<QString> SmsCall(const QString& op, const QMap<QString, QString>& p);
    std::optional<QString> BusinessCall(const QString& op, const QMap<QString, QString>& p);

    AccountStore& accounts_;
};
