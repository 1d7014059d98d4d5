#include "core/gateway/ProxySettings.h"

#include "core/gateway/HttpClient.h"

namespace {
const QString kSysInfo = QStringLiteral("SysInfo");
}

ProxyKeys ReadProxyKeys(const ConfigIni& config)
{
    ProxyKeys keys;
    keys.proxy = config.ReadString(kSysInfo, QStringLiteral("Proxy"), QStringLiteral("0"));
    keys.proxyServer = config.ReadString(kSysInfo, QStringLiteral("ProxyServer"), QString());
    keys.proxyPort = config.ReadInteger(kSysInfo, QStringLiteral("ProxyPort"), 0);
    keys.basicAuthentication =
        config.ReadBool(kSysInfo, QStringLiteral("BasicAuthentication"), true);
    keys.proxyUP = config.ReadString(kSysInfo, QStringLiteral("ProxyUP"), QStringLiteral("0"));
    keys.proxyUsername = config.ReadString(kSysInfo, QStringLiteral("ProxyUsername"), QString());
    keys.proxyPassword = config.ReadString(kSysInfo, QStringLiteral("ProxyPassword"), QString());
    return keys;
}

ProxySettings ReadProxySettings(const ConfigIni& config)
{
    ProxySettings settings;
    // Every request reads this; with the proxy off (the usual case) one look at the file is all.
    if (config.ReadString(kSysInfo, QStringLiteral("Proxy"), QStringLiteral("0"))
        != QLatin1String("1"))
        return settings;
    const ProxyKeys keys = ReadProxyKeys(config);
    if (!keys.useProxy())
        return settings;
    settings.enabled = true;
    // The address mask of the proxy window stores a blank for every digit position left empty
    // ("192.168.1  .1  "). A host name never holds blanks, so they are dropped here; otherwise
    // an address typed the ordinary way would give a proxy that can never be reached.
    settings.host = keys.proxyServer;
    settings.host.remove(QLatin1Char(' '));
    settings.port = keys.proxyPort;
    settings.basicAuthentication = keys.basicAuthentication;
    if (keys.needsLogin()) {
        settings.user = keys.proxyUsername;
        settings.password = keys.proxyPassword;
    }
    return settings;
}

void ApplyProxy(HttpClient& client, const ConfigIni& config)
{
    const ProxySettings settings = ReadProxySettings(config);
    if (settings.enabled)
        client.SetProxy(settings);
}

bool WriteProxyKeys(ConfigIni& config, bool useProxy, const QString& server, const QString& port,
                    bool needsLogin, const QString& user, const QString& password)
{
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    bool ok = config.WriteString(kSysInfo, QStringLiteral("Proxy"), useProxy ? one : zero);
    ok = config.WriteString(kSysInfo, QStringLiteral("ProxyServer"), server) && ok;
    ok = config.WriteString(kSysInfo, QStringLiteral("ProxyPort"), port) && ok;
    ok = config.WriteString(kSysInfo, QStringLiteral("ProxyUP"), needsLogin ? one : zero) && ok;
    ok = config.WriteString(kSysInfo, QStringLiteral("ProxyUsername"), user) && ok;
    ok = config.WriteString(kSysInfo, QStringLiteral("ProxyPassword"), password) && ok;
    return ok;
}
