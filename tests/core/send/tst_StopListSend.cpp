// The stop list on today's queue send against the loopback simulator: the listed numbers are
// taken out of the queue before the run, and no request the simulator records carries one.

#include "TestRegistry.h"

#include "GatewaySim.h"
#include "GatewayTestSupport.h"
#include "ScratchDatabase.h"
#include "ScriptedDialogs.h"

#include "core/base/AppState.h"
#include "core/base/Clock.h"
#include "core/db/TDMData.h"
#include "core/history/StopListStore.h"
#include "core/send/SendQueue.h"
#include "core/send/SendRun.h"
#include "core/send/StopList.h"

#include <QTest>

using namespace gwtest;

class StopListSendTest : public QObject {
    Q_OBJECT
private slots:
    void listedNumbersNeverReachTheGateway()
    {
        GatewaySim sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.setAccount("demo", "Velmora2026", 100000, QStringLiteral("Velmora")));
        // Clears settings left by earlier tests before this one fills them in; it is called again
        // at the end for the tests that follow.
        ResetAppState();
        // The scratch database is registered under the main connection name, so the stop-list
        // store and any code opening that connection share it.
        testsupport::ScratchDatabase scratch(TDMData::MainConnectionName());
        QVERIFY2(scratch.isValid(), qPrintable(scratch.error()));
        AppState& app = TheAppState();
        app.appDir = scratch.folder() + QLatin1Char('/');
        app.userId = app.enterpriseCode = QStringLiteral("demo");
        app.password = QStringLiteral("Velmora2026");
        app.batchSize = 10;
        app.numberSeparator = QLatin1Char(';');
        // serverKind and the endpoint built from the simulator use the same kind value and must
        // change together.
        app.serverKind = 3;
        app.serverUrl = EndpointFor(sim.baseUrl(), 3);

        // Every third of 25 numbers is on the list; the typed row holds only listed numbers.
        QStringList numbers, listed;
        // i % 3 == 0 picks i = 0, 3, …, 24, which is nine numbers, so Add must report 9.
        for (int i = 0; i < 25; ++i) {
            numbers << QString::number(13900000000LL + i);
            if (i % 3 == 0)
                listed << numbers.last();
        }
        StopListStore store(scratch.db());
        QCOMPARE(store.Add(listed, QStringLiteral("退订"), QDateTime::currentDateTime()), 9);
        SendQueue queue;
        queue.setCityLookup({});
        queue.AddNumbersToQueue(numbers);
        // This row holds the first two listed numbers joined with a comma, so after filtering
        // nothing is left in it.
        queue.AppendNumbersRow({listed.at(0), listed.at(1)}, QLatin1Char(','), listed.at(0));

        StopListFilter filter;
        QVERIFY(filter.Load(store));
        const qsizetype leftOut = ApplyStopListToQueue(queue, filter);
        // 11 is the nine listed single-number rows plus the two numbers inside the typed row.
        QCOMPARE(StopListExcludedMessage(leftOut), QStringLiteral("已排除退订号码11个"));

        ScriptedDialogs dialogs;
        // A fixed clock keeps the run independent of the wall-clock time.
        FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        SendRun run(queue, dialogs);
        run.setClock(&clock);
        const SendRunResult result =
            run.Run({QStringLiteral("会员日通知：今晚八点开始全场优惠"), false, QString()});
        QCOMPARE(result.end, SendRunEnd::Completed);
        // 25 numbers minus the 9 listed leaves 16, and the emptied typed row adds none.
        QCOMPARE(result.acceptedNumbers, 16);

        QStringList sent;
        // Each recorded send request is split on ';', the numberSeparator set above, so the count
        // covers every number sent.
        for (const QJsonObject& r : sim.requests()) {
            if (testsupport::Path(r) == QLatin1String("/msgsend.do"))
                sent += testsupport::Param(r, "Mobiles").split(';');
        }
        QCOMPARE(sent.size(), 16);
        for (const QString& n : listed)
            QVERIFY2(!sent.contains(n), qPrintable(n));
        sim.stop();
        ResetAppState();
    }
};

VELMORA_TEST(StopListSendTest)
#include "tst_StopListSend.moc"
