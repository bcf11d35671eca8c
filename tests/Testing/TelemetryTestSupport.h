#pragma once

#include "DazizivTelemetry/AnalyticsTransport.h"
#include "DazizivTelemetry/CrashReporting.h"
#include "DazizivTelemetry/TelemetryConfiguration.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace TelemetryTesting {

using namespace DazizivTelemetry;

// A configuration fit for both analytics and crash reports.
inline TelemetryConfiguration betaConfiguration()
{
    TelemetryConfiguration configuration;
    configuration.app = QStringLiteral("zozodadi");
    configuration.bundleIdentifier = QStringLiteral("studio.daziziv.zozodadi");
    configuration.projectToken = QStringLiteral("phc_test123");
    configuration.crashReportDSN = QStringLiteral("https://abc123@o1.ingest.diagnostics.daziziv.studio/42");
    configuration.environment = QStringLiteral("beta");
    configuration.version = QStringLiteral("2.4.1");
    configuration.build = QStringLiteral("301");
    configuration.analyticsIPStorageDisabled = true;
    configuration.crashReportIPStorageDisabled = true;
    configuration.crashReportGeolocationDisabled = true;
    return configuration;
}

// Settings in a file of a temporary folder.
struct TemporarySettings {
    QTemporaryDir dir;
    // The folder is declared before the settings because members start in declaration order, so
    // its path exists when the settings file name is built from it.
    std::shared_ptr<QSettings> settings
        = std::make_shared<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
};

class RecordingTransport : public AnalyticsTransport {
public:
    QList<QByteArray> bodies;
    int cancels = 0;

    void send(const QByteArray& body) override { bodies.append(body); }
    void cancel() override { ++cancels; }

    QJsonObject event(qsizetype index) const
    {
        // Only the first entry of the body's "batch" array is read, and `index` must be below
        // bodies.size(). A body that is not JSON gives an empty object.
        return QJsonDocument::fromJson(bodies.at(index))
            .object()
            .value(QStringLiteral("batch"))
            .toArray()
            .at(0)
            .toObject();
    }
    QStringList eventNames() const
    {
        // One name per sent body, in send order. An event with no "event" field gives an empty
        // string.
        QStringList names;
        for (qsizetype i = 0; i < bodies.size(); ++i)
            names.append(event(i).value(QStringLiteral("event")).toString());
        return names;
    }
};

class RecordingCrashReporting : public CrashReporting {
public:
    int starts = 0;
    int purges = 0;
    // Each captureFailure call, in call order, with its name and detail together.
    QList<QPair<QString, Detail>> failures;

    void start(const TelemetryConfiguration&) override { ++starts; }
    void stopAndPurge() override { ++purges; }
    void captureFailure(const QString& name, const Detail& detail) override { failures.append({ name, detail }); }
};

} // namespace TelemetryTesting
