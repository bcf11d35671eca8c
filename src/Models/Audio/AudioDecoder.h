#pragma once

#include <QString>
#include <memory>

// Decodes an audio file to 32-bit float samples, one array per channel, one
// block of frames at a time, at the file's own sample rate. Construction
// opens the file and throws AudioFileError (Unreadable) when it holds no
// audio the decoder can read; next() throws AudioFileError (Damaged) when a
// read or a decode fails part way.
class AudioDecoder {
public:
    explicit AudioDecoder(const QString& path);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    int sampleRate() const;
    int channelCount() const;
    // The length the file announces, in frames; 0 when it announces none.
    qint64 announcedFrames() const;

    // Decodes the next block; false at the end of the file.
    bool next();
    // The current block: its frame count and one sample array per channel,
    // valid until the next call of next().
    int frameCount() const;
    const float* channel(int index) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
