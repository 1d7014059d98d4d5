// The check before sending as the user meets it: the figures, removing repeats, the two buttons
// and "以后不再显示".

#include "TestRegistry.h"

#include "UiTestSupport.h"

#include "core/base/ConfigIni.h"
#include "ui/send/TfSendCheck.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the send check window directly and through ConfirmSendCheck, using a small fixed input
// whose three numbers hold one repeat. The first test gives the window a summary and a remover
// callback, clicks the remove button, and watches the summary text and the button change. The
// second arranges the tick and the click on the next shown window before ConfirmSendCheck runs,
// then checks its return value and the choice stored in a temporary config.ini. The third saves a
// larger filled window to a PNG, but only when an environment variable names a folder.
SendCheckInput Input()
{
    SendCheckInput input;
    // Two rows, the second repeating the first row's second number: three numbers with one repeat,
    // which the summary reports as 重复号码：1个.
    input.items = {{{"13900000001", "13900000002"}, {}}, {{"13900000002"}, {}}};
    input.message = QStringLiteral("周末会员日全场八折，欢迎光临");
    input.sign = QStringLiteral("【店】");
    input.balance = 100;
    return input;
}

} // namespace

class SendCheckWindowTest : public QObject {
    Q_OBJECT
private slots:
    void removingRepeatsUpdatesTheFigures()
    {
        SendCheckInput input = Input();
        int removals = 0;
        // The remover changes the captured input in place and returns a fresh summary. After one
        // click, two numbers are left and the window shows 计费短信：2条; the removals count proves the
        // callback ran once.
        TfSendCheck check(SummariseSend(input), [&] {
            ++removals;
            RemoveRepeatedNumbers(input.items);
            return SummariseSend(input);
        });
        QVERIFY(check.summaryBox()->toPlainText().contains(QStringLiteral("重复号码：1个")));
        QVERIFY(check.removeRepeatsButton()->isEnabled());
        QTest::mouseClick(check.removeRepeatsButton(), Qt::LeftButton);
        QCOMPARE(removals, 1);
        QVERIFY(check.summaryBox()->toPlainText().contains(QStringLiteral("重复号码：0个")));
        QVERIFY(check.summaryBox()->toPlainText().contains(QStringLiteral("计费短信：2条")));
        // With no repeats left, the button stays in view but can no longer be pressed.
        QVERIFY(!check.removeRepeatsButton()->isEnabled());

        // An empty remover hides the button altogether instead of disabling it.
        TfSendCheck withoutRemover(SummariseSend(Input()), {});
        QVERIFY(withoutRemover.removeRepeatsButton()->isHidden());
    }

    void buttonsAndNotShownAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("tickBox");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("send") << "确定发送" << false << true;
        QTest::newRow("cancel") << "取消" << false << false;
        QTest::newRow("send, not again") << "确定发送" << true << true;
        QTest::newRow("cancel, not again") << "取消" << true << false;
    }
    void buttonsAndNotShownAgain()
    {
        QFETCH(QString, button);
        QFETCH(bool, tickBox);
        QFETCH(bool, goOn);
        QTemporaryDir dir;
        ConfigIni config(dir.filePath("config.ini"));
        // ConfirmSendCheck builds and shows the window itself, so the tick and the click must be
        // arranged beforehand, to act on the window once it appears.
        uitest::OnceShown<TfSendCheck>(nullptr, [&](TfSendCheck* w) {
            w->dontShowAgainBox()->setChecked(tickBox);
            QTest::mouseClick(button == "取消" ? w->cancelButton() : w->sendButton(),
                              Qt::LeftButton);
        });
        QCOMPARE(ConfirmSendCheck(config, SummariseSend(Input()), {}), goOn);
        // Ticking the box switches the check off whichever button was pressed, and the choice is
        // kept in the config file.
        QCOMPARE(SendCheckWanted(config), !tickBox);
        if (tickBox) // switched off: no window, the send goes on
            QVERIFY(ConfirmSendCheck(config, SummariseSend(Input()), {}));
    }

    // The picture of the window for the documentation, written only when
    // VELMORA_SCREENSHOT_DIR names a folder (run under xvfb-run for the real fonts).
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("VELMORA_SCREENSHOT_DIR not set");
        SendCheckInput input;
        // 25 rows of 100 numbers, each row starting 97 past the previous one. Neighbouring rows
        // share 3 numbers and rows further apart share none, so the picture shows 24 × 3 = 72
        // repeats.
        for (int row = 0; row < 25; ++row) {
            QStringList numbers;
            for (int n = 0; n < 100; ++n)
                numbers << QString::number(13800000000LL + row * 97 + n);
            input.items.append({numbers, {}});
        }
        input.message = QStringLiteral("周末会员日全场八折，凭短信到店再送小礼品一份，欢迎光临");
        input.sign = QStringLiteral("【Velmora】");
        input.stopListed = 37;
        input.invalidSkipped = 4;
        input.balance = 20000;
        // The remover only has to exist so that the button is shown; the picture never presses it.
        TfSendCheck check(SummariseSend(input), [] { return SendCheckSummary(); });
        check.show();
        QVERIFY(QTest::qWaitForWindowExposed(&check));
        QVERIFY(check.grab().save(folder + QStringLiteral("/send-check.png")));
    }
};

VELMORA_TEST(SendCheckWindowTest)
#include "tst_SendCheckWindow.moc"
