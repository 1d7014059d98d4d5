#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

struct ProxySettings;

// The result a gateway operation gives when its request or answer was lost on the way: no
// connection, a time limit, a dropped or oversized answer, an HTTP error instead of an answer.
// No gateway uses it as a code, so it is never mistaken for one (such as -1, a wrong password).
constexpr int kTransportFailure = -99998;

// What a window says when a gateway exchange was lost.
QString NetworkFailureText();

// One HTTP exchange with a gateway or vendor host. Every request makes its own client and
// throws it away afterwards: no connection, cookie or setting survives from one request to the
// next, and a client is never shared between threads. That is what lets the windows run
// gateway calls on a worker thread while they keep repainting.
//
// Every request runs under a connect limit and a total limit, so a dead or silent server can
// never hang the program; running into a limit is an ordinary failure. The updater download
// alone has no total limit (a large file on a slow line may take long); it is guarded against
// a stalled transfer instead.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request through this proxy; without a call the request goes direct (proxy
    // variables of the environment are ignored: only config.ini decides).
    void SetProxy(const ProxySettings& proxy);
    // One extra request header line, "Name: value".
    void AddHeader(const QByteArray& line);

    // GET; true when the server answered with a 2xx status. *body gets whatever body arrived,
    // also on an error status.
    bool Get(const QByteArray& url, QByteArray* body);
    // POST of a body with its content type; same result rule as Get.
    bool Post(const QByteArray& url, const QByteArray& contentType, const QByteArray& payload,
              QByteArray* body);

    // Progress of a download: bytes received so far and the size the server announced (-1 when
    // unknown). Called after every piece; returning false cancels the transfer.
    using Progress = std::function<bool(qint64 received, qint64 total)>;
    // Receives the pieces of a download; returning false cancels the transfer.
    using Sink = std::function<bool(const char* data, qint64 size)>;
    // GET streamed into sink, without the total time limit. True on a complete 2xx transfer.
    bool Download(const QByteArray& url, const Sink& sink, const Progress& progress);

    // HTTP status of the answer, 0 when none arrived.
    long status() const { return m_status; }
    // Why the request failed, for diagnostics; empty after success.
    const QString& errorText() const { return m_error; }
    bool timedOut() const { return m_timedOut; }
    // The answer (or download) was given up because it grew beyond its size limit.
    bool tooLarge() const { return m_tooLarge; }

    // Whether the server may have acted on a request that got no complete answer. A request
    // that never left (no connection) surely did nothing; one that went out and then ran into
    // the time limit or lost its connection may well have been carried out.
    enum class Delivery { Answered, NotSent, Unanswered };
    Delivery delivery() const { return m_delivery; }
    // The delivery of the last request made on the calling thread. The gateway facade turns a
    // missing answer into an ordinary failure code; a send run asks here afterwards whether
    // that failure is certain.
    static Delivery LastDeliveryOnThisThread();

    // The limits every request is made with: 10 s to connect, 60 s in total; a download is
    // given up after 60 s without any data. Tests shorten them so that a silent server does not
    // keep a test waiting for a minute. A value of 0 or less restores the default.
    static void SetTimeouts(int connectMs, int totalMs, int stallMs = 0);
    static int ConnectTimeoutMs();
    static int TotalTimeoutMs();
    static int StallTimeoutMs();
    static constexpr int kDefaultConnectMs = 10000;
    static constexpr int kDefaultTotalMs = 60000;
    static constexpr int kDefaultStallMs = 60000;

    // The largest answer a request accepts, and the largest download: a gateway answer is a few
    // hundred bytes, an updater a few megabytes. Beyond them the transfer is given up as a
    // failure (tooLarge()) instead of filling memory or the disk. Tests lower them; 0 or less
    // restores the default.
    static void SetSizeLimits(qint64 answerBytes, qint64 downloadBytes);
    static qint64 AnswerLimit();
    static qint64 DownloadLimit();
    static constexpr qint64 kDefaultAnswerBytes = 8 * 1024 * 1024;
    static constexpr qint64 kDefaultDownloadBytes = 256 * 1024 * 1024;

private:
    enum class Limit { Total, StallOnly };
    bool Perform(const QByteArray& url, Limit limit);

    void* m_curl = nullptr; // CURL*, kept out of this header
    QList<QByteArray> m_headers;
    bool m_useProxy = false;
    bool m_proxyUsable = true;
    QByteArray m_proxyHost;
    long m_proxyPort = 0;
    QByteArray m_proxyUser;
    QByteArray m_proxyPassword;
    bool m_proxyBasic = true;

    QByteArray* m_body = nullptr;
    const Sink* m_sink = nullptr;
    const Progress* m_progress = nullptr;
    qint64 m_received = 0;
    bool m_cancelled = false;

    long m_status = 0;
    QString m_error;
    bool m_timedOut = false;
    Delivery m_delivery = Delivery::NotSent;
    bool m_tooLarge = false;
    qint64 m_limit = 0;

    static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
};
