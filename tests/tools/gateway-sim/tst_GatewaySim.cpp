/*
 * Tests the gateway simulator from outside, as a client would: over HTTP with
 * QNetworkAccessManager, over a raw socket, and as a separate process. Exchange, Encoded,
 * SendQuery and Envelope build the requests, and ReadSoapAnswer takes SOAP answers apart. The
 * tests then check answer codes, balances read back through the balance endpoint, and the
 * simulator's request record. init starts a fresh simulator before each test and cleanup stops it,
 * so accounts, ids, faults, fixed answers and the record start over each time.
 */
#include "GatewaySim.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The SOAP 1.1 envelope namespace shared by the request builder and the answer reader; the three
// paths are the simulator's SOAP services.
const QString kSoapEnv = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kProxyPath = QStringLiteral("/service/SOAProxyService");
const QString kSmsPath = QStringLiteral("/SMSInterfaceWS_ORA/smsService.ws");
const QString kBusinessPath = QStringLiteral("/NOSmsPlatform/services/BusinessService");

// The result of one HTTP exchange: the status from the reply, its body, and Qt's network error.
struct Answer {
    int status = 0;                 // 0: no HTTP answer at all
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// One blocking HTTP exchange with the simulator, as a plain client would make it.
Answer Exchange(const QString& url, const QByteArray& postBody = {}, bool post = false,
                const QByteArray& contentType = {})
{
    // Without NoProxy, a system proxy could take the local request.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    if (!contentType.isEmpty())
        request.setRawHeader("Content-Type", contentType);
    // A POST is made whenever post is set, even with an empty body; the content type is set only
    // when given.
    QNetworkReply* reply = post ? manager.post(request, postBody) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer caps the wait at 20 seconds. If it fires first, the reply is read unfinished, and
    // status comes out 0 because no status attribute is set yet.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // The loop runs only for an unfinished reply, since a finished one would never signal again.
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    // The reply is deleted here, before the manager that made it goes away at return.
    delete reply;
    return answer;
}

// A value written into a query string the way the client writes it: the bytes of the text in
// the given encoding, percent-encoded.
QByteArray Encoded(const QString& text, const char* encoding = "GB18030")
{
    QStringEncoder encoder(encoding);
    // toPercentEncoding escapes every byte outside letters, digits and -._~, so '&', ' ', ';' and
    // ':' cannot end or split a parameter. For example, "p&w 1" becomes p%26w%201.
    return QByteArray(encoder.encode(text)).toPercentEncoding();
}

// Builds the send query of the HTTP API. Every value is GB18030 except Content, which is UTF-8,
// and an empty SetTime is still sent as an empty parameter.
QByteArray SendQuery(const QString& user, const QString& password, const QString& numbers,
                     const QString& content, const QString& time = {})
{
    return "UserName=" + Encoded(user) + "&Password=" + Encoded(password) + "&Mobiles="
        + Encoded(numbers) + "&Content=" + Encoded(content, "UTF-8") + "&SetTime="
        + Encoded(time);
}

// A document/literal request: the operation element in the service namespace with one child
// per parameter, written under a prefix of the caller's choice.
QByteArray Envelope(const QString& operation, const QList<QPair<QString, QString>>& params,
                    const QString& prefix = QStringLiteral("soapenv"))
{
    const QString ns = QStringLiteral("http://test.velmora.example/ws");
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // The envelope prefix is the caller's choice while the service namespace is always bound to q,
    // so tests can vary the prefix alone.
    xml.writeNamespace(kSoapEnv, prefix);
    xml.writeNamespace(ns, QStringLiteral("q"));
    xml.writeStartElement(kSoapEnv, QStringLiteral("Envelope"));
    xml.writeEmptyElement(kSoapEnv, QStringLiteral("Header"));
    xml.writeStartElement(kSoapEnv, QStringLiteral("Body"));
    xml.writeStartElement(ns, operation);
    for (const auto& [name, value] : params)
        xml.writeTextElement(ns, name, value);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Holds what ReadSoapAnswer found. Every field stays empty and wellFormed stays false when the
// root is not a SOAP Envelope.
struct SoapAnswer {
    bool wellFormed = false;
    QString responseElement;     // local name of the Body's child
    QString resultElement;       // local name of its child
    QString result;
    bool fault = false;
};

// Reads the root, skips every element before Body, then takes the Body's first child and that
// child's first child with its text. It then reads on to the end, so wellFormed covers the whole
// document.
SoapAnswer ReadSoapAnswer(const QByteArray& body)
{
    SoapAnswer answer;
    QXmlStreamReader xml(body);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Envelope")
        || xml.namespaceUri() != kSoapEnv)
        return answer;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Body")) {
            xml.skipCurrentElement();
            continue;
        }
        if (xml.readNextStartElement()) {
            answer.responseElement = xml.name().toString();
            // A Fault is treated like any answer: its first child lands in resultElement.
            answer.fault = answer.responseElement == QLatin1String("Fault");
            if (xml.readNextStartElement()) {
                answer.resultElement = xml.name().toString();
                answer.result = xml.readElementText();
            }
        }
        break;
    }
    while (!xml.atEnd())
        xml.readNext();
    answer.wellFormed = !xml.hasError();
    return answer;
}

} // namespace

// One simulator object serves all tests through init and cleanup; a test that needs start options
// calls sim.start again with them.
class TestGatewaySim : public QObject {
    Q_OBJECT

private:
    GatewaySim sim;

    QString Url(const QString& pathAndQuery) const { return sim.baseUrl() + pathAndQuery; }
    // Reads a balance through the query API. User and password go into the URL as given, so
    // callers pass them already percent-encoded. -99999 marks an answer that is not a number,
    // apart from refusal codes such as -2.
    qint64 Balance(const QString& user, const QString& password)
    {
        const Answer a = Exchange(Url(QStringLiteral("/acountinfo.do?UserName=%1&Password=%2")
                                          .arg(user, password)));
        bool ok = false;
        const qint64 value = a.body.toLongLong(&ok);
        return ok ? value : -99999;
    }
    Answer Soap(const QString& path, const QByteArray& envelope)
    {
        return Exchange(Url(path), envelope, true, "text/xml; charset=utf-8");
    }

private slots:
    // QVERIFY2 shows the simulator's own error text when it cannot start.
    void init()
    {
        // A fresh simulator per test: accounts and ids start over.
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    }
    void cleanup() { sim.stop(); }

    void firstLineNamesThePortAndStdinEofEndsIt()
    {
        QProcess process;
        // Starts the simulator at its compile-time path with the option that makes it exit when
        // standard input closes.
        process.start(QStringLiteral(VELMORA_GATEWAY_SIM), {QStringLiteral("--exit-on-stdin-eof")});
        QVERIFY(process.waitForStarted());
        QVERIFY(process.waitForReadyRead(10000));
        // Output can arrive in pieces, so reading goes on until a whole line is there.
        while (!process.canReadLine())
            QVERIFY(process.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(process.readLine());
        // The pattern demands exactly "port N" with N nonzero and nothing else on the first line.
        QVERIFY2(QRegularExpression(QStringLiteral("^port [1-9][0-9]*\n$")).match(line).hasMatch(),
                 qPrintable(line));
        // Closing the write channel is the end of input that should make the simulator exit with
        // code 0.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    void sigtermEndsItCleanly()
    {
        QProcess process;
        process.start(QStringLiteral(VELMORA_GATEWAY_SIM), {QStringLiteral("--port"), QStringLiteral("0")});
        // Its first output shows it is up before terminate, which on Unix sends SIGTERM.
        QVERIFY(process.waitForReadyRead(10000));
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    void demoBalanceAndUserInformation()
    {
        const Answer balance = Exchange(Url(QStringLiteral("/acountinfo.do?UserName=demo&Password=Velmora2026")));
        QCOMPARE(balance.status, 200);
        QCOMPARE(balance.body, QByteArray("100000"));   // no line break: the client reads it as is

        const Answer info = Exchange(Url(QStringLiteral("/getuserinfo.do?UserName=demo&Password=Velmora2026")));
        const QStringList fields = QString::fromUtf8(info.body).split(QLatin1Char(';'));
        // The user information is eleven ';'-separated fields, none empty or holding a space.
        // Field 0 is the balance, field 9 the signature, and fields 1, 6, 8 and 10 are integers.
        QCOMPARE(fields.size(), 11);
        QCOMPARE(fields.at(0), QStringLiteral("100000"));
        QCOMPARE(fields.at(9), QString::fromUtf8("【Velmora】"));
        for (const QString& field : fields)
            QVERIFY2(!field.contains(QLatin1Char(' ')) && !field.isEmpty(), qPrintable(field));
        for (int integerField : {1, 6, 8, 10}) {
            bool ok = false;
            fields.at(integerField).toInt(&ok);
            QVERIFY2(ok, qPrintable(fields.at(integerField)));
        }

        // Passwords compare case-sensitively: only the first letter differs, and the answer is -2.
        const Answer wrong = Exchange(Url(QStringLiteral("/acountinfo.do?UserName=demo&Password=velmora2026")));
        QCOMPARE(wrong.body, QByteArray("-2"));
    }

    void sendChargesNumbersTimesParts_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("cost");
        // Worked costs: 70 characters make one part, and 71 go into 67-character parts, so 2. 134
        // characters are 2 parts for each of 2 numbers, so 4. 135 characters are 3 parts for 3
        // numbers split by ',' and '|', so 9.
        QTest::newRow("one number, 70 characters") << "13800000001" << 70 << 1;
        QTest::newRow("one number, 71 characters: two parts of 67") << "13800000001" << 71 << 2;
        QTest::newRow("two numbers, 134 characters") << "13800000001;13800000002" << 134 << 4;
        QTest::newRow("three numbers, 135 characters") << "13800000001,13800000002|010-12345678" << 135 << 9;
    }
    void sendChargesNumbersTimesParts()
    {
        QFETCH(QString, numbers);
        QFETCH(int, length);
        QFETCH(int, cost);
        // A non-ASCII name and a password holding '&' and a space exercise the decoding of both.
        QVERIFY(sim.setAccount(QStringLiteral("张三"), QStringLiteral("p&w 1"), 500));
        const QString content = QString(length, QChar(0x4F60));   // 你…
        const Answer a = Exchange(Url(QStringLiteral("/msgsend.do?")
                                      + QString::fromLatin1(SendQuery(QStringLiteral("张三"), QStringLiteral("p&w 1"), numbers, content))));
        QCOMPARE(a.body, QByteArray("1001"));
        // Balance puts its values into the URL unchanged, so they are encoded here the same way
        // SendQuery does it.
        QCOMPARE(Balance(QString::fromLatin1(Encoded(QStringLiteral("张三"))),
                         QString::fromLatin1(Encoded(QStringLiteral("p&w 1")))),
                 500 - cost);
    }

    void sendIsRecordedWithDecodedParams()
    {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        const QByteArray query = SendQuery(QStringLiteral("demo"), QStringLiteral("Velmora2026"),
                                           QStringLiteral("13800000000;13900000000"),
                                           QStringLiteral("你好 & 再见"),
                                           QStringLiteral("2030-05-01 08:30:00"));
        QNetworkRequest request{QUrl(Url(QStringLiteral("/msgsend.do?") + QString::fromLatin1(query)))};
        // A raw header with an unusual charset spelling, which the record must keep exactly as
        // sent.
        request.setRawHeader("Content-Type", "text/html; charset=UTF8");
        QNetworkReply* reply = manager.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->readAll(), QByteArray("1001"));
        delete reply;

        const QList<QJsonObject> requests = sim.requests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject r = requests.first();
        QCOMPARE(r.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        QCOMPARE(r.value(QStringLiteral("path")).toString(), QStringLiteral("/msgsend.do"));
        // The record keeps the raw query, still percent-encoded, beside the decoded params.
        QCOMPARE(r.value(QStringLiteral("query")).toString(), QString::fromLatin1(query));
        const QJsonObject params = r.value(QStringLiteral("params")).toObject();
        QCOMPARE(params.value(QStringLiteral("UserName")).toString(), QStringLiteral("demo"));
        QCOMPARE(params.value(QStringLiteral("Mobiles")).toString(), QStringLiteral("13800000000;13900000000"));
        QCOMPARE(params.value(QStringLiteral("Content")).toString(), QStringLiteral("你好 & 再见"));
        QCOMPARE(params.value(QStringLiteral("SetTime")).toString(), QStringLiteral("2030-05-01 08:30:00"));
        QCOMPARE(r.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")).toString(),
                 QStringLiteral("text/html; charset=UTF8"));
        // Two numbers with a short text cost 2.
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000 - 2);
    }

    void gbkValuesAreDecodedAsGbk()
    {
        // The user name travels as GBK bytes (张三 = D5 C5 C8 FD), the content as UTF-8.
        QVERIFY(sim.setAccount(QStringLiteral("张三"), QStringLiteral("secret"), 10));
        const QByteArray query = SendQuery(QStringLiteral("张三"), QStringLiteral("secret"),
                                           QStringLiteral("13800000000"), QStringLiteral("你好"));
        QVERIFY(query.contains("UserName=%D5%C5%C8%FD"));
        QVERIFY(query.contains("Content=%E4%BD%A0%E5%A5%BD"));
        QCOMPARE(Exchange(Url(QStringLiteral("/msgsend.do?") + QString::fromLatin1(query))).body, QByteArray("1001"));
        const QJsonObject params = sim.requests().constLast().value(QStringLiteral("params")).toObject();
        QCOMPARE(params.value(QStringLiteral("UserName")).toString(), QStringLiteral("张三"));
        QCOMPARE(params.value(QStringLiteral("Content")).toString(), QStringLiteral("你好"));
    }

    void sendRefusals_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QByteArray>("answer");
        const QString ok = QStringLiteral("secret12");
        const QString two = QStringLiteral("13800000000;13900000000");
        const QString text = QStringLiteral("hello");
        QTest::newRow("wrong password") << "Secret12" << two << text << "" << QByteArray("-2");
        // Every row must leave the balance at 1, since a refused send charges nothing; this row
        // asks for 2 against a balance of 1.
        QTest::newRow("balance 1 for 2 numbers") << ok << two << text << "" << QByteArray("-13");
        QTest::newRow("time without seconds") << ok << "13800000000" << text << "2030-05-01 08:30" << QByteArray("-23");
        QTest::newRow("month 13") << ok << "13800000000" << text << "2030-13-01 08:30:00" << QByteArray("-23");
        QTest::newRow("empty content") << ok << "13800000000" << "" << "" << QByteArray("-6");
        // 22 digits with no separator get the same -20 as no numbers at all.
        QTest::newRow("numbers run together") << ok << "1380000000013900000000" << text << "" << QByteArray("-20");
        QTest::newRow("no numbers") << ok << "" << text << "" << QByteArray("-20");
    }
    void sendRefusals()
    {
        QFETCH(QString, password);
        QFETCH(QString, numbers);
        QFETCH(QString, content);
        QFETCH(QString, time);
        QFETCH(QByteArray, answer);
        QVERIFY(sim.setAccount(QStringLiteral("li"), QStringLiteral("secret12"), 1));
        const QByteArray query = SendQuery(QStringLiteral("li"), password, numbers, content, time);
        QCOMPARE(Exchange(Url(QStringLiteral("/msgsend.do?") + QString::fromLatin1(query))).body, answer);
        QCOMPARE(Balance(QStringLiteral("li"), QStringLiteral("secret12")), 1);
    }

    void idsIncreaseFrom1001AcrossProtocols()
    {
        const QString query = QString::fromLatin1(SendQuery(QStringLiteral("demo"), QStringLiteral("Velmora2026"),
                                                            QStringLiteral("13800000000"), QStringLiteral("hi")));
        // One id counter serves both the query API and the SOAP service: 1001, then 1002 over
        // SOAP, then 1003.
        QCOMPARE(Exchange(Url(QStringLiteral("/msgsend.do?") + query)).body, QByteArray("1001"));
        const Answer soap = Soap(kProxyPath, Envelope(QStringLiteral("sendMsg"),
            {{QStringLiteral("in0"), QStringLiteral("demo")}, {QStringLiteral("in1"), QStringLiteral("Velmora2026")},
             {QStringLiteral("in2"), QStringLiteral("13800000000")}, {QStringLiteral("in3"), QStringLiteral("hi")}}));
        QCOMPARE(ReadSoapAnswer(soap.body).result, QStringLiteral("1002"));
        QCOMPARE(Exchange(Url(QStringLiteral("/msgsend.do?") + query)).body, QByteArray("1003"));
    }

    void passwordAndSignatureChanges()
    {
        // Sign is sent GB18030-encoded like the other query values; 1 is the success answer.
        QCOMPARE(Exchange(Url(QStringLiteral("/msign.do?UserName=demo&Password=Velmora2026&Sign=")
                              + QString::fromLatin1(Encoded(QStringLiteral("【新签名】"))))).body,
                 QByteArray("1"));
        // %26 makes the new password n3w&pass.
        QCOMPARE(Exchange(Url(QStringLiteral("/mpassword.do?UserName=demo&Password=Velmora2026&NewPassword=n3w%26pass"))).body,
                 QByteArray("1"));
        // The old password now gets -2, which Balance returns as a number. Balance and the new
        // signature survive the password change.
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), -2);
        const QStringList fields = QString::fromUtf8(
            Exchange(Url(QStringLiteral("/getuserinfo.do?UserName=demo&Password=n3w%26pass"))).body).split(QLatin1Char(';'));
        QCOMPARE(fields.value(0), QStringLiteral("100000"));
        QCOMPARE(fields.value(9), QStringLiteral("【新签名】"));
    }

    void accountsFromFileAndCommandLine()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("accounts.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The accounts file has a '#' comment line and one section per user. wang sets every key,
        // while demo sets only a balance and keeps its usual password.
        file.write("# resellers\n[wang]\npassword = pw:1\nbalance=42\n"
                   "fields=70|王记|1|2|3|0|x|70|【王记】|67\n\n[demo]\nbalance=5\n");
        file.close();
        // --account zhao:a:b:7 yields user zhao with password a:b and balance 7, as the checks
        // below show.
        QVERIFY(sim.start({QStringLiteral("--accounts"), file.fileName(),
                           QStringLiteral("--account"), QStringLiteral("zhao:a:b:7")}));
        QCOMPARE(Balance(QStringLiteral("wang"), QStringLiteral("pw%3A1")), 42);
        QCOMPARE(Balance(QStringLiteral("zhao"), QStringLiteral("a%3Ab")), 7);
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 5);
        // getuserinfo answers the balance, then the '|'-separated fields of the file, joined by
        // ';'.
        QCOMPARE(QString::fromUtf8(Exchange(Url(QStringLiteral("/getuserinfo.do?UserName=wang&Password=pw%3A1"))).body),
                 QStringLiteral("42;70;王记;1;2;3;0;x;70;【王记】;67"));

        // A file the simulator cannot use stops it before it names a port.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Reopening with WriteOnly truncates, so the file now holds only this section, whose
        // balance is not a number.
        file.write("[li]\nbalance=lots\n");
        file.close();
        GatewaySim broken;
        QVERIFY(!broken.start({QStringLiteral("--accounts"), file.fileName()}));
    }

    void accountWithoutFieldsAnswersTheBalanceAlone()
    {
        // The empty text after the default sign leaves the account without fields.
        QVERIFY(sim.setAccount(QStringLiteral("bare"), QStringLiteral("pw"), 120, {}, QStringLiteral("")));
        QCOMPARE(Exchange(Url(QStringLiteral("/getuserinfo.do?UserName=bare&Password=pw"))).body, QByteArray("120"));
    }

    void delayHoldsOnlyTheFaultedRequest()
    {
        // One /acountinfo.do request is held 1500 ms; the check below accepts 1400 ms to allow for
        // timer slack.
        QVERIFY(sim.setFault(QStringLiteral("delay"), 1500, 1, QStringLiteral("/acountinfo.do")));
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* delayed = manager.get(QNetworkRequest(QUrl(Url(QStringLiteral("/acountinfo.do?UserName=demo&Password=Velmora2026")))));
        // Waiting until the simulator has recorded the request makes sure it is being held before
        // the other requests go out.
        QTRY_COMPARE_WITH_TIMEOUT(sim.requests().size(), 1, 5000);

        // While it waits, other requests and the control endpoints are answered.
        QVERIFY(sim.setAnswer(QStringLiteral("/getuserinfo.do"), "7"));
        QCOMPARE(Exchange(Url(QStringLiteral("/getuserinfo.do"))).body, QByteArray("7"));
        // The delayed reply is still open after the second exchange, so the delay held only its
        // own request.
        QVERIFY(!delayed->isFinished());

        QSignalSpy finished(delayed, &QNetworkReply::finished);
        // The reply may have finished before the spy existed, hence the isFinished check first.
        QVERIFY(delayed->isFinished() || finished.wait(10000));
        QVERIFY(clock.elapsed() >= 1400);
        QCOMPARE(delayed->readAll(), QByteArray("100000"));   // then answered normally
        delete delayed;
        // count 1: the next request is not delayed any more
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000);
    }

    void resetAbandonsADelayedRequest()
    {
        // A send held back by a delay is dropped by a reset: it must not charge the account the
        // next test sets up, long after its client gave up.
        QVERIFY(sim.setFault(QStringLiteral("delay"), 8000, 1, QStringLiteral("/msgsend.do")));
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        const QString send = QStringLiteral("/msgsend.do?")
            + QString::fromLatin1(SendQuery(QStringLiteral("demo"), QStringLiteral("Velmora2026"),
                                            QStringLiteral("13800000000"), QStringLiteral("hi")));
        QNetworkReply* delayed = manager.get(QNetworkRequest(QUrl(Url(send))));
        // Once recorded, the send is being held; the clock starts just before the reset.
        QTRY_COMPARE_WITH_TIMEOUT(sim.requests().size(), 1, 5000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(sim.reset());
        QSignalSpy finished(delayed, &QNetworkReply::finished);
        QVERIFY(delayed->isFinished() || finished.wait(5000));
        // An answer well within the 8000 ms delay, and with status 503, can only come from the
        // reset.
        QVERIFY(clock.elapsed() < 4000);
        QCOMPARE(delayed->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        delete delayed;
        // No charge: the held send was never carried out.
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000);
    }

    void slowSendsTheWholeBodyBytewise()
    {
        // Headers at once, then "100000" one byte at a time after 150 ms each: whole, but late.
        QVERIFY(sim.setFault(QStringLiteral("slow"), 150, 1, QStringLiteral("/acountinfo.do")));
        QElapsedTimer clock;
        clock.start();
        const Answer a =
            Exchange(Url(QStringLiteral("/acountinfo.do?UserName=demo&Password=Velmora2026")));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("100000"));
        // Six bytes at 150 ms each take about 900 ms; the bound of 700 leaves slack.
        QVERIFY(clock.elapsed() >= 700);
        // The request itself was carried out at once, like any other.
        QCOMPARE(sim.requests().size(), 1);
        // A 50 ms slow fault on the send path; the query is plain ASCII, so it needs no encoding.
        QVERIFY(sim.setFault(QStringLiteral("slow"), 50, 1, QStringLiteral("/msgsend.do")));
        const Answer sent = Exchange(Url(QStringLiteral(
            "/msgsend.do?UserName=demo&Password=Velmora2026&Mobiles=13800000000&Content=hello")));
        QVERIFY(sent.body.toInt() > 1000);
        // The slowed send is carried out once: one number and one part charge one unit.
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 99999);
    }

    void dropClosesWithoutAnswer()
    {
        QVERIFY(sim.setFault(QStringLiteral("drop")));
        QTcpSocket socket;
        // A raw socket is used because only it shows that not a single byte came back before the
        // close.
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(sim.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /acountinfo.do?UserName=demo&Password=Velmora2026 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        QByteArray received;
        // Reads until the simulator closes the connection or 5 seconds pass without data; the
        // final readAll catches bytes left at the close.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            received += socket.readAll();
        received += socket.readAll();
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(received, QByteArray());
        QCOMPARE(sim.requests().size(), 1);   // recorded all the same
        // The request was recorded but not carried out, so the balance is untouched.
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000);
    }

    void faultsAnswerBadly_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("http500, query API") << "http500" << "/acountinfo.do?UserName=demo&Password=Velmora2026" << 500;
        // garbage keeps status 200, but its body is neither a number nor a well-formed SOAP
        // answer.
        QTest::newRow("garbage, query API") << "garbage" << "/acountinfo.do?UserName=demo&Password=Velmora2026" << 200;
        QTest::newRow("http500, SOAP") << "http500" << kProxyPath << 500;
        QTest::newRow("garbage, SOAP") << "garbage" << kProxyPath << 200;
    }
    void faultsAnswerBadly()
    {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(int, status);
        // With no path given, the fault applies to the next two requests of either API.
        QVERIFY(sim.setFault(mode, 0, 2));
        const bool soap = path == kProxyPath;
        // msgCount with the demo credentials answers the balance, so the third answer can be
        // compared with 100000.
        const QByteArray envelope = Envelope(QStringLiteral("msgCount"),
            {{QStringLiteral("in0"), QStringLiteral("demo")}, {QStringLiteral("in1"), QStringLiteral("Velmora2026")}});
        for (int i = 0; i < 2; ++i) {
            // Each of the two faulted answers is checked against both ways a client could read it.
            const Answer a = soap ? Soap(path, envelope) : Exchange(Url(path));
            QCOMPARE(a.status, status);
            bool isNumber = false;
            a.body.toLongLong(&isNumber);
            QVERIFY(!isNumber);
            QVERIFY(!ReadSoapAnswer(a.body).wellFormed);
        }
        // count 2 used up: the third answer is the real one
        const Answer a = soap ? Soap(path, envelope) : Exchange(Url(path));
        QCOMPARE(a.status, 200);
        // Over SOAP, the balance is the result text of the msgCount answer.
        QCOMPARE(soap ? ReadSoapAnswer(a.body).result.toUtf8() : a.body, QByteArray("100000"));
    }

    void faultPathAndUntilChanged()
    {
        // Count -1 keeps the fault until it is replaced, and the path limits it to sends.
        QVERIFY(sim.setFault(QStringLiteral("http500"), 0, -1, QStringLiteral("/msgsend.do")));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Exchange(Url(QStringLiteral("/msgsend.do"))).status, 500);
        // The balance request goes to another path and is not faulted, and the failed sends
        // charged nothing.
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000);
        QVERIFY(sim.setFault(QStringLiteral("none")));
        // Mode none clears the fault, so the same send then gets an ordinary status 200.
        QCOMPARE(Exchange(Url(QStringLiteral("/msgsend.do"))).status, 200);
    }

    void fixedAnswerThenNormal()
    {
        // The fixed answer is sent as given, line break included, for one request only; the next
        // balance request is answered normally.
        QVERIFY(sim.setAnswer(QStringLiteral("/acountinfo.do"), "1234\r\n"));
        QCOMPARE(Exchange(Url(QStringLiteral("/acountinfo.do?UserName=demo&Password=Velmora2026"))).body,
                 QByteArray("1234\r\n"));
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000);
        // bytes that are not UTF-8 arrive unchanged
        const QByteArray gbk("\xc4\xe3\xba\xc3", 4);
        QVERIFY(sim.setAnswer(QStringLiteral("/noticeinfo.do"), gbk));
        // A fixed answer applies whatever the query holds.
        QCOMPARE(Exchange(Url(QStringLiteral("/noticeinfo.do?UserName="))).body, gbk);
    }

    void resetClearsFaultsAnswersAndRecord()
    {
        QVERIFY(sim.setFault(QStringLiteral("http500"), 0, -1));
        // Both use count -1, so only the reset can remove them.
        QVERIFY(sim.setAnswer(QStringLiteral("/acountinfo.do"), "5", -1));
        // Any request, even one for /ver.txt, lands in the record.
        Exchange(Url(QStringLiteral("/ver.txt")));
        QCOMPARE(sim.requests().size(), 1);
        QVERIFY(sim.reset());
        QCOMPARE(sim.requests().size(), 0);
        QCOMPARE(Balance(QStringLiteral("demo"), QStringLiteral("Velmora2026")), 100000);
        // After the reset, the balance request is the only entry in the record, and it is answered
        // normally.
        QCOMPARE(sim.requests().size(), 1);
    }

    void soapServicesAnswerEnvelopes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("params");   // name, value, name, value …
        QTest::addColumn<QString>("result");
        const QString user = QStringLiteral("demo");
        const QString pw = QStringLiteral("Velmora2026");
        QTest::newRow("SOAProxyService msgCount") << kProxyPath << "msgCount"
            << QStringList{"in0", user, "in1", pw} << "100000";
        QTest::newRow("SOAProxyService sendTimelyMsg") << kProxyPath << "sendTimelyMsg"
            << QStringList{"in0", user, "in1", pw, "in2", "13800000000", "in3", "短信", "in4", "2030-01-02 03:04:05"} << "1001";
        // SOAProxyService refuses the compact time with -23, while BusinessService takes that form
        // in its sendDateTime.
        QTest::newRow("SOAProxyService sendTimelyMsg, compact time") << kProxyPath << "sendTimelyMsg"
            << QStringList{"in0", user, "in1", pw, "in2", "13800000000", "in3", "短信", "in4", "20300102030405"} << "-23";
        QTest::newRow("ISmsService account") << kSmsPath << "account"
            << QStringList{"ECODE", user, "USERNAME", user, "PASSWORD", pw} << "100000";
        // Empty values such as EXTNO and SENDTIME are accepted.
        QTest::newRow("ISmsService smsSend") << kSmsPath << "smsSend"
            << QStringList{"ECODE", user, "EXTNO", "", "USERNAME", user, "PASSWORD", pw, "MOBILE", "13800000000",
                           "CONTENT", "短信", "SEQ", "1", "SENDTIME", "", "TASK", ""} << "1001";
        QTest::newRow("ISmsService smsSend, wrong password") << kSmsPath << "smsSend"
            << QStringList{"ECODE", user, "USERNAME", user, "PASSWORD", "x", "MOBILE", "13800000000", "CONTENT", "短信"} << "-2";
        QTest::newRow("BusinessService sendTimelyMessage") << kBusinessPath << "sendTimelyMessage"
            << QStringList{"account", user, "password", pw, "sendDateTime", "20100501083000",
                           "destmobile", "13800000000", "msgText", "短信"} << "1001";
        // This result is XML text carried escaped inside out and read back as text.
        QTest::newRow("BusinessService getUserInfo, wrong password") << kBusinessPath << "getUserInfo"
            << QStringList{"account", user, "password", "x"} << "<userInfo><result>-2</result></userInfo>";
    }
    void soapServicesAnswerEnvelopes()
    {
        QFETCH(QString, path);
        QFETCH(QString, operation);
        QFETCH(QStringList, params);
        QFETCH(QString, result);
        QList<QPair<QString, QString>> pairs;
        // The flat list is paired into name and value; an odd last entry is left out.
        for (int i = 0; i + 1 < params.size(); i += 2)
            pairs.append({params.at(i), params.at(i + 1)});
        const Answer a = Soap(path, Envelope(operation, pairs));
        // Every operation answers with an element named after it plus Response, holding an out
        // element.
        QCOMPARE(a.status, 200);
        const SoapAnswer answer = ReadSoapAnswer(a.body);
        QVERIFY2(answer.wellFormed, a.body.constData());
        QCOMPARE(answer.responseElement, operation + QStringLiteral("Response"));
        QCOMPARE(answer.resultElement, QStringLiteral("out"));
        QCOMPARE(answer.result, result);
        const QJsonObject recorded = sim.requests().constLast();
        QCOMPARE(recorded.value(QStringLiteral("operation")).toString(), operation);
        // The last parameter is checked in the record as decoded from the envelope.
        QCOMPARE(recorded.value(QStringLiteral("params")).toObject().value(pairs.constLast().first).toString(),
                 pairs.constLast().second);
    }

    void businessUserInfoCarriesRemainFee()
    {
        // Any prefix will do; the text result holds the balance in a <remainFee> element.
        const Answer a = Soap(kBusinessPath, Envelope(QStringLiteral("getUserInfo"),
            {{QStringLiteral("account"), QStringLiteral("demo")}, {QStringLiteral("password"), QStringLiteral("Velmora2026")}},
            QStringLiteral("S")));
        // ReadSoapAnswer returns the escaped XML as plain text, so the search is for unescaped
        // markup.
        const QString text = ReadSoapAnswer(a.body).result;
        QVERIFY2(text.contains(QStringLiteral("<remainFee>100000</remainFee>")), qPrintable(text));
    }

    void malformedEnvelopeGetsFault_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not XML") << QByteArray("hello");
        // The closing tag is altered, so the document breaks only after the operation was
        // readable.
        QTest::newRow("broken after the operation") << Envelope(QStringLiteral("msgCount"), {}).replace("</soapenv:Envelope>", "</soapenv:Env>");
        // The body is well-formed XML, but its root is not a SOAP Envelope.
        QTest::newRow("no Envelope") << QByteArray("<?xml version=\"1.0\"?><Body><msgCount/></Body>");
        QTest::newRow("unknown operation") << Envelope(QStringLiteral("deleteEverything"), {});
    }
    void malformedEnvelopeGetsFault()
    {
        QFETCH(QByteArray, body);
        const Answer a = Soap(kProxyPath, body);
        // Every malformed case must get status 500 with a well-formed Fault envelope.
        QCOMPARE(a.status, 500);
        const SoapAnswer answer = ReadSoapAnswer(a.body);
        QVERIFY(answer.wellFormed);
        QVERIFY(answer.fault);
    }

    void vendorEndpoints()
    {
        QTemporaryDir dir;
        QFile updater(dir.filePath(QStringLiteral("Update.exe")));
        QVERIFY(updater.open(QIODevice::WriteOnly));
        updater.write(QByteArray(3000, 'u'));
        updater.close();
        // Starts the simulator again with a vendor version and a 3000-byte updater file, which
        // must come back from /Update.exe byte for byte.
        QVERIFY(sim.start({QStringLiteral("--vendor-version"), QStringLiteral("2.1.0"),
                           QStringLiteral("--updater"), updater.fileName()}));

        QCOMPARE(Exchange(Url(QStringLiteral("/ver.txt"))).body, QByteArray("2.1.0"));
        const Answer updaterAnswer = Exchange(Url(QStringLiteral("/Update.exe")));
        QCOMPARE(updaterAnswer.body, QByteArray(3000, 'u'));
        // The notice is checked only for being non-empty, over both the query API and SOAP.
        QCOMPARE(QString::fromUtf8(Exchange(Url(QStringLiteral("/noticeinfo.do?UserName=demo"))).body).isEmpty(), false);
        const Answer notice = Soap(kProxyPath, Envelope(QStringLiteral("noticeInfoNew"),
            {{QStringLiteral("in0"), QString()}, {QStringLiteral("in1"), QString()}}));
        QVERIFY(!ReadSoapAnswer(notice.body).result.isEmpty());

        const QString apply = QStringLiteral("/autoadduser.do?UserName=123456&Mobile=13712345678");
        QCOMPARE(Exchange(Url(apply)).body, QByteArray("1"));
        // A second application with the same data is refused with -1.
        QCOMPARE(Exchange(Url(apply)).body, QByteArray("-1"));
    }
};

// Registers the class, so the shared test main runs it with the other classes of this executable.
VELMORA_TEST(TestGatewaySim)
#include "tst_GatewaySim.moc"
