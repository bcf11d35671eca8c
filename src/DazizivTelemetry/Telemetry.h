#pragma once

#include "DazizivTelemetry/AnalyticsTransport.h"
#include "DazizivTelemetry/CrashReporting.h"
#include "DazizivTelemetry/TelemetryConfiguration.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace DazizivTelemetry {

// An application's event: an enumeration with a function `QString rawValue(E)`
// found next to it, answering the event's snake-case name without the
// application prefix.
template <typename E>
concept TelemetryEvent = std::is_enum_v<E> && std::convertible_to<decltype(rawValue(std::declval<E>())), QString>;

// A detail of an event: an enumeration with `QString rawValue(D)` (the value)
// and `QString detailKey(D)` (the property it travels under, the same for
// every value of the type).
template <typename D>
concept TelemetryDetail = TelemetryEvent<D> && std::convertible_to<decltype(detailKey(std::declval<D>())), QString>;

// The one object an application uses the module through: the two consents,
// the start of the process, and its named events. Nothing throws and nothing
// is shown; whatever is not allowed or not valid is dropped. Main thread only.
class Telemetry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool usageEnabled READ usageEnabled WRITE setUsageEnabled NOTIFY usageEnabledChanged)
    Q_PROPERTY(
        bool diagnosticsEnabled READ diagnosticsEnabled WRITE setDiagnosticsEnabled NOTIFY diagnosticsEnabledChanged)

public:
    static const QString usageKey;
    static const QString diagnosticsKey;
    static const QString identifierKey;

    // The time events are stamped with, in milliseconds since 1970.
    using Clock = std::function<qint64()>;

    // `defaults` null: the application's standard settings. A null transport
    // or reporter is replaced by the standard one for this configuration; a
    // null clock by the system's.
    explicit Telemetry(TelemetryConfiguration configuration, std::shared_ptr<QSettings> defaults = {},
        std::shared_ptr<AnalyticsTransport> transport = {}, std::shared_ptr<CrashReporting> diagnostics = {},
        Clock clock = {}, QObject* parent = nullptr);
    ~Telemetry() override;

    const TelemetryConfiguration& configuration() const { return m_configuration; }
    bool usageAvailable() const { return m_configuration.usageAvailable(); }
    bool diagnosticsAvailable() const { return m_configuration.diagnosticsAvailable(); }
    bool usageEnabled() const { return m_usageConsent && usageAvailable(); }
    bool diagnosticsEnabled() const { return m_diagnosticsConsent && diagnosticsAvailable(); }
    void setUsageEnabled(bool enabled);
    void setDiagnosticsEnabled(bool enabled);

    // Applies the stored consents and records the opening; only the first
    // call on an instance does anything.
    void start();

    template <TelemetryEvent E> void record(E event) { send(rawValue(event), std::nullopt); }
    template <TelemetryEvent E, TelemetryDetail D> void record(E event, D detail)
    {
        send(rawValue(event), DetailPair { detailKey(detail), rawValue(detail) });
    }
    // Also hands the failure to crash reporting while crash reports are on.
    template <TelemetryEvent E> void recordFailure(E event) { failure(rawValue(event), std::nullopt); }
    template <TelemetryEvent E, TelemetryDetail D> void recordFailure(E event, D detail)
    {
        failure(rawValue(event), DetailPair { detailKey(detail), rawValue(detail) });
    }
    void feedbackOpened();

Q_SIGNALS:
    void usageEnabledChanged();
    void diagnosticsEnabledChanged();

private:
    using DetailPair = QPair<QString, QString>;

    void send(const QString& name, const std::optional<DetailPair>& detail);
    void failure(const QString& name, const std::optional<DetailPair>& detail);
    std::optional<QString> eventName(const QString& name) const;
    bool validDetail(const DetailPair& detail) const;
    void storeConsent(const QString& key, bool consent);
    QString installationIdentifier();
    void forgetInstallation();

    std::shared_ptr<QSettings> m_defaults;
    TelemetryConfiguration m_configuration;
    std::shared_ptr<AnalyticsTransport> m_transport;
    std::shared_ptr<CrashReporting> m_diagnostics;
    bool m_usageConsent = true;
    bool m_diagnosticsConsent = true;
    Clock m_clock;
    bool m_started = false;
    std::optional<QString> m_openingRecordedForIdentifier;
    qint64 m_lastEventMs = 0;
};

} // namespace DazizivTelemetry
