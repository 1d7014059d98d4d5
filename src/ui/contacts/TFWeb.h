#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class Dialogs;
class WebPane;

// The browser window of the contact book's mail and messenger pages, titled "Velmora" and shown
// modally. A click on the mail page's send link ("IDsend") does not navigate: the subject, the
// addresses and the body of the page go to the desktop's mail program as a mailto: address.
class TFWeb : public QDialog {
    Q_OBJECT
public:
    explicit TFWeb(Dialogs& dialogs, QWidget* parent = nullptr);

    // Puts the page into the browser and shows the window modally.
    void ShowPage(const QString& html);
    // The same without waiting for the window to close (for callers that keep running).
    void ShowPageModeless(const QString& html);

    WebPane* pane() const { return m_pane; }

    // How the mailto: address reaches the mail program; QDesktopServices by default. False when
    // no mail program took it.
    using MailOpener = std::function<bool(const QUrl& mailto)>;
    void setMailOpener(MailOpener opener) { m_mailOpener = std::move(opener); }

signals:
    // A mail was handed over (or refused by the desktop): its address.
    void mailHandedOver(const QUrl& mailto, bool accepted);

private:
    void SendFromPage();

    Dialogs& m_dialogs;
    WebPane* m_pane;
    MailOpener m_mailOpener;
};
