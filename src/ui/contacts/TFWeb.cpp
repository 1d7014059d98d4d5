/*
 * Hosts the contact pages in a web pane and intercepts the mail page's send link. On a send, it
 * reads the form by script and hands a mailto: address to the opener.
 */
#include "ui/contacts/TFWeb.h"

#include "core/base/Dialogs.h"
#include "core/contacts/ContactPages.h"
#include "ui/app/WebPane.h"

#include <QDesktopServices>
#include <QVBoxLayout>
#include <QVariantList>
#include <QWebEnginePage>

TFWeb::TFWeb(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FWeb"));
    setWindowTitle(QStringLiteral("Velmora"));
    resize(640, 520);
    // The default opener reports whether the desktop accepted the address. setMailOpener can
    // replace it.
    m_mailOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_pane = new WebPane(QStringLiteral("WebBrowser1"), this);
    m_pane->setInterceptor([this](const QUrl& url) {
        // Any URL whose text contains "IDsend" is consumed here and starts the send. Every other
        // URL returns false.
        if (!url.toString().contains(QStringLiteral("IDsend")))
            return false;
        SendFromPage();
        return true;
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
}

void TFWeb::ShowPage(const QString& html)
{
    m_pane->ShowHtml(html);
    // exec() blocks until the window closes.
    exec();
}

void TFWeb::ShowPageModeless(const QString& html)
{
    m_pane->ShowHtml(html);
    setModal(true);
    show();
}

void TFWeb::SendFromPage()
{
    // A missing field reads as an empty string, so the script always returns three values.
    const QString read = QStringLiteral(
        "(function() {"
        "  function v(e) { return e ? e.value : ''; }"
        "  return [v(document.getElementsByName('title')[0]),"
        "          v(document.getElementsByName('email')[0]),"
        "          v(document.getElementById('Body'))];"
        "})()");
    // runJavaScript is asynchronous: the send finishes in this callback, after SendFromPage has
    // already returned.
    m_pane->page()->runJavaScript(read, [this](const QVariant& result) {
        const QVariantList fields = result.toList();
        if (fields.size() != 3)
            return;
        const QString title = fields[0].toString();
        // Without a subject nothing is sent.
        if (title.isEmpty())
            return;
        const QUrl mailto =
            MailtoAddress(MailRecipients(fields[1].toString()), title, fields[2].toString());
        // With no opener set, accepted is false and the user is warned.
        const bool accepted = m_mailOpener && m_mailOpener(mailto);
        // The signal is emitted whether or not a mail program took the address.
        emit mailHandedOver(mailto, accepted);
        if (!accepted)
            m_dialogs.ShowWarn(QStringLiteral("没有找到邮件程序，邮件未能发送。"), false);
    });
}
