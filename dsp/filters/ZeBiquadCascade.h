// ZeBiquadCascade: up to ten filter sections in series with their state, Butterworth set-ups, the
// ITU-R BS.1770 K-weighting pair and the psycho-acoustic weighting cascade.
#pragma once

#include "dsp/filters/ZeBiquad.h"

#include <cstdint>

/// The history of a cascade: four doubles per section, for up to ten sections.
struct ZeBiquadState
{
    static constexpr int32_t kSections = 10;
    ZeBiquadSectionState sections[kSections];

    /// Zeroes all forty history values.
    void Clear() noexcept;
};

/// Ten sections and the number in use (0 to 10). The coefficients are set on the owner's thread;
/// Process runs on one thread per state and allocates nothing.
struct ZeBiquadCascade
{
    static constexpr int32_t kMaxSections = 10;
    ZeBiquad sections[kMaxSections];
    int32_t count = 0;

    /// Row r (1..10) of the Butterworth table: r sections of type `type` at f, with the Q values of
    /// a low-pass of order 2r, the largest first.
    void SetupButterworth(int32_t type, double frequency, double sampleRate, int32_t row);
    /// Order 0: no section; 1: one first-order low-pass; 2 and more: Butterworth row order - 1
    /// (at most 10 sections).
    void SetupLowpass(double frequency, double sampleRate, int32_t order);
    /// Makes the fourth-order records of the pairs (sections 0 and 1, 2 and 3, ...) that the block
    /// kernels run when the first section's pairwise flag is set: made here, on the set-up side,
    /// they are not made by the first block, which then allocates nothing. Without memory for a
    /// record the kernels run those sections one by one, as they would in the block.
    void PreparePairs() noexcept;
    /// Runs the sections in use over a block (src may equal dst; no section copies).
    void Process(ZeBiquadState& state, const float* src, float* dst, int32_t n) noexcept;

    /// The Q of section i (1-based, from the top) of Butterworth row r.
    static double ButterworthQ(int32_t row, int32_t i) noexcept;
};

/// The history of one channel through the K-weighting pair.
struct ZeKWeightingState
{
    ZeBiquadSectionState sections[2];
};

/// The K-weighting pre-filter of ITU-R BS.1770: a +4 dB high shelf at 1501.5 Hz and a high-pass at
/// 38.05 Hz whose numerator is scaled by 1.0049859725991726.
struct ZeKWeightingFilter
{
    ZeBiquad sections[2];

    void Setup(double sampleRate);
    /// Filters a block through both sections (src may equal dst).
    void Process(ZeKWeightingState& state, const float* src, float* dst, int32_t n) noexcept;
    /// Sets up two sections as the K-weighting pair.
    static void Setup(ZeBiquad* sections, double sampleRate);
};

/// Sets up the first four sections of the cascade as the psycho-acoustic loudness weighting (a
/// high-pass, a low shelf, a peak and a high shelf); a section above half the rate passes unchanged.
void SetupPsychoAcousticFilter(ZeBiquadCascade& cascade, double sampleRate);

/// The psycho-acoustic loudness weighting as a filter of its own: the four sections of
/// SetupPsychoAcousticFilter, one state per stream.
struct ZeWeightingFilter
{
    ZeBiquad sections[4];
    int32_t count = 4;

    /// Sets the four sections up for the rate (a section above half the rate passes unchanged).
    void SetSampleRate(double rate);
    /// Filters a block through the sections (src may equal dst).
    void Process(ZeBiquadState& state, const float* src, float* dst, int32_t n) noexcept;
};
