#include "Models/Audio/AudioMeter.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Zozodadi;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

bool near(double actual, double expected, double tolerance = 0.0006)
{
    return std::abs(actual - expected) <= tolerance;
}

// The amplitude is private; the VU reading follows from the needle's place
// only between marks, so the tests read the needle and compare it with the
// position of the amplitude they expect.
double needleFor(double amplitude)
{
    return AudioMeter::position(20 * std::log10(amplitude));
}

} // namespace

class AudioMeterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void position_data()
    {
        QTest::addColumn<double>("vu");
        QTest::addColumn<double>("position");
        QTest::newRow("-40: the first mark") << -40.0 << 0.0;
        QTest::newRow("below the scale") << -55.0 << 0.0;
        QTest::newRow("-30: between -40 and -20") << -30.0 << 0.0444;
        QTest::newRow("-20") << -20.0 << 0.0889;
        QTest::newRow("-4") << -4.0 << 0.4722;
        QTest::newRow("0 VU") << 0.0 << 0.7;
        QTest::newRow("+1") << 1.0 << 0.8;
        QTest::newRow("+4") << 4.0 << 0.9611;
        QTest::newRow("+5: the last mark") << 5.0 << 1.0;
        QTest::newRow("+12: beyond") << 12.0 << 1.0;
        QTest::newRow("not a number") << notANumber << 0.0;
        QTest::newRow("infinity") << infinity << 0.0;
    }
    void position()
    {
        QFETCH(double, vu);
        QFETCH(double, position);
        QVERIFY2(near(AudioMeter::position(vu), position, 0.00006),
            qPrintable(QString::number(AudioMeter::position(vu), 'f', 5)));
    }

    // A steady -14 dBFS (0 VU) from rest, fed every 16 ms: the needle rises
    // as the 65 ms time constant says.
    void riseFromRest()
    {
        AudioMeter meter;
        const QList<double> amplitudes { 0.218, 0.389, 0.522, 0.626 };
        const QList<double> needles { 0.187, 0.293, 0.394, 0.469 };
        for (int i = 0; i < 4; ++i) {
            meter.update(-14, 0.016);
            QVERIFY2(near(meter.needle(), needles[i]), qPrintable(QString::number(meter.needle())));
            QVERIFY(near(meter.needle(), needleFor(amplitudes[i]), 0.002));
        }
        QCOMPARE(meter.decibels(), -14.0);
    }

    // The response is exact for any step: one step of 65 ms, or the same
    // time in uneven steps, gives 1 - 1/e of the way (-3.98 VU).
    void stepsOfAnyLength_data()
    {
        QTest::addColumn<QList<double>>("steps");
        QTest::newRow("one step") << QList<double> { 0.065 };
        QTest::newRow("uneven steps") << QList<double> { 0.001, 0.030, 0.004, 0.030 };
        QTest::newRow("with a zero step") << QList<double> { 0.0, 0.065, 0.0 };
    }
    void stepsOfAnyLength()
    {
        QFETCH(QList<double>, steps);
        AudioMeter meter;
        for (const double step : steps)
            meter.update(-14, step);
        QVERIFY2(near(meter.needle(), 0.473), qPrintable(QString::number(meter.needle())));
        QVERIFY(near(meter.needle(), needleFor(1 - std::exp(-1.0)), 0.00001));
    }

    // 0 dBFS drives the reading to +14 VU and the needle to the end; from a
    // steady 0 VU, silence brings it to rest after about 0.46 s (-40 VU).
    void fullScaleAndFall()
    {
        AudioMeter meter;
        for (int i = 0; i < 120; ++i)
            meter.update(0, 1.0 / 60);
        QCOMPARE(meter.needle(), 1.0);
        QCOMPARE(meter.decibels(), 0.0);

        for (int i = 0; i < 100; ++i)
            meter.update(-14, 0.1);
        QVERIFY(near(meter.needle(), 0.7, 0.00001));
        meter.update(-100, 0.45);
        QVERIFY(meter.needle() > 0);
        meter.update(-100, 0.02);
        QCOMPARE(meter.needle(), 0.0);
        QCOMPARE(meter.decibels(), -100.0);
    }

    // From a meter already moving (-20 dBFS for 50 ms: needle 0.213017), an
    // input out of range is stored clamped and a step out of range counts
    // as clamped; the needles are worked out by hand from the ballistics.
    void inputsOutOfRange_data()
    {
        QTest::addColumn<double>("decibels");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("storedDecibels");
        QTest::addColumn<double>("needle");
        QTest::newRow("+6 dBFS stored as 0") << 6.0 << 0.016 << 0.0 << 0.879722;
        QTest::newRow("below -100") << -140.0 << 0.016 << -100.0 << 0.192943;
        QTest::newRow("not a number: silence") << notANumber << 0.016 << -100.0 << 0.192943;
        QTest::newRow("-infinity") << -infinity << 0.016 << -100.0 << 0.192943;
        QTest::newRow("5 s counts as 1 s") << -14.0 << 5.0 << -14.0 << 0.7;
        QTest::newRow("a negative step counts as none") << -14.0 << -0.5 << -14.0 << 0.213017;
        QTest::newRow("a step that is not a number counts as none") << -14.0 << notANumber << -14.0 << 0.213017;
    }
    void inputsOutOfRange()
    {
        QFETCH(double, decibels);
        QFETCH(double, elapsed);
        QFETCH(double, storedDecibels);
        QFETCH(double, needle);
        AudioMeter meter;
        meter.update(-20, 0.05);
        QVERIFY2(near(meter.needle(), 0.213017, 0.000001), qPrintable(QString::number(meter.needle(), 'f', 6)));

        meter.update(decibels, elapsed);
        QCOMPARE(meter.decibels(), storedDecibels);
        QVERIFY2(near(meter.needle(), needle, 0.000001), qPrintable(QString::number(meter.needle(), 'f', 6)));
    }

    // Observers hear of real changes only; reset puts the meter to rest so
    // the needle rises from 0 again.
    void notificationsAndReset()
    {
        AudioMeter meter;
        QSignalSpy decibels(&meter, &AudioMeter::decibelsChanged);
        QSignalSpy needle(&meter, &AudioMeter::needleChanged);
        meter.reset();
        meter.update(-100, 0.016);
        QCOMPARE(decibels.count(), 0);
        QCOMPARE(needle.count(), 0);

        meter.update(-14, 0.016);
        meter.update(-14, 0.016);
        QCOMPARE(decibels.count(), 1);
        QCOMPARE(needle.count(), 2);

        meter.reset();
        QCOMPARE(meter.decibels(), -100.0);
        QCOMPARE(meter.needle(), 0.0);
        meter.update(-14, 0.016);
        QVERIFY(near(meter.needle(), 0.187));
    }
};

QTEST_GUILESS_MAIN(AudioMeterTest)
#include "AudioMeterTest.moc"
