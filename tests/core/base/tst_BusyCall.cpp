// The busy sequence of the windows: marked busy around work that runs off the calling thread,
// and a failure reported once in the message box, never silently dropped.

#include "TestRegistry.h"

#include "ScriptedDialogs.h"

#include "core/base/BusyCall.h"

#include <QTest>
#include <QThread>

class TestBusyCall : public QObject {
    Q_OBJECT
private slots:
    // A success shows no message; a failure shows the head and the error on separate lines, or the
    // error alone when the head is empty.
    void reportsOnlyFailures_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("success") << true << QStringLiteral("无法打开文件：a.txt") << QStringList();
        QTest::newRow("failure with a head")
            << false << QStringLiteral("无法打开文件：a.txt")
            << QStringList{QStringLiteral("无法打开文件：a.txt\n磁盘已满")};
        QTest::newRow("failure, the error alone")
            << false << QString() << QStringList{QStringLiteral("磁盘已满")};
    }
    void reportsOnlyFailures()
    {
        QFETCH(bool, succeeds);
        QFETCH(QString, head);
        QFETCH(QStringList, messages);
        ScriptedDialogs dialogs;
        QStringList steps;
        QThread* const caller = QThread::currentThread();
        // The work lambda is copied and runs on another thread, so the thread it ran on is passed
        // back through a shared pointer captured by value.
        auto workThread = std::make_shared<QThread*>(nullptr);
        // RunBusy waits for the work and returns its result, so ok and the busy steps can be
        // checked as soon as it returns.
        const bool ok = RunBusy(
            dialogs, [&](bool busy) { steps << (busy ? "busy" : "idle"); },
            [succeeds, workThread](QString* error) {
                *workThread = QThread::currentThread();
                if (!succeeds)
                    *error = QStringLiteral("磁盘已满");
                return succeeds;
            },
            head);
        QCOMPARE(ok, succeeds);
        // The busy callback runs exactly twice, busy first, for success and failure alike.
        QCOMPARE(steps, QStringList({"busy", "idle"}));
        // The work must run on some other thread, not on the calling one.
        QVERIFY(*workThread && *workThread != caller);
        QCOMPARE(dialogs.warnTexts(), messages);
    }
};

VELMORA_TEST(TestBusyCall)
#include "tst_BusyCall.moc"
