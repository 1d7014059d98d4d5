/*
 * Checks the frameless, stay-on-top TfWarnBox alone and through WidgetDialogs. The tests cover its
 * size, where the message label sits for short and long texts, that outside text with markup is
 * shown literally, its button texts and caption, and that only OK returns 1. ShowInfo and ShowWarn
 * return only once the box closes, so the tests install a OnceShown hook first to act on the box.
 * cleanup resets TheAppState because tests change appTitle.
 */
#include "UiTestSupport.h"
#include "TestRegistry.h"

#include "core/base/AppState.h"
#include "ui/app/TfWarnBox.h"
#include "ui/app/WidgetDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestWarnBox : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ResetAppState(); }

    // The label is short at y 48 up to 100 bytes and tall at y 30 beyond that. Sixty Chinese
    // characters, fewer than 101 characters, still get the tall label, so the length is counted in
    // encoded bytes, not characters.
    void geometryAndPlacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("label");
        QTest::newRow("100 bytes") << QString(100, 'a') << QRect(48, 48, 311, 57);
        QTest::newRow("101 bytes") << QString(101, 'a') << QRect(48, 30, 311, 120);
        QTest::newRow("60 Chinese characters") << QString(60, QChar(0x77ED)) << QRect(48, 30, 311, 120);
    }
    void geometryAndPlacement()
    {
        QFETCH(QString, text);
        QFETCH(QRect, label);
        TfWarnBox box(text, false, "Velmora");
        QCOMPARE(box.size(), QSize(400, 206));
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box.messageLabel()->geometry(), label);
        QVERIFY(box.messageLabel()->wordWrap());
        QCOMPARE(box.messageLabel()->text(), text);
    }

    void outsideTextsAreShownAsWritten()
    {
        // A gateway answer or an error string holding markup.
        const QString outside = QStringLiteral("<b>余额</b><img src=\"http://127.0.0.1:1/x.png\">");
        TheAppState().appTitle = QStringLiteral("<i>企信通</i>");
        TfWarnBox box(outside, true, "Velmora");
        QCOMPARE(uitest::LabelsInterpretingMarkup(&box, QStringLiteral("<")), QStringList());
        QCOMPARE(box.messageLabel()->text(), outside);

        WidgetDialogs dialogs;
        bool checked = false;
        uitest::OnceShown<TfWarnBox>(nullptr, [&](TfWarnBox* info) {
            QCOMPARE(uitest::LabelsInterpretingMarkup(info, QStringLiteral("<b>")), QStringList());
            QCOMPARE(info->messageLabel()->text(), outside);
            // An information has nothing to cancel.
            QVERIFY(!info->cancelButton()->isVisible());
            checked = true;
            info->accept();
        });
        dialogs.ShowInfo(outside, QStringLiteral("错误提示"));
        QVERIFY(checked);
    }

    void buttonsAndCaption()
    {
        TheAppState().appTitle = QString::fromUtf8("企信通");
        TfWarnBox withCancel("x", true, "Velmora");
        withCancel.show();
        QCOMPARE(withCancel.okButton()->text(), QString::fromUtf8("确定 (&C)"));
        QCOMPARE(withCancel.cancelButton()->text(), QString::fromUtf8("取消 (&Q)"));
        QVERIFY(withCancel.cancelButton()->isVisible());
        // The box given Velmora shows appTitle as its caption; the one given Other shows Other.
        QCOMPARE(withCancel.captionLabel()->text(), QString::fromUtf8("企信通"));
        TfWarnBox plain("x", false, "Other");
        plain.show();
        QVERIFY(!plain.cancelButton()->isVisible());
        QCOMPARE(plain.captionLabel()->text(), QStringLiteral("Other"));
    }

    void returnsOneOnlyForOk_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "ok" << 1;
        QTest::newRow("cancel") << "cancel" << 0;
        QTest::newRow("close") << "close" << 0;
        QTest::newRow("escape") << "escape" << 0;
    }
    // OK gives 1; Cancel, the close button and Escape all give 0.
    void returnsOneOnlyForOk()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        uitest::OnceShown<TfWarnBox>(nullptr, [button](TfWarnBox* box) {
            if (button == "ok")
                QTest::mouseClick(box->okButton(), Qt::LeftButton);
            else if (button == "cancel")
                QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
            else if (button == "close")
                QTest::mouseClick(box->closeButton(), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        WidgetDialogs dialogs;
        QCOMPARE(dialogs.ShowWarn(QString::fromUtf8("真的要删除吗?"), true, "Velmora"), result);
    }
};

VELMORA_TEST(TestWarnBox)
#include "tst_WarnBox.moc"
