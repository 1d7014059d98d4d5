#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Starts the real program twice: the second copy must end at once while the first runs, and a
// copy killed hard must not keep later starts out.
class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QTemporaryDir m_data;

    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", m_tmp.path()); // the guard lives in the temporary folder
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELMORA_HOME", m_data.path());
        // As root (CI) the program must switch the browser engine's sandbox off by itself, or
        // its main window's browser panes end it at start.
        if (::geteuid() == 0)
            env.remove("QTWEBENGINE_DISABLE_SANDBOX");
        return env;
    }

    bool StartFirst(QProcess& first)
    {
        first.setProcessEnvironment(Env());
        first.start(VELMORA_EXE, {});
        if (!first.waitForStarted(10000))
            return false;
        // Wait until the guard is taken: the lock file appears.
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(m_tmp.filePath("sms.lock")) && t.elapsed() < 20000)
            QTest::qWait(50);
        return QFile::exists(m_tmp.filePath("sms.lock"));
    }

private slots:
    void secondStartExitsAtOnce()
    {
        QProcess first;
        QVERIFY(StartFirst(first));

        QProcess second;
        second.setProcessEnvironment(Env());
        QElapsedTimer t;
        t.start();
        second.start(VELMORA_EXE, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        first.waitForFinished();
    }

    void crashedHolderDoesNotBlock()
    {
        QProcess first;
        QVERIFY(StartFirst(first));
        first.kill(); // no chance to clean up
        first.waitForFinished();

        QProcess next;
        QVERIFY(StartFirst(next));
        QTest::qWait(500);
        QCOMPARE(next.state(), QProcess::Running);
        next.kill();
        next.waitForFinished();
    }
};

VELMORA_TEST(TestSingleInstance)
#include "tst_SingleInstance.moc"
