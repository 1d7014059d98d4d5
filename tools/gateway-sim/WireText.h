#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// What a request looks like once it has been taken apart, independent of the HTTP library.
struct SimRequest {
    QString method;
    QString path;                    // decoded path
    QByteArray rawQuery;             // as received, still percent-encoded
    QMap<QString, QString> params;   // decoded values (query parameters or SOAP parameters)
    QList<QPair<QString, QString>> headers;
    QByteArray body;
    // SOAP only: the operation element's local name and namespace, or the reason the envelope
    // could not be read.
    QString soapOperation;
    QString soapNamespace;
    QString soapError;
};

// What a handler answers. Handlers never see the HTTP library.
struct SimResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=UTF-8";

    static SimResponse Text(const QByteArray& body) { return {200, body, "text/plain; charset=UTF-8"}; }
    static SimResponse Number(qint64 value) { return Text(QByteArray::number(value)); }
};

namespace wire {

// Splits a raw query string into names and byte values: '+' is a space and %XX the byte XX,
// exactly as a form-encoded query is read. The first occurrence of a name wins.
QList<QPair<QString, QByteArray>> SplitQuery(const QByteArray& rawQuery);

// The client writes GBK for names, passwords and numbers and UTF-8 where the protocol says so.
// GB18030 decodes every GBK byte sequence and loses none of the others.
QString FromGbk(const QByteArray& bytes);
QString FromUtf8(const QByteArray& bytes);

} // namespace wire
