#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

namespace Zozodadi {

// Decodes a sound to 32-bit float samples, one array per channel, one block
// of frames at a time, at the sound's own rate. Construction reads the
// sound's headers and throws AudioFileError (Unreadable) when it holds no
// audio the decoder can read, or announces a rate or a channel count past
// the limits below; next() throws AudioFileError (Damaged) when a read or a
// decode fails part way. Used by one thread at a time.
class AudioDecoder {
public:
    // The most a sound may announce. Past them it is no sound the service
    // made, and the buffers sized by them (the player's ring, the envelope)
    // would grow with whatever a damaged header says.
    static constexpr int highestRate = 384000;
    static constexpr int mostChannels = 64;

    // Reads what `source` holds (open for reading); a sound of more than
    // `channelsMax` channels is mixed down to that many.
    explicit AudioDecoder(std::unique_ptr<QIODevice> source, int channelsMax = mostChannels);
    // Reads the file at `path`.
    explicit AudioDecoder(const QString& path, int channelsMax = mostChannels);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    int sampleRate() const;
    // What the blocks hold: the sound's channels, at most channelsMax.
    int channelCount() const;
    // The length the sound announces, in frames; 0 when it announces none.
    qint64 announcedFrames() const;

    // Decodes the next block; false at the end of the sound.
    bool next();
    // The current block: its frame count, the frame of the sound it starts
    // at, and one sample array per channel, valid until the next call of
    // next() or seek().
    int frameCount() const;
    qint64 blockStart() const;
    const float* channel(int index) const;

    // The next block starts at `frame` of the sound, as closely as the
    // sound's timestamps allow (what lies before it in the block the
    // demuxer lands on is left out).
    void seek(qint64 frame);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Zozodadi
