#pragma once

#include "WireText.h"

#include <optional>

class AccountStore;

// The HTTP query API of ServerKind 3: one GET per operation, the arguments in the query string,
// the answer a short text (as a rule one decimal integer, without a line break).
class QueryApi {
public:
    explicit QueryApi(AccountStore& accounts) : accounts_(accounts) {}

    static bool Serves(const QString& path);
    // Message content travels as UTF-8; every other value the client writes is GBK.
    static bool IsUtf8Param(const QString& path, const QString& name);

    // The answer for one of the API's paths, or nothing when the path is not the API's.
    std::optional<SimResponse> Handle(const SimRequest& request);

private:
    AccountStore& accounts_;
};
