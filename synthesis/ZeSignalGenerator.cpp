// ZeSignalGenerator: construction and reset, the update cycle, lookups, painting, the custom sample
// and the in-place table operations; the generators' FFT pool.
#include "synthesis/ZeSignalGenerator.h"

#include "core/ZeColor.h"
#include "core/ZeException.h"
#include "core/ZeRect.h"
#include "core/containers/ZeBufferPool.h"
#include "core/numeric/ZeGlobalRandom.h"
#include "drawing/ZeDrawer.h"
#include "kernels/ZeMeasureKernels.h"
#include "kernels/ZePrecisionKernels.h"
#include "synthesis/ZeSignalGenerator_Internal.h"
#include "synthesis/ZeSignalShapeTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace ze::detail
{
namespace
{
// Spare transforms are kept for the life of the process (and freed at its end): generators render
// often, and an 8192-point set-up costs more than a render.
std::mutex g_fftPoolLock;
// Owns the transforms not in use. It grows to at most the number of GeneratorFFT objects that were
// alive at the same time.
std::vector<std::unique_ptr<ZeFFT>> g_spareFFTs;
} // namespace

// Takes a spare transform under the lock, or builds one after the lock is released, so that a slow
// set-up does not hold up other threads. Spares were configured when first built and need no
// further set-up.
GeneratorFFT::GeneratorFFT()
{
    {
        std::lock_guard<std::mutex> guard(g_fftPoolLock);
        if (!g_spareFFTs.empty())
        {
            m_fft = g_spareFFTs.back().release();
            g_spareFFTs.pop_back();
            return;
        }
    }
    auto fft = std::make_unique<ZeFFT>();
    fft->SetDivideInverse(true);
    fft->SetSize(ZeSignalGenerator::kLength);
    m_fft = fft.release();
}

// Hands the transform back to the pool instead of deleting it.
GeneratorFFT::~GeneratorFFT()
{
    std::unique_ptr<ZeFFT> fft(m_fft);
    std::lock_guard<std::mutex> guard(g_fftPoolLock);
    g_spareFFTs.push_back(std::move(fft));
}

// Works in place on kLength floats. The remaining scale is applied afterwards, and the extra pass
// is skipped when it is 1.
void GeneratorFFT::Inverse(float* data)
{
    m_fft->InverseInPlace(data);
    const float scale = m_fft->GetInverseScale();
    if (std::fabs(scale - 1.0f) >= 1e-10f)
        scaleConvertFloatToFloat(data, data, ZeSignalGenerator::kLength, scale);
}

// The pool counts in bytes, hence the multiplication. m_data is read from m_buffer, so m_buffer
// has to be declared first in the class: members are initialised in the order of declaration.
PooledFloats::PooledFloats(int32_t count)
    : m_buffer(ZeBufferPool::Shared().Allocate(count * static_cast<int32_t>(sizeof(float))))
    , m_data(static_cast<float*>(m_buffer->GetData()))
{
}

PooledFloats::~PooledFloats()
{
    ZeBufferPool::Shared().Release(m_buffer);
}

float PeakOf(const float* values, int count) noexcept
{
    return maxAbsFloat(values, count);
}

} // namespace ze::detail

ZeSignalShapeSettings::ZeSignalShapeSettings() noexcept
{
    for (int32_t i = 0; i < 32; ++i)
        stepValues[i] = (i & 1) == 0 ? 1.0 : -1.0;
}

ZeSignalGenerator::ZeSignalGenerator()
{
    // The shape tables have to exist before Reset(true) below, which renders the first wave.
    ZeSignalShapeTables::Build();
    // Leaves one element in front of the table, so that index -1 is valid for the guard written by
    // RefreshGuards.
    m_table = m_storage.data() + 1;
    // Has to be set before the first Update, which locks through this pointer.
    lock = &m_lock;
    InterpolateShapeChanges = !bandLimited;
    Reset(true);
    presets.Setup(this, ZeString::FromUTF8("ZeSignalGenerator"), nullptr, ZeString());
    // A preset loaded through the manager regenerates the harmonic spectrum at the next update.
    ZeGlobalEventLock eventLock;
    presets.OnPresetLoaded.AddHandler(&presets, [this](ZePresetEventArgs&) { SetHarmonicsChanged(); });
}

ZeSignalGenerator::~ZeSignalGenerator() = default;

// The default custom shape is a triangle from 0 up to 1 at 0.25, down to -1 at 0.75 and back to 0.
// Its two end points are flagged permanent. Changed is called once the points are complete.
void ZeSignalGenerator::ResetEnvelopes()
{
    customShape.DeleteAllPoints();
    customShape.minX = 0;
    customShape.maxX = 1;
    customShape.minY = -1;
    customShape.maxY = 1;
    customShape.AddPoint(ZeEnvelopePoint(0, 0, 0)).flags |= ZeEnvelopePoint::permanent;
    customShape.AddPoint(ZeEnvelopePoint(0.25, 1, 0));
    customShape.AddPoint(ZeEnvelopePoint(0.75, -1, 0));
    customShape.AddPoint(ZeEnvelopePoint(1, 0, 0)).flags |= ZeEnvelopePoint::permanent;
    customShape.Changed();
    transform.minX = 0;
    transform.maxX = 1;
    transform.minY = 0;
    transform.maxY = 1;
    transform.Reset(0, 1);
    amplitudeTransform.minX = 0;
    amplitudeTransform.maxX = 1;
    amplitudeTransform.minY = -1;
    amplitudeTransform.maxY = 1;
    amplitudeTransform.Reset(-1, 1);
}

void ZeSignalGenerator::Reset(bool update)
{
    // A stored state takes the place of the defaults. The update argument has no effect then,
    // since CopySettingsFrom ends with Update in any case.
    if (m_resetState != nullptr)
        CopySettingsFrom(*m_resetState);
    else
        ResetToDefaults(update);
}

void ZeSignalGenerator::StoreResetState()
{
    // The stored state is a complete generator, created once and overwritten by later calls.
    // CopySettingsFrom does not copy m_resetState, so stored states do not nest.
    if (m_resetState == nullptr)
        m_resetState = std::make_unique<ZeSignalGenerator>();
    m_resetState->CopySettingsFrom(*this);
}

// Normalize, Invert, Interpolate10 and the view range keep their values. Without update, the table
// still holds the previous wave until something renders it.
void ZeSignalGenerator::ResetToDefaults(bool update)
{
    Mode = Normal;
    ResetEnvelopes();
    m_customSampleFlag = false;
    std::fill(m_customSample.begin(), m_customSample.end(), 0.0f);
    stepCount = 8;
    StepBaseLowest = true;
    StepQuantization = 1;
    std::fill(std::begin(stepTypes), std::end(stepTypes), 0);
    TransformEnable = false;
    AmplitudeTransformEnable = false;
    fundamentalLevel = 1.0;
    active.Reset();
    edited.Reset();
    harmonicsCount = 32;
    // Drawn anew at each reset, so two generators with default settings usually differ in their
    // seed.
    seed = static_cast<uint32_t>((ZeGlobalRandom::Step() >> 16) % 4294967295ull);
    SampleAveraging = 1.0;
    DetectionMode = AccurateByPitch;
    sampleAvailable = false;
    SamplePosition = 0.2;
    analysedSample.Clear();
    analysedPeriod.Clear();
    std::fill(std::begin(sampleMagnitudes), std::end(sampleMagnitudes), 0.0f);
    std::fill(std::begin(samplePhases), std::end(samplePhases), 0.0f);
    activeSpectrum.Reset();
    editedSpectrum.Reset();
    if (update)
    {
        ApplySettings();
        Update();
    }
}

// Copies settings, not the rendered table, which the closing Update renders again. Event handlers,
// presets, the lock, the reset state and the analysed sample stay those of this generator.
void ZeSignalGenerator::CopySettingsFrom(const ZeSignalGenerator& other)
{
    if (&other == this)
        return;
    Normalize = other.Normalize;
    Invert = other.Invert;
    Interpolate10 = other.Interpolate10;
    Assignable = other.Assignable;
    InterpolateShapeChanges = other.InterpolateShapeChanges;
    Mode = other.Mode;
    customShape = other.customShape;
    stepCount = other.stepCount;
    std::copy(std::begin(other.stepTypes), std::end(other.stepTypes), stepTypes);
    StepBaseLowest = other.StepBaseLowest;
    StepQuantization = other.StepQuantization;
    fundamentalLevel = other.fundamentalLevel;
    TransformEnable = other.TransformEnable;
    AmplitudeTransformEnable = other.AmplitudeTransformEnable;
    transform = other.transform;
    amplitudeTransform = other.amplitudeTransform;
    active = other.active;
    edited = other.edited;
    harmonicsCount = other.harmonicsCount;
    seed = other.seed;
    SamplePosition = other.SamplePosition;
    SampleAveraging = other.SampleAveraging;
    DetectionMode = other.DetectionMode;
    sampleFilePath = other.sampleFilePath;
    sampleAvailable = other.sampleAvailable;
    std::copy(std::begin(other.sampleMagnitudes), std::end(other.sampleMagnitudes), sampleMagnitudes);
    std::copy(std::begin(other.samplePhases), std::end(other.samplePhases), samplePhases);
    activeSpectrum = other.activeSpectrum;
    editedSpectrum = other.editedSpectrum;
    m_customSampleFlag = other.m_customSampleFlag;
    m_customSample = other.m_customSample;
    viewMinX = other.viewMinX;
    viewMaxX = other.viewMaxX;
    viewMinY = other.viewMinY;
    viewMaxY = other.viewMaxY;
    viewLockX = other.viewLockX;
    viewLockY = other.viewLockY;
    Update();
}

// Edits collect in edited and editedSpectrum, which RenderPreview shows. They reach the table
// through this copy, as Update renders the active pair.
void ZeSignalGenerator::ApplySettings() noexcept
{
    active = edited;
    activeSpectrum = editedSpectrum;
}

void ZeSignalGenerator::ApplyLoadedSettings()
{
    analysedSample.Clear();
    analysedPeriod.Clear();
    m_changed.store(false, std::memory_order_release);
    // Cleared before Update, which would otherwise replace the loaded spectrum with a generated
    // one.
    m_regenerateSpectrum = false;
    ApplySettings();
    Update();
}

// Renders the active settings into the table under the lock, then refreshes what depends on it:
// guards, lookup factors and the ladder. Integrate calls it while holding the same lock, so the
// lock has to allow its holder to enter again.
void ZeSignalGenerator::Update()
{
    ZeLockGuard guard(*lock, true, 1);
    if (Mode == Harmonics)
    {
        if (m_regenerateSpectrum)
        {
            m_regenerateSpectrum = false;
            GenerateHarmonics(activeSpectrum);
        }
        RenderHarmonics(m_table, activeSpectrum.magnitudes, activeSpectrum.phases, true);
    }
    else
    {
        // A pending request for a new spectrum is dropped in the other modes, so a later switch to
        // Harmonics uses the spectrum as it stands.
        m_regenerateSpectrum = false;
        RenderShapes(m_table, active, true);
    }
    RefreshGuards();
    m_lookupRatio = m_secondPeriodScale / m_firstPeriodScale;
    // With equal period scales this is kLength, so a phase of 0.5 reads index 4096.
    m_lookupScale = m_firstPeriodScale / m_secondPeriodScale * kLength;
    m_integrated = false;
    for (auto& table : m_ladder)
        table->MarkStale();
    PostEvent(OnUpdated);
}

void ZeSignalGenerator::RenderPreview(float* out)
{
    if (Mode == Harmonics)
    {
        // The flag stays set here, because the active spectrum still has to be generated by the
        // next Update.
        if (m_regenerateSpectrum)
            GenerateHarmonics(editedSpectrum);
        RenderHarmonics(out, editedSpectrum.magnitudes, editedSpectrum.phases, false);
    }
    else
    {
        RenderShapes(out, edited, false);
    }
}

// Has to follow each change of the table, since interpolation reads past its ends. With
// Interpolate10 the guards wrap round, so the last sample runs into the first; otherwise they
// repeat the end samples and the seam stays a hard step. The counter goes up each time.
void ZeSignalGenerator::RefreshGuards() noexcept
{
    float* t = m_table;
    if (Interpolate10)
    {
        t[-1] = t[kLength - 1];
        t[kLength] = t[0];
        t[kLength + 1] = t[1];
    }
    else
    {
        t[-1] = t[0];
        t[kLength] = t[kLength - 1];
        t[kLength + 1] = t[kLength - 1];
    }
    m_renderCount.fetch_add(1, std::memory_order_acq_rel);
}

float ZeSignalGenerator::GetValue(double phase) const noexcept
{
    const double p = phase * m_lookupScale;
    const double fl = std::floor(p);
    // The mask wraps negative phases correctly because floor comes first: with a scale of 8192,
    // phase -0.25 gives -2048 and index 6144. The 64-bit step leaves room for phases far beyond
    // one period. The read at i + 1 ends at the first guard.
    const int32_t i = static_cast<int32_t>(static_cast<int64_t>(fl) & (kLength - 1));
    const double f = p - fl;
    return static_cast<float>(m_table[i] + f * (m_table[i + 1] - m_table[i]));
}

float ZeSignalGenerator::GetSlope(double phase) const noexcept
{
    const double p = phase * m_lookupScale;
    const int32_t i = static_cast<int32_t>(static_cast<int64_t>(std::floor(p)) & (kLength - 1));
    // Takes the difference between neighbouring samples without interpolation, scaled to a quarter
    // of the table: a triangle rising from 0 to 1 over 2048 samples gives 1.
    return (m_table[i + 1] - m_table[i]) * 2048.0f;
}

void ZeSignalGenerator::PaintWaveform(ZeDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ZeColor color,
                                      bool smooth)
{
    // Ensures that w is at least 1 for the division below.
    if (x2 - x1 + 1 <= 1)
        return;
    UpdateIfChanged();
    const int32_t w = x2 - x1;
    const double step = static_cast<double>(kLength) / w;
    const double h = (y2 - y1) / 2.0;
    const ZePen pen{color, 1, BlendMode::AlphaBlend};
    // The line starts at mid-height and returns there at the end, which draws the jump at both
    // edges of a wave that does not begin or end at 0.
    ZePoint current{x1, (y1 + y2) / 2};
    for (int32_t i = 0; i <= w; ++i)
    {
        // At i = w the index is kLength, so the last pixel shows the guard value rather than a
        // sample.
        const float v = m_table[static_cast<int32_t>(std::rint(i * step))];
        // A value of 1 lands on y1 and -1 on y2. With y1 = 0 and y2 = 100, a value of 0 gives 50;
        // larger values are clamped to the edge.
        int32_t y = y2 - static_cast<int32_t>(std::rint((v + 1.0) * h));
        y = std::clamp(y, y1, y2);
        const ZePoint next{x1 + i, y};
        if (next == current)
            continue;
        if (smooth)
            drawer.Line(ZePointD{double(current.x), double(current.y)}, ZePointD{double(next.x), double(next.y)}, pen);
        else
            drawer.Line(current, next, pen);
        current = next;
    }
    const ZePoint end{x2, (y1 + y2) / 2};
    if (smooth)
        drawer.Line(ZePointD{double(current.x), double(current.y)}, ZePointD{double(end.x), double(end.y)}, pen);
    else
        drawer.Line(current, end, pen);
}

// Calls the handlers before returning, unlike PostEvent, which posts the event.
void ZeSignalGenerator::FireSetting(ZeEvent<ZeSignalGeneratorEventArgs>& event, int32_t step)
{
    ZeSignalGeneratorEventArgs args;
    args.generator = this;
    args.step = step;
    event.ExecuteImmediately(args);
}

void ZeSignalGenerator::NotifyGroupChanged(ZeSignalGeneratorGroup group)
{
    PostEvent(GroupEvent(group));
}

void ZeSignalGenerator::PostEvent(ZeEvent<ZeSignalGeneratorEventArgs>& event)
{
    // Held across both steps so that the handlers cannot change between the count and the post.
    ZeGlobalEventLock eventLock;
    if (event.GetHandlerCount() > 0)
        event.Post(ZeSignalGeneratorEventArgs{this});
}

void ZeSignalGenerator::SetChanged()
{
    m_changed.store(true, std::memory_order_release);
    // An ordinary change keeps the current spectrum; SetHarmonicsChanged is the counterpart that
    // asks for a new one.
    m_regenerateSpectrum = false;
    // Suspension silences the event alone. The change itself is recorded above and is not lost.
    if (notificationSuspendCount <= 0)
        PostEvent(OnChange);
}

void ZeSignalGenerator::SetHarmonicsChanged()
{
    m_changed.store(true, std::memory_order_release);
    m_regenerateSpectrum = true;
    if (notificationSuspendCount <= 0)
        PostEvent(OnChange);
}

void ZeSignalGenerator::SetCustomSample(ZeSampleBuffer& buffer)
{
    if (buffer.GetLength() <= 0 || buffer.GetChannelCount() <= 0)
        throw ZeException("", ZeString::FromUTF8("The specified sample is empty."));
    // Resamples the caller's own buffer, which therefore comes back with a new length. Only its
    // first channel is used.
    buffer.Resample(kLength, true, false);
    const float* samples = buffer.GetChannel(0);
    std::copy(samples, samples + kLength, m_customSample.begin());
    const float peak = ze::detail::PeakOf(m_customSample.data(), kLength);
    // Scales down but not up: a peak of 2 halves the samples, while a quiet sample keeps its
    // level.
    if (peak > 1.0f)
        for (float& v : m_customSample)
            v /= peak;
    m_customSampleFlag = true;
    SetChanged();
}

void ZeSignalGenerator::LoadCustomSample(const float* samples, int32_t count, bool switchToNormal)
{
    ZeSampleBuffer buffer;
    // A count of 0 or less leaves the buffer empty, and SetCustomSample then throws before the
    // mode or the settings are touched.
    if (count > 0)
    {
        buffer.SetFormat(1, 48000.0, count, false);
        std::copy(samples, samples + count, buffer.GetChannel(0));
    }
    SetCustomSample(buffer);
    if (switchToNormal)
    {
        Mode = Normal;
        // Both copies are reset alike, so the preview and the rendered table agree.
        active.Reset();
        edited.Reset();
        active.Depth = 1.0;
        edited.Depth = 1.0;
    }
    SetChanged();
}

void ZeSignalGenerator::ClearCustomSample()
{
    // The sample data stays stored; only its use is switched off.
    m_customSampleFlag = false;
    SetChanged();
}

void ZeSignalGenerator::StretchToFullRange()
{
    ZeLockGuard guard(*lock, true, 1);
    float* t = m_table;
    const auto [lo, hi] = std::minmax_element(t, t + kLength);
    // Copied out as values, because lo and hi point into the table that the loop is about to
    // change.
    const float minimum = *lo;
    const float maximum = *hi;
    for (int32_t i = 0; i < kLength; ++i)
        t[i] -= minimum;
    // A range of -0.5 to 0.5 is shifted to 0 to 1, then scaled by 2 and lowered to -1 to 1. A flat
    // table skips this, which avoids a division by almost 0, and ends up at 0 throughout.
    if (std::fabs(maximum - minimum) > 1e-6f)
    {
        const float scale = 2.0f / (maximum - minimum);
        for (int32_t i = 0; i < kLength; ++i)
            t[i] = t[i] * scale - 1.0f;
    }
    RefreshGuards();
}

void ZeSignalGenerator::Integrate(bool closeSeam)
{
    ZeLockGuard guard(*lock, true, 1);
    // A second call starts from a freshly rendered wave, so the table is not integrated twice.
    // ApplySettings also brings in pending edits.
    if (m_integrated)
    {
        ApplySettings();
        Update();
    }
    // Set after the branch above, because Update clears the flag.
    m_integrated = true;
    float* t = m_table;
    // Summed in double, so that rounding errors do not build up over the whole table.
    double sum = 0.0;
    for (int32_t i = 0; i < kLength; ++i)
    {
        sum += t[i];
        t[i] = static_cast<float>(sum);
    }
    StretchToFullRange();
    // Compares the last sample with its guard. That is the first sample with Interpolate10;
    // otherwise the guard repeats the last sample, the difference is 0 and the seam stays open.
    if (closeSeam && std::fabs(t[kLength - 1] - t[kLength]) > 0.001f)
    {
        for (int32_t k = 0; k < kLength / 2; ++k)
        {
            // The second half is blended towards the mirrored first half. At k = 0 the last sample
            // becomes t[0], at k = 2048 it is an even mix, and near the middle the wave is almost
            // unchanged. The first half is only read, so no blended value is used again.
            const double a = k / 4096.0;
            t[kLength - 1 - k] = static_cast<float>(a * t[kLength - 1 - k] + (1.0 - a) * t[k]);
        }
        // The last sample has changed since StretchToFullRange set the guards.
        RefreshGuards();
    }
}
