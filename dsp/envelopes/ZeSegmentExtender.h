// ZeSegmentExtender: continues one stretch of a recording for several hops by linear prediction,
// and two block tests (peaky spectrum, clear period).
#pragma once

#include "dsp/filters/ZeCorrelator.h"
#include "dsp/filters/ZeLatticeFilter.h"
#include "dsp/spectral/ZeFFT.h"

#include <cstdint>
#include <vector>

/// Continues a stretch of a region without audible repetition: a lattice predictor fitted to the
/// stretch by Burg's method gives the prediction residual of the surrounding audio, which is
/// re-synthesised into new material, either by matching the waveform (resonant stretches) or by a
/// random walk through the residual. Each synthetic stretch is scaled to the energy of the windowed
/// source stretch and overlap-added.
///
/// The source is not owned and must stay valid while runs are extended. Set up once per channel;
/// the random state persists across the runs of that channel. One thread at a time; std::bad_alloc
/// only.
class ZeSegmentExtender
{
public:
    static constexpr int32_t kDefaultOrder = 24;

    /// Prepares for stretches of n samples, hop apart, read from source[0 .. regionLength).
    void Setup(const float* source, int32_t regionLength, int32_t windowLength, int32_t hop,
               int32_t order = kDefaultOrder);
    /// Adds k windowed stretches, hop apart, to out (which must hold (k - 1) x hop + window length
    /// values); the stretch being continued starts at source + offset and must lie in the region.
    void ExtendRun(int32_t offset, int32_t k, float* out);
    /// True when the block's magnitude spectrum has more outstanding bins than noise would.
    bool HasPeakySpectrum(const float* x, int32_t n);
    /// True when the block's autocorrelation has one narrow peak (a clear period).
    bool HasClearPeriod(const float* x, int32_t n);

    /// Whether the last ExtendRun took the waveform-matching path.
    bool LastRunWasResonant() const noexcept { return m_lastResonant; }

private:
    uint32_t NextRandom() noexcept;
    /// Scales block (n values) to the target norm of the windowed source stretch.
    void MatchEnergy(float* block, double targetNorm) noexcept;
    void AddWindowed(const float* block, float* out) const noexcept;

    const float* m_source = nullptr;
    int32_t m_regionLength = 0;
    int32_t m_windowLength = 0;
    int32_t m_hop = 0;
    int32_t m_halfHop = 0;
    std::vector<float> m_scratchA;
    std::vector<float> m_scratchB;
    ZeLattice m_lattice;
    std::vector<float> m_work;
    std::vector<float> m_windowed;
    std::vector<float> m_synthesis;
    std::vector<float> m_window;
    ZeFFT m_fft;
    ZeFFTCorrelator m_correlator;
    uint64_t m_random = 1234567890;
    bool m_lastResonant = false;
};
