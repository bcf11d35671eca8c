#include "Models/Audio/AudioMeter.h"
#include "Models/Audio/AudioPlayer.h"
#include "Models/Audio/MediaModule.h"

#include "Testing/FakeSoundPlayer.h"
#include "Testing/TaskRunner.h"
#include "Testing/TestMedia.h"

#include <QDir>
#include <cmath>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Zozodadi;
using Zozodadi::Testing::runTask;

namespace {

constexpr int rate = 44100;

// An engine over a scripted player, loaded with `samples` as its production's
// file: the player plays nothing, the envelope is the file's.
struct Loaded {
    explicit Loaded(const QList<float>& samples)
        : player(folder.path(), FakeSoundPlayer::factory(script))
    {
        path = folder.filePath(QStringLiteral("prod_1.m4a"));
        written = TestMedia::writeWav(path, rate, { samples });
        ProductionDetail production;
        production.id = QStringLiteral("prod_1");
        production.format = QStringLiteral("podcast");
        production.duration = 10;
        if (written)
            runTask(player.load(production));
    }

    QTemporaryDir folder;
    QString path;
    bool written = false;
    FakeSoundPlayer::Script script;
    AudioPlayer player;
};

} // namespace

// The meter takes what the audio did between two polls of the position,
// however far apart they come: a loud moment played between them moves the
// needle, one jumped over does not.
class AudioPlayerMeterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void betweenTwoPolls_data()
    {
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("moves");
        QTest::newRow("played through the loud window") << 0.99 << 0.05 << true;
        QTest::newRow("jumped over it") << 0.5 << 1.0 << false;
        QTest::newRow("stopped short of it") << 0.9 << 0.09 << false;
    }

    void betweenTwoPolls()
    {
        QFETCH(double, before);
        QFETCH(double, step);
        QFETCH(bool, moves);

        // One window (20 ms) of a full-scale sine at 1 s; silence around.
        QList<float> samples = TestMedia::silence(rate);
        samples += TestMedia::sine(rate, 450, 1, rate / 50);
        samples += TestMedia::silence(rate * 10 - samples.size());
        Loaded loaded(samples);
        QVERIFY(loaded.written);
        AudioPlayer& player = loaded.player;
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QVERIFY(player.isPlaying());
        FakeSoundPlayer& platform = loaded.script.last();

        // A published time is a poll that has seen the position.
        platform.advance(before);
        QTRY_VERIFY2_WITH_TIMEOUT(qFuzzyCompare(player.time(), before), "no poll saw the first position", 20000);
        QCOMPARE(player.meter()->needle(), 0.0);
        QSignalSpy needle(player.meter(), &AudioMeter::needleChanged);
        platform.advance(step);
        QTRY_VERIFY2_WITH_TIMEOUT(
            qFuzzyCompare(player.time(), before + step), "no poll saw the second position", 20000);
        double highest = 0;
        for (const QList<QVariant>& change : std::as_const(needle))
            highest = std::max(highest, change.at(0).toDouble());
        // Twenty milliseconds of full scale lift the needle well off its
        // rest, even counted short on a slow machine.
        if (moves)
            QVERIFY2(highest > 0.2, qPrintable(QStringLiteral("the needle rose to %1 only").arg(highest)));
        else
            QCOMPARE(highest, 0.0);
    }

    // The levels the meter takes are those of the whole file, read at load:
    // the player that plays it is asked for none. A jump (longer than a
    // played step) feeds the level at the new position alone.
    void levelsOfTheWholeFile_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("level");
        // Sines of amplitude 0.5 then 0.125: 10 log10(a² / 2).
        QTest::newRow("loud first second") << 0.7 << -9.0309;
        QTest::newRow("quiet second second") << 1.5 << -21.0721;
        QTest::newRow("past the end") << 2.5 << -100.0;
    }
    void levelsOfTheWholeFile()
    {
        QFETCH(double, at);
        QFETCH(double, level);
        QList<float> samples = TestMedia::sine(rate, 500, 0.5, rate);
        samples += TestMedia::sine(rate, 500, 0.125, rate);
        Loaded loaded(samples);
        QVERIFY(loaded.written);
        AudioPlayer& player = loaded.player;
        QVERIFY2(player.ready(), qPrintable(player.error()));
        const std::atomic_bool never = false;
        const MediaEntry::EnvelopeRead whole = MediaModule::readEnvelope(loaded.path, never);
        QVERIFY(!whole.failure);
        QCOMPARE(whole.envelope.levels.size(), 100);

        player.play();
        QSignalSpy polled(&player, &AudioPlayer::polled);
        QVERIFY(polled.wait());
        loaded.script.last().advance(at);
        const int before = polled.size();
        QTRY_VERIFY(polled.size() > before);
        QCOMPARE(player.meter()->decibels(), whole.envelope.decibels(at));
        QVERIFY2(std::abs(player.meter()->decibels() - level) < 0.05,
            qPrintable(QString::number(player.meter()->decibels())));
    }
};

QTEST_GUILESS_MAIN(AudioPlayerMeterTest)
#include "AudioPlayerMeterTest.moc"
