#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace DazizivTelemetry {

// What the telemetry module knows about the build it runs in, read once from
// the application folder's Info.json. Nothing here is a secret built into the
// program: token and crash-report address only ever come from the bundle, and
// without them (or outside a beta build) both features stay unavailable.
struct TelemetryConfiguration {
    QString app;
    QString bundleIdentifier;
    std::optional<QString> projectToken;
    std::optional<QString> crashReportDSN;
    QString environment;
    QString version;
    QString build;
    bool analyticsIPStorageDisabled = false;
    bool crashReportIPStorageDisabled = false;
    bool crashReportGeolocationDisabled = false;
    // Where the system names itself (os-release), the first one that can be
    // read counting: the administrator's, else the distribution's.
    QStringList osReleasePaths { QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release") };

    // The configuration of the application folder at `bundlePath` (a folder
    // holding Info.json; by default the folder the running program lives in).
    static TelemetryConfiguration bundled(const QString& app, const QString& bundlePath = mainBundlePath());
    // The folder "<name>.app" above the executable's "bin/" folder, or the
    // executable's own folder when the program does not run inside one.
    static QString mainBundlePath();
    // The same for an executable that lies in `executableDirectory`.
    static QString bundlePathFor(const QString& executableDirectory);

    // The rule for application ids, event names and detail keys:
    // lower-case ASCII words joined by single underscores.
    static bool validName(const QString& name);

    bool usageAvailable() const;
    bool diagnosticsAvailable() const;
    QString releaseName() const;
    QString platform() const;
    QString osVersion() const;
    // The system's name and version as its user reads them: os-release's
    // PRETTY_NAME ("Debian GNU/Linux 12 (bookworm)"), else its NAME and
    // VERSION_ID together, else the kernel's name and release.
    QString systemRelease() const;
    // What systemRelease() takes from the text of an os-release file; empty
    // when it names neither.
    static QString systemReleaseFrom(const QString& osRelease);
    // An os-release file longer than this is not read.
    static constexpr qint64 osReleaseLimit = 64 * 1024;
    QString architecture() const;
    // Sent with every analytics event; also the detail keys the facade refuses.
    QJsonObject properties() const;

    // "major.minor" of a version text; the patch number and anything after it
    // are dropped.
    static QString majorMinor(const QString& version);

private:
    bool validBetaBuild() const;
};

// Host suffixes of the crash-report ingestion service, each with its leading dot.
inline constexpr const char* crashIngestionDomains[] = {
    ".ingest.diagnostics.daziziv.studio",
    ".ingest.us.diagnostics.daziziv.studio",
    ".ingest.eu.diagnostics.daziziv.studio",
};

// The analytics service puts this in front of every project token.
inline constexpr char analyticsTokenPrefix[] = "phc_";

} // namespace DazizivTelemetry
