#pragma once

#include "core/base/FileVersion.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Dialogs;
class QThread;
class TReadNet;

// The main window's side of the notice reader and the update check. It starts the reader thread
// and passes the notice and the contact pane on to the main window (ShowNotice, ShowContact);
// it compares the vendor's version with the program's own and, five seconds later, offers the
// update once (AskUpdate); it downloads and starts the updater (RunUpdate, also the menu entry
// "在线升级").
//
// Everything here runs on the user-interface thread. The download itself runs on a thread of its
// own and only fills a shared record, which a timer on this side reads, so the window keeps
// repainting and the progress moves while the bytes arrive.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(Dialogs& dialogs, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The program's own version; BuildFileVersion() unless set (tests set other versions).
    void setLocalVersion(const FileVersionInfo& version) { m_localVersion = version; }

    // Starts the updater program; true when it started. Default: a detached process.
    using Launcher = std::function<bool(const QString& program)>;
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    // Tells the application to terminate. Default: QCoreApplication::quit().
    void setQuitter(std::function<void()> quitter) { m_quitter = std::move(quitter); }

    // The update timer: 5000 ms, single shot, stopped at start.
    QTimer& updateTimer() { return m_updateTimer; }

    QString versionLocal() const { return m_versionLocal; }
    QString versionRemote() const { return m_versionRemote; }
    // Set once the updater has been downloaded and started: the main window closes without its
    // exit question.
    bool skipExitConfirm() const { return m_skipExitConfirm; }
    bool downloading() const { return static_cast<bool>(m_download); }

    // Creates the reader thread with copies of the values it needs (and of enterpriseCode and the
    // vendor addresses), connects its results to this object and starts it. Called once per run.
    // The thread releases itself when it has finished.
    TReadNet* StartNoticeReader(const QString& messengerNumber, const QString& rechargeAddress,
                                const QString& noticeUser);
    // The reader while it exists (tests wait for it).
    TReadNet* reader() const { return m_reader; }

public slots:
    // versionLocal := major.minor.release of the program, versionRemote := text; when the two
    // differ in any way (a line break after the number counts), the update timer starts.
    void CheckVersion(const QString& text);
    // The timer fired: stop it for good and ask whether to update; on OK run the update.
    void AskUpdate();
    // Downloads updaterExe from the vendor's service host into appDir, marks it executable,
    // starts it and ends the program. A second call while a download runs does nothing.
    void RunUpdate();
    // Gives up a running download (the progress dialog's cancel button); nothing is started and
    // no message is shown.
    void CancelUpdate();

signals:
    void ShowNotice(const QString& text);
    void ShowContact(const QString& html);

    // The download's progress, for the main window's progress bar: shown with the announced size
    // (-1 while unknown), moved with the bytes received, hidden at the end.
    void downloadStarted();
    void downloadProgress(qint64 received, qint64 total);
    void downloadEnded();

    // The updater is on disk and started: the main window must close without asking.
    void skipExitConfirmSet();
    // The end of RunUpdate: true when the updater was started (and the program told to end).
    void updateFinished(bool started);

private:
    struct Download;
    void PollDownload();
    void FinishDownload();
    void FailUpdate();

    Dialogs& m_dialogs;
    FileVersionInfo m_localVersion;
    Launcher m_launcher;
    std::function<void()> m_quitter;
    QTimer m_updateTimer;
    QTimer m_progressTimer;
    bool m_asked = false;
    bool m_skipExitConfirm = false;
    QString m_versionLocal;
    QString m_versionRemote;
    QPointer<TReadNet> m_reader;
    std::shared_ptr<Download> m_download;
    QThread* m_downloadThread = nullptr;
};
