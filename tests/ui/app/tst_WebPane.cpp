#include "../WebPaneScript.h"
#include "TestRegistry.h"

#include "ui/app/WebPane.h"

#include <QSignalSpy>
#include <QTest>

// The pane's own life: a fragment shown, and a pane that goes while one is still on its way.
class TestWebPane : public QObject {
    Q_OBJECT
private slots:
    void fragmentReachesTheDocument()
    {
        WebPane pane(QStringLiteral("pane"));
        QSignalSpy shown(&pane, &WebPane::htmlShown);
        pane.ShowHtml(QStringLiteral("<p>第一条</p>"));
        pane.ShowHtml(QStringLiteral("<p>第二条</p>"));
        QVERIFY(shown.wait(30000) || shown.count() > 0);
        QCOMPARE(uitest::ShownText(&pane), QStringLiteral("第二条"));
    }

    // The engine answers the scripts still underway when the page goes, which is after the
    // pane has stopped being one: nothing may be announced from there (the sanitizer build
    // reports the call itself).
    void closingWhileAFragmentIsOnItsWayAnnouncesNothing()
    {
        auto* pane = new WebPane(QStringLiteral("pane"));
        QVERIFY(QTest::qWaitFor([pane] { return !pane->busy(); }, 30000));
        bool shown = false;
        connect(pane, &WebPane::htmlShown, [&shown] { shown = true; });
        pane->ShowHtml(QStringLiteral("<p>就要关闭</p>"));
        delete pane;
        QVERIFY(!shown);
    }
};

VELMORA_TEST(TestWebPane)
#include "tst_WebPane.moc"
