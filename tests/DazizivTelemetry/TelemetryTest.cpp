/*
 * Exercises the Telemetry facade through recording fakes. Each test builds a Fixture whose
 * temporary settings, RecordingTransport and RecordingCrashReporting are handed to a fresh
 * Telemetry. The test then drives start, record, recordFailure, feedbackOpened or the consent
 * setters. Afterwards it inspects the JSON bodies the transport captured, the failures and start
 * and purge counts of the crash-reporting fake, and which keys are left in settings. The TestApp
 * namespace supplies event and detail enums whose rawValue and detailKey overloads give the names
 * the facade validates, some of them malformed on purpose. Tests that need an injected clock or
 * pre-stored values rebuild the Fixture's telemetry after preparing settings.
 */
#include "DazizivTelemetry/Telemetry.h"

#include "Testing/TelemetryTestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace DazizivTelemetry;
using namespace TelemetryTesting;

namespace TestApp {

// Event names for the tests: the first two are valid snake_case names, and each of the rest breaks
// one naming rule that invalidEventNamesAreDropped expects the facade to refuse.
enum class Event {
    questionAsked,
    productionFailed,
    upperCase,
    doubledUnderscore,
    trailingUnderscore,
    leadingDigit,
    empty
};

// Gives the facade the bare name only; the expected wire names show a fixed app prefix added in
// front, so question_asked is sent as the prefixed question_asked event.
QString rawValue(Event event)
{
    switch (event) {
    case Event::questionAsked:
        return QStringLiteral("question_asked");
    case Event::productionFailed:
        return QStringLiteral("production_failed");
    case Event::upperCase:
        return QStringLiteral("questionAsked");
    case Event::doubledUnderscore:
        return QStringLiteral("question__asked");
    case Event::trailingUnderscore:
        return QStringLiteral("question_asked_");
    case Event::leadingDigit:
        return QStringLiteral("1question");
    case Event::empty:
        // A null string, used as the empty-name row that must be dropped like the malformed ones.
        return QString();
    }
    // Not reached for any listed enumerator; it keeps every path of the function returning a
    // value.
    return {};
}

// A single fixed detail: its key format and value podcast appear as a property of the sent event
// and as the failure's key and value pair in crash reports.
enum class Format { podcast };
QString rawValue(Format)
{
    return QStringLiteral("podcast");
}
QString detailKey(Format)
{
    return QStringLiteral("format");
}

// A detail whose key and value a test sets, to try the facade's rules.
QString probeKey;
// Globals rather than members because rawValue and detailKey receive only the enum; each details
// row overwrites both before recording, and they are read at call time.
QString probeValue;
enum class Probe { value };
QString rawValue(Probe)
{
    return probeValue;
}
QString detailKey(Probe)
{
    return probeKey;
}

} // namespace TestApp

using TestApp::Event;

// Lets QTest data columns and QFETCH hold Event and TelemetryConfiguration values.
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(DazizivTelemetry::TelemetryConfiguration)

namespace {

// One isolated setup per test; telemetry is declared last, so it is destroyed before the settings
// and fakes it was given.
struct Fixture {
    TemporarySettings defaults;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    std::shared_ptr<RecordingCrashReporting> diagnostics = std::make_shared<RecordingCrashReporting>();
    // Held by unique_ptr so a test can replace it with a Telemetry built from other settings or a
    // custom clock while keeping the same settings object and fakes.
    std::unique_ptr<Telemetry> telemetry;

    // Defaults to the beta configuration, under which the tests show both consents starting on and
    // events being sent.
    explicit Fixture(TelemetryConfiguration configuration = betaConfiguration())
    {
        telemetry = std::make_unique<Telemetry>(std::move(configuration), defaults.settings, transport, diagnostics);
    }
    QSettings& settings() { return *defaults.settings; }
};

// Parses an event's timestamp with millisecond precision; a missing or malformed field gives an
// invalid QDateTime, which the comparisons below would then reject.
QDateTime stamp(const QJsonObject& event)
{
    return QDateTime::fromString(event.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs);
}

} // namespace

class TelemetryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On a fresh install both consents read as on without being stored. The first start starts
    // crash reporting once, sends one app_opened event, and stores an upper-case UUID that becomes
    // its distinct_id. A second start adds neither a body nor a start.
    void freshInstallationSendsOneOpening()
    {
        Fixture f;
        QVERIFY(f.telemetry->usageEnabled());
        QVERIFY(f.telemetry->diagnosticsEnabled());
        f.telemetry->start();
        QCOMPARE(f.diagnostics->starts, 1);
        QCOMPARE(f.diagnostics->purges, 0);
        QCOMPARE(f.transport->eventNames(), QStringList { QStringLiteral("zozodadi_app_opened") });

        const QString identifier = f.settings().value(Telemetry::identifierKey).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(identifier)
                    .hasMatch());
        QCOMPARE(f.transport->event(0).value(QStringLiteral("distinct_id")).toString(), identifier);
        // Default consent is implied by absence: neither key is written until a switch is changed.
        QVERIFY(!f.settings().contains(Telemetry::usageKey));
        QVERIFY(!f.settings().contains(Telemetry::diagnosticsKey));

        f.telemetry->start();
        QCOMPARE(f.diagnostics->starts, 1);
        QCOMPARE(f.transport->bodies.size(), 1);
    }

    // record alone causes the opening event to be sent first, so the recorded event is body 1.
    // Each body is a one-event batch with the project key, and the event carries the
    // configuration's properties plus the detail.
    void batchBody()
    {
        Fixture f;
        f.telemetry->record(Event::questionAsked, TestApp::Format::podcast);
        QCOMPARE(f.transport->bodies.size(), 2);

        const QJsonObject body = QJsonDocument::fromJson(f.transport->bodies.at(1)).object();
        // QJsonObject keeps keys sorted, so this pins the exact set of top-level keys.
        QCOMPARE(body.keys(), (QStringList { QStringLiteral("api_key"), QStringLiteral("batch") }));
        QCOMPARE(body.value(QStringLiteral("api_key")).toString(), QStringLiteral("phc_test123"));
        QCOMPARE(body.value(QStringLiteral("batch")).toArray().size(), 1);

        const QJsonObject event = f.transport->event(1);
        QCOMPARE(event.keys(),
            (QStringList { QStringLiteral("distinct_id"), QStringLiteral("event"), QStringLiteral("properties"),
                QStringLiteral("timestamp") }));
        QCOMPARE(event.value(QStringLiteral("event")).toString(), QStringLiteral("zozodadi_question_asked"));
        QCOMPARE(event.value(QStringLiteral("distinct_id")).toString(),
            f.settings().value(Telemetry::identifierKey).toString());
        QJsonObject properties = betaConfiguration().properties();
        properties.insert(QStringLiteral("format"), QStringLiteral("podcast"));
        QCOMPARE(event.value(QStringLiteral("properties")).toObject(), properties);
        // UTC with exactly three fraction digits and a trailing Z.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(event.value(QStringLiteral("timestamp")).toString())
                    .hasMatch());
        // Compact JSON: no line breaks or indentation on the wire.
        QVERIFY(!f.transport->bodies.at(1).contains('\n'));
    }

    // A record before start sends app_opened first, under the same identifier and with a stamp at
    // least 1 ms earlier. The later start then adds no body and no second crash-reporting start.
    void recordBeforeStartOpensFirst()
    {
        Fixture f;
        f.telemetry->record(Event::questionAsked);
        QCOMPARE(f.transport->eventNames(),
            (QStringList { QStringLiteral("zozodadi_app_opened"), QStringLiteral("zozodadi_question_asked") }));
        QVERIFY(stamp(f.transport->event(1)) >= stamp(f.transport->event(0)).addMSecs(1));
        QCOMPARE(f.transport->event(0).value(QStringLiteral("distinct_id")),
            f.transport->event(1).value(QStringLiteral("distinct_id")));

        f.telemetry->start();
        QCOMPARE(f.transport->bodies.size(), 2);
        QCOMPARE(f.diagnostics->starts, 1);
    }

    // Forty records plus the implicit opening give 41 bodies; although they are sent in a tight
    // loop, each stamp must be at least 1 ms after the one before.
    void timestampsStrictlyIncrease()
    {
        Fixture f;
        for (int i = 0; i < 40; ++i)
            f.telemetry->record(Event::questionAsked);
        QCOMPARE(f.transport->bodies.size(), 41);
        for (qsizetype i = 1; i < f.transport->bodies.size(); ++i)
            QVERIFY2(stamp(f.transport->event(i)) >= stamp(f.transport->event(i - 1)).addMSecs(1),
                qPrintable(QStringLiteral("event %1").arg(i)));
    }

    // Stamps come from the clock, and from one event to the next they step
    // by exactly one millisecond whenever the clock has not moved on by more:
    // in the same millisecond, standing still or going back.
    void timestampsFollowTheClock_data()
    {
        QTest::addColumn<QList<qint64>>("readings");
        QTest::addColumn<QList<qint64>>("stamps");
        // An arbitrary epoch time in milliseconds; only the differences between readings matter.
        const qint64 t = 1714566896000;
        QTest::newRow("one millisecond") << QList<qint64> { t, t, t } << QList<qint64> { t, t + 1, t + 2 };
        // Readings t-5000 and t-4000 both fall behind the last stamp, so each event gets the
        // previous stamp plus one: t+1, then t+2.
        QTest::newRow("clock goes back") << QList<qint64> { t, t - 5000, t - 4000 }
                                         << QList<qint64> { t, t + 1, t + 2 };
        QTest::newRow("clock moves on") << QList<qint64> { t, t, t + 10 } << QList<qint64> { t, t + 1, t + 10 };
        // The third reading t+1 only equals the previous stamp t+1 rather than passing it, so it
        // is bumped to t+2.
        QTest::newRow("clock a step behind") << QList<qint64> { t, t, t + 1 } << QList<qint64> { t, t + 1, t + 2 };
    }

    // Rebuilds telemetry with a clock that hands out the row's readings in order. The opening and
    // two records consume exactly the three readings, and each stamp must match the row.
    void timestampsFollowTheClock()
    {
        QFETCH(QList<qint64>, readings);
        QFETCH(QList<qint64>, stamps);
        Fixture f;
        // The lambda captures readings by reference and removes each value it returns, so the
        // isEmpty check below proves that every reading was used.
        f.telemetry = std::make_unique<Telemetry>(betaConfiguration(), f.defaults.settings, f.transport, f.diagnostics,
            [&readings] { return readings.takeFirst(); });
        f.telemetry->start();
        f.telemetry->record(Event::questionAsked);
        f.telemetry->record(Event::questionAsked);
        QVERIFY(readings.isEmpty());
        QCOMPARE(f.transport->bodies.size(), stamps.size());
        for (qsizetype i = 0; i < stamps.size(); ++i)
            QCOMPARE(stamp(f.transport->event(i)).toMSecsSinceEpoch(), stamps.at(i));
    }

    // A consent is on disk as soon as it is set: a crash right after a
    // withdrawal must not switch the feature back on at the next start.
    void consentIsWrittenAtOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("usage") << Telemetry::usageKey;
        QTest::newRow("diagnostics") << Telemetry::diagnosticsKey;
    }

    void consentIsWrittenAtOnce()
    {
        QFETCH(QString, key);
        Fixture f;
        if (key == Telemetry::usageKey)
            f.telemetry->setUsageEnabled(false);
        else
            f.telemetry->setDiagnosticsEnabled(false);
        // The file itself, before the event loop ran once (another QSettings
        // of this process would share the unwritten changes).
        QFile disk(f.settings().fileName());
        QVERIFY(disk.open(QIODevice::ReadOnly));
        // Searches the raw file bytes for key=false, so the value must already have been flushed
        // to disk.
        QVERIFY2(disk.readAll().contains(key.toLatin1() + "=false"), qPrintable(key));
    }

    // With usage stored as off, start cancels the transport and deletes the stored identifier, and
    // records send nothing. recordFailure still reaches crash reporting with its name and detail.
    void storedUsageConsentOff()
    {
        Fixture f;
        f.settings().setValue(Telemetry::usageKey, false);
        f.settings().setValue(Telemetry::identifierKey, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        f.telemetry = std::make_unique<Telemetry>(betaConfiguration(), f.defaults.settings, f.transport, f.diagnostics);
        QVERIFY(!f.telemetry->usageEnabled());

        f.telemetry->start();
        QCOMPARE(f.transport->cancels, 1);
        QVERIFY(!f.settings().contains(Telemetry::identifierKey));
        f.telemetry->record(Event::questionAsked);
        f.telemetry->recordFailure(Event::productionFailed, TestApp::Format::podcast);
        QVERIFY(f.transport->bodies.isEmpty());

        // Crash reports do not depend on the analytics consent.
        QCOMPARE(f.diagnostics->failures.size(), 1);
        QCOMPARE(f.diagnostics->failures.at(0).first, QStringLiteral("zozodadi_production_failed"));
        QCOMPARE(f.diagnostics->failures.at(0).second,
            (QPair<QString, QString> { QStringLiteral("format"), QStringLiteral("podcast") }));
    }

    // Each row spoils one condition for sending: the environment is not beta, the project token is
    // absent, or the analytics IP storage flag is false.
    void nothingSentWithoutConfiguration_data()
    {
        QTest::addColumn<TelemetryConfiguration>("configuration");
        TelemetryConfiguration development = betaConfiguration();
        development.environment = QStringLiteral("development");
        TelemetryConfiguration noToken = betaConfiguration();
        noToken.projectToken.reset();
        TelemetryConfiguration ipKept = betaConfiguration();
        ipKept.analyticsIPStorageDisabled = false;
        QTest::newRow("not a beta build") << development;
        QTest::newRow("no project token") << noToken;
        QTest::newRow("analytics may keep IPs") << ipKept;
    }

    // Under any of these configurations nothing is sent, the transport is cancelled once at start,
    // and no identifier is stored, even after a record and feedbackOpened.
    void nothingSentWithoutConfiguration()
    {
        QFETCH(TelemetryConfiguration, configuration);
        Fixture f(configuration);
        f.telemetry->start();
        f.telemetry->record(Event::questionAsked);
        f.telemetry->feedbackOpened();
        QVERIFY(f.transport->bodies.isEmpty());
        QCOMPARE(f.transport->cancels, 1);
        QVERIFY(!f.settings().contains(Telemetry::identifierKey));
    }

    // In a development build both consents read as off. start removes a leftover identifier,
    // cancels the transport, purges crash data and never starts crash reporting. The switches can
    // store off but cannot turn either feature on.
    void unavailableBuildKeepsConsentsOff()
    {
        TelemetryConfiguration development = betaConfiguration();
        development.environment = QStringLiteral("development");
        Fixture f(development);
        f.settings().setValue(Telemetry::identifierKey, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(!f.telemetry->usageEnabled());
        QVERIFY(!f.telemetry->diagnosticsEnabled());

        f.telemetry->start();
        QVERIFY(!f.settings().contains(Telemetry::identifierKey));
        QCOMPARE(f.transport->cancels, 1);
        QCOMPARE(f.diagnostics->purges, 1);
        QCOMPARE(f.diagnostics->starts, 0);

        QSignalSpy changed(f.telemetry.get(), &Telemetry::usageEnabledChanged);
        f.telemetry->setUsageEnabled(true); // equals the absent, so true, stored consent
        QVERIFY(!f.settings().contains(Telemetry::usageKey));
        f.telemetry->setUsageEnabled(false);
        QCOMPARE(f.settings().value(Telemetry::usageKey), QVariant(false));
        f.telemetry->setUsageEnabled(true);
        QCOMPARE(f.settings().value(Telemetry::usageKey).toBool(), false);
        QVERIFY(!f.telemetry->usageEnabled());
        // Only the switch to false emitted a change. Setting true afterwards stored nothing new
        // and left usageEnabled false, so one signal in total.
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.transport->bodies.isEmpty());

        f.telemetry->setDiagnosticsEnabled(false);
        f.telemetry->setDiagnosticsEnabled(true);
        QCOMPARE(f.settings().value(Telemetry::diagnosticsKey).toBool(), false);
        QCOMPARE(f.diagnostics->starts, 0);
    }

    // Opting out cancels sending, removes the identifier and stores false. Opting back in sends a
    // fresh app_opened under a new identifier, which is stored again, and each switch emits one
    // change.
    void optOutAndInGetsNewIdentifier()
    {
        Fixture f;
        f.telemetry->start();
        const QString first = f.settings().value(Telemetry::identifierKey).toString();
        QSignalSpy changed(f.telemetry.get(), &Telemetry::usageEnabledChanged);

        f.telemetry->setUsageEnabled(false);
        QCOMPARE(f.transport->cancels, 1);
        QVERIFY(!f.settings().contains(Telemetry::identifierKey));
        QCOMPARE(f.settings().value(Telemetry::usageKey).toBool(), false);
        f.telemetry->record(Event::questionAsked);
        // Still only the first opening; the record made while usage was off sent nothing.
        QCOMPARE(f.transport->bodies.size(), 1);

        f.telemetry->setUsageEnabled(true);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(f.transport->eventNames(),
            (QStringList { QStringLiteral("zozodadi_app_opened"), QStringLiteral("zozodadi_app_opened") }));
        const QString second = f.transport->event(1).value(QStringLiteral("distinct_id")).toString();
        QVERIFY(second != first);
        QCOMPARE(f.settings().value(Telemetry::identifierKey).toString(), second);
    }

    // Setting the value that is already stored emits nothing. Switching off purges crash data and
    // drops failures. Switching on starts crash reporting and lets failures through.
    void diagnosticsSwitch()
    {
        Fixture f;
        QSignalSpy changed(f.telemetry.get(), &Telemetry::diagnosticsEnabledChanged);
        f.telemetry->setDiagnosticsEnabled(true); // already the stored consent
        QCOMPARE(changed.size(), 0);
        f.telemetry->setDiagnosticsEnabled(false);
        QCOMPARE(f.diagnostics->purges, 1);
        QCOMPARE(f.settings().value(Telemetry::diagnosticsKey).toBool(), false);
        f.telemetry->recordFailure(Event::productionFailed);
        QVERIFY(f.diagnostics->failures.isEmpty());
        f.telemetry->setDiagnosticsEnabled(true);
        QCOMPARE(f.diagnostics->starts, 1);
        QCOMPARE(changed.size(), 2);
        f.telemetry->recordFailure(Event::productionFailed);
        QCOMPARE(f.diagnostics->failures.size(), 1);
        QCOMPARE(f.diagnostics->failures.at(0).first, QStringLiteral("zozodadi_production_failed"));
        // A failure recorded without a detail carries an empty optional key and value pair.
        QVERIFY(!f.diagnostics->failures.at(0).second);
    }

    void invalidEventNamesAreDropped_data()
    {
        QTest::addColumn<Event>("event");
        QTest::newRow("upper case") << Event::upperCase;
        QTest::newRow("doubled underscore") << Event::doubledUnderscore;
        QTest::newRow("trailing underscore") << Event::trailingUnderscore;
        QTest::newRow("leading digit") << Event::leadingDigit;
        QTest::newRow("empty") << Event::empty;
    }

    // A malformed name is refused before anything else happens: neither record nor recordFailure
    // sends the opening event, reports a failure or creates an identifier.
    void invalidEventNamesAreDropped()
    {
        QFETCH(Event, event);
        Fixture f;
        f.telemetry->record(event);
        f.telemetry->recordFailure(event);
        QVERIFY(f.transport->bodies.isEmpty());
        QVERIFY(f.diagnostics->failures.isEmpty());
        QVERIFY(!f.settings().contains(Telemetry::identifierKey));
    }

    // The rows set out the detail rules. Values may use lower-case letters, digits, dots, hyphens
    // and underscores, must not start with a hyphen, underscore or dot, and may hold 1 to 40
    // characters. Keys must be snake_case and must not be app, environment, schema_version or a $
    // name.
    void details_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ordinary") << QStringLiteral("service") << QStringLiteral("hosted") << true;
        QTest::newRow("dots and hyphens") << QStringLiteral("format") << QStringLiteral("v2.0-beta_1") << true;
        // 40 characters is the longest value accepted; the next row's 41 is refused.
        QTest::newRow("40 characters") << QStringLiteral("format") << QString(40, QLatin1Char('a')) << true;
        QTest::newRow("41 characters") << QStringLiteral("format") << QString(41, QLatin1Char('a')) << false;
        QTest::newRow("upper case value") << QStringLiteral("format") << QStringLiteral("Podcast") << false;
        QTest::newRow("leading hyphen") << QStringLiteral("format") << QStringLiteral("-podcast") << false;
        QTest::newRow("leading underscore") << QStringLiteral("format") << QStringLiteral("_podcast") << false;
        QTest::newRow("leading dot") << QStringLiteral("format") << QStringLiteral(".podcast") << false;
        QTest::newRow("empty value") << QStringLiteral("format") << QString() << false;
        QTest::newRow("value with line break") << QStringLiteral("format") << QStringLiteral("podcast\n") << false;
        QTest::newRow("key app") << QStringLiteral("app") << QStringLiteral("other") << false;
        QTest::newRow("key environment") << QStringLiteral("environment") << QStringLiteral("prod") << false;
        QTest::newRow("key schema_version") << QStringLiteral("schema_version") << QStringLiteral("2") << false;
        QTest::newRow("reserved key") << QStringLiteral("$ip") << QStringLiteral("1.2.3.4") << false;
        QTest::newRow("key not snake case") << QStringLiteral("sourceKind") << QStringLiteral("file") << false;
    }

    // recordFailure also sends an analytics event, as the accepted rows show. One refused detail
    // drops the whole failure, from both the transport and crash reporting.
    void details()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        TestApp::probeKey = key;
        TestApp::probeValue = value;
        Fixture f;
        f.telemetry->recordFailure(Event::productionFailed, TestApp::Probe::value);
        if (accepted) {
            QCOMPARE(f.transport->eventNames(),
                (QStringList { QStringLiteral("zozodadi_app_opened"), QStringLiteral("zozodadi_production_failed") }));
            // Event 1 because event 0 is the implicit opening; the detail is merged into the
            // properties under its own key.
            QCOMPARE(f.transport->event(1).value(QStringLiteral("properties")).toObject().value(key).toString(), value);
            QCOMPARE(f.diagnostics->failures.size(), 1);
        } else {
            QVERIFY(f.transport->bodies.isEmpty());
            QVERIFY(f.diagnostics->failures.isEmpty());
        }
    }

    // A stored value that does not parse as a UUID is replaced before sending, and the new
    // identifier is both stored and used as distinct_id.
    void invalidStoredIdentifierIsReplaced()
    {
        Fixture f;
        f.settings().setValue(Telemetry::identifierKey, QStringLiteral("not-a-uuid"));
        f.telemetry->record(Event::questionAsked);
        const QString identifier = f.settings().value(Telemetry::identifierKey).toString();
        QVERIFY(identifier != QStringLiteral("not-a-uuid"));
        QVERIFY(!QUuid::fromString(identifier).isNull());
        QCOMPARE(f.transport->event(1).value(QStringLiteral("distinct_id")).toString(), identifier);
    }

    // feedbackOpened sends its own event after the opening sent by start.
    void feedbackOpened()
    {
        Fixture f;
        f.telemetry->start();
        f.telemetry->feedbackOpened();
        QCOMPARE(f.transport->eventNames(),
            (QStringList { QStringLiteral("zozodadi_app_opened"), QStringLiteral("zozodadi_feedback_opened") }));
    }
};

// No widgets are used here, so a QCoreApplication-based test main is enough.
QTEST_GUILESS_MAIN(TelemetryTest)
#include "TelemetryTest.moc"
