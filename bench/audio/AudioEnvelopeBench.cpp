// Times the loudness envelope of a 60-minute stereo AAC ".m4a" (made with the
// ffmpeg program on the first run, kept beside the executable), read whole
// as a load reads it, against decoding the same file to float with the same decoder and nothing
// else, and prints the median ratio (goal: at most 1.2), the size of the
// levels (about 180,000 of them, under 2 MB) and the peak resident memory,
// which must stay far below the size of the decoded samples.
//
// Usage: AudioEnvelopeBench [runs]   (5 by default)

#include "Models/Audio/MediaModule/AudioDecoder.h"
#include "Models/Audio/MediaModule/EnvelopeReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

using namespace Zozodadi;

namespace {

constexpr int minutes = 60;

QString makeFile()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/sixty-minutes.m4a");
    if (QFile::exists(path))
        return path;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        qFatal("the ffmpeg program is needed to make the benchmark's file");
    // A tone that wanders in pitch and loudness, so the encoder has work.
    const QString wave = QStringLiteral("(0.3+0.2*sin(2*PI*0.05*t))*sin(2*PI*(220+60*sin(2*PI*0.01*t))*t)");
    QProcess encoder;
    encoder.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("aevalsrc=%1|%1:s=44100:d=%2").arg(wave).arg(minutes * 60), QStringLiteral("-c:a"),
            QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
            path + QStringLiteral(".part.m4a") });
    if (!encoder.waitForFinished(-1) || encoder.exitCode() != 0)
        qFatal("the ffmpeg program failed: %s", encoder.readAllStandardError().constData());
    QFile::rename(path + QStringLiteral(".part.m4a"), path);
    return path;
}

// Decoding alone: every block the envelope sees, and nothing done with it.
qint64 decodeOnly(const QString& path)
{
    AudioDecoder decoder(path);
    qint64 frames = 0;
    while (decoder.next())
        frames += decoder.frameCount();
    return frames;
}

// The whole file read for its envelope, as a load reads it.
AudioEnvelope measured(const QString& path)
{
    const std::atomic_bool never = false;
    MediaEntry::EnvelopeRead read = readEnvelope(path, never);
    if (read.failure)
        qFatal("the envelope could not be read");
    return read.envelope;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTextStream out(stdout);

    out << "Preparing " << minutes << " minutes of stereo AAC...\n" << Qt::flush;
    const QString path = makeFile();
    out << "File: " << path << " (" << QFileInfo(path).size() / 1024 << " KiB)\n" << Qt::flush;

    std::vector<double> decodeTimes, envelopeTimes;
    qint64 frames = 0;
    AudioEnvelope envelope;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        frames = decodeOnly(path);
        decodeTimes.push_back(double(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        envelope = measured(path);
        envelopeTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        out << "run " << run + 1 << ": decode " << decodeTimes.back() << " ms, envelope " << envelopeTimes.back()
            << " ms\n"
            << Qt::flush;
    }

    const double decode = median(decodeTimes);
    const double analysis = median(envelopeTimes);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double decodedMiB = double(frames) * 2 * sizeof(float) / (1024 * 1024);
    const double levelsKiB = double(envelope.levels.size()) * sizeof(float) / 1024;

    out << "\nmedian of " << runs << " runs\n";
    out << "decode to float:  " << decode << " ms\n";
    out << "envelope:         " << analysis << " ms\n";
    out << "ratio:            " << analysis / decode << " (goal: at most 1.2)\n";
    out << "levels:           " << envelope.levels.size() << " (" << levelsKiB << " KiB, goal: under 2 MB)\n";
    out << "decoded samples:  " << decodedMiB << " MiB\n";
    out << "peak resident:    " << double(usage.ru_maxrss) / 1024 << " MiB\n";
    return 0;
}
