/*
 * Decides which crash-report events may leave the process and strips them down before upload. An
 * event passes only as a crash (fatal, or an exception marked unhandled) or as the app's own named
 * failure; anything else is refused. A passing event loses user, request and other free-form
 * fields, gets the standard tags plus at most one own tag, a fingerprint for own failures, and a
 * release and distribution from the configuration unless a crash carries a valid one. Stack
 * frames, thread names, exception texts and debug-image paths are then reduced.
 */
#include "DazizivTelemetry/DiagnosticSanitizer.h"

#include "DazizivTelemetry/TelemetrySupport.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace DazizivTelemetry {

namespace {

// Written over every exception value and over any exception type not in the kept list.
const QString replacement = QStringLiteral("native_crash");
// Own-failure tag values: 1 to 40 of lowercase letters, digits, '_', '.', '-', starting with a
// letter or digit; "disk_full" passes, "Disk full" does not.
const QString tagValuePattern = QStringLiteral("[a-z0-9][a-z0-9_.-]{0,39}");

bool keptExceptionType(const QString& type)
{
    static const QStringList kept {
        QStringLiteral("EXC_BAD_ACCESS"),
        QStringLiteral("EXC_BAD_INSTRUCTION"),
        QStringLiteral("EXC_BREAKPOINT"),
        QStringLiteral("EXC_CRASH"),
        QStringLiteral("SIGABRT"),
        QStringLiteral("SIGSEGV"),
        QStringLiteral("SIGBUS"),
        QStringLiteral("SIGILL"),
    };
    return kept.contains(type);
}

bool isCrash(const CrashReportEvent& event)
{
    // A mechanism whose handled is absent does not count; only an explicit false marks a crash.
    if (event.level == CrashReportEvent::Level::Fatal)
        return true;
    if (!event.exceptions)
        return false;
    return std::any_of(event.exceptions->cbegin(), event.exceptions->cend(),
        [](const CrashReportException& e) { return e.mechanism && e.mechanism->handled && !*e.mechanism->handled; });
}

bool isOwnFailure(
    const QString& message, const QMap<QString, QString>& tags, const TelemetryConfiguration& configuration)
{
    // With app "foo", "foo_sync_failed" passes the prefix but must also be a valid name; at most
    // one tag is allowed, and none at all is accepted.
    if (!message.startsWith(configuration.app + QLatin1Char('_')) || !TelemetryConfiguration::validName(message))
        return false;
    if (tags.size() > 1)
        return false;
    if (tags.isEmpty())
        return true;
    return TelemetryConfiguration::validName(tags.firstKey()) && matchesWhole(tagValuePattern, tags.first());
}

} // namespace

std::optional<CrashReportEvent> DiagnosticSanitizer::sanitize(
    CrashReportEvent event, const TelemetryConfiguration& configuration)
{
    const bool crash = isCrash(event);
    const QString message = event.message.value_or(QString());
    const QMap<QString, QString> tags = event.tags.value_or(QMap<QString, QString>());
    const bool ownFailure = isOwnFailure(message, tags, configuration);
    // Neither kind: refused, and the client deletes any record it came from.
    if (!crash && !ownFailure)
        return std::nullopt;

    event.user.reset();
    event.request.reset();
    event.extra.reset();
    event.breadcrumbs.reset();
    event.serverName.reset();
    event.transaction.reset();
    event.modules.reset();
    event.error.reset();
    event.logger.reset();
    event.type.reset();
    // An empty map rather than reset, so the upload carries an empty contexts object.
    event.context = QMap<QString, QJsonObject>();

    // Crash text is never sent; only an own failure keeps its message.
    event.message = ownFailure ? std::optional<QString>(message) : std::nullopt;

    QMap<QString, QString> standardTags {
        { QStringLiteral("platform"), configuration.platform() },
        { QStringLiteral("surface"), QStringLiteral("native") },
        { QStringLiteral("schema_version"), QStringLiteral("1") },
        { QStringLiteral("app"), configuration.app },
        { QStringLiteral("os_version"), configuration.osVersion() },
        { QStringLiteral("architecture"), configuration.architecture() },
    };
    // Added after the standard tags, so a key equal to a standard one replaces that value in the
    // map.
    if (ownFailure && !tags.isEmpty())
        standardTags.insert(tags.firstKey(), tags.first());
    event.tags = standardTags;

    // Own failures group by name and tag value: "foo_sync_failed" with reason "disk_full" gives
    // ["foo_sync_failed", "disk_full"]; crashes carry no fingerprint.
    if (ownFailure) {
        QStringList fingerprint { message };
        if (!tags.isEmpty())
            fingerprint.append(tags.first());
        event.fingerprint = fingerprint;
    } else {
        event.fingerprint.reset();
    }

    const std::optional<QString> release = event.release ? validRelease(*event.release, configuration) : std::nullopt;
    if (crash && !ownFailure && release) {
        event.distribution = release->section(QLatin1Char('+'), -1);
    } else {
        event.release = configuration.releaseName();
        event.distribution = configuration.build;
    }
    event.environment = configuration.environment;

    clean(event.stackTrace);
    if (event.threads) {
        for (CrashReportThread& thread : *event.threads) {
            thread.name.reset();
            clean(thread.stackTrace);
        }
    }
    if (event.exceptions) {
        for (CrashReportException& exception : *event.exceptions) {
            // Exception text is always replaced; the type survives only when it is one of the kept
            // signal or exception names.
            exception.value = replacement;
            if (!exception.type || !keptExceptionType(*exception.type))
                exception.type = replacement;
            exception.module.reset();
            if (exception.mechanism) {
                exception.mechanism->description.reset();
                exception.mechanism->data.reset();
                exception.mechanism->helpLink.reset();
            }
            clean(exception.stackTrace);
        }
    }
    if (event.debugImages) {
        for (CrashReportDebugImage& image : *event.debugImages) {
            // The path is cut to its last component: "/usr/lib/libfoo.so" becomes "libfoo.so".
            if (image.codeFile)
                image.codeFile = QFileInfo(*image.codeFile).fileName();
        }
    }
    return event;
}

std::optional<QString> DiagnosticSanitizer::validRelease(
    const QString& release, const TelemetryConfiguration& configuration)
{
    const QString pattern = QRegularExpression::escape(configuration.bundleIdentifier)
        + QStringLiteral("@[0-9]+\\.[0-9]+\\.[0-9]+\\+[0-9][0-9.]*");
    if (!matchesWhole(pattern, release))
        return std::nullopt;
    return release;
}

// Keeps only each frame's function and instruction address; an absent trace is left absent.
void DiagnosticSanitizer::clean(std::optional<CrashReportStackTrace>& stackTrace)
{
    if (!stackTrace)
        return;
    for (CrashReportFrame& frame : stackTrace->frames) {
        frame.fileName.reset();
        frame.package.reset();
        frame.module.reset();
        frame.contextLine.reset();
        frame.linesBefore.reset();
        frame.linesAfter.reset();
        frame.variables.reset();
    }
}

} // namespace DazizivTelemetry
