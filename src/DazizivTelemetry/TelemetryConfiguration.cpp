/*
 * Builds the module's configuration from the bundle's Info.json and judges whether usage analytics
 * and crash reports may run. Both need a well-formed beta build, and each needs its own privacy
 * switches and a well-formed token or address. It also locates the bundle from the executable's
 * folder and describes the running system for event properties, reading the operating system's
 * name from os-release files when it can.
 */
#include "DazizivTelemetry/TelemetryConfiguration.h"

#include "DazizivTelemetry/TelemetrySupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUrl>
#include <QVersionNumber>

namespace DazizivTelemetry {

namespace {

QJsonObject readInfo(const QString& bundlePath)
{
    QFile file(QDir(bundlePath).filePath(QStringLiteral("Info.json")));
    // A missing or unreadable file, invalid JSON or a top-level array all give an empty object, so
    // every key takes its default.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<QString> stringKey(const QJsonObject& info, const QString& key)
{
    const QJsonValue value = info.value(key);
    // A value of another JSON type, such as a number, counts as absent.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool boolKey(const QJsonObject& info, const QString& key)
{
    const QJsonValue value = info.value(key);
    // Only a JSON true counts; the string "true" does not.
    return value.isBool() && value.toBool();
}

bool validCrashReportAddress(const std::optional<QString>& dsn)
{
    if (!dsn)
        return false;
    // Strict parsing rejects an address with characters that would need encoding.
    const QUrl url(*dsn, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    // The user name must be present and nothing else may ride in the authority: an explicit port,
    // even 443, is refused.
    if (!url.password().isEmpty() || url.userName().isEmpty() || url.port() != -1)
        return false;
    const QString host = url.host();
    bool knownHost = false;
    // The host only has to end with one of the listed domains.
    for (const char* domain : crashIngestionDomains)
        knownHost = knownHost || host.endsWith(QLatin1String(domain));
    if (!knownHost)
        return false;
    // The second part that splitProjectPath() returns for the path must be all digits.
    return matchesWhole(QStringLiteral("[0-9]+"), splitProjectPath(url.path()).second);
}

} // namespace

TelemetryConfiguration TelemetryConfiguration::bundled(const QString& app, const QString& bundlePath)
{
    const QJsonObject info = readInfo(bundlePath);
    // A bundle without these keys gets "development" for environment, version and build, which
    // validBetaBuild() refuses, so neither feature becomes available.
    const QString development = QStringLiteral("development");
    TelemetryConfiguration configuration;
    configuration.app = app;
    configuration.bundleIdentifier
        = stringKey(info, QStringLiteral("CFBundleIdentifier")).value_or(QStringLiteral("studio.daziziv.") + app);
    configuration.projectToken = stringKey(info, QStringLiteral("DazizivAnalyticsProjectToken"));
    configuration.crashReportDSN = stringKey(info, QStringLiteral("DazizivCrashReportDSN"));
    configuration.environment = stringKey(info, QStringLiteral("DazizivTelemetryEnvironment")).value_or(development);
    configuration.version = stringKey(info, QStringLiteral("CFBundleShortVersionString")).value_or(development);
    configuration.build = stringKey(info, QStringLiteral("CFBundleVersion")).value_or(development);
    configuration.analyticsIPStorageDisabled = boolKey(info, QStringLiteral("DazizivAnalyticsIPStorageDisabled"));
    configuration.crashReportIPStorageDisabled = boolKey(info, QStringLiteral("DazizivCrashReportIPStorageDisabled"));
    configuration.crashReportGeolocationDisabled
        = boolKey(info, QStringLiteral("DazizivCrashReportGeolocationDisabled"));
    return configuration;
}

QString TelemetryConfiguration::mainBundlePath()
{
    return bundlePathFor(QCoreApplication::applicationDirPath());
}

QString TelemetryConfiguration::bundlePathFor(const QString& executableDirectory)
{
    // Named by its clean path: the name of "<name>.app/bin/.." is "..",
    // which no bundle's name ends like.
    const QDir executableDir(QDir::cleanPath(QDir(executableDirectory).absolutePath()));
    // Worked example: "/opt/Notes.app/bin" gives "/opt/Notes.app", while "/usr/bin" gives
    // "/usr/bin", since "/usr" does not end in ".app".
    const QFileInfo bundle(QDir::cleanPath(executableDir.absoluteFilePath(QStringLiteral(".."))));
    if (executableDir.dirName() == QLatin1String("bin") && bundle.fileName().endsWith(QLatin1String(".app")))
        return bundle.absoluteFilePath();
    return executableDir.absolutePath();
}

bool TelemetryConfiguration::validName(const QString& name)
{
    // Lower-case snake case: "file_saved" passes; "File", "_x", "x_" and "a__b" do not.
    return matchesWhole(QStringLiteral("[a-z][a-z0-9]*(_[a-z0-9]+)*"), name);
}

bool TelemetryConfiguration::validBetaBuild() const
{
    // Worked example: version "1.2.3" with build "42" or "42.1" passes, while version "1.2" or
    // build "b42" fails.
    return validName(app) && environment == QLatin1String("beta")
        && matchesWhole(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+"), version)
        && matchesWhole(QStringLiteral("[0-9][0-9.]*"), build);
}

bool TelemetryConfiguration::usageAvailable() const
{
    // The token's prefix is checked, not its content.
    return validBetaBuild() && analyticsIPStorageDisabled && projectToken
        && projectToken->startsWith(QLatin1String(analyticsTokenPrefix));
}

bool TelemetryConfiguration::diagnosticsAvailable() const
{
    return validBetaBuild() && crashReportIPStorageDisabled && crashReportGeolocationDisabled
        && validCrashReportAddress(crashReportDSN);
}

QString TelemetryConfiguration::releaseName() const
{
    return bundleIdentifier + QLatin1Char('@') + version + QLatin1Char('+') + build;
}

QString TelemetryConfiguration::platform() const
{
    return QSysInfo::kernelType();
}

QString TelemetryConfiguration::osVersion() const
{
    // Only major and minor leave the machine: kernel "6.8.0-45-generic" gives "6.8", and text with
    // no leading number gives "0.0".
    return majorMinor(QSysInfo::kernelVersion());
}

QString TelemetryConfiguration::systemRelease() const
{
    for (const QString& path : osReleasePaths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Reading one byte past the limit tells an oversized file apart; such a file is skipped
        // like a missing one.
        const QByteArray text = file.read(osReleaseLimit + 1);
        if (text.size() > osReleaseLimit)
            continue;
        if (const QString release = systemReleaseFrom(QString::fromUtf8(text)); !release.isEmpty())
            return release;
    }
    // With no usable os-release file, "linux" and "6.8.0" give "Linux 6.8.0".
    QString kernel = platform();
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    return kernel + QLatin1Char(' ') + QSysInfo::kernelVersion();
}

QString TelemetryConfiguration::systemReleaseFrom(const QString& osRelease)
{
    // Shell-style assignments, one a line: a value in double quotes may
    // escape a double quote, a backslash, '$' and '`' with a backslash, one
    // in single quotes is taken as written, one without quotes ends at the
    // line's end. A value whose quote is never closed is left out.
    QHash<QString, QString> values;
    for (const QString& line : osRelease.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // A line like "=x" has no key and is skipped along with comments and blank lines.
        if (trimmed.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = trimmed.left(equals);
        const QString raw = trimmed.mid(equals + 1);
        QString value;
        if (raw.startsWith(QLatin1Char('"')) || raw.startsWith(QLatin1Char('\''))) {
            const QChar quote = raw.front();
            bool closed = false;
            for (qsizetype i = 1; i < raw.size(); ++i) {
                const QChar c = raw.at(i);
                if (c == quote) {
                    closed = true;
                    break;
                }
                // Worked example: "a\"b" gives a"b, while "a\nb" keeps its backslash; single
                // quotes never escape.
                if (quote == QLatin1Char('"') && c == QLatin1Char('\\') && i + 1 < raw.size()
                    && QStringLiteral("\"\\$`").contains(raw.at(i + 1)))
                    value.append(raw.at(++i));
                else
                    value.append(c);
            }
            // Anything after the closing quote is dropped.
            if (!closed)
                continue;
        } else {
            // An unquoted value is kept as written, quotes inside included.
            value = raw;
        }
        // A key given twice keeps its last value.
        values.insert(key, value.trimmed());
    }
    if (const QString pretty = values.value(QStringLiteral("PRETTY_NAME")); !pretty.isEmpty())
        return pretty;
    QString name = values.value(QStringLiteral("NAME"));
    const QString version = values.value(QStringLiteral("VERSION_ID"));
    // Nothing usable here, so the caller tries the next file.
    if (name.isEmpty() && version.isEmpty())
        return {};
    // The name os-release takes for a system that gives none.
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    // Worked example: NAME=Fedora with VERSION_ID=40 gives "Fedora 40", and VERSION_ID=12 alone
    // gives "Linux 12".
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}

QString TelemetryConfiguration::architecture() const
{
    return QSysInfo::currentCpuArchitecture();
}

QString TelemetryConfiguration::majorMinor(const QString& version)
{
    const QVersionNumber number = QVersionNumber::fromString(version);
    return QStringLiteral("%1.%2").arg(number.majorVersion()).arg(number.minorVersion());
}

QJsonObject TelemetryConfiguration::properties() const
{
    // Every event carries these. validDetail() refuses a detail key already used here, so a detail
    // can never replace one.
    return QJsonObject {
        { QStringLiteral("platform"), platform() },
        { QStringLiteral("surface"), QStringLiteral("native") },
        { QStringLiteral("schema_version"), 1 },
        { QStringLiteral("app"), app },
        { QStringLiteral("app_version"), version },
        { QStringLiteral("app_build"), build },
        { QStringLiteral("environment"), environment },
        { QStringLiteral("os_version"), osVersion() },
        { QStringLiteral("architecture"), architecture() },
        { QStringLiteral("$process_person_profile"), false },
        { QStringLiteral("$geoip_disable"), true },
        { QStringLiteral("$ip"), QJsonValue::Null },
    };
}

} // namespace DazizivTelemetry
