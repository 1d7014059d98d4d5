/*
 * Implements the message text rules as independent functions that share three pieces:
 * MessageLength, which counts every line break as two, the S and P fallbacks of single() and
 * part(), and CeilDiv. The counter, the multi-part question and PartCount derive part counts from
 * these. CapMessage cuts a text without splitting a line break or a surrogate pair. The signature
 * is appended on focus loss and changed through a dialog and a modify callback. Placeholders are
 * filled per contact, and minimum lengths and the PHS limit gate a send.
 */
#include "core/send/MessageRules.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"
#include "core/base/GbkText.h"
#include "core/base/TrimControl.h"

namespace {

// Rounds up, e.g. (80 + 70 - 1) / 70 = 2; a divisor of 0 or less yields 0 instead of dividing.
int CeilDiv(int a, int b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// Full-width brackets: ChangeSignature strips them from the answer and puts them back, and
// AppendSignature treats a text ending in the closing one as already signed.
const QString kSignOpen = QStringLiteral("【");
const QString kSignClose = QStringLiteral("】");

} // namespace

// The values are copied as read, zeros included; single() and part() supply the fallbacks when
// counting.
MessageLimits MessageLimits::FromAppState()
{
    const AppState& app = TheAppState();
    MessageLimits l;
    l.maxMessageChars = app.maxMessageChars;
    l.singleMessageChars = app.singleMessageChars;
    l.partChars = app.partChars;
    l.maxPhsChars = app.maxPhsChars;
    return l;
}

int MessageLimits::single() const
{
    return singleMessageChars > 0 ? singleMessageChars : 70;
}

int MessageLimits::part() const
{
    return partChars > 0 ? partChars : single();
}

// E.g. "a\nb" counts 4 (the lone LF adds one), and "a\r\nb" also counts 4 (the pair is already two
// units).
int MessageLength(QStringView text)
{
    int length = int(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone LF or a lone CR still goes out as CR LF.
        if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            ++length;
        else if (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))
            ++length;
    }
    return length;
}

// E.g. length 80, M 300, S 70, P 67 gives "80/300个汉字分2条" (ceil(80/67) = 2). When S is not below M,
// no part count is ever added.
QString CounterText(int length, bool mobileTarget, const MessageLimits& limits, bool byPartChars)
{
    if (!mobileTarget)
        return QStringLiteral("%1/%2个汉字").arg(length).arg(limits.maxPhsChars);
    QString text = QStringLiteral("%1/%2个汉字").arg(length).arg(limits.maxMessageChars);
    const int s = limits.single();
    if (s < limits.maxMessageChars && length >= s)
        text += QStringLiteral("分%1条").arg(CeilDiv(length, byPartChars ? limits.part() : s));
    return text;
}

// Each unit is counted as MessageLength counts it: CR LF, a lone CR or LF, or a surrogate pair all
// count 2. The walk stops before a unit that would pass the limit. E.g. limit 5 and "abcd\r\n"
// (length 6) stops after "abcd", since the pair would make 6.
QString CapMessage(const QString& text, int limit)
{
    if (limit < 0 || MessageLength(text) < limit)
        return text;
    int length = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        qsizetype units = 1;
        int counts = 1;
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            units = 2;
            counts = 2;
        } else if (c == u'\r' || c == u'\n') {
            counts = 2;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            counts = 2;
        }
        if (length + counts > limit)
            break;
        length += counts;
        i += units;
    }
    return text.left(i);
}

bool MessageKeyAccepted(int keyCode, int currentLength, int limit)
{
    return keyCode == 8 || currentLength < limit;
}

bool SignatureRowVisible(const QString& sign)
{
    // A one-byte signature, such as a single ASCII character, keeps the row hidden.
    return GbkLength(sign) > 1;
}

QString AppendSignature(const QString& text, const QString& sign)
{
    // A text already ending in the signature itself carries it too: a signature without
    // brackets would otherwise be added again at every loss of focus and again before sending.
    // So does a text holding it anywhere: the user went on writing after it.
    if (TrimControl(sign).isEmpty() || text.endsWith(kSignClose) || text.contains(sign))
        return text;
    return text + sign;
}

QString MessageOnExit(const QString& text, const QString& sign, int limit)
{
    // A text of 4 GBK bytes or fewer (two Chinese characters) is left unsigned. The cap runs after
    // the signature is added, so with limit 70 a 68-character text plus a 4-character signature is
    // cut to 70, cutting the signature.
    const QString signedText = GbkLength(text) > 4 ? AppendSignature(text, sign) : text;
    return CapMessage(signedText, limit);
}

bool ChangeSignature(Dialogs& dialogs, AppState& app, const ModifySignatureFn& modify)
{
    const QString answer = dialogs.ShowInputBox(app.defaultSign);
    // An empty answer and an answer of brackets only return false without a message.
    if (answer.isEmpty())
        return false;
    QString bare = answer;
    bare.remove(kSignOpen).remove(kSignClose);
    if (bare.isEmpty())
        return false;
    // The length is counted in UTF-16 units after every bracket is removed, not in GBK bytes.
    if (bare.size() < 2) {
        dialogs.ShowWarn(QStringLiteral("签名不能小于两个字!"), false);
        return false;
    }
    if (bare.size() > 7) {
        dialogs.ShowWarn(QStringLiteral("签名不能大于两七个字!"), false);
        return false;
    }
    const QString sign = kSignOpen + bare + kSignClose;
    // Without a modify function the result is 0, which takes the failure path. The stored
    // signature keeps its brackets.
    const int result = modify ? modify(app.enterpriseCode, TrimControl(app.userId),
                                       TrimControl(app.password), sign)
                              : 0;
    if (result == 1) {
        dialogs.ShowWarn(QStringLiteral("处理成功!"), false);
        app.defaultSign = TrimControl(sign);
        return true;
    }
    dialogs.ShowWarn(QStringLiteral("处理失败，可能是用户不存在或者密码错误"), false);
    return false;
}

QString PlaceholderOf(const QString& choice)
{
    if (choice == QStringLiteral("姓名"))
        return QStringLiteral("<%=N%>");
    if (choice == QStringLiteral("性别"))
        return QStringLiteral("<%=S%>");
    if (choice == QStringLiteral("积分"))
        return QStringLiteral("<%=I%>");
    return QString();
}

QString SubstitutePlaceholders(const QString& templateText, const QString& name,
                               const QString& sex, const QString& score)
{
    QString text = templateText;
    text.replace(QLatin1String("<%=N%>"), name);
    // The sex is trimmed before the comparison. The sex and score placeholders are replaced only
    // when present, while every name placeholder is always replaced, so an empty name just removes
    // it.
    if (text.contains(QLatin1String("<%=S%>"))) {
        const QString s = TrimControl(sex);
        QString title;
        if (s == QStringLiteral("女"))
            title = QStringLiteral("女士");
        else if (s == QStringLiteral("男"))
            title = QStringLiteral("先生");
        text.replace(QLatin1String("<%=S%>"), title);
    }
    if (text.contains(QLatin1String("<%=I%>")))
        text.replace(QLatin1String("<%=I%>"), score);
    return text;
}

bool HasNamePlaceholder(const QString& templateText)
{
    return templateText.contains(QLatin1String("<%=N%>"));
}

QString NamePlaceholderMissingMessage()
{
    return QStringLiteral("请选择动态字段 内容格式如:\n"
                          "\"<%=N%><%=S%>你好 本月工资<%=I%>元\" \n"
                          "发出去会变成:\n"
                          "\"柏嘉禾先生你好 本月工资9000元\"\n"
                          "<%=S%><%=I%>不一定要录入\n"
                          "<%=N%>代表姓名<%=S%>代表性别 <%=I%>代表积分");
}

bool MeetsOrdinaryMinimum(const QString& text)
{
    // E.g. 8 Chinese characters (16 bytes) pass and 7 (14 bytes) do not.
    return GbkLength(text) >= 15;
}

QString OrdinaryMinimumMessage()
{
    return QStringLiteral("内容要大于15个字，不要发一些没有意义的内容！");
}

bool MeetsNamedMinimum(const QString& text)
{
    // E.g. 2 Chinese characters (4 bytes) pass and 1 does not.
    return GbkLength(text) > 3;
}

QString NamedMinimumMessage()
{
    return QStringLiteral("内容要大于3个字!");
}

QString MultiPartWarning(int length, const MessageLimits& limits)
{
    // Whether to ask is judged by S, but the count shown divides by P. E.g. S 70, P 67, M 300,
    // length 140: ceil(140/70) = 2 asks "内容超过70字,将分3条发出去!!!" (ceil(140/67) = 3), and length 70
    // asks nothing.
    const int s = limits.single();
    if (s >= limits.maxMessageChars || CeilDiv(length, s) <= 1)
        return QString();
    return QStringLiteral("内容超过%1字,将分%2条发出去!!!").arg(s).arg(CeilDiv(length, limits.part()));
}

bool ConfirmMultiPart(const QString& text, const MessageLimits& limits, Dialogs& dialogs)
{
    const QString warning = MultiPartWarning(MessageLength(text), limits);
    // Only an answer of 1 to the question goes on.
    return warning.isEmpty() || dialogs.ShowWarn(warning, true) == 1;
}

bool ExceedsPhsSendLimit(const QString& numberText, const QString& message)
{
    // The number is trimmed before the '0' test, and the fixed 58 applies whatever the account's Q
    // is.
    return TrimControl(numberText).startsWith(QLatin1Char('0'))
           && MessageLength(message) > kPhsSendLimit;
}

QString PhsSendLimitMessage()
{
    return QStringLiteral("发送失败，发小灵通字数不能超过58个字，请检查你的号码是否有小灵通!");
}

int PartCount(int length, const MessageLimits& limits, PartCountRule rule)
{
    // E.g. S 70, P 67, L 69: the ordinary rule compares with 70 and gives ceil(69/70) = 1, while
    // the sheet rule compares with 67 and gives ceil(69/67) = 2. L 0 gives 0.
    const int s = limits.single();
    const int p = limits.part();
    const int threshold = rule == PartCountRule::Ordinary ? s : p;
    return length > threshold ? CeilDiv(length, p) : CeilDiv(length, s);
}
