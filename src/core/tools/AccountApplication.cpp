/*
 * Checks an application for a test account, sends it through a request function and turns the
 * answer into a message. RunAccountApplication chains these three steps. VendorAccountApplication
 * builds the real request, which runs ApplyTestAccount on a worker thread while the caller waits.
 * Any function of the same signature can stand in for it.
 */
#include "core/tools/AccountApplication.h"

#include "core/base/Dialogs.h"
#include "core/gateway/VendorRequests.h"

#include <memory>

namespace {

bool AllDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString CheckAccountApplication(const QString& mobile, const QString& messenger)
{
    // Every character is checked as it stands: a blank is no digit, so it is never sent along.
    if (mobile.size() < 11 || !AllDigits(mobile) || !mobile.startsWith(QLatin1Char('1')))
        return QStringLiteral("请输入正确的手机号码!");
    // Length is checked before digits: a wrong length gives the message with "!!", and a right
    // length holding a non-digit gives the one with a single mark.
    if (messenger.size() < 4 || messenger.size() > 11)
        return QStringLiteral("请输入正确的QQ号码!!");
    if (!AllDigits(messenger))
        return QStringLiteral("请输入正确的QQ号码!");
    return {};
}

QString AccountApplicationAnswerMessage(const QString& answer, const QString& contactNumber)
{
    // A line break after the number is no different answer.
    const QString a = answer.trimmed();
    // Anything other than "0", "1" or "-1", the empty answer included, falls through to the quota
    // message.
    if (a == QLatin1String("0") || a == QLatin1String("1"))
        return QStringLiteral("申请成功!帐号密码已经发到你的手机上面了");
    if (a == QLatin1String("-1"))
        return QStringLiteral("申请失败!可能已经申请过了,请与QQ:") + contactNumber
            + QStringLiteral("联系");
    return QStringLiteral("申请失败!可能今天自动申请已经满员了,请与QQ:") + contactNumber
        + QStringLiteral("联系");
}

AccountApplicationRequest VendorAccountApplication(const QString& webBase, const ConfigIni& config,
                                                   const StopCheck& stop)
{
    // The strings, the config and stop are captured by value, so the returned function stays
    // usable after the caller's copies are gone.
    return [webBase, config, stop](const QString& messenger, const QString& mobile,
                                   QString* answer) {
        // The worker owns its copy: a window closed before the answer leaves it running alone.
        struct Job {
            QString answer;
            bool ok = false;
        };
        // The worker and the waiting caller share the job through this pointer, so when stop ends
        // the wait early the worker still writes into a live job.
        auto job = std::make_shared<Job>();
        const bool finished = RunOffThread(
            [job, webBase, config, messenger, mobile] {
                job->ok = ApplyTestAccount(webBase, messenger, mobile, config, &job->answer);
            },
            stop);
        // An ended wait counts as a failure even if the worker answers later; *answer is left
        // untouched on any failure.
        if (!finished || !job->ok)
            return false;
        if (answer)
            *answer = job->answer;
        return true;
    };
}

bool RunAccountApplication(Dialogs& dialogs, const QString& mobile, const QString& messenger,
                           const QString& contactNumber, const AccountApplicationRequest& request)
{
    const QString refusal = CheckAccountApplication(mobile, messenger);
    if (!refusal.isEmpty()) {
        dialogs.ShowWarn(refusal, false, QStringLiteral("Velmora"));
        return false;
    }
    QString answer;
    // An empty request function counts as a failed request: nothing is shown.
    if (!request || !request(messenger, mobile, &answer))
        return false;
    dialogs.ShowWarn(AccountApplicationAnswerMessage(answer, contactNumber), false,
                     QStringLiteral("Velmora"));
    return true;
}
