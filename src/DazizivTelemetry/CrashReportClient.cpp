/*
 * Runs the process's single crash-report client. start checks the options, derives the upload
 * endpoint and auth header, installs the crash handler and queues the records an earlier run left;
 * capture queues one event. Both go through process, which runs the before-send hook on a global
 * thread-pool worker and posts each kept event back to the main thread, where upload posts it
 * through the options' network manager. The run counter ties worker output to the start that
 * produced it: close bumps it, so later posts are dropped, and open uploads are aborted after the
 * shutdown wait.
 */
#include "DazizivTelemetry/CrashReportClient.h"

#include "DazizivTelemetry/CrashRecord.h"
#include "DazizivTelemetry/EphemeralSession.h"
#include "DazizivTelemetry/TelemetrySupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

namespace DazizivTelemetry {

namespace {

// Transfer timeout of each upload: a reply that moves no data for 30 000 ms is ended, so its
// record is not deleted here.
constexpr int uploadTimeoutMs = 30'000;

// The running client's state, on the main thread. Work handed to the worker
// threads comes back tagged with the run it belongs to; a run that was closed
// meanwhile drops it.
class ClientCore : public QObject {
public:
    std::optional<CrashReportOptions> options;
    QUrl endpoint;
    QByteArray authorization;
    // Bumped by every start and close; upload drops work tagged with any older value.
    quint64 run = 0;
    // Replies still in flight, for close to schedule their abort; a QPointer turns null once its
    // reply is deleted.
    QList<QPointer<QNetworkReply>> uploads;

    void upload(quint64 forRun, const QByteArray& body, const QString& recordPath)
    {
        // Drops posts from a closed or replaced run, and any post once options or its network
        // manager is gone.
        if (forRun != run || !options || !options->session)
            return;
        QNetworkRequest request = ephemeralJsonRequest(endpoint);
        request.setRawHeader("X-Daziziv-Crash-Auth", authorization);
        request.setTransferTimeout(uploadTimeoutMs);
        QNetworkReply* reply = options->session->post(request, body);
        uploads.append(reply);
        // Tied to this object, which is never deleted, so the handler still runs after close
        // emptied uploads; removeAll then finds nothing.
        connect(reply, &QNetworkReply::finished, this, [this, reply, recordPath] {
            uploads.removeAll(reply);
            // A record stays until the service took it, so a failed upload
            // is tried again at the next start.
            if (accepted(*reply) && !recordPath.isEmpty())
                QFile::remove(recordPath);
            reply->deleteLater();
        });
    }

    // Runs the hook on a worker thread and brings each kept event back here.
    void process(const std::function<std::optional<std::pair<CrashReportEvent, QString>>()>& next)
    {
        // The run and hook are copied when queued, so a later close or start does not change what
        // this worker calls; it drains next until that returns nothing. Requires options to be
        // set.
        QThreadPool::globalInstance()->start([this, forRun = run, hook = options->beforeSend, next] {
            while (auto item = next()) {
                auto [event, recordPath] = std::move(*item);
                // With no hook every event is kept unchanged.
                const std::optional<CrashReportEvent> kept = hook ? hook(std::move(event)) : std::move(event);
                if (!kept) {
                    // Refused events are never stored or sent.
                    if (!recordPath.isEmpty())
                        QFile::remove(recordPath);
                    continue;
                }
                const QByteArray body = QJsonDocument(kept->toJson()).toJson(QJsonDocument::Compact);
                QMetaObject::invokeMethod(
                    this, [this, forRun, body, recordPath] { upload(forRun, body, recordPath); }, Qt::QueuedConnection);
            }
        });
    }
};

// Lives for the whole process: worker threads may still post to it.
ClientCore& core()
{
    static ClientCore* instance = new ClientCore;
    return *instance;
}

} // namespace

QUrl CrashReportClient::uploadEndpoint(const QString& clientKeyAddress, const QUrl& origin)
{
    const QUrl address(clientKeyAddress, QUrl::StrictMode);
    const auto [prefix, project] = splitProjectPath(address.path());
    // An address that fails strict parsing or has no project gives an empty, invalid QUrl, which
    // start treats as a refusal.
    if (!address.isValid() || project.isEmpty())
        return {};
    QUrl endpoint;
    // A non-empty origin replaces scheme, host and port together, while the path always comes from
    // the address: prefix "/x" and project "42" give "/x/api/42/events/". The key in the user part
    // is not carried into the URL.
    endpoint.setScheme(origin.isEmpty() ? address.scheme() : origin.scheme());
    endpoint.setHost(origin.isEmpty() ? address.host() : origin.host());
    endpoint.setPort(origin.isEmpty() ? address.port() : origin.port());
    endpoint.setPath(prefix + QStringLiteral("/api/") + project + QStringLiteral("/events/"));
    return endpoint;
}

bool CrashReportClient::start(const std::function<void(CrashReportOptions&)>& configure)
{
    ClientCore& client = core();
    // One run at a time: a second start returns false before configure is called.
    if (client.options)
        return false;
    CrashReportOptions options;
    configure(options);
    const QUrl endpoint = uploadEndpoint(options.clientKeyAddress, options.uploadOrigin);
    const QString key = QUrl(options.clientKeyAddress).userName();
    // Every refusal returns before any state changes, so a failed start leaves the client stopped.
    if (!options.collectsOnlyCrashes() || !endpoint.isValid() || key.isEmpty()
        || !QDir(options.cacheDirectory).exists())
        return false;
    if (options.crashHandler
        && !CrashRecord::installHandler(options.cacheDirectory, options.release, options.environment))
        return false;

    client.options = options;
    client.endpoint = endpoint;
    // The key travels only in this header, as "key=" followed by the address's user name.
    client.authorization = QByteArrayLiteral("key=") + key.toUtf8();
    ++client.run;

    // Records an earlier run left behind, read one by one on the worker.
    auto records = std::make_shared<QStringList>(CrashRecord::pending(options.cacheDirectory));
    // Shared, so the copy held by the worker yields one path per call; a file that read rejects is
    // deleted and skipped.
    client.process([records]() -> std::optional<std::pair<CrashReportEvent, QString>> {
        while (!records->isEmpty()) {
            const QString path = records->takeFirst();
            if (std::optional<CrashReportEvent> event = CrashRecord::read(path))
                return std::pair { std::move(*event), path };
            QFile::remove(path);
        }
        return std::nullopt;
    });
    return true;
}

QString CrashReportClient::capture(CrashReportEvent event)
{
    ClientCore& client = core();
    if (!client.options)
        return {};
    // Filled on the caller's thread, so the returned id is the one the hook sees; the id is 32 hex
    // digits without braces or dashes.
    if (event.eventId.isEmpty())
        event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    if (!event.timestamp.isValid())
        event.timestamp = QDateTime::currentDateTimeUtc();
    const QString id = event.eventId;
    // Yields the event on the first call and nothing after, so the worker sends it at most once;
    // the empty path means upload deletes no file.
    auto once = std::make_shared<std::optional<CrashReportEvent>>(std::move(event));
    client.process([once]() -> std::optional<std::pair<CrashReportEvent, QString>> {
        if (!*once)
            return std::nullopt;
        return std::pair { *std::exchange(*once, std::nullopt), QString() };
    });
    return id;
}

void CrashReportClient::close()
{
    ClientCore& client = core();
    if (!client.options)
        return;
    // Read before options are cleared; 2 seconds give 2000 ms, and CrashReporter's 0 aborts on the
    // next event-loop turn.
    const int waitMs = client.options->shutdownWaitSeconds * 1000;
    client.options.reset();
    // Makes every post still queued from a worker for this run drop itself in upload.
    ++client.run;
    CrashRecord::uninstallHandler();
    // Each abort is timed against its reply, so a reply deleted before then is not touched.
    for (const QPointer<QNetworkReply>& reply : std::exchange(client.uploads, {})) {
        if (reply)
            QTimer::singleShot(waitMs, reply, &QNetworkReply::abort);
    }
}

bool CrashReportClient::isRunning()
{
    return core().options.has_value();
}

std::optional<CrashReportOptions> CrashReportClient::options()
{
    return core().options;
}

} // namespace DazizivTelemetry
