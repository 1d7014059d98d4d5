#include "core/gateway/ProxySettings.h"

#include "core/gateway/HttpClient.h"

#include <QFileInfo>

#include <mutex>
#include <optional>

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

namespace {

// What ApplyProxy last read, and from which state of the file. A send run makes a request
// after the other for minutes: reading and decoding config.ini for each of them cost about a
// tenth of a request to a nearby gateway. The file is read again as soon as this program has
// written a config.ini (the proxy window) or the file's size or modification time differ (an
// edit from outside), so a change still applies to the very next request. Requests run on
// several threads, hence the mutex.
struct ReadSettings {
    QString path;
    quint64 writes = 0;
    bool exists = false;
    qint64 size = -1;
    qint64 modified = 0;
    ProxySettings settings;
};

} // namespace

ProxySettings CurrentProxySettings(const ConfigIni& config)
{
    static std::mutex mutex;
    static std::optional<ReadSettings> last;
    const quint64 writes = ConfigIni::WriteCount();
    const QFileInfo info(config.path());
    const bool exists = info.exists();
    const qint64 size = exists ? info.size() : -1;
    const qint64 modified =
        exists ? info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch() : 0;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (last && last->path == config.path() && last->writes == writes
            && last->exists == exists && last->size == size && last->modified == modified)
            return last->settings;
    }
    const ProxySettings settings = ReadProxySettings(config);
    const std::lock_guard<std::mutex> lock(mutex);
    last = ReadSettings{config.path(), writes, exists, size, modified, settings};
    return settings;
}

void ApplyProxy(HttpClient& client, const ConfigIni& config)
{
    ApplyProxy(client, CurrentProxySettings(config));
}

void ApplyProxy(HttpClient& client, const ProxySettings& settings)
{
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
