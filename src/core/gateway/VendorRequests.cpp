/*
 * Builds the notice, version file, updater and test-account requests against the service and web
 * bases. The notice is tried by SOAP first and over HTTP second, with a fixed text last, so
 * ReadNotice always returns a value. Each plain HTTP request except the updater download gets a
 * fresh HttpClient that ApplyProxy configures from config.ini at call time. The SOAP call and
 * DownloadUpdater use no proxy.
 */
#include "core/gateway/VendorRequests.h"

#include "core/base/GbkText.h"

#include "core/gateway/HttpQueryClient.h"
#include "core/gateway/ProxySettings.h"
#include "core/gateway/SoapClient.h"

#include <QIODevice>

QByteArray NoticeHttpUrl(const QString& webBase, const QString& noticeUser)
{
    // webBase is joined directly to the path, so it must already end with its separator. Only the
    // user name goes through QueryEncode.
    return webBase.toUtf8() + "noticeinfo.do?UserName=" + QueryEncode(noticeUser);
}

QByteArray TestAccountUrl(const QString& webBase, const QString& messenger, const QString& mobile)
{
    return webBase.toUtf8() + "autoadduser.do?UserName=" + QueryEncode(messenger)
        + "&Mobile=" + QueryEncode(mobile);
}

// The client is a temporary destroyed at the end of its statement, so it serves exactly this call.
// catch (...) turns every failure, a SOAP fault included, into false and leaves notice untouched.
bool FetchNoticeSoap(const QString& serviceBase, const QString& noticeUser, QString* notice)
{
    try {
        const QString text =
            MakeSoapClient<SOAProxyServicePortType>(serviceBase
                                                    + QStringLiteral("service/SOAProxyService"))
                ->noticeInfoNew(noticeUser, QString());
        if (notice)
            *notice = text;
        return true;
    } catch (...) {
        return false;
    }
}

bool FetchNoticeHttp(const QString& webBase, const QString& noticeUser, const ConfigIni& config,
                     QString* notice)
{
    HttpClient client;
    ApplyProxy(client, config);
    QByteArray body;
    if (!client.Get(NoticeHttpUrl(webBase, noticeUser), &body))
        return false;
    // This answer is read as UTF-8, while the version file and the test-account answer are read
    // with FromGbk.
    if (notice)
        *notice = QString::fromUtf8(body);
    return true;
}

QString ReadNotice(const QString& serviceBase, const QString& webBase, const QString& noticeUser,
                   const ConfigIni& config)
{
    QString notice;
    // A SOAP answer wins even when it is empty; only a failed SOAP call falls back to HTTP.
    if (FetchNoticeSoap(serviceBase, noticeUser, &notice))
        return notice;
    if (FetchNoticeHttp(webBase, noticeUser, config, &notice))
        return notice;
    // The fixed text is returned only when both requests failed.
    return QStringLiteral("欢迎使用");
}

bool FetchVersionText(const QString& serviceBase, const ConfigIni& config, QString* version)
{
    HttpClient client;
    ApplyProxy(client, config);
    QByteArray body;
    if (!client.Get(serviceBase.toUtf8() + "ver.txt", &body))
        return false;
    if (version)
        *version = FromGbk(body);
    return true;
}

bool DownloadUpdater(const QString& serviceBase, const QString& updaterFile, QIODevice& out,
                     const HttpClient::Progress& progress)
{
    HttpClient client;
    // The sink reports false whenever the device took fewer bytes than offered. out is captured by
    // reference and must stay open and writable for the whole download.
    const HttpClient::Sink sink = [&out](const char* data, qint64 size) {
        return out.write(data, size) == size;
    };
    // No ApplyProxy here: the updater download always connects directly.
    return client.Download((serviceBase + updaterFile).toUtf8(), sink, progress);
}

bool ApplyTestAccount(const QString& webBase, const QString& messenger, const QString& mobile,
                      const ConfigIni& config, QString* answer)
{
    HttpClient client;
    ApplyProxy(client, config);
    QByteArray body;
    if (!client.Get(TestAccountUrl(webBase, messenger, mobile), &body))
        return false;
    if (answer)
        *answer = FromGbk(body);
    return true;
}
