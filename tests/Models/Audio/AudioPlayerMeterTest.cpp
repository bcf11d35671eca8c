#include "Models/Audio/AudioMeter.h"
#include "Models/Audio/AudioPlayer.h"

#include "Testing/FakeSoundPlayer.h"
#include "Testing/TaskRunner.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace Zozodadi;
using Zozodadi::Testing::runTask;

namespace {

// One window of levels (20 ms) of a full-scale sine at 1 s; silence around.
constexpr qsizetype burstWindow = 50;
constexpr float fullScaleSine = -3.0103f;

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

        QTemporaryDir folder;
        const QString directory = folder.filePath(QStringLiteral("Produções"));
        QVERIFY(QDir().mkpath(directory));
        QFile audio(directory + QStringLiteral("/prod_1.m4a"));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.close();

        FakeSoundPlayer::Script script;
        script.levels = QList<float>(500, float(FakeSoundPlayer::silence));
        script.levels[burstWindow] = fullScaleSine;
        AudioPlayer player(directory, FakeSoundPlayer::factory(script));
        ProductionDetail production;
        production.id = QStringLiteral("prod_1");
        production.format = QStringLiteral("podcast");
        production.duration = 10;
        runTask(player.load(production));
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QVERIFY(player.isPlaying());
        FakeSoundPlayer& platform = script.last();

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
};

QTEST_GUILESS_MAIN(AudioPlayerMeterTest)
#include "AudioPlayerMeterTest.moc"
