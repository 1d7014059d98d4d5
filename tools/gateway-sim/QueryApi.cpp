/*
 * Answers the five query-API paths. It passes the account name, the password and each operation's
 * extra parameter, taken from the already decoded query, to the account store, and turns the
 * store's result into the plain-text answer.
 */
#include "QueryApi.h"

#include "AccountStore.h"

bool QueryApi::Serves(const QString& path)
{
    return path == QLatin1String("/acountinfo.do") || path == QLatin1String("/getuserinfo.do")
        || path == QLatin1String("/mpassword.do") || path == QLatin1String("/msign.do")
        || path == QLatin1String("/msgsend.do");
}

bool QueryApi::IsUtf8Param(const QString& path, const QString& name)
{
    return path == QLatin1String("/msgsend.do") && name == QLatin1String("Content");
}

std::optional<SimResponse> QueryApi::Handle(const SimRequest& request)
{
    if (!Serves(request.path))
        return std::nullopt;
    // A non-GET request to an API path gets 405 instead of falling through to the other handlers.
    if (request.method != QLatin1String("GET"))
        return SimResponse{405, "GET only", "text/plain; charset=UTF-8"};

    // A missing parameter becomes an empty string, so the store sees an empty value rather than an
    // absent one.
    const auto param = [&](const char* name) { return request.params.value(QLatin1String(name)); };
    const QString user = param("UserName");
    const QString password = param("Password");

    if (request.path == QLatin1String("/acountinfo.do"))
        return SimResponse::Number(accounts_.Balance(user, password));
    if (request.path == QLatin1String("/getuserinfo.do"))
        return SimResponse::Text(accounts_.UserInfo(user, password).toUtf8());
    if (request.path == QLatin1String("/mpassword.do"))
        return SimResponse::Number(accounts_.ChangePassword(user, password, param("NewPassword")));
    if (request.path == QLatin1String("/msign.do"))
        return SimResponse::Number(accounts_.ChangeSign(user, password, param("Sign")));

    // Only /msgsend.do reaches this point, since Serves accepts exactly five paths and four have
    // returned above.
    AccountStore::SendRequest send;
    send.user = user;
    send.password = password;
    send.numbers = param("Mobiles");
    send.content = param("Content");
    send.time = param("SetTime");
    send.timeRule = AccountStore::TimeRule::Optional;
    return SimResponse::Number(accounts_.Send(send));
}
