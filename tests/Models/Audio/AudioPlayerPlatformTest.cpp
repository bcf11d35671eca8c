#include "Models/Audio/AudioPlayer.h"
#include "Models/Audio/MediaPlatformPlayer.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/SelfRun.h"
#include "Testing/TaskRunner.h"
#include "Testing/TestMedia.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Qt::StringLiterals;
using Zozodadi::Testing::runTask;

// The engine over the real platform player, on the audio output of the
// session (scripts/run-tests.sh starts a PulseAudio null sink for it).
class AudioPlayerPlatformTest : public QObject {
    Q_OBJECT

    // Set in the child that runs without any audio output.
    static constexpr char withoutOutput[] = "ZOZODADI_TEST_NO_AUDIO";
    // Set, to its runtime folder, in the child whose sound server starts
    // only after its first play.
    static constexpr char serverLater[] = "ZOZODADI_TEST_SOUND_SERVER_LATER";

private Q_SLOTS:
    void init()
    {
        if (qEnvironmentVariableIsSet(withoutOutput) || qEnvironmentVariableIsSet(serverLater)
            || QTest::currentTestFunction() == QByteArray("refusedWithoutAnOutput")
            || QTest::currentTestFunction() == QByteArray("playsOnceASoundServerStarts"))
            return;
        if (QMediaDevices::audioOutputs().isEmpty())
            QFAIL("needs an audio output (scripts/run-tests.sh starts one)");
    }

    // Without any audio output the platform's backend would crash the
    // process on its first sample: playing is refused with the engine's text.
    void refusedWithoutAnOutput()
    {
        if (!qEnvironmentVariableIsSet(withoutOutput)) {
            const QString failed = SelfRun::alone({ { QString::fromLatin1(withoutOutput), QStringLiteral("1") },
                { QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse") } });
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        QTemporaryDir folder;
        QVERIFY(TestMedia::makeAac(folder.filePath(QStringLiteral("prod_3.m4a")), 2, 0.5));
        AudioPlayer player(folder.path(), MediaPlatformPlayer::factory());
        ProductionDetail detail;
        detail.id = QStringLiteral("prod_3");
        runTask(player.load(detail));
        // The file opens without an output; only playing needs one.
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QVERIFY(!player.isPlaying());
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
            QVERIFY(QFile::setPermissions(
                runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            const QString failed = SelfRun::alone({ { QString::fromLatin1(serverLater), runtime.path() },
                                                      { QStringLiteral("XDG_RUNTIME_DIR"), runtime.path() },
                                                      { QStringLiteral("PULSE_SERVER"),
                                                          QStringLiteral("unix:") + runtime.path() + QStringLiteral("/som") } },
                120'000);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            return;
        }
        const QString socket = qEnvironmentVariable(serverLater) + QStringLiteral("/som");
        QTemporaryDir folder;
        QVERIFY(TestMedia::makeAac(folder.filePath(QStringLiteral("prod_4.m4a")), 3, 0.5));
        // Let go of before the server stops (below): a sound output whose
        // server went away under it can hang Qt's audio as it is deleted.
        std::optional<AudioPlayer> player(std::in_place, folder.path(), MediaPlatformPlayer::factory());
        ProductionDetail detail;
        detail.id = QStringLiteral("prod_4");
        runTask(player->load(detail));
        QVERIFY2(player->ready(), qPrintable(player->error()));
        player->play();
        QVERIFY(!player->isPlaying());
        QCOMPARE(player->error(), QStringLiteral("Não foi possível iniciar a reprodução."));

        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Off the session bus: a sound server there takes a name only one
        // may hold, and a second copy of this test beside it would stop.
        QProcessEnvironment serverEnvironment = QProcessEnvironment::systemEnvironment();
        serverEnvironment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        server.setProcessEnvironment(serverEnvironment);
        server.start(QStringLiteral("pulseaudio"),
            { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--system=false"), QStringLiteral("--load=module-null-sink sink_name=null"),
                QStringLiteral("--load=module-native-protocol-unix socket=") + socket });
        const auto stop = qScopeGuard([&server, &player] {
            player.reset();
            server.terminate();
            if (!server.waitForFinished(10000))
                server.kill();
            server.waitForFinished();
        });
        QVERIFY2(server.waitForStarted(), "pulseaudio (package pulseaudio) could not be started");
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(socket), "the sound server never listened", 30000);
        player->play();
        QTRY_VERIFY2_WITH_TIMEOUT(player->isPlaying() && player->transportTime() > 0.3,
            qPrintable(u"playing %1 at %2: %3"_s.arg(player->isPlaying()).arg(player->transportTime()).arg(player->error())),
            30000);
    }

    // In a folder whose name is not ASCII, like every account's "Produções".
    void playsToTheEnd()
    {
        QTemporaryDir folder;
        const QString directory = folder.filePath(QStringLiteral("Produções"));
        QVERIFY(QDir().mkpath(directory));
        QVERIFY(TestMedia::makeAac(directory + QStringLiteral("/prod_1.m4a"), 2, 0.5));

        AudioPlayer player(directory, MediaPlatformPlayer::factory());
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

    // A file that is no audio is refused by the platform player and removed.
    void refusesNoise()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("prod_2.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, '\x11'));
        file.close();

        AudioPlayer player(folder.path(), MediaPlatformPlayer::factory());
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
