/*
 * Connects an UpdateCheck to the main window. Notices and the contact pane go to TfMain slots, and
 * the skip-exit signal sets the window's flag. Download progress shows either in the toolbar bar
 * or in a self-deleting dialog. Then the notice reader starts with values from AppState.
 * ProgressValue scales byte counts to thousandths, so any download size fits an int bar.
 */
#include "ui/app/MainNotices.h"

#include "core/base/AppState.h"
#include "core/app/NoticeReader.h"
#include "ui/app/TfMain.h"
#include "core/app/UpdateCheck.h"

#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QUrl>

#include <memory>

namespace {

// Progress bars count in int; an updater of any size is shown in thousandths of its total.
constexpr int kProgressSteps = 1000;

int ProgressValue(qint64 received, qint64 total)
{
    // An unknown or zero total gives 0, which also avoids dividing by zero.
    if (total <= 0)
        return 0;
    // For 512 of 2048 bytes, 512 * 1000 / 2048 = 250; qBound clips a count that overshoots its
    // total.
    return int(qBound(qint64(0), received * kProgressSteps / total, qint64(kProgressSteps)));
}

} // namespace

bool StartUpdaterProgram(const QString& path)
{
    // Detached, so the updater keeps running after this program ends; it starts in the program's
    // directory.
    if (QProcess::startDetached(path, {}, TheAppState().appDir))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShowUpdateProgress(UpdateCheck& check, QProgressBar* bar, QWidget* dialogParent)
{
    if (bar) {
        QObject::connect(&check, &UpdateCheck::downloadStarted, bar, [bar] {
            // A range of 0 to 0 makes the bar a busy indicator.
            bar->setRange(0, 0); // busy until the server names the size
            bar->setValue(0);
            bar->show();
        });
        QObject::connect(&check, &UpdateCheck::downloadProgress, bar,
                         [bar](qint64 received, qint64 total) {
                             // Without a known size the bar stays busy rather than jumping to 0.
                             if (total > 0) {
                                 bar->setRange(0, kProgressSteps);
                                 bar->setValue(ProgressValue(received, total));
                             }
                         });
        QObject::connect(&check, &UpdateCheck::downloadEnded, bar, [bar] { bar->hide(); });
        // With a bar, no dialog connections are made.
        return;
    }

    // The three lambdas share one slot; QPointer turns null when the self-deleting dialog is
    // destroyed, so later signals find it gone.
    auto dialog = std::make_shared<QPointer<QProgressDialog>>();
    // Each connection uses check as context, so all of them end when check is destroyed.
    QObject::connect(&check, &UpdateCheck::downloadStarted, &check,
                     [&check, dialog, dialogParent] {
                         auto* d = new QProgressDialog(dialogParent);
                         d->setWindowTitle(QStringLiteral("在线升级"));
                         d->setLabelText(TheAppState().updaterExe);
                         d->setRange(0, 0);
                         d->setMinimumDuration(0);
                         // The dialog deletes itself once closed, which clears the shared
                         // QPointer.
                         d->setAttribute(Qt::WA_DeleteOnClose);
                         // The dialog's cancel button gives the download up through CancelUpdate.
                         QObject::connect(d, &QProgressDialog::canceled, &check,
                                          &UpdateCheck::CancelUpdate);
                         d->show();
                         *dialog = d;
                     });
    QObject::connect(&check, &UpdateCheck::downloadProgress, &check,
                     [dialog](qint64 received, qint64 total) {
                         // Progress after the dialog is gone, or without a known size, is ignored.
                         if (!*dialog || total <= 0)
                             return;
                         (*dialog)->setRange(0, kProgressSteps);
                         (*dialog)->setValue(ProgressValue(received, total));
                     });
    QObject::connect(&check, &UpdateCheck::downloadEnded, &check, [dialog] {
        if (*dialog) {
            // Closing by hand: a progress dialog reports its own close as a cancel otherwise.
            QObject::disconnect(*dialog, &QProgressDialog::canceled, nullptr, nullptr);
            (*dialog)->close();
        }
        *dialog = nullptr;
    });
}

UpdateCheck* StartMainNotices(TfMain& main, Dialogs& dialogs)
{
    // Parented to the main window, which then owns and deletes it.
    auto* check = new UpdateCheck(dialogs, &main);
    QObject::connect(check, &UpdateCheck::ShowNotice, &main, &TfMain::ShowNotice);
    QObject::connect(check, &UpdateCheck::ShowContact, &main, &TfMain::ShowContact);
    // Set before the program is told to end, so that closing asks nothing.
    QObject::connect(check, &UpdateCheck::skipExitConfirmSet, &main,
                     [&main] { main.setSkipExitConfirm(true); });
    check->setLauncher(&StartUpdaterProgram);
    // When the window has no progress bar, the null bar selects the progress dialog over the main
    // window.
    ShowUpdateProgress(*check, main.updateProgressBar(), &main);
    // The raw pointer stays valid for the window's life, because the window owns check.
    main.setUpdateRunner([check] { check->RunUpdate(); });

    const NoticeReaderValues values = NoticeReaderValuesFromAppState();
    check->StartNoticeReader(values.messengerNumber, values.rechargeAddress, values.noticeUser);
    return check;
}
