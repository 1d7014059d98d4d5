/*
 * Serves the vendor's plain GET endpoints by path: notice text, version text, account
 * applications, two HTML pages and the updater binary. Handle reads query parameters that are
 * already decoded in request.params. AutoAddUser is the one method that changes state: it creates
 * accounts in the shared AccountStore and remembers applied mobiles and messenger numbers under
 * mutex_ for the life of the object. NoticeText is static and is also used by the SOAP proxy
 * service.
 */
#include "VendorEndpoints.h"

#include "AccountStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Test accounts handed out per run; after that the "daily quota" is full.
static constexpr int kApplicationQuota = 20;
static const QByteArray kHtml = "text/html; charset=UTF-8";

QString VendorEndpoints::NoticeText(const QString& user)
{
    // An empty user gives the generic greeting; otherwise the name is put into it.
    const QString greeting = user.isEmpty() ? QStringLiteral("欢迎使用Velmora短信平台。")
                                            : QStringLiteral("尊敬的%1：欢迎使用Velmora短信平台。").arg(user);
    return greeting + QStringLiteral("当前连接的是模拟网关，短信不会真正发出。");
}

bool VendorEndpoints::Serves(const QString& path) const
{
    if (path == QLatin1String("/noticeinfo.do") || path == QLatin1String("/autoadduser.do")
        || path == QLatin1String("/ver.txt") || path == QLatin1String("/tongji.htm")
        || path == QLatin1String("/recharge.htm") || path == QLatin1String("/Update.exe"))
        return true;
    // The configured file is also served at its own file name, so updaterFile "/opt/sim/Setup.exe"
    // is answered at "/Setup.exe" as well as at "/Update.exe".
    return !options_.updaterFile.isEmpty()
        && path == QLatin1Char('/') + QFileInfo(options_.updaterFile).fileName();
}

std::optional<SimResponse> VendorEndpoints::Handle(const SimRequest& request)
{
    if (!Serves(request.path))
        return std::nullopt;
    if (request.method != QLatin1String("GET"))
        return SimResponse{405, "GET only", "text/plain; charset=UTF-8"};
    const auto param = [&](const char* name) { return request.params.value(QLatin1String(name)); };

    if (request.path == QLatin1String("/noticeinfo.do"))
        return SimResponse::Text(NoticeText(param("UserName")).toUtf8());
    if (request.path == QLatin1String("/ver.txt"))
        return SimResponse::Text(options_.version.toUtf8());
    if (request.path == QLatin1String("/autoadduser.do"))
        return AutoAddUser(param("UserName"), param("Mobile"));
    if (request.path == QLatin1String("/tongji.htm"))
        return Statistics(param("UserCode"), param("TypeID"));
    if (request.path == QLatin1String("/recharge.htm"))
        return Recharge(param("UserName"));
    // Every other path Serves accepts is an updater path, either "/Update.exe" or the configured
    // file's name.
    return Updater();
}

SimResponse VendorEndpoints::AutoAddUser(const QString& messenger, const QString& mobile)
{
    // A mobile is 11 digits starting with 1 and a messenger number 4 to 11 digits: "13800138000"
    // passes, while the 10-digit "1380013800" gets -3.
    static const QRegularExpression mobileRule(QStringLiteral("^1[0-9]{10}$"));
    static const QRegularExpression messengerRule(QStringLiteral("^[0-9]{4,11}$"));
    if (!mobileRule.match(mobile).hasMatch() || !messengerRule.match(messenger).hasMatch())
        return SimResponse::Text("-3");

    std::lock_guard<std::mutex> lock(mutex_);
    // -1 when either number has applied before or an account named after the mobile already
    // exists; this is checked before the quota, so a repeat is still -1 once the quota is full.
    if (appliedMobiles_.contains(mobile) || appliedMessengers_.contains(messenger)
        || accounts_.Exists(mobile))
        return SimResponse::Text("-1");
    // Only accepted applications are counted: the 21st new mobile gets -9.
    if (appliedMobiles_.size() >= kApplicationQuota)
        return SimResponse::Text("-9");
    appliedMobiles_.insert(mobile);
    appliedMessengers_.insert(messenger);
    // The real vendor texts user name and password to the mobile; here the account simply
    // exists from now on: user = the mobile number, password "Vm" + its last six digits.
    AccountStore::Update update;
    // For mobile 13800138000 the password is "Vm138000".
    update.password = QStringLiteral("Vm") + mobile.right(6);
    update.balance = 10;
    accounts_.Upsert(mobile, update);
    return SimResponse::Text("1");
}

SimResponse VendorEndpoints::Updater() const
{
    QFile file(options_.updaterFile);
    // An empty setting or a file that cannot be opened gives 404.
    if (options_.updaterFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return SimResponse{404, "no updater", "text/plain; charset=UTF-8"};
    return SimResponse{200, file.readAll(), "application/octet-stream"};
}

SimResponse VendorEndpoints::Statistics(const QString& user, const QString& kind) const
{
    // User and kind come from the query and are escaped before going into the page; the count is
    // that user's sent messages.
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>发送统计</title></head>"
        "<body><h3>发送统计</h3><p>帐号：%1（接口类型 %2）</p>"
        "<p>本次模拟网关运行以来已发送 %3 条短信。</p></body></html>")
        .arg(user.toHtmlEscaped(), kind.toHtmlEscaped())
        .arg(accounts_.SentMessages(user));
    return SimResponse{200, page.toUtf8(), kHtml};
}

SimResponse VendorEndpoints::Recharge(const QString& user) const
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>在线充值</title></head>"
        "<body><h3>在线充值</h3><p>帐号：%1</p>"
        "<p>模拟网关不收费用；测试时请用控制接口 /__sim/account 调整余额。</p></body></html>")
        .arg(user.toHtmlEscaped());
    return SimResponse{200, page.toUtf8(), kHtml};
}
