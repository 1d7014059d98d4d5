/*
 * Supplies built-in branding texts by id; the two vendor addresses may instead come from the
 * SysInfo section of the configuration.
 */
#include "core/base/Branding.h"

#include "core/base/ConfigIni.h"

QString BrandingString(int id)
{
    // Unknown ids give an empty string.
    switch (id) {
    case kVendorServiceUrl:
        return QStringLiteral("https://service.velmora.cn/");
    case kVendorWebUrl:
        return QStringLiteral("https://www.velmora.cn/");
    case kFullTitle:
    case kProductTitle:
        return QStringLiteral("Velmora");
    case kVendorPhone1:
        return QStringLiteral("400-820-4411");
    case kVendorPhone2:
        return QStringLiteral("021-6288-4411");
    case kVendorMessenger1:
        return QStringLiteral("800044110");
    case kVendorMessenger2:
        return QStringLiteral("800044111");
    case kUpdaterFile:
        return QStringLiteral("Update.exe");
    default:
        return {};
    }
}

QString LoadBranding(int id)
{
    QString key;
    if (id == kVendorServiceUrl)
        key = QStringLiteral("VendorServiceUrl");
    else if (id == kVendorWebUrl)
        key = QStringLiteral("VendorWebUrl");
    // Only the two vendor address ids have a configuration key; every other id goes straight to
    // the built-in text.
    if (!key.isEmpty()) {
        QString url = AppConfig().ReadString(QStringLiteral("SysInfo"), key, QString());
        if (!url.isEmpty()) {
            if (!url.endsWith(QLatin1Char('/')))
                url += QLatin1Char('/');
            return url;
        }
    }
    // Reached when the id has no key or the configured value is empty.
    return BrandingString(id);
}

QString DefaultServerHosts()
{
    return QStringLiteral("sms1.velmora.cn;sms2.velmora.cn;sms3.velmora.cn");
}
