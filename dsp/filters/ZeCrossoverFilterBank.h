// ZeCrossoverFilterBank: the sections of an IIR crossover of up to 32 bands, designed from a band
// count, crossover frequencies, a sample rate and a mode, and the responses of its bands.
#pragma once

#include "dsp/filters/ZeBiquad.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The design of a crossover: per crossover point a high-pass and a low-pass cascade, per band an
/// all-pass cascade (the design fills the first bands - 1). Modes: 0 first-order bilinear pairs,
/// 1 first-order one-pole pairs (bands add up to the input), 2 second-order pairs at Q 0.5 with
/// first-order all-passes, 3 to 7 Butterworth cascades of 1 to 5 sections (applied twice, bands add
/// up to an all-pass). Design runs on the owner's thread and may throw std::bad_alloc.
class ZeCrossoverFilterBank
{
public:
    static constexpr int32_t kMaxBands = 32;
    static constexpr int32_t kMaxMode = 7;

    /// Up to five sections in series and the number in use (5 in a new cascade).
    struct Cascade
    {
        static constexpr int32_t kCapacity = 5;
        ZeBiquad sections[kCapacity];
        int32_t count = kCapacity;

        /// The product of the responses of the sections in use at omega (radians per sample).
        void GetResponse(double omega, double& re, double& im) const noexcept;
    };

    int32_t bandCount = 0;
    std::vector<std::unique_ptr<Cascade>> highPass;
    std::vector<std::unique_ptr<Cascade>> lowPass;
    std::vector<std::unique_ptr<Cascade>> allPass;
    int32_t mode = 0;

    /// frequencies[i] (ascending) is the crossover between band i and band i + 1. The band count is
    /// clamped to 1..32 and the mode to 0..7 (a cascade holds five sections).
    void Design(int32_t bands, const double* frequencies, double sampleRate, int32_t newMode);
    /// The complex response of band b at omega: the high-passes of the points below it, its own
    /// low-pass (each applied twice from mode 3) and the all-passes of the points above it; the
    /// high-passes and all-passes are negated in mode 2, where a pair's difference is close to the
    /// negated first-order all-pass.
    void GetBandResponse(int32_t band, double omega, double& re, double& im) const noexcept;
};
