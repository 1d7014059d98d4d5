/*
 * Describes four fixed SOAP contracts and drives one call from end to end. A typed method on
 * SOAProxyServicePortType, ISmsServicePortType or BusinessService names its operation and hands
 * its arguments to Invoke. Invoke builds the envelope with BuildSoapRequest, posts it through a
 * fresh HttpClient and reads the result back with ReadSoapResponse. The contracts are
 * function-local statics that clients hold by reference, and each accessor returns the same object
 * on every call. Failures leave as SoapError, split into SoapFault when the service refused the
 * call and SoapTransportError when the exchange was lost.
 */
#include "core/gateway/SoapClient.h"

#include "core/base/TrimControl.h"
#include "core/gateway/HttpClient.h"
#include "core/gateway/HttpQueryClient.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// These definitions get external linkage from the extern declarations in SoapClient.h, included
// above. A namespace-scope const object without such a declaration would be internal to this file.
const char* const kSOAProxyServiceNamespace = "http://service.velmora.cn/SOAProxyService";
const char* const kISmsServiceNamespace = "http://service.velmora.cn/ISmsService";
const char* const kBusinessServiceNamespace = "http://service.velmora.cn/BusinessService";

namespace {

// The SOAP 1.1 envelope namespace, used when writing. The reader below matches Envelope, Body and
// Fault by local name only, so it accepts any namespace on them.
const QString kEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// These shorthands keep the contract tables below readable; each name literal is read as Latin-1.
SoapParam Text(const char* name)
{
    return {QString::fromLatin1(name), SoapType::Text};
}

SoapParam Integer(const char* name)
{
    return {QString::fromLatin1(name), SoapType::Integer};
}

// An empty resultElement (the default) registers no result name, so ReadSoapResponse takes the
// first child of the response element. This applies to modifySign, report and every
// BusinessService operation.
SoapOperation Op(const char* name, QList<SoapParam> params, SoapType result,
                 const char* resultElement = "")
{
    return {QString::fromLatin1(name), std::move(params), result,
            QString::fromLatin1(resultElement)};
}

// Short aliases for the result column of the tables.
constexpr auto kText = SoapType::Text;
constexpr auto kInt = SoapType::Integer;

} // namespace

// Linear search with exact, case-sensitive names, where the first matching entry wins. nullptr
// means the contract has no such operation, which BuildSoapRequest turns into a SoapError.
const SoapOperation* SoapContract::find(const QString& operation) const
{
    for (const SoapOperation& op : operations) {
        if (op.name == operation)
            return &op;
    }
    return nullptr;
}

// Built once on first use and kept until program exit, which lets SoapClient hold a plain
// reference to it for its whole life.
const SoapContract& SOAProxyServicePortTypeContract()
{
    static const SoapContract contract{
        QStringLiteral("SOAProxyServicePortType"),
        QString::fromLatin1(kSOAProxyServiceNamespace),
        {
            Op("validateUser", {Text("in0"), Text("in1")}, kInt, "out"),
            Op("noticeInfo", {}, kText, "out"),
            Op("sendMsg", {Text("in0"), Text("in1"), Text("in2"), Text("in3")}, kInt, "out"),
            Op("modifyPassword", {Text("in0"), Text("in1"), Text("in2")}, kInt, "out"),
            Op("modifySign", {Text("in0"), Text("in1"), Text("in2")}, kInt),
            Op("sendTimelyMsg", {Text("in0"), Text("in1"), Text("in2"), Text("in3"), Text("in4")},
               kInt, "out"),
            Op("userInfo", {Text("in0"), Text("in1")}, kText, "out"),
            Op("msgCount", {Text("in0"), Text("in1")}, kInt, "out"),
            Op("noticeInfoNew", {Text("in0"), Text("in1")}, kText, "out"),
        }};
    return contract;
}

// find matches by name, so the different order changes no envelope. Only modifySign is missing, so
// asking this contract for it throws in BuildSoapRequest.
const SoapContract& SOAProxyServicePortTypeSecondContract()
{
    static const SoapContract contract{
        QStringLiteral("SOAProxyServicePortType"),
        QString::fromLatin1(kSOAProxyServiceNamespace),
        {
            Op("validateUser", {Text("in0"), Text("in1")}, kInt, "out"),
            Op("noticeInfo", {}, kText, "out"),
            Op("noticeInfoNew", {Text("in0"), Text("in1")}, kText, "out"),
            Op("sendMsg", {Text("in0"), Text("in1"), Text("in2"), Text("in3")}, kInt, "out"),
            Op("modifyPassword", {Text("in0"), Text("in1"), Text("in2")}, kInt, "out"),
            Op("sendTimelyMsg", {Text("in0"), Text("in1"), Text("in2"), Text("in3"), Text("in4")},
               kInt, "out"),
            Op("userInfo", {Text("in0"), Text("in1")}, kText, "out"),
            Op("msgCount", {Text("in0"), Text("in1")}, kInt, "out"),
        }};
    return contract;
}

// Every parameter is Text, so values such as SEQ travel exactly as the caller's text. report
// registers no result name and takes the first child.
const SoapContract& ISmsServicePortTypeContract()
{
    static const SoapContract contract{
        QStringLiteral("ISmsServicePortType"),
        QString::fromLatin1(kISmsServiceNamespace),
        {
            Op("account", {Text("ECODE"), Text("USERNAME"), Text("PASSWORD")}, kText, "out"),
            Op("updatePassword",
               {Text("ECODE"), Text("USERNAME"), Text("PASSWORD"), Text("NEWPASSWORD")}, kText,
               "out"),
            Op("smsSend",
               {Text("ECODE"), Text("EXTNO"), Text("USERNAME"), Text("PASSWORD"), Text("MOBILE"),
                Text("CONTENT"), Text("SEQ"), Text("SENDTIME"), Text("TASK")},
               kText, "out"),
            Op("mo", {Text("ECODE"), Text("USERNAME"), Text("PASSWORD")}, kText, "out"),
            Op("report", {Text("ECODE"), Text("USERNAME"), Text("PASSWORD")}, kText),
        }};
    return contract;
}

// No operation here registers a result name, so each reads the first child of its response
// element. getReceivedMsg and getReceipt declare Integer parameters, yet the envelope writes every
// argument as the text it is given.
const SoapContract& BusinessServiceContract()
{
    static const SoapContract contract{
        QStringLiteral("BusinessService"),
        QString::fromLatin1(kBusinessServiceNamespace),
        {
            Op("validateUser", {Text("account"), Text("password")}, kInt),
            Op("modifyPassword", {Text("account"), Text("oldPassword"), Text("newPassword")},
               kInt),
            Op("sendBatchMessage",
               {Text("account"), Text("password"), Text("destmobile"), Text("msgText")}, kInt),
            Op("getReceivedMsg", {Text("account"), Text("password"), Integer("param")}, kText),
            Op("getReceipt", {Text("account"), Text("password"), Integer("taskID")}, kText),
            Op("sendTimelyMessage",
               {Text("account"), Text("password"), Text("sendDateTime"), Text("destmobile"),
                Text("msgText")},
               kInt),
            Op("getTimelySendStatus",
               {Text("account"), Text("password"), Text("datetime_from"), Text("datetime_to")},
               kText),
            Op("getUserInfo", {Text("account"), Text("password")}, kText),
            Op("sendMessage",
               {Text("account"), Text("password"), Text("destmobile"), Text("msgText")}, kInt),
        }};
    return contract;
}

// ---- Envelopes -------------------------------------------------------------------------------

QByteArray BuildSoapRequest(const SoapContract& contract, const QString& operation,
                            const QStringList& args)
{
    // Checked before anything is written, so a bad call never yields a partial envelope.
    const SoapOperation* op = contract.find(operation);
    if (!op) {
        throw SoapError(QStringLiteral("%1 has no operation %2")
                            .arg(contract.interfaceName, operation)
                            .toStdString());
    }
    // Arity must match exactly: sendMsg with three arguments throws "sendMsg takes 4 arguments,
    // not 3". Parameter types are not checked.
    if (args.size() != op->params.size()) {
        throw SoapError(QStringLiteral("%1 takes %2 arguments, not %3")
                            .arg(operation)
                            .arg(op->params.size())
                            .arg(args.size())
                            .toStdString());
    }

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Declaring the prefix before the Envelope start tag puts xmlns:soap on Envelope itself, so
    // Envelope and Body are written as soap:Envelope and soap:Body.
    xml.writeNamespace(kEnvelopeNamespace, QStringLiteral("soap"));
    xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Body"));
    // The operation element declares the service namespace as its default, so it and its
    // parameter children are qualified without prefixes.
    xml.writeDefaultNamespace(contract.namespaceUri);
    xml.writeStartElement(contract.namespaceUri, op->name);
    // Arguments pair with parameters by position. For noticeInfoNew with "u" and an empty string,
    // the operation element holds in0 with u and an empty in1. QXmlStreamWriter escapes the text,
    // so markup characters in a message arrive as plain text.
    for (int i = 0; i < op->params.size(); ++i)
        xml.writeTextElement(contract.namespaceUri, op->params.at(i).name, args.at(i));
    // Closes the operation, Body and Envelope, in that order.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

namespace {

// The content of the current element as text, nested markup written back as tags, so that a
// result which is itself a piece of XML reads the same whether the service escaped it or not.
QString ReadInner(QXmlStreamReader& xml)
{
    QString text;
    // Starts at 1 because the caller has just read the start tag. The loop stops after consuming
    // the matching end tag, so the caller's reader sits on that end tag and the caller must lower
    // its own depth count.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Nested tags are rebuilt from the qualified name alone, dropping attributes and
            // namespace declarations. An empty nested element comes back as an open and close
            // pair.
            text += QLatin1Char('<') + xml.qualifiedName().toString() + QLatin1Char('>');
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            // Depth 0 is the end tag of the element the reading began in, which is not part of its
            // content.
            if (depth > 0)
                text += QLatin1String("</") + xml.qualifiedName().toString() + QLatin1Char('>');
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Character data arrives already unescaped. An escaped result &lt;r&gt;1&lt;/r&gt; and
            // a nested r element holding 1 therefore both yield the same text.
            text += xml.text();
            break;
        // Comments and processing instructions are dropped.
        default:
            break;
        }
    }
    return text;
}

} // namespace

QString ReadSoapResponse(const SoapOperation& operation, const QByteArray& envelope)
{
    QXmlStreamReader xml(envelope);
    // Element depth: 1 is Envelope, 2 is Body or Header, 3 is the response element or Fault, and 4
    // is their children.
    int depth = 0;
    bool inEnvelope = false;
    bool inBody = false;
    // True while inside a non-Fault child of Body, before any result was found.
    bool inResponse = false;
    bool found = false;
    bool fault = false;
    QString faultText;
    QString result;

    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // When a depth-3 response element closes, depth returns to 2. If none of its children was
        // taken, a later sibling may then be tried as the response.
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (depth == 2)
                inResponse = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = xml.name();
        // The root must be Envelope; any other root ends the read with a SoapError at once, before
        // the fault and result checks.
        if (depth == 1) {
            if (name != QLatin1String("Envelope"))
                throw SoapError("the answer is no SOAP envelope");
            inEnvelope = true;
        } else if (depth == 2 && inEnvelope) {
            // Only Body opens the way down. A Header sibling sets this false, so its children are
            // never read as results.
            inBody = name == QLatin1String("Body");
        } else if (depth == 3 && inBody) {
            // Once Fault is seen it stays set and wins over any result, even one found earlier.
            if (name == QLatin1String("Fault")) {
                fault = true;
            } else if (!found) {
                inResponse = true;
            }
        } else if (depth == 4 && fault) {
            // The text of faultstring always replaces what is held, while any other fault child
            // fills faultText only while it is empty. With faultcode then faultstring, faultstring
            // wins; with only faultcode and detail, the faultcode text is kept.
            const QString part = name.toString();
            const QString value = ReadInner(xml).trimmed();
            // ReadInner consumed this child's end tag, so the EndElement branch never sees it.
            // Lowering depth here keeps the count right.
            --depth;
            if (part == QLatin1String("faultstring") || faultText.isEmpty())
                faultText = value;
        } else if (depth == 4 && inResponse && !found) {
            // With a registered name, only the child of that name counts and other children are
            // skipped. Without one, the first child is taken.
            const bool wanted = operation.resultElement.isEmpty()
                || name == operation.resultElement;
            if (wanted) {
                // Attributes must be read before ReadInner moves the reader past the start tag.
                // xsi:nil="true" gives an empty result, the same as an empty element.
                const bool nil = xml.attributes()
                                     .value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                            QStringLiteral("nil"))
                    == QLatin1String("true");
                result = ReadInner(xml);
                if (nil)
                    result.clear();
                --depth;
                found = true;
            }
        }
    }
    // The checks come in a fixed order: a malformed document beats a fault, and a fault beats a
    // found result.
    if (xml.hasError())
        throw SoapError(("malformed SOAP answer: " + xml.errorString()).toStdString());
    if (fault)
        throw SoapFault(("SOAP fault: " + faultText).toStdString());
    // Reached when no response element held a wanted child, or when Body held no element at all.
    if (!found)
        throw SoapError(("no result in the answer to " + operation.name).toStdString());
    return result;
}

// ---- Clients ---------------------------------------------------------------------------------

SoapClient::SoapClient(const SoapContract& contract, QString address)
    : m_contract(contract)
    , m_address(TrimControl(address))
{
}

QString SoapClient::Invoke(const QString& operation, const QStringList& args) const
{
    // Building first makes an unknown operation or a wrong argument count throw before any
    // connection is made. It also guarantees op below is non-null.
    const QByteArray request = BuildSoapRequest(m_contract, operation, args);
    const SoapOperation* op = m_contract.find(operation);

    // A fresh client per call, with no proxy applied.
    HttpClient http;
    // SOAP 1.1 requires the SOAPAction header; these services take the empty quoted value.
    http.AddHeader(QByteArrayLiteral("SOAPAction: \"\""));
    QByteArray answer;
    if (!http.Post(m_address.toUtf8(), QByteArrayLiteral("text/xml; charset=utf-8"), request,
                   &answer)) {
        // A service reports its faults with status 500; name the fault when there is one. Only
        // a complete answer holding a SOAP fault comes from the service: anything else (no
        // answer, one cut off by the time limit, an error page) is a lost exchange.
        QString why = http.errorText();
        bool serviceFault = false;
        // Status 0 means no HTTP status arrived, so there is no body to classify and the failure
        // stays a transport error.
        if (http.status() != 0) {
            try {
                // Parsed only to classify the failure. A body that reads as a normal result adds
                // nothing to the message and still ends as a transport error.
                ReadSoapResponse(*op, answer);
            } catch (const SoapFault& e) {
                serviceFault = true;
                why += QLatin1String(": ") + QString::fromStdString(e.what());
            } catch (const SoapError& e) {
                why += QLatin1String(": ") + QString::fromStdString(e.what());
            }
        }
        const std::string what = (operation + QLatin1String(" failed: ") + why).toStdString();
        // SoapFault needs all three conditions: a fault in the body, delivery Answered, and no
        // tooLarge mark. For example, a 500 carrying a SOAP fault throws SoapFault with
        // "validateUser failed: " plus the error text and the fault text. The same status with an
        // HTML page throws SoapTransportError.
        if (serviceFault && http.delivery() == HttpClient::Delivery::Answered && !http.tooLarge())
            throw SoapFault(what);
        throw SoapTransportError(what);
    }
    // A successful status still goes through the full read, so a fault inside a success answer
    // also throws SoapFault.
    QString result = ReadSoapResponse(*op, answer);
    // For Integer operations the trimmed text is checked here and returned as QString::number of
    // the parsed value. Invoke therefore gives them the decimal form of the number rather than the
    // raw text.
    if (op->result == SoapType::Integer) {
        int v = 0;
        if (!ParseIntegerAnswer(result.trimmed(), &v))
            throw SoapError((operation + QLatin1String(" answered no integer")).toStdString());
        return QString::number(v);
    }
    return result;
}

// Parses Invoke's text, which for an Integer operation is already the normalized decimal. For a
// Text operation, the raw result must itself parse after trimming, or a SoapError follows.
int SoapClient::InvokeInteger(const QString& operation, const QStringList& args) const
{
    const QString text = Invoke(operation, args);
    int v = 0;
    if (!ParseIntegerAnswer(text.trimmed(), &v))
        throw SoapError((operation + QLatin1String(" answered no integer")).toStdString());
    return v;
}

// Binds the client to the static contract; the address is stored after TrimControl.
SOAProxyServicePortType::SOAProxyServicePortType(const QString& address)
    : SoapClient(SOAProxyServicePortTypeContract(), address)
{
}

// Each typed method passes its arguments in the contract's declaration order. It uses
// InvokeInteger exactly for the operations whose contract result is Integer, and Invoke for the
// rest.
int SOAProxyServicePortType::validateUser(const QString& in0, const QString& in1) const
{
    return InvokeInteger(QStringLiteral("validateUser"), {in0, in1});
}

QString SOAProxyServicePortType::noticeInfo() const
{
    // noticeInfo declares no parameters, so the empty list passes the arity check.
    return Invoke(QStringLiteral("noticeInfo"), {});
}

int SOAProxyServicePortType::sendMsg(const QString& in0, const QString& in1, const QString& in2,
                                     const QString& in3) const
{
    return InvokeInteger(QStringLiteral("sendMsg"), {in0, in1, in2, in3});
}

int SOAProxyServicePortType::modifyPassword(const QString& in0, const QString& in1,
                                            const QString& in2) const
{
    return InvokeInteger(QStringLiteral("modifyPassword"), {in0, in1, in2});
}

int SOAProxyServicePortType::modifySign(const QString& in0, const QString& in1,
                                        const QString& in2) const
{
    return InvokeInteger(QStringLiteral("modifySign"), {in0, in1, in2});
}

int SOAProxyServicePortType::sendTimelyMsg(const QString& in0, const QString& in1,
                                           const QString& in2, const QString& in3,
                                           const QString& in4) const
{
    return InvokeInteger(QStringLiteral("sendTimelyMsg"), {in0, in1, in2, in3, in4});
}

QString SOAProxyServicePortType::userInfo(const QString& in0, const QString& in1) const
{
    return Invoke(QStringLiteral("userInfo"), {in0, in1});
}

int SOAProxyServicePortType::msgCount(const QString& in0, const QString& in1) const
{
    return InvokeInteger(QStringLiteral("msgCount"), {in0, in1});
}

QString SOAProxyServicePortType::noticeInfoNew(const QString& in0, const QString& in1) const
{
    return Invoke(QStringLiteral("noticeInfoNew"), {in0, in1});
}

// All five methods return the result text as the service sends it.
ISmsServicePortType::ISmsServicePortType(const QString& address)
    : SoapClient(ISmsServicePortTypeContract(), address)
{
}

QString ISmsServicePortType::account(const QString& ECODE, const QString& USERNAME,
                                     const QString& PASSWORD) const
{
    return Invoke(QStringLiteral("account"), {ECODE, USERNAME, PASSWORD});
}

QString ISmsServicePortType::updatePassword(const QString& ECODE, const QString& USERNAME,
                                            const QString& PASSWORD,
                                            const QString& NEWPASSWORD) const
{
    return Invoke(QStringLiteral("updatePassword"), {ECODE, USERNAME, PASSWORD, NEWPASSWORD});
}

QString ISmsServicePortType::smsSend(const QString& ECODE, const QString& EXTNO,
                                     const QString& USERNAME, const QString& PASSWORD,
                                     const QString& MOBILE, const QString& CONTENT,
                                     const QString& SEQ, const QString& SENDTIME,
                                     const QString& TASK) const
{
    // The nine arguments follow the contract order ECODE, EXTNO, USERNAME, PASSWORD, MOBILE,
    // CONTENT, SEQ, SENDTIME, TASK. Swapping two here would send each under the other's element
    // name without any error.
    return Invoke(QStringLiteral("smsSend"),
                  {ECODE, EXTNO, USERNAME, PASSWORD, MOBILE, CONTENT, SEQ, SENDTIME, TASK});
}

QString ISmsServicePortType::mo(const QString& ECODE, const QString& USERNAME,
                                const QString& PASSWORD) const
{
    return Invoke(QStringLiteral("mo"), {ECODE, USERNAME, PASSWORD});
}

QString ISmsServicePortType::report(const QString& ECODE, const QString& USERNAME,
                                    const QString& PASSWORD) const
{
    return Invoke(QStringLiteral("report"), {ECODE, USERNAME, PASSWORD});
}

BusinessService::BusinessService(const QString& address)
    : SoapClient(BusinessServiceContract(), address)
{
}

int BusinessService::validateUser(const QString& account, const QString& password) const
{
    return InvokeInteger(QStringLiteral("validateUser"), {account, password});
}

int BusinessService::modifyPassword(const QString& account, const QString& oldPassword,
                                    const QString& newPassword) const
{
    return InvokeInteger(QStringLiteral("modifyPassword"), {account, oldPassword, newPassword});
}

int BusinessService::sendBatchMessage(const QString& account, const QString& password,
                                      const QString& destmobile, const QString& msgText) const
{
    return InvokeInteger(QStringLiteral("sendBatchMessage"),
                         {account, password, destmobile, msgText});
}

QString BusinessService::getReceivedMsg(const QString& account, const QString& password,
                                        int param) const
{
    // The integer goes out as decimal text, so param 5 is sent as "5".
    return Invoke(QStringLiteral("getReceivedMsg"), {account, password, QString::number(param)});
}

QString BusinessService::getReceipt(const QString& account, const QString& password,
                                    int taskID) const
{
    return Invoke(QStringLiteral("getReceipt"), {account, password, QString::number(taskID)});
}

int BusinessService::sendTimelyMessage(const QString& account, const QString& password,
                                       const QString& sendDateTime, const QString& destmobile,
                                       const QString& msgText) const
{
    return InvokeInteger(QStringLiteral("sendTimelyMessage"),
                         {account, password, sendDateTime, destmobile, msgText});
}

QString BusinessService::getTimelySendStatus(const QString& account, const QString& password,
                                             const QString& datetime_from,
                                             const QString& datetime_to) const
{
    return Invoke(QStringLiteral("getTimelySendStatus"),
                  {account, password, datetime_from, datetime_to});
}

QString BusinessService::getUserInfo(const QString& account, const QString& password) const
{
    return Invoke(QStringLiteral("getUserInfo"), {account, password});
}

int BusinessService::sendMessage(const QString& account, const QString& password,
                                 const QString& destmobile, const QString& msgText) const
{
    return InvokeInteger(QStringLiteral("sendMessage"), {account, password, destmobile, msgText});
}

template <class Interface>
std::unique_ptr<Interface> MakeSoapClient(const QString& address)
{
    // The address passes through TrimControl here and again in the SoapClient constructor. The
    // template is defined only in this file, so the explicit instantiations below are the only
    // interfaces it can make.
    return std::make_unique<Interface>(TrimControl(address));
}

// Each instantiation pairs with an extern template declaration in SoapClient.h; another interface
// would need its own line here to link.
template std::unique_ptr<SOAProxyServicePortType>
MakeSoapClient<SOAProxyServicePortType>(const QString&);
template std::unique_ptr<ISmsServicePortType> MakeSoapClient<ISmsServicePortType>(const QString&);
template std::unique_ptr<BusinessService> MakeSoapClient<BusinessService>(const QString&);
