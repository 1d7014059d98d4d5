/*
 * Runs a window's slow work through RunOffThread between two setBusy calls, then turns a failure
 * into one warning through Dialogs. The worker lambda holds the shared outcome, which is read only
 * after RunOffThread returns.
 */
#include "core/base/BusyCall.h"

#include "core/base/Dialogs.h"
#include "core/base/ResponsiveCall.h"

#include <memory>

bool RunBusy(Dialogs& dialogs, const std::function<void(bool busy)>& setBusy,
             std::function<bool(QString* error)> work, const QString& failureHead,
             const QString& caption)
{
    struct Outcome {
        bool ok = false;
        QString error;
    };
    // Shared with the worker, so that nothing it writes lives on this function's stack.
    auto outcome = std::make_shared<Outcome>();
    if (setBusy)
        setBusy(true);
    // Without a stop check RunOffThread returns only after the work has ended, so outcome is
    // complete when it is read below.
    RunOffThread([outcome, work = std::move(work)] { outcome->ok = work(&outcome->error); });
    if (setBusy)
        setBusy(false);
    if (!outcome->ok) {
        const QString text = failureHead.isEmpty()
                                 ? outcome->error
                                 : failureHead + QLatin1Char('\n') + outcome->error;
        dialogs.ShowWarn(text, false, caption);
    }
    return outcome->ok;
}
