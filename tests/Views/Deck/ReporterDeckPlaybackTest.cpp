#include "Look/BundledFonts.h"
#include "Models/Audio/MediaModule.h"
#include "Testing/EndsLikeTheProgram.h"
#include "Testing/TaskRunner.h"
#include "Text/Clock.h"
#include "Views/Deck/DeckTesting.h"
#include "Views/Deck/ReporterCounter.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Shared/PaneTesting.h"
#include "Views/Shared/ReviewGrab.h"

#include <QAccessible>
#include <QTest>
#include <QWindow>

using namespace Zozodadi;
using DeckTesting::Face;
using Zozodadi::Testing::runTask;
using T = ReporterTransport;

// The deck and the bar driving the real engine over the real platform
// player, on the session's audio output (scripts/run-tests.sh starts a
// PulseAudio null sink for it), with a minute of AAC made for the test.
class ReporterDeckPlaybackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DeckTesting::Production> m_production;

private Q_SLOTS:
    void initTestCase()
    {
        BundledFonts::registerFonts();
        m_production = std::make_unique<DeckTesting::Production>(60, true);
        QVERIFY2(m_production->written(), "the ffmpeg program could not make the test audio");
    }

    void playsThroughTheDeck_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1120") << ReporterLayout::minimum.toSize();
        QTest::newRow("3072") << (ReporterLayout::size * 2).toSize();
    }
    void playsThroughTheDeck()
    {
        QFETCH(QSize, size);
        AudioPlayer player(m_production->directory(), MediaModule::playerFactory());
        PaneTesting::Motion motion;
        Face face(player, motion.preference(), size);
        face.chassis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face.chassis));
        QWindow* window = face.chassis.windowHandle();
        const auto click
            = [&](const QRectF& frame) { QTest::mouseClick(window, Qt::LeftButton, {}, face.centreOf(frame)); };
        const auto near
            = [](double value, double expected, double slack) { return std::abs(value - expected) < slack; };
        const QRect plate = face.area(T::plateFrame);
        const auto plateImage = [&] { return face.chassis.grab(plate).toImage(); };
        auto* counter = face.transport->findChild<ReporterCounter*>();
        QVERIFY(counter);

        runTask(player.load(m_production->detail, std::nullopt, m_production->audioPath()));
        QVERIFY2(player.ready(), qPrintable(player.error()));
        QVERIFY(near(player.duration(), 60, 0.2));
        const QImage idlePlate = plateImage();

        // Play: the reels' clock runs, the counter and the plate follow.
        click(T::playKeyFrame);
        QVERIFY(player.isPlaying());
        QVERIFY(face.transport->reelsTurning());
        QVERIFY(plateImage() != idlePlate);
        // Sound plays in real time; a loaded machine may start it late.
        QTRY_VERIFY_WITH_TIMEOUT(player.time() > 0.6, 30000);
        QCOMPARE(counter->time(), player.time());
        QCOMPARE(
            QAccessible::queryAccessibleInterface(counter)->text(QAccessible::Value), Clock::format(player.time()));
        QVERIFY(face.transport->supplyReelDegrees() > 0);

        // Pause at the knob's centre: the clock stops, the plate goes back.
        click(T::centreFrame);
        QVERIFY(!player.isPlaying());
        QVERIFY(!face.transport->reelsTurning());
        QCOMPARE(plateImage(), idlePlate);
        const double paused = player.transportTime();

        click(T::forwardFrame);
        QVERIFY2(near(player.transportTime(), paused + 15, 0.1), qPrintable(QString::number(player.transportTime())));
        QCOMPARE(player.time(), player.transportTime());
        click(T::backKeyFrame);
        QVERIFY(near(player.transportTime(), paused, 0.1));

        // The slider seeks to the point pressed.
        ReporterSlider* slider = face.bar->slider();
        QTest::mouseClick(window, Qt::LeftButton, {}, slider->mapTo(&face.chassis, slider->rect().center()));
        QVERIFY2(near(player.transportTime(), 30, 0.5), qPrintable(QString::number(player.transportTime())));
        QCOMPARE(counter->time(), player.time());

        // The knob turned down by half its travel.
        ReporterVolumeKnob* knob = face.bar->knob();
        const QPoint centre = knob->mapTo(&face.chassis, knob->rect().center());
        const QPoint by(qRound(-90 * face.chassis.scale()), 0);
        QTest::mousePress(window, Qt::LeftButton, {}, centre);
        QTest::mouseMove(window, centre + by);
        QTest::mouseRelease(window, Qt::LeftButton, {}, centre + by);
        QVERIFY2(near(player.volume(), 0.3, 0.01), qPrintable(QString::number(player.volume())));

        // Playing under reduced motion: no clock, reels at rest.
        click(T::centreFrame);
        QVERIFY(player.isPlaying());
        QVERIFY(face.transport->reelsTurning());
        motion.preference().setReduceMotion(true);
        QVERIFY(!face.transport->reelsTurning());
        QCOMPARE(face.transport->supplyReelDegrees(), 0.0);
        // Sound plays in real time; a loaded machine may start it late.
        QTRY_VERIFY_WITH_TIMEOUT(player.time() > 30.5, 30000);
        QVERIFY(player.isPlaying());
        QVERIFY(!face.transport->reelsTurning());

        // Back to the start beside the counter.
        click(T::rewindFrame);
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.time(), 0.0);
        QVERIFY(player.transportTime() < 0.1);
        player.stop();
    }
};

ZOZODADI_SOUND_TEST_MAIN(ReporterDeckPlaybackTest)
#include "ReporterDeckPlaybackTest.moc"
