// Biquad filter sections as the filter kernels see them: the section record, its history, and the
// fourth-order pair record that two consecutive sections of a cascade form.
#pragma once

#include <cstdint>
#include <mutex>

struct ZeBiquadPair;

/// History of one second-order section: last output, last input, the output and input before them.
/// The caller owns it, zeroes it to start from silence and passes it to every call.
struct ZeBiquadSectionState
{
    double y1 = 0.0;
    double x1 = 0.0;
    double y2 = 0.0;
    double x2 = 0.0;
};

/// History of a fourth-order pair: the four most recent inputs and outputs, most recent first.
struct ZeBiquadPairState
{
    double x1 = 0.0;
    double x2 = 0.0;
    double x3 = 0.0;
    double x4 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
    double y3 = 0.0;
    double y4 = 0.0;
};

/// One second-order recursive section: y[n] = b0·x[n] + b1·x[n-1] + b2·x[n-2] + a1·y[n-1] + a2·y[n-2]
/// (the feedback signs folded into a1 and a2). Whoever changes the coefficients sets stale; the block
/// kernels rebuild the four-sample lane table (six rows of four doubles) when it is missing or stale.
/// The section owns its pair record (created by GetPairSection, freed with the section). Not copyable
/// once a pair exists; one thread redesigns it while no other filters with it.
struct ZeBiquad
{
    ZeBiquad() = default;
    ZeBiquad(const ZeBiquad&) = delete;
    ZeBiquad& operator=(const ZeBiquad&) = delete;
    ~ZeBiquad();

    /// Sets the five coefficients and marks the section stale.
    void SetCoefficients(double nb0, double na1, double nb1, double na2, double nb2) noexcept;

    /// The fourth-order pair of this section followed by `second`, created on first use (zeroing the
    /// two given states, either of which may be null) and recombined when either section is stale.
    /// Throws std::bad_alloc when the record cannot be allocated. Takes no lock.
    ZeBiquadPair* GetPairSection(ZeBiquad* second, ZeBiquadSectionState* firstState,
                                 ZeBiquadSectionState* secondState);

    double gain = 0.0;
    double frequency = 0.0;
    double sampleRate = 0.0;
    double q = 0.0;
    double b0 = 1.0;
    double a1 = 0.0;
    double b1 = 0.0;
    double a2 = 0.0;
    double b2 = 0.0;
    uint8_t stale = 1;
    /// On the first section of a cascade: non-zero lets the cascade kernels run pairs of sections.
    uint8_t pair = 0;
    int32_t type = 0;
    double cosOmega = 0.0;
    double alpha = 0.0;
    double omega = 0.0;
    alignas(32) double laneStorage[24] = {};
    /// The lane table (laneStorage once built), null until first built.
    double* lanes = nullptr;
    ZeBiquadPair* pairSection = nullptr;
};

/// Two sections multiplied into one fourth-order section: feed-forward B0..B4 of x[n]..x[n-4],
/// feedback A1..A4 of y[n-1]..y[n-4] (signs folded in), and a twelve-row lane table that the block
/// kernel rebuilds under the lock when stale.
struct ZeBiquadPair
{
    double B0 = 0.0, B1 = 0.0, B2 = 0.0, B3 = 0.0, B4 = 0.0;
    double A1 = 0.0, A2 = 0.0, A3 = 0.0, A4 = 0.0;
    uint8_t stale = 0;
    alignas(32) double laneStorage[48] = {};
    double* lanes = nullptr;
    std::mutex lock;

    /// Takes the lock and runs prepare (a tier entry of the lane builder) when the pair is stale.
    void PrepareIfStale(void (*prepare)(ZeBiquadPair*) noexcept) noexcept;
};
