// Biquad section records as the filter kernels see them: the section with its coefficients, design
// (Setup, responses, plain block processing) and cascade record, the fourth-order pair, and their
// histories. The kernels use the records and the pair service; the DSP library names and describes
// the section types (dsp/filters/ZeBiquad.h).
#pragma once

#include "core/threads/ZeLock.h"

#include <cstdint>
#include <memory>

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

/// One recursive filter section, y = b0 x + b1 x1 + b2 x2 + c1 y1 + c2 y2, with coefficients from a
/// type, a gain in dB, a frequency, a sample rate and a quality factor. Setup throws
/// "Invalid filter type." (code 2) for a type outside 0 to 15. No lock: callers sharing a section
/// with another thread hold their own. Owns its cascade record.
struct ZeBiquad
{
    enum Type : int32_t
    {
        Peak,
        PeakAnalog,
        LowShelf,
        HighShelf,
        LowPass,
        HighPass,
        LowPass6,
        HighPass6,
        BandPass,
        Notch,
        AllPass,
        AllPass6,
        LowPass6Zero,
        HighPass6Zero,
        LowPass6Bilinear,
        HighPass6Bilinear,
    };

    double gain = 0;
    double frequency = 0;
    double sampleRate = 0;
    double q = 0;
    /// 1 in a new section, so that it passes its input through until it is set up.
    double b0 = 1;
    double c1 = 0;
    double b1 = 0;
    double c2 = 0;
    double b2 = 0;
    uint8_t changed = 0;
    uint8_t pairwise = 0;
    int32_t type = 0;
    double cosW = 0;
    double alpha = 0;
    double w = 0;
    /// Room for the prepared 24-double block matrix (six rows of four lanes, filled by the block
    /// kernels when it is missing or changed).
    alignas(32) double blockMatrixStorage[24] = {};
    double* blockMatrix = nullptr;
    /// The fourth-order record of this section followed by another (GetCascade); owned.
    std::unique_ptr<ZeBiquadPair> cascade;

    ZeBiquad();
    ZeBiquad(const ZeBiquad&) = delete;
    ZeBiquad& operator=(const ZeBiquad&) = delete;
    ~ZeBiquad();

    /// Sets the five coefficients (feedback signs folded in) and marks the section changed.
    void SetCoefficients(double nb0, double nc1, double nb1, double nc2, double nb2) noexcept;

    /// The fourth-order pair of this section followed by `second`, created on first use (zeroing the
    /// two given states, either of which may be null) and recombined when either section changed.
    /// Null, with the states untouched, when the record cannot be allocated. Takes no lock: the
    /// record is made and recombined on the set-up side (ZeBiquadCascade::PreparePairs, where no block
    /// filters with the sections) or by the one thread that filters with them; once it is current,
    /// the call only reads, from any number of filtering threads.
    ZeBiquadPair* GetCascade(ZeBiquad* second, ZeBiquadSectionState* firstState,
                             ZeBiquadSectionState* secondState) noexcept;

    void Setup(int32_t type, double gainDb, double frequency, double sampleRate, double q);
    /// The second-order half of Setup, given A = 10^(gain / 40).
    void SetupSecondOrder(double A);
    /// The complex response at the angular frequency omega (radians per sample).
    void GetResponse(double omega, double& re, double& im) const noexcept;
    /// The magnitude of the response at a frequency in Hz.
    double GetMagnitude(double frequencyHz) const noexcept;
    /// Runs the section over a block with a four-double state (x1, x2, y1, y2), in double precision.
    void Process(double state[4], const float* in, float* out, int32_t n) const noexcept;
    void ProcessDouble(double state[4], const double* in, double* out, int32_t n) const noexcept;
};

/// Two sections multiplied into one fourth-order section: feed-forward B0..B4 of x[n]..x[n-4],
/// feedback A1..A4 of y[n-1]..y[n-4] (signs folded in), and a twelve-row block matrix that the block
/// kernels rebuild under the lock when changed. The threads that filter with one pair (each with its
/// history) only try the lock, so none ever waits for another; the coefficients change only while
/// no thread filters with the pair.
struct ZeBiquadPair
{
    double B0 = 0.0, B1 = 0.0, B2 = 0.0, B3 = 0.0, B4 = 0.0;
    double A1 = 0.0, A2 = 0.0, A3 = 0.0, A4 = 0.0;
    uint8_t changed = 0;
    alignas(32) double blockMatrixStorage[48] = {};
    double* blockMatrix = nullptr;
    /// Guards changed and the block matrix while a thread checks and rebuilds them.
    ZeCriticalSectionLock lock;
    /// The second section and the ten coefficients (b0, c1, b1, c2, b2 of each) the pair was combined
    /// from: GetCascade recombines whenever they differ, whatever the sections' change flags say.
    const ZeBiquad* combinedWith = nullptr;
    double combinedFrom[10] = {};

    /// The lane table to filter with. With the lock (only tried), the pair's own, rebuilt first by
    /// fill (a tier's table builder) when the pair changed. While another thread holds the lock, the
    /// call does not wait: fill builds the table from the same coefficients into scratch (48 doubles,
    /// 32-byte aligned, the caller's), which is returned, and the pair stays as it is.
    const double* PrepareIfChanged(void (*fill)(const ZeBiquadPair* pair, double* table) noexcept,
                                   double* scratch) noexcept;
};
