#include "SimServer.h"

#include "AccountStore.h"
#include "ControlEndpoints.h"
#include "DropConnection.h"
#include "FaultInjector.h"
#include "QueryApi.h"
#include "RequestRecorder.h"
#include "SoapServices.h"
#include "VendorEndpoints.h"

#include <httplib.h>

#include <chrono>
#include <thread>

// Enough workers that a delayed request never holds up the control endpoints or other calls.
static constexpr size_t kWorkers = 16;

// The demo account every run has.
static const QString kDemoUser = QStringLiteral("demo");
static const QString kDemoPassword = QStringLiteral("Velmora2026");
static constexpr qint64 kDemoBalance = 100000;
static const QString kDemoSign = QStringLiteral("【Velmora】");

// User-information fields 1..10 every account starts with: long messages up to 300 characters
// in parts of 67, the product title, vendor phones and messenger, the recharge link switched on
// with its address in the scrambled form the client expects ("qzt" marker, 'a' and 'o' swapped)
// pointing at this simulator's recharge page, single-message length 70, the signature.
static QStringList DefaultFields(int port)
{
    return {
        QStringLiteral("300"),
        QStringLiteral("Velmora短信平台"),
        QStringLiteral("400-800-2026"),
        QStringLiteral("010-62602026"),
        QStringLiteral("800020260"),
        QStringLiteral("1"),
        QStringLiteral("qzt127.0.0.1:%1/rechorge.htm").arg(port),
        QStringLiteral("70"),
        kDemoSign,
        QStringLiteral("67"),
    };
}

SimServer::SimServer(SimOptions options)
    : options_(std::move(options)),
      http_(std::make_unique<httplib::Server>()),
      faults_(std::make_unique<FaultInjector>()),
      recorder_(std::make_unique<RequestRecorder>())
{
}

SimServer::~SimServer() = default;

int SimServer::Start(QString* error)
{
    const int port = options_.port == 0 ? http_->bind_to_any_port("127.0.0.1")
                                        : (http_->bind_to_port("127.0.0.1", options_.port)
                                               ? options_.port
                                               : -1);
    if (port <= 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options_.port);
        return -1;
    }

    accounts_ = std::make_unique<AccountStore>(kDemoSign, DefaultFields(port));
    AccountStore::Update demo;
    demo.password = kDemoPassword;
    demo.balance = kDemoBalance;
    accounts_->Upsert(kDemoUser, demo);
    if (!options_.accountsFile.isEmpty() && !accounts_->LoadFile(options_.accountsFile, error))
        return -1;
    for (const QString& item : options_.accounts) {
        const int first = item.indexOf(QLatin1Char(':'));
        const int last = item.lastIndexOf(QLatin1Char(':'));
        AccountStore::Update update;
        update.password = item.mid(first + 1, last - first - 1);
        update.balance = item.mid(last + 1).toLongLong();
        accounts_->Upsert(item.left(first), update);
    }
    if (!recorder_->Open(options_.recordFile, error))
        return -1;

    queryApi_ = std::make_unique<QueryApi>(*accounts_);
    soap_ = std::make_unique<SoapServices>(*accounts_);
    vendor_ = std::make_unique<VendorEndpoints>(
        *accounts_, VendorEndpoints::Options{options_.vendorVersion, options_.updaterFile});
    control_ = std::make_unique<ControlEndpoints>(*faults_, *accounts_, *recorder_);

    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // One request per connection: the client opens a fresh connection per call anyway, and a
    // dropped answer must not be retried silently by a client that reused a connection.
    http_->set_keep_alive_max_count(1);
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Handle(req, res);
    };
    http_->Get(".*", handler);
    http_->Post(".*", handler);
    return port;
}

void SimServer::Run()
{
    if (!stopRequested_)
        http_->listen_after_bind();
    runFinished_ = true;
}

void SimServer::Stop()
{
    stopRequested_ = true;
    faults_->Stop();
    // A stop that arrives while Run is just starting must still end it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http_->is_running() && !runFinished_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    http_->stop();
}

SimRequest SimServer::Parse(const httplib::Request& req) const
{
    SimRequest request;
    request.method = QString::fromStdString(req.method);
    request.path = QString::fromStdString(req.path);
    const auto mark = req.target.find('?');
    if (mark != std::string::npos)
        request.rawQuery = QByteArray::fromStdString(req.target.substr(mark + 1));
    request.body = QByteArray::fromStdString(req.body);
    for (const auto& [name, value] : req.headers) {
        // httplib adds the connection's addresses as pseudo headers; they were not received.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR"
            || name == "LOCAL_PORT")
            continue;
        request.headers.append({QString::fromStdString(name), QString::fromStdString(value)});
    }

    if (SoapServices::Serves(request.path) && request.method == QLatin1String("POST")) {
        SoapServices::ReadEnvelope(request);
        return request;
    }
    for (const auto& [name, bytes] : wire::SplitQuery(request.rawQuery)) {
        request.params.insert(name, QueryApi::IsUtf8Param(request.path, name)
                                        ? wire::FromUtf8(bytes)
                                        : wire::FromGbk(bytes));
    }
    return request;
}

SimResponse SimServer::Dispatch(const SimRequest& request)
{
    if (auto answer = queryApi_->Handle(request))
        return *answer;
    if (auto answer = soap_->Handle(request))
        return *answer;
    if (auto answer = vendor_->Handle(request))
        return *answer;
    return {404, "Not Found", "text/plain; charset=UTF-8"};
}

static void Send(httplib::Response& res, const SimResponse& answer)
{
    res.status = answer.status;
    res.set_content(answer.body.constData(), size_t(answer.body.size()),
                    answer.contentType.toStdString());
}

// The headers at once, then the body one byte at a time, each after a pause of ms milliseconds: a
// client that waits for the whole answer without a time limit of its own waits as long as the
// body takes, however short the body.
static void SendSlowly(httplib::Response& res, const SimResponse& answer, FaultInjector& faults,
                       int ms)
{
    res.status = answer.status;
    const QByteArray body = answer.body;
    res.set_content_provider(
        size_t(body.size()), answer.contentType.toStdString(),
        [body, ms, &faults](size_t offset, size_t, httplib::DataSink& sink) {
            if (!faults.Sleep(ms))
                return false;
            return sink.write(body.constData() + offset, 1);
        });
}

void SimServer::Handle(const httplib::Request& req, httplib::Response& res)
{
    const QString path = QString::fromStdString(req.path);
    if (ControlEndpoints::Serves(path)) {
        Send(res, control_->Handle(QString::fromStdString(req.method), path,
                                   QByteArray::fromStdString(req.body)));
        return;
    }

    const SimRequest request = Parse(req);
    // Recorded before anything is answered, so a test sees the request even when it is
    // dropped, and sees it by the time the client has its answer.
    recorder_->Record(request);

    std::optional<int> slowMs;
    if (const auto fault = faults_->TakeFault(path)) {
        switch (fault->mode) {
        case FaultInjector::Mode::Delay:
            if (!faults_->Sleep(fault->ms)) {
                Send(res, {503, "abandoned", "text/plain; charset=UTF-8"});
                return;
            }
            break;
        case FaultInjector::Mode::Drop:
            if (!DropConnection(req.local_port, req.remote_port))
                Send(res, {500, "drop is not supported here", "text/plain; charset=UTF-8"});
            return;
        case FaultInjector::Mode::Http500:
            Send(res, {500, "Internal Server Error", "text/plain; charset=UTF-8"});
            return;
        case FaultInjector::Mode::Garbage:
            // Neither XML nor a number, whatever the endpoint.
            Send(res, {200, QByteArray("?!#garbage~\x01\x02", 13), "text/plain; charset=UTF-8"});
            return;
        case FaultInjector::Mode::Slow:
            slowMs = fault->ms;
            break;
        case FaultInjector::Mode::None:
            break;
        }
    }

    SimResponse answer;
    if (const auto fixed = faults_->TakeAnswer(path)) {
        const QByteArray type = SoapServices::Serves(path) ? "text/xml; charset=utf-8"
                                                           : "text/plain; charset=UTF-8";
        answer = {200, *fixed, type};
    } else {
        answer = Dispatch(request);
    }
    if (slowMs)
        SendSlowly(res, answer, *faults_, *slowMs);
    else
        Send(res, answer);
}
