#include "Models/Audio/AudioEnvelope.h"

#include "Models/Audio/AudioFileError.h"
#include "Testing/TestMedia.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr double fullScaleSine = -3.0103; // 10 log10(1/2)

AudioFileError::Kind failureOf(const QString& path, std::stop_token stop = {})
{
    try {
        AudioEnvelope::read(path, std::move(stop));
    } catch (const AudioFileError& error) {
        return error.kind();
    }
    qFatal("read %s without failing", qPrintable(path));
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

        const AudioEnvelope envelope = AudioEnvelope::read(file);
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
        const AudioEnvelope envelope = AudioEnvelope::read(file);
        QCOMPARE(envelope.levels, (QList<float> { -100.0f, float(10 * std::log10(0.25)) }));
    }

    // A compressed file goes through the decoder in blocks that are not
    // window-sized: the windows still come out whole and level.
    void aac()
    {
        const QString file = path(QStringLiteral("sine.m4a"));
        QVERIFY(TestMedia::makeAac(file, 2, 0.5));
        const AudioEnvelope envelope = AudioEnvelope::read(file);
        QCOMPARE(envelope.interval, 0.02);
        QVERIFY2(std::abs(envelope.levels.size() - 100) <= 2, qPrintable(QString::number(envelope.levels.size())));
        for (qsizetype i = 5; i < envelope.levels.size() - 5; ++i)
            QVERIFY2(std::abs(double(envelope.levels[i]) - (fullScaleSine - 6.0206)) < 0.3,
                qPrintable(QStringLiteral("window %1: %2").arg(i).arg(envelope.levels[i])));
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << QByteArray() << int(AudioFileError::Kind::Unreadable);
        QTest::newRow("empty") << QByteArray("") << int(AudioFileError::Kind::Unreadable);
        QTest::newRow("text") << QByteArray("O áudio desta produção não está disponível.")
                              << int(AudioFileError::Kind::Unreadable);
        QTest::newRow("noise") << QByteArray(4096, '\x5a') << int(AudioFileError::Kind::Unreadable);
        // A WAV header over a file that is not WAV data at all.
        QTest::newRow("header only") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20)
                                     << int(AudioFileError::Kind::Unreadable);
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        const QString file = path(QStringLiteral("bad-") + QString::fromLatin1(QTest::currentDataTag()));
        if (!bytes.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QCOMPARE(int(failureOf(file)), kind);
        QVERIFY(
            AudioFileError(AudioFileError::Kind(kind)).description().startsWith(QStringLiteral("O arquivo de áudio")));
    }

    // An AAC file whose frames are damaged after a readable start fails part
    // way, as damaged.
    void damagedFrames()
    {
        const QString file = path(QStringLiteral("damaged.m4a"));
        QVERIFY(TestMedia::makeAac(file, 4, 0.5));
        QFile audio(file);
        QVERIFY(audio.open(QIODevice::ReadWrite));
        QByteArray bytes = audio.readAll();
        // The sample data lies in the "mdat" box; scramble the middle of it.
        const qsizetype data = bytes.indexOf("mdat");
        QVERIFY(data > 0);
        for (qsizetype i = data + 2000; i < data + 20000 && i < bytes.size(); ++i)
            bytes[i] = char(0xff);
        audio.seek(0);
        audio.write(bytes);
        audio.close();
        QCOMPARE(failureOf(file), AudioFileError::Kind::Damaged);
    }

    void cancellation()
    {
        const QString file = path(QStringLiteral("long.m4a"));
        QVERIFY(TestMedia::makeAac(file, 600, 0.5, 44100, 1));

        std::stop_source before;
        before.request_stop();
        QCOMPARE(failureOf(file, before.get_token()), AudioFileError::Kind::Cancelled);

        // Asked from another thread while the analysis runs: it ends within a
        // window, long before the ten minutes are read.
        std::stop_source during;
        std::optional<AudioFileError::Kind> outcome;
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] { outcome = failureOf(file, during.get_token()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        during.request_stop();
        worker.join();
        QCOMPARE(outcome, AudioFileError::Kind::Cancelled);
        const qint64 cancelled = clock.elapsed();
        clock.restart();
        const AudioEnvelope whole = AudioEnvelope::read(file);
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
