/*
 * Reads a SOAP 1.1 request body into the operation name, its namespace and a flat parameter list.
 * It writes the two answer shapes, a result envelope and a fault envelope. Reading is one forward
 * pass with QXmlStreamReader. Both writers share StartEnvelope and EndEnvelope, so they carry the
 * same soap-prefixed Envelope and Body.
 */
#include "SoapEnvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace soap {

static const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Reads the operation element the reader stands on, with its parameter children.
static void ReadOperation(QXmlStreamReader& xml, Call* call)
{
    call->operation = xml.name().toString();
    call->ns = xml.namespaceUri().toString();
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // Text of nested elements is included, so a parameter with sub-elements becomes their
        // joined text instead of being refused.
        const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        call->params.append({name, value});
    }
}

bool ParseCall(const QByteArray& body, Call* call, QString* error)
{
    *call = Call();
    QXmlStreamReader xml(body);
    bool haveOperation = false;
    // Only the local name is compared, so an Envelope in any namespace or with any prefix is
    // accepted.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Envelope")) {
        *error = xml.hasError() ? xml.errorString() : QStringLiteral("no SOAP Envelope");
        return false;
    }
    bool haveBody = false;
    while (xml.readNextStartElement()) {
        // Only the first Body is read; any later Body is skipped like a Header.
        if (xml.name() != QLatin1String("Body") || haveBody) {
            xml.skipCurrentElement();     // Header, or anything a SOAP stack adds
            continue;
        }
        haveBody = true;
        while (xml.readNextStartElement()) {
            // Only the first element inside the Body becomes the operation; later siblings are
            // skipped.
            if (haveOperation) {
                xml.skipCurrentElement();
                continue;
            }
            ReadOperation(xml, call);
            haveOperation = true;
        }
    }
    // Read to the end so that a body broken after the operation is refused too.
    while (!xml.atEnd())
        xml.readNext();
    // An XML error anywhere, even after a complete operation, is reported before the missing-Body
    // checks.
    if (xml.hasError()) {
        *error = QStringLiteral("malformed XML at line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    if (!haveBody) {
        *error = QStringLiteral("no SOAP Body");
        return false;
    }
    if (!haveOperation) {
        *error = QStringLiteral("empty SOAP Body");
        return false;
    }
    return true;
}

static void StartEnvelope(QXmlStreamWriter& xml)
{
    xml.writeStartDocument();
    xml.writeNamespace(kEnvelopeNs, QStringLiteral("soap"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
}

static void EndEnvelope(QXmlStreamWriter& xml)
{
    xml.writeEndElement();   // Body
    xml.writeEndElement();   // Envelope
    xml.writeEndDocument();
}

QByteArray Result(const QString& operation, const QString& ns, const QString& resultElement,
                  const QString& value)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    StartEnvelope(xml);
    const QString response = operation + QStringLiteral("Response");
    if (ns.isEmpty()) {
        xml.writeStartElement(response);
        xml.writeTextElement(resultElement, value);
    } else {
        // With a namespace, the response and result elements are qualified with prefix ns1;
        // without one, both are written unqualified.
        xml.writeNamespace(ns, QStringLiteral("ns1"));
        xml.writeStartElement(ns, response);
        xml.writeTextElement(ns, resultElement, value);
    }
    xml.writeEndElement();
    EndEnvelope(xml);
    return out;
}

QByteArray Fault(const QString& code, const QString& text)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    StartEnvelope(xml);
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Fault"));
    // faultcode and faultstring are unqualified in SOAP 1.1.
    xml.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:") + code);
    xml.writeTextElement(QStringLiteral("faultstring"), text);
    xml.writeEndElement();
    EndEnvelope(xml);
    return out;
}

} // namespace soap
