// Analysis graphs: ZePeriodGraph (the last period of a signal), ZeStereoAngleHistogram (directions of
// a stereo signal) and ZeRegionGraph (numbered regions with draggable boundaries).
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/threads/ZeLock.h"
#include "dsp/ZePitchDetector.h"
#include "graphs/ZeGraph.h"
#include "graphs/ZeValueGraph.h"

#include <cstdint>
#include <vector>

/// Follows a signal, cuts it into periods at upward zero crossings (at least the detected period
/// long) and offers the last complete one as a curve over 0..1 (ValueAt); Paint labels the plot
/// with the detected frequency and note. Push may run on an audio thread while Paint runs on the
/// GUI thread: the lock guards the capture buffers. Push only tries the lock and passes over a
/// block while the painting side holds it; it never waits and never allocates once set up.
class ZePeriodGraph : public ZeGraph
{
public:
    ZePeriodGraph();

    /// Sizes the detector (4096 samples at 48 kHz) and the buffers (0.1 s) for the rate.
    void Setup(double sampleRate);
    void Push(const float* samples, int32_t count) noexcept;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    /// Copies the finished period into the display and measures it (done by Paint).
    void PrepareDisplay();
    /// The display curve at x (0..1 across one period).
    float ValueAt(double x) const noexcept;
    double GetDetectedFrequency() const noexcept { return detector.m_detector.GetDetectedFrequency(); }
    /// What Paint writes on the plot: the detected frequency and its note, one per line; empty while
    /// nothing is detected.
    ZeString GetLabel() const;
    /// Samples a capture buffer holds.
    int32_t GetCapacity() const noexcept;
    int32_t GetDisplayCount() const noexcept { return static_cast<int32_t>(display.size()); }
    /// The lock, for a test that holds it while blocks arrive.
    ZeLock& GetLock() noexcept { return m_lock; }

    std::vector<float> display;
    double sampleRate = 0.0;
    float lastSample = 1.0f;
    float startFraction = 0.0f;
    float periodLength = 0.0f;
    ZePitchDetectorProcessor detector;
    bool normalizeAbove1 = true;
    bool normalizeAny = false;
    double gain = 1.0;
    int32_t periods = 1;

private:
    void PushLocked(const float* samples, int32_t count) noexcept;

    ZeCriticalSectionLock m_lock;
    std::vector<float> m_captureA;
    std::vector<float> m_captureB;
    std::vector<float>* m_current = &m_captureA;
    std::vector<float>* m_finished = &m_captureB;
};

/// 513 direction bins of a stereo signal from phase-inverted left (0) through left (128), centre
/// (256) and right (384) to phase-inverted right (512), weighted by energy and decaying; the display
/// half holds a normalised copy. Accumulate may run on an audio thread, PrepareDisplay on the GUI
/// thread; the lock guards the bins. Accumulate only tries it (a block is passed over while the
/// display is being copied) and leaves out pairs that are no numbers.
class ZeStereoAngleHistogram
{
public:
    static constexpr int32_t kBins = 513;

    ZeStereoAngleHistogram();
    void SetTimes(double rate, double weightTime, double decayTime);
    void Accumulate(const float* left, const float* right, int32_t count) noexcept;
    void PrepareDisplay();
    const float* GetBins() const noexcept { return m_values.data(); }
    const float* GetDisplay() const noexcept { return m_values.data() + kBins; }

    double sampleRate = 0.0;
    float weight = 0.0f;
    float decay = 0.0f;
    /// Sample pairs with less energy (left² + right²) are left out.
    float threshold = 1e-8f;

    /// The lock, for a test that holds it while blocks arrive.
    ZeLock& GetLock() noexcept { return m_lock; }

private:
    void AccumulateLocked(const float* left, const float* right, int32_t count) noexcept;

    ZeCriticalSectionLock m_lock;
    std::vector<float> m_values;
};

/// Shows pairs of positions (start and end of each region in turn; not owned) as coloured regions,
/// numbered with flag bit 0; every boundary can be dragged, and the left and right arrows step the
/// editor's view from region to region. ValueToView maps a stored position to the view's units.
/// GUI thread.
class ZeRegionGraph : public ZeGraph
{
public:
    virtual double ValueToView(double position) { return position; }

    /// The first stored position within 5 style pixels of x, or -1.
    int32_t MarkerAt(ZeGraphEditor& editor, int32_t x);
    void UpdateTransform(ZeGraphEditor& editor) override;
    void Paint(ZeGraphEditor& editor, ZeDrawer& drawer) override;
    int32_t OnMessage(ZeGraphEditor& editor, ZeControlMessage& message) override;
    int32_t GetCursor(ZeGraphEditor& editor, ZePoint point) override;

    ZeGraphMapping mapping;
    double viewScale = 1.0;
    double viewOffset = 0.0;
    int32_t dragMarker = -1;
    /// Runs at once with the index of the moved position.
    ZeEvent<int32_t> OnMarkerMove;
    uint8_t regionFlags = 0;
    int32_t numberFont = 0;
    int32_t currentRegion = 0;
    /// Start and end of each region (not owned); count positions.
    double* regions = nullptr;
    int32_t count = 0;
};
