#pragma once

#include <cstddef>
#include <vector>

namespace Zozodadi {

// A fixed number of samples, written at one end and read at the other, for
// the decoding of a sound ahead of its output. Not locked: its owner keeps
// it under its own lock.
class SampleRing {
public:
    explicit SampleRing(std::size_t capacity = 0);

    std::size_t capacity() const { return m_samples.size(); }
    std::size_t size() const { return m_size; }
    std::size_t space() const { return capacity() - m_size; }

    // Appends as many of the `count` samples as there is room for; how many.
    std::size_t write(const float* samples, std::size_t count);
    // Takes up to `count` of the oldest samples into `into`, each multiplied
    // by `gain`; how many.
    std::size_t read(float* into, std::size_t count, float gain);
    void clear();

private:
    std::vector<float> m_samples;
    std::size_t m_start = 0;
    std::size_t m_size = 0;
};

} // namespace Zozodadi
