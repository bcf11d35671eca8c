#include "DazizivTelemetry/TelemetryConfiguration.h"
#include "Testing/TelemetryTestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace DazizivTelemetry;

using Change = std::function<void(TelemetryConfiguration&)>;
Q_DECLARE_METATYPE(Change)

namespace {

using TelemetryTesting::betaConfiguration;

Change set(QString TelemetryConfiguration::*field, const QString& value)
{
    return [field, value](TelemetryConfiguration& c) { c.*field = value; };
}

Change setDsn(const std::optional<QString>& dsn)
{
    return [dsn](TelemetryConfiguration& c) { c.crashReportDSN = dsn; };
}

Change setToken(const std::optional<QString>& token)
{
    return [token](TelemetryConfiguration& c) { c.projectToken = token; };
}

Change clear(bool TelemetryConfiguration::*flag)
{
    return [flag](TelemetryConfiguration& c) { c.*flag = false; };
}

} // namespace

class TelemetryConfigurationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void availability_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("usage");
        QTest::addColumn<bool>("diagnostics");

        const auto C = &TelemetryConfiguration::environment;
        const auto V = &TelemetryConfiguration::version;
        const auto B = &TelemetryConfiguration::build;
        QTest::newRow("valid beta build") << Change([](TelemetryConfiguration&) {}) << true << true;
        QTest::newRow("environment upper case") << set(C, QStringLiteral("Beta")) << false << false;
        QTest::newRow("environment trailing blank") << set(C, QStringLiteral("beta ")) << false << false;
        QTest::newRow("environment development") << set(C, QStringLiteral("development")) << false << false;
        QTest::newRow("invalid app id") << set(&TelemetryConfiguration::app, QStringLiteral("Zozodadi")) << false
                                        << false;
        QTest::newRow("version of two numbers") << set(V, QStringLiteral("2.4")) << false << false;
        QTest::newRow("version with suffix") << set(V, QStringLiteral("2.4.1-rc1")) << false << false;
        QTest::newRow("version with leading letter") << set(V, QStringLiteral("v2.4.1")) << false << false;
        QTest::newRow("version with trailing line break") << set(V, QStringLiteral("2.4.1\n")) << false << false;
        QTest::newRow("version of long numbers") << set(V, QStringLiteral("12.345.6789")) << true << true;
        QTest::newRow("build of one number") << set(B, QStringLiteral("7")) << true << true;
        QTest::newRow("build of dotted numbers") << set(B, QStringLiteral("301.2.5")) << true << true;
        QTest::newRow("build with two dots in a row") << set(B, QStringLiteral("301..2")) << true << true;
        QTest::newRow("empty build") << set(B, QString()) << false << false;
        QTest::newRow("build beginning with a dot") << set(B, QStringLiteral(".301")) << false << false;
        QTest::newRow("build holding a letter") << set(B, QStringLiteral("301a")) << false << false;
        QTest::newRow("token without prefix") << setToken(QStringLiteral("abc_123")) << false << true;
        QTest::newRow("token prefix upper case") << setToken(QStringLiteral("PHC_123")) << false << true;
        QTest::newRow("no token") << setToken(std::nullopt) << false << true;
        QTest::newRow("analytics may store IPs")
            << clear(&TelemetryConfiguration::analyticsIPStorageDisabled) << false << true;
        QTest::newRow("crash reports may store IPs")
            << clear(&TelemetryConfiguration::crashReportIPStorageDisabled) << true << false;
        QTest::newRow("crash reports may geolocate")
            << clear(&TelemetryConfiguration::crashReportGeolocationDisabled) << true << false;
        QTest::newRow("no crash address") << setDsn(std::nullopt) << true << false;
        QTest::newRow("address not a URL")
            << setDsn(QStringLiteral("https://abc 123@o1.ingest.diagnostics.daziziv.studio/42")) << true << false;
        QTest::newRow("address with port")
            << setDsn(QStringLiteral("https://abc123@o1.ingest.diagnostics.daziziv.studio:443/42")) << true << false;
        QTest::newRow("address with password")
            << setDsn(QStringLiteral("https://abc123:secret@o1.ingest.diagnostics.daziziv.studio/42")) << true << false;
        QTest::newRow("address over http")
            << setDsn(QStringLiteral("http://abc123@o1.ingest.diagnostics.daziziv.studio/42")) << true << false;
        QTest::newRow("address with empty key")
            << setDsn(QStringLiteral("https://@o1.ingest.diagnostics.daziziv.studio/42")) << true << false;
        QTest::newRow("address without key")
            << setDsn(QStringLiteral("https://o1.ingest.diagnostics.daziziv.studio/42")) << true << false;
        QTest::newRow("host outside the ingestion domains")
            << setDsn(QStringLiteral("https://abc123@o1.example.com/42")) << true << false;
        QTest::newRow("host that only contains an ingestion domain")
            << setDsn(QStringLiteral("https://abc123@o1.ingest.diagnostics.daziziv.studio.example.com/42")) << true
            << false;
        QTest::newRow("bare ingestion domain without the dot")
            << setDsn(QStringLiteral("https://abc123@ingest.diagnostics.daziziv.studio/42")) << true << false;
        QTest::newRow("project that is not a number")
            << setDsn(QStringLiteral("https://abc123@o1.ingest.diagnostics.daziziv.studio/abc")) << true << false;
        QTest::newRow("no project") << setDsn(QStringLiteral("https://abc123@o1.ingest.diagnostics.daziziv.studio"))
                                    << true << false;
        QTest::newRow("regional us domain")
            << setDsn(QStringLiteral("https://abc123@o1.ingest.us.diagnostics.daziziv.studio/42")) << true << true;
        QTest::newRow("regional eu domain with path prefix")
            << setDsn(QStringLiteral("https://abc123@o1.ingest.eu.diagnostics.daziziv.studio/base/42")) << true << true;
    }

    void availability()
    {
        QFETCH(Change, change);
        QFETCH(bool, usage);
        QFETCH(bool, diagnostics);
        TelemetryConfiguration configuration = betaConfiguration();
        change(configuration);
        QCOMPARE(configuration.usageAvailable(), usage);
        QCOMPARE(configuration.diagnosticsAvailable(), diagnostics);
    }

    void validName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("event name") << QStringLiteral("app_opened") << true;
        QTest::newRow("single letter") << QStringLiteral("a") << true;
        QTest::newRow("digits inside words") << QStringLiteral("v2_step3") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("leading underscore") << QStringLiteral("_opened") << false;
        QTest::newRow("trailing underscore") << QStringLiteral("opened_") << false;
        QTest::newRow("doubled underscore") << QStringLiteral("app__opened") << false;
        QTest::newRow("leading digit") << QStringLiteral("1app") << false;
        QTest::newRow("upper case") << QStringLiteral("appOpened") << false;
        QTest::newRow("hyphen") << QStringLiteral("app-opened") << false;
        QTest::newRow("trailing line break") << QStringLiteral("app_opened\n") << false;
    }

    void validName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(TelemetryConfiguration::validName(name), valid);
    }

    void majorMinor_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("patch dropped") << QStringLiteral("26.0.1") << QStringLiteral("26.0");
        QTest::newRow("two-digit minor") << QStringLiteral("26.10") << QStringLiteral("26.10");
        QTest::newRow("kernel release") << QStringLiteral("6.1.0-18-amd64") << QStringLiteral("6.1");
        QTest::newRow("major only") << QStringLiteral("12") << QStringLiteral("12.0");
    }

    void majorMinor()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(TelemetryConfiguration::majorMinor(version), expected);
    }

    void describesTheRunningSystem()
    {
        const TelemetryConfiguration configuration = betaConfiguration();
        QCOMPARE(configuration.platform(), QSysInfo::kernelType());
        QCOMPARE(configuration.architecture(), QSysInfo::currentCpuArchitecture());
        QCOMPARE(configuration.osVersion(), TelemetryConfiguration::majorMinor(QSysInfo::kernelVersion()));
        QCOMPARE(configuration.releaseName(), QStringLiteral("studio.daziziv.zozodadi@2.4.1+301"));
    }

    void properties()
    {
        const TelemetryConfiguration configuration = betaConfiguration();
        const QJsonObject expected {
            { QStringLiteral("platform"), QSysInfo::kernelType() },
            { QStringLiteral("surface"), QStringLiteral("native") },
            { QStringLiteral("schema_version"), 1 },
            { QStringLiteral("app"), QStringLiteral("zozodadi") },
            { QStringLiteral("app_version"), QStringLiteral("2.4.1") },
            { QStringLiteral("app_build"), QStringLiteral("301") },
            { QStringLiteral("environment"), QStringLiteral("beta") },
            { QStringLiteral("os_version"), configuration.osVersion() },
            { QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture() },
            { QStringLiteral("$process_person_profile"), false },
            { QStringLiteral("$geoip_disable"), true },
            { QStringLiteral("$ip"), QJsonValue::Null },
        };
        QCOMPARE(configuration.properties(), expected);
    }

    // The bundle a program in `executableDirectory` runs from: "<name>.app"
    // above its "bin/", else the program's own folder.
    void bundlePathFor_data()
    {
        QTest::addColumn<QString>("executableDirectory");
        QTest::addColumn<QString>("bundle");
        QTest::newRow("in a bundle") << QStringLiteral("/opt/Zozodadi.app/bin") << QStringLiteral("/opt/Zozodadi.app");
        QTest::newRow("trailing slash") << QStringLiteral("/opt/Zozodadi.app/bin/")
                                        << QStringLiteral("/opt/Zozodadi.app");
        QTest::newRow("dot segments") << QStringLiteral("/opt/outro/../Zozodadi.app/./bin")
                                      << QStringLiteral("/opt/Zozodadi.app");
        QTest::newRow("bin outside a bundle") << QStringLiteral("/usr/bin") << QStringLiteral("/usr/bin");
        QTest::newRow("another folder of a bundle")
            << QStringLiteral("/opt/Zozodadi.app/lib") << QStringLiteral("/opt/Zozodadi.app/lib");
        QTest::newRow("the bundle itself") << QStringLiteral("/opt/Zozodadi.app") << QStringLiteral("/opt/Zozodadi.app");
    }
    void bundlePathFor()
    {
        QFETCH(QString, executableDirectory);
        QFETCH(QString, bundle);
        QCOMPARE(TelemetryConfiguration::bundlePathFor(executableDirectory), bundle);
    }

    // What the program that runs from the build's own bundle reads: the
    // version and build its Info.json names, never "development".
    void theBuildsOwnBundle()
    {
        const TelemetryConfiguration configuration = TelemetryConfiguration::bundled(QStringLiteral("zozodadi"),
            TelemetryConfiguration::bundlePathFor(QStringLiteral(ZOZODADI_APP_DIR "/bin")));
        QCOMPARE(configuration.version, QStringLiteral(ZOZODADI_PROJECT_VERSION));
        QCOMPARE(configuration.build, QStringLiteral(ZOZODADI_BUILD_NUMBER));
        QCOMPARE(configuration.bundleIdentifier, QStringLiteral("studio.daziziv.zozodadi"));
    }

    // The system's name and version from an os-release text.
    void systemReleaseFrom_data()
    {
        QTest::addColumn<QString>("osRelease");
        QTest::addColumn<QString>("release");
        QFile debian(QStringLiteral(ZOZODADI_TEST_DATA "/telemetry/os-release-debian"));
        QVERIFY(debian.open(QIODevice::ReadOnly));
        QTest::newRow("debian") << QString::fromUtf8(debian.readAll())
                                << QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        QTest::newRow("name and version") << QStringLiteral("NAME=Fedora\nVERSION_ID=40\n")
                                          << QStringLiteral("Fedora 40");
        QTest::newRow("name alone") << QStringLiteral("NAME=\"Arch Linux\"\nID=arch\n")
                                    << QStringLiteral("Arch Linux");
        QTest::newRow("version alone") << QStringLiteral("VERSION_ID=3.19\n") << QStringLiteral("Linux 3.19");
        QTest::newRow("single quotes") << QStringLiteral("PRETTY_NAME='Ubuntu \"24.04\" LTS'\n")
                                       << QStringLiteral("Ubuntu \"24.04\" LTS");
        QTest::newRow("escapes") << QStringLiteral("PRETTY_NAME=\"Sistema \\\"Beta\\\" \\$1 \\\\ fim\"\n")
                                 << QStringLiteral("Sistema \"Beta\" $1 \\ fim");
        QTest::newRow("comments and blanks")
            << QStringLiteral("# PRETTY_NAME=\"Outro\"\n\n   NAME=Alpine\n") << QStringLiteral("Alpine");
        QTest::newRow("empty pretty name") << QStringLiteral("PRETTY_NAME=\"\"\nNAME=Void\n") << QStringLiteral("Void");
        QTest::newRow("unclosed quote") << QStringLiteral("PRETTY_NAME=\"Debian\nNAME=Debian\nVERSION_ID=\"12\"\n")
                                        << QStringLiteral("Debian 12");
        QTest::newRow("carriage returns") << QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12\"\r\n")
                                          << QStringLiteral("Debian GNU/Linux 12");
        QTest::newRow("neither") << QStringLiteral("ID=debian\n") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void systemReleaseFrom()
    {
        QFETCH(QString, osRelease);
        QFETCH(QString, release);
        QCOMPARE(TelemetryConfiguration::systemReleaseFrom(osRelease), release);
    }

    // The first os-release that can be read counts; a missing one, one past
    // the limit and one that names nothing are passed over; with none, the
    // kernel's name and release.
    void systemReleaseReadsTheFirstFileThatNamesIt()
    {
        QTemporaryDir dir;
        const auto write = [&dir](const QString& name, const QByteArray& text) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                qFatal("cannot write %s", qPrintable(name));
            return file.fileName();
        };
        const QString missing = dir.filePath(QStringLiteral("ausente"));
        const QByteArray named = "PRETTY_NAME=\"Grande\"\n";
        const QString large
            = write(QStringLiteral("grande"), named + QByteArray(TelemetryConfiguration::osReleaseLimit, '#'));
        const QString nameless = write(QStringLiteral("sem-nome"), "ID=debian\n");
        const QString atLimit
            = write(QStringLiteral("no-limite"), named + QByteArray(TelemetryConfiguration::osReleaseLimit - named.size(), '#'));
        const QString debian = QStringLiteral(ZOZODADI_TEST_DATA "/telemetry/os-release-debian");
        TelemetryConfiguration configuration = betaConfiguration();
        configuration.osReleasePaths = { missing, large, nameless, debian };
        QCOMPARE(configuration.systemRelease(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
        configuration.osReleasePaths = { atLimit, debian };
        QCOMPARE(configuration.systemRelease(), QStringLiteral("Grande"));
        configuration.osReleasePaths = { missing, large, nameless };
        QString kernel = QSysInfo::kernelType();
        kernel[0] = kernel[0].toUpper();
        QCOMPARE(configuration.systemRelease(), kernel + u' ' + QSysInfo::kernelVersion());
    }

    void bundleWithoutInformation()
    {
        QTemporaryDir empty;
        const TelemetryConfiguration configuration
            = TelemetryConfiguration::bundled(QStringLiteral("zozodadi"), empty.path());
        QCOMPARE(configuration.app, QStringLiteral("zozodadi"));
        QCOMPARE(configuration.bundleIdentifier, QStringLiteral("studio.daziziv.zozodadi"));
        QCOMPARE(configuration.environment, QStringLiteral("development"));
        QCOMPARE(configuration.version, QStringLiteral("development"));
        QCOMPARE(configuration.build, QStringLiteral("development"));
        QVERIFY(!configuration.projectToken);
        QVERIFY(!configuration.crashReportDSN);
        QVERIFY(!configuration.analyticsIPStorageDisabled);
        QVERIFY(!configuration.crashReportIPStorageDisabled);
        QVERIFY(!configuration.crashReportGeolocationDisabled);
        QVERIFY(!configuration.usageAvailable());
        QVERIFY(!configuration.diagnosticsAvailable());
    }

    void betaBundle()
    {
        const TelemetryConfiguration configuration = TelemetryConfiguration::bundled(
            QStringLiteral("zozodadi"), QStringLiteral(ZOZODADI_TEST_DATA "/telemetry/beta-bundle"));
        QCOMPARE(configuration.bundleIdentifier, QStringLiteral("studio.daziziv.zozodadi"));
        QCOMPARE(configuration.projectToken, QStringLiteral("phc_fixtureToken"));
        QCOMPARE(configuration.crashReportDSN,
            QStringLiteral("https://fixturekey@o7.ingest.us.diagnostics.daziziv.studio/42"));
        QCOMPARE(configuration.releaseName(), QStringLiteral("studio.daziziv.zozodadi@2.4.1+301"));
        QVERIFY(configuration.usageAvailable());
        QVERIFY(configuration.diagnosticsAvailable());
    }

    // A value of another type than the key's counts as absent.
    void mistypedKeysCountAsAbsent()
    {
        const TelemetryConfiguration configuration = TelemetryConfiguration::bundled(
            QStringLiteral("zozodadi"), QStringLiteral(ZOZODADI_TEST_DATA "/telemetry/mistyped-bundle"));
        QCOMPARE(configuration.version, QStringLiteral("development"));
        QCOMPARE(configuration.build, QStringLiteral("development"));
        QVERIFY(!configuration.projectToken);
        QVERIFY(!configuration.crashReportDSN);
        QCOMPARE(configuration.environment, QStringLiteral("beta"));
        QVERIFY(!configuration.analyticsIPStorageDisabled);
        QVERIFY(!configuration.crashReportIPStorageDisabled);
        QVERIFY(configuration.crashReportGeolocationDisabled);
    }
};

QTEST_GUILESS_MAIN(TelemetryConfigurationTest)
#include "TelemetryConfigurationTest.moc"
