/*
 * Checks the fixed sample production that ReporterReview::sample returns, and the tone sample
 * values behind its audio. The tone is checked against values worked out by hand, including
 * silence in every fourth second. writeAudio must refuse an impossible length with ToneError. Two
 * reads of the sample may differ only in their creation time, so the sample is rebuilt on each
 * call rather than cached with a fixed timestamp.
 */
#include "Models/ReporterReview.h"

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
        // The sample has no deck and no warnings.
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
        // Each pair is a turn's voice and its start in seconds; each turn's end is the next turn's
        // start, and the last turn ends at the chapter's 24.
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
        // The 5 ms wait makes the second creation time strictly later.
        QTest::qWait(5);
        ProductionDetail second = ReporterReview::sample();
        QVERIFY(second.createdAt > first.createdAt);
        // Once the times are made equal, every other field must compare equal.
        second.createdAt = first.createdAt;
        QCOMPARE(second, first);
    }

    // Samples worked out by hand from the tone's definition (a 220 Hz sine
    // at 22050 Hz, amplitude 0.12 + 0.2 |sin 3t|, silent in every fourth
    // second), at six decimals.
    void toneSamples_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<double>("sample");
        QTest::newRow("25: the low amplitude") << qint64(25) << 0.120680;
        QTest::newRow("220") << qint64(220) << 0.118540;
        // The full amplitude 0.12 + 0.2 = 0.32 falls where |sin 3t| = 1, at t = π/6 ≈ 0.5236 s.
        // That is about 11545 samples at 22050 Hz.
        QTest::newRow("near t = π/6: the full amplitude") << qint64(11545) << 0.296184;
        QTest::newRow("second 1") << qint64(30001) << 0.246959;
        QTest::newRow("last sample before the silence") << qint64(66149) << -0.012683;
        // 66150 = 3 × 22050 is the first sample of second 3, the first silent second.
        QTest::newRow("second 3 begins silent") << qint64(66150) << 0.0;
        QTest::newRow("middle of second 3") << qint64(77175) << 0.0;
        QTest::newRow("last sample of second 3") << qint64(88199) << 0.0;
        QTest::newRow("second 4 sounds again") << qint64(88222) << 0.222657;
        QTest::newRow("second 22") << qint64(500600) << -0.232191;
        // 511560 falls in second 23, which is also silent, as every fourth second is: 3, 7, …, 23.
        QTest::newRow("second 23 is silent") << qint64(511560) << 0.0;
    }
    void toneSamples()
    {
        QFETCH(qint64, index);
        QFETCH(double, sample);
        const float actual = ReporterReview::toneSample(index);
        // The tolerance matches the six decimals of the expected values. The failure message
        // prints the actual value to seven.
        QVERIFY2(std::abs(double(actual) - sample) < 1e-6, qPrintable(QString::number(actual, 'f', 7)));
        // A silent sample must be exactly zero, not just within the tolerance.
        if (sample == 0.0)
            QCOMPARE(actual, 0.0f);
    }

    // Sample 0 is at t = 0, where the sine is 0.
    void theFirstSampleIsZero() { QCOMPARE(ReporterReview::toneSample(0), 0.0f); }

    void aLengthThatCannotBeIsRefused()
    {
        // A negative length and a NaN length are both refused with ToneError.
        QVERIFY_THROWS_EXCEPTION(ReporterReview::ToneError, ReporterReview::writeAudio(u"/tmp/x.m4a"_qs, -1));
        QVERIFY_THROWS_EXCEPTION(ReporterReview::ToneError, ReporterReview::writeAudio(u"/tmp/x.m4a"_qs, NAN));
    }
};

QTEST_GUILESS_MAIN(ReporterReviewTest)
#include "ReporterReviewTest.moc"
