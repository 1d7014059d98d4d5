#include "core/gateway/HttpClient.h"

#include "core/gateway/ProxySettings.h"

#include <curl/curl.h>

#include <atomic>

namespace {

std::atomic<int> g_connectMs{HttpClient::kDefaultConnectMs};
std::atomic<int> g_totalMs{HttpClient::kDefaultTotalMs};
std::atomic<int> g_stallMs{HttpClient::kDefaultStallMs};
std::atomic<qint64> g_answerBytes{HttpClient::kDefaultAnswerBytes};
std::atomic<qint64> g_downloadBytes{HttpClient::kDefaultDownloadBytes};

// curl_global_init is not to be raced; a function-local static runs it exactly once, whichever
// thread makes the first request.
bool CurlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

inline CURL* Handle(void* p)
{
    return static_cast<CURL*>(p);
}

} // namespace

void HttpClient::SetTimeouts(int connectMs, int totalMs, int stallMs)
{
    g_connectMs = connectMs > 0 ? connectMs : kDefaultConnectMs;
    g_totalMs = totalMs > 0 ? totalMs : kDefaultTotalMs;
    g_stallMs = stallMs > 0 ? stallMs : kDefaultStallMs;
}

void HttpClient::SetSizeLimits(qint64 answerBytes, qint64 downloadBytes)
{
    g_answerBytes = answerBytes > 0 ? answerBytes : kDefaultAnswerBytes;
    g_downloadBytes = downloadBytes > 0 ? downloadBytes : kDefaultDownloadBytes;
}

qint64 HttpClient::AnswerLimit()
{
    return g_answerBytes;
}

qint64 HttpClient::DownloadLimit()
{
    return g_downloadBytes;
}

int HttpClient::StallTimeoutMs()
{
    return g_stallMs;
}

int HttpClient::ConnectTimeoutMs()
{
    return g_connectMs;
}

int HttpClient::TotalTimeoutMs()
{
    return g_totalMs;
}

HttpClient::HttpClient()
{
    if (CurlReady())
        m_curl = curl_easy_init();
}

HttpClient::~HttpClient()
{
    if (m_curl)
        curl_easy_cleanup(Handle(m_curl));
}

void HttpClient::SetProxy(const ProxySettings& proxy)
{
    if (!proxy.enabled || proxy.host.isEmpty()) {
        // An empty proxy host means a direct request, as before.
        m_useProxy = false;
        return;
    }
    m_useProxy = true;
    // A port outside 1..65535 cannot be connected to; without this check curl would quietly
    // fall back to its own default proxy port and reach something the user never configured.
    m_proxyUsable = proxy.port > 0 && proxy.port <= 65535;
    m_proxyHost = proxy.host.toUtf8();
    m_proxyPort = proxy.port;
    m_proxyUser = proxy.user.toUtf8();
    m_proxyPassword = proxy.password.toUtf8();
    m_proxyBasic = proxy.basicAuthentication;
}

void HttpClient::AddHeader(const QByteArray& line)
{
    m_headers << line;
}

size_t HttpClient::WriteCallback(char* data, size_t size, size_t count, void* self)
{
    auto* client = static_cast<HttpClient*>(self);
    const size_t n = size * count;
    if (client->m_received + qint64(n) > client->m_limit) {
        client->m_tooLarge = true;
        return 0;
    }
    if (client->m_body)
        client->m_body->append(data, qsizetype(n));
    if (client->m_sink) {
        if (!(*client->m_sink)(data, qint64(n))) {
            client->m_cancelled = true;
            return 0;
        }
    }
    client->m_received += qint64(n);
    if (client->m_progress) {
        curl_off_t total = -1;
        curl_easy_getinfo(Handle(client->m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (!(*client->m_progress)(client->m_received, qint64(total))) {
            client->m_cancelled = true;
            return 0;
        }
    }
    return n;
}

namespace {
thread_local HttpClient::Delivery t_lastDelivery = HttpClient::Delivery::NotSent;
} // namespace

HttpClient::Delivery HttpClient::LastDeliveryOnThisThread()
{
    return t_lastDelivery;
}

bool HttpClient::Perform(const QByteArray& url, Limit limit)
{
    m_delivery = t_lastDelivery = Delivery::NotSent;
    m_status = 0;
    m_error.clear();
    m_timedOut = false;
    m_tooLarge = false;
    m_received = 0;
    m_limit = m_sink ? DownloadLimit() : AnswerLimit();
    m_cancelled = false;
    if (!m_curl) {
        m_error = QStringLiteral("HTTP client could not be created");
        return false;
    }
    if (m_useProxy && !m_proxyUsable) {
        m_error = QStringLiteral("proxy port %1 is not usable").arg(m_proxyPort);
        return false;
    }

    CURL* curl = Handle(m_curl);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Signals cannot be used for time limits once requests run on more than one thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeoutMs()));
    if (limit == Limit::Total) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(TotalTimeoutMs()));
    } else {
        // No total limit, but a transfer that delivers nothing for the stall limit is given up
        // instead of waiting forever.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(qMax(1, StallTimeoutMs() / 1000)));
    }
    // Redirects are not followed: a gateway answers its requests itself.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpClient::WriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // A size announced beyond the limit fails before anything is received.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limit));

    if (m_useProxy) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(curl, CURLOPT_PROXY, m_proxyHost.constData());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, m_proxyPort);
        // Every host goes through the proxy, whatever no_proxy in the environment says.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        if (!m_proxyUser.isEmpty() || !m_proxyPassword.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, m_proxyPassword.constData());
            // Basic authentication is sent with the first request; with it switched off the
            // credentials are offered only to a proxy that asks for a safer scheme.
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH,
                             m_proxyBasic ? long(CURLAUTH_BASIC) : long(CURLAUTH_ANYSAFE));
        }
    } else {
        // An empty proxy switches off the proxy variables of the environment as well.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    curl_slist* headers = nullptr;
    for (const QByteArray& line : m_headers)
        headers = curl_slist_append(headers, line.constData());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &m_status);
    long requestBytes = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    if (rc == CURLE_OK)
        m_delivery = Delivery::Answered;
    else if (requestBytes > 0 && !m_cancelled)
        m_delivery = Delivery::Unanswered;
    t_lastDelivery = m_delivery;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);

    if (rc != CURLE_OK) {
        m_timedOut = rc == CURLE_OPERATION_TIMEDOUT;
        m_tooLarge = m_tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
        if (m_tooLarge)
            m_error = QStringLiteral("应答超过 %1 字节的上限").arg(m_limit);
        else if (m_cancelled)
            m_error = QStringLiteral("transfer cancelled");
        else
            m_error = QString::fromLocal8Bit(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        return false;
    }
    if (m_status < 200 || m_status > 299) {
        m_error = QStringLiteral("HTTP status %1").arg(m_status);
        return false;
    }
    return true;
}

QString NetworkFailureText()
{
    return QStringLiteral("网络连接失败，请切换服务试一下，或者重新登录试一下!");
}

bool HttpClient::Get(const QByteArray& url, QByteArray* body)
{
    QByteArray local;
    m_body = body ? body : &local;
    m_body->clear();
    if (m_curl)
        curl_easy_setopt(Handle(m_curl), CURLOPT_HTTPGET, 1L);
    const bool ok = Perform(url, Limit::Total);
    m_body = nullptr;
    return ok;
}

bool HttpClient::Post(const QByteArray& url, const QByteArray& contentType,
                      const QByteArray& payload, QByteArray* body)
{
    QByteArray local;
    m_body = body ? body : &local;
    m_body->clear();
    m_headers << ("Content-Type: " + contentType);
    // curl would otherwise hold back a larger body for a "100 Continue" that small servers
    // never send, costing a second per request.
    m_headers << QByteArrayLiteral("Expect:");
    if (m_curl) {
        curl_easy_setopt(Handle(m_curl), CURLOPT_POST, 1L);
        curl_easy_setopt(Handle(m_curl), CURLOPT_POSTFIELDS, payload.constData());
        curl_easy_setopt(Handle(m_curl), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    }
    const bool ok = Perform(url, Limit::Total);
    m_body = nullptr;
    return ok;
}

bool HttpClient::Download(const QByteArray& url, const Sink& sink, const Progress& progress)
{
    m_sink = sink ? &sink : nullptr;
    m_progress = progress ? &progress : nullptr;
    if (m_curl) {
        curl_easy_setopt(Handle(m_curl), CURLOPT_HTTPGET, 1L);
        // An error page must not end up in the file as if it were the download.
        curl_easy_setopt(Handle(m_curl), CURLOPT_FAILONERROR, 1L);
    }
    const bool ok = Perform(url, Limit::StallOnly);
    m_sink = nullptr;
    m_progress = nullptr;
    return ok;
}
