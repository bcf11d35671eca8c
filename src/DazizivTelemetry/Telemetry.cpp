/*
 * Turns an application's named events into analytics batches and its failures into crash reports,
 * each gated by its consent and by what the configuration makes available. Consents live in
 * settings and are written through at once. The anonymous installation identifier is made on first
 * use and removed when usage is switched off or found off at start. Every event first passes name
 * and detail checks, is preceded by an opening event once per identifier, and is stamped with a
 * strictly increasing time.
 */
#include "DazizivTelemetry/Telemetry.h"

#include "DazizivTelemetry/CrashReporter.h"
#include "DazizivTelemetry/PostHogTransport.h"
#include "DazizivTelemetry/TelemetrySupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace DazizivTelemetry {

const QString Telemetry::usageKey = QStringLiteral("betaUsageConsent");
const QString Telemetry::diagnosticsKey = QStringLiteral("betaDiagnosticsConsent");
const QString Telemetry::identifierKey = QStringLiteral("betaAnonymousInstallation");

namespace {

const QString openingEvent = QStringLiteral("app_opened");

// An absent key counts as consent given.
bool storedConsent(const QSettings& defaults, const QString& key)
{
    return !defaults.contains(key) || defaults.value(key).toBool();
}

} // namespace

Telemetry::Telemetry(TelemetryConfiguration configuration, std::shared_ptr<QSettings> defaults,
    std::shared_ptr<AnalyticsTransport> transport, std::shared_ptr<CrashReporting> diagnostics, Clock clock,
    QObject* parent)
    : QObject(parent)
    , m_defaults(defaults ? std::move(defaults) : std::make_shared<QSettings>())
    , m_configuration(std::move(configuration))
    , m_transport(transport ? std::move(transport) : std::make_shared<PostHogTransport>())
    , m_diagnostics(
          diagnostics ? std::move(diagnostics) : std::make_shared<CrashReporter>(m_configuration.bundleIdentifier))
    , m_usageConsent(storedConsent(*m_defaults, usageKey))
    , m_diagnosticsConsent(storedConsent(*m_defaults, diagnosticsKey))
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

Telemetry::~Telemetry() = default;

void Telemetry::setUsageEnabled(bool enabled)
{
    if (enabled == m_usageConsent)
        return;
    // Consent only sticks when usage is available. A stored true while unavailable can still be
    // switched to false here, which cancels pending sends and drops the identifier.
    const bool previous = std::exchange(m_usageConsent, enabled && usageAvailable());
    storeConsent(usageKey, m_usageConsent);
    if (m_usageConsent) {
        send(openingEvent, std::nullopt);
    } else {
        m_transport->cancel();
        forgetInstallation();
    }
    // Asking for true while unavailable stores false again: no change to tell.
    if (m_usageConsent != previous)
        Q_EMIT usageEnabledChanged();
}

void Telemetry::setDiagnosticsEnabled(bool enabled)
{
    if (enabled == m_diagnosticsConsent)
        return;
    const bool previous = std::exchange(m_diagnosticsConsent, enabled && diagnosticsAvailable());
    storeConsent(diagnosticsKey, m_diagnosticsConsent);
    // Here this reduces to the new consent, since availability was folded in above.
    if (diagnosticsEnabled())
        m_diagnostics->start(m_configuration);
    else
        m_diagnostics->stopAndPurge();
    if (m_diagnosticsConsent != previous)
        Q_EMIT diagnosticsEnabledChanged();
}

void Telemetry::storeConsent(const QString& key, bool consent)
{
    m_defaults->setValue(key, consent);
    // Written through at once: a crash soon after a withdrawal must not
    // switch the feature back on at the next start.
    m_defaults->sync();
}

void Telemetry::start()
{
    if (m_started)
        return;
    m_started = true;
    // A withdrawal stored by an earlier run is enforced again, clearing any identifier still
    // stored.
    if (!usageEnabled()) {
        m_transport->cancel();
        forgetInstallation();
    }
    if (diagnosticsEnabled())
        m_diagnostics->start(m_configuration);
    else
        m_diagnostics->stopAndPurge();
    // Does nothing when usage is off; send() checks that itself.
    send(openingEvent, std::nullopt);
}

void Telemetry::feedbackOpened()
{
    send(QStringLiteral("feedback_opened"), std::nullopt);
}

void Telemetry::failure(const QString& name, const std::optional<DetailPair>& detail)
{
    // The analytics event goes out on its own terms, whether or not crash reports are on.
    send(name, detail);
    if (!diagnosticsEnabled())
        return;
    const std::optional<QString> fullName = eventName(name);
    if (!fullName || (detail && !validDetail(*detail)))
        return;
    // Crash reporting gets the prefixed name: app "notes" and "save_failed" give
    // "notes_save_failed".
    m_diagnostics->captureFailure(*fullName, detail);
}

std::optional<QString> Telemetry::eventName(const QString& name) const
{
    if (!TelemetryConfiguration::validName(name))
        return std::nullopt;
    return m_configuration.app + QLatin1Char('_') + name;
}

bool Telemetry::validDetail(const DetailPair& detail) const
{
    // The key may not shadow a standard property such as "app". The value is 1 to 40 characters of
    // lower-case letters, digits, '_', '.' or '-', starting with a letter or digit.
    return TelemetryConfiguration::validName(detail.first) && !m_configuration.properties().contains(detail.first)
        && matchesWhole(QStringLiteral("[a-z0-9][a-z0-9_.-]{0,39}"), detail.second);
}

QString Telemetry::installationIdentifier()
{
    const QString stored = m_defaults->value(identifierKey).toString();
    // Anything that does not parse as a UUID is replaced by a fresh one, which stays until
    // forgetInstallation().
    if (parseUuidText(stored))
        return stored;
    const QString fresh = uuidText(QUuid::createUuid());
    m_defaults->setValue(identifierKey, fresh);
    return fresh;
}

void Telemetry::forgetInstallation()
{
    m_defaults->remove(identifierKey);
}

void Telemetry::send(const QString& name, const std::optional<DetailPair>& detail)
{
    if (!usageEnabled() || !m_configuration.projectToken)
        return;
    const std::optional<QString> fullName = eventName(name);
    if (!fullName || (detail && !validDetail(*detail)))
        return;
    // The recursive call records the opening under the same identifier and takes the earlier
    // timestamp.
    if (name != openingEvent && !m_openingRecordedForIdentifier)
        send(openingEvent, std::nullopt);

    const QString identifier = installationIdentifier();
    if (name == openingEvent) {
        // The opening goes out once per identifier, so after the identifier is forgotten and made
        // anew it is sent again.
        if (m_openingRecordedForIdentifier == identifier)
            return;
        m_openingRecordedForIdentifier = identifier;
    }

    QJsonObject properties = m_configuration.properties();
    if (detail)
        properties.insert(detail->first, detail->second);

    // Stamps strictly increase, also within one millisecond or when the
    // clock stands still or goes back.
    m_lastEventMs = std::max(m_clock(), m_lastEventMs + 1);
    // From the stamping above: a last stamp of 1000 and a clock reading 1000 give 1001; a clock
    // then reading 900 gives 1002.
    const QString timestamp = QDateTime::fromMSecsSinceEpoch(m_lastEventMs, Qt::UTC).toString(Qt::ISODateWithMs);

    const QJsonObject event {
        { QStringLiteral("event"), *fullName },
        { QStringLiteral("distinct_id"), identifier },
        { QStringLiteral("properties"), properties },
        { QStringLiteral("timestamp"), timestamp },
    };
    // One event per batch, authenticated by the project token.
    const QJsonObject body {
        { QStringLiteral("api_key"), *m_configuration.projectToken },
        { QStringLiteral("batch"), QJsonArray { event } },
    };
    m_transport->send(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace DazizivTelemetry
