/*
 * Pins the application's telemetry vocabulary: the raw name of each ZozodadiEvent and their order,
 * the detail key and values of each detail type, how a service address picks hosted or local, and
 * how a format id becomes a ZozodadiFormat. Names are read back case by case, and anything unknown
 * reads as none or as other. The last test records every event and detail through a
 * DazizivTelemetry facade over a RecordingTransport and reads the sent bodies back, so the names
 * must also get past the facade's own checks.
 */
#include "Models/ZozodadiEvent.h"

#include "DazizivTelemetry/Telemetry.h"
#include "Desktop/Formats.h"
#include "Testing/TelemetryTestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;
using namespace TelemetryTesting;

class ZozodadiEventTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The names, their order and their reading back.
    void eventsInOrder()
    {
        // Each raw name must read back as its own case, so no two cases share a name.
        QStringList names;
        for (const ZozodadiEvent event : allCases<ZozodadiEvent>()) {
            names << rawValue(event);
            QCOMPARE(fromRawValue<ZozodadiEvent>(rawValue(event)), event);
        }
        // The whole list is compared, so the order of allCases is pinned as well as the names.
        QCOMPARE(names,
            QStringList({ u"service_connected"_s, u"service_connection_failed"_s, u"notebook_created"_s,
                u"source_added"_s, u"source_add_failed"_s, u"question_asked"_s, u"question_failed"_s,
                u"production_started"_s, u"production_completed"_s, u"production_failed"_s, u"notebook_saved"_s }));
    }

    // Reading a name is exact: no prefix is stripped, no letter case folded, and the facade's own
    // app_opened is not one of these events.
    void unknownEventNamesReadAsNone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the facade's own opening") << "app_opened";
        QTest::newRow("with the application prefix") << "zozodadi_question_asked";
        QTest::newRow("other letter case") << "Question_Asked";
        QTest::newRow("empty") << "";
    }
    void unknownEventNamesReadAsNone()
    {
        QFETCH(QString, name);
        QCOMPARE(fromRawValue<ZozodadiEvent>(name), std::nullopt);
    }

    void detailKeysAndValues()
    {
        // The raw values of all cases of one detail type, in their order.
        const auto values = [](const auto& cases) {
            QStringList result;
            for (const auto value : cases)
                result << rawValue(value);
            return result;
        };
        // The key depends only on the detail's type, so any case of it gives the same key.
        QCOMPARE(detailKey(ZozodadiServiceMode::hosted), QStringLiteral("service"));
        QCOMPARE(values(allCases<ZozodadiServiceMode>()), QStringList({ u"hosted"_s, u"local"_s }));
        QCOMPARE(detailKey(ZozodadiSourceKind::url), QStringLiteral("source_kind"));
        QCOMPARE(values(allCases<ZozodadiSourceKind>()), QStringList({ u"file"_s, u"url"_s }));
        QCOMPARE(detailKey(ZozodadiFormat::other), QStringLiteral("format"));
        QCOMPARE(values(allCases<ZozodadiFormat>()),
            QStringList({ u"podcast"_s, u"palestra"_s, u"monologo"_s, u"aula"_s, u"reflexao"_s, u"discurso"_s,
                u"sermao"_s, u"radedavu"_s, u"other"_s }));
    }

    // Only the default address's host counts as hosted. A parent domain, a host that merely begins
    // alike, an address with no host, or text that is no address all count as local.
    void serviceMode_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<ZozodadiServiceMode>("mode");
        QTest::newRow("default address") << defaultServiceURL() << ZozodadiServiceMode::hosted;
        QTest::newRow("scheme, port and path play no part")
            << "http://api.daziziv.studio:8443/outra?x=1" << ZozodadiServiceMode::hosted;
        QTest::newRow("own machine") << "http://127.0.0.1:8000/zozodadi-api" << ZozodadiServiceMode::local;
        QTest::newRow("parent domain") << "https://daziziv.studio/zozodadi-api" << ZozodadiServiceMode::local;
        QTest::newRow("host that only begins alike")
            << "https://api.daziziv.studio.example.net/zozodadi-api" << ZozodadiServiceMode::local;
        QTest::newRow("not an address") << "isto não é endereço" << ZozodadiServiceMode::local;
        QTest::newRow("no host") << "file:///srv/zozodadi" << ZozodadiServiceMode::local;
        QTest::newRow("empty") << "" << ZozodadiServiceMode::local;
    }
    void serviceMode()
    {
        QFETCH(QString, address);
        QFETCH(ZozodadiServiceMode, mode);
        QCOMPARE(serviceModeFor(address), mode);
    }

    void defaultAddress() { QCOMPARE(defaultServiceURL(), QStringLiteral("https://api.daziziv.studio/zozodadi-api")); }

    // Each FormatKind id maps to the ZozodadiFormat with the same underlying value, so the two
    // enums must keep one numbering. Ids match exactly, and any other id falls to other.
    void formats_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<ZozodadiFormat>("format");
        for (const FormatKind kind : FormatKind::allCases())
            QTest::newRow(qPrintable(kind.rawValue())) << kind.rawValue() << ZozodadiFormat(kind.value());
        QTest::newRow("other itself") << "other" << ZozodadiFormat::other;
        QTest::newRow("empty") << "" << ZozodadiFormat::other;
        QTest::newRow("other letter case") << "Podcast" << ZozodadiFormat::other;
        QTest::newRow("unknown format") << "video" << ZozodadiFormat::other;
    }
    void formats()
    {
        QFETCH(QString, id);
        QFETCH(ZozodadiFormat, format);
        QCOMPARE(formatFor(id), format);
        // Only a known format must give back its id; other stands for many ids, the empty one
        // included.
        if (format != ZozodadiFormat::other)
            QCOMPARE(rawValue(formatFor(id)), id);
    }

    // Every name and value passes the facade's own checks and leaves with the
    // application's prefix and its detail.
    void theFacadeSendsEveryEvent()
    {
        TemporarySettings settings;
        // The transport keeps each body the facade sends, to be read back below.
        const auto transport = std::make_shared<RecordingTransport>();
        DazizivTelemetry::Telemetry telemetry(
            betaConfiguration(), settings.settings, transport, std::make_shared<RecordingCrashReporting>());

        // Bare events first, then each detail value on one event, in allCases order; the expected
        // list is built in the same order.
        for (const ZozodadiEvent event : allCases<ZozodadiEvent>())
            telemetry.record(event);
        for (const ZozodadiServiceMode mode : allCases<ZozodadiServiceMode>())
            telemetry.record(ZozodadiEvent::serviceConnected, mode);
        for (const ZozodadiSourceKind kind : allCases<ZozodadiSourceKind>())
            telemetry.record(ZozodadiEvent::sourceAdded, kind);
        for (const ZozodadiFormat format : allCases<ZozodadiFormat>())
            telemetry.record(ZozodadiEvent::productionStarted, format);

        QStringList sent;
        for (qsizetype i = 0; i < transport->bodies.size(); ++i) {
            const QJsonObject event = transport->event(i);
            const QJsonObject properties = event.value(QStringLiteral("properties")).toObject();
            QString line = event.value(QStringLiteral("event")).toString();
            // Only the three detail keys are appended, in this order, so other properties the
            // facade adds play no part.
            for (const QString& key :
                { QStringLiteral("service"), QStringLiteral("source_kind"), QStringLiteral("format") }) {
                if (properties.contains(key))
                    line += QLatin1Char(' ') + key + QLatin1Char('=') + properties.value(key).toString();
            }
            sent << line;
        }
        // The facade sends its own opening event before any of ours, with the same prefix.
        QStringList expected { QStringLiteral("zozodadi_app_opened") };
        for (const ZozodadiEvent event : allCases<ZozodadiEvent>())
            expected << QStringLiteral("zozodadi_") + rawValue(event);
        expected << u"zozodadi_service_connected service=hosted"_s << u"zozodadi_service_connected service=local"_s
                 << u"zozodadi_source_added source_kind=file"_s << u"zozodadi_source_added source_kind=url"_s;
        for (const ZozodadiFormat format : allCases<ZozodadiFormat>())
            expected << QStringLiteral("zozodadi_production_started format=") + rawValue(format);
        // Comparing whole lists means no event may be dropped, added or reordered by the facade.
        QCOMPARE(sent, expected);
    }
};

QTEST_GUILESS_MAIN(ZozodadiEventTest)
#include "ZozodadiEventTest.moc"
