/*
 * Writes each request as one compact JSON line to a file opened once at start. The mutex keeps
 * lines from concurrent request threads from interleaving. Truncate empties the same open file
 * between tests.
 */
#include "RequestRecorder.h"

#include <QJsonDocument>
#include <QJsonObject>

bool RequestRecorder::Open(const QString& path, QString* error)
{
    // Without a path the file stays closed, and Record and Truncate then do nothing.
    if (path.isEmpty())
        return true;
    file_.setFileName(path);
    // Append mode keeps every write at the end of the file even after Truncate.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file_.errorString());
        return false;
    }
    return true;
}

void RequestRecorder::Record(const SimRequest& request)
{
    QJsonObject params;
    for (auto it = request.params.constBegin(); it != request.params.constEnd(); ++it)
        params.insert(it.key(), it.value());
    QJsonObject headers;
    // Headers are merged by name, so two X-A headers "1" and "2" become "1, 2". An empty earlier
    // value is replaced rather than joined.
    for (const auto& [name, value] : request.headers) {
        // A repeated header keeps all its values, as HTTP would fold them.
        const QString previous = headers.value(name).toString();
        headers.insert(name, previous.isEmpty() ? value : previous + QStringLiteral(", ") + value);
    }
    // The raw query is kept byte for byte through Latin-1, next to the decoded params, so its
    // percent-encoding stays visible.
    QJsonObject line{
        {QStringLiteral("method"), request.method},
        {QStringLiteral("path"), request.path},
        {QStringLiteral("query"), QString::fromLatin1(request.rawQuery)},
        {QStringLiteral("params"), params},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body"), QString::fromUtf8(request.body)},
    };
    if (!request.soapOperation.isEmpty())
        line.insert(QStringLiteral("operation"), request.soapOperation);

    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.isOpen())
        return;
    file_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    file_.flush();
}

void RequestRecorder::Truncate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_.isOpen())
        file_.resize(0);
}
