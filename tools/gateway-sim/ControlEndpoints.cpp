/*
 * Serves the simulator's control requests: POST only, with an optional JSON object body,
 * dispatched by exact path to setting a fault, creating or changing an account, setting a canned
 * answer, or a reset. It writes into the fault injector, the request recorder and the account
 * store it holds. Each success answers {"ok":true}; bad input gets 400 with a JSON reason, other
 * methods 405 and unknown paths 404.
 */
#include "ControlEndpoints.h"

#include "AccountStore.h"
#include "FaultInjector.h"
#include "RequestRecorder.h"

#include <QJsonDocument>
#include <QJsonObject>

static SimResponse Ok()
{
    return {200, "{\"ok\":true}", "application/json"};
}

// The reason travels in a compact JSON object whose ok is false.
static SimResponse BadRequest(const QString& reason)
{
    const QJsonObject error{{QStringLiteral("ok"), false}, {QStringLiteral("error"), reason}};
    return {400, QJsonDocument(error).toJson(QJsonDocument::Compact), "application/json"};
}

SimResponse ControlEndpoints::Handle(const QString& method, const QString& path,
                                     const QByteArray& body)
{
    if (method != QLatin1String("POST"))
        return {405, "POST only", "text/plain; charset=UTF-8"};
    QJsonObject json;
    // A blank body counts as an empty object, so reset needs none; a JSON array or scalar is
    // refused with 400.
    if (!body.trimmed().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return BadRequest(QStringLiteral("body is not a JSON object"));
        json = doc.object();
    }
    if (path == QLatin1String("/__sim/fault"))
        return Fault(json);
    if (path == QLatin1String("/__sim/account"))
        return Account(json);
    if (path == QLatin1String("/__sim/answer"))
        return Answer(json);
    // Reset clears the fault injector and truncates the recorder; the account store is not
    // touched.
    if (path == QLatin1String("/__sim/reset")) {
        faults_.Clear();
        recorder_.Truncate();
        return Ok();
    }
    return {404, "unknown control endpoint", "text/plain; charset=UTF-8"};
}

SimResponse ControlEndpoints::Fault(const QJsonObject& json)
{
    const auto mode = FaultInjector::ParseMode(json.value(QStringLiteral("mode")).toString());
    if (!mode)
        return BadRequest(QStringLiteral("mode must be delay, drop, http500, garbage, slow or none"));
    // ms defaults to 0 and count to 1; an absent path is passed on as an empty text.
    const int ms = json.value(QStringLiteral("ms")).toInt(0);
    const int count = json.value(QStringLiteral("count")).toInt(1);
    faults_.SetFault(*mode, ms, count, json.value(QStringLiteral("path")).toString());
    return Ok();
}

SimResponse ControlEndpoints::Account(const QJsonObject& json)
{
    const QString user = json.value(QStringLiteral("user")).toString();
    if (user.isEmpty())
        return BadRequest(QStringLiteral("user is required"));
    AccountStore::Update update;
    // Only keys present in the body go into the Update, so an existing account keeps every value
    // not named.
    if (json.contains(QStringLiteral("password")))
        update.password = json.value(QStringLiteral("password")).toString();
    if (json.contains(QStringLiteral("balance"))) {
        const QJsonValue balance = json.value(QStringLiteral("balance"));
        if (!balance.isDouble())
            return BadRequest(QStringLiteral("balance must be a number"));
        // Balance must be a JSON number; the cast cuts a fraction toward zero, e.g. 12.9 becomes
        // 12.
        update.balance = qint64(balance.toDouble());
    }
    if (json.contains(QStringLiteral("sign")))
        update.sign = json.value(QStringLiteral("sign")).toString();
    if (json.contains(QStringLiteral("fields")))
        update.fields = json.value(QStringLiteral("fields")).toString();
    accounts_.Upsert(user, update);
    return Ok();
}

SimResponse ControlEndpoints::Answer(const QJsonObject& json)
{
    const QString path = json.value(QStringLiteral("path")).toString();
    if (path.isEmpty())
        return BadRequest(QStringLiteral("path is required"));
    // bodyBase64 carries answers that are not UTF-8 (a GBK text, stray bytes).
    QByteArray body;
    // bodyBase64 wins when both keys are given, and a plain body is sent as UTF-8; count defaults
    // to 1.
    if (json.contains(QStringLiteral("bodyBase64")))
        body = QByteArray::fromBase64(json.value(QStringLiteral("bodyBase64")).toString().toLatin1());
    else
        body = json.value(QStringLiteral("body")).toString().toUtf8();
    faults_.SetAnswer(path, body, json.value(QStringLiteral("count")).toInt(1));
    return Ok();
}
