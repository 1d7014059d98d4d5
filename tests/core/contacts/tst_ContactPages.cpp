/*
 * Tests for the helpers that turn contacts into pages and links. They cover how a comma-separated
 * address string splits into recipients, which contacts reach the presence table, and how typed
 * text survives URL encoding in search and mailto addresses. They also check that contact values
 * are escaped before they are put into generated markup. Each slot calls the helpers directly and
 * inspects the returned string or URL, so no state is shared between slots.
 */
#include "TestRegistry.h"

#include "core/contacts/ContactPages.h"

#include <QTest>
#include <QUrlQuery>

class TestContactPages : public QObject {
    Q_OBJECT

private slots:
    void recipients_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("recipients");
        QTest::newRow("one") << "a@x.com" << QStringList{"a@x.com"};
        QTest::newRow("two") << "a@x.com,b@y.com" << QStringList{"a@x.com", "b@y.com"};
        QTest::newRow("trailing comma") << "a@x.com," << QStringList{"a@x.com"};
        // An empty piece between two commas stays as an empty recipient, while one trailing comma
        // adds nothing.
        QTest::newRow("two commas") << "a@x.com,,b@y.com" << QStringList{"a@x.com", "", "b@y.com"};
    }
    void recipients()
    {
        QFETCH(QString, email);
        QFETCH(QStringList, recipients);
        QCOMPARE(MailRecipients(email), recipients);
    }

    void presenceTable()
    {
        ContactRow a, b, c;
        a.Set(ContactText::Name, "<甲>");
        a.Set(ContactText::QQ, "123456");
        // Only a qualifies: b is marked but its five-character QQ is skipped, and c is not marked.
        // The angle brackets in a's name must come out escaped.
        a.Sel = QLatin1Char('Y');
        b.Set(ContactText::Name, "乙");
        b.Set(ContactText::QQ, "12345"); // five characters: skipped
        b.Sel = QLatin1Char('Y');
        c.Set(ContactText::Name, "丙");
        c.Set(ContactText::QQ, "7654321"); // not marked
        // The flag is already set on entry, yet both pages are built in full, so a raised flag
        // does not cut PresencePage short when it begins.
        InterruptFlag interrupt{true};
        const QString page = PresencePage({&a, &b, &c}, "Velmora", interrupt);
        QVERIFY(page.contains("&lt;甲&gt;"));
        QVERIFY(page.contains("uin=123456"));
        QVERIFY(!page.contains("乙"));
        QVERIFY(!page.contains("丙"));
        // With no qualifying rows, the page is exactly the frame around the header row, with
        // nothing between them.
        const QString none = PresencePage({&b, &c}, "Velmora", interrupt);
        QCOMPARE(none, PageFrameStart() + "<tr><td>姓名</td><td>手机</td><td>电话</td><td>QQ</td></tr>"
                           + PageFrameEnd());
    }

    void addressesAreEncoded()
    {
        // The space, ampersand, second wd= and hash must all stay inside one wd value; the query
        // must hold one item only, so none of them may split it.
        const QUrl search = WebSearchAddress("张 三&wd=x#");
        QCOMPARE(QUrlQuery(search).queryItemValue("wd", QUrl::FullyDecoded), QString("张 三&wd=x#"));
        QCOMPARE(QUrlQuery(search).queryItems().size(), 1);
        const QUrl mail = MailtoAddress({"a@x.com", "b&c@y.com"}, "主题?&", "第一行\n第二行");
        QCOMPARE(mail.scheme(), QString("mailto"));
        QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), QString("主题?&"));
        // A bare newline in the body comes back as CRLF.
        QCOMPARE(QUrlQuery(mail).queryItemValue("body", QUrl::FullyDecoded),
                 QString("第一行\r\n第二行"));
        // The recipients stay joined by a comma in the path, and the ampersand in the second
        // address is kept as it is.
        QCOMPARE(mail.path(), QString("a@x.com,b&c@y.com"));
    }

    void pagesEscapeContactValues()
    {
        // One value closes an attribute and opens a script, and the other adds an event attribute.
        // The page must show both only as escaped text.
        const QString page = MailPage("\"><script>x()</script>", "a@x.com\" onfocus=\"y()");
        QVERIFY(!page.contains("<script>"));
        QVERIFY(!page.contains("\" onfocus"));
        QVERIFY(page.contains("&quot;&gt;&lt;script&gt;x()&lt;/script&gt;你好!"));
        QVERIFY(page.contains("<a href=\"IDsend\">发送</a>"));
        // The quote in the number must be escaped inside the image's alt attribute.
        const QString link = MessengerLink("1\"2", "Velmora");
        QVERIFY(!link.contains("1\"2"));
        QVERIFY(link.contains("alt=\"qq号码1&quot;2在线咨询\""));
    }
};

VELMORA_TEST(TestContactPages)
#include "tst_ContactPages.moc"
