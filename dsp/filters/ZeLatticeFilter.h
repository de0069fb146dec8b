// ZeLatticeFilter: the analysis (all-zero) and synthesis (all-pole) lattices of a set of reflection
// coefficients, applied to one block at a time; Burg's method for the coefficients and ZeLattice, a
// lattice that owns its coefficients.
#pragma once

#include <cstdint>
#include <vector>

/// Applies order reflection coefficients k[0 .. order) to blocks in place: Analyze turns a block into
/// its forward prediction error, Synthesize turns an error block back into the signal. Each call
/// starts from silence: no state is carried between blocks. The coefficients are owned by the caller
/// (the block processor that computes them). One thread at a time; calls grow the work arrays only
/// when a block is longer than any before or than ReserveBlock made room for (std::bad_alloc).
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
    /// At set-up: makes the work arrays hold blocks of up to longestBlock samples at orders up to
    /// maximumOrder, so that no such block grows them.
    void ReserveBlock(int32_t longestBlock, int32_t maximumOrder);

private:
    std::vector<float> m_work;
    std::vector<float> m_state;
};

/// Burg's method: the order reflection coefficients k of a block, given as two copies f and b of
/// its n samples (both are left holding the forward and backward errors). A stage whose error
/// energy is at most 1e-6 gets 0 and leaves the errors alone; coefficients are clamped to +-0.99.
void ComputeBurgCoefficients(float* k, int32_t order, float* f, float* b, int32_t n) noexcept;

/// A lattice predictor of a fixed order that owns its reflection coefficients: fitted to a block
/// by Burg's method, it turns a signal into its prediction residual and a residual back into a
/// signal (each block from a zeroed state). One thread at a time; std::bad_alloc only.
class ZeLattice
{
public:
    /// Sets the order (at least 0) and zeroes the coefficients; makes the synthesis state.
    void Init(int32_t newOrder);
    /// At set-up, after Init: makes room for blocks of up to longestBlock samples, so that
    /// InverseFilter and Synthesize allocate nothing for them.
    void ReserveBlock(int32_t longestBlock);
    /// Fits the coefficients to a block given as two copies a and b (both are overwritten); the
    /// coefficients are also copied to k when it is not null. Uses min(order, this order) stages.
    void Analyze(float* k, int32_t order, float* a, float* b, int32_t n);
    /// The prediction residual of a block, in place; a block not longer than the order is zeroed.
    void InverseFilter(float* x, int32_t n);
    /// The all-pole synthesis of a residual block, in place, from a zeroed state.
    void Synthesize(float* x, int32_t n);

    int32_t GetOrder() const noexcept { return static_cast<int32_t>(m_coefficients.size()); }
    const float* GetCoefficients() const noexcept { return m_coefficients.data(); }

private:
    std::vector<float> m_coefficients;
    std::vector<float> m_state;
    ZeLatticeFilter m_filter;
};
