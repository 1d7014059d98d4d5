/*
 * Makes frameless, scroll-bar-free text browser panes whose clicked links open in the desktop's
 * browser, and fills them with HTML.
 */
#include "ui/app/BrowserPane.h"

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>

QTextBrowser* NewBrowserPane(const QString& objectName, QWidget* parent)
{
    auto* pane = new QTextBrowser(parent);
    pane->setObjectName(objectName);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pane never navigates itself: a page of the vendor belongs in the user's browser.
    pane->setOpenLinks(false);
    // With both flags off, a click only emits anchorClicked; the lambda below gives the URL to the
    // desktop.
    pane->setOpenExternalLinks(false);
    QObject::connect(pane, &QTextBrowser::anchorClicked, pane,
                     [](const QUrl& url) { QDesktopServices::openUrl(url); });
    return pane;
}

void ShowHtml(QTextBrowser* pane, const QString& html)
{
    // A null pane is ignored, so callers need not check it.
    if (!pane)
        return;
    pane->setHtml(html);
}
