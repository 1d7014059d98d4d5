#pragma once

// SOAP answers in the simulator's own shape, for the fixed answers a test sets with
// GatewaySim::setAnswer.

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

namespace testsupport {

// <soap:Envelope><soap:Body><operationResponse><resultElement>value</…></…></…></…>
inline QByteArray SoapAnswer(const QString& operation, const QString& resultElement,
                             const QString& value)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    xml.writeNamespace(env, QStringLiteral("soap"));
    xml.writeStartElement(env, QStringLiteral("Envelope"));
    xml.writeStartElement(env, QStringLiteral("Body"));
    xml.writeStartElement(operation + QStringLiteral("Response"));
    xml.writeTextElement(resultElement, value);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// The notice as the vendor's notice service (noticeInfoNew) gives it.
inline QByteArray NoticeSoapAnswer(const QString& text)
{
    return SoapAnswer(QStringLiteral("noticeInfoNew"), QStringLiteral("out"), text);
}

} // namespace testsupport
