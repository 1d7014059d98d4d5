#pragma once

#include <QString>
#include <QStringList>

struct AppState;
class ConfigIni;

// The rules of the account windows (password change, balance, feedback, about), apart from their
// widgets. The windows collect the boxes, call these, run the gateway call off the
// user-interface thread and show the messages these return.

// ---- The demonstration account -------------------------------------------------------------

// User "demo4411demo" with password "20487316092": it may not change its password.
bool IsDemoAccount(const QString& userId, const QString& password);

// ---- Password change ("修改密码") ------------------------------------------------------------

struct PasswordChangeRequest {
    QString code;
    QString user;
    QString oldPassword; // trimmed of blanks
    QString newPassword; // trimmed of blanks
};

// The checks before anything is sent. Returns the message to show and leaves request untouched
// when the change must stop here: "处理失败，可能是用户不存在或者密码错误" for the demonstration
// account, "两次输入的新密码不一致!" when the confirmation differs from the new password (a typo
// would otherwise lock the user out). Returns the empty text and fills request when the change
// may go to the gateway.
QString CheckPasswordChange(const AppState& app, const QString& oldText, const QString& newText,
                            const QString& confirmText, PasswordChangeRequest* request);

// After the gateway answered: on 1 the new password becomes AppState::password and the message is
// "处理成功!"; kTransportFailure gives the network failure message, any other result the
// failure message of a refused change. A password saved in config (the login's
// "save password") is replaced by the new one, so the next login with it does not fail; a
// password that was not saved stays unsaved.
QString FinishPasswordChange(AppState& app, const PasswordChangeRequest& request, int result,
                             ConfigIni* config = nullptr);

// ---- Balance ("余额查询") --------------------------------------------------------------------

// A balance query is on its way: the balance is no longer stale. Cleared as the query starts
// rather than when it answers, so that a send started while the query runs leaves the balance
// stale again for the next showing.
void BeginBalanceQuery(AppState& app);
// The balance query's result becomes the balance (a failure shows as its negative code).
void ApplyBalanceResult(AppState& app, int result);

// ---- Feedback ("意见反馈") -------------------------------------------------------------------

// The vendor's mobile number that receives the feedback messages.
QString FeedbackNumber();

// The characters per message the feedback is cut into: maxMessageChars, or 70 when that is not
// a positive number (a settings file with a zero limit must not end in a division by zero).
int FeedbackPieceLength(int maxMessageChars);

// The text that is sent: feedback + phone + "[意见]".
QString FeedbackMessage(const QString& feedback, const QString& phone);

// Number of messages n characters take at pieceLength characters each: ⌈n ÷ pieceLength⌉.
int FeedbackParts(int characters, int pieceLength);

// The cost line under the feedback box, for the box texts as they stand:
// "总数" + n + "个汉字 将消耗" + parts + "条短信".
QString FeedbackCostLine(const QString& feedback, const QString& phoneBox, int maxMessageChars);

// The design text of the cost line before the first change.
QString FeedbackCostLineStart();

// The phone box rule: its text as entered has k characters; accepted are 10 characters, 11
// beginning with "1", 12 or 13 beginning with "0" (the beginning judged after trimming).
bool FeedbackPhoneAccepted(const QString& phoneBox);

// message cut into consecutive pieces of pieceLength characters, the last one shorter.
QStringList SplitFeedback(const QString& message, int pieceLength);

// The checks of "发短信提意见" before the question. Returns the message to show when the feedback
// must stop ("手机不对!", "字数太少了没有太多意义!", "余额不足!"); else the empty text, with the
// pieces to send in *pieces.
QString CheckFeedback(const AppState& app, const QString& feedback, const QString& phoneBox,
                      QStringList* pieces);

// The question before sending: "本次将发" + parts + "条短信给作者，你是否愿意?".
QString FeedbackQuestion(int parts);

// ---- About ("关于") --------------------------------------------------------------------------

// The lines of the about window for the current AppState; a line whose value is empty keeps the
// design text given.
struct AboutLines {
    QString caption;
    QString mainLine;
    QString contactLine;
    QString messengerLine;
};
AboutLines AboutWindowLines(const AppState& app, const AboutLines& design);
