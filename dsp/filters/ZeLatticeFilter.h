// ZeLatticeFilter: the analysis (all-zero) and synthesis (all-pole) lattices of a set of reflection
// coefficients, applied to one block at a time.
#pragma once

#include <cstdint>
#include <vector>

/// Applies order reflection coefficients k[0 .. order) to blocks in place: Analyze turns a block into
/// its forward prediction error, Synthesize turns an error block back into the signal. Each call
/// starts from silence: no state is carried between blocks. The coefficients are owned by the caller
/// (the block processor that computes them). One thread at a time; calls grow the work arrays only
/// when a block is longer than any before (std::bad_alloc).
class ZeLatticeFilter
{
public:
    int32_t order = 0;
    const float* coefficients = nullptr;

    /// In place; a block not longer than the order becomes zeros.
    void Analyze(float* x, int32_t n);
    /// In place; inverts Analyze for blocks longer than the order (sample i through the first
    /// min(order, i) stages, as Analyze left it).
    void Synthesize(float* y, int32_t n);

private:
    std::vector<float> m_work;
    std::vector<float> m_state;
};
