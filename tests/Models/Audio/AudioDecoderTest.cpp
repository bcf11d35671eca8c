#include "Models/Audio/MediaModule/AudioDecoder.h"

#include "Models/Audio/MediaModule/AudioFileError.h"
#include "Testing/TestMedia.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace Zozodadi;

namespace {

// How reading the whole file at `path` fails; none when it reads to its end.
std::optional<AudioFileError::Kind> failureOf(const QString& path)
{
    try {
        AudioDecoder decoder(path);
        while (decoder.next()) {
        }
    } catch (const AudioFileError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// A ramp of `frames` frames, each sample its own frame's index over a
// million: any frame read tells where it came from.
QList<float> ramp(qint64 frames)
{
    QList<float> samples(frames);
    for (qint64 i = 0; i < frames; ++i)
        samples[i] = float(i) / 1e6f;
    return samples;
}

} // namespace

class AudioDecoderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    QString path(const QString& name) const { return m_folder.filePath(name); }

private Q_SLOTS:
    // Files that hold no audio the decoder can read, or announce more than
    // its limits, are refused as the headers are read.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rate"); // > 0: a WAV file of that rate instead
        QTest::newRow("missing") << QByteArray() << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("text") << QByteArray("O áudio desta produção não está disponível.") << 0;
        QTest::newRow("noise") << QByteArray(4096, '\x5a') << 0;
        // A WAV header over a file that is not WAV data at all.
        QTest::newRow("header only") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00", 20) << 0;
        QTest::newRow("a rate past the highest") << QByteArray() << AudioDecoder::highestRate + 1;
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rate);
        const QString file = path(QStringLiteral("bad-") + QString::fromLatin1(QTest::currentDataTag()));
        if (rate > 0) {
            QVERIFY(TestMedia::writeWav(file, rate, { TestMedia::sine(rate, 450, 0.5, 1000) }));
        } else if (!bytes.isNull()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        QCOMPARE(failureOf(file), std::optional(AudioFileError::Kind::Unreadable));
        QVERIFY(AudioFileError(AudioFileError::Kind::Unreadable)
                    .description()
                    .startsWith(QStringLiteral("O arquivo de áudio")));
    }

    // The highest rate itself is a rate like any other.
    void theHighestRateReads()
    {
        const QString file = path(QStringLiteral("highest.wav"));
        QVERIFY(TestMedia::writeWav(file, AudioDecoder::highestRate, { TestMedia::sine(48000, 450, 0.5, 1000) }));
        QVERIFY(!failureOf(file));
    }

    // An AAC file whose frames are damaged after a readable start fails part
    // way, as damaged.
    void damagedFrames()
    {
        const QString file = path(QStringLiteral("damaged.m4a"));
        QVERIFY(TestMedia::makeDamagedAac(file));
        QCOMPARE(failureOf(file), std::optional(AudioFileError::Kind::Damaged));
    }

    // A sound of more channels than asked for is mixed down to as many; one
    // of fewer keeps its own.
    void channels_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("decoded");
        QTest::newRow("six mixed down to two") << 6 << 2 << 2;
        QTest::newRow("one kept") << 1 << 2 << 1;
        QTest::newRow("six kept") << 6 << AudioDecoder::mostChannels << 6;
    }
    void channels()
    {
        QFETCH(int, channels);
        QFETCH(int, most);
        QFETCH(int, decoded);
        const QString file = path(QStringLiteral("channels-%1.wav").arg(channels));
        QVERIFY(TestMedia::writeWav(file, 44100, QList<QList<float>>(channels, TestMedia::sine(44100, 450, 0.25, 4410))));
        AudioDecoder decoder(file, most);
        QCOMPARE(decoder.channelCount(), decoded);
        qint64 frames = 0;
        float loudest = 0;
        while (decoder.next()) {
            frames += decoder.frameCount();
            for (int c = 0; c < decoded; ++c) {
                for (int f = 0; f < decoder.frameCount(); ++f)
                    loudest = std::max(loudest, std::abs(decoder.channel(c)[f]));
            }
        }
        QCOMPARE(frames, 4410);
        // Mixed or not, the sine is there in every channel decoded.
        QVERIFY2(loudest > 0.2f, qPrintable(QString::number(loudest)));
    }

    // From memory as from a file, and read again from where a seek put it:
    // the next block starts at the frame asked for, and says so.
    void seeks_data()
    {
        QTest::addColumn<qint64>("to");
        QTest::newRow("the middle") << 22050LL;
        QTest::newRow("a frame in") << 1LL;
        QTest::newRow("back to the start") << 0LL;
        QTest::newRow("the last frame") << 44099LL;
    }
    void seeks()
    {
        QFETCH(qint64, to);
        const QString file = path(QStringLiteral("ramp.wav"));
        QVERIFY(TestMedia::writeWav(file, 44100, { ramp(44100) }));
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        auto memory = std::make_unique<QBuffer>();
        memory->setData(bytes.readAll());
        QVERIFY(memory->open(QIODevice::ReadOnly));

        AudioDecoder decoder(std::move(memory));
        QCOMPARE(decoder.announcedFrames(), 44100);
        QVERIFY(decoder.next());
        QCOMPARE(decoder.blockStart(), 0);
        QVERIFY(decoder.next());
        decoder.seek(to);
        QVERIFY(decoder.next());
        QCOMPARE(decoder.blockStart(), to);
        QCOMPARE(decoder.channel(0)[0], float(to) / 1e6f);
        qint64 frames = decoder.frameCount();
        while (decoder.next())
            frames += decoder.frameCount();
        QCOMPARE(frames, 44100 - to);
    }
};

QTEST_GUILESS_MAIN(AudioDecoderTest)
#include "AudioDecoderTest.moc"
