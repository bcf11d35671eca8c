#include "Models/Audio/MediaModule/EnvelopeReader.h"

#include "Testing/TestMedia.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <thread>

using namespace Zozodadi;

namespace {

constexpr double fullScaleSine = -3.0103; // 10 log10(1/2)

using Failure = MediaEntry::EnvelopeRead::Failure;

AudioEnvelope envelopeOf(const QString& path)
{
    const std::atomic_bool never = false;
    MediaEntry::EnvelopeRead read = readEnvelope(path, never);
    if (read.failure)
        qFatal("could not read %s", qPrintable(path));
    return read.envelope;
}

std::optional<Failure> failureOf(const QString& path)
{
    const std::atomic_bool never = false;
    return readEnvelope(path, never).failure;
}

// Feeds `samples` (one channel) in blocks of `block` frames.
void feed(EnvelopeBuilder& builder, const QList<float>& samples, qint64 block)
{
    for (qint64 at = 0; at < samples.size(); at += block) {
        const float* plane = samples.constData() + at;
        builder.add(&plane, std::min<qint64>(block, samples.size() - at));
    }
}

QList<float> constant(qint64 frames, float value)
{
    return QList<float>(frames, value);
}

} // namespace

class AudioEnvelopeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    QString path(const QString& name) const { return m_folder.filePath(name); }

private Q_SLOTS:
    // Files of exact samples: every window's level, the number of windows
    // and their length.
    void levels_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<QList<float>>>("channels");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("interval");
        QTest::addColumn<double>("level"); // of every window

        using TestMedia::silence;
        using TestMedia::sine;
        // 450 Hz fits a 20 ms window exactly, so each window holds whole periods.
        QTest::newRow("full-scale sine") << 44100 << QList<QList<float>> { sine(44100, 450, 1, 44100) } << 50 << 0.02
                                         << fullScaleSine;
        QTest::newRow("48 kHz") << 48000 << QList<QList<float>> { sine(48000, 450, 1, 9600) } << 10 << 0.02
                                << fullScaleSine;
        QTest::newRow("silence") << 44100 << QList<QList<float>> { silence(8820), silence(8820) } << 10 << 0.02
                                 << -100.0;
        QTest::newRow("silent left channel: the right one's level")
            << 44100 << QList<QList<float>> { silence(8820), sine(44100, 450, 0.5, 8820) } << 10 << 0.02
            << fullScaleSine - 6.0206;
        QTest::newRow("the louder channel wins")
            << 44100 << QList<QList<float>> { sine(44100, 450, 0.5, 8820), sine(44100, 450, 1, 8820) } << 10 << 0.02
            << fullScaleSine;
        // 220.5 frames taken away from zero; 11025 frames make 49 windows and
        // a last one of 196.
        QTest::newRow("11.025 kHz") << 11025 << QList<QList<float>> { sine(11025, 11025.0 / 221 * 5, 1, 11025) } << 50
                                    << 221.0 / 11025 << fullScaleSine;
        QTest::newRow("over full scale is not capped")
            << 44100 << QList<QList<float>> { QList<float>(1764, 2.0f) } << 2 << 0.02 << 6.0206;
        QTest::newRow("below the floor") << 44100 << QList<QList<float>> { QList<float>(882, 1e-6f) } << 1 << 0.02
                                         << -100.0;
        QTest::newRow("zero frames") << 44100 << QList<QList<float>> { QList<float>() } << 0 << 0.02 << -100.0;
    }
    void levels()
    {
        QFETCH(int, rate);
        QFETCH(QList<QList<float>>, channels);
        QFETCH(int, count);
        QFETCH(double, interval);
        QFETCH(double, level);
        const QString file
            = path(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".wav"));
        QVERIFY(TestMedia::writeWav(file, rate, channels));

        const AudioEnvelope envelope = envelopeOf(file);
        QVERIFY(std::abs(envelope.interval - interval) < 1e-12);
        QCOMPARE(envelope.levels.size(), count);
        for (qsizetype i = 0; i < envelope.levels.size(); ++i) {
            // The 11.025 kHz row's last window is short and holds no whole period.
            if (rate == 11025 && i == count - 1)
                continue;
            QVERIFY2(std::abs(double(envelope.levels[i]) - level) < 0.01,
                qPrintable(QStringLiteral("window %1: %2").arg(i).arg(envelope.levels[i])));
        }
        if (count == 0)
            QCOMPARE(envelope.decibels(0), -100.0);
    }

    // A short last window is measured over the frames it holds.
    void shortLastWindow()
    {
        QList<float> samples(882 + 100, 0.0f);
        std::fill(samples.begin() + 882, samples.end(), 0.5f);
        const QString file = path(QStringLiteral("short.wav"));
        QVERIFY(TestMedia::writeWav(file, 44100, { samples }));
        const AudioEnvelope envelope = envelopeOf(file);
        QCOMPARE(envelope.levels, (QList<float> { -100.0f, float(10 * std::log10(0.25)) }));
    }

    // A compressed file goes through the decoder in blocks that are not
    // window-sized: the windows still come out whole and level.
    void aac()
    {
        const QString file = path(QStringLiteral("sine.m4a"));
        QVERIFY(TestMedia::makeAac(file, 2, 0.5));
        const AudioEnvelope envelope = envelopeOf(file);
        QCOMPARE(envelope.interval, 0.02);
        QVERIFY2(std::abs(envelope.levels.size() - 100) <= 2, qPrintable(QString::number(envelope.levels.size())));
        for (qsizetype i = 5; i < envelope.levels.size() - 5; ++i)
            QVERIFY2(std::abs(double(envelope.levels[i]) - (fullScaleSine - 6.0206)) < 0.3,
                qPrintable(QStringLiteral("window %1: %2").arg(i).arg(envelope.levels[i])));
    }

    // The decoder's blocks are of any size: each window gathers its frames
    // from as many blocks as it spans, and comes out the same.
    void blocksOfAnySize_data()
    {
        QTest::addColumn<qint64>("block");
        QTest::newRow("one frame") << 1LL;
        QTest::newRow("a frame short of a window") << 881LL;
        QTest::newRow("a frame past a window") << 883LL;
        QTest::newRow("eleven windows and a bit") << 9999LL;
    }
    void blocksOfAnySize()
    {
        QFETCH(qint64, block);
        QList<float> samples = constant(882 * 3, 0.5f);
        samples += constant(882, 0.25f);
        samples += constant(100, 1.0f);
        EnvelopeBuilder builder(44100, 1);
        feed(builder, samples, block);
        builder.finish();
        const float half = float(10 * std::log10(0.25));
        const float quarter = float(10 * std::log10(0.0625));
        QCOMPARE(builder.envelope().levels, (QList<float> { half, half, half, quarter, 0.0f }));
    }

    // A sound that lasts for ever is measured only up to a day: its levels
    // do not grow with whatever it holds.
    void aDayOfWindowsAtMost()
    {
        EnvelopeBuilder builder(50, 1);
        feed(builder, constant(AudioEnvelope::mostWindows + 3, 1.0f), 100000);
        builder.finish();
        QCOMPARE(builder.envelope().levels.size(), AudioEnvelope::mostWindows);
        QCOMPARE(builder.envelope().levels.last(), 0.0f);
    }

    // No sound, or one that does not decode to its end: unreadable, as a
    // whole.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("text") << QByteArray("O áudio desta produção não está disponível.");
        QTest::newRow("noise") << QByteArray(4096, '\x5a');
        // A WAV header over a file that is not WAV data at all.
        QTest::newRow("header only") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20);
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("bad-") + QString::fromLatin1(QTest::currentDataTag()));
        if (!bytes.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QCOMPARE(failureOf(file), Failure::Unreadable);
    }

    // An AAC file whose frames are damaged after a readable start: its first
    // block decodes, so a player would start it, but the whole does not.
    void damagedPastItsFirstBlock()
    {
        const QString file = path(QStringLiteral("damaged.m4a"));
        QVERIFY(TestMedia::makeDamagedAac(file));
        QCOMPARE(failureOf(file), Failure::Unreadable);
    }

    void cancellation()
    {
        const QString file = path(QStringLiteral("long.m4a"));
        QVERIFY(TestMedia::makeAac(file, 600, 0.5, 44100, 1));

        const std::atomic_bool before = true;
        QCOMPARE(readEnvelope(file, before).failure, Failure::Cancelled);

        // Set from another thread while the reading runs: it ends within a
        // window, long before the ten minutes are read.
        std::atomic_bool during = false;
        std::optional<Failure> outcome;
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] { outcome = readEnvelope(file, during).failure; });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        during = true;
        worker.join();
        QCOMPARE(outcome, Failure::Cancelled);
        const qint64 cancelled = clock.elapsed();
        clock.restart();
        const AudioEnvelope whole = envelopeOf(file);
        // The encoder pads the last block: a window more at most.
        QVERIFY(whole.levels.size() >= 30000 && whole.levels.size() <= 30001);
        QVERIFY2(cancelled < clock.elapsed(),
            qPrintable(QStringLiteral("%1 ms against %2 ms").arg(cancelled).arg(clock.elapsed())));
    }

    void decibelsAt_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("level");
        constexpr double infinity = std::numeric_limits<double>::infinity();
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("0.019") << 0.019 << 0.0;
        QTest::newRow("0.02") << 0.02 << -1.0;
        QTest::newRow("0.199") << 0.199 << -9.0;
        QTest::newRow("0.2: past the end") << 0.2 << -100.0;
        QTest::newRow("-0.001") << -0.001 << -100.0;
        QTest::newRow("infinity") << infinity << -100.0;
        QTest::newRow("-infinity") << -infinity << -100.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -100.0;
    }
    void decibelsAt()
    {
        QFETCH(double, time);
        QFETCH(double, level);
        AudioEnvelope envelope { 0.02, {} };
        for (int i = 0; i < 10; ++i)
            envelope.levels.append(float(-i));
        QCOMPARE(envelope.decibels(time), level);
        const AudioEnvelope noInterval { 0, envelope.levels };
        QCOMPARE(noInterval.decibels(0), -100.0);
    }

    void windowFrames_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("frames");
        QTest::newRow("44.1 kHz") << 44100.0 << 882LL;
        QTest::newRow("48 kHz") << 48000.0 << 960LL;
        QTest::newRow("11.025 kHz: half away from zero") << 11025.0 << 221LL;
        QTest::newRow("75 Hz: 1.5") << 75.0 << 2LL;
        QTest::newRow("1 Hz: at least one") << 1.0 << 1LL;
    }
    void windowFrames()
    {
        QFETCH(double, rate);
        QFETCH(qint64, frames);
        QCOMPARE(AudioEnvelope::windowFrames(rate), frames);
    }
};

QTEST_GUILESS_MAIN(AudioEnvelopeTest)
#include "AudioEnvelopeTest.moc"
