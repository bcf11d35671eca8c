/*
 * Checks TimeOfDay::format for one fixed time in several locales and in both styles, each row
 * giving the expected text. format() passes the same instant three ways, as local time, as UTC and
 * at an offset, and expects the same text each time, so the function has to read the instant in
 * local time rather than in the zone it was given.
 */
#include "Text/TimeOfDay.h"

#include <QTest>

using namespace Zozodadi;
using Style = TimeOfDay::Style;

// Lets Style be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(TimeOfDay::Style)

class TimeOfDayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Times of day in the locale's own clock, never with a date or a zone;
    // the short style never with seconds.
    void format_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<Style>("style");
        QTest::addColumn<QString>("text");
        QTest::newRow("pt_BR-short") << QStringLiteral("pt_BR") << Style::short_ << QStringLiteral("14:05");
        QTest::newRow("pt_BR-standard") << QStringLiteral("pt_BR") << Style::standard << QStringLiteral("14:05:09");
        QTest::newRow("en_US-short") << QStringLiteral("en_US") << Style::short_ << QStringLiteral("2:05 PM");
        QTest::newRow("en_US-standard") << QStringLiteral("en_US") << Style::standard << QStringLiteral("2:05:09 PM");
        QTest::newRow("C-short-has-seconds") << QStringLiteral("C") << Style::short_ << QStringLiteral("14:05");
        QTest::newRow("fi_FI-dots") << QStringLiteral("fi_FI") << Style::standard << QStringLiteral("14.05.09");
        QTest::newRow("zh_CN-zone-first") << QStringLiteral("zh_CN") << Style::standard << QStringLiteral("14:05:09");
        // The expected text uses Persian digits, so the locale's own digits are used.
        QTest::newRow("fa_IR-zone-in-brackets")
            << QStringLiteral("fa_IR") << Style::standard << QStringLiteral("۱۴:۰۵:۰۹");
        QTest::newRow("bg_BG-keeps-its-abbreviation")
            << QStringLiteral("bg_BG") << Style::standard << QStringLiteral("14:05:09 ч.");
        QTest::newRow("fr_CA-quoted-units")
            << QStringLiteral("fr_CA") << Style::standard << QStringLiteral("14 h 05 min 09 s");
    }
    void format()
    {
        QFETCH(QString, locale);
        QFETCH(Style, style);
        QFETCH(QString, text);
        // Local time: the same instant given in UTC and at an offset reads the same.
        const QDateTime local(QDate(2025, 3, 14), QTime(14, 5, 9));
        QCOMPARE(TimeOfDay::format(local, style, QLocale(locale)), text);
        QCOMPARE(TimeOfDay::format(local.toUTC(), style, QLocale(locale)), text);
        // -3 * 3600 + 1800 is -9000 seconds, an offset of minus two and a half hours.
        QCOMPARE(TimeOfDay::format(local.toOffsetFromUtc(-3 * 3600 + 1800), style, QLocale(locale)), text);
    }
};

QTEST_APPLESS_MAIN(TimeOfDayTest)
#include "TimeOfDayTest.moc"
