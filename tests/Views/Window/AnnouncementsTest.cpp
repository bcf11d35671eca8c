/*
 * Checks, row by row, the texts that Announcements and Announcer produce for a screen reader from
 * a mission's events, from source status changes and from free text. Each _data slot declares
 * typed columns and fills named rows, and QTest then runs the matching slot once per row. That
 * slot pulls the columns back with QFETCH under the same names and types and compares one call's
 * result with the expected column. The file-local helpers build shared JobEvent values for a
 * single job, "job-1", so each row only varies the previous Heard state and the run's event list.
 */
#include "Views/Shared/Announcer.h"
#include "Views/Window/Announcements.h"

#include <QTest>

using namespace Zozodadi;
using namespace Qt::StringLiterals;
using Heard = Announcements::MissionHeard;

// QTest columns and QFETCH store values in QVariant, so every custom column type must be
// registered as a metatype here or the tables do not compile.
Q_DECLARE_METATYPE(std::optional<Heard>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(MissionRun)
Q_DECLARE_METATYPE(Source)

namespace {

// Every event gets jobId "job-1", so rows differ only by sequence, type, action and summary.
JobEvent stepEvent(qint64 seq, JobEventType type, const QString& action, const QString& summary)
{
    return { .seq = seq, .jobId = u"job-1"_s, .type = type, .action = action, .summary = summary };
}

// Wraps the events in a MissionRun whose job id is the argument; a non-empty error stands for a
// broken stream.
MissionRun run(const QString& job, QList<JobEvent> events, std::optional<QString> error = std::nullopt)
{
    return { .job = { .id = job }, .events = std::move(events), .error = std::move(error) };
}

// writing and written share the action "roteiro", so the second completes the first step rather
// than adding one.
const JobEvent writing = stepEvent(1, JobEventType::actionStarted, u"roteiro"_s, u"Escrevendo o roteiro"_s);
const JobEvent written = stepEvent(2, JobEventType::actionCompleted, u"roteiro"_s, u"Roteiro escrito"_s);
const JobEvent voicing = stepEvent(3, JobEventType::actionStarted, u"vozes"_s, u"Gravando as vozes"_s);
// done and asking both take sequence 4; each is an alternative last event used in a different row.
const JobEvent done = stepEvent(4, JobEventType::completed, QString(), u"Produção pronta"_s);
const JobEvent asking = stepEvent(4, JobEventType::waitingForUser, QString(), u"Aguardando você"_s);

} // namespace

// What a screen reader is told of a mission as it goes, read from a table of
// the moments that matter; and how a long or broken text is said.
class AnnouncementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The before column is the prior Heard state, and none in the said column means nothing is
    // announced.
    void missionNews_data()
    {
        QTest::addColumn<std::optional<Heard>>("before");
        QTest::addColumn<MissionRun>("now");
        QTest::addColumn<std::optional<QString>>("said");
        const std::optional<QString> none;
        QTest::newRow("a run just started, no step yet") << std::optional<Heard>() << run(u"job-1"_s, {}) << none;
        QTest::newRow("its first step") << std::optional<Heard>(Heard { u"job-1"_s, 0, false })
                                        << run(u"job-1"_s, { writing })
                                        << std::optional(u"Missão em andamento: Escrevendo o roteiro"_s);
        // Adding written to the same action under a previous count of 1 is expected to announce
        // nothing, while the next row's new action, voicing, is.
        QTest::newRow("the step done in place")
            << std::optional<Heard>(Heard { u"job-1"_s, 1, false }) << run(u"job-1"_s, { writing, written }) << none;
        QTest::newRow("a step added") << std::optional<Heard>(Heard { u"job-1"_s, 1, false })
                                      << run(u"job-1"_s, { writing, written, voicing })
                                      << std::optional(u"Missão em andamento: Gravando as vozes"_s);
        QTest::newRow("waiting for the user goes on")
            << std::optional<Heard>(Heard { u"job-1"_s, 2, false })
            << run(u"job-1"_s, { writing, written, voicing, asking })
            << std::optional(u"Missão em andamento: Aguardando você"_s);
        QTest::newRow("the end") << std::optional<Heard>(Heard { u"job-1"_s, 2, false })
                                 << run(u"job-1"_s, { writing, written, voicing, done })
                                 << std::optional(u"Última missão: Produção pronta"_s);
        QTest::newRow("an end already heard")
            << std::optional<Heard>(Heard { u"job-1"_s, 3, true }) << run(u"job-1"_s, { writing, voicing, done })
            << none;
        QTest::newRow("the stream broke") << std::optional<Heard>(Heard { u"job-1"_s, 1, false })
                                          << run(u"job-1"_s, { writing }, u"A conexão caiu."_s)
                                          << std::optional(u"Última missão: A conexão caiu."_s);
        QTest::newRow("broke before any step")
            << std::optional<Heard>(Heard { u"job-1"_s, 0, false }) << run(u"job-1"_s, {}, u"A conexão caiu."_s)
            << std::optional(u"Última missão: A conexão caiu."_s);
        // A completed event with an empty summary yields the bare prefix "Última missão" with no
        // colon.
        QTest::newRow("ended without a word") << std::optional<Heard>(Heard { u"job-1"_s, 0, false })
                                              << run(u"job-1"_s, { stepEvent(1, JobEventType::completed, {}, {}) })
                                              << std::optional(u"Última missão"_s);
        // Another production: its steps count from none.
        QTest::newRow("a new run's first step")
            << std::optional<Heard>(Heard { u"job-0"_s, 5, true }) << run(u"job-1"_s, { writing })
            << std::optional(u"Missão em andamento: Escrevendo o roteiro"_s);
    }

    void missionNews()
    {
        QFETCH(std::optional<Heard>, before);
        QFETCH(MissionRun, now);
        QFETCH(std::optional<QString>, said);
        // The summary is built from the same events as the run, so the two arguments always agree.
        QCOMPARE(Announcements::missionNews(before, now, MissionSummary(now.events)), said);
    }

    // A source is news once, when the service could not read it: known and
    // not failed before, failed now.
    void sourceNews_data()
    {
        QTest::addColumn<QList<Source>>("before");
        QTest::addColumn<QList<Source>>("now");
        QTest::addColumn<QStringList>("said");
        // Without a title the lambda names the source "Fonte " plus its id, which is the text the
        // expected messages start with.
        const auto made = [](const QString& id, SourceStatus status, const QString& title = {},
                              std::optional<QString> error = std::nullopt) {
            return Source { .id = id,
                .title = title.isEmpty() ? u"Fonte "_s + id : title,
                .origin = u"https://exemplo.org/"_s + id,
                .status = status,
                .error = std::move(error) };
        };
        const Source reading = made(u"s-1"_s, SourceStatus::processing);
        const Source failed = made(u"s-1"_s, SourceStatus::failed, {}, u"A página não respondeu."_s);
        QTest::newRow("read, then failed") << QList { reading } << QList { failed }
                                           << QStringList { u"Fonte s-1: não foi possível ler. A página não respondeu."_s };
        QTest::newRow("ready, then failed") << QList { made(u"s-1"_s, SourceStatus::ready) } << QList { failed }
                                            << QStringList { u"Fonte s-1: não foi possível ler. A página não respondeu."_s };
        QTest::newRow("failed already") << QList { failed } << QList { failed } << QStringList();
        QTest::newRow("first met failed") << QList<Source>() << QList { failed } << QStringList();
        QTest::newRow("read at last") << QList { reading } << QList { made(u"s-1"_s, SourceStatus::ready) }
                                      << QStringList();
        // With no title and no error, the expected message falls back to the origin URL and has no
        // trailing reason sentence.
        QTest::newRow("no title, no reason")
            << QList { made(u"s-2"_s, SourceStatus::processing) }
            << QList { Source { .id = u"s-2"_s, .origin = u"https://exemplo.org/s-2"_s, .status = SourceStatus::failed } }
            << QStringList { u"https://exemplo.org/s-2: não foi possível ler"_s };
        // Two sources failing in one update give two messages, in the order the sources appear in
        // the now list.
        QTest::newRow("two at once") << QList { reading, made(u"s-3"_s, SourceStatus::processing, u"Cheias"_s) }
                                     << QList { failed, made(u"s-3"_s, SourceStatus::failed, u"Cheias"_s) }
                                     << QStringList { u"Fonte s-1: não foi possível ler. A página não respondeu."_s,
                                            u"Cheias: não foi possível ler"_s };
    }

    void sourceNews()
    {
        QFETCH(QList<Source>, before);
        QFETCH(QList<Source>, now);
        QFETCH(QStringList, said);
        QCOMPARE(Announcements::sourceNews(before, now), said);
    }

    // Said on one line, and no longer than a notification should be, cut
    // without splitting a character.
    void spokenText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        // A string of exactly spokenLimit characters, used as both the longest uncut input and the
        // base of the cut cases.
        const QString limit(Announcer::spokenLimit, u'a');
        QTest::newRow("plain") << u"Resposta curta."_s << u"Resposta curta."_s;
        QTest::newRow("lines and tabs") << u" Primeira\nsegunda\tterceira \n"_s << u"Primeira segunda terceira"_s;
        // Text made only of whitespace is expected to give a null QString, not a space.
        QTest::newRow("blank") << u" \n\t"_s << QString();
        QTest::newRow("at the limit") << limit << limit;
        // Three characters past the limit: the first limit characters are kept and a single
        // ellipsis is appended.
        QTest::newRow("past the limit") << limit + u"bcd"_s << limit + u"…"_s;
        // The emoji is a surrogate pair starting at index limit − 1, so cutting at limit would
        // split it; the expected text drops the whole emoji before the ellipsis.
        const QString emoji = limit.left(limit.size() - 1) + u"😀fim"_s;
        QTest::newRow("emoji at the cut") << emoji << limit.left(limit.size() - 1) + u"…"_s;
    }

    void spokenText()
    {
        QFETCH(QString, text);
        QFETCH(QString, said);
        QCOMPARE(Announcer::spoken(text), said);
    }
};

// Only free functions are exercised, so the test runs without creating any application object.
QTEST_APPLESS_MAIN(AnnouncementsTest)
#include "AnnouncementsTest.moc"
