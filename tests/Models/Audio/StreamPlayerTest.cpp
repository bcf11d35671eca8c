#include "Models/Audio/MediaModule.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TestMedia.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Zozodadi;

Q_DECLARE_METATYPE(SoundPlayer::Status)

namespace {

// A sine of half the full scale in each of two channels, as TestMedia makes
// it: the level of each 20 ms window.
constexpr double toneLevel = -3.0103 - 6.0206;
constexpr double toneSeconds = 6;

// What the player does, for a wait that runs out.
QString state(const SoundPlayer& player)
{
    return u"status %1, playing %2 at %3"_s.arg(int(player.status())).arg(player.isPlaying()).arg(player.position());
}

// The value of `property` in the first sink input of the sound server that
// shows `mark` (pactl, which comes with the sound server, reads them).
QString sinkInputProperty(const QByteArray& mark, const QByteArray& property)
{
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    pactl.setProcessEnvironment(environment);
    pactl.start(u"pactl"_s, { u"list"_s, u"sink-inputs"_s });
    if (!pactl.waitForFinished(10000))
        return u"(pactl did not answer)"_s;
    const QByteArray listed = pactl.readAllStandardOutput();
    const QByteArray heading = "Sink Input #";
    for (qsizetype at = listed.indexOf(heading); at >= 0;) {
        const qsizetype next = listed.indexOf(heading, at + 1);
        const QByteArray input = listed.mid(at, next < 0 ? -1 : next - at);
        at = next;
        if (!input.contains(mark))
            continue;
        for (QByteArray line : input.split('\n')) {
            line = line.trimmed();
            if (line.startsWith(property + " = "))
                return QString::fromUtf8(line.mid(property.size() + 3));
        }
    }
    return u"(not found in: %1)"_s.arg(QString::fromUtf8(listed));
}

} // namespace

// The media module's sound player, made as the program makes it, on the
// session's sound server (scripts/run-tests.sh starts a PulseAudio null sink
// for it): the sound decoded ahead into the output, played, paused and
// sought as the server plays it, and what it tells heard across the module's
// edge.
class StreamPlayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_tone;

    // A player of the module's.
    static std::unique_ptr<SoundPlayer> modulePlayer()
    {
        std::unique_ptr<SoundPlayer> player = MediaModule::makePlayer();
        if (!player)
            qFatal("the media module could not be loaded");
        return player;
    }

    // A player with the tone open and ready.
    bool openTone(SoundPlayer& player) const
    {
        player.openFile(m_tone);
        if (!QTest::qWaitFor([&] { return player.status() != SoundPlayer::Status::Opening; }, 10000))
            return false;
        return player.status() == SoundPlayer::Status::Ready;
    }

    // Plays until the sound has moved past `seconds`, as the server heard it.
    static bool playPast(SoundPlayer& player, double seconds)
    {
        // A loaded machine may start the sound late; it then plays in real time.
        return player.play()
            && QTest::qWaitFor([&] { return player.isPlaying() && player.position() > seconds; }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!MediaModule::serverAnswers(std::chrono::seconds(5)))
            QFAIL("needs a sound server (scripts/run-tests.sh starts one)");
        // In a folder whose name is not ASCII, like every account's "Produções".
        QVERIFY(QDir(m_folder.path()).mkpath(u"Produções"_s));
        m_tone = m_folder.filePath(u"Produções/tom.m4a"_s);
        QVERIFY(TestMedia::makeAac(m_tone, toneSeconds, 0.5));
    }

    // Opened on the feed's thread: ready with the sound's length, at its
    // start.
    void opensASound()
    {
        const std::unique_ptr<SoundPlayer> owned = modulePlayer();
        SoundPlayer& player = *owned;
        QSignalSpy changed(&player, &SoundPlayer::statusChanged);
        QVERIFY(openTone(player));
        QVERIFY(!changed.isEmpty());
        QVERIFY2(std::abs(player.duration() - toneSeconds) < 0.1, qPrintable(QString::number(player.duration())));
        QCOMPARE(player.position(), 0.0);
        QVERIFY(!player.isPlaying());
    }

    // What the player says of a sound it cannot reach or read. A rate past
    // the decoder's highest is refused where the header is read, before it
    // sizes anything.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("rate");
        QTest::addColumn<SoundPlayer::Status>("status");
        QTest::newRow("missing") << QByteArray() << 0 << SoundPlayer::Status::Failed;
        QTest::newRow("noise") << QByteArray(5000, '\x11') << 0 << SoundPlayer::Status::Invalid;
        QTest::newRow("a rate of a million") << QByteArray() << 1'000'000 << SoundPlayer::Status::Invalid;
    }
    void refusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, rate);
        QFETCH(SoundPlayer::Status, status);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"prod_2.m4a"_s);
        if (rate > 0) {
            QVERIFY(TestMedia::writeWav(path, rate, { TestMedia::sine(rate, 450, 0.5, rate / 10) }));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const std::unique_ptr<SoundPlayer> owned = modulePlayer();
        SoundPlayer& player = *owned;
        player.openFile(path);
        QTRY_COMPARE_WITH_TIMEOUT(player.status(), status, 10000);
        QVERIFY(!player.play());
    }

    // What the player is asked while it plays. Asked to play again, it goes
    // on from its place: its time is not counted again from that moment.
    void whilePlaying_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<double>("from"); // < 0: from where it was
        QTest::newRow("play again") << u"play"_s << -1.0;
        QTest::newRow("pause, then play") << u"pause"_s << -1.0;
        QTest::newRow("seek ahead") << u"seek"_s << 4.0;
        QTest::newRow("seek back") << u"seek"_s << 0.2;
    }
    void whilePlaying()
    {
        QFETCH(QString, asked);
        QFETCH(double, from);
        const std::unique_ptr<SoundPlayer> owned = modulePlayer();
        SoundPlayer& player = *owned;
        QVERIFY(openTone(player));
        QVERIFY2(playPast(player, 0.6), qPrintable(state(player)));
        const double before = player.position();
        if (asked == u"play") {
            QVERIFY(player.play());
        } else if (asked == u"pause") {
            player.pause();
            QVERIFY(!player.isPlaying());
            QVERIFY(player.play());
        } else {
            player.setPosition(from);
        }
        const double at = from < 0 ? before : from;
        const double after = player.position();
        QVERIFY2(after >= at && after < at + 0.3, qPrintable(u"%1 from %2"_s.arg(after).arg(at)));
        QVERIFY(player.isPlaying());
        QTRY_VERIFY2_WITH_TIMEOUT(player.position() > at + 0.3, qPrintable(state(player)), 15000);
    }

    // Played to its end, it stops there; a play then starts it over.
    void playsToTheEnd()
    {
        const std::unique_ptr<SoundPlayer> owned = modulePlayer();
        SoundPlayer& player = *owned;
        QVERIFY(openTone(player));
        player.setPosition(toneSeconds - 0.5);
        QVERIFY(player.play());
        QTRY_VERIFY2_WITH_TIMEOUT(!player.isPlaying(), qPrintable(state(player)), 15000);
        QCOMPARE(player.position(), player.duration());
        QVERIFY2(playPast(player, 0.2), qPrintable(state(player)));
        QVERIFY(player.position() < 3);
    }

    // The desktop's volume control shows the stream as the program's: its
    // name and icon, and the role of what it plays.
    void taggedForTheMixer_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("value");
        QTest::newRow("application") << QByteArray("application.name") << u"\"Zozodadi\""_s;
        QTest::newRow("icon") << QByteArray("application.icon_name") << u"\"studio.daziziv.zozodadi\""_s;
        QTest::newRow("role") << QByteArray("media.role") << u"\"music\""_s;
        QTest::newRow("stream") << QByteArray("media.name") << u"\"Produção\""_s;
    }
    void taggedForTheMixer()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, value);
        const std::unique_ptr<SoundPlayer> owned = modulePlayer();
        SoundPlayer& player = *owned;
        QVERIFY(openTone(player));
        QVERIFY2(playPast(player, 0.1), qPrintable(state(player)));
        const QByteArray process = "application.process.id = \"" + QByteArray::number(QCoreApplication::applicationPid()) + '"';
        QCOMPARE(sinkInputProperty(process, property), value);
    }
};

ZOZODADI_SOUND_TEST_GUILESS_MAIN(StreamPlayerTest)
#include "StreamPlayerTest.moc"
