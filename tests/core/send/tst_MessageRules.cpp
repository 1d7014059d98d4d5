/*
 * Table-driven QTest checks of the message rules: the counter text and part counts under a
 * MessageLimits, lengths where a line break counts as two, capping, appending and changing the
 * signature, placeholder substitution, minimum lengths, the multi-part confirmation and the fixed
 * PHS limit. Limits builds a MessageLimits from four numbers so each row can state its own limits.
 * init resets the global AppState before every test, since ChangeSignature and
 * MessageLimits::FromAppState read and write it. The rules that prompt the user run against
 * ScriptedDialogs: answers queued in advance are consumed in order, and the warnings shown are
 * recorded for comparison.
 */
#include "TestRegistry.h"

#include "ScriptedDialogs.h"
#include "core/base/AppState.h"
#include "core/send/MessageRules.h"

#include <QTest>

namespace {

// The arguments are, in order, the maximum message length, the single-message length, the part
// length and the PHS maximum. q defaults to 58, which the "PHS target" row shows as 80/58.
MessageLimits Limits(int m, int s, int p, int q = 58)
{
    MessageLimits l;
    l.maxMessageChars = m;
    l.singleMessageChars = s;
    l.partChars = p;
    l.maxPhsChars = q;
    return l;
}

// Builds n copies of one CJK character. MessageLength counts each as one, while the byte-based
// checks count each as two (seven give fourteen bytes).
QString Chinese(int n)
{
    return QString(n, QChar(0x77ed)); // 短
}

} // namespace

class TestMessageRules : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so AppState changes made in one test never reach the next.
    void init() { ResetAppState(); }

    // The part count is shown once the length reaches s and max exceeds single: 69 → none; 70 →
    // ceil(70/67)=2; 134=2×67 → 2; 135 → 3. With m=s=p=70 no part count ever shows. The PHS row
    // uses q=58 and shows no parts.
    void counterText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("p");
        QTest::addColumn<QString>("text");
        QTest::newRow("defaults never count parts") << 70 << true << 70 << 70 << 70
                                                    << QString::fromUtf8("70/70个汉字");
        QTest::newRow("300/70/67 at 69") << 69 << true << 300 << 70 << 67
                                         << QString::fromUtf8("69/300个汉字");
        QTest::newRow("300/70/67 at 70") << 70 << true << 300 << 70 << 67
                                         << QString::fromUtf8("70/300个汉字分2条");
        QTest::newRow("300/70/67 at 134") << 134 << true << 300 << 70 << 67
                                          << QString::fromUtf8("134/300个汉字分2条");
        QTest::newRow("300/70/67 at 135") << 135 << true << 300 << 70 << 67
                                          << QString::fromUtf8("135/300个汉字分3条");
        QTest::newRow("PHS target") << 80 << false << 300 << 70 << 67
                                    << QString::fromUtf8("80/58个汉字");
        QTest::newRow("empty") << 0 << true << 70 << 70 << 70 << QString::fromUtf8("0/70个汉字");
    }
    void counterText()
    {
        QFETCH(int, length);
        QFETCH(bool, mobile);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(int, p);
        QFETCH(QString, text);
        QCOMPARE(CounterText(length, mobile, Limits(m, s, p)), text);
    }

    // With false as the fourth argument, the count divides by the single length 70 instead of the
    // part length 67: 135 → 2 (the default gives 3) and 141 → ceil(141/70)=3. The default on 141
    // gives ceil(141/67)=3.
    void counterOnPhsOptionExitDividesBySingleLength()
    {
        QCOMPARE(CounterText(134, true, Limits(300, 70, 67), false),
                 QString::fromUtf8("134/300个汉字分2条"));
        QCOMPARE(CounterText(141, true, Limits(300, 70, 67), false),
                 QString::fromUtf8("141/300个汉字分3条"));
        QCOMPARE(CounterText(141, true, Limits(300, 70, 67)), QString::fromUtf8("141/300个汉字分3条"));
        QCOMPARE(CounterText(135, true, Limits(300, 70, 67), false),
                 QString::fromUtf8("135/300个汉字分2条"));
    }

    void zeroLengthsAreNotDividedBy()
    {
        // A server that gave no single or part length: S reads 70, P reads S.
        QCOMPARE(CounterText(150, true, Limits(300, 0, 0)), QString::fromUtf8("150/300个汉字分3条"));
        // With S read as 70 and P read as S, 150 → ceil(150/70)=3, the same count the counter text
        // shows.
        QCOMPARE(PartCount(150, Limits(300, 0, 0)), 3);
    }

    void lengthCountsLineBreaksAsTwo()
    {
        // A lone \n and \r\n both count two, so both strings measure 2+2+2=6.
        QCOMPARE(MessageLength(QStringLiteral("ab\ncd")), 6);
        QCOMPARE(MessageLength(QStringLiteral("ab\r\ncd")), 6);
        QCOMPARE(MessageLength(QString::fromUtf8("你好")), 2);
    }

    void cap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("capped");
        QTest::newRow("100 pasted into a PHS message") << Chinese(100) << 58 << Chinese(58);
        QTest::newRow("at the limit stays") << Chinese(70) << 70 << Chinese(70);
        QTest::newRow("below the limit stays") << QString("abc") << 70 << QString("abc");
        // The line break counts two, so keeping it would reach 6 against a limit of 5. The whole
        // \r\n is dropped rather than leaving a lone \r.
        QTest::newRow("line break is not cut in half") << QString("abcd\r\nef") << 5 << QString("abcd");
        // "ab\n" measures exactly 4, so the line feed survives at the limit and only "cd" is cut.
        QTest::newRow("lone line feed counts two") << QString("ab\ncd") << 4 << QString("ab\n");
    }
    void cap()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, capped);
        QCOMPARE(CapMessage(text, limit), capped);
    }

    // A key is accepted while the length is below the limit. Code 8 (backspace) is accepted even
    // at the limit, so text can always shrink.
    void keysStopAtTheLimit()
    {
        QVERIFY(MessageKeyAccepted('a', 69, 70));
        QVERIFY(!MessageKeyAccepted('a', 70, 70));
        QVERIFY(MessageKeyAccepted(8, 70, 70));
    }

    // The rows show the signature is not appended when the text ends in 】, already contains the
    // signature, or the signature is blank after trimming. A bracketed tag at the start does not
    // count.
    void signatureAppend_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("result");
        const QString sign = QString::fromUtf8("【维莫】");
        QTest::newRow("appended") << QString::fromUtf8("明天开会") << sign
                                  << QString::fromUtf8("明天开会【维莫】");
        QTest::newRow("text ending in 】 keeps its own")
            << QString::fromUtf8("明天开会【别家】") << sign << QString::fromUtf8("明天开会【别家】");
        QTest::newRow("blank signature") << QString::fromUtf8("明天开会") << QString("  ")
                                         << QString::fromUtf8("明天开会");
        QTest::newRow("signature without brackets, already there")
            << QString::fromUtf8("明天开会Velmora") << QString("Velmora")
            << QString::fromUtf8("明天开会Velmora");
        QTest::newRow("signature without brackets, appended")
            << QString::fromUtf8("明天开会") << QString("Velmora") << QString::fromUtf8("明天开会Velmora");
        // Written on after the signature: it is there already.
        QTest::newRow("text goes on after the signature")
            << QString::fromUtf8("明天开会【维莫】2") << sign << QString::fromUtf8("明天开会【维莫】2");
        QTest::newRow("another bracketed text is no signature")
            << QString::fromUtf8("【通知】明天开会") << sign
            << QString::fromUtf8("【通知】明天开会【维莫】");
    }
    void signatureAppend()
    {
        QFETCH(QString, text);
        QFETCH(QString, sign);
        QFETCH(QString, result);
        QCOMPARE(AppendSignature(text, sign), result);
    }

    void signatureOnExitNeedsMoreThanFourBytes()
    {
        const QString sign = QString::fromUtf8("【维莫】");
        // The same byte counting as the minimum-length rules applies: 你好 is four bytes and stays,
        // 你好a is five and gets the signature. With 68 characters, the 【维莫】 suffix makes 72, and
        // the cap to 70 keeps only 【维.
        QCOMPARE(MessageOnExit(QString::fromUtf8("你好"), sign, 70), QString::fromUtf8("你好")); // 4 bytes
        QCOMPARE(MessageOnExit(QString::fromUtf8("你好a"), sign, 70),
                 QString::fromUtf8("你好a【维莫】")); // 5 bytes
        // The cap applies after the signature.
        QCOMPARE(MessageOnExit(Chinese(68), sign, 70), Chinese(68) + QString::fromUtf8("【维"));
    }

    void signatureRowNeedsMoreThanOneByte()
    {
        // Empty and one-byte signatures hide the row; a lone full-width bracket passes, so it
        // counts as more than one byte.
        QVERIFY(!SignatureRowVisible(QString()));
        QVERIFY(!SignatureRowVisible("x"));
        QVERIFY(SignatureRowVisible(QString::fromUtf8("【")));
    }

    // Each row gives the input-dialog answer, the callback's return code, the signature the
    // callback should receive (empty when it must not be called), the expected warning (empty for
    // none) and defaultSign afterwards.
    void changeSignature_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("sent"); // empty: the gateway is not called
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString old = QString::fromUtf8("【旧签名】");
        // A null answer counts as cancel, and empty brackets are dropped silently. Neither calls
        // the gateway nor warns.
        QTest::newRow("cancel") << QString() << 1 << QString() << QString() << old;
        QTest::newRow("only brackets") << QString::fromUtf8("【】") << 1 << QString() << QString() << old;
        QTest::newRow("one character in brackets")
            << QString::fromUtf8("【维】") << 1 << QString() << QString::fromUtf8("签名不能小于两个字!") << old;
        QTest::newRow("eight characters in brackets")
            << QString::fromUtf8("【维莫科技有限公司】") << 1 << QString()
            << QString::fromUtf8("签名不能大于两七个字!") << old;
        // Bare text is wrapped in brackets before it is sent. Only a return of 1 stores it and
        // shows the success message; -2 keeps the old signature.
        QTest::newRow("two characters get brackets")
            << QString::fromUtf8("维莫") << 1 << QString::fromUtf8("【维莫】")
            << QString::fromUtf8("处理成功!") << QString::fromUtf8("【维莫】");
        QTest::newRow("gateway refuses")
            << QString::fromUtf8("维莫") << -2 << QString::fromUtf8("【维莫】")
            << QString::fromUtf8("处理失败，可能是用户不存在或者密码错误") << old;
    }
    void changeSignature()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        QFETCH(QString, sent);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        AppState& app = TheAppState();
        app.defaultSign = QString::fromUtf8("【旧签名】");
        app.enterpriseCode = "E1";
        // The padded user and password must arrive as "user" and "pw", so the call trims them,
        // while the enterprise code is passed as set.
        app.userId = " user ";
        app.password = " pw ";
        ScriptedDialogs dialogs;
        dialogs.inputAnswers.enqueue(answer);
        QStringList calls;
        const bool changed = ChangeSignature(dialogs, app, [&](const QString& code, const QString& user,
                                                               const QString& password,
                                                               const QString& sign) {
            calls << code + "|" + user + "|" + password + "|" + sign;
            return result;
        });
        // The change is reported only when the gateway was called and answered 1.
        QCOMPARE(changed, result == 1 && !sent.isEmpty());
        QCOMPARE(calls, sent.isEmpty() ? QStringList() : QStringList{"E1|user|pw|" + sent});
        QCOMPARE(dialogs.warnTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(app.defaultSign, stored);
    }

    void placeholders()
    {
        // Each field label maps to its token, and the prompt label 请选择 maps to an empty string.
        QCOMPARE(PlaceholderOf(QString::fromUtf8("姓名")), "<%=N%>");
        QCOMPARE(PlaceholderOf(QString::fromUtf8("性别")), "<%=S%>");
        QCOMPARE(PlaceholderOf(QString::fromUtf8("积分")), "<%=I%>");
        QCOMPARE(PlaceholderOf(QString::fromUtf8("请选择")), QString());
    }

    void substitution_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("result");
        // Sex is trimmed before matching, so " 男 " still gives the male title; empty or any other
        // value gives no title.
        QTest::newRow("male") << QString::fromUtf8(" 男 ") << QString::fromUtf8("柏嘉禾先生你好");
        QTest::newRow("female") << QString::fromUtf8("女") << QString::fromUtf8("柏嘉禾女士你好");
        QTest::newRow("empty") << QString() << QString::fromUtf8("柏嘉禾你好");
        QTest::newRow("other") << QString("x") << QString::fromUtf8("柏嘉禾你好");
    }
    void substitution()
    {
        QFETCH(QString, sex);
        QFETCH(QString, result);
        QCOMPARE(SubstitutePlaceholders(QString::fromUtf8("<%=N%><%=S%>你好"),
                                        QString::fromUtf8("柏嘉禾"), sex, "0"),
                 result);
    }

    void scoreAndRepeatedName()
    {
        // Every <%=N%> is replaced, not just the first, and <%=I%> takes the score argument.
        QCOMPARE(SubstitutePlaceholders(QString::fromUtf8("<%=N%>:<%=I%>元,<%=N%>"), "A", "", "9000"),
                 QString::fromUtf8("A:9000元,A"));
        QVERIFY(!HasNamePlaceholder(QString::fromUtf8("你好<%=S%>")));
        // A template with only <%=S%> has no name placeholder. The warning shown for a missing
        // placeholder is six lines long.
        QCOMPARE(NamePlaceholderMissingMessage().split('\n').size(), 6);
    }

    void minimumLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ordinary");
        QTest::addColumn<bool>("named");
        // The ordinary minimum lies between 14 and 15 bytes: fourteen ASCII characters or seven
        // CJK characters fail, fifteen ASCII or eight CJK (16 bytes) pass. The named minimum lies
        // between 3 and 4 bytes: two CJK characters pass, "abc" fails.
        QTest::newRow("7 Chinese characters, 14 bytes") << Chinese(7) << false << true;
        QTest::newRow("8 Chinese characters, 16 bytes") << Chinese(8) << true << true;
        QTest::newRow("15 ASCII") << QString(15, 'a') << true << true;
        QTest::newRow("14 ASCII") << QString(14, 'a') << false << true;
        QTest::newRow("3 bytes") << QString("abc") << false << false;
        QTest::newRow("2 Chinese characters, 4 bytes") << Chinese(2) << false << true;
    }
    void minimumLengths()
    {
        QFETCH(QString, text);
        QFETCH(bool, ordinary);
        QFETCH(bool, named);
        QCOMPARE(MeetsOrdinaryMinimum(text), ordinary);
        QCOMPARE(MeetsNamedMinimum(text), named);
    }

    void multiPartWarning()
    {
        QCOMPARE(MultiPartWarning(100, Limits(300, 70, 67)),
                 QString::fromUtf8("内容超过70字,将分2条发出去!!!"));
        // The warning appears only above the single length (70 → none, 71 → two parts), and never
        // when the maximum equals the single length.
        QCOMPARE(MultiPartWarning(70, Limits(300, 70, 67)), QString());
        QCOMPARE(MultiPartWarning(71, Limits(300, 70, 67)),
                 QString::fromUtf8("内容超过70字,将分2条发出去!!!"));
        QCOMPARE(MultiPartWarning(100, Limits(70, 70, 70)), QString());

        ScriptedDialogs dialogs;
        // A 0 answer cancels, so the first confirmation fails. The second prompt has no queued
        // answer, and the test expects it to count as confirmed. Sixty characters need no prompt,
        // so warns stays at two.
        dialogs.warnAnswers.enqueue(0);
        QVERIFY(!ConfirmMultiPart(Chinese(100), Limits(300, 70, 67), dialogs));
        QCOMPARE(dialogs.warns.size(), 1);
        QVERIFY(dialogs.warns.first().withCancel);
        QVERIFY(ConfirmMultiPart(Chinese(100), Limits(300, 70, 67), dialogs)); // OK
        QVERIFY(ConfirmMultiPart(Chinese(60), Limits(300, 70, 67), dialogs)); // not asked
        QCOMPARE(dialogs.warns.size(), 2);
    }

    void phsSendLimitIsFixedAt58()
    {
        // The limit stays at 58 whatever the limits are: 59 characters with a leading PHS number
        // (blank trimmed) exceed it. With a mobile listed first, even 100 characters do not, and
        // an empty list never does.
        QVERIFY(ExceedsPhsSendLimit(" 075512345678;13800138000", Chinese(59)));
        QVERIFY(!ExceedsPhsSendLimit("075512345678", Chinese(58)));
        QVERIFY(!ExceedsPhsSendLimit("13800138000;075512345678", Chinese(100)));
        QVERIFY(!ExceedsPhsSendLimit("", Chinese(100)));
        QCOMPARE(PhsSendLimitMessage(),
                 QString::fromUtf8("发送失败，发小灵通字数不能超过58个字，请检查你的号码是否有小灵通!"));
    }

    void partCounts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("ordinary");
        QTest::addColumn<int>("sheet");
        // Ordinary splits only above the single length 70, then into ceil(length/67) parts. Sheet
        // splits as soon as length passes 67, so 68 already gives two.
        QTest::newRow("67") << 67 << 1 << 1;
        QTest::newRow("68") << 68 << 1 << 2;
        QTest::newRow("70") << 70 << 1 << 2;
        QTest::newRow("71") << 71 << 2 << 2;
        QTest::newRow("135") << 135 << 3 << 3;
    }
    void partCounts()
    {
        QFETCH(int, length);
        QFETCH(int, ordinary);
        QFETCH(int, sheet);
        QCOMPARE(PartCount(length, Limits(300, 70, 67), PartCountRule::Ordinary), ordinary);
        QCOMPARE(PartCount(length, Limits(300, 70, 67), PartCountRule::Sheet), sheet);
    }

    void limitsFromAppState()
    {
        // Set before reading; init resets these values before the next test.
        TheAppState().maxMessageChars = 300;
        TheAppState().singleMessageChars = 70;
        TheAppState().partChars = 67;
        TheAppState().maxPhsChars = 50;
        const MessageLimits l = MessageLimits::FromAppState();
        // limit(true) gives the mobile maximum (300) and limit(false) the PHS maximum (50), so a
        // PHS target is never held to 300.
        QCOMPARE(l.limit(true), 300);
        QCOMPARE(l.limit(false), 50);
        QCOMPARE(l.part(), 67);
    }
};

VELMORA_TEST(TestMessageRules)
#include "tst_MessageRules.moc"
