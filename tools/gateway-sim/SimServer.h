#pragma once

#include "SimOptions.h"
#include "WireText.h"

#include <atomic>
#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
}
class AccountStore;
class ControlEndpoints;
class FaultInjector;
class QueryApi;
class RequestRecorder;
class SoapServices;
class VendorEndpoints;

// Ties the HTTP server to the handlers. Every gateway request goes the same way: take it apart,
// record it, apply a pending fault, serve a fixed answer if one is set, else let the protocol
// handler answer.
class SimServer {
public:
    explicit SimServer(SimOptions options);
    ~SimServer();

    // Binds 127.0.0.1 and prepares accounts and the record file; returns the port, or -1 with
    // the reason.
    int Start(QString* error);
    // Serves until Stop; blocks.
    void Run();
    // Safe from any thread, also before Run has begun.
    void Stop();

private:
    void Handle(const httplib::Request& req, httplib::Response& res);
    SimRequest Parse(const httplib::Request& req) const;
    SimResponse Dispatch(const SimRequest& request);

    SimOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<FaultInjector> faults_;
    std::unique_ptr<RequestRecorder> recorder_;
    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<QueryApi> queryApi_;
    std::unique_ptr<SoapServices> soap_;
    std::unique_ptr<VendorEndpoints> vendor_;
    std::unique_ptr<ControlEndpoints> control_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> runFinished_{false};
};
