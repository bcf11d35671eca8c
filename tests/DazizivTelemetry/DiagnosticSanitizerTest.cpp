/*
 * Tests DiagnosticSanitizer::sanitize, which takes an event and a configuration and returns either
 * a rewritten event or nothing. Helpers build events whose fields hold home-folder paths, source
 * lines, variables, host names and other identifying values. Data-driven cases fix which events
 * are kept: fatal events, unhandled exceptions, and error events named by an own snake-case
 * message with at most one clean tag. Other cases check that a kept event leaves with the standard
 * tags, the configuration's environment and a vetted release. They also check that identifying
 * fields are cleared, both in the struct and in the JSON it serializes to.
 */
#include "DazizivTelemetry/DiagnosticSanitizer.h"

#include "Testing/TelemetryTestSupport.h"

#include <QTest>

using namespace DazizivTelemetry;
using Level = CrashReportEvent::Level;
using Tags = QMap<QString, QString>;

// Registers the event and optional string types so they can be test-data columns read with QFETCH.
Q_DECLARE_METATYPE(DazizivTelemetry::CrashReportEvent)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Version and build differ from any release a test event carries, so the
// configuration's own release is recognisable.
TelemetryConfiguration configuration()
{
    TelemetryConfiguration c = TelemetryTesting::betaConfiguration();
    c.version = QStringLiteral("2.5.0");
    c.build = QStringLiteral("400");
    return c;
}

// A fixed event id and the current time make each event otherwise well formed, so only level,
// message and tags decide the outcome.
CrashReportEvent makeEvent(
    Level level, std::optional<QString> message = std::nullopt, std::optional<Tags> tags = std::nullopt)
{
    CrashReportEvent e;
    e.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    e.timestamp = QDateTime::currentDateTimeUtc();
    e.level = level;
    e.message = std::move(message);
    e.tags = std::move(tags);
    return e;
}

// Value and module hold a path and a library name; exceptionTypes checks that value becomes
// native_crash and module is dropped.
CrashReportEvent withException(CrashReportEvent e, std::optional<CrashReportMechanism> mechanism,
    std::optional<QString> type = QStringLiteral("SIGSEGV"))
{
    CrashReportException exception;
    exception.type = std::move(type);
    exception.value = QStringLiteral("Segmentation fault at /home/ana/secret.txt");
    exception.module = QStringLiteral("libsecret");
    exception.mechanism = std::move(mechanism);
    e.exceptions = QList<CrashReportException> { exception };
    return e;
}

// Description, data and help link all hold something to strip; only type and handled may survive.
CrashReportMechanism mechanism(std::optional<bool> handled)
{
    CrashReportMechanism m;
    m.type = QStringLiteral("signal");
    m.handled = handled;
    m.description = QStringLiteral("read of /home/ana");
    m.data = QJsonObject { { QStringLiteral("path"), QStringLiteral("/home/ana") } };
    m.helpLink = QStringLiteral("https://example.com/help");
    return m;
}

// Two identical frames with every field set, so verifyClean proves each frame is cleaned, not only
// the first.
CrashReportStackTrace dirtyStackTrace()
{
    CrashReportFrame frame;
    frame.function = QStringLiteral("render");
    frame.instructionAddress = QStringLiteral("0x1000");
    frame.fileName = QStringLiteral("/home/ana/src/render.cpp");
    frame.package = QStringLiteral("/home/ana/lib/librender.so");
    frame.module = QStringLiteral("render");
    frame.contextLine = QStringLiteral("password = read();");
    frame.linesBefore = QStringList { QStringLiteral("a") };
    frame.linesAfter = QStringList { QStringLiteral("b") };
    frame.variables = QJsonObject { { QStringLiteral("password"), QStringLiteral("hunter2") } };
    return CrashReportStackTrace { { frame, frame } };
}

// Only function and instruction address may remain in any frame.
void verifyClean(const std::optional<CrashReportStackTrace>& stackTrace)
{
    QVERIFY(stackTrace);
    for (const CrashReportFrame& frame : stackTrace->frames) {
        QCOMPARE(frame.function, QStringLiteral("render"));
        QCOMPARE(frame.instructionAddress, QStringLiteral("0x1000"));
        QVERIFY(!frame.fileName && !frame.package && !frame.module && !frame.contextLine);
        QVERIFY(!frame.linesBefore && !frame.linesAfter && !frame.variables);
    }
}

// The tags sanitize always adds; platform, OS version and architecture come from the
// configuration's own methods rather than fixed text.
Tags standardTags()
{
    const TelemetryConfiguration c = configuration();
    return Tags {
        { QStringLiteral("platform"), c.platform() },
        { QStringLiteral("surface"), QStringLiteral("native") },
        { QStringLiteral("schema_version"), QStringLiteral("1") },
        { QStringLiteral("app"), QStringLiteral("zozodadi") },
        { QStringLiteral("os_version"), c.osVersion() },
        { QStringLiteral("architecture"), c.architecture() },
    };
}

} // namespace

class DiagnosticSanitizerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keptAndDropped_data()
    {
        QTest::addColumn<CrashReportEvent>("input");
        QTest::addColumn<bool>("kept");
        const QString own = QStringLiteral("zozodadi_production_failed");
        const Tags podcast { { QStringLiteral("format"), QStringLiteral("podcast") } };
        const Tags two { { QStringLiteral("format"), QStringLiteral("podcast") },
            { QStringLiteral("service"), QStringLiteral("local") } };

        // An own failure may carry one tag but not two, whereas a fatal event with two tags is
        // kept because its tags are replaced anyway.
        QTest::newRow("own failure") << makeEvent(Level::Error, own) << true;
        QTest::newRow("own failure with a tag") << makeEvent(Level::Error, own, podcast) << true;
        QTest::newRow("own failure with two tags") << makeEvent(Level::Error, own, two) << false;
        QTest::newRow("crash with two tags") << makeEvent(Level::Fatal, own, two) << true;
        // Tag values must be short lowercase snake case: 41 characters, an upper-case letter or a
        // leading underscore is rejected, and the key must follow the same form.
        QTest::newRow("tag value of 41 characters")
            << makeEvent(Level::Error, own, Tags { { QStringLiteral("format"), QString(41, QLatin1Char('a')) } })
            << false;
        QTest::newRow("tag value upper case")
            << makeEvent(Level::Error, own, Tags { { QStringLiteral("format"), QStringLiteral("Podcast") } }) << false;
        QTest::newRow("tag value leading underscore")
            << makeEvent(Level::Error, own, Tags { { QStringLiteral("format"), QStringLiteral("_podcast") } }) << false;
        QTest::newRow("tag key not snake case")
            << makeEvent(Level::Error, own, Tags { { QStringLiteral("Format"), QStringLiteral("podcast") } }) << false;
        // The message must be the zozodadi_ prefix followed by at least one lowercase snake-case
        // word.
        QTest::newRow("upper case after prefix")
            << makeEvent(Level::Error, QStringLiteral("zozodadi_Production")) << false;
        QTest::newRow("prefix alone") << makeEvent(Level::Error, QStringLiteral("zozodadi_")) << false;
        QTest::newRow("other application")
            << makeEvent(Level::Error, QStringLiteral("other_production_failed")) << false;
        QTest::newRow("no message") << makeEvent(Level::Error) << false;
        QTest::newRow("free text warning")
            << makeEvent(Level::Warning, QStringLiteral("user ana@example.com")) << false;
        // A fatal event is kept even with free text, since its message is removed later.
        QTest::newRow("fatal without exceptions") << makeEvent(Level::Fatal, QStringLiteral("Something broke")) << true;
        // A non-fatal event with an exception is kept only when its mechanism says handled is
        // explicitly false; true, absent flag and absent mechanism are all dropped.
        QTest::newRow("unhandled exception")
            << withException(makeEvent(Level::Error, QStringLiteral("Boom")), mechanism(false)) << true;
        QTest::newRow("handled exception")
            << withException(makeEvent(Level::Error, QStringLiteral("Boom")), mechanism(true)) << false;
        QTest::newRow("handled flag absent")
            << withException(makeEvent(Level::Error, QStringLiteral("Boom")), mechanism(std::nullopt)) << false;
        QTest::newRow("exception without mechanism")
            << withException(makeEvent(Level::Error, QStringLiteral("Boom")), std::nullopt) << false;
    }

    void keptAndDropped()
    {
        QFETCH(CrashReportEvent, input);
        QFETCH(bool, kept);
        QCOMPARE(DiagnosticSanitizer::sanitize(input, configuration()).has_value(), kept);
    }

    void ownFailureLeavesNamedAndTagged()
    {
        const auto plain = DiagnosticSanitizer::sanitize(
            makeEvent(Level::Error, QStringLiteral("zozodadi_production_failed")), configuration());
        QVERIFY(plain);
        QCOMPARE(plain->message, QStringLiteral("zozodadi_production_failed"));
        // An event without tags still gets the six standard tags, and its fingerprint is just the
        // message.
        QCOMPARE(plain->tags, standardTags());
        QCOMPARE(plain->fingerprint, QStringList { QStringLiteral("zozodadi_production_failed") });
        // An own failure carries the configuration's release, with the build as distribution.
        QCOMPARE(plain->release, QStringLiteral("studio.daziziv.zozodadi@2.5.0+400"));
        QCOMPARE(plain->distribution, QStringLiteral("400"));

        const auto tagged
            = DiagnosticSanitizer::sanitize(makeEvent(Level::Error, QStringLiteral("zozodadi_production_failed"),
                                                Tags { { QStringLiteral("format"), QStringLiteral("podcast") } }),
                configuration());
        QVERIFY(tagged);
        Tags expected = standardTags();
        expected.insert(QStringLiteral("format"), QStringLiteral("podcast"));
        // The one caller tag is added next to the standard tags and appended to the fingerprint
        // after the message.
        QCOMPARE(tagged->tags, expected);
        QCOMPARE(tagged->fingerprint,
            (QStringList { QStringLiteral("zozodadi_production_failed"), QStringLiteral("podcast") }));
    }

    void ownTagReplacesStandardTag()
    {
        const auto result
            = DiagnosticSanitizer::sanitize(makeEvent(Level::Error, QStringLiteral("zozodadi_production_failed"),
                                                Tags { { QStringLiteral("surface"), QStringLiteral("web") } }),
                configuration());
        QVERIFY(result);
        // A caller tag with a standard key overrides the standard value, so the count stays at
        // six.
        QCOMPARE(result->tags->size(), 6);
        QCOMPARE(result->tags->value(QStringLiteral("surface")), QStringLiteral("web"));
    }

    void crashLeavesWithoutMessageOrFingerprint()
    {
        CrashReportEvent input = makeEvent(Level::Fatal, QStringLiteral("Crashed reading /home/ana/notes.txt"),
            Tags { { QStringLiteral("user"), QStringLiteral("ana") } });
        input.fingerprint = QStringList { QStringLiteral("custom") };
        const auto result = DiagnosticSanitizer::sanitize(input, configuration());
        QVERIFY(result);
        // A crash loses its message, its custom fingerprint and the caller's tags, leaving only
        // the standard ones.
        QVERIFY(!result->message);
        QVERIFY(!result->fingerprint);
        QCOMPARE(result->tags, standardTags());
    }

    void release_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::addColumn<std::optional<QString>>("release");
        QTest::addColumn<QString>("expectedRelease");
        QTest::addColumn<QString>("expectedDistribution");
        const QString ours = QStringLiteral("studio.daziziv.zozodadi@2.5.0+400");
        // A crash keeps an own-bundle release from an earlier build, and the distribution is the
        // part after +.
        QTest::newRow("crash of an earlier build")
            << true << std::optional<QString>(QStringLiteral("studio.daziziv.zozodadi@2.4.1+301"))
            << QStringLiteral("studio.daziziv.zozodadi@2.4.1+301") << QStringLiteral("301");
        // A dotted build stays whole, so the distribution is 301.2.
        QTest::newRow("dotted build") << true
                                      << std::optional<QString>(QStringLiteral("studio.daziziv.zozodadi@2.4.1+301.2"))
                                      << QStringLiteral("studio.daziziv.zozodadi@2.4.1+301.2")
                                      << QStringLiteral("301.2");
        // A version with only two parts is not accepted, and the configuration's release and build
        // replace it.
        QTest::newRow("two-part version")
            << true << std::optional<QString>(QStringLiteral("studio.daziziv.zozodadi@2.4+301")) << ours
            << QStringLiteral("400");
        QTest::newRow("other bundle") << true << std::optional<QString>(QStringLiteral("studio.other.app@2.4.1+301"))
                                      << ours << QStringLiteral("400");
        // The dots in the identifier must match literally, so a look-alike identifier falls back
        // too.
        QTest::newRow("dot of the identifier taken literally")
            << true << std::optional<QString>(QStringLiteral("studioXdaziziv.zozodadi@2.4.1+301")) << ours
            << QStringLiteral("400");
        QTest::newRow("missing") << true << std::optional<QString>() << ours << QStringLiteral("400");
        // A non-crash event is always given the configuration's release, even when it carries an
        // own one.
        QTest::newRow("own failure never keeps its release")
            << false << std::optional<QString>(QStringLiteral("studio.daziziv.zozodadi@2.4.1+301")) << ours
            << QStringLiteral("400");
    }

    void release()
    {
        QFETCH(bool, crash);
        QFETCH(std::optional<QString>, release);
        QFETCH(QString, expectedRelease);
        QFETCH(QString, expectedDistribution);
        CrashReportEvent input
            = crash ? makeEvent(Level::Fatal) : makeEvent(Level::Error, QStringLiteral("zozodadi_failed"));
        input.release = release;
        const auto result = DiagnosticSanitizer::sanitize(input, configuration());
        QVERIFY(result);
        QCOMPARE(result->release, expectedRelease);
        QCOMPARE(result->distribution, expectedDistribution);
        // The environment always comes from the configuration, whatever the input carried.
        QCOMPARE(result->environment, QStringLiteral("beta"));
    }

    void exceptionTypes_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("expected");
        // Exactly these types pass through unchanged; SIGTRAP, language exceptions and a missing
        // type all become native_crash.
        for (const char* kept : { "EXC_BAD_ACCESS", "EXC_BAD_INSTRUCTION", "EXC_BREAKPOINT", "EXC_CRASH", "SIGABRT",
                 "SIGSEGV", "SIGBUS", "SIGILL" })
            QTest::newRow(kept) << std::optional<QString>(QString::fromLatin1(kept)) << QString::fromLatin1(kept);
        QTest::newRow("SIGTRAP") << std::optional<QString>(QStringLiteral("SIGTRAP")) << QStringLiteral("native_crash");
        QTest::newRow("language exception")
            << std::optional<QString>(QStringLiteral("std::runtime_error")) << QStringLiteral("native_crash");
        QTest::newRow("no type") << std::optional<QString>() << QStringLiteral("native_crash");
    }

    void exceptionTypes()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, expected);
        const auto result = DiagnosticSanitizer::sanitize(
            withException(makeEvent(Level::Fatal), mechanism(false), type), configuration());
        QVERIFY(result);
        const CrashReportException& exception = result->exceptions->at(0);
        QCOMPARE(exception.type, expected);
        // Whatever the type, the value becomes native_crash, the module is dropped, and the
        // mechanism keeps only type and handled.
        QCOMPARE(exception.value, QStringLiteral("native_crash"));
        QVERIFY(!exception.module);
        QCOMPARE(exception.mechanism->type, QStringLiteral("signal"));
        QCOMPARE(exception.mechanism->handled, std::optional<bool>(false));
        QVERIFY(!exception.mechanism->description && !exception.mechanism->data && !exception.mechanism->helpLink);
    }

    void identifyingFieldsAreCleared()
    {
        CrashReportEvent input = withException(makeEvent(Level::Fatal), mechanism(false));
        input.exceptions->first().stackTrace = dirtyStackTrace();
        input.stackTrace = dirtyStackTrace();
        // Thread names are dropped; a thread without a stack stays without one rather than gaining
        // an empty one.
        input.threads = QList<CrashReportThread> { { QStringLiteral("ana's worker"), true, dirtyStackTrace() },
            { QStringLiteral("main"), false, std::nullopt } };
        // A code file is cut to its last path component, and a missing code file stays missing;
        // addresses are kept.
        input.debugImages = QList<CrashReportDebugImage> {
            { QStringLiteral("/home/ana/apps/Zozodadi.app/bin/zozodadi"), QStringLiteral("0x5000"), 4096 },
            { std::nullopt, QStringLiteral("0x9000"), 1024 },
        };
        input.user = QJsonObject { { QStringLiteral("id"), QStringLiteral("ana") } };
        input.request = QJsonObject { { QStringLiteral("url"), QStringLiteral("https://x") } };
        input.extra = QJsonObject { { QStringLiteral("notebook"), QStringLiteral("Diário") } };
        input.breadcrumbs = QJsonArray { QJsonObject { { QStringLiteral("message"), QStringLiteral("opened") } } };
        input.serverName = QStringLiteral("ana-laptop");
        input.transaction = QStringLiteral("save");
        input.modules = Tags { { QStringLiteral("libfoo"), QStringLiteral("1.0") } };
        input.error = QJsonObject { { QStringLiteral("domain"), QStringLiteral("x") } };
        input.logger = QStringLiteral("app");
        input.type = QStringLiteral("event");
        // The device context is removed entirely, leaving an empty map rather than a cleaned
        // entry.
        input.context = QMap<QString, QJsonObject> { { QStringLiteral("device"),
            QJsonObject { { QStringLiteral("name"), QStringLiteral("ana") } } } };
        // An input environment is overwritten with the configuration's beta.
        input.environment = QStringLiteral("production");

        const auto result = DiagnosticSanitizer::sanitize(input, configuration());
        QVERIFY(result);
        verifyClean(result->stackTrace);
        verifyClean(result->exceptions->at(0).stackTrace);
        verifyClean(result->threads->at(0).stackTrace);
        QVERIFY(!result->threads->at(0).name && !result->threads->at(1).name);
        QVERIFY(!result->threads->at(1).stackTrace);
        QCOMPARE(result->debugImages->at(0).codeFile, QStringLiteral("zozodadi"));
        QCOMPARE(result->debugImages->at(0).imageAddress, QStringLiteral("0x5000"));
        QVERIFY(!result->debugImages->at(1).codeFile);
        QVERIFY(!result->user && !result->request && !result->extra && !result->breadcrumbs);
        QVERIFY(!result->serverName && !result->transaction && !result->modules && !result->error);
        QVERIFY(!result->logger && !result->type);
        QCOMPARE(result->context, (QMap<QString, QJsonObject>()));
        QCOMPARE(result->environment, QStringLiteral("beta"));

        // What the JSON carries on the wire agrees.
        const QByteArray json = QJsonDocument(result->toJson()).toJson();
        // The serialized bytes must contain none of the planted values, including a non-ASCII one
        // written as UTF-8 bytes.
        for (const char* secret : { "/home/", "hunter2", "ana-laptop", "Di\xc3\xa1rio", "password" })
            QVERIFY2(!json.contains(secret), secret);
    }
};

// Runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(DiagnosticSanitizerTest)
#include "DiagnosticSanitizerTest.moc"
