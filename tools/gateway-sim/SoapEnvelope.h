#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// SOAP 1.1 document/literal as the gateway services speak it: the Body holds one element named
// after the operation, with one child element per parameter. Names are matched by local name,
// whatever prefix or namespace the caller uses.
namespace soap {

struct Call {
    QString operation;
    QString ns;                                 // namespace of the operation element
    QList<QPair<QString, QString>> params;      // local name and text, in document order
};

// Reads a request envelope. Returns false and the reason when the body is not a well-formed
// SOAP envelope with an operation element in its Body.
bool ParseCall(const QByteArray& body, Call* call, QString* error);

// <operationResponse><resultElement>value</resultElement></operationResponse> in an envelope,
// in the namespace the request used.
QByteArray Result(const QString& operation, const QString& ns, const QString& resultElement,
                  const QString& value);

// A SOAP 1.1 Fault; code is "Client" or "Server".
QByteArray Fault(const QString& code, const QString& text);

} // namespace soap
