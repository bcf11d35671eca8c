/*
 * Checks how Step::from folds a list of job events into steps, and how Step::action reads an
 * action back out of a step id. Each fold row pairs events built by the JobEventScript helpers
 * with Expected records, which stepOf turns into whole Steps, so one comparison covers id, title,
 * state, time and decider together. The rows pin these rules: starts of the job make no step, a
 * later pass of a finished action gets a counted id, completions and returns meet their action's
 * running step wherever it stands, and each end makes a step of its own.
 */
#include "Models/Step.h"

#include "JobEventScript.h"

#include <QTest>

using namespace Zozodadi;
using namespace JobEventScript;
using State = Step::State;

namespace {

// A step as a test expects it: its title and time come from event `from`.
struct Expected {
    QString id;
    State state;
    // The event's number: it picks the title through summaryOf and the time as that many seconds
    // after base, so one number stands for both.
    qint64 from;
    // Left empty when no decider is expected; the folded step must then hold none either.
    std::optional<QString> decidedBy {};
};

Step stepOf(const Expected& expected)
{
    return { expected.id, summaryOf(expected.from), expected.state, base.addSecs(expected.from), expected.decidedBy };
}

const QString planning = QStringLiteral("plan");
const QString writing = QStringLiteral("write");
const QString ana = QStringLiteral("ana");
const QString bia = QStringLiteral("bia");

} // namespace

// QTest columns and QFETCH need these list types registered as metatypes.
Q_DECLARE_METATYPE(QList<JobEvent>)
Q_DECLARE_METATYPE(QList<Expected>)

class StepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fold_data()
    {
        QTest::addColumn<QList<JobEvent>>("events");
        QTest::addColumn<QList<Expected>>("steps");

        // Plan begins (ana) and completes at 3, so it is done at 3. Write begins (bia) and returns
        // at 5. The next begin of write finds no running write step and opens write#1, which
        // completes at 7 with ana. started makes no step, and ends(8) makes fim-8.
        QTest::newRow("worked-example") << QList<JobEvent> { started(1), begins(2, planning, ana),
            completes(3, planning), begins(4, writing, bia), returns(5, writing), begins(6, writing, ana),
            completes(7, writing), ends(8) }
                                        << QList<Expected> { { planning, State::done, 3, ana },
                                               { writing, State::returned, 5, bia },
                                               { QStringLiteral("write#1"), State::done, 7, ana },
                                               { QStringLiteral("fim-8"), State::finished, 8 } };
        QTest::newRow("no-events") << QList<JobEvent> {} << QList<Expected> {};
        // Starts of the job alone fold to no steps at all.
        QTest::newRow("only-started") << QList<JobEvent> { started(1), started(2) } << QList<Expected> {};
        QTest::newRow("completed-without-start")
            << QList<JobEvent> { completes(4, planning, ana) } << QList<Expected> { { planning, State::done, 4, ana } };
        QTest::newRow("returned-without-start") << QList<JobEvent> { returns(4, planning, bia) }
                                                << QList<Expected> { { planning, State::returned, 4, bia } };
        // A begin on a step that is already running moves its time to the later event but keeps
        // the first decider.
        QTest::newRow("second-start-updates-the-running-step") << QList<JobEvent> { begins(2, planning, ana),
            begins(3, planning, bia) } << QList<Expected> { { planning, State::running, 3, ana } };
        QTest::newRow("completes-where-it-stands")
            << QList<JobEvent> { begins(2, planning), begins(3, writing), completes(4, planning) }
            << QList<Expected> { { planning, State::done, 4 }, { writing, State::running, 3 } };
        // Passes of one action count on from the first: write, write#1, write#2. A step keeps the
        // place where it was opened, so write#2, opened at 6, stays ahead of plan even after its
        // time moves to 8.
        QTest::newRow("later-passes-count-on")
            << QList<JobEvent> { begins(2, writing), returns(3, writing), begins(4, writing), completes(5, writing),
                   begins(6, writing), completes(7, planning), begins(8, writing) }
            << QList<Expected> { { writing, State::returned, 3 }, { QStringLiteral("write#1"), State::done, 5 },
                   { QStringLiteral("write#2"), State::running, 8 }, { planning, State::done, 7 } };
        // A completion names a decider of its own, but the step keeps the begin's decider, even an
        // empty one.
        QTest::newRow("completion-keeps-the-start's-decider") << QList<JobEvent> {
            begins(2, planning, ana), completes(3, planning, bia), begins(4, writing), completes(5, writing, bia)
        } << QList<Expected> { { planning, State::done, 3, ana }, { writing, State::done, 5 } };
        // Events with no action get an id from their number and never meet each other.
        QTest::newRow("events-without-action-never-meet")
            << QList<JobEvent> { JobEventScript::event(2, JobEventType::actionStarted),
                   JobEventScript::event(3, JobEventType::actionCompleted) }
            << QList<Expected> { { QStringLiteral("acao-2"), State::running, 2 },
                   { QStringLiteral("acao-3"), State::done, 3 } };
        QTest::newRow("end-closes-nothing")
            << QList<JobEvent> { begins(2, planning), ends(3), completes(4, planning), fails(5) }
            << QList<Expected> { { planning, State::done, 4 }, { QStringLiteral("fim-3"), State::finished, 3 },
                   { QStringLiteral("fim-5"), State::failed, 5 } };
        QTest::newRow("running-step-outlives-the-end")
            << QList<JobEvent> { begins(2, planning), fails(3) }
            << QList<Expected> { { planning, State::running, 2 }, { QStringLiteral("fim-3"), State::failed, 3 } };
        QTest::newRow("every-end-its-own-step")
            << QList<JobEvent> { waits(4), ends(9), ends(9) }
            << QList<Expected> { { QStringLiteral("fim-4"), State::finished, 4 },
                   { QStringLiteral("fim-9"), State::finished, 9 }, { QStringLiteral("fim-9"), State::finished, 9 } };
        // Events fold in the order given, not by number: once plan is done, the begin at 3 opens
        // plan#1, which the completion at 2 then closes.
        QTest::newRow("order-given-not-seq")
            << QList<JobEvent> { completes(7, planning), begins(3, planning), ends(1), completes(2, planning) }
            << QList<Expected> { { planning, State::done, 7 }, { QStringLiteral("plan#1"), State::done, 2 },
                   { QStringLiteral("fim-1"), State::finished, 1 } };
        // An action whose name holds "#" belongs to the action before it, so
        // its steps never meet and their ids repeat.
        QTest::newRow("hash-in-action-repeats-ids")
            << QList<JobEvent> { begins(2, QStringLiteral("a#b")), completes(3, QStringLiteral("a#b")) }
            << QList<Expected> { { QStringLiteral("a#b"), State::running, 2 },
                   { QStringLiteral("a#b"), State::done, 3 } };
        // The completion's action a meets the step a#b, because Step::action reads a#b as a.
        QTest::newRow("hash-in-action-meets-its-prefix") << QList<JobEvent> { begins(2, QStringLiteral("a#b")),
            completes(3, QStringLiteral("a")) } << QList<Expected> { { QStringLiteral("a#b"), State::done, 3 } };
    }
    void fold()
    {
        QFETCH(QList<JobEvent>, events);
        QFETCH(QList<Expected>, steps);
        QList<Step> expected;
        for (const Expected& step : steps)
            expected.append(stepOf(step));
        QCOMPARE(Step::from(events), expected);
    }

    // An action is the id up to its first '#' after any leading ones. An id made only of '#', or
    // with no '#' at all, is its own action.
    void action_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::newRow("first-step") << QStringLiteral("plan") << QStringLiteral("plan");
        QTest::newRow("later-step") << QStringLiteral("plan#12") << QStringLiteral("plan");
        QTest::newRow("end-step") << QStringLiteral("fim-8") << QStringLiteral("fim-8");
        QTest::newRow("no-action") << QStringLiteral("acao-3") << QStringLiteral("acao-3");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("hashes-only") << QStringLiteral("##") << QStringLiteral("##");
        QTest::newRow("leading-hash") << QStringLiteral("#plan#1") << QStringLiteral("plan");
        QTest::newRow("doubled-hash") << QStringLiteral("a##b") << QStringLiteral("a");
    }
    void action()
    {
        QFETCH(QString, id);
        QFETCH(QString, action);
        // Only the id matters to action(); the other fields are left empty.
        QCOMPARE((Step { id, {}, State::done, {}, {} }.action()), action);
    }
};

QTEST_APPLESS_MAIN(StepTest)
#include "StepTest.moc"
