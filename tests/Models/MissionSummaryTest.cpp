#include "Models/MissionSummary.h"

#include "JobEventScript.h"

#include <QLocale>
#include <QTest>

using namespace Zozodadi;
using namespace JobEventScript;

Q_DECLARE_METATYPE(QList<JobEvent>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A mission with `done` steps done, `returns` of them returned, one running
// step, an end, and a running step of no action: only the steps done count.
QList<JobEvent> missionWith(int done, int returns)
{
    QList<JobEvent> events { started(1), begins(2, QStringLiteral("revisar")) };
    qint64 seq = 3;
    for (int i = 0; i < done; ++i) {
        const QString action = QStringLiteral("passo-%1").arg(i);
        events.append(begins(seq++, action));
        events.append(i < returns ? JobEventScript::returns(seq++, action) : completes(seq++, action));
    }
    events.append(waits(seq++));
    events.append(JobEventScript::event(seq, JobEventType::actionStarted));
    return events;
}

} // namespace

class MissionSummaryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The line counts the steps done, a returned one too, never a running,
    // failed or finished one, and groups the digits as the row of omitted
    // steps does. The rows of the table below "one-done" are the ones the
    // line's own rules give as examples.
    void counts_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("returns");
        QTest::addColumn<QString>("line");
        const QString a = QStringLiteral("a");
        QTest::newRow("nothing-yet") << QList<JobEvent> { started(1) } << 0 << 0 << QStringLiteral("0 passos");
        QTest::newRow("one-running") << QList<JobEvent> { started(1), begins(2, a) } << 0 << 0
                                     << QStringLiteral("0 passos");
        QTest::newRow("one-done") << QList<JobEvent> { begins(2, a), completes(3, a) } << 1 << 0
                                  << QStringLiteral("1 passo");
        QTest::newRow("one-done-one-running")
            << QList<JobEvent> { begins(2, a), completes(3, a), begins(4, u"b"_qs) } << 1 << 0
            << QStringLiteral("1 passo");
        QTest::newRow("one-returned") << QList<JobEvent> { begins(2, a), JobEventScript::returns(3, a) } << 1 << 1
                                      << QStringLiteral("1 passo · ↩ 1 volta");
        QTest::newRow("failed-and-ended")
            << QList<JobEvent> { begins(2, a), fails(3), ends(4) } << 0 << 0 << QStringLiteral("0 passos");
        QTest::newRow("three-one-back") << missionWith(3, 1) << 3 << 1 << QStringLiteral("3 passos · ↩ 1 volta");
        QTest::newRow("five-two-back") << missionWith(5, 2) << 5 << 2 << QStringLiteral("5 passos · ↩ 2 voltas");
        QTest::newRow("thousands") << missionWith(1200, 1001) << 1200 << 1001
                                   << QStringLiteral("1.200 passos · ↩ 1.001 voltas");
    }
    void counts()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(int, done);
        QFETCH(int, returns);
        QFETCH(QString, line);
        const MissionSummary summary(events);
        QCOMPARE(summary.done(), done);
        QCOMPARE(summary.returns(), returns);
        QCOMPARE(summary.counts(), line);
    }

    // Failed, finished and running steps are not done.
    void onlyDoneAndReturnedCount()
    {
        const MissionSummary summary({ begins(2, QStringLiteral("a")), fails(3), ends(4), waits(5),
            returns(6, QStringLiteral("b")), begins(7, QStringLiteral("c")) });
        QCOMPARE(summary.steps().size(), 6);
        QCOMPARE(summary.done(), 1);
        QCOMPARE(summary.returns(), 1);
    }

    void current_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<QString>("current"); // its id; empty for none
        QTest::newRow("no-events") << QList<JobEvent> {} << QString();
        QTest::newRow("nothing-runs") << QList<JobEvent> { completes(2, QStringLiteral("a")), ends(3) } << QString();
        QTest::newRow("newest-running-before-ends") << QList<JobEvent> { begins(2, QStringLiteral("a")),
            begins(3, QStringLiteral("b")), completes(4, QStringLiteral("a")), begins(5, QStringLiteral("c")),
            completes(6, QStringLiteral("c")), waits(7), fails(8) }
                                                    << QStringLiteral("b");
        QTest::newRow("last-of-several") << QList<JobEvent> { begins(2, QStringLiteral("a")),
            begins(3, QStringLiteral("b")) }
                                         << QStringLiteral("b");
    }
    void current()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(QString, current);
        const MissionSummary summary(events);
        QCOMPARE(summary.current().has_value(), !current.isEmpty());
        if (summary.current())
            QCOMPARE(summary.current()->id, current);
    }

    // A run whose events stopped for good: each running step becomes
    // interrupted, in its place, and none is current; the counts stay, and
    // the other steps keep their states.
    void interruptingEndsEveryRunningStep()
    {
        using State = Step::State;
        MissionSummary summary({ begins(2, QStringLiteral("a")), begins(3, QStringLiteral("b")),
            completes(4, QStringLiteral("a")), returns(5, QStringLiteral("c")), begins(6, QStringLiteral("d")) });
        const QString counts = summary.counts();
        summary.interrupt();
        QList<State> states;
        for (const Step& step : summary.steps())
            states << step.state;
        QCOMPARE(states, (QList { State::done, State::interrupted, State::returned, State::interrupted }));
        QCOMPARE(summary.current(), std::nullopt);
        QCOMPARE(summary.counts(), counts);
        QCOMPARE(summary.steps().at(1).title, QStringLiteral("e3"));

        QList<Step> folded = Step::from({ begins(2, QStringLiteral("a")), ends(3) });
        Step::interrupt(folded);
        QCOMPARE(folded.first().state, State::interrupted);
        QCOMPARE(folded.last().state, State::finished);
    }

    // Kept event by event, the summary gives after every event what folding
    // all the events so far at once gives, on a long scripted run and on the
    // runs the fold has rules for.
    void addingEventByEventGivesTheWholeFold_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
        QList<JobEvent> long_ { started(1) };
        for (qint64 seq = 2; long_.size() < 400;) {
            const QString action = QStringLiteral("acao-%1").arg(seq % 7);
            long_ << begins(seq, action);
            ++seq;
            long_ << (seq % 4 == 0 ? returns(seq, action) : completes(seq, action));
            ++seq;
            if (seq % 23 == 0)
                long_ << waits(seq++);
        }
        long_ << ends(long_.size() + 1);
        QTest::newRow("long-run") << long_;
        QTest::newRow("several-running-finish-out-of-order")
            << QList<JobEvent> { begins(2, a), begins(3, b), begins(4, c), completes(5, c), returns(6, a),
                   completes(7, b), begins(8, a) };
        QTest::newRow("running-step-updated-in-place")
            << QList<JobEvent> { begins(2, a), begins(3, a), begins(4, a), completes(5, a) };
        QTest::newRow("repeated-events")
            << QList<JobEvent> { begins(2, a), begins(2, a), completes(3, a), completes(3, a), returns(4, a),
                   returns(4, a), ends(5), ends(5) };
        QTest::newRow("seq-out-of-order")
            << QList<JobEvent> { begins(9, a), begins(4, b), completes(2, a), fails(1), begins(7, a),
                   completes(3, b) };
        QTest::newRow("no-action") << QList<JobEvent> { JobEventScript::event(2, JobEventType::actionStarted),
            JobEventScript::event(3, JobEventType::actionCompleted),
            JobEventScript::event(3, JobEventType::actionStarted), begins(4, a) };
        QTest::newRow("hash-in-action-names")
            << QList<JobEvent> { begins(2, QStringLiteral("a#1")), completes(3, a), begins(4, a),
                   completes(5, QStringLiteral("a#1")), begins(6, QStringLiteral("#a")) };
        QTest::newRow("goes-on-after-an-end")
            << QList<JobEvent> { started(1), begins(2, a), ends(3), completes(4, a), begins(5, a), fails(6),
                   started(7), begins(8, b) };
    }
    void addingEventByEventGivesTheWholeFold()
    {
        QFETCH(QList<JobEvent>, events);
        MissionSummary kept;
        for (qsizetype i = 0; i < events.size(); ++i) {
            kept.add(events.at(i));
            const MissionSummary whole(events.first(i + 1));
            QCOMPARE(kept.steps(), whole.steps());
            QCOMPARE(kept.steps(), Step::from(events.first(i + 1)));
            QCOMPARE(kept.current(), whole.current());
            QCOMPARE(kept.done(), whole.done());
            QCOMPARE(kept.returns(), whole.returns());
            QCOMPARE(kept.counts(), whole.counts());
            // Nothing else differs either: what is kept to fold the next event
            // is what the whole fold keeps.
            QVERIFY(kept == whole);
        }
    }

    // A job whose feed names ever more steps: the summary holds the newest
    // steps under one row that counts those let go of, keeps the step that
    // runs now and the job's end, counts every step, and is still what
    // folding all the events at once gives.
    void aLongJobKeepsItsNewestSteps_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<qsizetype>("made");
        QTest::addColumn<qsizetype>("omitted");
        QTest::addColumn<qsizetype>("shown"); // steps held, the omitted row included
        QTest::addColumn<QString>("firstKept"); // the id of the step under the omitted row
        QTest::addColumn<QString>("current"); // its id; empty for none
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("done");
        // The counts line: the steps done, those let go of included.
        QTest::addColumn<QString>("counts");
        const auto named = [](int i) { return QStringLiteral("p-%1").arg(i); };
        const QString orchestrate = QStringLiteral("orquestrar");
        qint64 seq = 1;

        // The oldest go a thousand at a time from the 10 001st step on: 16
        // times for 25 001 steps.
        QList<JobEvent> distinct { started(seq++) };
        for (int i = 0; i < 25000; ++i) {
            distinct << begins(seq++, named(i));
            distinct << completes(seq++, named(i));
        }
        distinct << ends(seq);
        QTest::newRow("distinct-actions-each-done")
            << distinct << qsizetype(25001) << qsizetype(16000) << qsizetype(9002) << named(16000) << QString()
            << QStringLiteral("fim-%1").arg(seq) << 25000 << QStringLiteral("25.000 passos");

        // Steps that no longer run go first: the one running all along stays,
        // right under the omitted row.
        seq = 1;
        QList<JobEvent> throughout { started(seq++), begins(seq++, orchestrate) };
        for (int i = 0; i < 25000; ++i) {
            throughout << begins(seq++, named(i));
            throughout << completes(seq++, named(i));
        }
        QTest::newRow("one-runs-throughout")
            << throughout << qsizetype(25001) << qsizetype(16000) << qsizetype(9002) << orchestrate << orchestrate
            << named(24999) << 25000 << QStringLiteral("25.000 passos");

        // Nothing but running steps: the oldest of them go, the newest runs.
        seq = 1;
        QList<JobEvent> running;
        for (int i = 0; i < 25000; ++i)
            running << begins(seq++, named(i));
        QTest::newRow("every-step-runs") << running << qsizetype(25000) << qsizetype(16000) << qsizetype(9001)
                                         << named(16000) << named(24999) << named(24999) << 0
                                         << QStringLiteral("0 passos");

        // An action whose steps have all gone counts them afresh.
        seq = 1;
        const QString back = QStringLiteral("volta");
        QList<JobEvent> comesBack { begins(seq++, back), completes(seq++, back) };
        for (int i = 0; i < 10000; ++i) {
            comesBack << begins(seq++, named(i));
            comesBack << completes(seq++, named(i));
        }
        comesBack << begins(seq++, back);
        QTest::newRow("an-action-comes-back") << comesBack << qsizetype(10002) << qsizetype(1000) << qsizetype(9003)
                                              << named(999) << back << back << 10001 << QStringLiteral("10.001 passos");
    }
    void aLongJobKeepsItsNewestSteps()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(qsizetype, made);
        QFETCH(qsizetype, omitted);
        QFETCH(qsizetype, shown);
        QFETCH(QString, firstKept);
        QFETCH(QString, current);
        QFETCH(QString, last);
        QFETCH(int, done);
        QFETCH(QString, counts);
        MissionSummary kept;
        for (qsizetype i = 0; i < events.size(); ++i) {
            kept.add(events.at(i));
            QVERIFY(kept.steps().size() <= StepFold::keptSteps);
        }
        const MissionSummary whole(events);
        QVERIFY(kept == whole);
        QCOMPARE(Step::from(events), whole.steps());

        const QList<Step>& steps = whole.steps();
        QCOMPARE(whole.made(), made);
        QCOMPARE(steps.size(), shown);
        QCOMPARE(steps.first().state, Step::State::omitted);
        QCOMPARE(steps.first().title,
            QStringLiteral("%1 passos anteriores omitidos")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(omitted)));
        QCOMPARE(steps.at(1).id, firstKept);
        QCOMPARE(whole.current() ? whole.current()->id : QString(), current);
        QCOMPARE(steps.last().id, last);
        QCOMPARE(whole.done(), done);
        QCOMPARE(whole.counts(), counts);
        // The first half of the run folded at once is what was kept then.
        const qsizetype half = events.size() / 2;
        MissionSummary halfway;
        for (qsizetype i = 0; i < half; ++i)
            halfway.add(events.at(i));
        QVERIFY(halfway == MissionSummary(events.first(half)));
    }

    // The newest steps as a given number of rows, the first standing for
    // the steps before them.
    void newestSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("fewer") << 3 << 5
                               << QStringList { QStringLiteral("e2"), QStringLiteral("e3"), QStringLiteral("e4") };
        QTest::newRow("as many") << 5 << 5
                                 << QStringList { QStringLiteral("e2"), QStringLiteral("e3"), QStringLiteral("e4"),
                                        QStringLiteral("e5"), QStringLiteral("e6") };
        QTest::newRow("more") << 6 << 5
                              << QStringList { QStringLiteral("2 passos anteriores omitidos"), QStringLiteral("e4"),
                                     QStringLiteral("e5"), QStringLiteral("e6"), QStringLiteral("e7") };
        QTest::newRow("thousands") << 2500 << 4
                                   << QStringList { QStringLiteral("2.497 passos anteriores omitidos"),
                                          QStringLiteral("e2499"), QStringLiteral("e2500"), QStringLiteral("e2501") };
    }
    void newestSteps()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(QStringList, titles);
        QList<JobEvent> events;
        for (int i = 0; i < count; ++i)
            events << ends(i + 2);
        const QList<Step> shown = MissionSummary(events).newestSteps(rows);
        QStringList seen;
        for (const Step& step : shown)
            seen << step.title;
        QCOMPARE(seen, titles);
        // The omitted row bears the time of the newest step it stands for.
        if (count > rows)
            QCOMPARE(shown.first().at, base.addSecs(count - rows + 2));
    }

    void finished_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("finished");
        const std::optional<QString> none;
        const std::optional<QString> cut = QStringLiteral("Não foi possível acompanhar a missão.");
        QTest::newRow("fresh") << QList<JobEvent> {} << none << false;
        QTest::newRow("running") << QList<JobEvent> { started(1), begins(2, QStringLiteral("a")) } << none << false;
        QTest::newRow("waiting-for-user")
            << QList<JobEvent> { begins(2, QStringLiteral("a")), waits(3) } << none << false;
        QTest::newRow("completed") << QList<JobEvent> { begins(2, QStringLiteral("a")), ends(3) } << none << true;
        QTest::newRow("failed") << QList<JobEvent> { fails(1) } << none << true;
        QTest::newRow("went-on-after-an-end")
            << QList<JobEvent> { ends(2), begins(3, QStringLiteral("a")) } << none << false;
        QTest::newRow("stream-failed-before-any-event") << QList<JobEvent> {} << cut << true;
        QTest::newRow("stream-failed-while-running")
            << QList<JobEvent> { begins(2, QStringLiteral("a")) } << cut << true;
    }
    void finished()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(std::optional<QString>, error);
        QFETCH(bool, finished);
        QCOMPARE(MissionSummary::finished(events, error), finished);
    }
};

QTEST_APPLESS_MAIN(MissionSummaryTest)
#include "MissionSummaryTest.moc"
