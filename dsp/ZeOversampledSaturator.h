// ZeOversampledSaturator: a mono saturation stage, optionally eight times oversampled, with a harmonic
// polynomial, a drive-dependent level compensation and a 10 Hz output high-pass.
#pragma once

#include "dsp/ZeSaturator.h"
#include "dsp/filters/ZeBiquadCascade.h"

#include <cstdint>

/// The memories of one stream through a ZeOversampledSaturator. Owned by the caller; zero it
/// (value-initialise) to start from silence.
struct ZeOversampledSaturatorState
{
    ZeBiquadSectionState highPass;
    ZeBiquadState upBank;
    ZeBiquadState downBank;
    ZeSaturatorState saturator;
};

/// Saturates a mono stream: ZeSaturator (arctangent for modes other than 0, rational for mode 0) with
/// mix = drive², then the Chebyshev harmonic shaper (third harmonic -drive² x shape, fifth drive²,
/// 1.2 x drive² above mode 1), a hard clip in modes above 1, the compensation gain and a 10 Hz
/// high-pass. With oversampling the shaping runs at eight times the rate between two passes of a
/// 16th-order Butterworth low-pass.
///
/// Coefficients live here, memories in the state, so one set-up serves several streams. Set-up on
/// the owner's thread; Process on one thread per state, allocating nothing (longer blocks go in pieces
/// of kPiece samples through stack scratch); nothing throws.
struct ZeOversampledSaturator
{
    static constexpr int32_t kFactor = 8;
    /// The longest piece Process saturates at once.
    static constexpr int32_t kPiece = 128;

    ZeBiquad highPass;
    ZeBiquadCascade bank;
    ZeSaturator saturator;
    /// The harmonic shaper's gain and the amounts of harmonics 1 to 5; SetShape sets 3 and 5, the
    /// owner the others (a new object passes the signal: gain 1, first harmonic 1).
    double harmonics[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    float compensationGain = 1.0f;
    double sampleRate = 0.0;
    int32_t mode = 0;
    bool oversampling = false;

    /// Sets up the output high-pass and the anti-aliasing cascade for a rate.
    void SetSampleRate(double rate);
    /// Sets the shape from the mode, the drive d and the shape amount c; returns the compensation
    /// gain (a cut of a fitted number of decibels growing with the drive).
    double SetShape(int32_t newMode, double drive, double shape, bool oversample);
    /// Saturates n samples from source into destination (they may be the same block).
    void Process(ZeOversampledSaturatorState& state, const float* source, float* destination, int32_t n);

private:
    /// Process for at most kPiece samples, scratch holding kFactor × kPiece floats.
    void ProcessPiece(ZeOversampledSaturatorState& state, const float* source, float* destination, int32_t n,
                      float* scratch) noexcept;
};
