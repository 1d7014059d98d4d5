/*
 * Tests two rules of the warning dialog. WarnLabelPlacementFor sizes the label by the GBK byte
 * length of its text, and WarnCaption swaps the product caption for the configured app title.
 * Since caption writes appTitle into the shared AppState, cleanup resets it after every row.
 */
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "core/base/Dialogs.h"

#include <QTest>

class TestWarnRules : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ResetAppState(); }

    void placement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");
        // Up to 100 bytes keeps the small label (top 48, height 57), while 101 or more moves it up
        // and makes it taller (30, 120). Chinese counts two bytes per character, so 50 characters
        // still fit; left and width never change.
        QTest::newRow("100 bytes") << QString(100, 'a') << 48 << 57;
        QTest::newRow("101 bytes") << QString(101, 'a') << 30 << 120;
        QTest::newRow("50 Chinese = 100 bytes") << QString(50, QChar(0x4E2D)) << 48 << 57;
        QTest::newRow("60 Chinese = 120 bytes") << QString(60, QChar(0x4E2D)) << 30 << 120;
        QTest::newRow("empty") << QString() << 48 << 57;
    }
    void placement()
    {
        QFETCH(QString, text);
        QFETCH(int, top);
        QFETCH(int, height);
        const WarnLabelPlacement p = WarnLabelPlacementFor(text);
        QCOMPARE(p.top, top);
        QCOMPARE(p.height, height);
        QCOMPARE(p.left, 48);
        QCOMPARE(p.width, 311);
    }

    void caption_data()
    {
        QTest::addColumn<QString>("appTitle");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        const QString reseller = QString::fromUtf8("企信通");
        QTest::newRow("title replaces product caption") << reseller << "Velmora" << reseller;
        QTest::newRow("other captions unchanged") << reseller << "Other" << "Other";
        // Only the exact caption 'Velmora' is replaced, and not when the title is empty or exactly
        // 'OEM'. 'oem' differs in case, so it does replace.
        QTest::newRow("OEM keeps caption") << "OEM" << "Velmora" << "Velmora";
        QTest::newRow("empty title keeps caption") << "" << "Velmora" << "Velmora";
        QTest::newRow("OEM is case-sensitive") << "oem" << "Velmora" << "oem";
    }
    void caption()
    {
        QFETCH(QString, appTitle);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        TheAppState().appTitle = appTitle;
        QCOMPARE(WarnCaption(caption), shown);
    }
};

VELMORA_TEST(TestWarnRules)
#include "tst_WarnRules.moc"
