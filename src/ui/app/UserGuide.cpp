/*
 * Shows the bundled user guide in a text browser inside an 820 x 640 dialog, loading the page
 * whose address PageUrl gives.
 */
#include "ui/app/UserGuide.h"

#include "ui/app/AppLook.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

UserGuide::UserGuide(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UserGuide"));
    setWindowTitle(QStringLiteral("Velmora 使用指南"));
    setWindowIcon(AppIcon(QStringLiteral("help")));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("guideBrowser"));
    m_browser->setOpenLinks(true);
    // Links inside the guide only; the guide never sends the user to outside pages.
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(PageUrl());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(820, 640);
}

QUrl UserGuide::PageUrl()
{
    // Every caller of PageUrl, the constructor's setSource included, goes through
    // InitLookResources before it gets the address.
    InitLookResources();
    return QUrl(QStringLiteral("qrc:/velmora/guide/index.html"));
}
