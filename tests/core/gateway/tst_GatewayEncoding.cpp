// Encodings and answer rules of the gateway protocols, checked without a server.

#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/gateway/GatewayClient.h"
#include "core/gateway/HttpQueryClient.h"
#include "core/gateway/SoapClient.h"
#include "core/gateway/VendorRequests.h"

#include <QTest>
#include <QXmlStreamReader>

// Each slot with a _data companion runs once for every row that companion adds.
class GatewayEncodingTest : public QObject {
    Q_OBJECT

private slots:
    void queryEncode_data();
    void queryEncode();
    void utf8QueryEncodeSendsUtf8Bytes();

    void integerAnswer_data();
    void integerAnswer();

    void userInfoAnswer_data();
    void userInfoAnswer();
    void userInfoFailureKeepsWhatWasTaken();
    void userInfoFieldsApplyOnlyWhatArrived();

    void remainFee_data();
    void remainFee();

    void businessServiceTime_data();
    void businessServiceTime();

    void sendUrlEncodesEveryValue();
    void accountValuesCannotChangeTheRequest();
    void vendorUrlsEncodeTheirValues();

    void soapRequestListsParametersInOrder();
    void soapResponse_data();
    void soapResponse();
    void soapContractsDeclareEveryOperation();
};

// ---- QueryEncode -----------------------------------------------------------------------------

void GatewayEncodingTest::queryEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");

    // Letters, digits and @*._-$!'() pass unescaped.
    QTest::newRow("unreserved stay") << QStringLiteral("azAZ09@*._-$!'()")
                                     << QByteArray("azAZ09@*._-$!'()");
    QTest::newRow("space is plus") << QStringLiteral("a b") << QByteArray("a+b");
    // ~ is escaped too, as %7E.
    QTest::newRow("query syntax escaped") << QStringLiteral("&#%+=?/:;~")
                                          << QByteArray("%26%23%25%2B%3D%3F%2F%3A%3B%7E");
    QTest::newRow("control characters") << QStringLiteral("\r\n\t") << QByteArray("%0D%0A%09");
    // GBK bytes of 你 are C4 E3; every byte from 128 up is escaped, in upper-case hexadecimal.
    QTest::newRow("gbk") << QStringLiteral("你a") << QByteArray("%C4%E3a");
    QTest::newRow("empty") << QString() << QByteArray();
}

void GatewayEncodingTest::queryEncode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    // QueryEncode turns the text into GBK bytes, then escapes each byte outside the kept set as
    // %XX.
    QCOMPARE(QueryEncode(text), encoded);
}

void GatewayEncodingTest::utf8QueryEncodeSendsUtf8Bytes()
{
    // Same escaping over UTF-8 bytes: two characters become six escaped bytes.
    QCOMPARE(Utf8QueryEncode(QStringLiteral("你好")), QByteArray("%E4%BD%A0%E5%A5%BD"));
    QCOMPARE(Utf8QueryEncode(QStringLiteral("a b&c")), QByteArray("a+b%26c"));
}

// ---- Integer answers -------------------------------------------------------------------------

void GatewayEncodingTest::integerAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("value");

    // ParseIntegerAnswer accepts leading spaces and a sign, but no other whitespace, no trailing
    // characters, and nothing outside the int range. When it fails the value is not compared.
    QTest::newRow("digits") << QByteArray("1234") << true << 1234;
    QTest::newRow("trailing CRLF") << QByteArray("1234\r\n") << false << 0;
    QTest::newRow("trailing LF") << QByteArray("1234\n") << false << 0;
    QTest::newRow("trailing space") << QByteArray("1234 ") << false << 0;
    QTest::newRow("leading spaces") << QByteArray("  77") << true << 77;
    QTest::newRow("leading tab") << QByteArray("\t77") << false << 0;
    QTest::newRow("negative") << QByteArray("-13") << true << -13;
    QTest::newRow("plus sign") << QByteArray("+5") << true << 5;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("letters") << QByteArray("12a") << false << 0;
    QTest::newRow("int max") << QByteArray("2147483647") << true << 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int before it
    // is negated.
    QTest::newRow("int min") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("overflow") << QByteArray("2147483648") << false << 0;
    QTest::newRow("html page") << QByteArray("<html>500</html>") << false << 0;
}

void GatewayEncodingTest::integerAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, readable);
    QFETCH(int, value);
    int v = 0;
    QCOMPARE(ParseIntegerAnswer(answer, &v), readable);
    if (readable)
        QCOMPARE(v, value);
    // The text form follows the same rule.
    int w = 0;
    // fromLatin1 maps each byte to one character, so both forms see the same input.
    QCOMPARE(ParseIntegerAnswer(QString::fromLatin1(answer), &w), readable);
    if (readable)
        QCOMPARE(w, value);
}

// ---- User information ------------------------------------------------------------------------

void GatewayEncodingTest::userInfoAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("mobileLimit");
    QTest::addColumn<int>("singleChars");
    QTest::addColumn<int>("partChars");
    QTest::addColumn<QString>("fullTitle");     // "-" when not taken
    QTest::addColumn<QString>("vendorMessenger1");
    QTest::addColumn<int>("rechargeLinkFlag"); // -1 when not taken
    QTest::addColumn<QString>("defaultSign");

    // The caller passes 33 and 44 for the second and third output.
    QTest::newRow("balance only") << QStringLiteral("120") << 120 << 0 << 33 << 44
                                  << QStringLiteral("-") << QStringLiteral("-") << -1
                                  << QStringLiteral("-");
    QTest::newRow("empty answer") << QString() << -1 << 0 << 33 << 44 << QStringLiteral("-")
                                  << QStringLiteral("-") << -1 << QStringLiteral("-");
    // Five items are too few, so field 1 is not taken and o1 stays 0. Six or more items take
    // fields 1 to 5, as the quoted-title row shows.
    QTest::newRow("five fields: no group") << QStringLiteral("120;60;T;p1;p2") << 120 << 0 << 33
                                           << 44 << QStringLiteral("-") << QStringLiteral("-")
                                           << -1 << QStringLiteral("-");
    // Fields counted from 0: 1 gives o1 = 64, 2 the title, and 5 the messenger value 8888. Field 6
    // becomes the recharge flag only when the nine-item group is present.
    QTest::newRow("seven fields: 1-5 only")
        << QStringLiteral("500;64;Title;400-1;400-2;8888;1") << 500 << 64 << 33 << 44
        << QStringLiteral("Title") << QStringLiteral("8888") << -1 << QStringLiteral("-");
    // Field 7 becomes the recharge URL and field 8 (65) goes to both o2 and o3.
    QTest::newRow("nine fields: field 8 to both")
        << QStringLiteral("500;64;Title;400-1;400-2;8888;1;qztabc;65") << 500 << 64 << 65 << 65
        << QStringLiteral("Title") << QStringLiteral("8888") << 1 << QStringLiteral("-");
    // Field 9 becomes the default sign and field 10 (67) replaces o3.
    QTest::newRow("eleven fields: 10 wins over 8")
        << QStringLiteral("500;64;Title;400-1;400-2;8888;1;qztabc;65;【Velmora】;67") << 500 << 64
        << 65 << 67 << QStringLiteral("Title") << QStringLiteral("8888") << 1
        << QStringLiteral("【Velmora】");
    // The blank in the title splits the field: everything after it moves one place on, so the
    // seven items reach no second group.
    QTest::newRow("title with a space")
        << QStringLiteral("500;64;Velmora Pro;400-1;400-2;8888") << 500 << 64 << 33 << 44
        << QStringLiteral("Velmora") << QStringLiteral("400-2") << -1 << QStringLiteral("-");
    // Quotes group the blank-separated words into one item and are stripped from the value.
    QTest::newRow("quoted title keeps its space")
        << QStringLiteral("500;64;\"Velmora Pro\";400-1;400-2;8888") << 500 << 64 << 33 << 44
        << QStringLiteral("Velmora Pro") << QStringLiteral("8888") << -1 << QStringLiteral("-");
    // A negative first field gives -1.
    QTest::newRow("refusal code gives -1") << QStringLiteral("-5") << -1 << 0 << 33 << 44
                                           << QStringLiteral("-") << QStringLiteral("-") << -1
                                           << QStringLiteral("-");
    // A non-number in field 0 or 1 gives -99999, and o2 and o3 keep what the caller passed.
    QTest::newRow("letters in field 0") << QStringLiteral("abc;64;T;1;2;3") << -99999 << 0 << 33
                                        << 44 << QStringLiteral("-") << QStringLiteral("-") << -1
                                        << QStringLiteral("-");
    QTest::newRow("letters in field 1") << QStringLiteral("500;x;T;1;2;3") << -99999 << 0 << 33
                                        << 44 << QStringLiteral("-") << QStringLiteral("-") << -1
                                        << QStringLiteral("-");
    // The line break ends field 0, so 120 is still read.
    QTest::newRow("trailing line break ends field 0")
        << QStringLiteral("120\r\n") << 120 << 0 << 33 << 44 << QStringLiteral("-")
        << QStringLiteral("-") << -1 << QStringLiteral("-");
}

void GatewayEncodingTest::userInfoAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(int, mobileLimit);
    QFETCH(int, singleChars);
    QFETCH(int, partChars);
    QFETCH(QString, fullTitle);
    QFETCH(QString, vendorMessenger1);
    QFETCH(int, rechargeLinkFlag);
    QFETCH(QString, defaultSign);

    // o1 starts at 99 to show that parsing always overwrites it.
    int o1 = 99, o2 = 33, o3 = 44;
    UserInfoFields fields;
    QCOMPARE(ParseUserInfoAnswer(answer, o1, o2, o3, fields), result);
    QCOMPARE(o1, mobileLimit);
    QCOMPARE(o2, singleChars);
    QCOMPARE(o3, partChars);
    QCOMPARE(fields.fullTitle.value_or(QStringLiteral("-")), fullTitle);
    QCOMPARE(fields.vendorMessenger1.value_or(QStringLiteral("-")), vendorMessenger1);
    QCOMPARE(fields.rechargeLinkFlag.value_or(-1), rechargeLinkFlag);
    QCOMPARE(fields.defaultSign.value_or(QStringLiteral("-")), defaultSign);
    // The recharge URL and the recharge flag arrive together or not at all.
    QCOMPARE(fields.rechargeUrl.has_value(), fields.rechargeLinkFlag.has_value());
}

void GatewayEncodingTest::userInfoFailureKeepsWhatWasTaken()
{
    // Field 8 is no number: the answer counts as unreadable, but fields 1 to 7 were already taken
    // and keep their new values.
    int o1 = 0, o2 = 33, o3 = 44;
    UserInfoFields fields;
    const int result = ParseUserInfoAnswer(
        QStringLiteral("500;64;Title;400-1;400-2;8888;1;qztabc;sixty;sign;67"), o1, o2, o3,
        fields);
    QCOMPARE(result, -99999);
    // o1 took field 1 before the failure at field 8.
    QCOMPARE(o1, 64);
    QCOMPARE(o2, 33);
    QCOMPARE(o3, 44);
    QCOMPARE(fields.rechargeUrl.value_or(QString()), QStringLiteral("qztabc"));
    // Parsing stopped at field 8, so field 9 never became the default sign.
    QVERIFY(!fields.defaultSign);
}

void GatewayEncodingTest::userInfoFieldsApplyOnlyWhatArrived()
{
    AppState state;
    state.defaultSign = QStringLiteral("old sign");
    state.rechargeLinkFlag = 0;
    UserInfoFields fields;
    fields.fullTitle = QStringLiteral("Reseller");
    fields.vendorPhone1 = QStringLiteral("1");
    fields.vendorPhone2 = QStringLiteral("2");
    fields.vendorMessenger1 = QStringLiteral("3");
    // ApplyTo copies only the fields that hold a value, so defaultSign and rechargeLinkFlag keep
    // their old state.
    fields.ApplyTo(state);
    QCOMPARE(state.fullTitle, QStringLiteral("Reseller"));
    QCOMPARE(state.vendorMessenger1, QStringLiteral("3"));
    QCOMPARE(state.defaultSign, QStringLiteral("old sign"));
    QCOMPARE(state.rechargeLinkFlag, 0);
}

// ---- BusinessService balance -----------------------------------------------------------------

void GatewayEncodingTest::remainFee_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind"); // RemainFee
    QTest::addColumn<int>("balance");

    // The result is Absent when either tag is missing. When both occur, the text between them must
    // be an integer, or the result is Unreadable; a closing tag before the first opening tag
    // counts as Unreadable.
    QTest::newRow("found") << QStringLiteral("<user><remainFee>125</remainFee></user>")
                           << int(RemainFee::Found) << 125;
    QTest::newRow("first pair wins")
        << QStringLiteral("<remainFee>7</remainFee><remainFee>8</remainFee>")
        << int(RemainFee::Found) << 7;
    QTest::newRow("no closing tag") << QStringLiteral("<remainFee>125") << int(RemainFee::Absent)
                                    << 0;
    QTest::newRow("no tags") << QStringLiteral("balance 125") << int(RemainFee::Absent) << 0;
    QTest::newRow("not an integer") << QStringLiteral("<remainFee>12.5</remainFee>")
                                    << int(RemainFee::Unreadable) << 0;
    QTest::newRow("empty value") << QStringLiteral("<remainFee></remainFee>")
                                 << int(RemainFee::Unreadable) << 0;
    QTest::newRow("closing before opening")
        << QStringLiteral("</remainFee><remainFee>5") << int(RemainFee::Unreadable) << 0;
}

void GatewayEncodingTest::remainFee()
{
    QFETCH(QString, answer);
    QFETCH(int, kind);
    QFETCH(int, balance);
    int v = 0;
    QCOMPARE(int(ParseRemainFee(answer, &v)), kind);
    if (kind == int(RemainFee::Found))
        QCOMPARE(v, balance);
}

// ---- BusinessService send time ---------------------------------------------------------------

void GatewayEncodingTest::businessServiceTime_data()
{
    // BusinessServiceTime accepts year-month-day with an optional hour:minute[:second],
    // single-digit fields and surrounding blanks, and writes 14 digits. A date alone gets zeros
    // for the time. Out-of-range fields, slashes and empty text are rejected.
    QTest::addColumn<QString>("sendTime");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("wire");

    QTest::newRow("full") << QStringLiteral("2010-05-01 08:30:00") << true
                          << QStringLiteral("20100501083000");
    QTest::newRow("short fields") << QStringLiteral("2010-5-1 8:30") << true
                                  << QStringLiteral("20100501083000");
    QTest::newRow("date only") << QStringLiteral("2010-05-01") << true
                               << QStringLiteral("20100501000000");
    QTest::newRow("blanks around") << QStringLiteral(" 2010-05-01 23:59:59 ") << true
                                   << QStringLiteral("20100501235959");
    QTest::newRow("month 13") << QStringLiteral("2010-13-01 08:30:00") << false << QString();
    QTest::newRow("hour 24") << QStringLiteral("2010-05-01 24:00:00") << false << QString();
    QTest::newRow("slashes") << QStringLiteral("2010/05/01 08:30:00") << false << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void GatewayEncodingTest::businessServiceTime()
{
    QFETCH(QString, sendTime);
    QFETCH(bool, valid);
    QFETCH(QString, wire);
    QString out;
    QCOMPARE(BusinessServiceTime(sendTime, &out), valid);
    if (valid)
        QCOMPARE(out, wire);
}

// ---- Request addresses -----------------------------------------------------------------------

void GatewayEncodingTest::sendUrlEncodesEveryValue()
{
    // LF characters are removed from the number list while CR is escaped as %0D. The content is
    // escaped over UTF-8 bytes, and in the time the space becomes + and each colon %3A.
    const QByteArray url = SendUrl(QStringLiteral("http://h:1"), QStringLiteral("demo"),
                                   QStringLiteral("pw"),
                                   QStringLiteral("13800000000\n13900000000\r\n13700000000"),
                                   QStringLiteral("你好"), QStringLiteral("2010-05-01 08:30:00"));
    // Line feeds between the numbers vanish (a carriage return stays encoded).
    QCOMPARE(url,
             QByteArray("http://h:1/msgsend.do?UserName=demo&Password=pw"
                        "&Mobiles=1380000000013900000000%0D13700000000"
                        "&Content=%E4%BD%A0%E5%A5%BD&SetTime=2010-05-01+08%3A30%3A00"));
    // The header names the same UTF-8 charset that the Content parameter uses.
    QCOMPARE(SendRequestHeader(), QByteArray("Content-Type: text/html; charset=UTF8"));
}

// Escaping &, =, #, % and + keeps a user name or password from splitting into extra parameters or
// changing existing ones.
void GatewayEncodingTest::accountValuesCannotChangeTheRequest()
{
    // Each value stays one parameter whatever it holds.
    const QString user = QStringLiteral("a&b=c");
    const QString password = QStringLiteral("p#1%2+3 4");
    QCOMPARE(BalanceUrl(QStringLiteral("http://h:1"), user, password),
             QByteArray("http://h:1/acountinfo.do?UserName=a%26b%3Dc&Password=p%231%252%2B3+4"));
    // The user name is escaped over its GBK bytes: two characters become four escaped bytes.
    QCOMPARE(UserInfoUrl(QStringLiteral("http://h:1"), QStringLiteral("用户"), password),
             QByteArray("http://h:1/getuserinfo.do?UserName=%D3%C3%BB%A7"
                        "&Password=p%231%252%2B3+4"));
    QCOMPARE(ChangePasswordUrl(QStringLiteral("http://h:1"), user, password,
                               QStringLiteral("n&w")),
             QByteArray("http://h:1/mpassword.do?UserName=a%26b%3Dc&Password=p%231%252%2B3+4"
                        "&NewPassword=n%26w"));
    // Each bracket is a two-byte GBK character, and & inside the sign is escaped as %26.
    QCOMPARE(ChangeSignUrl(QStringLiteral("http://h:1"), user, password,
                           QStringLiteral("【A&B】")),
             QByteArray("http://h:1/msign.do?UserName=a%26b%3Dc&Password=p%231%252%2B3+4"
                        "&Sign=%A1%BEA%26B%A1%BF"));
}

void GatewayEncodingTest::vendorUrlsEncodeTheirValues()
{
    // The base already ends in a slash, and a space in the user name becomes +.
    QCOMPARE(NoticeHttpUrl(QStringLiteral("http://w/"), QStringLiteral("a b")),
             QByteArray("http://w/noticeinfo.do?UserName=a+b"));
    QCOMPARE(TestAccountUrl(QStringLiteral("http://w/"), QStringLiteral("12345"),
                            QStringLiteral("13800000000&x=1")),
             QByteArray("http://w/autoadduser.do?UserName=12345&Mobile=13800000000%26x%3D1"));
}

// ---- SOAP envelopes --------------------------------------------------------------------------

void GatewayEncodingTest::soapRequestListsParametersInOrder()
{
    // Values are given in the operation's parameter order, nine for smsSend; empty strings still
    // produce their elements.
    const QByteArray envelope = BuildSoapRequest(
        ISmsServicePortTypeContract(), QStringLiteral("smsSend"),
        {QStringLiteral("e"), QString(), QStringLiteral("u"), QStringLiteral("p<&>"),
         QStringLiteral("138"), QStringLiteral(" 你好"), QStringLiteral("1"), QString(),
         QString()});

    QXmlStreamReader xml(envelope);
    QStringList names;
    QStringList values;
    QString operationNs;
    // Depth 1 is the envelope, 2 the body, 3 the operation and 4 its parameters. readElementText
    // consumes the end tag, so the depth is lowered by hand.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                QCOMPARE(xml.namespaceUri().toString(),
                         QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
            if (depth == 3) {
                QCOMPARE(xml.name().toString(), QStringLiteral("smsSend"));
                operationNs = xml.namespaceUri().toString();
            }
            if (depth == 4) {
                names << xml.name().toString();
                values << xml.readElementText();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(operationNs, QString::fromLatin1(kISmsServiceNamespace));
    QCOMPARE(names, (QStringList{"ECODE", "EXTNO", "USERNAME", "PASSWORD", "MOBILE", "CONTENT",
                                 "SEQ", "SENDTIME", "TASK"}));
    // Markup characters are escaped on the way in and read back unchanged, and the leading blank
    // is kept.
    QCOMPARE(values.at(3), QStringLiteral("p<&>"));
    QCOMPARE(values.at(5), QStringLiteral(" 你好"));
    QCOMPARE(values.at(6), QStringLiteral("1"));

    // A value list that does not match the operation's parameters throws SoapError, in both
    // contracts.
    QVERIFY_THROWS_EXCEPTION(SoapError, BuildSoapRequest(ISmsServicePortTypeContract(),
                                                         QStringLiteral("smsSend"), {}));
    QVERIFY_THROWS_EXCEPTION(SoapError, BuildSoapRequest(BusinessServiceContract(),
                                                         QStringLiteral("sendMsg"), {}));
}

namespace {
// Wraps a body in a SOAP 1.1 envelope with the soap prefix.
QByteArray Envelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>"
        + body + "</soap:Body></soap:Envelope>";
}
} // namespace

void GatewayEncodingTest::soapResponse_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("envelope");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");

    // ReadSoapResponse looks for the registered result element, here "out", whatever its prefix or
    // position among siblings. An operation with none registered takes the first child. Escaped or
    // nested markup comes back as text, and nil gives an empty string; the remaining rows must
    // throw SoapError.
    QTest::newRow("out element") << QStringLiteral("sendMsg")
                                 << Envelope("<ns1:sendMsgResponse xmlns:ns1=\"urn:x\">"
                                             "<ns1:out>1001</ns1:out></ns1:sendMsgResponse>")
                                 << true << QStringLiteral("1001");
    QTest::newRow("out found among others")
        << QStringLiteral("userInfo")
        << Envelope("<r><extra>x</extra><out>500;64</out></r>") << true
        << QStringLiteral("500;64");
    QTest::newRow("unregistered name: first child")
        << QStringLiteral("modifySign") << Envelope("<r><return>1</return></r>") << true
        << QStringLiteral("1");
    QTest::newRow("escaped markup") << QStringLiteral("userInfo")
                                    << Envelope("<r><out>&lt;remainFee&gt;5&lt;/remainFee&gt;"
                                                "</out></r>")
                                    << true << QStringLiteral("<remainFee>5</remainFee>");
    QTest::newRow("nested markup") << QStringLiteral("userInfo")
                                   << Envelope("<r><out><remainFee>5</remainFee></out></r>")
                                   << true << QStringLiteral("<remainFee>5</remainFee>");
    QTest::newRow("nil result") << QStringLiteral("userInfo")
                                << Envelope("<r><out xmlns:xsi=\"http://www.w3.org/2001/"
                                            "XMLSchema-instance\" xsi:nil=\"true\"/></r>")
                                << true << QString();
    QTest::newRow("fault") << QStringLiteral("sendMsg")
                           << Envelope("<soap:Fault><faultcode>soap:Server</faultcode>"
                                       "<faultstring>boom</faultstring></soap:Fault>")
                           << false << QString();
    QTest::newRow("no out element") << QStringLiteral("sendMsg")
                                    << Envelope("<r><other>1</other></r>") << false << QString();
    QTest::newRow("empty body") << QStringLiteral("sendMsg") << Envelope("") << false << QString();
    // Cutting the envelope at 90 bytes leaves the XML unterminated.
    QTest::newRow("truncated") << QStringLiteral("sendMsg")
                               << Envelope("<r><out>1</out></r>").left(90) << false << QString();
    QTest::newRow("not xml") << QStringLiteral("sendMsg") << QByteArray("1001") << false
                             << QString();
    QTest::newRow("not an envelope") << QStringLiteral("sendMsg")
                                     << QByteArray("<html><body>1001</body></html>") << false
                                     << QString();
}

void GatewayEncodingTest::soapResponse()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, envelope);
    QFETCH(bool, ok);
    QFETCH(QString, result);

    // Every row uses this contract; find gives null for an unknown name, which QVERIFY catches.
    const SoapOperation* op = SOAProxyServicePortTypeContract().find(operation);
    QVERIFY(op);
    if (ok) {
        QCOMPARE(ReadSoapResponse(*op, envelope), result);
    } else {
        QVERIFY_THROWS_EXCEPTION(SoapError, ReadSoapResponse(*op, envelope));
    }
}

void GatewayEncodingTest::soapContractsDeclareEveryOperation()
{
    auto names = [](const SoapContract& c) {
        QStringList n;
        for (const SoapOperation& op : c.operations)
            n << op.name;
        return n;
    };
    QCOMPARE(names(SOAProxyServicePortTypeContract()),
             (QStringList{"validateUser", "noticeInfo", "sendMsg", "modifyPassword", "modifySign",
                          "sendTimelyMsg", "userInfo", "msgCount", "noticeInfoNew"}));
    // The second contract has the same namespace but a different order, and it has no modifySign.
    QCOMPARE(names(SOAProxyServicePortTypeSecondContract()),
             (QStringList{"validateUser", "noticeInfo", "noticeInfoNew", "sendMsg",
                          "modifyPassword", "sendTimelyMsg", "userInfo", "msgCount"}));
    QCOMPARE(names(ISmsServicePortTypeContract()),
             (QStringList{"account", "updatePassword", "smsSend", "mo", "report"}));
    QCOMPARE(names(BusinessServiceContract()),
             (QStringList{"validateUser", "modifyPassword", "sendBatchMessage", "getReceivedMsg",
                          "getReceipt", "sendTimelyMessage", "getTimelySendStatus",
                          "getUserInfo", "sendMessage"}));

    // Result element "out" exactly where it is registered.
    QVERIFY(SOAProxyServicePortTypeContract().find(QStringLiteral("modifySign"))
                ->resultElement.isEmpty());
    QCOMPARE(SOAProxyServicePortTypeContract().find(QStringLiteral("msgCount"))->resultElement,
             QStringLiteral("out"));
    QVERIFY(ISmsServicePortTypeContract().find(QStringLiteral("report"))->resultElement.isEmpty());
    QCOMPARE(ISmsServicePortTypeContract().find(QStringLiteral("mo"))->resultElement,
             QStringLiteral("out"));
    for (const SoapOperation& op : BusinessServiceContract().operations)
        QVERIFY(op.resultElement.isEmpty());

    // One namespace per service.
    QStringList ns{SOAProxyServicePortTypeContract().namespaceUri,
                   ISmsServicePortTypeContract().namespaceUri,
                   BusinessServiceContract().namespaceUri};
    ns.removeDuplicates();
    QCOMPARE(ns.size(), 3);
    QCOMPARE(SOAProxyServicePortTypeSecondContract().namespaceUri,
             SOAProxyServicePortTypeContract().namespaceUri);

    // The third parameter of getReceipt must be declared as an integer named taskID.
    const SoapOperation* receipt = BusinessServiceContract().find(QStringLiteral("getReceipt"));
    QCOMPARE(receipt->params.at(2).name, QStringLiteral("taskID"));
    QCOMPARE(receipt->params.at(2).type, SoapType::Integer);
}

VELMORA_TEST(GatewayEncodingTest)
#include "tst_GatewayEncoding.moc"
