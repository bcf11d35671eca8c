/*
 * Checks the pure functions that turn the player's time, duration, level and value into what the
 * deck draws and speaks: reel angles, counter wheels and the spring that rolls them, needle
 * geometry and spoken level, per-cent figures, knob text and writes, slider hits, player bar text
 * and plate status. Most checks come in pairs, where a _data slot builds named rows and the slot
 * of the same name fetches those columns by name and compares them with a static function. Only
 * the knob checks construct a widget, and none is shown. Rows with NaN, infinities, negatives and
 * zero durations pin down the fallback each function gives for input it cannot use.
 */
#include "Views/Deck/CounterReading.h"
#include "Views/Deck/DeckNumbers.h"
#include "Views/Deck/ReporterNeedle.h"
#include "Views/Deck/ReporterPlayerBar.h"
#include "Views/Deck/ReporterSlider.h"
#include "Views/Deck/ReporterTransport.h"
#include "Views/Deck/ReporterVolumeKnob.h"
#include "Views/Deck/TapeMotion.h"
#include "Views/Deck/WheelSpring.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace Zozodadi;

namespace {

// Non-finite inputs for the data rows; each function under test must give a defined fallback for
// them rather than pass them through.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// What the four wheels show at a time: each place's count as its digit.
QString counterShows(double time)
{
    QString shown;
    // Place 0 is the leftmost wheel. As the rows expect, 754.3 seconds gives the counts 1, 12, 75
    // and 754 and the digits 1, 2, 3 and 4, because the third place counts in sixes (75 mod 6 is
    // 3) and the others in tens.
    for (int place = 0; place < CounterReading::places; ++place)
        shown += QString::number(
            CounterReading::digit(CounterReading::position(time, place), CounterReading::radixes[std::size_t(place)]));
    return shown;
}

// A spring rolled from `from` to `to` in frames of `frame` seconds until it
// rests (or `limit` seconds pass); every position it passed.
QList<double> roll(double from, double to, double frame = 1.0 / 60, double limit = 3)
{
    // The spring starts at rest on `from`, and only setTarget gives it somewhere to go.
    WheelSpring wheel(from);
    wheel.setTarget(to);
    // The start is recorded first, so path[0] is `from` and path[i] is the position after i
    // frames.
    QList<double> path { from };
    // The time limit stops a spring that never settles from looping forever. With the defaults
    // that is about 180 frames, though t gathers rounding error, so the count is not exact.
    for (double t = 0; t < limit && !wheel.isSettled(); t += frame) {
        wheel.advance(frame);
        path.append(wheel.position());
    }
    return path;
}

} // namespace

// The numbers the deck draws and speaks, from the player's numbers.
class DeckReadingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both reels end on the same angle, 4665.51, but differ half way: the supply reel has turned
    // 1853.94 and the take-up reel 2811.57. A time past the duration holds at the end angle. A
    // duration that is zero, negative or not finite, and a time that is not finite, give 0 for
    // either reel.
    void reelDegrees_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("takeUp");
        QTest::addColumn<double>("degrees");
        QTest::newRow("supply-half-way") << 30.0 << 60.0 << false << 1853.94;
        QTest::newRow("take-up-half-way") << 30.0 << 60.0 << true << 2811.57;
        QTest::newRow("supply-at-end") << 60.0 << 60.0 << false << 4665.51;
        QTest::newRow("take-up-at-end") << 60.0 << 60.0 << true << 4665.51;
        QTest::newRow("past-the-end") << 95.0 << 60.0 << true << 4665.51;
        QTest::newRow("at-start") << 0.0 << 60.0 << true << 0.0;
        QTest::newRow("below-zero") << -5.0 << 60.0 << false << 0.0;
        QTest::newRow("duration-zero") << 30.0 << 0.0 << true << 0.0;
        QTest::newRow("duration-negative") << 30.0 << -60.0 << false << 0.0;
        QTest::newRow("duration-not-a-number") << 30.0 << notANumber << true << 0.0;
        QTest::newRow("duration-infinite") << 30.0 << infinity << true << 0.0;
        QTest::newRow("duration-infinite-supply") << 30.0 << infinity << false << 0.0;
        QTest::newRow("time-not-a-number") << notANumber << 60.0 << true << 0.0;
        QTest::newRow("time-infinite") << infinity << 60.0 << false << 0.0;
        QTest::newRow("time-minus-infinite") << -infinity << 60.0 << true << 0.0;
    }
    void reelDegrees()
    {
        QFETCH(double, time);
        QFETCH(double, duration);
        QFETCH(bool, takeUp);
        QFETCH(double, degrees);
        // The tolerance is a hundredth of a degree, and the message prints four decimals so a near
        // miss can be read.
        const double turned = TapeMotion::degrees(time, duration, takeUp);
        QVERIFY2(std::abs(turned - degrees) < 0.01, qPrintable(QString::number(turned, 'f', 4)));
    }

    // The take-up reel starts fast on its empty hub and slows down; the
    // supply reel does the opposite.
    void reelsTradePace()
    {
        // Degrees turned in the one second after `from`, on a 60-second tape.
        const auto pace = [](double from, bool takeUp) {
            return TapeMotion::degrees(from + 1, 60, takeUp) - TapeMotion::degrees(from, 60, takeUp);
        };
        // At the start the take-up reel turns more than twice as fast as the supply reel, and in
        // the last second the reverse holds.
        QVERIFY(pace(0, true) > 2 * pace(0, false));
        QVERIFY(pace(59, false) > 2 * pace(59, true));
    }

    void counterDigits_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<QString>("shown");
        // 59.99 shows 0059, so fractions of a second are dropped rather than rounded up to the
        // next minute.
        QTest::newRow("just-under-a-minute") << 59.99 << QStringLiteral("0059");
        QTest::newRow("one-minute") << 60.0 << QStringLiteral("0100");
        QTest::newRow("twelve-thirty-four") << 754.3 << QStringLiteral("1234");
        QTest::newRow("ten-minutes") << 600.0 << QStringLiteral("1000");
        QTest::newRow("last-second-of-an-hour") << 3599.9 << QStringLiteral("5959");
        // 5999 seconds gives the counts 9, 99, 599 and 5999. In their radixes these are 9, 9, 5
        // and 9, the largest reading the four wheels hold. Later times hold at it.
        QTest::newRow("the-counter's-end") << 5999.0 << QStringLiteral("9959");
        QTest::newRow("past-the-counter's-end") << 7200.0 << QStringLiteral("9959");
        // Negative and non-finite times all read as zero.
        QTest::newRow("negative") << -3.0 << QStringLiteral("0000");
        QTest::newRow("not-a-number") << notANumber << QStringLiteral("0000");
        QTest::newRow("infinite") << infinity << QStringLiteral("0000");
        QTest::newRow("minus-infinite") << -infinity << QStringLiteral("0000");
    }
    void counterDigits()
    {
        QFETCH(double, time);
        QFETCH(QString, shown);
        QCOMPARE(counterShows(time), shown);
    }

    // Each wheel is given a count that only grows with the time, not its
    // digit, so a step from 9 to 10 rolls the wheel on like any other.
    void counterCountsRunOn()
    {
        // A place past the last wheel, or a negative one, has count 0.
        QCOMPARE(CounterReading::position(754.3, 0), 1.0);
        QCOMPARE(CounterReading::position(754.3, 1), 12.0);
        QCOMPARE(CounterReading::position(754.3, 2), 75.0);
        QCOMPARE(CounterReading::position(754.3, 3), 754.0);
        QCOMPARE(CounterReading::position(754.3, 4), 0.0);
        QCOMPARE(CounterReading::position(754.3, -1), 0.0);
        // A rolling wheel shows its neighbours: below 0 is the top digit.
        QCOMPARE(CounterReading::digit(-1, 10), 9);
        QCOMPARE(CounterReading::digit(-1, 6), 5);
        QCOMPARE(CounterReading::digit(12.7, 10), 2);
        QCOMPARE(CounterReading::digit(notANumber, 10), 0);
        // A count far beyond any int still yields a digit in 0 to 9.
        const int far = CounterReading::digit(1e300, 10);
        QVERIFY(far >= 0 && far < 10);
    }

    // A wheel rolls to its count without overshoot, through every count on
    // the way, and rests there; any frame rate gives the same path.
    void wheelSpring_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("one-second-on") << 0.0 << 1.0;
        QTest::newRow("seek-back-from-12-34") << 754.0 << 0.0;
        QTest::newRow("seek-forward") << 5.0 << 3000.0;
    }
    void wheelSpring()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        // Rolled at the default 60 frames a second.
        const QList<double> path = roll(from, to);
        QCOMPARE(path.last(), to);
        const double direction = to > from ? 1 : -1;
        // Each step moves toward the target or stands still, and no position passes the target, so
        // the roll has no overshoot and no reversal.
        for (qsizetype i = 1; i < path.size(); ++i) {
            QVERIFY2((path[i] - path[i - 1]) * direction >= 0, qPrintable(QString::number(i)));
            QVERIFY((to - path[i]) * direction >= 0);
        }
        // Settled well within a second and a half, moving visibly at first.
        QVERIFY(path.size() < 90);
        // path[3] is three frames in, about 50 ms, by which time a tenth of the distance must be
        // covered.
        QVERIFY(std::abs(path[3] - from) > 0.1 * std::abs(to - from));

        // The fine and coarse springs both advance 0.1 s, as 12 frames of 1/120 s and as 3 frames
        // of 1/30 s. They must agree to a relative 1e-9, so the path depends on elapsed time only,
        // not on the frame rate.
        WheelSpring fine(from), coarse(from);
        fine.setTarget(to);
        coarse.setTarget(to);
        for (int i = 0; i < 12; ++i)
            fine.advance(1.0 / 120);
        for (int i = 0; i < 3; ++i)
            coarse.advance(1.0 / 30);
        QVERIFY(std::abs(fine.position() - coarse.position()) < 1e-9 * std::max(1.0, std::abs(to - from)));
    }

    // A count that changes mid-roll carries the roll on: no jump, no stop.
    void wheelSpringRetargets()
    {
        // Six frames in, the wheel is still moving when its target changes.
        WheelSpring wheel(0);
        wheel.setTarget(1);
        for (int i = 0; i < 6; ++i)
            wheel.advance(1.0 / 60);
        const double place = wheel.position();
        const double speed = wheel.velocity();
        QVERIFY(speed > 0);
        // A new target keeps the position and velocity as they were, so the roll carries on with
        // no jump.
        wheel.setTarget(2);
        QCOMPARE(wheel.position(), place);
        QCOMPARE(wheel.velocity(), speed);
        wheel.advance(1.0 / 60);
        QVERIFY(wheel.position() > place);
        // jump moves straight to a position and leaves the spring settled there, with no roll.
        wheel.jump(5);
        QVERIFY(wheel.isSettled());
        QCOMPARE(wheel.position(), 5.0);
    }

    // The needle from its value, in the frame it is drawn in: 45° left at
    // rest, upright at 0.5, 45° right at 1; values outside 0...1 at the
    // nearer stop.
    void needleTip_data()
    {
        // The pivot is at (151, 220) and the tip 145 units out: upright gives (151, 75). At 45°
        // the tip moves 145·sin 45° ≈ 102.53 each way, giving x = 151 − 102.53 = 48.47 and y = 220
        // − 102.53 = 117.47.
        QTest::addColumn<double>("needle");
        QTest::addColumn<QPointF>("tip");
        QTest::newRow("rest") << 0.0 << QPointF(48.47, 117.47);
        QTest::newRow("half") << 0.5 << QPointF(151, 75);
        QTest::newRow("full") << 1.0 << QPointF(253.53, 117.47);
        QTest::newRow("below-range") << -0.4 << QPointF(48.47, 117.47);
        QTest::newRow("above-range") << 3.0 << QPointF(253.53, 117.47);
        // A needle value that is not a number rests at the left stop.
        QTest::newRow("not-a-number") << notANumber << QPointF(48.47, 117.47);
    }
    void needleTip()
    {
        QFETCH(double, needle);
        QFETCH(QPointF, tip);
        const QLineF line = ReporterNeedle::line(needle);
        QVERIFY2(QLineF(line.p2(), tip).length() < 0.01,
            qPrintable(QStringLiteral("%1, %2").arg(line.p2().x()).arg(line.p2().y())));
        // It starts 28 units out from the pivot.
        QVERIFY(std::abs(QLineF(QPointF(151, 220), line.p1()).length() - 28) < 1e-9);
    }

    void needleSpeaks_data()
    {
        // −60 dB is the lowest level spoken as a number, and anything below it, including the
        // meter's rest at −100 and NaN, is spoken as silence.
        QTest::addColumn<double>("decibels");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("just-below-the-floor") << -60.5 << QStringLiteral("Silêncio");
        QTest::newRow("the-floor") << -60.0 << QStringLiteral("-60 decibéis");
        QTest::newRow("the-meter's-rest") << -100.0 << QStringLiteral("Silêncio");
        // Levels are cut toward zero, so −12.7 speaks as −12 and −0.4 as 0, with no minus sign.
        QTest::newRow("cut-toward-zero") << -12.7 << QStringLiteral("-12 decibéis");
        QTest::newRow("full-scale") << 0.0 << QStringLiteral("0 decibéis");
        QTest::newRow("just-below-full-scale") << -0.4 << QStringLiteral("0 decibéis");
        QTest::newRow("not-a-number") << notANumber << QStringLiteral("Silêncio");
    }
    void needleSpeaks()
    {
        QFETCH(double, decibels);
        QFETCH(QString, spoken);
        QCOMPARE(ReporterNeedle::spokenLevel(decibels), spoken);
    }

    // The per-cent figure cuts toward zero and is not limited to 0...100;
    // what no int holds is held at the int's end, not converted blindly.
    void perCent_data()
    {
        // 0.29 × 100 falls just below 29 in double precision, so cutting toward zero gives 28.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("figure");
        QTest::newRow("just-below-29") << 0.29 << 28;
        QTest::newRow("eighty") << 0.8 << 80;
        QTest::newRow("above-range") << 1.5 << 150;
        QTest::newRow("below-range") << -0.205 << -20;
        QTest::newRow("not-a-number") << notANumber << 0;
        // Values beyond int's range hold at int's maximum or minimum, and NaN gives 0.
        QTest::newRow("huge") << 1e300 << std::numeric_limits<int>::max();
        QTest::newRow("minus-infinite") << -infinity << std::numeric_limits<int>::min();
    }
    void perCent()
    {
        QFETCH(double, value);
        QFETCH(int, figure);
        QCOMPARE(DeckNumbers::perCent(value), figure);
    }

    // Twelve steps down from 0.8 show 55, not 56: the steps add up just
    // below 0.56 in double precision.
    void knobStepsAddUp()
    {
        ReporterVolumeKnob knob;
        // The knob only hands an edit on through `edited`. Looping it back into setValue plays the
        // owner's part, so each step starts from the last one's result.
        connect(&knob, &ReporterAdjustable::edited, &knob, &ReporterAdjustable::setValue);
        knob.setValue(0.8);
        // Each step must be taken; adjust returns whether it was.
        for (int i = 0; i < 12; ++i)
            QVERIFY(knob.adjust(-ReporterAdjustable::step));
        QCOMPARE(knob.perCent(), 55);
        QCOMPARE(knob.toolTip(), QStringLiteral("Volume: 55% · arraste para ajustar"));
        QCOMPARE(knob.spokenValue(), QStringLiteral("55 por cento"));
    }

    // A value outside 0...1 is drawn at the nearer end but shown as it is;
    // a caller's value text takes the percentage's place.
    void knobShowsItsValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<QString>>("valueText");
        // The angle maps 0 to 1 onto −135° to 135°, so 0.5 is upright and 0.25 is −67.5°.
        // Out-of-range values and NaN take the nearer end, or −135° for NaN, while the text still
        // shows the value as it is.
        QTest::addColumn<qreal>("angle");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("bottom") << 0.0 << std::optional<QString>() << -135.0
                                << QStringLiteral("Volume: 0% · arraste para ajustar") << QStringLiteral("0 por cento");
        QTest::newRow("middle") << 0.5 << std::optional<QString>() << 0.0
                                << QStringLiteral("Volume: 50% · arraste para ajustar")
                                << QStringLiteral("50 por cento");
        QTest::newRow("top") << 1.0 << std::optional<QString>() << 135.0
                             << QStringLiteral("Volume: 100% · arraste para ajustar")
                             << QStringLiteral("100 por cento");
        QTest::newRow("above-range") << 1.5 << std::optional<QString>() << 135.0
                                     << QStringLiteral("Volume: 150% · arraste para ajustar")
                                     << QStringLiteral("150 por cento");
        QTest::newRow("below-range") << -0.3 << std::optional<QString>() << -135.0
                                     << QStringLiteral("Volume: -30% · arraste para ajustar")
                                     << QStringLiteral("-30 por cento");
        QTest::newRow("not-a-number") << notANumber << std::optional<QString>() << -135.0
                                      << QStringLiteral("Volume: 0% · arraste para ajustar")
                                      << QStringLiteral("0 por cento");
        // A value text replaces the percentage in both the tooltip and the spoken value, and the
        // knob's label comes before it in the tooltip.
        QTest::newRow("value-text") << 0.25 << std::optional<QString>(QStringLiteral("15 minutos")) << -67.5
                                    << QStringLiteral("Duração: 15 minutos · arraste para ajustar")
                                    << QStringLiteral("15 minutos");
    }
    void knobShowsItsValue()
    {
        QFETCH(double, value);
        QFETCH(std::optional<QString>, valueText);
        QFETCH(qreal, angle);
        QFETCH(QString, toolTip);
        QFETCH(QString, spoken);
        // The label passed in is the first word of the tooltip, so the rows pick it by whether a
        // value text is given.
        ReporterVolumeKnob knob(valueText ? QStringLiteral("Duração") : QStringLiteral("Volume"), valueText);
        knob.setValue(value);
        QCOMPARE(ReporterVolumeKnob::angle(value), angle);
        QCOMPARE(knob.toolTip(), toolTip);
        QCOMPARE(knob.spokenValue(), spoken);
    }

    // Steps and accessibility never hand on a value outside 0...1, and one
    // that is not a number counts as 0.
    void knobWritesStayInRange_data()
    {
        // Each row expects three edits in turn: the step from `value`, then request(NaN) written
        // as 0, then request(7) held at 1.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("written");
        QTest::newRow("down-at-0.01") << 0.01 << -0.02 << 0.0;
        QTest::newRow("up-at-0.99") << 0.99 << 0.02 << 1.0;
        QTest::newRow("up-from-above") << 1.5 << 0.02 << 1.0;
        QTest::newRow("up-from-below") << -0.5 << 0.02 << 0.0;
        // Starting from NaN the value counts as 0, so a step of 0.02 writes 0.02.
        QTest::newRow("up-from-not-a-number") << notANumber << 0.02 << 0.02;
    }
    void knobWritesStayInRange()
    {
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(double, written);
        ReporterVolumeKnob knob;
        knob.setValue(value);
        QList<double> edits;
        // The edits are only collected here and never fed back, so the knob's value stays the one
        // set.
        connect(&knob, &ReporterAdjustable::edited, this, [&](double edit) { edits.append(edit); });
        QVERIFY(knob.adjust(step));
        QVERIFY(knob.request(notANumber));
        QVERIFY(knob.request(7));
        // The step is written clamped to 0 to 1, then NaN as 0, then 7 as 1.
        QCOMPARE(edits, QList<double>({ written, 0.0, 1.0 }));
        // The knob keeps the owner's value: an edit is only handed on.
        QVERIFY(knob.value() == value || (std::isnan(value) && std::isnan(knob.value())));
    }

    // Where a press lands on a slider of a width, in design units.
    void sliderValueAt_data()
    {
        // The rows imply a thumb 25 units wide whose centre runs from 12.5 to width − 12.5. At
        // width 200, x = 100 gives (100 − 12.5) / 175 = 0.5. Presses left of the run hold at 0 and
        // presses right of it at 1.
        QTest::addColumn<qreal>("x");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("far-left") << 0.0 << 200.0 << std::optional<double>(0);
        QTest::newRow("thumb-centre-at-start") << 12.5 << 200.0 << std::optional<double>(0);
        QTest::newRow("middle") << 100.0 << 200.0 << std::optional<double>(0.5);
        QTest::newRow("past-the-end") << 260.0 << 200.0 << std::optional<double>(1);
        // A slider no wider than its thumb has no run, so no value at all.
        QTest::newRow("as-wide-as-the-thumb") << 12.5 << 25.0 << std::optional<double>();
        QTest::newRow("narrower") << 5.0 << 10.0 << std::optional<double>();
    }
    void sliderValueAt()
    {
        QFETCH(qreal, x);
        QFETCH(qreal, width);
        QFETCH(std::optional<double>, value);
        QCOMPARE(ReporterSlider::valueAt(x, width), value);
    }

    void barReadings_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("text");
        // With no usable duration the bar's position is 0.
        QTest::newRow("nothing-loaded") << 0.0 << 0.0 << 0.0 << QStringLiteral("0:00 / 0:00");
        QTest::newRow("half-way") << 300.0 << 600.0 << 0.5 << QStringLiteral("5:00 / 10:00");
        QTest::newRow("duration-zero") << 42.0 << 0.0 << 0.0 << QStringLiteral("0:42 / 0:00");
        // Minutes are not carried into hours: 3725 s is 62:05 and twice that is 124:10.
        QTest::newRow("minutes-uncapped") << 3725.0 << 7450.0 << 0.5 << QStringLiteral("62:05 / 124:10");
        // A duration that is not a number shows as --:--, while the time still shows.
        QTest::newRow("duration-not-a-number") << 5.0 << notANumber << 0.0 << QStringLiteral("0:05 / --:--");
    }
    void barReadings()
    {
        QFETCH(double, time);
        QFETCH(double, duration);
        QFETCH(double, position);
        QFETCH(QString, text);
        QCOMPARE(ReporterPlayerBar::position(time, duration), position);
        QCOMPARE(ReporterPlayerBar::timeText(time, duration), text);
    }

    void plateStatus_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("status");
        QTest::newRow("idle") << false << false << QStringLiteral("ESTÚDIO PORTÁTIL");
        QTest::newRow("playing") << false << true << QStringLiteral("REPRODUZINDO");
        QTest::newRow("loading") << true << false << QStringLiteral("CARREGANDO FITA");
        // Loading outranks playing when both are set.
        QTest::newRow("loading-wins") << true << true << QStringLiteral("CARREGANDO FITA");
    }
    void plateStatus()
    {
        QFETCH(bool, loading);
        QFETCH(bool, playing);
        QFETCH(QString, status);
        QCOMPARE(ReporterTransport::status(loading, playing), status);
    }
};

// QTEST_MAIN supplies main and runs every slot. The .moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DeckReadingsTest)
#include "DeckReadingsTest.moc"
