#pragma once

#include "Models/Audio/MediaModule/SampleRing.h"

#include <QIODevice>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace Zozodadi {

class AudioDecoder;

// The decoding of one sound for its output, on a thread that the feed owns
// and joins as it goes. The thread reads the sound's headers and its first
// block, then keeps a ring of decoded samples (interleaved) up to a second
// ahead of what the output has taken, from wherever the last seek put it.
// The output's callback only copies out of the ring (take()) and never waits
// on a decode.
class SoundFeed {
public:
    // The output plays at most two channels; more are mixed down.
    static constexpr int outputChannelsMax = 2;
    // The ring holds this much sound; the thread decodes again once half of
    // it has been taken, so it wakes about twice a second.
    static constexpr double ringSeconds = 1.0;

    struct Format {
        int rate = 0;
        int channels = 0;
        // Seconds; 0 when the sound announces no length.
        double duration = 0;
    };
    // Called on the feed's thread: once, with the sound's format, or none
    // when it cannot be read as audio.
    using Opened = std::function<void(std::optional<Format>)>;
    // Called on the feed's thread when samples, or the end of the sound,
    // came after take() found the ring short: the output takes them then.
    using Arrived = std::function<void()>;

    SoundFeed(std::unique_ptr<QIODevice> source, Opened opened, Arrived arrived);
    ~SoundFeed();
    SoundFeed(const SoundFeed&) = delete;
    SoundFeed& operator=(const SoundFeed&) = delete;

    struct Taken {
        std::size_t frames = 0;
        // The last frame of the sound has been taken.
        bool ended = false;
    };
    // Copies up to `frames` frames into `into`, each sample times `gain`.
    // Any thread; it waits on nothing but the ring's lock.
    Taken take(float* into, std::size_t frames, float gain);
    // Empties the ring, which fills again from `seconds` into the sound.
    void seek(double seconds);

private:
    enum class Fill { full, ended, moot };

    void run(std::unique_ptr<QIODevice> source);
    // Decodes into the ring until it is full, the sound ends, or a seek or
    // the end of the feed makes the decoding moot.
    Fill fill(AudioDecoder& decoder, quint64 generation);
    // The decoder reached the end of the sound in the run `generation`
    // (between two seeks): the output is told, once the ring runs dry.
    void finishRun(quint64 generation);
    // Interleaves the decoder's block into m_block.
    void takeBlock(const AudioDecoder& decoder);

    const Opened m_opened;
    const Arrived m_arrived;

    // Under m_mutex: the ring and what the thread is asked to do.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    SampleRing m_ring;
    std::size_t m_channels = 0;
    int m_rate = 0;
    // Changes with every seek: a block decoded before it is dropped.
    quint64 m_generation = 0;
    qint64 m_seekTo = -1;
    // The decoder reached the end of the sound since the last seek.
    bool m_decodedAll = false;
    // take() found the ring short of what the output asked.
    bool m_starved = false;
    bool m_quit = false;

    // The thread's own: the block decoded last and how much of it is in the
    // ring.
    std::vector<float> m_block;
    std::size_t m_blockAt = 0;

    // Last, so it starts once everything above is made.
    std::thread m_thread;
};

} // namespace Zozodadi
