// The off-thread wait: it must never report work finished that is still running, also not
// once the program is quitting (local event loops then end at once).

#include "TestRegistry.h"

#include "core/base/ResponsiveCall.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

class ResponsiveCallTest : public QObject {
    Q_OBJECT

private slots:
    void waitWhileQuittingLastsUntilTheWorkEnds_data();
    void waitWhileQuittingLastsUntilTheWorkEnds();
};

void ResponsiveCallTest::waitWhileQuittingLastsUntilTheWorkEnds_data()
{
    QTest::addColumn<bool>("await"); // AwaitResponsive beside RunOffThread
    QTest::newRow("RunOffThread") << false;
    QTest::newRow("AwaitResponsive") << true;
}

void ResponsiveCallTest::waitWhileQuittingLastsUntilTheWorkEnds()
{
    QFETCH(bool, await);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto work = [finished] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        finished->store(true);
    };
    bool reported = false;
    bool finishedWhenReported = false;
    // Inside the application's loop, right after the program was told to quit, as when the
    // main window closes during a send.
    QTimer::singleShot(0, [&] {
        QCoreApplication::exit(0);
        if (await) {
            std::thread(work).detach();
            reported = AwaitResponsive([finished] { return finished->load(); },
                                       [finished] {
                                           while (!finished->load())
                                               std::this_thread::sleep_for(
                                                   std::chrono::milliseconds(5));
                                       });
        } else {
            reported = RunOffThread(work);
        }
        finishedWhenReported = finished->load();
    });
    QCoreApplication::exec();
    QVERIFY(reported);
    QVERIFY(finishedWhenReported);
}

VELMORA_TEST(ResponsiveCallTest)
#include "tst_ResponsiveCall.moc"
