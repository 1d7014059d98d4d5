#pragma once

#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

// An embedded browser pane: the vendor's pages and the program's generated pages. Script errors
// stay silent, addresses of other programs (the messenger's chat scheme, mailto:) and pages
// asking for a new window go to the desktop, never inside the pane.
class WebPane : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebPane(const QString& objectName, QWidget* parent = nullptr);
    ~WebPane() override;

    // Settles what the browser engine needs before the application object exists: for the root
    // user the engine's sandbox is switched off, since the engine refuses to start as root with
    // it and the program, whose main window holds browser panes, would not start at all.
    static void PrepareProcess();

    // Replaces the body of the document the pane holds by the HTML fragment. While the pane is
    // still loading, the fragment is put in once the document is there (the last one wins).
    void ShowHtml(const QString& html);
    bool busy() const { return m_loading; }

    // Asked for every navigation the pane is about to make; true takes it over (the pane then
    // does not navigate).
    using Interceptor = std::function<bool(const QUrl& url)>;
    void setInterceptor(Interceptor interceptor) { m_interceptor = std::move(interceptor); }
    // How addresses for other programs are opened; QDesktopServices by default.
    using Opener = std::function<bool(const QUrl& url)>;
    void setExternalOpener(Opener opener) { m_opener = std::move(opener); }

    // The address generated pages resolve their relative links against.
    static QUrl BlankAddress() { return QUrl(QStringLiteral("qrc:/velmora/blank.html")); }

signals:
    // A fragment given to ShowHtml is in the document.
    void htmlShown();

private:
    friend class WebPanePage;
    void ApplyHtml(const QString& html);

    // False once the pane is being destroyed. The engine calls the callbacks of scripts still
    // underway when the page goes, which is after this object has stopped being a WebPane; they
    // look here first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_loading = false;
    bool m_pending = false;
    QString m_pendingHtml;
    Interceptor m_interceptor;
    Opener m_opener;
};
