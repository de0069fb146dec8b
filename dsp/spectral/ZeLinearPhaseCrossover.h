// ZeLinearPhaseCrossover: crossover bands with the magnitudes of an IIR crossover and linear phase.
#pragma once

#include "dsp/spectral/ZeFFTFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeCrossoverFilter;

/// One FIR band filter per band of an IIR crossover: each kernel has the magnitude response of the
/// band's sections (without the all-passes) and linear phase, so the bands of a Linkwitz-Riley
/// crossover add up to the input delayed by GetLatency() samples. Set-up on the owner's thread;
/// ProcessBand on one thread per channel state vector. Throws std::bad_alloc only.
class ZeLinearPhaseCrossover
{
public:
    /// Builds the band filters from the crossover's band paths with kernels of length samples
    /// (rounded up to a power of two); with fewer than 2 bands only the band count is stored.
    void Setup(ZeCrossoverFilter& crossover, int32_t length);

    /// Band band of count samples of one channel (input may be output). states holds the channel's
    /// band states; it is resized to the band count first (new states start from silence).
    void ProcessBand(std::vector<ZeFFTFilterState64>& states, int32_t band, const double* input, double* output,
                     int32_t count);

    /// At set-up: makes one channel's band states (the band count of them) as large as blocks of up
    /// to longestBlock samples need, so that ProcessBand allocates nothing for them.
    void PrepareStates(std::vector<ZeFFTFilterState64>& states, int32_t longestBlock) const;

    int32_t GetBandCount() const noexcept { return m_bandCount; }
    /// The delay of every band: half the kernel length plus the FFT filter's block delay.
    int32_t GetLatency() const noexcept;
    const ZeFFTFilter64& GetBandFilter(int32_t band) const noexcept { return *m_filters[band]; }

private:
    int32_t m_bandCount = 0;
    std::vector<std::unique_ptr<ZeFFTFilter64>> m_filters;
    ZeFFTDouble m_fft;
};
