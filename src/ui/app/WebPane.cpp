#include "ui/app/WebPane.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <unistd.h>

namespace {

bool ShownInside(const QUrl& url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("about"), QStringLiteral("data"),
                                        QStringLiteral("qrc"), QStringLiteral("file")};
    return schemes.contains(url.scheme().toLower());
}

// A page asked for by target "_blank": its address goes to the desktop's browser.
class HandOverPage : public QWebEnginePage {
public:
    HandOverPage(std::function<bool(const QUrl&)> opener, QObject* parent)
        : QWebEnginePage(parent), m_opener(std::move(opener))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (m_opener)
            m_opener(url);
        deleteLater();
        return false;
    }

private:
    std::function<bool(const QUrl&)> m_opener;
};

} // namespace

class WebPanePage : public QWebEnginePage {
public:
    explicit WebPanePage(WebPane* pane) : QWebEnginePage(pane), m_pane(pane) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (m_pane->m_interceptor && m_pane->m_interceptor(url))
            return false;
        if (!ShownInside(url)) {
            if (m_pane->m_opener)
                m_pane->m_opener(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType) override
    {
        return new HandOverPage(m_pane->m_opener, m_pane);
    }
    // Script errors of vendor pages are no business of the user.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
    }

private:
    WebPane* m_pane;
};

void WebPane::PrepareProcess()
{
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

WebPane::WebPane(const QString& objectName, QWidget* parent) : QWebEngineView(parent)
{
    setObjectName(objectName);
    m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    setPage(new WebPanePage(this));
    page()->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(page(), &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(page(), &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        // The pane shows its content without scroll bars or border ("scroll" alone is no longer
        // honoured by the engine: the overflow style is what hides the bars).
        page()->runJavaScript(QStringLiteral(
            "if (document.body) { document.body.scroll='no'; document.body.style.border='none';"
            " document.body.style.overflow='hidden'; document.documentElement.style.overflow="
            "'hidden'; }"));
        if (m_pending) {
            m_pending = false;
            ApplyHtml(m_pendingHtml);
        }
    });
    m_loading = true;
    page()->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body></body></html>"),
                    BlankAddress());
}

WebPane::~WebPane()
{
    // The page outlives this part of the pane's destruction: neither its signals nor the
    // answers of its scripts may reach the pane any more.
    page()->disconnect(this);
    *m_alive = false;
}

void WebPane::ShowHtml(const QString& html)
{
    if (m_loading) {
        m_pending = true;
        m_pendingHtml = html;
        return;
    }
    ApplyHtml(html);
}

void WebPane::ApplyHtml(const QString& html)
{
    // The fragment travels as a JSON string, so no text of it can end the script early.
    const QString literal = QString::fromUtf8(
        QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
    page()->runJavaScript(QStringLiteral("document.body.innerHTML = %1[0]; true;").arg(literal),
                          [this, alive = m_alive](const QVariant&) {
                              if (*alive)
                                  emit htmlShown();
                          });
}
