/*
 * Turns each band of an IIR crossover into a linear-phase FIR kernel and filters blocks with it.
 * Setup sends a unit impulse through the band's magnitude sections, converts the response and
 * prepares the filter; ProcessBand then runs one band at a time on the caller's states. Within a
 * block band 0 should go first, because the other bands can reuse the spectrum it leaves in its
 * state.
 */
#include "dsp/spectral/ZeLinearPhaseCrossover.h"

#include "dsp/filters/ZeCrossoverFilter.h"

#include <algorithm>

void ZeLinearPhaseCrossover::Setup(ZeCrossoverFilter& crossover, int32_t length)
{
    const int32_t bands = crossover.bandCount;
    m_bandCount = bands;
    if (bands < 2)
        return;
    // A length of 1000 becomes 1024; anything below 2 becomes 2.
    if (length > 2)
    {
        int32_t rounded = 1;
        while (rounded < length)
            rounded *= 2;
        length = rounded;
    }
    length = std::max(length, 2);
    m_filters.resize(bands);
    for (auto& filter : m_filters)
        if (!filter)
            filter = std::make_unique<ZeFFTFilter64>();
    const int32_t half = length / 2;
    ZeCrossoverState state;
    state.SetBandCount(bands);
    state.Clear();
    for (int32_t i = 0; i < bands; ++i)
    {
        std::vector<double>& kernel = m_filters[i]->Kernel();
        kernel.assign(length, 0.0);
        kernel[0] = 1.0;
        // The band's impulse response through the magnitude-shaping sections, made linear-phase.
        crossover.ProcessBandMagnitudeDouble(state, i, kernel.data(), kernel.data(), half);
        m_fft.MakeLinearPhase(kernel.data(), half, kernel.data(), length);
        m_filters[i]->Prepare();
    }
}

void ZeLinearPhaseCrossover::ProcessBand(std::vector<ZeFFTFilterState64>& states, int32_t band, const double* input,
                                         double* output, int32_t count)
{
    if (m_bandCount < 2)
    {
        // A single band is the input itself.
        if (band == 0 && input != output && count > 0)
            std::copy(input, input + count, output);
        return;
    }
    if (band < 0 || band >= m_bandCount)
        return;
    // The resize may move the states, so it comes before the address of band 0's state is taken.
    if (static_cast<int32_t>(states.size()) != m_bandCount)
        states.resize(m_bandCount);
    // Every band filters the same input in blocks of the same length, so band 0 keeps each
    // block's spectrum and the others take it when their block holds the same samples.
    m_filters[band]->ProcessSharing(states[band], input, output, count, band == 0, band == 0 ? nullptr : &states[0]);
}

void ZeLinearPhaseCrossover::PrepareStates(std::vector<ZeFFTFilterState64>& states, int32_t longestBlock) const
{
    if (m_bandCount < 2)
        return;
    if (static_cast<int32_t>(states.size()) != m_bandCount)
        states.resize(m_bandCount);
    // Band 0 gets the same flag here as in ProcessBand, since its state also holds the shared
    // spectrum.
    for (int32_t band = 0; band < m_bandCount; ++band)
        m_filters[band]->PrepareState(states[band], longestBlock, band == 0);
}

int32_t ZeLinearPhaseCrossover::GetLatency() const noexcept
{
    if (m_bandCount < 2 || m_filters.empty())
        return 0;
    // Setup gives all bands one kernel length, so band 0 stands for the rest. A kernel of 1024
    // with an FFT length of 2048 would give 512 + 1024 = 1536 samples.
    const ZeFFTFilter64& f = *m_filters[0];
    return (f.GetFFTLength() + static_cast<int32_t>(f.Kernel().size())) / 2;
}
