#include "DazizivTelemetry/TelemetryConfiguration.h"

#include "DazizivTelemetry/TelemetrySupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUrl>
#include <QVersionNumber>

namespace DazizivTelemetry {

namespace {

QJsonObject readInfo(const QString& bundlePath)
{
    QFile file(QDir(bundlePath).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::optional<QString> stringKey(const QJsonObject& info, const QString& key)
{
    const QJsonValue value = info.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool boolKey(const QJsonObject& info, const QString& key)
{
    const QJsonValue value = info.value(key);
    return value.isBool() && value.toBool();
}

bool validCrashReportAddress(const std::optional<QString>& dsn)
{
    if (!dsn)
        return false;
    const QUrl url(*dsn, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    if (!url.password().isEmpty() || url.userName().isEmpty() || url.port() != -1)
        return false;
    const QString host = url.host();
    bool knownHost = false;
    for (const char* domain : crashIngestionDomains)
        knownHost = knownHost || host.endsWith(QLatin1String(domain));
    if (!knownHost)
        return false;
    return matchesWhole(QStringLiteral("[0-9]+"), splitProjectPath(url.path()).second);
}

} // namespace

TelemetryConfiguration TelemetryConfiguration::bundled(const QString& app, const QString& bundlePath)
{
    const QJsonObject info = readInfo(bundlePath);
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
    const QDir executableDir(QCoreApplication::applicationDirPath());
    const QFileInfo bundle(executableDir.absoluteFilePath(QStringLiteral("..")));
    if (executableDir.dirName() == QLatin1String("bin") && bundle.fileName().endsWith(QLatin1String(".app")))
        return bundle.absoluteFilePath();
    return executableDir.absolutePath();
}

bool TelemetryConfiguration::validName(const QString& name)
{
    return matchesWhole(QStringLiteral("[a-z][a-z0-9]*(_[a-z0-9]+)*"), name);
}

bool TelemetryConfiguration::validBetaBuild() const
{
    return validName(app) && environment == QLatin1String("beta")
        && matchesWhole(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+"), version)
        && matchesWhole(QStringLiteral("[0-9][0-9.]*"), build);
}

bool TelemetryConfiguration::usageAvailable() const
{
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
    return majorMinor(QSysInfo::kernelVersion());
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
