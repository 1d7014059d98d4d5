#include "core/app/NoticeReader.h"

#include "core/base/AppState.h"
#include "core/base/Branding.h"
#include "core/base/GbkText.h"
#include "core/gateway/HttpQueryClient.h"
#include "core/gateway/VendorRequests.h"

#include <QUrl>

namespace {

int HexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Values that go into an HTML attribute or text: the contact pane is built from what the
// gateway and the settings file send, so none of it may open a tag of its own.
QString Html(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString DescrambleAddress(const QString& text)
{
    QString s = text;
    s.remove(QStringLiteral("qzt"));
    s.replace(QLatin1Char('u'), QLatin1Char('y'));
    s.replace(QLatin1Char('a'), QLatin1Char('*'));
    s.replace(QLatin1Char('o'), QLatin1Char('~'));
    s.replace(QLatin1Char('*'), QLatin1Char('o'));
    s.replace(QLatin1Char('~'), QLatin1Char('a'));
    return s;
}

bool DecodeQueryValue(const QString& text, QString* decoded)
{
    // Bytes first, then the text: an escape stands for one byte of a GBK character.
    QByteArray bytes;
    QString out;
    auto flush = [&] {
        if (!bytes.isEmpty()) {
            out += FromGbk(bytes);
            bytes.clear();
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('+')) {
            bytes += ' ';
        } else if (c == QLatin1Char('%')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('%')) {
                bytes += '%';
                ++i;
                continue;
            }
            if (i + 2 >= text.size())
                return false;
            const int hi = HexValue(text.at(i + 1));
            const int lo = HexValue(text.at(i + 2));
            if (hi < 0 || lo < 0)
                return false;
            bytes += char(hi * 16 + lo);
            i += 2;
        } else {
            flush();
            out += c;
        }
    }
    flush();
    if (decoded)
        *decoded = out;
    return true;
}

QString MessengerLink(const QString& number)
{
    const QString n = QString::fromLatin1(QUrl::toPercentEncoding(number));
    const QString caption = Html(QStringLiteral("qq号码") + number + QStringLiteral("在线咨询"));
    return QStringLiteral("<a target=\"_blank\" href=\"tencent://message/?uin=%1&amp;Site=qq"
                          "&amp;Menu=yes\"><img border=\"0\" src=\"http://wpa.qq.com/pa?p=2:%1:51\""
                          " alt=\"%2\" title=\"%2\"></a>")
        .arg(Html(n), caption);
}

bool RechargeLink(const QString& rechargeAddress, const QString& enterpriseCode, QString* html)
{
    QString address;
    if (!DecodeQueryValue(DescrambleAddress(rechargeAddress), &address))
        return false;
    const QString target = QStringLiteral("http://") + address + QStringLiteral("?UserName=")
        + QString::fromLatin1(QueryEncode(enterpriseCode));
    if (html)
        *html = QStringLiteral("<a href=\"%1\" title=\"双击自动充值，无需人工干预\" "
                               "target=\"_blank\">在线充值</a>")
                    .arg(Html(target));
    return true;
}

bool ContactPaneHtml(const QString& messengerNumber, const QString& rechargeAddress,
                     const QString& enterpriseCode, QString* html)
{
    QString out = QStringLiteral("<table><tr>");
    out += QStringLiteral("<td >") + MessengerLink(messengerNumber) + QStringLiteral("</td>");
    if (!rechargeAddress.isEmpty() && rechargeAddress.contains(QStringLiteral("qzt"))) {
        QString link;
        if (!RechargeLink(rechargeAddress, enterpriseCode, &link))
            return false;
        out += QStringLiteral("<td > ") + link + QStringLiteral("</td>");
    } else {
        out += QStringLiteral("<td >qq:") + Html(messengerNumber) + QStringLiteral("</td>");
    }
    out += QStringLiteral("</tr></table>");
    if (html)
        *html = out;
    return true;
}

QString VersionLocalText(const FileVersionInfo& version)
{
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.release);
}

QString NoticeServiceAddress(const QString& serviceBase)
{
    return serviceBase.trimmed();
}

TReadNet::TReadNet(QObject* parent)
    : QThread(parent)
{
}

TReadNet::~TReadNet()
{
    // Only reached once the thread has ended (it deletes itself when finished, or its owner
    // waits); a running thread must never lose its object.
    wait();
}

void TReadNet::FillFromAppState(const QString& messenger, const QString& recharge,
                                const QString& user)
{
    messengerNumber = messenger;
    rechargeAddress = recharge;
    noticeUser = user;
    enterpriseCode = TheAppState().enterpriseCode;
    serviceBase = LoadBranding(kVendorServiceUrl);
    webBase = LoadBranding(kVendorWebUrl);
    config = AppConfig();
}

void TReadNet::run()
{
    // 1. The notice: SOAP first, the plain HTTP request when that fails, the greeting when both
    //    do. The endpoint is the service host with its blanks removed.
    try {
        QString resultText = ReadNotice(NoticeServiceAddress(serviceBase), webBase, noticeUser,
                                        config);
        emit ShowNotice(resultText);
    } catch (...) {
    }

    // 2. The version number; a failed request leaves the check undone.
    try {
        QString resultText;
        if (FetchVersionText(serviceBase, config, &resultText))
            emit CheckVersion(resultText);
    } catch (...) {
    }

    // 3. The contact pane; an address that cannot be decoded leaves the pane blank.
    try {
        QString resultText;
        if (ContactPaneHtml(messengerNumber, rechargeAddress, enterpriseCode, &resultText))
            emit ShowContact(resultText);
    } catch (...) {
    }
}

NoticeReaderValues NoticeReaderValuesFromAppState()
{
    const AppState& app = TheAppState();
    NoticeReaderValues v;
    v.messengerNumber = app.vendorMessenger1;
    v.rechargeAddress = app.rechargeLinkFlag == 1 ? app.rechargeUrl : QString();
    v.noticeUser = app.vendorMessenger2.isEmpty() ? QString() : app.enterpriseCode;
    return v;
}
