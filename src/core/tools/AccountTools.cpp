/*
 * Holds the checks and results of the account windows as plain functions of AppState and the box
 * texts. For a password change, CheckPasswordChange builds the request, and FinishPasswordChange
 * applies the gateway's result to AppState and to config. For feedback, FeedbackPhoneAccepted,
 * FeedbackMessage, SplitFeedback and FeedbackParts serve both the live cost line and
 * CheckFeedback. Only FinishPasswordChange and the two balance functions change AppState.
 */
#include "core/tools/AccountTools.h"

#include "core/base/AppState.h"
#include "core/base/ConfigIni.h"
#include "core/base/PasswordScramble.h"
#include "core/base/TrimControl.h"
#include "core/gateway/HttpClient.h"

namespace {
const QString kChangeFailed = QStringLiteral("处理失败，可能是用户不存在或者密码错误");
} // namespace

bool IsDemoAccount(const QString& userId, const QString& password)
{
    return userId == QLatin1String("demo4411demo") && password == QLatin1String("20487316092");
}

QString CheckPasswordChange(const AppState& app, const QString& oldText, const QString& newText,
                            const QString& confirmText, PasswordChangeRequest* request)
{
    // The shared demonstration account keeps its password for everybody.
    if (IsDemoAccount(app.userId, app.password))
        return kChangeFailed;
    const QString newPassword = TrimControl(newText);
    // Compared as they will be used: blanks around either do not count.
    if (TrimControl(confirmText) != newPassword)
        return QStringLiteral("两次输入的新密码不一致!");
    // A null request gives the check alone.
    if (request) {
        request->code = app.enterpriseCode;
        request->user = TrimControl(app.userId);
        request->oldPassword = TrimControl(oldText);
        request->newPassword = newPassword;
    }
    return QString();
}

QString FinishPasswordChange(AppState& app, const PasswordChangeRequest& request, int result,
                             ConfigIni* config)
{
    // The gateway never saw the request or its answer never came back readable: the password
    // may well be right, and the user should try again rather than hunt for a typing mistake.
    if (result == kTransportFailure)
        return NetworkFailureText();
    if (result != 1)
        return kChangeFailed;
    app.password = request.newPassword;
    const QString section = QStringLiteral("SysInfo");
    // The saved password is rewritten only when saving is on ("Y") and a password is already
    // stored; otherwise config stays as it was.
    if (config
        && config->ReadString(section, QStringLiteral("SaveUserInfo"), QString())
            == QLatin1String("Y")
        && !config->ReadString(section, QStringLiteral("Password"), QString()).isEmpty()) {
        QString scrambled;
        try {
            scrambled = ScramblePassword(request.newPassword, app.passwordKey);
        } catch (const ScrambleError&) {
            // A password that cannot be kept is not kept: the old one would fail at the next
            // login all the same.
        }
        // When scrambling threw, scrambled is still empty and the empty text is written, which
        // removes the saved password.
        config->WriteString(section, QStringLiteral("Password"), scrambled);
    }
    return QStringLiteral("处理成功!");
}

void BeginBalanceQuery(AppState& app)
{
    app.balanceStale = false;
}

void ApplyBalanceResult(AppState& app, int result)
{
    app.balance = result;
}

QString FeedbackNumber()
{
    return QStringLiteral("13800204411");
}

int FeedbackPieceLength(int maxMessageChars)
{
    // A limit of 0 or -5 both give 70.
    return maxMessageChars > 0 ? maxMessageChars : 70;
}

QString FeedbackMessage(const QString& feedback, const QString& phone)
{
    return feedback + phone + QStringLiteral("[意见]");
}

int FeedbackParts(int characters, int pieceLength)
{
    // A count of zero or less gives 0 messages instead of the result of the ceiling formula.
    if (characters <= 0)
        return 0;
    // Integer ceiling: 141 characters at 70 give (141 + 69) / 70 = 3.
    return (characters + pieceLength - 1) / pieceLength;
}

QString FeedbackCostLine(const QString& feedback, const QString& phoneBox, int maxMessageChars)
{
    // The phone box enters this count untrimmed, while CheckFeedback trims it first.
    const int n = FeedbackMessage(feedback, phoneBox).size();
    const int parts = FeedbackParts(n, FeedbackPieceLength(maxMessageChars));
    return QStringLiteral("总数") + QString::number(n) + QStringLiteral("个汉字 将消耗")
        + QString::number(parts) + QStringLiteral("条短信");
}

QString FeedbackCostLineStart()
{
    return QStringLiteral("汉字个数11");
}

bool FeedbackPhoneAccepted(const QString& phoneBox)
{
    // Length is taken before trimming, the first character after it: 10 characters pass with any
    // start, 11 need '1', and 12 or more need '0'.
    const int k = phoneBox.size();
    const QString p = TrimControl(phoneBox);
    if (k <= 9)
        return false;
    if (k == 11 && !p.startsWith(QLatin1Char('1')))
        return false;
    if (k >= 12 && !p.startsWith(QLatin1Char('0')))
        return false;
    return true;
}

QStringList SplitFeedback(const QString& message, int pieceLength)
{
    QStringList pieces;
    // "abcde" at 2 gives "ab", "cd", "e"; an empty message gives no pieces.
    for (int at = 0; at < message.size(); at += pieceLength)
        pieces << message.mid(at, pieceLength);
    return pieces;
}

QString CheckFeedback(const AppState& app, const QString& feedback, const QString& phoneBox,
                      QStringList* pieces)
{
    if (!FeedbackPhoneAccepted(phoneBox))
        return QStringLiteral("手机不对!");
    const QString t = FeedbackMessage(feedback, TrimControl(phoneBox));
    // The length includes the phone and the four-character suffix: 2 characters of feedback with a
    // 10-character phone make 16 and pass.
    if (t.size() <= 14)
        return QStringLiteral("字数太少了没有太多意义!");
    const int length = FeedbackPieceLength(app.maxMessageChars);
    const QStringList cut = SplitFeedback(t, length);
    // One unit of balance per message: a balance of 2 stops a feedback cut into 3 pieces.
    if (app.balance < cut.size())
        return QStringLiteral("余额不足!");
    if (pieces)
        *pieces = cut;
    return QString();
}

QString FeedbackQuestion(int parts)
{
    return QStringLiteral("本次将发") + QString::number(parts)
        + QStringLiteral("条短信给作者，你是否愿意?");
}

AboutLines AboutWindowLines(const AppState& app, const AboutLines& design)
{
    AboutLines lines = design;
    lines.caption = app.appTitle;
    // Each line is replaced only when its value is present, and the design text stays otherwise;
    // the caption is always replaced.
    if (!app.fullTitle.isEmpty())
        lines.mainLine = app.fullTitle;
    // The second phone wins over the first and is shown with a different label.
    if (!app.vendorPhone2.isEmpty())
        lines.contactLine = QStringLiteral("电话:") + app.vendorPhone2;
    else if (!app.vendorPhone1.isEmpty())
        lines.contactLine = QStringLiteral("手机:") + app.vendorPhone1;
    if (!app.vendorMessenger1.isEmpty())
        lines.messengerLine = QStringLiteral("QQ:") + app.vendorMessenger1;
    return lines;
}
