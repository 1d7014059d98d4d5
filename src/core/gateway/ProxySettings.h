#pragma once

#include "core/base/ConfigIni.h"

#include <QString>

class HttpClient;

// The proxy keys of [SysInfo] in config.ini, every one with its default, as stored.
struct ProxyKeys {
    QString proxy = QStringLiteral("0");   // "1": plain HTTP requests go through the proxy
    QString proxyServer;                   // dotted address as the proxy window's mask wrote it
    int proxyPort = 0;                     // a value that is no number counts as 0
    bool basicAuthentication = true;       // never written by the program
    QString proxyUP = QStringLiteral("0"); // "1": the proxy needs user name and password
    QString proxyUsername;
    QString proxyPassword;                 // stored as plain text

    bool useProxy() const { return proxy == QLatin1String("1"); }
    bool needsLogin() const { return useProxy() && proxyUP == QLatin1String("1"); }
};

ProxyKeys ReadProxyKeys(const ConfigIni& config);

// What one request is to do: the keys of config.ini with their "only when" rules applied. The
// proxy gets a user name and password only when ProxyUP is "1", whatever else is stored.
struct ProxySettings {
    bool enabled = false;
    QString host;
    int port = 0;
    QString user;
    QString password;
    bool basicAuthentication = true;
};

ProxySettings ReadProxySettings(const ConfigIni& config);

// Configures one HTTP client from config.ini, read now: every plain HTTP request (query API,
// notice fallback, version file, account application) calls this on its own fresh client, so a
// change in the proxy window applies to the very next request. SOAP calls and the updater
// download never use it.
void ApplyProxy(HttpClient& client, const ConfigIni& config);
// What ApplyProxy would apply now, and applying settings taken earlier.
ProxySettings CurrentProxySettings(const ConfigIni& config);
void ApplyProxy(HttpClient& client, const ProxySettings& settings);

// The proxy window's OK: all six keys it owns, whatever the check boxes say. The port is stored
// as typed. Returns false when config.ini could not be written.
bool WriteProxyKeys(ConfigIni& config, bool useProxy, const QString& server, const QString& port,
                    bool needsLogin, const QString& user, const QString& password);
