// ZeSignalGenerator: the ladder of band-limited copies of the table, built lazily from its spectrum.
#include "synthesis/ZeSignalGenerator.h"

#include "kernels/ZeElementKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "synthesis/ZeSignalGenerator_Internal.h"

#include <cmath>
#include <cstring>

void ZeSignalGenerator::CreateBandLimitedTables()
{
    if (m_ladderBuilt)
        return;
    // Harmonic counts a third of an octave apart, from 5 up to 640.
    for (double x = 5.0; x < 740.0; x *= 1.2599210498948732)
    {
        const int32_t h = static_cast<int32_t>(x);
        m_ladder.push_back(std::make_unique<ZeBandLimitedTable>(2 * h + 2));
    }
    m_ladderBuilt = true;
    // The present table's spectrum becomes the source of the copies.
    ZeLockGuard guard(*lock, true, 1);
    Update();
}

int32_t ZeSignalGenerator::SelectBandLimitedTable(double frequency, double sampleRate, bool allowHighest) const noexcept
{
    if (!bandLimited || !(frequency >= 1.0))
        return -1;
    const double n = 1.0 - std::trunc(-20000.0 / frequency);
    if (!allowHighest && m_significantHarmonics <= n)
        return -1;
    const double l = std::log2(0.2 * n);
    double level = sampleRate >= 60000.0 ? 3.0 * std::ceil(l) : std::ceil(3.0 * l);
    if (level < 0.0)
        level = 0.0;
    const int32_t size = static_cast<int32_t>(m_ladder.size());
    if (level < size)
        return static_cast<int32_t>(level);
    return allowHighest && size > 0 ? size - 1 : -1;
}

ZeBandLimitedTable* ZeSignalGenerator::GetBandLimitedTable(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_ladder.size()))
        return nullptr;
    ZeBandLimitedTable& table = *m_ladder[static_cast<size_t>(index)];
    if (!table.IsReady())
        table.Build(*this, m_sourceSpectrum.data());
    // Readers on several threads mark it at once; once set, it is only read.
    if (!table.m_used.load(std::memory_order_relaxed))
        table.m_used.store(true, std::memory_order_relaxed);
    return &table;
}

void ZeBandLimitedTable::Build(const ZeSignalGenerator& owner, const float* sourceSpectrum)
{
    constexpr int32_t N = ZeSignalGenerator::kLength;
    ZeLockGuard guard(m_lock, true, 1);
    // Another reader may have built it while this one waited.
    if (m_ready)
        return;
    m_buffer.resize(N + 3);
    float* t = m_buffer.data() + 1;
    const int32_t kept = std::min(std::max(m_kept, 0), N);
    std::memcpy(t, sourceSpectrum, sizeof(float) * static_cast<size_t>(kept));
    std::memset(t + kept, 0, sizeof(float) * static_cast<size_t>(N - kept));
    {
        ze::detail::GeneratorFFT fft;
        fft.Inverse(t);
    }
    const float peak = ze::detail::PeakOf(t, N);
    // Scaled by the reciprocal of the peak, as the generator's own table is.
    if (owner.Normalize && peak > 1e-10f)
    {
        scaleConvertFloatToFloat(t, t, N, 1.0f / peak);
    }
    if (owner.Invert)
        negateInPlaceFloat(t, N);
    t[-1] = t[N - 1];
    t[N] = t[0];
    t[N + 1] = t[1];
    m_table = t;
    m_ready = true;
}
