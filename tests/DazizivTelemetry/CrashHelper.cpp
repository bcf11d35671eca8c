// Starts crash reporting for a beta build, then crashes on an invalid write,
// or aborts. Arguments: the settings file, the crash-data base folder, and an
// address to write to (in the first page, never mapped: "16") or "abort". Not
// the null address: a build with the sanitizers stops a write there itself,
// before the fault the reporter is to catch.
#include "DazizivTelemetry/CrashReporter.h"
#include "Testing/TelemetryTestSupport.h"

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const auto settings = std::make_shared<QSettings>(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const QString bundleIdentifier = QStringLiteral("studio.daziziv.zozodadi");
    DazizivTelemetry::CrashReporter reporter(bundleIdentifier,
        std::make_shared<DazizivTelemetry::DiagnosticStorage>(
            bundleIdentifier, settings, QString::fromLocal8Bit(argv[2])));
    reporter.start(TelemetryTesting::betaConfiguration());
    if (!reporter.isActive())
        return 3;

    if (qstrcmp(argv[3], "abort") == 0)
        std::abort();
    // The address comes from outside so the compiler cannot turn the write
    // into a trap instruction of its own.
    auto* target = reinterpret_cast<volatile int*>(std::strtoull(argv[3], nullptr, 0));
    *target = 1;
    return 0;
}
