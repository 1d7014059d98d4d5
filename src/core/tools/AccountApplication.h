#pragma once

#include "core/base/ResponsiveCall.h"
#include "core/base/ConfigIni.h"

#include <QString>

#include <functional>

class Dialogs;

// The application for a free test account: a prospective user gives a mobile number and a
// messenger (QQ) number, the vendor's web host creates the account and sends user name and
// password to that mobile by SMS.

// The message for input that must not be sent, or the empty text when both numbers are fine:
// the mobile number must be 11 or more digits beginning with "1"; the messenger number 4 to 11
// characters, all digits.
QString CheckAccountApplication(const QString& mobile, const QString& messenger);

// The message for the vendor's answer: "0" or "1" created, "-1" applied before, anything else
// the day's quota is full. The last two name contactNumber for help.
QString AccountApplicationAnswerMessage(const QString& answer, const QString& contactNumber);

// Sends the application: true and *answer when the vendor answered, false when the request
// failed. The real one is ApplyTestAccount of the vendor requests on a worker thread.
using AccountApplicationRequest =
    std::function<bool(const QString& messenger, const QString& mobile, QString* answer)>;

// The request to webBase + "autoadduser.do" with config.ini's proxy keys, made on a worker
// thread while the caller's events keep running. stop ends the wait early (as a failure).
AccountApplicationRequest VendorAccountApplication(const QString& webBase, const ConfigIni& config,
                                                   const StopCheck& stop = {});

// "马上申请": checks the input (a bad number is reported and nothing is sent), sends the
// application and reports the answer. A failed request shows nothing. Every message goes
// through ShowWarn with the caption "Velmora" and no cancel button. Returns true when the
// request was answered.
bool RunAccountApplication(Dialogs& dialogs, const QString& mobile, const QString& messenger,
                           const QString& contactNumber, const AccountApplicationRequest& request);
