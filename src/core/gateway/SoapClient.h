#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// ---- Service contracts -----------------------------------------------------------------------
//
// Three of the gateway protocols are SOAP 1.1 services: document style, UTF-8, an empty SOAP
// action. A request body holds one element named after the operation, in the service's
// namespace, with one child element per parameter in declaration order; the response element
// holds the result in a child element, named "out" where the contract registers that name and
// otherwise whatever the service calls it (the first child is taken).

enum class SoapType { Text, Integer };

struct SoapParam {
    QString name;
    SoapType type = SoapType::Text;
};

struct SoapOperation {
    QString name;
    QList<SoapParam> params;
    SoapType result = SoapType::Integer;
    QString resultElement; // empty: no name registered
};

struct SoapContract {
    QString interfaceName;
    QString namespaceUri;
    QList<SoapOperation> operations;

    const SoapOperation* find(const QString& operation) const;
};

// The namespace URIs are our own; each service has its own.
extern const char* const kSOAProxyServiceNamespace;
extern const char* const kISmsServiceNamespace;
extern const char* const kBusinessServiceNamespace;

const SoapContract& SOAProxyServicePortTypeContract();
// A second declaration of the same interface (same name and namespace, no modifySign,
// noticeInfoNew third) is published by the service as well; nothing calls through it.
const SoapContract& SOAProxyServicePortTypeSecondContract();
const SoapContract& ISmsServicePortTypeContract();
const SoapContract& BusinessServiceContract();

// ---- Errors ----------------------------------------------------------------------------------

// Raised by a SOAP call for a SOAP fault, an HTTP error, a broken or timed-out connection, an
// answer that is no well-formed envelope, or a result of the wrong type. Callers turn it into
// their failure result.
class SoapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SoapError of a call that got no answer at all: no connection, a time limit (also one that
// cut a started answer off), a dropped or oversized answer, or an HTTP error status whose body is
// no SOAP fault (a server or proxy error page). The facade reports it as kTransportFailure.
class SoapTransportError : public SoapError {
public:
    using SoapError::SoapError;
};

// The SoapError of a well-formed SOAP fault: the service itself refused the call.
class SoapFault : public SoapError {
public:
    using SoapError::SoapError;
};

// ---- Envelopes (pure, so they can be checked without a server) -------------------------------

// The request envelope of one operation. Throws SoapError for an unknown operation or a wrong
// number of arguments.
QByteArray BuildSoapRequest(const SoapContract& contract, const QString& operation,
                            const QStringList& args);
// The result text of a response envelope. Throws SoapFault for a fault, SoapError for a
// malformed answer.
// A result element that holds markup of its own is returned as that markup's text.
QString ReadSoapResponse(const SoapOperation& operation, const QByteArray& envelope);

// ---- Clients ---------------------------------------------------------------------------------

// A client bound to one contract and one address. It is made for exactly one call and then
// released: every call opens its own connection, and nothing (cookies, login state) carries
// over to the next client. SOAP calls use no proxy: the proxy settings are for the plain HTTP
// requests only.
class SoapClient {
public:
    SoapClient(const SoapContract& contract, QString address);
    virtual ~SoapClient() = default;

    const SoapContract& contract() const { return m_contract; }
    const QString& address() const { return m_address; }

    // Calls one operation with its arguments in declaration order; integer parameters are
    // passed as their decimal text. Returns the result text; throws SoapError.
    QString Invoke(const QString& operation, const QStringList& args) const;
    // As Invoke for an operation with an integer result.
    int InvokeInteger(const QString& operation, const QStringList& args) const;

private:
    const SoapContract& m_contract;
    QString m_address;
};

class SOAProxyServicePortType : public SoapClient {
public:
    explicit SOAProxyServicePortType(const QString& address);
    int validateUser(const QString& in0, const QString& in1) const;
    QString noticeInfo() const;
    int sendMsg(const QString& in0, const QString& in1, const QString& in2,
                const QString& in3) const;
    int modifyPassword(const QString& in0, const QString& in1, const QString& in2) const;
    int modifySign(const QString& in0, const QString& in1, const QString& in2) const;
    int sendTimelyMsg(const QString& in0, const QString& in1, const QString& in2,
                      const QString& in3, const QString& in4) const;
    QString userInfo(const QString& in0, const QString& in1) const;
    int msgCount(const QString& in0, const QString& in1) const;
    QString noticeInfoNew(const QString& in0, const QString& in1) const;
};

// Every parameter and result of this service is text; numbers travel as decimal text.
class ISmsServicePortType : public SoapClient {
public:
    explicit ISmsServicePortType(const QString& address);
    QString account(const QString& ECODE, const QString& USERNAME,
                    const QString& PASSWORD) const;
    QString updatePassword(const QString& ECODE, const QString& USERNAME, const QString& PASSWORD,
                           const QString& NEWPASSWORD) const;
    QString smsSend(const QString& ECODE, const QString& EXTNO, const QString& USERNAME,
                    const QString& PASSWORD, const QString& MOBILE, const QString& CONTENT,
                    const QString& SEQ, const QString& SENDTIME, const QString& TASK) const;
    QString mo(const QString& ECODE, const QString& USERNAME, const QString& PASSWORD) const;
    QString report(const QString& ECODE, const QString& USERNAME, const QString& PASSWORD) const;
};

class BusinessService : public SoapClient {
public:
    explicit BusinessService(const QString& address);
    int validateUser(const QString& account, const QString& password) const;
    int modifyPassword(const QString& account, const QString& oldPassword,
                       const QString& newPassword) const;
    int sendBatchMessage(const QString& account, const QString& password,
                         const QString& destmobile, const QString& msgText) const;
    QString getReceivedMsg(const QString& account, const QString& password, int param) const;
    QString getReceipt(const QString& account, const QString& password, int taskID) const;
    int sendTimelyMessage(const QString& account, const QString& password,
                          const QString& sendDateTime, const QString& destmobile,
                          const QString& msgText) const;
    QString getTimelySendStatus(const QString& account, const QString& password,
                                const QString& datetime_from, const QString& datetime_to) const;
    QString getUserInfo(const QString& account, const QString& password) const;
    int sendMessage(const QString& account, const QString& password, const QString& destmobile,
                    const QString& msgText) const;
};

// A new client of one interface for one address (surrounding blanks removed). The caller makes
// one call on it and releases it.
template <class Interface>
std::unique_ptr<Interface> MakeSoapClient(const QString& address);

extern template std::unique_ptr<SOAProxyServicePortType>
MakeSoapClient<SOAProxyServicePortType>(const QString&);
extern template std::unique_ptr<ISmsServicePortType>
MakeSoapClient<ISmsServicePortType>(const QString&);
extern template std::unique_ptr<BusinessService> MakeSoapClient<BusinessService>(const QString&);
