/*
 * Table-driven checks of the list text rules: production labels and details, source status lines,
 * spoken positions, typed links and relative dates. Each `_data` slot builds a table whose columns
 * must be added in the order the rows stream their values, and the matching slot fetches one row
 * and compares a single call's result with it. Relative dates are always measured from a fixed
 * "now" of 15 May 2024, 18:00 in São Paulo, so no result depends on the machine's clock or zone.
 */
#include "Views/Window/ListRules.h"

#include "Views/Window/RelativeDate.h"

#include <QTest>
#include <QTimeZone>

using namespace Zozodadi;
using namespace Qt::StringLiterals;
using Unit = RelativeDate::Unit;

// Registering these enums as metatypes lets QTest::addColumn and QFETCH carry them in the data
// tables; without it the columns do not compile.
Q_DECLARE_METATYPE(SourceStatus)
Q_DECLARE_METATYPE(RelativeDate::Unit)

namespace {

// Only format, variant and duration vary between rows; the duration defaults to 60 so the label
// table need not give one.
Production made(const QString& format, const QString& variant, double duration = 60)
{
    // Fields not named here keep their default values.
    return { .id = u"p-1"_s, .format = format, .variant = variant, .title = u"Título"_s, .duration = duration };
}

// São Paulo keeps no summer time since 2019: every day has 24 hours.
const QByteArray saoPaulo = "America/Sao_Paulo";

// A wall-clock time in São Paulo's zone, with the time of day defaulting to midnight.
QDateTime inSaoPaulo(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(saoPaulo));
}

} // namespace

// The lists' decisions, each read from a table of the cases that matter.
class ListRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A podcast names its variant alone; every other format its label; a
    // format the catalogue does not know stands as sent. Ids match exactly.
    void productionLabel_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("label");
        QTest::newRow("conversa") << u"podcast"_s << u"conversa"_s << u"Conversa"_s;
        QTest::newRow("entrevista") << u"podcast"_s << u"entrevista"_s << u"Entrevista"_s;
        QTest::newRow("debate") << u"podcast"_s << u"debate"_s << u"Debate"_s;
        QTest::newRow("mesa redonda") << u"podcast"_s << u"mesa_redonda"_s << u"Mesa redonda"_s;
        // Each of these variants falls back to the format's own label: empty, unknown, a known id
        // in other capitals, or a known label typed in place of its id.
        QTest::newRow("podcast, empty variant") << u"podcast"_s << QString() << u"Podcast"_s;
        QTest::newRow("podcast, unknown variant") << u"podcast"_s << u"sarau"_s << u"Podcast"_s;
        QTest::newRow("podcast, variant in capitals") << u"podcast"_s << u"Debate"_s << u"Podcast"_s;
        QTest::newRow("podcast, the variant's label") << u"podcast"_s << u"mesa redonda"_s << u"Podcast"_s;
        QTest::newRow("palestra ignores a variant") << u"palestra"_s << u"debate"_s << u"Palestra"_s;
        QTest::newRow("monologo") << u"monologo"_s << QString() << u"Monólogo"_s;
        QTest::newRow("aula") << u"aula"_s << QString() << u"Aula"_s;
        QTest::newRow("reflexao") << u"reflexao"_s << QString() << u"Reflexão"_s;
        QTest::newRow("discurso") << u"discurso"_s << QString() << u"Discurso"_s;
        QTest::newRow("sermao") << u"sermao"_s << QString() << u"Sermão"_s;
        QTest::newRow("slide deck") << u"radedavu"_s << u"conversa"_s << u"Radedavu"_s;
        // A format is matched letter for letter, so capitals or an accent make it unknown and it
        // comes back exactly as sent.
        QTest::newRow("unknown format") << u"novela"_s << u"conversa"_s << u"novela"_s;
        QTest::newRow("format in capitals") << u"Podcast"_s << u"debate"_s << u"Podcast"_s;
        QTest::newRow("accented format") << u"monólogo"_s << QString() << u"monólogo"_s;
        // An empty format gives an empty label, not a fallback text.
        QTest::newRow("empty format") << QString() << QString() << QString();
    }
    void productionLabel()
    {
        QFETCH(QString, format);
        QFETCH(QString, variant);
        QFETCH(QString, label);
        // The name is qualified because, inside the class, an unqualified productionLabel would
        // find this test slot rather than the function under test.
        QCOMPARE(Zozodadi::productionLabel(made(format, variant)), label);
    }

    // The label, a middle dot between spaces and the duration; minutes are
    // not capped at 59, and a slide deck shows its duration too.
    void productionDetail_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("detail");
        // 3725 seconds are 62 minutes and 5 seconds, hence "62:05"; 65 gives "1:05" and 425 gives
        // "7:05", seconds always padded to two digits.
        QTest::newRow("round table, over an hour")
            << u"podcast"_s << u"mesa_redonda"_s << 3725.0 << u"Mesa redonda · 62:05"_s;
        QTest::newRow("podcast without variant") << u"podcast"_s << QString() << 3725.0 << u"Podcast · 62:05"_s;
        QTest::newRow("unknown format") << u"novela"_s << QString() << 65.0 << u"novela · 1:05"_s;
        QTest::newRow("slide deck") << u"radedavu"_s << QString() << 425.0 << u"Radedavu · 7:05"_s;
        // A zero duration is still shown as "0:00" rather than dropped.
        QTest::newRow("no duration") << u"aula"_s << QString() << 0.0 << u"Aula · 0:00"_s;
    }
    void productionDetail()
    {
        QFETCH(QString, format);
        QFETCH(QString, variant);
        QFETCH(double, duration);
        QFETCH(QString, detail);
        QCOMPARE(ListRules::productionDetail(made(format, variant, duration)), detail);
    }

    // The count is always followed by the plural.
    void statusLine_data()
    {
        QTest::addColumn<SourceStatus>("status");
        // The column is qint64, so every row casts its count; a plain int literal would not match
        // the column's type when fetched.
        QTest::addColumn<qint64>("passages");
        QTest::addColumn<QString>("line");
        QTest::newRow("processing") << SourceStatus::processing << qint64(0) << u"lendo…"_s;
        // While processing, and on failure, the passage count is ignored.
        QTest::newRow("processing with a count") << SourceStatus::processing << qint64(9) << u"lendo…"_s;
        QTest::newRow("ready, none") << SourceStatus::ready << qint64(0) << u"0 trechos"_s;
        QTest::newRow("ready, one") << SourceStatus::ready << qint64(1) << u"1 trechos"_s;
        QTest::newRow("ready, many") << SourceStatus::ready << qint64(1234) << u"1234 trechos"_s;
        QTest::newRow("failed") << SourceStatus::failed << qint64(3) << u"não foi possível ler"_s;
    }
    void statusLine()
    {
        QFETCH(SourceStatus, status);
        QFETCH(qint64, passages);
        QFETCH(QString, line);
        // Only the status and passage count are set; every other field keeps its default.
        QCOMPARE(ListRules::statusLine(Source { .status = status, .passageCount = passages }), line);
    }

    // A row's place counts from 1; both numbers grouped as in Brazil.
    void spokenPosition_data()
    {
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("said");
        // The index counts from 0 and is spoken from 1: index 0 of 1 is "1 de 1", and index
        // 1,234,566 is "1.234.567".
        QTest::newRow("alone") << qsizetype(0) << qsizetype(1) << u"1 de 1"_s;
        QTest::newRow("third of five thousand") << qsizetype(2) << qsizetype(5000) << u"3 de 5.000"_s;
        QTest::newRow("last of many") << qsizetype(1'234'566) << qsizetype(1'234'567) << u"1.234.567 de 1.234.567"_s;
    }
    void spokenPosition()
    {
        QFETCH(qsizetype, index);
        QFETCH(qsizetype, count);
        QFETCH(QString, said);
        QCOMPARE(ListRules::spokenPosition(index, count), said);
    }

    // Only the scheme is checked, letter for letter, once the spaces and
    // tabs at the ends are gone; a line break is no blank.
    void link_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("sent");
        QTest::newRow("https") << u"https://exemplo.org/a"_s << true << u"https://exemplo.org/a"_s;
        QTest::newRow("http") << u"http://exemplo.org"_s << true << u"http://exemplo.org"_s;
        QTest::newRow("scheme alone") << u"https://"_s << true << u"https://"_s;
        QTest::newRow("spaces and tabs around") << u" \t https://exemplo.org \t"_s << true << u"https://exemplo.org"_s;
        // U+00A0 (no-break space) and U+2003 (em space) are trimmed too, so blanks are not only
        // ASCII spaces and tabs.
        QTest::newRow("no-break spaces around") << u"\u00A0https://x.org\u2003"_s << true << u"https://x.org"_s;
        QTest::newRow("inner spaces stay") << u" https://x.org/a b "_s << true << u"https://x.org/a b"_s;
        // A trailing line break is kept and the link stays valid, since the scheme still opens the
        // text.
        QTest::newRow("line break at the end stays") << u"https://x.org\n"_s << true << u"https://x.org\n"_s;
        // A leading line break is neither trimmed nor allowed before the scheme, so the link is
        // refused.
        QTest::newRow("line break before") << u"\nhttps://x.org"_s << false << u"\nhttps://x.org"_s;
        QTest::newRow("empty") << QString() << false << QString();
        // Blanks alone trim to an empty text, which is refused.
        QTest::newRow("blanks only") << u" \t "_s << false << QString();
        QTest::newRow("no scheme") << u"exemplo.org"_s << false << u"exemplo.org"_s;
        QTest::newRow("another scheme") << u"ftp://exemplo.org"_s << false << u"ftp://exemplo.org"_s;
        QTest::newRow("capitals") << u"HTTPS://exemplo.org"_s << false << u"HTTPS://exemplo.org"_s;
        QTest::newRow("one capital") << u"Http://exemplo.org"_s << false << u"Http://exemplo.org"_s;
        QTest::newRow("one slash") << u"https:/exemplo.org"_s << false << u"https:/exemplo.org"_s;
        QTest::newRow("scheme cut short") << u"https:"_s << false << u"https:"_s;
    }
    void link()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, sent);
        // Validity and trimming are asked separately of the same input; the refused rows show
        // trimming still returns the text as typed.
        QCOMPARE(ListRules::isValidLink(typed), valid);
        QCOMPARE(ListRules::trimmedLink(typed), sent);
    }

    // The largest unit with a whole step of difference, counted on the
    // calendar: a day and a half back is "yesterday", twenty hours back
    // across midnight are hours.
    void relativeOffset_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<Unit>("unit");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("words");
        // Seen from 15 May 2024, 18:00 in São Paulo.
        QTest::newRow("the same moment") << inSaoPaulo(2024, 5, 15, 18) << Unit::second << 0 << u"agora"_s;
        QTest::newRow("half a second back")
            << inSaoPaulo(2024, 5, 15, 18).addMSecs(-500) << Unit::second << 0 << u"agora"_s;
        QTest::newRow("30 seconds back") << inSaoPaulo(2024, 5, 15, 17, 59, 30) << Unit::second << -30
                                         << u"há 30 segundos"_s;
        QTest::newRow("5 minutes back") << inSaoPaulo(2024, 5, 15, 17, 55) << Unit::minute << -5 << u"há 5 minutos"_s;
        QTest::newRow("1 hour back") << inSaoPaulo(2024, 5, 15, 17) << Unit::hour << -1 << u"há 1 hora"_s;
        // From 22:00 on the 14th to 18:00 on the 15th are 20 hours, short of a whole day, so hours
        // are used although the calendar day differs.
        QTest::newRow("20 hours back, over midnight")
            << inSaoPaulo(2024, 5, 14, 22) << Unit::hour << -20 << u"há 20 horas"_s;
        QTest::newRow("a day back") << inSaoPaulo(2024, 5, 14, 18) << Unit::day << -1 << u"ontem"_s;
        // 06:00 on the 14th is 36 hours back but only one calendar day, so it is yesterday, not
        // two days.
        QTest::newRow("a day and a half back") << inSaoPaulo(2024, 5, 14, 6) << Unit::day << -1 << u"ontem"_s;
        QTest::newRow("two days back") << inSaoPaulo(2024, 5, 13, 18) << Unit::day << -2 << u"anteontem"_s;
        // 09:00 on the 12th is 81 hours back and three calendar days, so days are counted by date,
        // not by hours elapsed.
        QTest::newRow("three days back") << inSaoPaulo(2024, 5, 12, 9) << Unit::day << -3 << u"há 3 dias"_s;
        QTest::newRow("a week back") << inSaoPaulo(2024, 5, 8, 18) << Unit::week << -1 << u"semana passada"_s;
        // 30 April is 15 days before 15 May: two whole weeks.
        QTest::newRow("two weeks back") << inSaoPaulo(2024, 4, 30, 12) << Unit::week << -2 << u"há 2 semanas"_s;
        QTest::newRow("a month back") << inSaoPaulo(2024, 4, 15, 18) << Unit::month << -1 << u"mês passado"_s;
        // 1 December 2023 is five calendar months before May 2024.
        QTest::newRow("five months back") << inSaoPaulo(2023, 12, 1) << Unit::month << -5 << u"há 5 meses"_s;
        QTest::newRow("a year back") << inSaoPaulo(2023, 5, 15, 18) << Unit::year << -1 << u"ano passado"_s;
        QTest::newRow("three years back") << inSaoPaulo(2021, 1, 1) << Unit::year << -3 << u"há 3 anos"_s;
        QTest::newRow("a day ahead") << inSaoPaulo(2024, 5, 16, 18) << Unit::day << 1 << u"amanhã"_s;
        QTest::newRow("an hour ahead") << inSaoPaulo(2024, 5, 15, 19) << Unit::hour << 1 << u"em 1 hora"_s;
        // Another zone's clock tells the same moment.
        QTest::newRow("the moment in UTC")
            << QDateTime(QDate(2024, 5, 14), QTime(21, 0), Qt::UTC) << Unit::day << -1 << u"ontem"_s;
    }
    void relativeOffset()
    {
        QFETCH(QDateTime, date);
        QFETCH(Unit, unit);
        QFETCH(int, value);
        QFETCH(QString, words);
        // The words come from the locale given here; the zone decides where each calendar day
        // begins.
        const RelativeDate dates(QLocale(u"pt_BR"_s), saoPaulo);
        const QDateTime now = inSaoPaulo(2024, 5, 15, 18);
        // The extra parentheses keep the comma in the braces from splitting the QCOMPARE macro's
        // arguments.
        QCOMPARE(dates.offset(date, now), (RelativeDate::Offset { unit, value }));
        QCOMPARE(dates.text(date, now), words);
    }

    // The words are the locale's.
    void relativeWordsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("yesterday");
        QTest::addColumn<QString>("threeDays");
        QTest::newRow("pt_BR") << u"pt_BR"_s << u"ontem"_s << u"há 3 dias"_s;
        // European Portuguese gives the same words as Brazilian for these two cases.
        QTest::newRow("pt_PT") << u"pt_PT"_s << u"ontem"_s << u"há 3 dias"_s;
        QTest::newRow("en_US") << u"en_US"_s << u"yesterday"_s << u"3 days ago"_s;
        QTest::newRow("de_DE") << u"de_DE"_s << u"gestern"_s << u"vor 3 Tagen"_s;
    }
    void relativeWordsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, yesterday);
        QFETCH(QString, threeDays);
        const RelativeDate dates { QLocale(locale), saoPaulo };
        const QDateTime now = inSaoPaulo(2024, 5, 15, 18);
        // Shifting "now" by whole days keeps its zone and time, so the offsets are exactly -1 and
        // -3 days.
        QCOMPARE(dates.text(now.addDays(-1), now), yesterday);
        QCOMPARE(dates.text(now.addDays(-3), now), threeDays);
    }
};

// The rules need no widgets, so the test runs with a core application only.
QTEST_GUILESS_MAIN(ListRulesTest)
#include "ListRulesTest.moc"
