/*
 * A ring buffer over fixed storage. Writes go after the newest sample and reads take from m_start,
 * and both wrap at the end of the storage. Neither overwrites unread samples; each just takes
 * fewer.
 */
#include "Models/Audio/MediaModule/SampleRing.h"

#include <algorithm>

namespace Zozodadi {

SampleRing::SampleRing(std::size_t capacity)
    : m_samples(capacity)
{
}

std::size_t SampleRing::write(const float* samples, std::size_t count)
{
    const std::size_t taken = std::min(count, space());
    // At most two runs: to the end of the storage, then from its start.
    std::size_t at = (m_start + m_size) % std::max<std::size_t>(capacity(), 1);
    std::size_t done = 0;
    while (done < taken) {
        // With capacity 8, start 6 and size 1, writing four samples puts one at 7 and three at 0
        // to 2.
        const std::size_t run = std::min(taken - done, capacity() - at);
        std::copy_n(samples + done, run, m_samples.begin() + std::ptrdiff_t(at));
        done += run;
        at = 0;
    }
    m_size += taken;
    return taken;
}

std::size_t SampleRing::read(float* into, std::size_t count, float gain)
{
    const std::size_t taken = std::min(count, m_size);
    std::size_t done = 0;
    while (done < taken) {
        // When the ring is empty, taken is 0 and this loop never runs, so the modulo below never
        // meets a zero capacity.
        const std::size_t run = std::min(taken - done, capacity() - m_start);
        const float* from = m_samples.data() + m_start;
        for (std::size_t i = 0; i < run; ++i)
            into[done + i] = from[i] * gain;
        done += run;
        m_start = (m_start + run) % capacity();
    }
    m_size -= taken;
    return taken;
}

void SampleRing::clear()
{
    m_start = 0;
    m_size = 0;
}

} // namespace Zozodadi
