/*
 * Tests the modal text prompt. Because TfInputBox::Ask blocks until the box closes, OnceShown
 * queues a zero-delay timer that finds the visible box among the top-level widgets and drives it.
 * OK returns the edited text; blanks typed by the user are dropped while blanks in the default are
 * kept; every other way of closing, and OK on an emptied box, returns an empty string.
 */
#include "TestRegistry.h"

#include "ui/tools/TfInputBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Must be called before Ask, because the timer fires inside Ask's own event loop; if no visible
// box is found, the test fails.
void OnceShown(std::function<void(TfInputBox*)> action)
{
    QTimer::singleShot(0, [action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<TfInputBox*>(w); box && box->isVisible()) {
                action(box);
                return;
            }
        }
        QFAIL("no input box shown");
    });
}
} // namespace

class TestInputBox : public QObject {
    Q_OBJECT
private slots:
    void okReturnsTheText()
    {
        OnceShown([](TfInputBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Velmora"));
            QCOMPARE(box->edit()->text(), QString::fromUtf8("默认 分组"));
            QTest::keyClicks(box->edit(), "ab");
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        });
        // A default with blanks keeps them.
        QCOMPARE(TfInputBox::Ask(QString::fromUtf8("默认 分组")), QString::fromUtf8("默认 分组ab"));
    }

    void spacesCannotBeTyped()
    {
        OnceShown([](TfInputBox* box) {
            box->edit()->clear();
            // The typed "a b  c" loses all three blanks and arrives as "abc".
            QTest::keyClicks(box->edit(), "a b  c");
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        });
        QCOMPARE(TfInputBox::Ask("x"), QStringLiteral("abc"));
    }

    void anyOtherCloseReturnsEmpty_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("title-bar close") << "close";
        QTest::newRow("escape") << "escape";
        QTest::newRow("ok with emptied box") << "empty";
    }
    void anyOtherCloseReturnsEmpty()
    {
        QFETCH(QString, how);
        OnceShown([how](TfInputBox* box) {
            QTest::keyClicks(box->edit(), "typed");
            if (how == "cancel") {
                QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
            } else if (how == "close") {
                box->close();
            } else if (how == "escape") {
                QTest::keyClick(box->edit(), Qt::Key_Escape);
            } else {
                box->edit()->clear();
                QTest::mouseClick(box->okButton(), Qt::LeftButton);
            }
        });
        QCOMPARE(TfInputBox::Ask("default"), QString());
    }
};

VELMORA_TEST(TestInputBox)
#include "tst_InputBox.moc"
