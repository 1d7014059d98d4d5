#include "core/app/UpdateCheck.h"

#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/Dialogs.h"
#include "core/app/NoticeReader.h"
#include "core/gateway/VendorRequests.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QProcess>
#include <QThread>

#include <atomic>

// What the download thread and this side share. The thread owns the file while it runs; this
// side touches the file again only after the thread has finished. The download goes to a
// temporary file beside the updater, which replaces the previous updater only when complete: a
// failed or cancelled download leaves the previous updater as it was.
struct UpdateCheck::Download {
    QString path;
    QString serviceBase;
    QString updaterExe;
    QSaveFile file;
    std::atomic<qint64> received{0};
    std::atomic<qint64> total{-1};
    std::atomic<bool> cancel{false};
    std::atomic<bool> ok{false};
    qint64 shownReceived = -1;
    qint64 shownTotal = -2;
};

UpdateCheck::UpdateCheck(Dialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_localVersion(BuildFileVersion())
{
    m_updateTimer.setInterval(5000);
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &UpdateCheck::AskUpdate);
    m_progressTimer.setInterval(50);
    connect(&m_progressTimer, &QTimer::timeout, this, &UpdateCheck::PollDownload);

    m_launcher = [](const QString& program) {
        return QProcess::startDetached(program, {}, TheAppState().appDir);
    };
    m_quitter = [] { QCoreApplication::quit(); };
}

UpdateCheck::~UpdateCheck()
{
    // A download still running is told to stop; its thread holds its own share of the record and
    // releases itself when it ends, so nothing here waits for the network.
    if (m_download)
        m_download->cancel = true;
}

TReadNet* UpdateCheck::StartNoticeReader(const QString& messengerNumber,
                                         const QString& rechargeAddress,
                                         const QString& noticeUser)
{
    // Not a child of this object: a thread must never be destroyed while it runs, and a dead
    // vendor host can keep it busy for the length of a request's time limit. It releases itself
    // once finished; its results reach this object only while this object exists.
    auto* reader = new TReadNet;
    reader->FillFromAppState(messengerNumber, rechargeAddress, noticeUser);
    connect(reader, &TReadNet::ShowNotice, this, &UpdateCheck::ShowNotice);
    connect(reader, &TReadNet::CheckVersion, this, &UpdateCheck::CheckVersion);
    connect(reader, &TReadNet::ShowContact, this, &UpdateCheck::ShowContact);
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    m_reader = reader;
    reader->start();
    return reader;
}

void UpdateCheck::CheckVersion(const QString& text)
{
    m_versionLocal = VersionLocalText(m_localVersion);
    m_versionRemote = text;
    // The texts are compared as they are: "2.1.0" against "2.1.0\r\n" or "2.1.0.15" differs.
    if (m_versionLocal != m_versionRemote && !m_asked && !m_updateTimer.isActive())
        m_updateTimer.start();
}

void UpdateCheck::AskUpdate()
{
    m_updateTimer.stop();
    if (m_asked)
        return;
    // Asked once per run, whatever the answer.
    m_asked = true;
    const QString question = QStringLiteral("当前版本:") + m_versionLocal
        + QStringLiteral(" 网上版本:") + m_versionRemote + QStringLiteral(",是否要升级?");
    if (m_dialogs.ShowWarn(question, true, QStringLiteral("Velmora")) != 1)
        return;
    RunUpdate();
}

void UpdateCheck::RunUpdate()
{
    if (m_download)
        return;
    const AppState& app = TheAppState();
    auto d = std::make_shared<Download>();
    d->updaterExe = app.updaterExe;
    d->path = app.appDir + app.updaterExe;
    d->serviceBase = LoadBranding(kVendorServiceUrl);
    d->file.setFileName(d->path);
    if (!d->file.open(QIODevice::WriteOnly)) {
        FailUpdate();
        emit updateFinished(false);
        return;
    }

    m_download = d;
    m_downloadThread = QThread::create([d] {
        const bool ok = DownloadUpdater(
            d->serviceBase, d->updaterExe, d->file, [d](qint64 received, qint64 total) {
                d->received = received;
                d->total = total;
                return !d->cancel.load();
            });
        d->ok = ok && !d->cancel.load();
    });
    connect(m_downloadThread, &QThread::finished, this, &UpdateCheck::FinishDownload);
    connect(m_downloadThread, &QThread::finished, m_downloadThread, &QObject::deleteLater);
    emit downloadStarted();
    PollDownload();
    m_progressTimer.start();
    m_downloadThread->start();
}

void UpdateCheck::CancelUpdate()
{
    if (m_download)
        m_download->cancel = true;
}

void UpdateCheck::PollDownload()
{
    if (!m_download)
        return;
    Download& d = *m_download;
    const qint64 received = d.received.load();
    const qint64 total = d.total.load();
    if (received == d.shownReceived && total == d.shownTotal)
        return;
    d.shownReceived = received;
    d.shownTotal = total;
    emit downloadProgress(received, total);
}

void UpdateCheck::FinishDownload()
{
    m_progressTimer.stop();
    PollDownload();
    std::shared_ptr<Download> d = std::move(m_download);
    m_download.reset();
    m_downloadThread = nullptr;
    emit downloadEnded();

    if (!d->ok || !d->file.commit()) {
        // A cancelled download is the user's own choice: nothing to report. What was written so
        // far goes with the temporary file.
        d->file.cancelWriting();
        if (!d->cancel)
            FailUpdate();
        emit updateFinished(false);
        return;
    }

    // The download is a program: it must be runnable where file modes matter.
    QFile::setPermissions(d->path, QFile::permissions(d->path) | QFileDevice::ExeOwner
                              | QFileDevice::ExeUser | QFileDevice::ExeGroup
                              | QFileDevice::ExeOther);
    // Ending the program without the updater having started would leave the user with neither
    // the old program nor the new one running: then the program goes on and says so.
    if (!m_launcher || !m_launcher(d->path)) {
        FailUpdate();
        emit updateFinished(false);
        return;
    }
    m_skipExitConfirm = true;
    emit skipExitConfirmSet();
    emit updateFinished(true);
    if (m_quitter)
        m_quitter();
}

void UpdateCheck::FailUpdate()
{
    m_dialogs.ShowInfo(QStringLiteral("取得升级信息出错！"), QStringLiteral("错误提示"));
}
