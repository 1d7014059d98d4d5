#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace gatewaysim_detail {
// The simulator built with the tests: each test executable knows its path as VELMORA_GATEWAY_SIM.
// Internal linkage on purpose, because the support library itself is compiled without that
// definition.
static inline QString BuiltProgram()
{
#ifdef VELMORA_GATEWAY_SIM
    return QStringLiteral(VELMORA_GATEWAY_SIM);
#else
    return QString();
#endif
}
} // namespace gatewaysim_detail

// Runs velmora-gateway-sim on a free loopback port for one test (or one test class) and steers
// it through its control endpoints. It talks plain HTTP and knows nothing of the program's own
// gateway code, so client and simulator stay independent peers.
//
// Every request the simulator receives is recorded in a file inside this object's own
// temporary folder; requests() reads it back.
class GatewaySim {
public:
    // program: the simulator to run. Empty: the one built with the tests, else the environment
    // variable VELMORA_GATEWAY_SIM, else the build tree's tools/gateway-sim.
    explicit GatewaySim(const QString& program = gatewaysim_detail::BuiltProgram());
    ~GatewaySim();
    GatewaySim(const GatewaySim&) = delete;
    GatewaySim& operator=(const GatewaySim&) = delete;

    // Starts the simulator and waits until it names its port. extraArgs go after the
    // simulator's own arguments (--port 0, --record, --exit-on-stdin-eof); do not pass
    // --record, requests() would no longer see anything.
    bool start(const QStringList& extraArgs = {});
    void stop();
    bool isRunning() const;

    int port() const { return port_; }
    QString baseUrl() const;                 // "http://127.0.0.1:N"
    QString recordFile() const { return recordFile_; }
    // Why the last start or control call failed.
    QString errorString() const { return error_; }

    // Recorded requests, in the order received: method, path, query (raw), params (decoded),
    // headers, body; SOAP requests also carry "operation".
    QList<QJsonObject> requests() const;

    // Control endpoints. Each returns true when the simulator accepted the call; a failure
    // also prints a warning, so a test that ignores the result still shows why it went wrong.
    bool reset();
    bool setFault(const QString& mode, int ms = 0, int count = 1, const QString& path = {});
    bool setAnswer(const QString& path, const QByteArray& body, int count = 1);
    // A null sign or fields (the default) leaves the account's value, or gives a new account the
    // demo's; an empty but non-null fields text (QStringLiteral("")) makes the user
    // information answer the balance alone.
    bool setAccount(const QString& user, const QString& password, int balance,
                    const QString& sign = {}, const QString& fields = {});

private:
    bool post(const QString& path, const QJsonObject& body);

    QString program_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    QString recordFile_;
    int port_ = 0;
    QString error_;
};
