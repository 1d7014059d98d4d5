#pragma once

// What the gateway tests read out of the simulator's request record.

#include "SimRequests.h"
#include "SoapAnswers.h"

#include "core/base/ConfigIni.h"
#include "core/gateway/GatewayClient.h"

#include <QJsonObject>
#include <QStringList>
#include <QXmlStreamReader>

namespace gwtest {

inline const QString kBusinessPath = QStringLiteral("/NOSmsPlatform/services/BusinessService");
inline const QString kSmsPath = QStringLiteral("/SMSInterfaceWS_ORA/smsService.ws");
inline const QString kProxyServicePath = QStringLiteral("/service/SOAProxyService");

// The endpoint a server of this kind is reached at, as the login builds it.
inline QString EndpointFor(const QString& base, int kind)
{
    switch (kind) {
    case 2:
    case 5: // an unknown Type still gets the smsService path at login
        return base + kSmsPath;
    case 3:
        return base;
    case 4:
        return base + kProxyServicePath;
    default:
        return base + kBusinessPath;
    }
}

inline GatewayClient ClientFor(const QString& base, int kind, const ConfigIni& config)
{
    return GatewayClient(GatewayServer{EndpointFor(base, kind), kind, config});
}

// "name=value" for every parameter the request carried, in the order it carried them: the
// children of the SOAP operation element, or the query string's names with the values the
// simulator decoded.
inline QStringList SentParams(const QJsonObject& request)
{
    QStringList out;
    if (request.value(QStringLiteral("method")).toString() == QLatin1String("POST")) {
        QXmlStreamReader xml(request.value(QStringLiteral("body")).toString());
        int depth = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 4) {
                    const QString name = xml.name().toString();
                    out << name + QLatin1Char('=') + xml.readElementText();
                    --depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        return out;
    }
    const QJsonObject params = request.value(QStringLiteral("params")).toObject();
    const QString query = request.value(QStringLiteral("query")).toString();
    for (const QString& pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        out << name + QLatin1Char('=') + params.value(name).toString();
    }
    return out;
}

// Where each kind carries the numbers, the text and the schedule, and its send operations.
struct KindNames {
    QString path;
    QString sendNow;
    QString sendTimed;
    QString numbers;
    QString content;
    QString time;
};

inline KindNames NamesOf(int kind)
{
    switch (kind) {
    case 1:
        return {kBusinessPath, "sendBatchMessage", "sendTimelyMessage", "destmobile", "msgText",
                "sendDateTime"};
    case 2:
        return {kSmsPath, "smsSend", "smsSend", "MOBILE", "CONTENT", "SENDTIME"};
    case 3:
        return {"/msgsend.do", QString(), QString(), "Mobiles", "Content", "SetTime"};
    default:
        return {kProxyServicePath, "sendMsg", "sendTimelyMsg", "in2", "in3", "in4"};
    }
}

// The answer of a send that the simulator is told to give instead of its own.
inline QByteArray SendAnswer(int kind, const QString& value)
{
    if (kind == 3)
        return value.toUtf8();
    return testsupport::SoapAnswer(NamesOf(kind).sendNow, QStringLiteral("out"), value);
}

// Shared with the other simulator tests.
using testsupport::Header;
using testsupport::Operation;
using testsupport::Path;
using testsupport::SoapAnswer;

} // namespace gwtest
