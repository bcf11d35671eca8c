/*
 * Decodes one sound into a ring on a thread the feed owns, and the output drains that ring through
 * take(). The thread opens the decoder, reports the format, then refills the ring each time half
 * of it is free. Each seek bumps a generation, so work done for the old position is dropped.
 * Everything the thread and its callers share sits under m_mutex, and both callbacks are called
 * without it held.
 */
#include "Models/Audio/MediaModule/SoundFeed.h"

#include "Models/Audio/MediaModule/AudioDecoder.h"
#include "Models/Audio/MediaModule/AudioFileError.h"

#include <cmath>

namespace Zozodadi {

// m_opened may run on the new thread before this constructor has returned.
SoundFeed::SoundFeed(std::unique_ptr<QIODevice> source, Opened opened, Arrived arrived)
    : m_opened(std::move(opened))
    , m_arrived(std::move(arrived))
    , m_thread([this, source = std::move(source)]() mutable { run(std::move(source)); })
{
}

SoundFeed::~SoundFeed()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    // The join waits out any decode in progress; both fill() and the wait check m_quit, so the
    // thread then ends.
    m_thread.join();
}

SoundFeed::Taken SoundFeed::take(float* into, std::size_t frames, float gain)
{
    const std::lock_guard lock(m_mutex);
    if (m_channels == 0)
        return {};
    const std::size_t half = m_ring.capacity() / 2;
    // With a capacity of 88200, space going from 40000 to 50000 wakes the thread; a later take
    // starting at 50000 does not.
    const std::size_t roomBefore = m_ring.space();
    // Samples are turned back into frames: 512 stereo frames read up to 1024 samples.
    const Taken taken { m_ring.read(into, frames * m_channels, gain) / m_channels, m_decodedAll && m_ring.size() == 0 };
    // A short take before the end has m_arrived called for the next samples, or for the end.
    if (taken.frames < frames && !taken.ended)
        m_starved = true;
    // The thread is woken once per half of the ring, not at every take.
    if (roomBefore < half && m_ring.space() >= half)
        m_wake.notify_one();
    return taken;
}

void SoundFeed::seek(double seconds)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_rate == 0)
            return;
        ++m_generation;
        m_ring.clear();
        m_decodedAll = false;
        // Negative seconds clamp to 0; 1.5 s at 44100 Hz becomes frame 66150.
        m_seekTo = std::llround(std::max(seconds, 0.0) * m_rate);
    }
    m_wake.notify_one();
}

void SoundFeed::run(std::unique_ptr<QIODevice> source)
{
    std::unique_ptr<AudioDecoder> decoder;
    bool first = false;
    try {
        decoder = std::make_unique<AudioDecoder>(std::move(source), outputChannelsMax);
        // A sound whose first block does not decode is no sound: refused
        // now, not once it is played.
        first = decoder->next();
    } catch (const AudioFileError&) {
        // An unreadable sound gets no format and the thread ends; m_channels stays 0, so take()
        // returns nothing from then on.
        m_opened(std::nullopt);
        return;
    }
    const Format format { decoder->sampleRate(), decoder->channelCount(),
        double(decoder->announcedFrames()) / decoder->sampleRate() };
    {
        const std::lock_guard lock(m_mutex);
        m_rate = format.rate;
        m_channels = std::size_t(format.channels);
        // One second of 44100 Hz stereo gives 88200 samples.
        m_ring = SampleRing(std::size_t(std::ceil(format.rate * ringSeconds)) * m_channels);
    }
    if (first)
        takeBlock(*decoder);
    m_opened(format);
    // A sound with no block at all ends at once, unless a seek has come first.
    if (!first)
        finishRun(0);

    for (;;) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] {
            return m_quit || m_seekTo >= 0 || (!m_decodedAll && m_ring.space() >= m_ring.capacity() / 2);
        });
        if (m_quit)
            return;
        const quint64 generation = m_generation;
        const qint64 seekTo = std::exchange(m_seekTo, -1);
        // Decoding runs without the lock, so take() never waits on it.
        lock.unlock();
        if (seekTo >= 0) {
            decoder->seek(seekTo);
            m_block.clear();
            m_blockAt = 0;
        }
        if (fill(*decoder, generation) == Fill::ended)
            finishRun(generation);
    }
}

SoundFeed::Fill SoundFeed::fill(AudioDecoder& decoder, quint64 generation)
{
    for (;;) {
        if (m_blockAt == m_block.size()) {
            bool more = false;
            try {
                more = decoder.next();
            } catch (const AudioFileError&) {
                // A damaged stretch ends the sound there.
            }
            // A decode error ends the sound just as running out of blocks does.
            if (!more)
                return Fill::ended;
            takeBlock(decoder);
        }
        bool arrived = false;
        {
            const std::lock_guard lock(m_mutex);
            if (m_quit || generation != m_generation || m_seekTo >= 0)
                return Fill::moot;
            m_blockAt += m_ring.write(m_block.data() + m_blockAt, m_block.size() - m_blockAt);
            arrived = m_starved && m_ring.size() > 0;
            if (arrived)
                m_starved = false;
        }
        // Called outside the lock, so the callback may call take() without deadlocking on the
        // mutex.
        if (arrived)
            m_arrived();
        // The ring is full; the rest of the block goes in first at the next fill.
        if (m_blockAt < m_block.size())
            return Fill::full;
    }
}

void SoundFeed::finishRun(quint64 generation)
{
    bool starved = false;
    {
        const std::lock_guard lock(m_mutex);
        // An end reached by a run that a later seek replaced is ignored.
        if (generation != m_generation || m_seekTo >= 0)
            return;
        m_decodedAll = true;
        starved = std::exchange(m_starved, false);
    }
    if (starved)
        m_arrived();
}

void SoundFeed::takeBlock(const AudioDecoder& decoder)
{
    const int channels = decoder.channelCount();
    const auto frames = std::size_t(decoder.frameCount());
    std::vector<const float*> planes(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c)
        planes[std::size_t(c)] = decoder.channel(c);
    // Planar to interleaved: three stereo frames become L0 R0 L1 R1 L2 R2.
    m_block.resize(frames * std::size_t(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < std::size_t(channels); ++c)
            m_block[f * std::size_t(channels) + c] = planes[c][f];
    }
    m_blockAt = 0;
}

} // namespace Zozodadi
