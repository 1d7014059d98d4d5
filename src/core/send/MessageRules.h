#pragma once

#include <QString>
#include <QStringView>
#include <functional>

struct AppState;
class Dialogs;

// The rules of the message text: counting, the cap, the part count, the signature, placeholders,
// the minimum lengths, the multi-part warning and the PHS limit. The send window, the named and
// sheet sends and the command-line sender all apply them from here.

// The account's length values, all in characters.
struct MessageLimits {
    int maxMessageChars = 70;    // M: the most a mobile-target text may hold
    int singleMessageChars = 70; // S: the length of one SMS
    int partChars = 70;          // P: the length of each part of a long SMS
    int maxPhsChars = 58;        // Q: the most a PHS-target text may hold

    static MessageLimits FromAppState();
    // S and P as the counting uses them: a 0 left by a server that gave none reads as 70 for S
    // and as S for P (so no count ever divides by zero).
    int single() const;
    int part() const;
    // The cap for the chosen target: M for mobile numbers, Q for PHS numbers.
    int limit(bool mobileTarget) const { return mobileTarget ? maxMessageChars : maxPhsChars; }
};

// The length of a message: UTF-16 code units, every line break counting two (carriage return
// and line feed, as the gateway receives it), whatever form the editor keeps it in.
int MessageLength(QStringView text);

// The counter label: "25/70个汉字"; for a mobile target whose text reached S (when S < M) it goes
// on with "分", the part count ceil(L / P), "条" ("80/300个汉字分2条"); for a PHS target "L/Q个汉字".
// byPartChars false divides by S instead of P (the refresh when the PHS option loses focus).
QString CounterText(int length, bool mobileTarget, const MessageLimits& limits,
                    bool byPartChars = true);

// The cap: a text of at least `limit` characters is cut to its first `limit` (never inside a line
// break or a surrogate pair, so it may end one short). Shorter texts come back unchanged.
QString CapMessage(const QString& text, int limit);

// A key typed into the message: backspace (8) always passes; any other key only while the text
// (before the key) is shorter than the limit.
bool MessageKeyAccepted(int keyCode, int currentLength, int limit);

// When the signature row is shown: a signature of more than one GBK byte.
bool SignatureRowVisible(const QString& sign);

// The text with the signature appended, unless the signature is blank or the text already ends
// in "】" or in the signature itself (taken to carry a signature).
QString AppendSignature(const QString& text, const QString& sign);

// When the message loses focus: a text of more than 4 GBK bytes gets the signature, then the cap.
QString MessageOnExit(const QString& text, const QString& sign, int limit);

// The facade's modify-signature operation: (enterprise code, user, password, new signature) ->
// result, 1 = done.
using ModifySignatureFn =
    std::function<int(const QString& code, const QString& user, const QString& password,
                      const QString& sign)>;

// "..": asks for the new signature (pre-filled with defaultSign), removes the brackets, refuses
// fewer than 2 ("签名不能小于两个字!") or more than 7 characters ("签名不能大于两七个字!"), sends
// "【text】" with the trimmed user and password, and on result 1 says "处理成功!" and stores the
// signature in app.defaultSign; any other result says "处理失败，可能是用户不存在或者密码错误".
// Returns true when the signature was changed.
bool ChangeSignature(Dialogs& dialogs, AppState& app, const ModifySignatureFn& modify);

// Placeholders: "姓名" -> "<%=N%>", "性别" -> "<%=S%>", "积分" -> "<%=I%>"; anything else -> "".
QString PlaceholderOf(const QString& choice);

// One contact's message: every "<%=N%>" becomes the name; "<%=S%>" becomes "女士" for the sex
// "女", "先生" for "男" and nothing otherwise; "<%=I%>" becomes the score.
QString SubstitutePlaceholders(const QString& templateText, const QString& name,
                               const QString& sex, const QString& score);
bool HasNamePlaceholder(const QString& templateText);
// The six-line explanation shown when a named send's text has no "<%=N%>".
QString NamePlaceholderMissingMessage();

// An ordinary send needs at least 15 GBK bytes; a named send more than 3.
bool MeetsOrdinaryMinimum(const QString& text);
QString OrdinaryMinimumMessage();
bool MeetsNamedMinimum(const QString& text);
QString NamedMinimumMessage();

// The question before a text that goes out in several parts (S < M and ceil(L / S) > 1):
// "内容超过70字,将分2条发出去!!!"; empty when no question is needed.
QString MultiPartWarning(int length, const MessageLimits& limits);
// Asks it (with a cancel button) when needed; true to go on.
bool ConfirmMultiPart(const QString& text, const MessageLimits& limits, Dialogs& dialogs);

// At send time a row whose number text begins with '0' may carry at most 58 characters,
// whatever Q is.
constexpr int kPhsSendLimit = 58;
bool ExceedsPhsSendLimit(const QString& numberText, const QString& message);
QString PhsSendLimitMessage();

// The part count recorded with a sent text (AllCount). Ordinary and named sends: ceil(L / P) when
// L > S, else ceil(L / S). Sends from a sheet: ceil(L / P) when L > P, else ceil(L / S).
enum class PartCountRule { Ordinary, Sheet };
int PartCount(int length, const MessageLimits& limits, PartCountRule rule = PartCountRule::Ordinary);
