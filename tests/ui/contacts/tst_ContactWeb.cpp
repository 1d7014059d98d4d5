/*
 * Runs TFWeb in a real web pane, shows the page built by MailPage and inspects it with JavaScript
 * through uitest::RunScript. ShowMailPage waits for the pane's htmlShown signal before any script
 * runs. The mail opener callback takes the place of the desktop and records each URL it is handed.
 * Warnings go to ScriptedDialogs, whose list shows whether the user was told of a failure.
 */
#include "../WebPaneScript.h"
#include "ScriptedDialogs.h"
#include "TestRegistry.h"

#include "core/contacts/ContactPages.h"
#include "ui/app/WebPane.h"
#include "ui/contacts/TFWeb.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebEnginePage>

// The mail page in a real browser pane: what the page shows, and the send link handing the
// mail to the desktop instead of navigating.
class TestContactWeb : public QObject {
    Q_OBJECT

    static QVariant Run(TFWeb& web, const QString& script)
    {
        return uitest::RunScript(web.pane(), script);
    }

    static bool ShowMailPage(TFWeb& web, const QString& name, const QString& email)
    {
        QSignalSpy shown(web.pane(), &WebPane::htmlShown);
        web.ShowPageModeless(MailPage(name, email));
        // The spy exists before ShowPageModeless, so an htmlShown emitted during that call is
        // already counted even when wait then times out; up to 30 seconds are allowed.
        return shown.wait(30000) || shown.count() > 0;
    }

private slots:
    void mailPageShowsTheContactsValues()
    {
        ScriptedDialogs dialogs;
        TFWeb web(dialogs);
        // A name with an apostrophe, markup and double quotes: the fields must hold it verbatim,
        // and no <b> element may appear in the page.
        const QString name = QStringLiteral("O'Brien <b>\"老王\"</b>");
        QVERIFY(ShowMailPage(web, name, QStringLiteral("a@x.com")));
        QCOMPARE(Run(web, "document.getElementsByName('title')[0].value").toString(),
                 name + QStringLiteral("你好!"));
        QCOMPARE(Run(web, "document.getElementsByName('email')[0].value").toString(),
                 QStringLiteral("a@x.com"));
        QCOMPARE(Run(web, "document.getElementById('Body').value").toString(),
                 name + QStringLiteral("你好!"));
        QCOMPARE(Run(web, "document.getElementsByTagName('b').length").toInt(), 0);
    }

    void sendLinkHandsTheMailOver()
    {
        ScriptedDialogs dialogs;
        TFWeb web(dialogs);
        QList<QUrl> handed;
        web.setMailOpener([&](const QUrl& url) {
            handed << url;
            return handed.size() == 1; // the second time no mail program takes it
        });
        // The trailing comma in the address list must be gone from the mailto path checked below.
        QVERIFY(ShowMailPage(web, QStringLiteral("张三"), QStringLiteral("a@x.com,b@y.com,")));
        // The body holds a newline and an ampersand; the mailto body must come back with CRLF and
        // the & intact after full decoding.
        Run(web, "document.getElementById('Body').value = 'line 1\\nline & 2'; true");
        QSignalSpy spy(&web, &TFWeb::mailHandedOver);
        Run(web, "document.getElementsByTagName('a')[0].click(); true");
        // mailHandedOver fires on each click, including when the opener refuses, which is why the
        // second wait below also succeeds.
        QVERIFY(spy.wait(20000));
        const QUrl mailto = handed.value(0);
        QCOMPARE(mailto.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mailto.path(), QStringLiteral("a@x.com,b@y.com"));
        const QUrlQuery query(mailto);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("张三你好!"));
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded),
                 QStringLiteral("line 1\r\nline & 2"));
        // The page stays where it was.
        QCOMPARE(Run(web, "document.getElementsByName('email').length").toInt(), 1);
        QVERIFY(dialogs.warns.isEmpty());

        // No mail program: the user is told.
        Run(web, "document.getElementsByTagName('a')[0].click(); true");
        QVERIFY(spy.wait(20000));
        QCOMPARE(dialogs.warns.size(), 1);

        // Without a subject nothing is sent.
        Run(web, "document.getElementsByName('title')[0].value = ''; "
                 "document.getElementsByTagName('a')[0].click(); true");
        // No signal is expected here, so the test waits a fixed time and checks that the opener
        // was not called a third time.
        QTest::qWait(500);
        QCOMPARE(handed.size(), 2);
    }
};

VELMORA_TEST(TestContactWeb)
#include "tst_ContactWeb.moc"
