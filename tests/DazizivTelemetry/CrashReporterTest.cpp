/*
 * Tests the crash reporter end to end against a local fake ingestion service. Each case builds a
 * Machine with its own settings, cache folder and service, then starts a CrashReporter with the
 * beta configuration. It then checks three things: what the process-wide CrashReportClient was
 * given, which folders and settings keys exist, and which requests reached the service. The client
 * runs at most once per process, and cleanup checks after every case that it stopped. So each case
 * that starts a reporter ends with stopAndPurge, or by destroying the reporter. Two cases run the
 * crash helper as a child process and read the record it left, and one of them lets later starts
 * upload it.
 */
#include "DazizivTelemetry/CrashReporter.h"

#include "DazizivTelemetry/CrashRecord.h"
#include "DazizivTelemetry/CrashReportClient.h"
#include "DazizivTelemetry/Telemetry.h"
#include "Testing/TelemetryTestSupport.h"
#include "Testing/FakeService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace DazizivTelemetry;
using namespace TelemetryTesting;
using Zozodadi::Testing::FakeResponse;
using Zozodadi::Testing::FakeService;

namespace {

// Names the folder under the cache location and opens the expected release string, which has the
// form identifier@version+build.
const QString bundleIdentifier = QStringLiteral("studio.daziziv.zozodadi");
// Where uploads land on the service: uploadEndpoint puts the address's last path segment between
// /api/ and /events/, as its data rows show.
const QByteArray eventsPath = "/api/42/events/";

// One machine: settings, a cache folder, a local ingestion service, and the
// events the reporter let through.
struct Machine {
    // Its shared QSettings goes to every storage this Machine makes, so a generation stored by one
    // reporter is read back by the next.
    TemporarySettings defaults;
    QTemporaryDir caches;
    // Lies two levels below the temporary folder; firstStartCreatesGeneration checks that start
    // creates this folder, its parent and the generation folder, all owner-only.
    QString base = caches.filePath(bundleIdentifier + QStringLiteral("/BetaDiagnostics"));
    FakeService service;
    // Taken by the observer callback while appending and by the test while reading, so a read
    // never overlaps an append.
    QMutex observedLock;
    QList<CrashReportEvent> observed;

    // Default answer for every upload; crashIsReportedAtNextStart clears routes and installs a 500
    // to make one start fail.
    Machine() { service.route("POST", eventsPath, FakeResponse::json(200, "{}")); }

    // A fresh storage per call over the same settings and base, so successive reporters from one
    // Machine share whatever generation is stored.
    std::shared_ptr<DiagnosticStorage> storage()
    {
        return std::make_shared<DiagnosticStorage>(bundleIdentifier, defaults.settings, base);
    }
    // The last argument is the upload origin: like the origin column of uploadEndpoint, it
    // replaces scheme, host and port, so uploads reach the local service.
    std::unique_ptr<CrashReporter> reporter()
    {
        return std::make_unique<CrashReporter>(
            bundleIdentifier, storage(),
            [this](const CrashReportEvent& event) {
                QMutexLocker locker(&observedLock);
                observed.append(event);
            },
            service.url());
    }
    // Yields an empty string when the key is absent, which tests read as "never stored" or
    // "purged".
    QString generation() const { return defaults.settings->value(DiagnosticStorage::generationKey).toString(); }
    // Requests are indexed in arrival order across every start in the test; a body that is not a
    // JSON object yields an empty object.
    QJsonObject uploaded(int index) const
    {
        return QJsonDocument::fromJson(service.requests().at(index).body).object();
    }
};

// Owner read, write and execute and nothing for group or others, the permissions every created
// folder must have.
QFile::Permissions ownerOnly()
{
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
}

QFile::Permissions permissionsOf(const QString& path)
{
    // Masks off Qt's current-user bits, which mirror the owner bits for files this process created
    // and would otherwise spoil the comparison.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

class CrashReporterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A client left running would make the next case's start be refused, as
    // refusedClientStartLeavesReporterIdle shows, so this guards every case.
    void cleanup() { QVERIFY(!CrashReportClient::isRunning()); }

    void standardBaseFolder()
    {
        // With no base folder given, the storage falls back to the generic cache location, then
        // the bundle identifier, then BetaDiagnostics.
        const DiagnosticStorage storage(bundleIdentifier, std::make_shared<QSettings>());
        QCOMPARE(storage.base(),
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                + QStringLiteral("/studio.daziziv.zozodadi/BetaDiagnostics"));
    }

    void unfitConfigurationLeavesReporterIdle()
    {
        Machine machine;
        TelemetryConfiguration configuration = betaConfiguration();
        // Setting this one flag to false is enough for start to refuse the configuration, and the
        // checks show that start leaves no client, no folder and no stored generation behind.
        configuration.crashReportGeolocationDisabled = false;
        auto reporter = machine.reporter();
        reporter->start(configuration);
        QVERIFY(!reporter->isActive());
        QVERIFY(!CrashReportClient::isRunning());
        QVERIFY(!QFileInfo::exists(machine.base));
        QVERIFY(machine.generation().isEmpty());
    }

    void firstStartCreatesGeneration()
    {
        Machine machine;
        auto reporter = machine.reporter();
        reporter->start(betaConfiguration());
        QVERIFY(reporter->isActive());

        const QString generation = machine.generation();
        // The stored generation must be a bare 36-character UUID in upper case; it names the
        // folder the client caches into.
        QVERIFY(parseUuid(generation));
        QCOMPARE(generation, generation.toUpper());
        const QString folder = QDir(machine.base).filePath(generation);
        QVERIFY(QFileInfo(folder).isDir());
        // Checks the generation folder, the base and the bundle folder above it, so none of them
        // is readable by group or others.
        for (const QString& created : { folder, machine.base, QFileInfo(machine.base).absolutePath() })
            QCOMPARE(permissionsOf(created), ownerOnly());

        // Reports what the reporter handed the client; the following checks pin a crash-only setup
        // with no tracing, breadcrumbs, feature flags or attachments, no shutdown wait, and a
        // session and beforeSend hook in place.
        const std::optional<CrashReportOptions> options = CrashReportClient::options();
        QVERIFY(options);
        QCOMPARE(options->cacheDirectory, folder);
        QCOMPARE(options->clientKeyAddress, QStringLiteral("https://abc123@o1.ingest.diagnostics.daziziv.studio/42"));
        QCOMPARE(options->environment, QStringLiteral("beta"));
        QCOMPARE(options->release, QStringLiteral("studio.daziziv.zozodadi@2.4.1+301"));
        QVERIFY(options->crashHandler);
        QVERIFY(options->collectsOnlyCrashes());
        QCOMPARE(options->tracesSampleRate, 0.0);
        QVERIFY(options->tracePropagationTargets.isEmpty());
        QCOMPARE(options->maxBreadcrumbs, 0);
        QCOMPARE(options->maxFeatureFlags, 0);
        QCOMPARE(options->maxAttachmentSize, 0);
        QCOMPARE(options->shutdownWaitSeconds, 0);
        QVERIFY(options->session);
        QVERIFY(options->beforeSend);

        // A second start changes nothing.
        reporter->start(betaConfiguration());
        // Comparing the session as well shows the client was not restarted.
        QCOMPARE(machine.generation(), generation);
        QCOMPARE(CrashReportClient::options()->session, options->session);

        // A later run reuses the stored generation.
        reporter.reset();
        // Destroying the reporter stops the client without purging, so the stored generation and
        // its folder survive for the next reporter.
        QVERIFY(!CrashReportClient::isRunning());
        auto later = machine.reporter();
        later->start(betaConfiguration());
        // The later reporter finds the stored generation and caches into the same folder.
        QCOMPARE(CrashReportClient::options()->cacheDirectory, folder);
        // Stops the client so cleanup passes, and removes the folder.
        later->stopAndPurge();
    }

    void uploadEndpoint_data()
    {
        // Each row gives a key address, an optional origin, and the events URL expected, where an
        // empty QUrl means no endpoint.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QUrl>("expected");
        // The key before @ is dropped and the last path segment becomes the project: /42 gives
        // /api/42/events/.
        QTest::newRow("project only") << QStringLiteral("https://k@o1.ingest.diagnostics.daziziv.studio/42") << QUrl()
                                      << QUrl(QStringLiteral(
                                             "https://o1.ingest.diagnostics.daziziv.studio/api/42/events/"));
        // Path segments before the project stay ahead of /api/, and a trailing slash does not
        // create an empty project.
        QTest::newRow("path prefix and trailing slash")
            << QStringLiteral("https://k@o1.ingest.eu.diagnostics.daziziv.studio/base/42/") << QUrl()
            << QUrl(QStringLiteral("https://o1.ingest.eu.diagnostics.daziziv.studio/base/api/42/events/"));
        // The origin replaces only scheme, host and port; the path is still derived from the
        // address.
        QTest::newRow("local ingestion service") << QStringLiteral("https://k@o1.ingest.diagnostics.daziziv.studio/42")
                                                 << QUrl(QStringLiteral("http://127.0.0.1:8123"))
                                                 << QUrl(QStringLiteral("http://127.0.0.1:8123/api/42/events/"));
        // No project segment yields an empty QUrl rather than a URL with an empty project.
        QTest::newRow("no project") << QStringLiteral("https://k@o1.ingest.diagnostics.daziziv.studio/") << QUrl()
                                    << QUrl();
    }

    void uploadEndpoint()
    {
        QFETCH(QString, address);
        QFETCH(QUrl, origin);
        QFETCH(QUrl, expected);
        QCOMPARE(CrashReportClient::uploadEndpoint(address, origin), expected);
    }

    void clientRefusesCollectionItDoesNotDo()
    {
        QTemporaryDir folder;
        // Only the key address and cache folder are set, and the rest is left at the client's
        // defaults; start must return false and leave nothing running, unlike the crash-only
        // options firstStartCreatesGeneration checks.
        QVERIFY(!CrashReportClient::start([&](CrashReportOptions& options) {
            options.clientKeyAddress = QStringLiteral("https://k@o1.ingest.diagnostics.daziziv.studio/42");
            options.cacheDirectory = folder.path();
        }));
        QVERIFY(!CrashReportClient::isRunning());
    }

    void stopAndPurgeAfterStart()
    {
        Machine machine;
        auto reporter = machine.reporter();
        reporter->start(betaConfiguration());
        const QString first = machine.generation();
        // A copy of the installed hook, kept so it can be called after the reporter has stopped.
        const auto hook = CrashReportClient::options()->beforeSend;
        const CrashReportEvent crash = [] {
            CrashReportEvent event;
            event.level = CrashReportEvent::Level::Fatal;
            return event;
        }();
        // While the reporter is active, a fatal event passes the hook.
        QVERIFY(hook(crash));

        reporter->stopAndPurge();
        QVERIFY(!reporter->isActive());
        QVERIFY(!CrashReportClient::isRunning());
        // Purging removes both the settings key, not just its value, and the whole base folder.
        QVERIFY(!machine.defaults.settings->contains(DiagnosticStorage::generationKey));
        QVERIFY(!QFileInfo::exists(machine.base));
        // An event the client still delivers to the old hook is dropped.
        QVERIFY(!hook(crash));

        // A restart after a purge mints a fresh generation, never the purged one.
        reporter->start(betaConfiguration());
        QVERIFY(!machine.generation().isEmpty());
        QVERIFY(machine.generation() != first);
        reporter->stopAndPurge();
    }

    void stopAndPurgeOnIdleReporterDeletesOldData()
    {
        Machine machine;
        // Stages data from an earlier run: a generation folder holding a record, plus the matching
        // setting, while no reporter has started in this test.
        const QString old = QDir(machine.base).filePath(QStringLiteral("0F2A4E5C-1111-2222-3333-444455556666"));
        QVERIFY(QDir().mkpath(old));
        QFile record(QDir(old).filePath(QStringLiteral("left.crash")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.close();
        machine.defaults.settings->setValue(
            DiagnosticStorage::generationKey, QStringLiteral("0F2A4E5C-1111-2222-3333-444455556666"));

        // A reporter that never started still purges; the temporary reporter is destroyed at the
        // end of this statement.
        machine.reporter()->stopAndPurge();
        QVERIFY(!QFileInfo::exists(machine.base));
        QVERIFY(machine.generation().isEmpty());
    }

    void storedGenerationThatIsNoUuidIsReplaced()
    {
        Machine machine;
        // A stored value that would climb out of the base folder; start must replace it with a
        // fresh UUID whose folder lies under base.
        machine.defaults.settings->setValue(DiagnosticStorage::generationKey, QStringLiteral("../../escape"));
        auto reporter = machine.reporter();
        reporter->start(betaConfiguration());
        QVERIFY(parseUuid(machine.generation()));
        QVERIFY(QFileInfo(QDir(machine.base).filePath(machine.generation())).isDir());
        reporter->stopAndPurge();
    }

    void unwritableFolderLeavesReporterIdle()
    {
        Machine machine;
        // A plain file placed where a folder is needed, so creating base beneath it fails.
        QFile blocker(machine.caches.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Built directly rather than through machine.reporter() so that its base passes through
        // the file.
        auto reporter = std::make_unique<CrashReporter>(bundleIdentifier,
            std::make_shared<DiagnosticStorage>(
                bundleIdentifier, machine.defaults.settings, blocker.fileName() + QStringLiteral("/BetaDiagnostics")));
        reporter->start(betaConfiguration());
        QVERIFY(!reporter->isActive());
        QVERIFY(!CrashReportClient::isRunning());
        // No generation is stored when its folder could not be made.
        QVERIFY(machine.generation().isEmpty());
    }

    // The client runs once per process: a reporter whose start it refuses
    // is not active, and so never closes what another reporter started.
    void refusedClientStartLeavesReporterIdle()
    {
        Machine machine;
        auto running = machine.reporter();
        running->start(betaConfiguration());
        QVERIFY(running->isActive());

        // A second Machine with its own settings, folder and service, so anything the refused
        // reporter sent would show up there.
        Machine other;
        auto refused = other.reporter();
        refused->start(betaConfiguration());
        QVERIFY(!refused->isActive());
        // The refused reporter is idle, so this capture must send nothing; destroying it must
        // leave the first client running on the first Machine's folder.
        refused->captureFailure(QStringLiteral("zozodadi_production_failed"), std::nullopt);
        refused.reset();
        QVERIFY(CrashReportClient::isRunning());
        QCOMPARE(CrashReportClient::options()->cacheDirectory, QDir(machine.base).filePath(machine.generation()));
        // Gives a stray upload time to arrive before counting.
        QTest::qWait(200);
        QCOMPARE(other.service.requestCount(), 0);
        running->stopAndPurge();
    }

    // A crash upload carries its key: it goes only where it was addressed.
    void uploadFollowsNoRedirect()
    {
        Machine machine;
        FakeService elsewhere;
        elsewhere.route("POST", eventsPath, FakeResponse::json(200, "{}"));
        // The addressed service answers every upload with a 307 pointing at elsewhere; the wait
        // after the first request gives a followed redirect time to land.
        machine.service.route("POST", eventsPath,
            FakeResponse::redirect(307, elsewhere.url(QString::fromLatin1(eventsPath)).toEncoded()));
        auto reporter = machine.reporter();
        reporter->start(betaConfiguration());
        reporter->captureFailure(QStringLiteral("zozodadi_production_failed"), std::nullopt);
        QVERIFY(machine.service.waitForRequests(1));
        QTest::qWait(300);
        QCOMPARE(elsewhere.requestCount(), 0);
        reporter->stopAndPurge();
    }

    // A record that a crash while writing it left incomplete is removed at
    // the next start; it can never be sent.
    void leftoverPartialRecordsAreRemoved()
    {
        Machine machine;
        const QString generation = QStringLiteral("0F2A4E5C-1111-2222-3333-444455556666");
        const QDir folder(QDir(machine.base).filePath(generation));
        QVERIFY(QDir().mkpath(folder.path()));
        machine.defaults.settings->setValue(DiagnosticStorage::generationKey, generation);
        // A .partial file in the stored generation's folder, as a crash during writing would leave
        // it.
        QFile partial(folder.filePath(QStringLiteral("A1B2.partial")));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("daziziv-crash-record 1\nsignal 11\n");
        partial.close();

        auto reporter = machine.reporter();
        reporter->start(betaConfiguration());
        QVERIFY(reporter->isActive());
        // After start, no .partial file remains in the folder.
        QVERIFY(folder.entryList({ QStringLiteral("*.partial") }, QDir::Files).isEmpty());
        reporter->stopAndPurge();
    }

    // abort() sends its own signal, whose code is negative: it is read back
    // as written.
    void abortIsRecordedWithItsCode()
    {
        Machine machine;
        QProcess helper;
        // Runs in the child before the helper starts: a zero core-size limit keeps the abort from
        // writing a core dump.
        helper.setChildProcessModifier([] {
            const rlimit none { 0, 0 };
            setrlimit(RLIMIT_CORE, &none);
        });
        // The helper receives this Machine's settings file and base, so it stores its generation
        // where this test reads it; TELEMETRY_CRASH_HELPER is the helper's path, defined at build
        // time.
        helper.start(QStringLiteral(TELEMETRY_CRASH_HELPER),
            { machine.defaults.settings->fileName(), machine.base, QStringLiteral("abort") });
        QVERIFY(helper.waitForFinished(30000));
        // CrashExit means the child ended by a signal rather than by returning.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        // The child wrote the settings file; sync reloads it so generation() sees the child's
        // value.
        machine.defaults.settings->sync();
        const QDir folder(QDir(machine.base).filePath(machine.generation()));
        // Lists the finished records in the folder that are waiting for upload; the abort must
        // leave exactly one.
        const QStringList records = CrashRecord::pending(folder.path());
        QCOMPARE(records.size(), 1);
        const std::optional<CrashReportEvent> event = CrashRecord::read(records.first());
        QVERIFY(event);
        const CrashReportException exception = event->exceptions->first();
        QCOMPARE(exception.type, QStringLiteral("SIGABRT"));
        // The record on disk keeps the mechanism data; the sanitizer drops it before upload, as
        // crashIsReportedAtNextStart checks.
        const QJsonObject data = *exception.mechanism->data;
        QCOMPARE(data.value(QStringLiteral("signal")).toInt(), SIGABRT);
        QCOMPARE(data.value(QStringLiteral("code")).toInt(), SI_TKILL);
    }

    void capturedFailureIsUploadedSanitized()
    {
        Machine machine;
        auto reporter = machine.reporter();
        // Captured while idle: the later count of exactly one request proves it was never sent.
        reporter->captureFailure(QStringLiteral("zozodadi_production_failed"), std::nullopt); // idle
        reporter->start(betaConfiguration());
        // The one tag pair becomes both a tag and the second fingerprint entry.
        reporter->captureFailure(QStringLiteral("zozodadi_production_failed"),
            QPair<QString, QString> { QStringLiteral("format"), QStringLiteral("podcast") });
        QVERIFY(machine.service.waitForRequests(1));

        const auto request = machine.service.lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), eventsPath);
        // The auth header carries the part of the key address before @, and no cookie is sent.
        QCOMPARE(request.header("x-daziziv-crash-auth"), QByteArray("key=abc123"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QVERIFY(!request.hasHeader("cookie"));
        const QJsonObject event = machine.uploaded(0);
        QCOMPARE(event.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
        QCOMPARE(event.value(QStringLiteral("message")).toObject().value(QStringLiteral("formatted")).toString(),
            QStringLiteral("zozodadi_production_failed"));
        QCOMPARE(event.value(QStringLiteral("tags")).toObject().value(QStringLiteral("format")).toString(),
            QStringLiteral("podcast"));
        QCOMPARE(event.value(QStringLiteral("fingerprint")).toArray(),
            (QJsonArray { QStringLiteral("zozodadi_production_failed"), QStringLiteral("podcast") }));
        QCOMPARE(
            event.value(QStringLiteral("release")).toString(), QStringLiteral("studio.daziziv.zozodadi@2.4.1+301"));
        {
            QMutexLocker locker(&machine.observedLock);
            // The observer saw only the one event that passed the sanitizer.
            QCOMPARE(machine.observed.size(), 1);
        }

        // Not an own failure: refused by the sanitizer, never sent.
        reporter->captureFailure(QStringLiteral("Free text about /home/ana"), std::nullopt);
        QTest::qWait(300);
        // Still one request after the wait, so the free-text failure was dropped, not delayed.
        QCOMPARE(machine.service.requestCount(), 1);

        reporter->stopAndPurge();
        // After stopAndPurge the reporter is idle again and sends nothing.
        reporter->captureFailure(QStringLiteral("zozodadi_production_failed"), std::nullopt);
        QTest::qWait(300);
        QCOMPARE(machine.service.requestCount(), 1);
    }

    void facadeWithdrawalPurges()
    {
        Machine machine;
        // The facade takes the reporter and drives it: its start starts the client.
        auto telemetry = std::make_unique<Telemetry>(
            betaConfiguration(), machine.defaults.settings, std::make_shared<RecordingTransport>(), machine.reporter());
        telemetry->start();
        QVERIFY(CrashReportClient::isRunning());
        QVERIFY(QFileInfo(machine.base).isDir());
        // Turning diagnostics off stops the client and purges, as stopAndPurge does.
        telemetry->setDiagnosticsEnabled(false);
        QVERIFY(!CrashReportClient::isRunning());
        QVERIFY(!QFileInfo::exists(machine.base));
        QVERIFY(machine.generation().isEmpty());
    }

    void crashIsReportedAtNextStart()
    {
        Machine machine;
        QProcess helper;
        // The helper crashes on an invalid write, leaving one finished record and no partial one.
        helper.start(QStringLiteral(TELEMETRY_CRASH_HELPER),
            { machine.defaults.settings->fileName(), machine.base, QStringLiteral("16") });
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        machine.defaults.settings->sync();
        const QString generation = machine.generation();
        QVERIFY(parseUuid(generation));
        const QDir folder(QDir(machine.base).filePath(generation));
        const QStringList records = folder.entryList({ QStringLiteral("*.crash") }, QDir::Files);
        QCOMPARE(records.size(), 1);
        QVERIFY(folder.entryList({ QStringLiteral("*.partial") }, QDir::Files).isEmpty());
        // A finished record is readable and writable by its owner only.
        QCOMPARE(permissionsOf(folder.filePath(records.first())), QFile::ReadOwner | QFile::WriteOwner);

        // The next start finds the record, but the service fails: it stays.
        machine.service.clearRoutes();
        // Every upload now fails, so the record must survive this start.
        machine.service.route("POST", eventsPath, FakeResponse::json(500, "{}"));
        // The next build differs only in build number, and the uploaded release still ends in 301:
        // a crash keeps the release of the build that crashed.
        TelemetryConfiguration nextBuild = betaConfiguration();
        nextBuild.build = QStringLiteral("302");
        auto reporter = machine.reporter();
        reporter->start(nextBuild);
        // A generous timeout, since the pending record is sent some time after start.
        QVERIFY(machine.service.waitForRequests(1, 15000));
        QTest::qWait(200);
        // A failed upload leaves the record in place.
        QCOMPARE(folder.entryList({ QStringLiteral("*.crash") }, QDir::Files).size(), 1);
        reporter.reset();

        // The start after that delivers it and removes the record.
        machine.service.clearRoutes();
        machine.service.route("POST", eventsPath, FakeResponse::json(200, "{}"));
        reporter = machine.reporter();
        reporter->start(nextBuild);
        // Counts across both starts, so uploaded(1) is this delivery, not the failed one.
        QVERIFY(machine.service.waitForRequests(2, 15000));
        QVERIFY(
            QTest::qWaitFor([&] { return folder.entryList({ QStringLiteral("*.crash") }, QDir::Files).isEmpty(); }));

        const QJsonObject event = machine.uploaded(1);
        QCOMPARE(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
        // A crash carries neither a message nor a fingerprint.
        QVERIFY(!event.contains(QStringLiteral("message")));
        QVERIFY(!event.contains(QStringLiteral("fingerprint")));
        QCOMPARE(
            event.value(QStringLiteral("release")).toString(), QStringLiteral("studio.daziziv.zozodadi@2.4.1+301"));
        QCOMPARE(event.value(QStringLiteral("dist")).toString(), QStringLiteral("301"));
        QCOMPARE(event.value(QStringLiteral("environment")).toString(), QStringLiteral("beta"));
        // Only the six standard tags are sent, and contexts are emptied.
        QCOMPARE(event.value(QStringLiteral("tags")).toObject().size(), 6);
        QCOMPARE(event.value(QStringLiteral("contexts")).toObject(), QJsonObject());

        const QJsonObject exception = event.value(QStringLiteral("exceptions")).toArray().at(0).toObject();
        QCOMPARE(exception.value(QStringLiteral("type")).toString(), QStringLiteral("SIGSEGV"));
        // The exception value is replaced by native_crash, whatever the signal.
        QCOMPARE(exception.value(QStringLiteral("value")).toString(), QStringLiteral("native_crash"));
        const QJsonObject mechanism = exception.value(QStringLiteral("mechanism")).toObject();
        QCOMPARE(mechanism.value(QStringLiteral("handled")), QJsonValue(false));
        // The mechanism data present in the record is dropped.
        QVERIFY(!mechanism.contains(QStringLiteral("data")));
        const QJsonArray frames
            = exception.value(QStringLiteral("stacktrace")).toObject().value(QStringLiteral("frames")).toArray();
        QVERIFY(!frames.isEmpty());
        // Each frame keeps a hex instruction address and loses its file name.
        for (const QJsonValue& frame : frames) {
            QVERIFY(
                frame.toObject().value(QStringLiteral("instruction_addr")).toString().startsWith(QStringLiteral("0x")));
            QVERIFY(!frame.toObject().contains(QStringLiteral("filename")));
        }
        const QJsonObject thread = event.value(QStringLiteral("threads")).toArray().at(0).toObject();
        QVERIFY(thread.value(QStringLiteral("crashed")).toBool());
        // The crashed thread is flagged but loses its name.
        QVERIFY(!thread.contains(QStringLiteral("name")));

        const QJsonArray images = event.value(QStringLiteral("debug_images")).toArray();
        QStringList codeFiles;
        for (const QJsonValue& image : images)
            codeFiles.append(image.toObject().value(QStringLiteral("code_file")).toString());
        // Code files are cut to bare file names, so the helper shows as its name alone and no path
        // separator remains.
        QVERIFY(codeFiles.contains(QStringLiteral("TelemetryCrashHelper")));
        for (const QString& codeFile : codeFiles)
            QVERIFY2(!codeFile.contains(QLatin1Char('/')), qPrintable(codeFile));

        // Withdrawing consent purges every generation.
        reporter->stopAndPurge();
        QVERIFY(!QFileInfo::exists(machine.base));
        QVERIFY(machine.generation().isEmpty());
    }

private:
    static std::optional<QUuid> parseUuid(const QString& text)
    {
        const QUuid uuid = QUuid::fromString(text);
        // QUuid::fromString also accepts the braced 38-character form; the length check rejects
        // it, so only the bare form passes.
        if (uuid.isNull() || text.size() != 36)
            return std::nullopt;
        return uuid;
    }
};

// Runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(CrashReporterTest)
#include "CrashReporterTest.moc"
