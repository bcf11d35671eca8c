/*
 * Checks Clock::format, which turns a count of seconds into minutes and seconds, against a table
 * whose rows QTest feeds one by one through format(). The rows fix the rules: the fraction is
 * dropped, negatives and minus infinity read 0:00, minutes have no cap, and values that are not
 * finite or do not fit in 64 bits read --:--.
 */
#include "Text/Clock.h"

#include <QTest>
#include <limits>

using namespace Zozodadi;

class ClockTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("half-second") << 0.5 << QStringLiteral("0:00");
        QTest::newRow("minus-half") << -0.5 << QStringLiteral("0:00");
        QTest::newRow("negative") << -3.0 << QStringLiteral("0:00");
        // 59.99 reads 0:59, so the seconds are cut, not rounded.
        QTest::newRow("just-under-a-minute") << 59.99 << QStringLiteral("0:59");
        QTest::newRow("one-minute") << 60.0 << QStringLiteral("1:00");
        QTest::newRow("ten-minutes") << 600.0 << QStringLiteral("10:00");
        QTest::newRow("minutes-not-capped") << 3725.0 << QStringLiteral("62:05");
        QTest::newRow("counter-example") << 75.4 << QStringLiteral("1:15");
        QTest::newRow("minus-infinity") << -infinity << QStringLiteral("0:00");
        QTest::newRow("infinity") << infinity << QStringLiteral("--:--");
        QTest::newRow("not-a-number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("--:--");
        QTest::newRow("beyond-64-bits") << 1e19 << QStringLiteral("--:--");
        // The largest double below 2^63: 9223372036854774784 / 60 gives 153722867280912913 minutes
        // with 4 seconds left over.
        QTest::newRow("largest-64-bit") << 9223372036854774784.0 << QStringLiteral("153722867280912913:04");
    }
    void format()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Clock::format(seconds), text);
    }
};

// Runs with no application object, so Clock::format has to work without one.
QTEST_APPLESS_MAIN(ClockTest)
#include "ClockTest.moc"
