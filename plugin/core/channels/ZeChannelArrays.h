// ZeChannelBlock and ZeChannelValues: per-channel state arrays of the plug-in's processing, the
// resize helpers of the owned per-channel state lists, the harmonic emphasis of a magnitude
// spectrum and the spectrum curve source that uses it.
#pragma once

#include "core/containers/ZeArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeBitmap;
class ZeGaussianSmoother;

/// One 32-byte-aligned block of floats cut into groups of channels, with a table of pointers: per
/// group, one pointer per channel to its stretch of samples, then null pointers up to the group's
/// slot count. Set up on the GUI thread or at set-up; read on the audio thread.
class ZeChannelBlock
{
public:
    ZeChannelBlock() = default;
    ZeChannelBlock(const ZeChannelBlock&) = delete;
    ZeChannelBlock& operator=(const ZeChannelBlock&) = delete;

    /// Shapes the block for groups x channels stretches of length floats; slots >= channels is the
    /// pointer count per group. The same shape changes nothing; a block already large enough for
    /// the same total is kept; otherwise it is made anew (zeroed). A zero size frees it.
    void Setup(int32_t groups, int32_t channels, int32_t slots, int32_t length);

    float* const* GetPointers() const noexcept { return m_pointers.data(); }
    /// The pointer table of group g (slots entries).
    float* const* GetGroup(int32_t g) const noexcept { return m_pointers.data() + static_cast<size_t>(g) * m_slots; }
    float* GetData() const noexcept { return m_data.get(); }
    int32_t GetGroupCount() const noexcept { return m_groups; }
    int32_t GetChannels() const noexcept { return m_channels; }
    int32_t GetSlots() const noexcept { return m_slots; }
    int32_t GetLength() const noexcept { return m_length; }
    int32_t GetReservedLength() const noexcept { return m_reserved; }

private:
    struct AlignedFree
    {
        void operator()(float* p) const noexcept;
    };
    std::unique_ptr<float, AlignedFree> m_data;
    std::vector<float*> m_pointers;
    int32_t m_groups = 0;
    int32_t m_channels = 0;
    int32_t m_slots = 0;
    int32_t m_length = 0;
    int32_t m_reserved = 0;
    int32_t m_total = 0;
};

/// One float value per channel (at least one), resized as the channel count changes.
class ZeChannelValues
{
public:
    /// When channels differs from the count kept: max(1, channels) values (capacity a power of two when growing,
    /// trimmed when shrinking), the counter cleared and value replaced by 0. Then the first channels
    /// values are set to value. Answers whether the array was resized.
    bool Resize(int32_t channels, double value);

    const float* GetValues() const noexcept { return m_values.data(); }
    float* GetValues() noexcept { return m_values.data(); }
    int32_t GetCount() const noexcept { return static_cast<int32_t>(m_values.size()); }
    int32_t GetCounter() const noexcept { return m_counter; }
    void SetCounter(int32_t counter) noexcept { m_counter = counter; }

private:
    std::vector<float> m_values;
    int32_t m_channels = -1;
    int32_t m_counter = 0;
};

/// One channel's smoothing state: a Gaussian smoother, set to width 1 when made, and its last
/// value (0 when made).
struct ZeSmootherState
{
    ZeSmootherState();
    ~ZeSmootherState();
    std::unique_ptr<ZeGaussianSmoother> smoother;
    double value = 0.0;
};

/// One channel's filter state: two 32-byte-aligned arrays, empty when made.
struct ZeChannelFilterState
{
    ZeAlignedArray<float> first;
    ZeAlignedArray<float> second;
};

/// Grows an owned list to n entries by appending new ones; with shrink, a longer list loses its
/// entries from n on (n taken as 0 when negative) and gives its spare capacity back. GUI thread or
/// set-up: they allocate.
void ZeResizeSmootherStates(std::vector<std::unique_ptr<ZeSmootherState>>& list, int32_t n, bool shrink);
void ZeResizeBitmaps(std::vector<std::unique_ptr<ZeBitmap>>& list, int32_t n, bool shrink);
void ZeResizeFilterStates(std::vector<std::unique_ptr<ZeChannelFilterState>>& list, int32_t n, bool shrink);

/// Weights each bin j of a magnitude spectrum by the energy around its second and third harmonics
/// (bins 2j - 1 .. 2j and 3j - 2 .. 3j), blended with (1 - strength)^16; bin 0 and the bins no
/// window reaches keep only that floor. The largest value is restored afterwards. Strength 0 or a
/// spectrum whose peak is at most 1e-5 leaves it as it is. Any thread; allocates above 1024 bins.
void EmphasizeHarmonics(float* spectrum, int32_t n, double strength);

/// The curve source of a parameter pop-up's spectrum curve: a display curve of 1024 points, whether
/// it holds a computed curve, and the pop-up's two display options. Update computes the curve (a
/// derived source, emphasising each magnitude spectrum with EmphasizeHarmonics first); the pop-up
/// copies it out with CopyCurve. GUI thread.
class ZeSpectrumCurveSource
{
public:
    static constexpr int32_t kCurvePoints = 1024;

    virtual ~ZeSpectrumCurveSource();
    /// Brings the curve up to date; true when it changed. The base computes nothing.
    virtual bool Update();
    /// When either display option is on and the curve is valid, copies the 1024 points into out;
    /// otherwise out is left as it is.
    virtual void CopyCurve(float* out) const;

    float curve[kCurvePoints] = {};
    bool curveValid = false;
    bool displayOptions[2] = {false, false};
};
