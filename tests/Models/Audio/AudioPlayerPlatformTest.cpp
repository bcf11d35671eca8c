#include "Models/Audio/AudioPlayer.h"
#include "Models/Audio/MediaModule.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/SelfRun.h"
#include "Testing/TaskRunner.h"
#include "Testing/TestMedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Zozodadi;
using namespace Qt::StringLiterals;
using namespace Zozodadi;
using Zozodadi::Testing::runTask;

namespace {

// A tone of `seconds` as the production `id`, loaded into an engine over the
// program's own sound player.
struct ToneOnDeck {
    ToneOnDeck(const QString& id, double seconds)
        : player(folder.path(), MediaModule::playerFactory())
    {
        made = TestMedia::makeAac(folder.filePath(id + QStringLiteral(".m4a")), seconds, 0.5);
        ProductionDetail detail;
        detail.id = id;
        if (made)
            runTask(player.load(detail));
    }

    // What the player does, for a wait that runs out.
    QString state() const
    {
        return u"playing %1 at %2: \"%3\""_s.arg(player.isPlaying()).arg(player.transportTime()).arg(player.error());
    }

    QTemporaryDir folder;
    AudioPlayer player;
    bool made = false;
};

// A sound server of the test's own, its socket at `socket`, off the session
// bus: a sound server there takes a name only one may hold, and a second
// copy of the test beside it would stop.
class OwnSoundServer {
public:
    explicit OwnSoundServer(QString socket)
        : m_socket(std::move(socket))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~OwnSoundServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
        m_server.waitForFinished();
    }

    // Started and listening. A server killed before left its socket behind.
    bool start()
    {
        QDir().mkpath(QFileInfo(m_socket).path());
        QFile::remove(m_socket);
        m_server.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=false"),
                QStringLiteral("--load=module-null-sink sink_name=null"),
                QStringLiteral("--load=module-native-protocol-unix socket=") + m_socket });
        return m_server.waitForStarted() && QTest::qWaitFor([&] { return QFileInfo::exists(m_socket); }, 30000);
    }
    // Gone at once, as a desktop that restarts its audio ends it.
    void kill()
    {
        m_server.kill();
        m_server.waitForFinished();
    }

private:
    QString m_socket;
    QProcess m_server;
};

} // namespace

// The engine over the program's own sound player, on the sound server of
// the session (scripts/run-tests.sh starts a PulseAudio null sink for it).
class AudioPlayerPlatformTest : public QObject {
    Q_OBJECT

    // Set in the child that runs without any audio output.
    static constexpr char withoutOutput[] = "ZOZODADI_TEST_NO_AUDIO";
    // Set, to its runtime folder, in a child whose sound server is its own.
    static constexpr char serverLater[] = "ZOZODADI_TEST_SOUND_SERVER_LATER";

    // Runs the current test function (and row) again in a child whose
    // runtime folder, and whatever sound server it starts there, are its
    // own; `settings` are added to its environment. Empty when it passed.
    static QString inAChildOfItsOwn(const QTemporaryDir& runtime, SelfRun::Settings settings = {})
    {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        settings += { { QString::fromLatin1(serverLater), runtime.path() },
            { QStringLiteral("XDG_RUNTIME_DIR"), runtime.path() } };
        return SelfRun::alone(settings, 120'000);
    }

private Q_SLOTS:
    void init()
    {
        // Those that run in a child of their own need nothing of this run.
        const QByteArray function = QTest::currentTestFunction();
        if (qEnvironmentVariableIsSet(withoutOutput) || qEnvironmentVariableIsSet(serverLater)
            || function == "refusedWithoutAnOutput" || function == "playsOnceASoundServerStarts"
            || function == "theSoundServerGoes" || function == "playsThroughTheServerOfClientConf")
            return;
        if (!MediaModule::serverAnswers(std::chrono::seconds(5)))
            QFAIL("needs a sound server (scripts/run-tests.sh starts one)");
    }

    // Without any sound server, playing is refused with the engine's text.
    void refusedWithoutAnOutput()
    {
        if (!qEnvironmentVariableIsSet(withoutOutput)) {
            const QString failed = SelfRun::alone({ { QString::fromLatin1(withoutOutput), QStringLiteral("1") },
                { QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse") } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        ToneOnDeck deck(QStringLiteral("prod_3"), 2);
        QVERIFY(deck.made);
        AudioPlayer& player = deck.player;
        // The file opens without an output; only playing needs one, and
        // asks for a sound server first.
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
        QCOMPARE(player.error(), QStringLiteral("Não foi possível iniciar a reprodução."));
        // Nothing plays later either (a sample written would take the
        // process down).
        QTest::qWait(500);
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.transportTime(), 0.0);
    }

    // A sound server that starts after the first play was refused: the next
    // play plays, without a restart of the application. In a child whose
    // runtime folder and server address are its own, the server started by
    // the child itself.
    void playsOnceASoundServerStarts()
    {
        if (!qEnvironmentVariableIsSet(serverLater)) {
            QTemporaryDir runtime;
            const QString failed = inAChildOfItsOwn(runtime,
                { { QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime.path() + QStringLiteral("/som") } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        ToneOnDeck deck(QStringLiteral("prod_4"), 3);
        QVERIFY(deck.made);
        AudioPlayer& player = deck.player;
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
        QCOMPARE(player.error(), QStringLiteral("Não foi possível iniciar a reprodução."));

        OwnSoundServer server(qEnvironmentVariable(serverLater) + QStringLiteral("/som"));
        QVERIFY2(server.start(), "pulseaudio (package pulseaudio) could not be started");
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > 0.3, qPrintable(deck.state()), 30000);
        player.stop();
    }

    // The sound server goes away, killed as a desktop that restarts its
    // audio kills it, and comes back at once. While the production plays,
    // the engine stops where the sound stopped and says the sound output was
    // lost; while paused, nothing is said. The player that lost its output
    // is let go of without its teardown (which would wait for ever on the
    // sound library's thread), and nothing waits on the caller's thread, nor
    // does the process go down. The next play plays through the server that
    // answers then, and so after every loss. In a child whose runtime folder
    // and servers are its own.
    void theSoundServerGoes_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("while playing") << true;
        QTest::newRow("while paused") << false;
    }
    void theSoundServerGoes()
    {
        QFETCH(bool, playing);
        if (!qEnvironmentVariableIsSet(serverLater)) {
            QTemporaryDir runtime;
            const QString failed = inAChildOfItsOwn(runtime,
                { { QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + runtime.path() + QStringLiteral("/som") } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        const QString socket = qEnvironmentVariable(serverLater) + QStringLiteral("/som");
        std::optional<OwnSoundServer> server(std::in_place, socket);
        QVERIFY2(server->start(), "pulseaudio (package pulseaudio) could not be started");
        ToneOnDeck deck(QStringLiteral("prod_5"), 20);
        QVERIFY(deck.made);
        AudioPlayer& player = deck.player;
        QVERIFY2(player.ready(), qPrintable(player.error()));
        const auto state = [&deck] { return deck.state(); };
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > 0.5, qPrintable(state()), 30000);
        if (!playing)
            player.pause();
        const double before = player.transportTime();

        server->kill();
        server.emplace(socket);
        QVERIFY2(server->start(), "pulseaudio (package pulseaudio) could not be started again");
        double stoppedAt = before;
        if (playing) {
            QTRY_VERIFY2_WITH_TIMEOUT(!player.isPlaying(), qPrintable(state()), 15000);
            QCOMPARE(player.error(), u"A reprodução parou porque a saída de som foi perdida."_s);
            stoppedAt = player.transportTime();
            QVERIFY2(stoppedAt >= before, qPrintable(state()));
            QCOMPARE(player.time(), stoppedAt);
        } else {
            QTest::qWait(1000);
            QVERIFY(!player.isPlaying());
            QVERIFY2(player.error().isEmpty(), qPrintable(state()));
            QCOMPARE(player.transportTime(), before);
        }

        // The server is back: a play plays again, from where the sound
        // stopped, and the sound moves on, seeks and pauses as before.
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > stoppedAt + 0.5, qPrintable(state()),
            30000);
        player.seek(12);
        QTRY_VERIFY2_WITH_TIMEOUT(player.transportTime() >= 12 && player.transportTime() < 14, qPrintable(state()),
            30000);
        QTRY_VERIFY2_WITH_TIMEOUT(player.transportTime() > 12.5, qPrintable(state()), 30000);
        player.pause();
        const double paused = player.transportTime();
        QTest::qWait(700);
        QVERIFY2(qAbs(player.transportTime() - paused) < 0.05, qPrintable(state()));

        // Gone again under that output, and back again: the same once more.
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > paused + 0.3, qPrintable(state()),
            30000);
        server->kill();
        server.emplace(socket);
        QVERIFY2(server->start(), "pulseaudio (package pulseaudio) could not be started again");
        QTRY_VERIFY2_WITH_TIMEOUT(!player.isPlaying(), qPrintable(state()), 15000);
        QCOMPARE(player.error(), u"A reprodução parou porque a saída de som foi perdida."_s);
        const double secondStop = player.transportTime();
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > secondStop + 0.3,
            qPrintable(state()), 30000);
        // To the end of the sound, which ends the pass as any end does.
        player.seek(19);
        QTRY_VERIFY2_WITH_TIMEOUT(!player.isPlaying(), qPrintable(state()), 30000);
        QVERIFY2(player.transportTime() > 19.5, qPrintable(state()));
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > 0.3 && player.transportTime() < 5,
            qPrintable(state()), 30000);
        // The engine empties without waiting.
        QElapsedTimer stopping;
        stopping.start();
        player.stop();
        QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    }

    // A sound server named only in the sound library's client.conf: no
    // PULSE_SERVER, nothing in the runtime folder. Playback goes through it.
    void playsThroughTheServerOfClientConf()
    {
        if (!qEnvironmentVariableIsSet(serverLater)) {
            QTemporaryDir runtime;
            const QString configuration = runtime.filePath(QStringLiteral("client.conf"));
            QFile file(configuration);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("default-server = unix:" + QFile::encodeName(runtime.filePath(QStringLiteral("outro/som"))) + "\n");
            file.close();
            const QString failed
                = inAChildOfItsOwn(runtime, { { QStringLiteral("PULSE_CLIENTCONFIG"), configuration } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        qunsetenv("PULSE_SERVER");
        OwnSoundServer server(qEnvironmentVariable(serverLater) + QStringLiteral("/outro/som"));
        QVERIFY2(server.start(), "pulseaudio (package pulseaudio) could not be started");
        ToneOnDeck deck(QStringLiteral("prod_6"), 3);
        QVERIFY(deck.made);
        AudioPlayer& player = deck.player;
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > 0.3, qPrintable(deck.state()), 30000);
        player.stop();
    }

    // In a folder whose name is not ASCII, like every account's "Produções".
    void playsToTheEnd()
    {
        QTemporaryDir folder;
        const QString directory = folder.filePath(QStringLiteral("Produções"));
        QVERIFY(QDir().mkpath(directory));
        QVERIFY(TestMedia::makeAac(directory + QStringLiteral("/prod_1.m4a"), 2, 0.5));

        AudioPlayer player(directory, MediaModule::playerFactory());
        ProductionDetail detail;
        detail.id = QStringLiteral("prod_1");
        detail.format = QStringLiteral("podcast");
        detail.duration = 7;
        runTask(player.load(detail));
        QVERIFY2(player.ready(), qPrintable(player.error()));
        QVERIFY2(std::abs(player.duration() - 2) < 0.1, qPrintable(QString::number(player.duration())));

        // What the engine says, for a wait that runs out. The waits are
        // long: a loaded machine may be slow to start the sound, and a wait
        // ends as soon as its condition holds.
        const auto state = [&] {
            return QStringLiteral("playing %1, time %2, transport %3, error \"%4\"")
                .arg(player.isPlaying())
                .arg(player.time())
                .arg(player.transportTime())
                .arg(player.error());
        };
        player.play();
        QVERIFY(player.isPlaying());
        QTRY_VERIFY2_WITH_TIMEOUT(player.time() > 0.3, qPrintable(state()), 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(player.meter()->needle() > 0, qPrintable(state()), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(!player.isPlaying(), qPrintable(state()), 20000);
        QCOMPARE(player.time(), player.duration());
        QCOMPARE(player.meter()->needle(), 0.0);

        // Played again from the start, and on to the end once more.
        player.toggle();
        QVERIFY(player.isPlaying());
        QVERIFY(player.transportTime() < 0.5);
        QTRY_VERIFY2_WITH_TIMEOUT(player.isPlaying() && player.transportTime() > 0.2, qPrintable(state()), 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(!player.isPlaying(), qPrintable(state()), 20000);
        QCOMPARE(player.time(), player.duration());
        QVERIFY(player.error().isEmpty());
        player.stop();
        QVERIFY(!player.production());
    }

    // A file that is no audio is refused by the sound player and removed.
    void refusesNoise()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prod_2.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, '\x11'));
        file.close();

        AudioPlayer player(folder.path(), MediaModule::playerFactory());
        ProductionDetail detail;
        detail.id = QStringLiteral("prod_2");
        runTask(player.load(detail));
        QVERIFY(!player.ready());
        QCOMPARE(player.error(), QStringLiteral("O arquivo de áudio desta produção não pôde ser lido."));
        QVERIFY(!QFile::exists(path));
    }
};

ZOZODADI_SOUND_TEST_GUILESS_MAIN(AudioPlayerPlatformTest)
#include "AudioPlayerPlatformTest.moc"
