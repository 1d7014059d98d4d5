/*
 * Runs the gateway simulator as a child process and controls it over loopback HTTP. start()
 * launches it with --port 0 and a request record file in a fresh temporary folder, then reads the
 * first output line "port N" to learn the port. The control calls (reset, setFault, setAnswer,
 * setAccount) each send a blocking JSON POST to a /__sim/ path through post(), which works only
 * while the process runs. requests() reads the record file back one JSON object per line, and
 * stop() ends the process and sets the port back to 0.
 */
#include "GatewaySim.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

static constexpr int kStartTimeoutMs = 15000;
static constexpr int kControlTimeoutMs = 10000;

// Resolution order: an explicit program, then VELMORA_GATEWAY_SIM from the environment, then the
// path under the build tree.
static QString ResolveProgram(const QString& program)
{
    if (!program.isEmpty())
        return program;
    const QString fromEnv = qEnvironmentVariable("VELMORA_GATEWAY_SIM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(VELMORA_BINARY_DIR "/tools/gateway-sim/velmora-gateway-sim");
}

GatewaySim::GatewaySim(const QString& program) : program_(ResolveProgram(program)) {}

GatewaySim::~GatewaySim()
{
    stop();
}

bool GatewaySim::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

QString GatewaySim::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

bool GatewaySim::start(const QStringList& extraArgs)
{
    // A second start first ends any running simulator, so one object runs at most one process.
    stop();
    error_.clear();
    // A new temporary folder on each start means requests() only sees requests recorded since the
    // latest start.
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) {
        error_ = QStringLiteral("no temporary folder: ") + dir_->errorString();
        return false;
    }
    recordFile_ = dir_->filePath(QStringLiteral("requests.jsonl"));

    process_ = std::make_unique<QProcess>();
    // The simulator's complaints belong in the test log.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --exit-on-stdin-eof: should the test process die, the simulator goes with it.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--record"),
                     recordFile_, QStringLiteral("--exit-on-stdin-eof")};
    args += extraArgs;
    process_->start(program_, args);
    if (!process_->waitForStarted(kStartTimeoutMs)) {
        error_ = QStringLiteral("cannot start %1: %2").arg(program_, process_->errorString());
        process_.reset();
        return false;
    }

    // One deadline covers the whole wait for the port line, so repeated short reads cannot extend
    // it past kStartTimeoutMs.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!process_->canReadLine()) {
        if (process_->state() == QProcess::NotRunning || deadline.hasExpired()
            || !process_->waitForReadyRead(int(deadline.remainingTime()))) {
            // The line may have arrived just before the process exited or before the wait gave up;
            // if so, it is still used.
            if (process_->canReadLine())
                break;
            error_ = QStringLiteral("%1 did not name its port").arg(program_);
            stop();
            return false;
        }
    }
    const QByteArray line = process_->readLine().trimmed();
    bool ok = false;
    // For the line "port 43117", mid(5) leaves "43117" and toInt sets ok; any other first line
    // leaves ok false.
    if (line.startsWith("port "))
        port_ = line.mid(5).toInt(&ok);
    if (!ok || port_ <= 0) {
        error_ = QStringLiteral("unexpected first line from the simulator: ")
            + QString::fromUtf8(line);
        stop();
        return false;
    }
    return true;
}

void GatewaySim::stop()
{
    if (process_) {
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(5000)) {
                process_->kill();
                process_->waitForFinished(5000);
            }
        }
        process_.reset();
    }
    port_ = 0;
}

QList<QJsonObject> GatewaySim::requests() const
{
    QList<QJsonObject> out;
    QFile file(recordFile_);
    // Before the first start recordFile_ is empty and the result is an empty list.
    if (recordFile_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Skips blank lines, such as the empty piece after the final newline that split()
        // produces.
        if (line.trimmed().isEmpty())
            continue;
        // A line that is not a JSON object still adds an entry, an empty object, so the count
        // matches the non-blank lines.
        out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

bool GatewaySim::post(const QString& path, const QJsonObject& body)
{
    if (!isRunning()) {
        error_ = QStringLiteral("the simulator is not running");
        qWarning("GatewaySim %s: %s", qPrintable(path), qPrintable(error_));
        return false;
    }
    // A manager per call: cheap, and usable from whichever thread the test runs in.
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);   // loopback only, whatever the environment says
    QNetworkRequest request(QUrl(baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If no answer arrives within kControlTimeoutMs the loop quits anyway, and the reply is still
    // unfinished below.
    QTimer::singleShot(kControlTimeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An unfinished reply counts as failure with "no answer"; a finished one succeeds only on
    // status 200.
    const bool ok = reply->isFinished() && status == 200;
    if (!ok) {
        error_ = reply->isFinished()
            ? QStringLiteral("HTTP %1: %2").arg(status).arg(QString::fromUtf8(reply->readAll()))
            : QStringLiteral("no answer");
        qWarning("GatewaySim %s: %s", qPrintable(path), qPrintable(error_));
    }
    // The reply is aborted before it is deleted so that a timed-out request does not stay in
    // flight.
    reply->abort();
    delete reply;
    return ok;
}

bool GatewaySim::reset()
{
    return post(QStringLiteral("/__sim/reset"), {});
}

bool GatewaySim::setFault(const QString& mode, int ms, int count, const QString& path)
{
    QJsonObject body{{QStringLiteral("mode"), mode},
                     {QStringLiteral("ms"), ms},
                     {QStringLiteral("count"), count}};
    if (!path.isEmpty())
        body.insert(QStringLiteral("path"), path);
    return post(QStringLiteral("/__sim/fault"), body);
}

bool GatewaySim::setAnswer(const QString& path, const QByteArray& body, int count)
{
    QJsonObject json{{QStringLiteral("path"), path}, {QStringLiteral("count"), count}};
    // Bytes that are not UTF-8 (a GBK answer, say) travel base64-encoded.
    if (QString::fromUtf8(body).toUtf8() == body)
        json.insert(QStringLiteral("body"), QString::fromUtf8(body));
    else
        json.insert(QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64()));
    return post(QStringLiteral("/__sim/answer"), json);
}

bool GatewaySim::setAccount(const QString& user, const QString& password, int balance,
                            const QString& sign, const QString& fields)
{
    QJsonObject body{{QStringLiteral("user"), user},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("balance"), balance}};
    // isNull, not isEmpty: a null sign or fields is left out, while an empty but non-null text is
    // sent as "".
    if (!sign.isNull())
        body.insert(QStringLiteral("sign"), sign);
    if (!fields.isNull())
        body.insert(QStringLiteral("fields"), fields);
    return post(QStringLiteral("/__sim/account"), body);
}
