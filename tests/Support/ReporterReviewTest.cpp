/*
 * Checks the fixed sample production that ReporterReview::sample builds, and the tone its audio is
 * made from. One test reads every field of the sample, including five speaker turns that tile a
 * 24-second chapter. Another shows that two reads differ only in createdAt. Data-driven rows
 * compare toneSample at chosen seconds with a 220 Hz sine under a slowly swinging envelope, and
 * writeAudio is shown to throw ToneError for lengths that cannot be.
 */
#include "Support/ReporterReview.h"

#include <QTest>
#include <cmath>

using namespace Zozodadi;

// The sample production and the tone's samples of the review modes.
class ReporterReviewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSampleProduction()
    {
        const ProductionDetail sample = ReporterReview::sample();
        QCOMPARE(sample.id, u"reporter-review-audio"_qs);
        QCOMPARE(sample.notebookId, u"reporter-review"_qs);
        QCOMPARE(sample.missionId, u"review"_qs);
        QCOMPARE(sample.format, u"podcast"_qs);
        QCOMPARE(sample.variant, u"conversa"_qs);
        QCOMPARE(sample.title, u"O espaço das ideias"_qs);
        QCOMPARE(sample.duration, 24.0);
        QVERIFY(!sample.deck && sample.warnings.isEmpty());
        QCOMPARE(sample.voices,
            (QList<ProductionVoice> { { u"ana"_qs, u"Apresentadora"_qs, u"Ana"_qs, u"local-a"_qs },
                { u"bruno"_qs, u"Convidado"_qs, u"Bruno"_qs, u"local-b"_qs } }));
        QCOMPARE(sample.chapters.size(), 1);
        const ProductionChapter& chapter = sample.chapters.first();
        QCOMPARE(chapter.unitId, u"ideias"_qs);
        QCOMPARE(chapter.title, u"Toda ideia começa"_qs);
        QCOMPARE(chapter.start, 0.0);
        QCOMPARE(chapter.end, 24.0);
        // Each pair is a voice and its start second. Each turn ends where the next starts and the
        // last one ends at 24, so ana's turn at 20 runs from 20 to 24.
        const QList<std::pair<QString, double>> turns { { u"ana"_qs, 0 }, { u"bruno"_qs, 5 }, { u"ana"_qs, 9 },
            { u"bruno"_qs, 15 }, { u"ana"_qs, 20 } };
        QCOMPARE(chapter.turns.size(), turns.size());
        for (qsizetype i = 0; i < turns.size(); ++i) {
            const ProductionTurn& turn = chapter.turns.at(i);
            QCOMPARE(turn.voice, turns.at(i).first);
            QCOMPARE(turn.kind, u"content"_qs);
            QVERIFY(turn.passageIds.isEmpty());
            QCOMPARE(turn.start, turns.at(i).second);
            // The turns tile the chapter.
            QCOMPARE(turn.end, i + 1 < turns.size() ? turns.at(i + 1).second : 24.0);
        }
        QCOMPARE(chapter.turns.at(1).text, u"Toda ideia começa com uma pergunta."_qs);
        QCOMPARE(chapter.turns.at(4).text, u"E o que aprendemos pelo caminho."_qs);
    }

    void twoReadsDifferOnlyInTheirTime()
    {
        ProductionDetail first = ReporterReview::sample();
        // The 5 ms wait makes the second creation time strictly later. Once it is copied back,
        // equality shows that every other field is the same.
        QTest::qWait(5);
        ProductionDetail second = ReporterReview::sample();
        QVERIFY(second.createdAt > first.createdAt);
        second.createdAt = first.createdAt;
        QCOMPARE(second, first);
    }

    // Silent in every fourth second; elsewhere a sine under its envelope.
    void toneSamples_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("silent");
        QTest::newRow("start") << 0.0 << false;
        QTest::newRow("second 3") << 3.5 << true;
        // Rounded to a sample index, 3.9999 seconds becomes 88198, about 3.99991 s, which is still
        // inside second 3; 4.0 becomes 88200, the first sample of second 4.
        QTest::newRow("end of second 3") << 3.9999 << true;
        QTest::newRow("second 4") << 4.0 << false;
        QTest::newRow("second 23") << 23.2 << true;
        QTest::newRow("second 22") << 22.7 << false;
    }
    void toneSamples()
    {
        QFETCH(double, seconds);
        QFETCH(bool, silent);
        // The test works in whole samples at 22050 per second, because toneSample takes an index;
        // t is the exact time of that sample, so 3.5 s gives index 77175.
        const auto index = qint64(std::llround(seconds * 22050));
        const double t = double(index) / 22050;
        const float sample = ReporterReview::toneSample(index);
        if (silent) {
            QCOMPARE(sample, 0.0f);
            return;
        }
        // At t = 0 the envelope is 0.12 and the sine is 0, so the sample is 0; by this formula the
        // envelope never rises above 0.32.
        const double envelope = 0.12 + 0.2 * std::abs(std::sin(3 * t));
        QVERIFY(std::abs(double(sample)) <= envelope + 1e-6);
        QVERIFY(std::abs(double(sample) - std::sin(2 * M_PI * 220 * t) * envelope) < 1e-6);
    }

    void theFirstSampleIsZero() { QCOMPARE(ReporterReview::toneSample(0), 0.0f); }

    void aLengthThatCannotBeIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(ReporterReview::ToneError, ReporterReview::writeAudio(u"/tmp/x.m4a"_qs, -1));
        // NaN gets its own row because it compares false with every number, so it is not covered
        // by the negative case.
        QVERIFY_THROWS_EXCEPTION(ReporterReview::ToneError, ReporterReview::writeAudio(u"/tmp/x.m4a"_qs, NAN));
    }
};

// Runs with a core application and no GUI, which gives qWait an event loop to turn.
QTEST_GUILESS_MAIN(ReporterReviewTest)
#include "ReporterReviewTest.moc"
