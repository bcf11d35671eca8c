// The coding rules every record shares: dates, key conversion, optional and
// required members, numbers, closed value sets, map keys, the JSON text itself.

#include "ContractFixtures.h"

#include <QSet>
#include <QTest>
#include <cmath>
#include <limits>

using namespace Zozodadi;
using namespace ContractFixtures;

namespace {

// Builds an instant on 2024-05-01 in UTC, the day the date rows share, so a row names only the
// clock time it expects; the millisecond defaults to zero for whole-second rows.
QDateTime utc(int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second, millisecond), Qt::UTC);
}

// Returns the Notebook sample with the member `key` given `value` as raw JSON text, so a string
// value must bring its own quotes, as the date rows below do.
QByteArray notebookWith(const QString& key, const QByteArray& value)
{
    return editedSample(QStringLiteral("Notebook"), key, value);
}

} // namespace

// Checks ContractCoding from both sides: text read by the decoder into records, records written
// back into JSON by the encoder, and the helpers for dates, keys, wire names and cut texts that
// both sides use.
class ContractCodingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each text is parsed on its own, and an offset is taken off to give UTC: "12:34:56-03:00"
    // becomes 15:34:56, and "12:34:56.123456+02:00" becomes 10:34:56.123 with the microseconds
    // dropped.
    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none

        QTest::newRow("whole seconds, Z") << "2024-05-01T12:34:56Z" << utc(12, 34, 56);
        QTest::newRow("+00:00 read as Z") << "2024-05-01T12:34:56+00:00" << utc(12, 34, 56);
        QTest::newRow("negative offset") << "2024-05-01T12:34:56-03:00" << utc(15, 34, 56);
        QTest::newRow("one fraction digit") << "2024-05-01T12:34:56.5Z" << utc(12, 34, 56, 500);
        QTest::newRow("six digits, offset") << "2024-05-01T12:34:56.123456+02:00" << utc(10, 34, 56, 123);
        QTest::newRow("six digits, +00:00") << "2024-05-01T12:34:56.987654+00:00" << utc(12, 34, 56, 987);
        // A dot with no digits reads as a whole second, yet a fraction without a zone is still
        // refused: every form needs a zone.
        QTest::newRow("empty fraction") << "2024-05-01T12:34:56.Z" << utc(12, 34, 56);
        QTest::newRow("fraction, no zone") << "2024-05-01T12:34:56.5" << QDateTime();
        QTest::newRow("date only") << "2024-05-01" << QDateTime();
        // Truncation keeps .999; rounding would have carried the second over to 12:34:57.
        QTest::newRow("fraction cut, not rounded") << "2024-05-01T12:34:56.9999Z" << utc(12, 34, 56, 999);
        QTest::newRow("no zone") << "2024-05-01T12:34:56" << QDateTime();
        // Only the +hh:mm form of an offset is read, so +0300 makes the whole text fail.
        QTest::newRow("offset without colon") << "2024-05-01T12:34:56+0300" << QDateTime();
        QTest::newRow("space for T") << "2024-05-01 12:34:56Z" << QDateTime();
        // A day the month lacks is refused instead of rolling over into March.
        QTest::newRow("no such day") << "2024-02-30T12:34:56Z" << QDateTime();
        QTest::newRow("letters in fraction") << "2024-05-01T12:34:56.5aZ" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // RFC 3339 allows "t" and "z" in lower case.
        QTest::newRow("lower-case t and z") << "2024-05-01t12:34:56z" << utc(12, 34, 56);
        QTest::newRow("lower-case z after a fraction") << "2024-05-01t12:34:56.25z" << utc(12, 34, 56, 250);
        QTest::newRow("lower-case t, offset") << "2024-05-01t12:34:56-03:00" << utc(15, 34, 56);
        QTest::newRow("other lower-case letter") << "2024-05-01x12:34:56z" << QDateTime();
        // A leap second reads as the second before it.
        QTest::newRow("leap second") << "2024-05-01T12:34:60Z" << utc(12, 34, 59);
        QTest::newRow("leap second with a fraction") << "2024-05-01T12:34:60.5Z" << utc(12, 34, 59, 500);
        // Only second 60 is taken as a leap second; 61 is out of range.
        QTest::newRow("second 61") << "2024-05-01T12:34:61Z" << QDateTime();
        // The years the writer can write back, in UTC, an offset counted.
        QTest::newRow("first year") << "0001-01-01T00:00:00Z" << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("year 0") << "0000-12-31T12:00:00Z" << QDateTime();
        // The year written is 1, but 00:30 at +01:00 is 23:30 on the last day of year 0 in UTC,
        // which is below the first year, so it is refused.
        QTest::newRow("offset back into year 0") << "0001-01-01T00:30:00+01:00" << QDateTime();
        QTest::newRow("last year") << "9999-12-31T23:59:59Z" << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        // 23:30 at -01:00 is 00:30 on the first day of year 10000 in UTC, past the last year.
        QTest::newRow("offset on into year 10000") << "9999-12-31T23:30:00-01:00" << QDateTime();
    }

    // A missing result must pair with an invalid expectation, and a result with a valid one. A
    // result must then equal the expected instant, also when both are counted in milliseconds
    // since the epoch.
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = ContractCoding::parseDate(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    // The writer always gives whole seconds in UTC with a Z. For example, 09:34:56 at an offset of
    // -3 hours is written as 12:34:56Z.
    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");

        QTest::newRow("fraction dropped") << utc(12, 34, 56, 999) << "2024-05-01T12:34:56Z";
        QTest::newRow("offset written as UTC")
            << QDateTime(QDate(2024, 5, 1), QTime(9, 34, 56), Qt::OffsetFromUTC, -3 * 3600) << "2024-05-01T12:34:56Z";
        // This instant lies 500 ms below the epoch. Dropping the fraction must still give second
        // 59 of 1969, not the epoch's own second.
        QTest::newRow("before 1970 keeps its second")
            << QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC) << "1969-12-31T23:59:59Z";
    }

    void formatDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(ContractCoding::formatDate(date), expected);
    }

    // Decodes the Notebook sample and encodes it again, so both of its dates go through parse and
    // format. The written texts must be the whole-second UTC forms.
    void dateWrittenBackInWholeSeconds()
    {
        const auto notebook = ContractCoding::decoder().decode<Notebook>(sample(QStringLiteral("Notebook")));
        const QJsonObject written = QJsonDocument::fromJson(ContractCoding::encoder().encode(notebook)).object();
        QCOMPARE(written.value(QLatin1StringView("created_at")).toString(), QStringLiteral("2024-05-01T12:34:56Z"));
        QCOMPARE(written.value(QLatin1StringView("updated_at")).toString(), QStringLiteral("2024-05-03T12:10:11Z"));
    }

    // The date message is followed by the text exactly as received, a leading space included. A
    // number or null fails on its type instead, so its description must not open with the date
    // message.
    void dateFailures_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("description"); // empty: any reader text

        QTest::newRow("no zone") << QByteArray("\"2024-05-01T12:34:56\"")
                                 << "Data fora do ISO 8601: 2024-05-01T12:34:56";
        QTest::newRow("text kept as received")
            << QByteArray("\" 2024-05-01T12:34:56Z\"") << "Data fora do ISO 8601:  2024-05-01T12:34:56Z";
        QTest::newRow("number") << QByteArray("1714566896") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }

    // A notebook that decodes fails the row; otherwise the thrown DecodingError is checked against
    // the row's description.
    void dateFailures()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, description);
        try {
            ContractCoding::decoder().decode<Notebook>(notebookWith(QStringLiteral("created_at"), value));
            QFAIL("read a notebook with a bad date");
        } catch (const ContractCoding::DecodingError& error) {
            if (description.isEmpty())
                QVERIFY(!error.description().startsWith(QLatin1StringView("Data fora do ISO 8601")));
            else
                QCOMPARE(error.description(), description);
        }
    }

    // Every date the reader accepts, the writer writes back: the range is
    // the years 1 to 9999 in UTC, whatever the offset it was sent with.
    void dateRangeEdges_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("written"); // empty: not read

        // A fraction or a leap second on the last day still writes back as that day's last whole
        // second.
        QTest::newRow("last second") << QByteArray("9999-12-31T23:59:59Z") << "9999-12-31T23:59:59Z";
        QTest::newRow("last second, fraction") << QByteArray("9999-12-31T23:59:59.999Z") << "9999-12-31T23:59:59Z";
        QTest::newRow("last second as a leap second") << QByteArray("9999-12-31T23:59:60Z") << "9999-12-31T23:59:59Z";
        // In UTC this is 9999-12-31T23:59:59Z, inside the range, yet the written five-digit year
        // is refused.
        QTest::newRow("last second, east of UTC") << QByteArray("10000-01-01T00:59:59+01:00") << QString();
        QTest::newRow("offset past the last year") << QByteArray("9999-12-31T23:59:59-01:00") << QString();
        QTest::newRow("first second") << QByteArray("0001-01-01T00:00:00Z") << "0001-01-01T00:00:00Z";
        // Likewise, this names the first second of year 1 in UTC, but the written year 0 is
        // refused.
        QTest::newRow("first second, west of UTC") << QByteArray("0000-12-31T23:00:00-01:00") << QString();
        QTest::newRow("offset before the first year") << QByteArray("0001-01-01T00:30:00+01:00") << QString();
        // 00:30 at -01:00 moves forward to 01:30Z, still in year 1, so it is read and then written
        // in UTC.
        QTest::newRow("offset within the range") << QByteArray("0001-01-01T00:30:00-01:00") << "0001-01-01T01:30:00Z";
    }

    // The date goes in as a quoted JSON string. A row with no written form must fail with the date
    // message naming the raw text. The other rows are decoded and re-encoded, and their created_at
    // text is compared.
    void dateRangeEdges()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, written);
        const QByteArray json = notebookWith(QStringLiteral("created_at"), "\"" + text + "\"");
        if (written.isEmpty()) {
            try {
                ContractCoding::decoder().decode<Notebook>(json);
                QFAIL("read a date outside the range");
            } catch (const ContractCoding::DecodingError& error) {
                QCOMPARE(error.description(), QStringLiteral("Data fora do ISO 8601: ") + QString::fromLatin1(text));
            }
            return;
        }
        const auto notebook = ContractCoding::decoder().decode<Notebook>(json);
        const QJsonObject object = QJsonDocument::fromJson(ContractCoding::encoder().encode(notebook)).object();
        QCOMPARE(object.value(QLatin1StringView("created_at")).toString(), written);
    }

    // Each field name and its wire key must convert into each other exactly: a capital letter
    // splits off an underscored lower-case piece, and the conversion runs back the same way.
    void keyConversion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");

        QTest::newRow("externalProcessing") << "externalProcessing"
                                            << "external_processing";
        QTest::newRow("createdAt") << "createdAt"
                                   << "created_at";
        QTest::newRow("voiceIds") << "voiceIds"
                                  << "voice_ids";
        QTest::newRow("previewUrl") << "previewUrl"
                                    << "preview_url";
        QTest::newRow("one word") << "id"
                                  << "id";
    }

    // Checking both directions makes every pair round-trip; a one-word name has no piece to
    // convert.
    void keyConversion()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(ContractCoding::snakeCaseKey(name), key);
        QCOMPARE(ContractCoding::camelCaseKey(key), name);
    }

    // Incoming conversion only. A key with an underscore has its pieces lower-cased and each piece
    // after the first capitalised, so "CREATED_AT" and "Created_at" both give createdAt. A key
    // without an underscore stays as it is, capitals included. Underscores at either end stay, a
    // doubled one inside joins the pieces, and a key of underscores alone is kept.
    void incomingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");

        QTest::newRow("pieces lower-cased") << "CREATED_AT"
                                            << "createdAt";
        QTest::newRow("pieces capitalised") << "Created_at"
                                            << "createdAt";
        QTest::newRow("without _ unchanged") << "createdAt"
                                             << "createdAt";
        QTest::newRow("upper case without _ unchanged") << "Status"
                                                        << "Status";
        QTest::newRow("leading and trailing _ remain") << "_created_at__"
                                                       << "_createdAt__";
        QTest::newRow("doubled _") << "created__at"
                                   << "createdAt";
        QTest::newRow("only _") << "__"
                                << "__";
    }

    // These keys need not round-trip, so snakeCaseKey is not checked here.
    void incomingKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(ContractCoding::camelCaseKey(key), name);
    }

    // An incoming key names a field when its conversion gives the field's name.
    void incomingKeyMatching_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("matches");

        QTest::newRow("wire key") << "external_processing" << true;
        QTest::newRow("field name") << "externalProcessing" << true;
        QTest::newRow("capitals") << "EXTERNAL_PROCESSING" << true;
        QTest::newRow("escaped") << "external\\u005fprocessing" << true;
        // Neither of these converts to externalProcessing, so the member counts as missing and the
        // decode throws.
        QTest::newRow("leading _") << "_external_processing" << false;
        QTest::newRow("capital without _") << "ExternalProcessing" << false;
    }

    // The wire key in the sample text is replaced by the row's key. A matching key must read the
    // sample's true value. A key that does not match leaves the member unset, and only rows that
    // expect no match may throw.
    void incomingKeyMatching()
    {
        QFETCH(QString, key);
        QFETCH(bool, matches);
        QByteArray json = sample(QStringLiteral("Notebook"));
        json.replace("\"external_processing\"", "\"" + key.toUtf8() + "\"");
        try {
            const auto notebook = ContractCoding::decoder().decode<Notebook>(json);
            QVERIFY(matches);
            QCOMPARE(notebook.externalProcessing, true);
        } catch (const ContractCoding::DecodingError& error) {
            QVERIFY2(!matches, qPrintable(error.description()));
        }
    }

    // An action written as null and an action left out of the sample must decode to equal events,
    // with no action and no decidedBy. Writing the event back then omits both keys rather than
    // writing null.
    void optionalNullAndAbsentAlike()
    {
        const QByteArray withNulls = editedSample(QStringLiteral("JobEvent"), QStringLiteral("action"), "null");
        const QByteArray absent = editedSample(QStringLiteral("JobEvent"), QStringLiteral("action"), QByteArray());
        const auto fromNull = ContractCoding::decoder().decode<JobEvent>(withNulls);
        const auto fromAbsent = ContractCoding::decoder().decode<JobEvent>(absent);
        QCOMPARE(fromNull, fromAbsent);
        QVERIFY(!fromNull.action && !fromNull.decidedBy);
        const QJsonObject written = QJsonDocument::fromJson(ContractCoding::encoder().encode(fromNull)).object();
        QVERIFY(!written.contains(QLatin1StringView("action")));
        QVERIFY(!written.contains(QLatin1StringView("decided_by")));
    }

    void unknownKeysIgnored()
    {
        QByteArray json = sample(QStringLiteral("Citation"));
        json.replace("{",
            "{\"extra\": {\"deep\": [[[{\"x\": null}]], true, -1.5e3, \"\\\"}\"]}, "
            "\"\u00fcnicode_k\\u00e9y\": 1, ");
        const auto citation = ContractCoding::decoder().decode<Citation>(json);
        QCOMPARE(citation, (Citation { 2, QStringLiteral("psg_0042") }));
        // The encoder writes compact JSON: no spaces, and the wire keys n, then passage_id.
        QCOMPARE(ContractCoding::encoder().encode(citation), QByteArray(R"({"n":2,"passage_id":"psg_0042"})"));
    }

    // The sample Job carries 9007199254740993, which is 2^53 + 1. A double cannot hold that, so
    // only an exact integer reader keeps it. A number with a fraction or an exponent is read only
    // when its value is whole and fits in 64 bits: 4e2 gives 400 and 4000E-3 gives 4, while 45e-1
    // is 4.5 and is refused.
    void integers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("beyond 2^53 exact") << QByteArray("9007199254740993") << true << Q_INT64_C(9007199254740993);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
        QTest::newRow("whole number with exponent") << QByteArray("4e2") << true << qint64(400);
        QTest::newRow("whole number with zero fraction") << QByteArray("4.0") << true << qint64(4);
        QTest::newRow("whole number, negative exponent") << QByteArray("4000E-3") << true << qint64(4);
        QTest::newRow("beyond 2^53 with exponent, exact")
            << QByteArray("9.007199254740993e15") << true << Q_INT64_C(9007199254740993);
        QTest::newRow("largest with exponent")
            << QByteArray("9.223372036854775807e18") << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest with exponent")
            << QByteArray("-9.223372036854775808e18") << true << std::numeric_limits<qint64>::min();
        // A zero mantissa is zero whatever its exponent, so even this exponent is read.
        QTest::newRow("zero, huge exponent") << QByteArray("0e999999999999") << true << qint64(0);
        QTest::newRow("negative zero") << QByteArray("-0") << true << qint64(0);
        QTest::newRow("fraction") << QByteArray("4.5") << false << qint64(0);
        // A double would round this to 1; the reader sees the fraction digit and refuses it.
        QTest::newRow("fraction a double would lose") << QByteArray("1.00000000000000001") << false << qint64(0);
        QTest::newRow("fraction by exponent") << QByteArray("45e-1") << false << qint64(0);
        QTest::newRow("beyond 64 bits") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("below 64 bits") << QByteArray("-9223372036854775809") << false << qint64(0);
        // As a double this would round to the smallest 64-bit value, but the text lies below it,
        // so it is refused.
        QTest::newRow("below 64 bits, rounds to the smallest as a double")
            << QByteArray("-9223372036854775900") << false << qint64(0);
        QTest::newRow("beyond 64 bits with exponent") << QByteArray("9.223372036854775808e18") << false << qint64(0);
        QTest::newRow("huge exponent") << QByteArray("1e999999999999") << false << qint64(0);
        QTest::newRow("text") << QByteArray("\"4\"") << false << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << false << qint64(0);
    }

    void integers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, reads);
        QFETCH(qint64, expected);
        // The text itself, not a QJsonDocument rewrite of it: the reader must
        // see the number exactly as written.
        const QByteArray json = sample(QStringLiteral("Job")).replace("9007199254740993", value);
        try {
            const Job job = ContractCoding::decoder().decode<Job>(json);
            QVERIFY(reads);
            QCOMPARE(job.lastSeq, expected);
            // The written member must carry the decimal integer right after its key, in compact
            // form, with no exponent or fraction.
            const QByteArray written = ContractCoding::encoder().encode(job);
            QVERIFY2(written.contains("\"last_seq\":" + QByteArray::number(expected)), written.constData());
        } catch (const ContractCoding::DecodingError& error) {
            QVERIFY2(!reads, qPrintable(error.description()));
        }
    }

    // Duration is a double. A value too small for a double reads as zero, and one too large is
    // refused. 123400000000000000000000e-22 is 1.234e23 times 1e-22, so 12.34, however many digits
    // stand before the exponent.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("expected");

        QTest::newRow("integer") << QByteArray("734") << true << 734.0;
        QTest::newRow("fraction and exponent") << QByteArray("7.345E+2") << true << 734.5;
        QTest::newRow("subnormal") << QByteArray("4.9e-324") << true << 4.9e-324;
        QTest::newRow("too small for a double: zero") << QByteArray("1e-400") << true << 0.0;
        QTest::newRow("too small, many digits: zero") << QByteArray("0.000000001e-320") << true << 0.0;
        QTest::newRow("large digits, small exponent") << QByteArray("123400000000000000000000e-22") << true << 12.34;
        QTest::newRow("too large for a double") << QByteArray("1e400") << false << 0.0;
        // A 1 followed by 400 zeros is 1e400 by its digits alone, and it must be refused like the
        // exponent form.
        QTest::newRow("too large by its digits") << QByteArray("1" + QByteArray(400, '0')) << false << 0.0;
        QTest::newRow("text") << QByteArray("\"734.48\"") << false << 0.0;
    }

    // A refused number must say so in its description, which names "número".
    void numbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, reads);
        QFETCH(double, expected);
        const QByteArray json = sample(QStringLiteral("Production")).replace("734.48", value);
        try {
            QCOMPARE(ContractCoding::decoder().decode<Production>(json).duration, expected);
            QVERIFY(reads);
        } catch (const ContractCoding::DecodingError& error) {
            QVERIFY2(!reads, qPrintable(error.description()));
            QVERIFY2(error.description().contains(QStringLiteral("número")), qPrintable(error.description()));
        }
    }

    // JSON has no form for NaN or an infinity, so the writer must throw rather than write one.
    void nonFiniteNumbersRefused_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteNumbersRefused()
    {
        QFETCH(double, value);
        // The value sits in a turn inside the only chapter, so the check reaches into nested
        // lists. The date is set valid, which leaves the non-finite number as the only cause the
        // encoder can throw on.
        ProductionDetail detail;
        detail.chapters = { ProductionChapter { QStringLiteral("u1"), QStringLiteral("Abertura"), 0, 10,
            { ProductionTurn {
                QStringLiteral("host"), QStringLiteral("fala"), QStringLiteral("Olá"), 0, value, {} } } } };
        detail.createdAt = utc(12, 0, 0);
        // Both the text writer and encodeValue must throw; encodeValue gets the chapter alone.
        QVERIFY_THROWS_EXCEPTION(ContractCoding::EncodingError, ContractCoding::encoder().encode(detail));
        QVERIFY_THROWS_EXCEPTION(
            ContractCoding::EncodingError, ContractCoding::encoder().encodeValue(detail.chapters.first()));
    }

    void invalidDateRefused()
    {
        // An invalid QDateTime in the Notebook must make encode throw. The other date is valid, so
        // only this one can cause it.
        Notebook notebook { QStringLiteral("nb"), QStringLiteral("T"), false, QDateTime(), utc(12, 0, 0) };
        QVERIFY_THROWS_EXCEPTION(ContractCoding::EncodingError, ContractCoding::encoder().encode(notebook));
    }

    // Only the exact snake_case wire names are read. The case name, capitals, another case, an
    // unknown word and an empty text all give nothing.
    void closedValueSets_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("expected"); // -1: none

        QTest::newRow("started") << "started" << int(JobEventType::started);
        QTest::newRow("action_started") << "action_started" << int(JobEventType::actionStarted);
        QTest::newRow("action_completed") << "action_completed" << int(JobEventType::actionCompleted);
        QTest::newRow("action_returned") << "action_returned" << int(JobEventType::actionReturned);
        QTest::newRow("waiting_for_user") << "waiting_for_user" << int(JobEventType::waitingForUser);
        QTest::newRow("completed") << "completed" << int(JobEventType::completed);
        QTest::newRow("failed") << "failed" << int(JobEventType::failed);
        QTest::newRow("case name") << "waitingForUser" << -1;
        QTest::newRow("capitals") << "WAITING_FOR_USER" << -1;
        QTest::newRow("other case") << "Completed" << -1;
        QTest::newRow("unknown") << "cancelled" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    // A wire name is checked three ways: fromWireName, wireName back to the same text, and
    // decoding a JobEvent whose type member holds it. An unknown name must make that decode throw
    // rather than fall back to some type.
    void closedValueSets()
    {
        QFETCH(QString, wire);
        QFETCH(int, expected);
        const std::optional<JobEventType> parsed = ContractCoding::fromWireName<JobEventType>(wire);
        const QByteArray json
            = editedSample(QStringLiteral("JobEvent"), QStringLiteral("type"), "\"" + wire.toUtf8() + "\"");
        if (expected < 0) {
            QVERIFY(!parsed);
            QVERIFY_THROWS_EXCEPTION(ContractCoding::DecodingError, ContractCoding::decoder().decode<JobEvent>(json));
            return;
        }
        QCOMPARE(int(*parsed), expected);
        QCOMPARE(ContractCoding::wireName(*parsed), wire);
        QCOMPARE(ContractCoding::decoder().decode<JobEvent>(json).type, *parsed);
    }

    // Label keys are data, not member names, so they keep their spelling: use_case and Use_Case
    // stay two keys, and no useCase appears. QJsonObject::keys() is sorted, and a capital U sorts
    // before the lower-case letters, which puts Use_Case first.
    void mapKeysUntouched()
    {
        const auto voice = ContractCoding::decoder().decode<AccountVoice>(sample(QStringLiteral("AccountVoice")));
        QCOMPARE(voice.labels.value(QStringLiteral("use_case")), QStringLiteral("narrative_story"));
        QCOMPARE(voice.labels.value(QStringLiteral("Use_Case")), QStringLiteral("outro"));
        QVERIFY(!voice.labels.contains(QStringLiteral("useCase")));
        const QJsonObject labels = QJsonDocument::fromJson(ContractCoding::encoder().encode(voice))
                                       .object()
                                       .value(QLatin1StringView("labels"))
                                       .toObject();
        QCOMPARE(labels.keys(),
            (QStringList { QStringLiteral("Use_Case"), QStringLiteral("accent"), QStringLiteral("age"),
                QStringLiteral("language"), QStringLiteral("use_case") }));
    }

    // The reader of JSON text is our own: it refuses what RFC 8259 refuses,
    // and a surrogate in UTF-8, which no writer produces; it reads every
    // well-formed string exactly as QJsonDocument does.
    void malformedText_data()
    {
        // Every row must fail as a whole. The rows cover broken syntax, number forms JSON forbids,
        // bad escapes, raw control characters, bad UTF-8, text after the document and a broken
        // value in a member the record lacks.
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("unterminated object") << QByteArray(R"({"n":1,"passage_id":"p")");
        QTest::newRow("trailing comma") << QByteArray(R"({"n":1,"passage_id":"p",})");
        QTest::newRow("missing colon") << QByteArray(R"({"n" 1,"passage_id":"p"})");
        QTest::newRow("single quotes") << QByteArray(R"({'n':1,"passage_id":"p"})");
        QTest::newRow("leading zero") << QByteArray(R"({"n":01,"passage_id":"p"})");
        QTest::newRow("bare fraction") << QByteArray(R"({"n":1.,"passage_id":"p"})");
        QTest::newRow("plus sign") << QByteArray(R"({"n":+1,"passage_id":"p"})");
        QTest::newRow("bad escape") << QByteArray(R"({"n":1,"passage_id":"\x"})");
        QTest::newRow("short unicode escape") << QByteArray(R"({"n":1,"passage_id":"\u12"})");
        // A tab inside a string must be written as an escape; a raw tab is refused.
        QTest::newRow("raw control character") << QByteArray("{\"n\":1,\"passage_id\":\"a\tb\"}");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"n\":1,\"passage_id\":\"\xC3\x28\"}");
        QTest::newRow("overlong UTF-8") << QByteArray("{\"n\":1,\"passage_id\":\"\xC0\xAF\"}");
        QTest::newRow("surrogate in UTF-8") << QByteArray("{\"n\":1,\"passage_id\":\"\xED\xA0\x80\"}");
        QTest::newRow("UTF-8 beyond U+10FFFF") << QByteArray("{\"n\":1,\"passage_id\":\"\xF4\x90\x80\x80\"}");
        QTest::newRow("UTF-8 cut short") << QByteArray("{\"n\":1,\"passage_id\":\"\xE2\x82\"}");
        QTest::newRow("garbage after") << QByteArray(R"({"n":1,"passage_id":"p"} x)");
        QTest::newRow("two documents") << QByteArray(R"({"n":1,"passage_id":"p"}{})");
        // These two rows break only member x, which Citation does not have, so skipped values are
        // checked as strictly as the values that are read.
        QTest::newRow("misspelt literal") << QByteArray(R"({"n":1,"passage_id":"p","x":nul})");
        QTest::newRow("unterminated skipped value") << QByteArray(R"({"n":1,"passage_id":"p","x":[1,2)");
    }

    void malformedText()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ContractCoding::DecodingError, ContractCoding::decoder().decode<Citation>(json));
    }

    void textForms_data()
    {
        QTest::addColumn<QByteArray>("literal");

        // Plain literals: moc misreads an escaped quote inside a raw string.
        QTest::newRow("escapes") << QByteArray("\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"");
        QTest::newRow("unicode escape") << QByteArray("\"caf\\u00e9 \\u00C9\"");
        QTest::newRow("surrogate pair") << QByteArray("\"\\ud83c\\udf99 fita\"");
        QTest::newRow("UTF-8") << QByteArray("\"produção · 🎙\"");
        QTest::newRow("escape between UTF-8") << QByteArray("\"ação\\nreação\"");
        QTest::newRow("empty") << QByteArray("\"\"");
    }

    // The expected text is QJsonDocument's own reading of the same document. The spaces and the
    // newline around the tokens check that whitespace between them is skipped.
    void textForms()
    {
        QFETCH(QByteArray, literal);
        const QByteArray json = R"({ "n" : 1 ,
            "passage_id" : )"
            + literal + " }\n";
        const QString expected
            = QJsonDocument::fromJson(json).object().value(QLatin1StringView("passage_id")).toString();
        QCOMPARE(ContractCoding::decoder().decode<Citation>(json).passageId, expected);
    }

    // Qt writes an unpaired surrogate of a text as an escape; the reader
    // takes each such escape as U+FFFD instead of refusing the document.
    void unpairedSurrogateEscapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");

        // A high surrogate not followed by a low one becomes U+FFFD, and a low surrogate that
        // comes next then pairs with the following high one. So two highs and a low give one
        // replacement and then the emoji.
        const QString replacement(QChar::ReplacementCharacter);
        QTest::newRow("lone high surrogate") << QByteArray(R"({"n":1,"passage_id":"\ud83c"})") << replacement;
        QTest::newRow("high surrogate before text")
            << QByteArray(R"({"n":1,"passage_id":"\ud83cx"})") << replacement + u'x';
        QTest::newRow("high surrogate before another escape")
            << QByteArray(R"({"n":1,"passage_id":"\ud83c\u0041"})") << replacement + u'A';
        QTest::newRow("two high surrogates, then a low one")
            << QByteArray(R"({"n":1,"passage_id":"\ud83c\ud83c\udf99"})") << replacement + QStringLiteral("🎙");
        QTest::newRow("lone low surrogate")
            << QByteArray(R"({"n":1,"passage_id":"a\udf99b"})") << u'a' + replacement + u'b';
        QTest::newRow("pair in reverse order")
            << QByteArray(R"({"n":1,"passage_id":"\udf99\ud83c"})") << replacement + replacement;
        // Lone surrogates in a skipped key and its value do not make the document fail; the member
        // that is read stays p.
        QTest::newRow("lone surrogate in a skipped key")
            << QByteArray(R"({"n":1,"passage_id":"p","\udc00":"\ud800"})") << QStringLiteral("p");
    }

    // Each row decodes the Citation and compares passage_id with the expected text.
    void unpairedSurrogateEscapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(ContractCoding::decoder().decode<Citation>(json).passageId, expected);
    }

    // Whatever the writer writes, the reader reads back: texts a user or the
    // service can put into a record, in a text field and as a map key.
    void hostileTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Lone surrogates come back as U+FFFD; every text in kept must come back unchanged.
        const QString replacement(QChar::ReplacementCharacter);
        const auto unit = [](char16_t u) { return QString(QChar(u)); };
        QTest::newRow("lone high surrogate") << u'a' + unit(0xD800) << u'a' + replacement;
        QTest::newRow("lone low surrogate") << unit(0xDC00) + u'b' << replacement + u'b';
        QTest::newRow("pair in reverse order") << unit(0xDF99) + unit(0xD83C) << replacement + replacement;
        QTest::newRow("high surrogate at the end")
            << QStringLiteral("fita") + unit(0xD83C) << QStringLiteral("fita") + replacement;
        const QString kept[] = {
            QStringLiteral("🎙 gravação"),
            QString(QChar(0)) + QStringLiteral("\x01\x1f\x7f\t\n\r"),
            QStringLiteral("\u2028\u2029"),
            QStringLiteral("\uFEFF\uFEFFtexto \uFEFF"),
            unit(0xFFFE) + unit(0xFFFF) + unit(0xDBFF) + unit(0xDFFF),
            QStringLiteral("\"\\/</script><!--"),
            QStringLiteral("a\u0301 e\u0303"),
            QString(),
        };
        // names[i] labels kept[i]. Both arrays hold eight entries in the same order, so an entry
        // added to one needs its partner in the other.
        const char* names[] = { "surrogate pair and accents", "NUL and control characters",
            "line and paragraph separators", "byte order mark inside", "noncharacters and U+10FFFF",
            "quotes, backslash, markup", "combining marks", "empty" };
        for (std::size_t i = 0; i < std::size(kept); ++i)
            QTest::newRow(names[i]) << kept[i] << kept[i];
    }

    // The text becomes both the voice's name and its only label, as key and as value. After it is
    // written and read back, each must equal the expected text.
    void hostileTextsRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        AccountVoice voice = ContractCoding::decoder().decode<AccountVoice>(sample(QStringLiteral("AccountVoice")));
        voice.name = text;
        voice.labels = { { text, text } };
        const QByteArray written = ContractCoding::encoder().encode(voice);
        const auto read = ContractCoding::decoder().decode<AccountVoice>(written);
        QCOMPARE(read.name, expected);
        QCOMPARE(read.labels, (QMap<QString, QString> { { expected, expected } }));
        // A list fails as a whole when one element fails: here none does.
        const QByteArray list = ContractCoding::encoder().encode(QList<AccountVoice> { voice, voice });
        // Two copies of the voice, written as a list, must read back as two elements.
        QCOMPARE(ContractCoding::decoder().decode<QList<AccountVoice>>(list).size(), 2);
    }

    // A text longer than its cap is cut where it is read, to the cap, and
    // ends in "…"; it is never split inside a character, however the text
    // is written. Here the short cap of an id.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QByteArray>("literal");
        QTest::addColumn<QString>("expected");

        // cap is counted in UTF-16 code units, not bytes. An "é" is two bytes in UTF-8 but one
        // unit, so cap of them pass whole. A cut text keeps cap - 1 units and then the ellipsis,
        // for cap units in all.
        const qsizetype cap = ContractCoding::maximumTextLength;
        const QString ellipsis = QStringLiteral("…");
        const QString emoji = QStringLiteral("🎙");
        QTest::newRow("at the cap, whole") << ('"' + QByteArray(cap, 'x') + '"') << QString(cap, u'x');
        QTest::newRow("one past the cap") << ('"' + QByteArray(cap + 1, 'x') + '"')
                                          << QString(cap - 1, u'x') + ellipsis;
        // Even a 20 MiB string is cut to the cap.
        QTest::newRow("far past the cap") << ('"' + QByteArray(20 * 1024 * 1024, 'x') + '"')
                                          << QString(cap - 1, u'x') + ellipsis;
        QTest::newRow("UTF-8 at the cap, whole") << ('"' + QStringLiteral("é").repeated(cap).toUtf8() + '"')
                                                 << QStringLiteral("é").repeated(cap);
        QTest::newRow("UTF-8 past the cap") << ('"' + QStringLiteral("é").repeated(cap + 1).toUtf8() + '"')
                                            << QStringLiteral("é").repeated(cap - 1) + ellipsis;
        QTest::newRow("escapes past the cap") << ('"' + QByteArray("\\u00e9").repeated(cap + 1) + '"')
                                              << QStringLiteral("é").repeated(cap - 1) + ellipsis;
        // Each "\n" escape and "é" together make two units. With a cap of 10, four pairs fill 8
        // units, a ninth "\n" fills the 9th and the ellipsis the 10th, which is cap / 2 - 1 pairs.
        QTest::newRow("escapes and UTF-8 mixed") << ('"' + QByteArray("\\n\xc3\xa9").repeated(cap) + '"')
                                                 << QStringLiteral("\né").repeated(cap / 2 - 1) + u'\n' + ellipsis;
        // A character of two code units that would pass the cap is left out
        // whole, so the text may end one short of it.
        QTest::newRow("pairs, odd room")
            << ('"' + QByteArray("a") + emoji.repeated(cap).toUtf8() + '"')
            << u'a' + emoji.repeated(cap / 2 - 1) + ellipsis;
        // Take a cap of 10. With "ab" in front, 7 units remain before the ellipsis: three emoji
        // take 6 and a fourth would need 8. The text is then ab, three emoji and the ellipsis, 9
        // units, which is cap / 2 - 2 emoji. With "a" alone, 8 units remain and four emoji fit,
        // cap / 2 - 1.
        QTest::newRow("pairs, even room")
            << ('"' + QByteArray("ab") + emoji.repeated(cap).toUtf8() + '"')
            << QStringLiteral("ab") + emoji.repeated(cap / 2 - 2) + ellipsis;
        QTest::newRow("escaped pairs, even room")
            << ('"' + QByteArray("ab") + QByteArray("\\ud83c\\udf99").repeated(cap) + '"')
            << QStringLiteral("ab") + emoji.repeated(cap / 2 - 2) + ellipsis;
    }

    // Sizes are compared first, so a mismatch reports the lengths before the long texts. Every
    // text read must stay within the cap.
    void longTextsAreCut()
    {
        QFETCH(QByteArray, literal);
        QFETCH(QString, expected);
        const QByteArray json = R"({"n":1,"passage_id":)" + literal + "}";
        const QString read = ContractCoding::decoder().decode<Citation>(json).passageId;
        QCOMPARE(read.size(), expected.size());
        QCOMPARE(read, expected);
        QVERIFY(read.size() <= ContractCoding::maximumTextLength);
    }

    // Which texts have the long cap: the answers, the passages, a script's
    // turns and a deck's Markdown and notes. Every other text member, and
    // every text in a list or a map, has the short one.
    void textCapsByMember_data()
    {
        // The path names the member, with a / between nested members and a final [] for the first
        // text of a list member.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qsizetype>("cap");

        const qsizetype text = ContractCoding::maximumTextLength;
        const qsizetype longText = ContractCoding::maximumLongTextLength;
        QTest::newRow("notebook title") << "Notebook" << "title" << text;
        QTest::newRow("source title") << "Source" << "title" << text;
        QTest::newRow("source error") << "Source" << "error" << text;
        QTest::newRow("job event summary") << "JobEvent" << "summary" << text;
        QTest::newRow("conversation title") << "Conversation" << "title" << text;
        QTest::newRow("slide body line") << "DeckSlide" << "body/[]" << text;
        QTest::newRow("label") << "AccountVoice" << "labels/accent" << text;
        QTest::newRow("answer") << "Exchange" << "assistant/text" << longText;
        QTest::newRow("answer's error") << "Exchange" << "assistant/error" << text;
        QTest::newRow("passage") << "Passage" << "text" << longText;
        QTest::newRow("passage shown for a citation") << "PassageView" << "text" << longText;
        QTest::newRow("passage's source title") << "PassageView" << "source_title" << text;
        QTest::newRow("script turn") << "ProductionTurn" << "text" << longText;
        QTest::newRow("deck Markdown") << "ProductionDeck" << "markdown" << longText;
        QTest::newRow("slide notes") << "DeckSlide" << "notes" << longText;
    }

    // readBack writes a text of `length` y's into the member and runs the edited sample through
    // codec(record).rewrite. It then walks the written JSON along the path, so "assistant/text"
    // goes into assistant and then into text. At the cap the text must come back whole; one past
    // it, it must come back as cap - 1 y's and the ellipsis.
    void textCapsByMember()
    {
        QFETCH(QString, record);
        QFETCH(QString, path);
        QFETCH(qsizetype, cap);

        // A path ending in "[]" names the first text of a list.
        const bool inList = path.endsWith(QStringLiteral("/[]"));
        // "body/[]" names the member body.
        const QString member = inList ? path.chopped(3) : path;
        const auto readBack = [&](qsizetype length) {
            QByteArray literal = '"' + QByteArray(length, 'y') + '"';
            if (inList)
                literal = '[' + literal + ']';
            const QByteArray written = codec(record).rewrite(editedSample(record, member, literal));
            QJsonValue value = QJsonDocument::fromJson(written).object();
            for (const QString& step : member.split(u'/'))
                value = value.toObject().value(step);
            return (inList ? value.toArray().at(0) : value).toString();
        };
        QCOMPARE(readBack(cap), QString(cap, u'y'));
        QCOMPARE(readBack(cap + 1), QString(cap - 1, u'y') + QStringLiteral("…"));
    }

    // Map keys are data, cut like any text of the map.
    void mapKeysAreCut()
    {
        // A key cap + 10 units long comes back as cap - 1 k's and the ellipsis, while its value v
        // stays as it is.
        const qsizetype cap = ContractCoding::maximumTextLength;
        const QByteArray json = editedSample(QStringLiteral("AccountVoice"), QStringLiteral("labels"),
            "{\"" + QByteArray(cap + 10, 'k') + "\":\"v\"}");
        const AccountVoice voice = ContractCoding::decoder().decode<AccountVoice>(json);
        const QString key = QString(cap - 1, u'k') + QStringLiteral("…");
        QCOMPARE(voice.labels, (QMap<QString, QString> { { key, QStringLiteral("v") } }));
    }

    // Outside texts that do not come through the reader are cut alike.
    void cutText_data()
    {
        // With a limit of 3, "abcd" keeps ab and the ellipsis. "a🎙bc" would need a, the emoji's
        // two units and the ellipsis, four in all, so the emoji is left out whole. "🎙bc" keeps the
        // emoji's two units and adds the ellipsis.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << QStringLiteral("abc") << qsizetype(3) << QStringLiteral("abc");
        QTest::newRow("long") << QStringLiteral("abcd") << qsizetype(3) << QStringLiteral("ab…");
        QTest::newRow("pair not split") << QStringLiteral("a🎙bc") << qsizetype(3) << QStringLiteral("a…");
        QTest::newRow("pair kept") << QStringLiteral("🎙bc") << qsizetype(3) << QStringLiteral("🎙…");
    }

    void cutText()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, expected);
        QCOMPARE(ContractCoding::cutText(text, limit), expected);
    }

    // A byte order mark may open a document; anywhere else it is no JSON.
    void byteOrderMarkOfADocument()
    {
        // One byte order mark before the document is read. A space before it, or a second mark
        // after it, makes the document fail.
        const QByteArray citation = R"({"n":1,"passage_id":"p"})";
        QCOMPARE(ContractCoding::decoder().decode<Citation>("\xEF\xBB\xBF" + citation).passageId, QStringLiteral("p"));
        QVERIFY_THROWS_EXCEPTION(
            ContractCoding::DecodingError, ContractCoding::decoder().decode<Citation>(" \xEF\xBB\xBF" + citation));
        QVERIFY_THROWS_EXCEPTION(ContractCoding::DecodingError,
            ContractCoding::decoder().decode<Citation>("\xEF\xBB\xBF\xEF\xBB\xBF" + citation));
    }

    // 5000 nested arrays, balanced, sit in a member Citation lacks. Depth alone must make the
    // decode fail, even though the value would only be skipped.
    void deepUnknownValueRefused()
    {
        const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
        const QByteArray json = R"({"n":1,"passage_id":"p","x":)" + deep + "}";
        QVERIFY_THROWS_EXCEPTION(ContractCoding::DecodingError, ContractCoding::decoder().decode<Citation>(json));
    }

    // The decoder also takes parsed QJsonValues. An object must give the same Notebook as its
    // text, an array gives a list of citations, and encodeValue returns a value whose id is the
    // sample's. An array where a Notebook's object is expected must throw.
    void readsFromJsonValues()
    {
        const QJsonObject object = QJsonDocument::fromJson(sample(QStringLiteral("Notebook"))).object();
        const auto notebook = ContractCoding::decoder().decode<Notebook>(QJsonValue(object));
        QCOMPARE(notebook, ContractCoding::decoder().decode<Notebook>(sample(QStringLiteral("Notebook"))));

        const QJsonArray citations
            = QJsonDocument::fromJson(R"([{"n":1,"passage_id":"a"},{"n":2,"passage_id":"b"}])").array();
        QCOMPARE(ContractCoding::decoder().decode<QList<Citation>>(QJsonValue(citations)),
            (QList<Citation> { { 1, QStringLiteral("a") }, { 2, QStringLiteral("b") } }));
        QCOMPARE(ContractCoding::encoder().encodeValue(notebook).toObject().value(QLatin1StringView("id")),
            QJsonValue(QStringLiteral("nb_7f3a9c")));
        QVERIFY_THROWS_EXCEPTION(
            ContractCoding::DecodingError, ContractCoding::decoder().decode<Notebook>(QJsonValue(citations)));
    }

    // Equal records must hash alike. Here that is checked for labels sent in another order, and
    // the distinctness of different records for an empty description and for notebooks in a QSet.
    void hashing()
    {
        const QByteArray json = sample(QStringLiteral("AccountVoice"));
        const auto voice = ContractCoding::decoder().decode<AccountVoice>(json);
        // The same labels in another order on the wire: equal and hashed alike.
        QByteArray reordered = json;
        // Moves "language": "pt" from before age to after it. Both replace calls depend on the
        // sample's exact spacing around these members.
        reordered.replace(R"("language": "pt", )", "")
            .replace(R"("age": "middle_aged")", R"("age": "middle_aged", "language": "pt")");
        const auto same = ContractCoding::decoder().decode<AccountVoice>(reordered);
        QCOMPARE(same, voice);
        QCOMPARE(qHash(same), qHash(voice));

        // An absent optional and an empty text are different values.
        AccountVoice withEmptyDescription = voice;
        withEmptyDescription.description = QString();
        QVERIFY(withEmptyDescription != voice);
        // The hashes of these two values must also differ.
        QVERIFY(qHash(withEmptyDescription) != qHash(voice));

        QSet<Notebook> notebooks;
        const auto notebook = ContractCoding::decoder().decode<Notebook>(sample(QStringLiteral("Notebook")));
        notebooks.insert(notebook);
        notebooks.insert(notebook);
        Notebook later = notebook;
        later.updatedAt = later.updatedAt.addSecs(1);
        notebooks.insert(later);
        // The same notebook inserted twice counts once; moving updatedAt by one second adds a
        // second entry.
        QCOMPARE(notebooks.size(), 2);
    }
};

// Runs the test class with a non-GUI application object, which is enough for code that needs no
// windows.
QTEST_GUILESS_MAIN(ContractCodingTest)
#include "ContractCodingTest.moc"
