#pragma once

#include "WireText.h"

#include <optional>

class AccountStore;
class FaultInjector;
class RequestRecorder;
class QJsonObject;

// The simulator's own endpoints under /__sim/ (POST, JSON body). They steer faults, fixed
// answers and accounts from a test; they are never recorded and never faulted.
class ControlEndpoints {
public:
    ControlEndpoints(FaultInjector& faults, AccountStore& accounts, RequestRecorder& recorder)
        : faults_(faults), accounts_(accounts), recorder_(recorder)
    {
    }

    static bool Serves(const QString& path) { return path.startsWith(QLatin1String("/__sim/")); }
    SimResponse Handle(const QString& method, const QString& path, const QByteArray& body);

private:
    SimResponse Fault(const QJsonObject& json);
    SimResponse Account(const QJsonObject& json);
    SimResponse Answer(const QJsonObject& json);

    FaultInjector& faults_;
    AccountStore& accounts_;
    RequestRecorder& recorder_;
};
