#pragma once

// velmora-cli run as a user runs it, for the command-line tests: a data folder of its own,
// VELMORA_HOME out of the way, standard input closed (nobody to answer a question).

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

struct CliResult {
    int exitCode = -1; // -1 when it did not start or finish in time, -2 when it crashed
    QString out;
    QString err;
};

inline CliResult RunCli(const QString& program, const QString& dataDir, const QStringList& args,
                        int timeoutMs = 120000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELMORA_HOME"));
    p.setProcessEnvironment(env);
    p.start(program, QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    CliResult r;
    if (!p.waitForStarted(10000))
        return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace testsupport
