#pragma once

// Reading the simulator's request record (GatewaySim::requests()): one JSON object a request.

#include <QJsonObject>
#include <QString>

namespace testsupport {

inline QString Path(const QJsonObject& request)
{
    return request.value(QStringLiteral("path")).toString();
}

inline QString Operation(const QJsonObject& request)
{
    return request.value(QStringLiteral("operation")).toString();
}

// A decoded parameter (query string or SOAP operation child) by name.
inline QString Param(const QJsonObject& request, const QString& name)
{
    return request.value(QStringLiteral("params")).toObject().value(name).toString();
}

// A request header by name, whatever its letter case; a null text when absent.
inline QString Header(const QJsonObject& request, const QString& name)
{
    const QJsonObject headers = request.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QString();
}

} // namespace testsupport
