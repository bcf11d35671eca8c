#include "Look/BundledFonts.h"
#include "Models/Audio/AudioMeter.h"
#include "Testing/FakeSoundPlayer.h"
#include "Testing/TaskRunner.h"
#include "Views/Deck/DeckFrameClock.h"
#include "Views/Deck/DeckTesting.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Shared/PaneTesting.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <cmath>
#include <memory>

using namespace Zozodadi;
using T = ReporterTransport;

namespace {

// Counts the paint events a widget gets (and those of them that reach into
// `focus`) and keeps the union of their regions.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget, QRegion focus = {})
        : m_focus(std::move(focus))
    {
        widget->installEventFilter(this);
    }

    int count = 0;
    int focused = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            ++count;
            focused += region.intersects(m_focus);
            painted += region;
        }
        return false;
    }

private:
    QRegion m_focus;
};

// Needle values published every `intervalMs` for `ms`, as the player's poll
// publishes the meter's: `next` gives each value from its index.
void publish(AudioMeter& meter, int intervalMs, int ms, const std::function<double(int)>& next)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < ms; ++i) {
        Q_EMIT meter.needleChanged(next(i));
        QTest::qWait(intervalMs);
    }
}

// How far the tip lies between two needle values, in pixels at `scale`.
qreal tipPixels(double from, double to, qreal scale)
{
    return QLineF(ReporterNeedle::line(from).p2(), ReporterNeedle::line(to).p2()).length() * scale;
}

} // namespace

// What the deck repaints while the audio plays: the needle at most once a
// frame and only when it moved enough to be seen, the reels only in their
// own frames.
class DeckRepaintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { BundledFonts::registerFonts(); }

    // The meter publishes every 16 ms; the needle draws what it needs of
    // that. `step` is how far each published value moves from the one
    // before or, when `swing`, how wide the band is that the values leap
    // about in, each at another place in it (as speech moves a meter: a swing
    // back and forth in step with the frames would stand still on them).
    void needleRepaints_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("swing");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        const QSize small = ReporterLayout::minimum.toSize();
        const QSize large = (ReporterLayout::size * 2).toSize();
        for (const QSize& size : { small, large }) {
            const QByteArray at = "@" + QByteArray::number(size.width());
            // One second of large swings: a frame at most every 34 ms.
            QTest::newRow("swings" + at) << size << 0.2 << true << 15 << 30;
            // Still: nothing to draw.
            QTest::newRow("still" + at) << size << 0.0 << false << 0 << 0;
        }
        // A tenth of a pixel per value at the small size: drawn only once
        // the tip has gone a quarter pixel, some 2 in 5 values, then limited
        // by the frame too.
        const qreal scale = ReporterLayout::scale(QSizeF(small));
        const double tenth = 0.1 / tipPixels(0.5, 0.6, scale) * 0.1;
        QTest::newRow("creeping@1120") << small << tenth << false << 10 << 26;
    }
    void needleRepaints()
    {
        QFETCH(QSize, size);
        QFETCH(double, step);
        QFETCH(bool, swing);
        QFETCH(int, least);
        QFETCH(int, most);
        AudioMeter meter;
        DeckTesting::Chassis chassis(size);
        auto* needle = new ReporterNeedle(meter, &chassis);
        reporterFrame(needle, T::needleFrame.x(), T::needleFrame.y(), T::needleFrame.width(), T::needleFrame.height());
        chassis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chassis));
        Q_EMIT meter.needleChanged(0.5);
        QTest::qWait(100);
        PaintCount paints(needle);

        double last = 0.5;
        publish(meter, 16, 1000, [&](int i) {
            last = swing ? 0.5 + step * std::fmod((i + 1) * 0.618034, 1.0) : 0.5 + step * (i + 1);
            return last;
        });
        // One frame's time for the last value to be drawn.
        QTest::qWait(2 * ReporterNeedle::frameMs);
        QVERIFY2(paints.count >= least && paints.count <= most, qPrintable(QString::number(paints.count)));
        const qreal scale = chassis.scale() * chassis.devicePixelRatioF();
        QVERIFY2(tipPixels(needle->shownNeedle(), last, scale) < ReporterNeedle::leastMove,
            qPrintable(QStringLiteral("%1 against %2").arg(needle->shownNeedle()).arg(last)));
    }

    // After the face changes size, the needle's next move repaints where it
    // stood at the new size: nothing of the old line is left on the meter.
    void needleLeavesNothingAfterAResize()
    {
        AudioMeter meter;
        DeckTesting::Chassis chassis(ReporterLayout::minimum.toSize());
        auto* needle = new ReporterNeedle(meter, &chassis);
        reporterFrame(needle, T::needleFrame.x(), T::needleFrame.y(), T::needleFrame.width(), T::needleFrame.height());
        chassis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chassis));
        Q_EMIT meter.needleChanged(0.2);
        QTRY_COMPARE(needle->shownNeedle(), 0.2);
        // A move drawn at the first size, so that the needle knows where it
        // stood there.
        Q_EMIT meter.needleChanged(0.3);
        QTRY_COMPARE(needle->shownNeedle(), 0.3);

        chassis.resize((ReporterLayout::size * 1.5).toSize());
        QTRY_VERIFY(needle->width() > T::needleFrame.width());
        QTest::qWait(2 * ReporterNeedle::frameMs); // the resize's own repaint
        PaintCount paints(needle);
        Q_EMIT meter.needleChanged(0.8);
        QTRY_COMPARE(needle->shownNeedle(), 0.8);
        QTRY_VERIFY(paints.count > 0);
        const qreal s = chassis.scale();
        const QLineF before = ReporterNeedle::line(0.3);
        for (qreal along = 0; along <= 1; along += 0.125) {
            const QPoint point = (before.pointAt(along) * s).toPoint();
            QVERIFY2(paints.painted.contains(point),
                qPrintable(QStringLiteral("%1,%2 at %3").arg(point.x()).arg(point.y()).arg(along)));
        }
    }

    // While the audio plays the deck repaints its reels in their own frames
    // and nothing else of itself but what lies under the needle and the
    // counter.
    void reelsRepaintInTheirFrames()
    {
        DeckTesting::Production production(60);
        QVERIFY(production.written());
        FakeSoundPlayer::Script script;
        script.duration = 60;
        AudioPlayer player(production.directory(), FakeSoundPlayer::factory(script));
        PaneTesting::Motion motion;
        DeckTesting::Face face(player, motion.preference(), ReporterLayout::minimum.toSize());
        face.chassis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face.chassis));
        Zozodadi::Testing::runTask(player.load(production.detail));
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QTest::qWait(400); // past the knob's turn
        const QRegion reels = QRegion(face.area(T::supplyReelFrame)) + QRegion(face.area(T::takeUpReelFrame));
        const QRegion instruments = QRegion(face.area(T::needleFrame)) + QRegion(face.area(T::counterFrame));
        PaintCount deck(face.transport, reels);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000) {
            script.last().advance(0.016);
            QTest::qWait(16);
        }
        QVERIFY2(deck.focused >= 15 && deck.focused <= 31, qPrintable(QString::number(deck.focused)));
        const QRect stray = (deck.painted - reels - instruments).boundingRect();
        QVERIFY2(stray.isEmpty(),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(stray.x()).arg(stray.y()).arg(stray.width()).arg(stray.height())));
        player.pause();
    }

    // While the reels turn each is drawn from the picture nearest its
    // angle, one every few degrees: a reel is repainted when its picture
    // changes, not at every frame its angle moves a little. Played slowly,
    // each reel keeps its picture for frames on end.
    void reelsRepaintWhenTheirPictureChanges()
    {
        DeckTesting::Production production(60);
        QVERIFY(production.written());
        FakeSoundPlayer::Script script;
        script.duration = 60;
        AudioPlayer player(production.directory(), FakeSoundPlayer::factory(script));
        PaneTesting::Motion motion;
        DeckTesting::Face face(player, motion.preference(), ReporterLayout::minimum.toSize());
        face.chassis.show();
        QVERIFY(QTest::qWaitForWindowExposed(&face.chassis));
        Zozodadi::Testing::runTask(player.load(production.detail));
        QVERIFY2(player.ready(), qPrintable(player.error()));
        player.play();
        QTest::qWait(400); // past the knob's turn
        PaintCount supply(face.transport, face.area(T::supplyReelFrame));
        PaintCount takeUp(face.transport, face.area(T::takeUpReelFrame));
        const double supplyFrom = face.transport->supplyReelDegrees();
        const double takeUpFrom = face.transport->takeUpReelDegrees();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000) {
            script.last().advance(0.004);
            QTest::qWait(16);
        }
        // The pictures a reel passed through, one more for the frame that
        // was under way, one for a rounding at either end.
        const auto pictures = [](double from, double to) { return int(std::abs(to - from) / 3) + 2; };
        const int supplyMost = pictures(supplyFrom, face.transport->supplyReelDegrees());
        const int takeUpMost = pictures(takeUpFrom, face.transport->takeUpReelDegrees());
        QVERIFY2(supply.focused >= 1 && supply.focused <= supplyMost,
            qPrintable(QStringLiteral("%1, at most %2").arg(supply.focused).arg(supplyMost)));
        QVERIFY2(takeUp.focused >= 1 && takeUp.focused <= takeUpMost,
            qPrintable(QStringLiteral("%1, at most %2").arg(takeUp.focused).arg(takeUpMost)));
        player.pause();
    }

    // A part that goes on moving asks for the next frame within each tick;
    // the audio's poll asks a frame time after the last, give or take the
    // timer's millisecond. The poll's request must tick at once, also a
    // millisecond early, not wait behind the part's, and the clock must keep
    // under 30 frames a second whoever asks. Times are held with a busy
    // wait, which no load can shorten; a poll the machine held up past its
    // moment says nothing of an early one, and is asked again.
    void frameClockTicksOnThePoll()
    {
        DeckFrameClock clock;
        QList<qint64> ticks;
        QElapsedTimer clockTime;
        clockTime.start();
        bool goesOn = true;
        connect(&clock, &DeckFrameClock::tick, &clock, [&] {
            ticks.append(clockTime.nsecsElapsed());
            if (goesOn)
                clock.request();
        });
        const auto hold = [](qint64 ns) {
            QElapsedTimer held;
            held.start();
            while (held.nsecsElapsed() < ns) { }
        };
        const qint64 frameNs = qint64(DeckFrameClock::frameMs) * 1'000'000;

        clock.request();
        QCOMPARE(ticks.size(), 1); // from rest: at once
        const qint64 earlyPoll = frameNs - 1'000'000;
        int polls = 0;
        for (int attempt = 0; attempt < 1000 && polls < 3; ++attempt) {
            const qint64 lastTick = ticks.constLast();
            const qsizetype ticked = ticks.size();
            while (clockTime.nsecsElapsed() - lastTick < earlyPoll) { }
            clock.request();
            // Asked later than a quarter of a millisecond after the early
            // moment (the process was held up): not an early poll.
            if (clockTime.nsecsElapsed() - lastTick > earlyPoll + 250'000) {
                QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > ticked, 10000);
                continue;
            }
            QVERIFY2(ticks.size() == ticked + 1, "the poll waited behind the moving part's request");
            ++polls;
        }
        QCOMPARE(polls, 3);
        // Sooner than that, a request waits for the clock, which ticks once.
        goesOn = false;
        const qsizetype before = ticks.size();
        hold(frameNs / 2);
        const qint64 asked = clockTime.nsecsElapsed() - ticks.constLast();
        clock.request();
        clock.request();
        if (asked < frameNs - DeckFrameClock::earlyNs)
            QCOMPARE(ticks.size(), before);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), before + 1, 10000);
        QTest::qWait(3 * DeckFrameClock::frameMs);
        QCOMPARE(ticks.size(), before + 1);
        for (int i = 1; i < ticks.size(); ++i)
            QVERIFY2(ticks.at(i) - ticks.at(i - 1) >= 1'000'000'000 / 30,
                qPrintable(QStringLiteral("ticks %1 ns apart").arg(ticks.at(i) - ticks.at(i - 1))));
    }

    // While the audio plays its polls are the clock's beat: a part that
    // asks for the next frame within each tick gets it on the next beat,
    // never on a timer of the clock's own between two beats (which would
    // wake the program twice a frame), unless a beat is a whole frame late.
    // When the beats stop, the part's frames go on without them.
    void frameClockKeepsToTheBeat()
    {
        DeckFrameClock clock;
        QElapsedTimer time;
        time.start();
        bool inBeat = false;
        // Before the first beat the clock runs by itself.
        qint64 lastBeat = -1;
        int onBeat = 0;
        QStringList offBeat;
        const qint64 frameNs = qint64(DeckFrameClock::frameMs) * 1'000'000;
        connect(&clock, &DeckFrameClock::tick, &clock, [&] {
            if (inBeat)
                ++onBeat;
            else if (lastBeat >= 0 && time.nsecsElapsed() - lastBeat < 2 * frameNs - 1'000'000)
                offBeat.append(QString::number((time.nsecsElapsed() - lastBeat) / 1e6, 'f', 1));
            clock.request();
        });
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(DeckFrameClock::frameMs);
        int beats = 0;
        connect(&poll, &QTimer::timeout, &clock, [&] {
            ++beats;
            // Something the poll moved asks, as the needle does, then the
            // beat.
            clock.request();
            inBeat = true;
            clock.beat();
            inBeat = false;
            lastBeat = time.nsecsElapsed();
        });
        clock.request();
        poll.start();
        QTRY_VERIFY_WITH_TIMEOUT(beats >= 30, 30000);
        poll.stop();
        QVERIFY2(offBeat.isEmpty(), qPrintable(QStringLiteral("ticks between beats, ms after one: ") + offBeat.join(QStringLiteral(", "))));
        QVERIFY2(onBeat >= beats - 1, qPrintable(QStringLiteral("%1 ticks on %2 beats").arg(onBeat).arg(beats)));

        const int before = onBeat + int(offBeat.size());
        int after = 0;
        connect(&clock, &DeckFrameClock::tick, &clock, [&] { ++after; });
        QTRY_VERIFY_WITH_TIMEOUT(after >= 3, 10000);
        QCOMPARE(onBeat + int(offBeat.size()), before);
    }
};

QTEST_MAIN(DeckRepaintTest)
#include "DeckRepaintTest.moc"
