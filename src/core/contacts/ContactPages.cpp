/*
 * Builds the HTML pages the contact book shows and the URLs its actions hand off. Every page is
 * assembled as one string between PageFrameStart and PageFrameEnd. Contact values go through Html
 * before they land in markup, and through Percent first when they land in a URL. PresencePage and
 * SendPanePresencePage share PresenceTable and differ only in the link builder and the stop
 * callback they pass.
 */
#include "core/contacts/ContactPages.h"

#include <QUrlQuery>

namespace {

// Escapes ampersand, angle brackets and double quote, so a value can sit inside a quoted attribute
// or between tags.
QString Html(const QString& text)
{
    return text.toHtmlEscaped();
}

// The text is percent-encoded from its UTF-8 bytes, so the result is plain ASCII and fromLatin1
// loses nothing.
QString Percent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString PageFrameStart()
{
    return QStringLiteral("<table cellspacing=\"1\" cellpadding=\"0\" width=\"100%\" "
                          "bgcolor=\"#88a5db\"><tbody><tr><td><table width=\"100%\" "
                          "cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#E1E9FF\"><tbody>");
}

QString PageFrameEnd()
{
    return QStringLiteral("</tbody></table></td></tr></tbody></table>");
}

QString MailPage(const QString& name, const QString& email)
{
    // Escaped once and reused both as the subject attribute and as the textarea body.
    const QString greeting = Html(name + QStringLiteral("你好!"));
    QString page = PageFrameStart();
    page += QStringLiteral("<tr bgcolor=\"#ffffff\"><td>主题</td><td><input name=title value=\"")
            + greeting + QStringLiteral("\"></td></tr>");
    page += QStringLiteral("<tr bgcolor=\"#ffffff\"><td>电子邮件</td><td><input name=email value=\"")
            + Html(email) + QStringLiteral("\"></td></tr>");
    page += QStringLiteral("<tr bgcolor=\"#ffffff\"><td>内容</td><td><TEXTAREA  name=\"Body\" "
                           "id=\"Body\" rows=16 cols=50 type=\"text\">")
            + greeting + QStringLiteral("</TEXTAREA></td></tr>");
    page += QStringLiteral(
        "<tr bgcolor=\"#ffffff\"><td></td><td><a href=\"IDsend\">发送</a></td></tr>");
    page += PageFrameEnd();
    return page;
}

QString MailPageOf(const ContactRow* row)
{
    // A null address is also empty, so a contact without an address gets an empty page.
    if (!row || (*row)[ContactText::EMail].isEmpty())
        return QString();
    return MailPage((*row)[ContactText::Name], (*row)[ContactText::EMail]);
}

QString ChatPageOf(const ContactRow* row, const std::function<QString(const QString&)>& link)
{
    if (!row || (*row)[ContactText::QQ].isEmpty())
        return QString();
    return link((*row)[ContactText::QQ]);
}

QString MessengerLink(const QString& number, const QString& site)
{
    // Percent-encoded for the URL, then escaped because it sits in an attribute; the caption
    // escapes the raw number instead.
    const QString n = Html(Percent(number));
    const QString caption = Html(QStringLiteral("qq号码") + number + QStringLiteral("在线咨询"));
    // The multi-argument arg substitutes in one pass, so a '%' inside an encoded value is not read
    // as another marker.
    return QStringLiteral("<a target=\"_blank\" href=\"tencent://message/?uin=%1&amp;site=%2"
                          "&amp;menu=yes\"><img border=\"0\" "
                          "src=\"http://wpa.qq.com/pa?p=2:%1:51\" alt=\"%3\" title=\"%3\"></a>")
        .arg(n, Html(Percent(site)), caption);
}

namespace {

QString PresenceTable(const QVector<const ContactRow*>& rows,
                      const std::function<QString(const QString&)>& link,
                      const std::function<bool()>& stop)
{
    QString page = PageFrameStart();
    page += QStringLiteral("<tr><td>姓名</td><td>手机</td><td>电话</td><td>QQ</td></tr>");
    for (const ContactRow* row : rows) {
        const QString& qq = (*row)[ContactText::QQ];
        // Only marked rows with more than 5 characters pass: "12345" is skipped and "123456" is
        // kept.
        if (row->Sel == QLatin1Char('Y') && qq.size() > 5) {
            page += QStringLiteral("<tr bgcolor=\"#ffffff\">");
            for (ContactText f : {ContactText::Name, ContactText::Mobile, ContactText::Tel})
                page += QStringLiteral("<td>") + Html((*row)[f]) + QStringLiteral("</td>");
            page += QStringLiteral("<td>") + link(qq) + QStringLiteral("</td></tr>");
        }
        // Checked after every row, skipped ones included, so the yield runs once per row.
        if (stop && stop())
            break;
    }
    page += PageFrameEnd();
    return page;
}

} // namespace

QString PresencePage(const QVector<const ContactRow*>& rows, const QString& site,
                     InterruptFlag& interrupt, const RowYield& yield)
{
    // Cleared first, so a flag left set by an earlier run does not end this one after its first
    // row.
    interrupt = false;
    return PresenceTable(
        rows, [&site](const QString& qq) { return MessengerLink(qq, site); },
        [&] {
            // The yield runs before the flag is read, so events it handles can set the interrupt
            // for this very row.
            if (yield)
                yield();
            return bool(interrupt);
        });
}

QString SendPaneMessengerLink(const QString& number)
{
    const QString n = Html(Percent(number));
    return QStringLiteral("<img src=\"http://wpa.qq.com/pa?p=1:%1:4\" alt=\"下载中\" "
                          "border=\"0\"><a title=\"%2\" target=\"_blank\" "
                          "href=\"http://wpa.qq.com/msgrd?V=1&amp;Uin=%1&amp;Site=%3"
                          "&amp;Menu=yes\">%2 </a>")
        .arg(n, Html(number), Html(Percent(QStringLiteral("客服"))));
}

QString SendPanePresencePage(const QVector<const ContactRow*>& rows)
{
    // An empty stop function makes the check in PresenceTable false, so every row is walked.
    return PresenceTable(rows, &SendPaneMessengerLink, {});
}

QStringList MailRecipients(const QString& email)
{
    // "a,b," splits into "a", "b" and "", and the trailing "" is dropped; "a,,b" keeps its middle
    // empty piece.
    if (!email.contains(QLatin1Char(',')))
        return {email};
    QStringList pieces = email.split(QLatin1Char(','));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

QUrl MailtoAddress(const QStringList& recipients, const QString& subject, const QString& body)
{
    QStringList to;
    for (const QString& r : recipients)
        to << Percent(r.trimmed());
    // Line ends as mail expects them.
    QString crlfBody = body;
    // CRLF is collapsed to LF first, so existing pairs are not doubled: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    crlfBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlfBody.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString address = QStringLiteral("mailto:") + to.join(QLatin1Char(','))
                            + QStringLiteral("?subject=") + Percent(subject)
                            + QStringLiteral("&body=") + Percent(crlfBody);
    // Every variable part is already percent-encoded, so the address is ASCII and fromEncoded
    // keeps the encoding as given.
    return QUrl::fromEncoded(address.toLatin1());
}

QUrl WebSearchAddress(const QString& text)
{
    // The query text is percent-encoded, so the string is ASCII before toLatin1.
    return QUrl::fromEncoded(
        (QStringLiteral("https://www.baidu.com/s?wd=") + Percent(text)).toLatin1());
}
