#pragma once

// Audio files for the tests, made by the tests: WAV written sample by sample
// for exact levels, AAC encoded by the ffmpeg program.

#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <numbers>

namespace TestMedia {

// One channel: `frames` samples of a sine wave.
inline QList<float> sine(int sampleRate, double frequency, double amplitude, qint64 frames)
{
    QList<float> samples(frames);
    for (qint64 i = 0; i < frames; ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / sampleRate));
    return samples;
}

inline QList<float> silence(qint64 frames)
{
    return QList<float>(frames, 0.0f);
}

// A 32-bit float WAV file of the given channels (equally long).
inline bool writeWav(const QString& path, int sampleRate, const QList<QList<float>>& channels)
{
    const auto count = quint16(channels.size());
    const qint64 frames = channels.isEmpty() ? 0 : channels.first().size();
    const auto dataBytes = quint32(frames * count * 4);
    QByteArray bytes;
    const auto u32 = [&](quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    };
    const auto u16 = [&](quint16 value) {
        char raw[2];
        qToLittleEndian(value, raw);
        bytes.append(raw, 2);
    };
    bytes.append("RIFF");
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(3); // IEEE float
    u16(count);
    u32(quint32(sampleRate));
    u32(quint32(sampleRate) * count * 4);
    u16(quint16(count * 4));
    u16(32);
    bytes.append("data");
    u32(dataBytes);
    for (qint64 i = 0; i < frames; ++i) {
        for (const QList<float>& channel : channels) {
            char raw[4];
            qToLittleEndian(channel[i], raw);
            bytes.append(raw, 4);
        }
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An AAC ".m4a" of a sine wave of `amplitude` (1 = full scale), encoded by
// the ffmpeg program.
inline bool makeAac(const QString& path, double seconds, double amplitude = 1, int sampleRate = 44100, int channels = 2)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    // One expression per channel: the same wave in each, none mixed down.
    const QString wave = QStringLiteral("%1*sin(2*PI*441*t)").arg(amplitude);
    QStringList waves;
    for (int c = 0; c < channels; ++c)
        waves.append(wave);
    const QString source = QStringLiteral("aevalsrc=%1:s=%2:d=%3").arg(waves.join(u'|')).arg(sampleRate).arg(seconds);
    QProcess process;
    process.start(ffmpeg,
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-b:a"), QStringLiteral("128k"), path });
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && QFile::exists(path);
}

// Four seconds of AAC whose frames are scrambled past the first ones: it
// opens and its first block decodes, then a decode fails part way.
inline bool makeDamagedAac(const QString& path)
{
    if (!makeAac(path, 4, 0.5))
        return false;
    QFile audio(path);
    if (!audio.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = audio.readAll();
    // The sample data lies in the "mdat" box; its middle is scrambled.
    const qsizetype data = bytes.indexOf("mdat");
    if (data <= 0)
        return false;
    for (qsizetype i = data + 2000; i < data + 20000 && i < bytes.size(); ++i)
        bytes[i] = char(0xff);
    return audio.seek(0) && audio.write(bytes) == bytes.size();
}

} // namespace TestMedia
