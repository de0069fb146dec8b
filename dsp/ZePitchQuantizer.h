// The pitch quantizer: pulls a continuous pitch toward the nearest enabled note with a glide.
#pragma once

#include <cstdint>

/// Fills mask[0 .. 11] (pitch classes, 0 = C) from a built-in scale (0 chromatic, 1 major,
/// 2 natural minor, 3 major pentatonic) whose tonic lands on root (0 .. 11).
void BuildScaleMask(bool mask[12], int32_t scale, int32_t root) noexcept;

/// Pulls a pitch in semitones (MIDI note numbers as doubles) toward the nearest note whose pitch
/// class is enabled in the mask: the correction grows over a glide (speed) and follows a smoothed
/// deviation (smoothness); the time scale stretches both, 0 making them instant. Owners set the
/// fields and call UpdateCoefficients. A plain value; one thread at a time.
class ZePitchQuantizer
{
public:
    ZePitchQuantizer() noexcept { UpdateCoefficients(); }

    /// Derives the glide step and the smoothing time after speed, smoothness or time scale changed.
    void UpdateCoefficients() noexcept;
    /// The enabled note for x: x rounded when enabled, else the nearest enabled one searched
    /// outward starting on x's side; -1 for none or below 0.
    int32_t NearestNote(double x) const noexcept;
    /// One step for input pitch x covering n units of time; the result is left in m_output.
    void Process(double x, int32_t n) noexcept;

    double m_speed = 0.5;
    double m_smoothness = 0.5;
    double m_timeScale = 0.0;
    int32_t m_currentNote = -1;
    double m_input = -1.0;
    double m_output = -1.0;
    double m_progress = 0.0;
    double m_progressStep = 1.0;
    double m_deviation = 0.0;
    double m_smoothingTime = 0.0;
    bool m_noteMask[12] = {true, true, true, true, true, true, true, true, true, true, true, true};

private:
    int32_t SearchOutward(double x, int32_t r) const noexcept;
};
