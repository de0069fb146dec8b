// ZePaddedBlockProcessor: runs a block operation over each incoming block extended by padding in front
// and behind, and joins the results of consecutive calls.
#pragma once

#include <cstdint>
#include <vector>

/// The base of block effects that need context around each block. Process extends the block by
/// `pre` samples in front (zeros, or past input when zeroPre is off) and `post` behind (zeros, or
/// past input when zeroPost is off), runs ProcessBlock in place over the whole extended block and
/// keeps its last pre + post samples, which the next call combines with the start of its result.
/// With addPre and addPost on, overlapping results add up, so a linear block operation gives across
/// calls what one call over the whole signal gives (delayed by pre).
///
/// One thread at a time; Process grows its arrays (std::bad_alloc).
class ZePaddedBlockProcessor
{
public:
    int32_t pre = 0;
    int32_t post = 0;
    bool zeroPre = true;
    bool zeroPost = true;
    bool addPre = true;
    bool addPost = true;

    virtual ~ZePaddedBlockProcessor() = default;

    /// Processes one incoming block of n samples into destination (n zeros for n < pre + post).
    void Process(float* destination, const float* source, int32_t n);
    /// Zeroes the kept tail, the work block and the input history; their sizes stay.
    void Clear() noexcept;
    /// Releases the three arrays.
    void Free() noexcept;

protected:
    /// The derived operation: processes length samples in place.
    virtual void ProcessBlock(float* samples, int32_t length) = 0;

private:
    std::vector<float> m_tail;
    std::vector<float> m_work;
    std::vector<float> m_history;
};
