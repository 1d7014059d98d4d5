#pragma once

#include <QString>

// The gateway's own rules for a send request, shared by every protocol.
namespace sendrules {

// Result codes the client's send window knows by name.
enum Code {
    WrongAccount = -2,
    BadValue = -3,          // empty new password or signature
    EmptyContent = -6,
    BadNumbers = -20,
    BadTime = -23,
    NoBalance = -13,        // BusinessService says -1 instead
    NoBalanceBusiness = -1,
};

// Parts of a message: one SMS holds 70 characters, a longer text is cut into parts of 67.
int Parts(const QString& content);

// Counts the numbers of a request. Numbers are separated by ',', ';', '|' or white space; each
// must be 10 to 12 digits (a hyphen after a PHS area code is tolerated). Returns -1 when the
// list is empty or holds anything else.
int CountNumbers(const QString& numbers);

// Scheduled times: "yyyy-mm-dd hh:nn:ss" for the query API, ISmsService and SOAProxyService,
// "yyyymmddhhmmss" for BusinessService.
bool IsDashedTime(const QString& time);
bool IsCompactTime(const QString& time);

} // namespace sendrules
