// ZePaddedBlockProcessor: building the extended block and joining the results.
#include "dsp/spectral/ZePaddedBlockProcessor.h"

#include <algorithm>

void ZePaddedBlockProcessor::Process(float* destination, const float* source, int32_t n)
{
    const int32_t p = std::max(pre, 0);
    const int32_t q = std::max(post, 0);
    const int32_t t = p + q;
    // The history holds one share for each side that is not zero-padded. With zeroPost off, the
    // source moves to the end of the work block and past input fills the q samples before it.
    const int32_t h = (zeroPre ? 0 : p) + (zeroPost ? 0 : q);
    // The join below needs at least t new samples; a shorter block leaves the tail and history as
    // they were.
    if (n < t)
    {
        std::fill(destination, destination + std::max(n, 0), 0.0f);
        return;
    }
    if (static_cast<int32_t>(m_tail.size()) != t)
        m_tail.assign(t, 0.0f);
    if (static_cast<int32_t>(m_history.size()) != h)
        m_history.assign(h, 0.0f);
    if (static_cast<int32_t>(m_work.size()) < n + t)
        m_work.resize(n + t);
    float* work = m_work.data();
    if (zeroPre)
    {
        std::fill(work, work + p, 0.0f);
        std::copy(m_history.begin(), m_history.end(), work + p);
        std::copy(source, source + n, work + p + h);
    }
    else
    {
        std::copy(m_history.begin(), m_history.end(), work);
        std::copy(source, source + n, work + h);
    }
    if (zeroPost)
        std::fill(work + p + n, work + p + n + q, 0.0f);
    ProcessBlock(work, n + t);
    // The source is last read here, before destination is written, so both may be the same block.
    if (h > 0)
        std::copy(source + n - h, source + n, m_history.begin());
    // With pre 2 and post 3, samples 0 and 1 come from the old tail, 2 to 4 from the new result,
    // each plus the other where adding is on.
    for (int32_t i = 0; i < p; ++i)
        destination[i] = addPre ? m_tail[i] + work[i] : m_tail[i];
    for (int32_t i = p; i < t; ++i)
        destination[i] = addPost ? work[i] + m_tail[i] : work[i];
    std::copy(work + t, work + n, destination + t);
    std::copy(work + n, work + n + t, m_tail.begin());
}

// Afterwards the next block joins onto silence.
void ZePaddedBlockProcessor::Clear() noexcept
{
    std::fill(m_tail.begin(), m_tail.end(), 0.0f);
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    std::fill(m_history.begin(), m_history.end(), 0.0f);
}

void ZePaddedBlockProcessor::Free() noexcept
{
    m_tail = {};
    m_work = {};
    m_history = {};
}
