// ZeSpectralReducer: set-up, window lengths, the spectrum hook; the settings and their panel.
#include "graphs/analysis/ZeSpectralReducer.h"

#include "bindings/ZeValueBinding.h"
#include "bindings/ZeValueBindingSpecial.h"
#include "controls/ZeControlBuilder.h"
#include "controls/values/ZeKnob.h"
#include "controls/values/ZeSwitcher.h"
#include "controls/values/ZeValueButton.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControl.h"
#include "gui/layouts/ZeLayout.h"
#include "gui/layouts/ZeLayoutGrid.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZePairKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Turns down frequencies that exceed the highest level they had within a sliding window of past
// frames, so a sound gone for that long is held back when it returns. The settings hold the values
// and build the panel that edits them; Setup copies them into the reducer, and Reset sizes the
// arrays and trackers to match. ProcessSpectrum maps bins to points, smooths their logarithms,
// compares them with the trackers and carries the resulting gains back to the bins. Setup has to
// come before processing, since spectra that don't fit the arrays pass unchanged.
constexpr double kOverlapRatio = 0.9375;
} // namespace

// The bindings are built on the addresses of this object's own fields, so the settings must stay
// in place while anything uses them. fftSize is an exponent: 10 stands for 1024.
ZeSpectralReducerSettings::ZeSpectralReducerSettings()
    : lengthBinding(std::make_unique<ZeValueBindingDouble>(ZeValueRef<double>(&length), 0.1, 30.0, 1.0))
    , depthBinding(std::make_unique<ZeValueBindingPercent>(ZeValueRef<double>(&depth), 0.0, 1.0))
    , smoothingBinding(std::make_unique<ZeValueBindingDouble>(ZeValueRef<double>(&smoothing), 0.0, 0.05, 0.005))
    , lengthByFrequencyBinding(
          std::make_unique<ZeValueBindingPercent>(ZeValueRef<double>(&lengthByFrequency), 0.0, 1.0))
    , fftSizeBinding(std::make_unique<ZeValueBinding_PowerOfTwo>(ZeValueRef<int32_t>(&fftSize), 8, 14, 10))
{
    // The member is held as its base type; the cast is valid because the initialiser above creates
    // exactly this class.
    static_cast<ZeValueBindingDouble*>(lengthBinding.get())->SetFormat(ZeString("{0.2} s"));
}

// Defaulted here, where ZeValueBinding is a complete type, as deleting through a unique_ptr
// requires.
ZeSpectralReducerSettings::~ZeSpectralReducerSettings() = default;

// The controls receive plain pointers to the bindings, so these settings have to outlive the
// panel.
void ZeSpectralReducerSettings::CreateControls(ZeControl* parent)
{
    new ZeSideLayout(parent, 2);
    ZeKnob* depthKnob =
        ZeControlBuilder::AddKnob(parent, ZeString("Depth"), ZeString("Depth"), depthBinding.get(), false);
    depthKnob->SetHelp(ZeString("<name>Depth</name> controls the depth of the reduction algorithm."));
    ZeKnob* lengthKnob =
        ZeControlBuilder::AddKnob(parent, ZeString("Length"), ZeString("Length"), lengthBinding.get(), false);
    lengthKnob->SetHelp(ZeString(
        "<name>Length</name> controls the sliding window length. For example, if you set this to 5 seconds and "
        "frequency say 2kHz has disappeared 5 seconds ago, the reduction algorithm won't allow it again in the "
        "future. The higher you set this value, the lower the chance the algorithm will remove something that is "
        "actually wanted, just disappeared for a while because of some beating situation, which is common in many "
        "string instruments."));
    new ZeLayoutGrid(parent, 2);
    auto* fft = new ZeSwitcher(parent, ZeString("FFTSize"), fftSizeBinding.get(), false, true);
    ZeControlBuilder::AddWithLabel(parent, ZeContentPtr(ZeString("FFT size"), 24), fft);
    fft->SetHelp(ZeString("<name>FFT size</name> defines FFT processing block size. It basically controls the "
                          "spectral resolution at the expense of time resolution."));
    auto* smooth = new ZeValueButton(parent, ZeString("Smoothing"), smoothingBinding.get(), false);
    ZeControlBuilder::AddWithLabel(parent, ZeContentPtr(ZeString("Smoothing"), 24), smooth);
    smooth->SetHelp(
        ZeString("<name>Smoothing</name> controls how accurate the spectrum processing is. High values make it less "
                 "accurate, which produces more natural results, however the unwanted sounds may be reduced less."));
    auto* byFrequency = new ZeValueButton(parent, ZeString("LengthByFrequency"), lengthByFrequencyBinding.get(), false);
    ZeControlBuilder::AddWithLabel(parent, ZeContentPtr(ZeString("Length by frequency"), 24), byFrequency);
    byFrequency->SetHelp(ZeString(
        "<name>Length by frequency</name> controls how quickly the <reference>Length</reference> lowers for higher "
        "frequencies. Since higher frequencies naturally decay faster, it is needed to lower the sliding window "
        "length for them too in order to provide enough reduction. If the length is too short though, it could "
        "remove some wanted signal just because it disappeared for a short while. Therefore it is set to 50% by "
        "default so that the decay for the higher frequencies is not too short nor too long."));
}

ZeSpectralReducer::ZeSpectralReducer()
{
    m_smoother.SetWidth(1.0, 0.0);
    // Named with its class because no derived override can be reached during construction.
    ZeSpectralReducer::Reset();
    m_overlap.m_overlapRatio = kOverlapRatio;
    m_overlap.Update();
}

void ZeSpectralReducer::Setup(const ZeSpectralReducerSettings& settings, double sampleRate)
{
    // The clamp keeps the shift defined for any stored exponent.
    const int32_t n = ScaleBlockSizeToSampleRate(1 << std::clamp(settings.fftSize, 1, 20), sampleRate);
    m_sampleRate = sampleRate;
    m_depth = settings.depth;
    // The width grows with the block, so one setting smooths the same share of the spectrum at
    // each FFT size: 0.005 of 1024 is 5.12.
    m_smoother.SetWidth(n * settings.smoothing, 0.0);
    m_length = settings.length;
    m_lengthByFrequency = settings.lengthByFrequency;
    // The block size goes in last: it resets the reducer, whose windows follow the new length.
    m_overlap.m_blockSize = n;
    m_overlap.m_overlapRatio = kOverlapRatio;
    UpdateBlockSize();
    // Called whether or not the block size differs, since the windows also depend on the length,
    // the sample rate and the frequency setting.
    Reset();
}

void ZeSpectralReducer::Reset()
{
    ZeSpectralProcessor::Reset();
    const int32_t blockSize = GetBlockSize();
    const int32_t n = blockSize / 2;
    // Without a block size or sample rate there is no frequency range to map; the loop below then
    // falls back to frequency 0 for points the mapper lacks.
    if (n > 0 && m_sampleRate > 0)
        m_mapper.SetRange(blockSize, n, m_sampleRate, 20.0, 20000.0);
    m_binValues.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    m_pointValues.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    m_trackers.resize(static_cast<size_t>(std::max(n, 0)));
    const float* frequencies = m_mapper.GetFrequencies();
    for (int32_t i = 0; i < n; ++i)
    {
        const double f = frequencies && i < m_mapper.GetPointCount() ? frequencies[i] : 0.0;
        m_trackers[static_cast<size_t>(i)].Reset(std::max(1, WindowFrames(f)), true, 0.0);
    }
    // One pass over the silent arrays sizes the mapper's and the smoother's work buffers here, so
    // that the first spectrum on the audio thread allocates nothing; neither keeps other state.
    if (n > 0 && m_mapper.GetPointCount() >= n)
    {
        m_mapper.Process(m_binValues.data(), m_pointValues.data(), false, false);
        m_smoother.Process(m_pointValues.data(), m_pointValues.data(), n, false);
        std::fill(m_pointValues.begin(), m_pointValues.end(), 0.0f);
    }
    // Frequency 0 gives the full window, which no other point exceeds while lengthByFrequency lies
    // within 0 to 1, so all trackers have filled by the end of the warm-up.
    m_warmUpFrames = WindowFrames(0.0);
}

int32_t ZeSpectralReducer::WindowFrames(double f) const noexcept
{
    // The hop is the part of a block that is new in each frame; at least 1 keeps the division
    // below defined.
    const int32_t hop = std::max(1, m_overlap.m_blockSize - m_overlap.m_overlapSamples);
    const double a = std::max(1.0, m_length * m_sampleRate / hop);
    if (f <= 20.0)
        return static_cast<int32_t>(std::nearbyint(a));
    // Blends between the full window and one shrinking as 20 / f. With 1 s at 48 kHz and a hop of
    // 64, a is 750; at 2 kHz b is 7.5, and a setting of 0.5 gives 378.75, rounded to 379 frames.
    const double b = std::max(1.0, 20.0 / f * a);
    return static_cast<int32_t>(std::nearbyint(a + m_lengthByFrequency * (b - a)));
}

void ZeSpectralReducer::ProcessSpectrum(int32_t size, float* x) noexcept
{
    const int32_t n = size / 2;
    // On a size mismatch the spectrum is left untouched, which avoids both overruns and an
    // allocation here.
    if (n <= 0 || static_cast<int32_t>(m_binValues.size()) < n || m_mapper.GetPointCount() < n)
        return;
    float* bins = m_binValues.data();
    float* points = m_pointValues.data();
    // Magnitudes of the pairs (the first holds DC and Nyquist), then the points' natural logarithms
    // above the floor of 1e-15.
    magnitudesOfPairsFloat(bins, x, n);
    m_mapper.Process(bins, points, false, false);
    // A silent point becomes about -34.5 after the logarithm instead of minus infinity, which the
    // smoothing would spread to its neighbours.
    clampFloat(points, points, n, 1e-15f, std::numeric_limits<float>::infinity());
    logFloat(points, points, n);
    m_smoother.Process(points, points, n, false);

    // With a count of 750, the first 750 spectra only teach the trackers their levels and leave x
    // as it is; reduction starts with the next one.
    --m_warmUpFrames;
    if (m_warmUpFrames >= 0)
    {
        for (int32_t i = 0; i < n; ++i)
            m_trackers[static_cast<size_t>(i)].Process(points[i]);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        ZeSlidingMaximum& tracker = m_trackers[static_cast<size_t>(i)];
        const float v = points[i];
        const float m = tracker.GetMaximum();
        // The maximum is read first and the new level capped by it, so after the warm-up a
        // returning sound cannot raise its own limit: the maximum can stay or fall, but not rise.
        tracker.Process(std::min(v, m));
        // The gain is the ratio of the logarithms; a remembered level below 1 (a negative
        // logarithm) would make it negative and turn the bins over, so it stops at 0.
        points[i] = (v > 1e-10f && m < v) ? std::max(0.0f, m / v) : 1.0f;
    }
    // From here the buffers change roles: `points` holds gains instead of logarithms, and `bins`
    // is overwritten with gains instead of magnitudes.
    m_mapper.SpreadToBins(points, bins, true);
    // X[k] = (1 - depth)·X[k] + depth·gain[k]·X[k] for the complex bins from 1 on, through the
    // complex gain-mix kernel; DC and Nyquist (the first pair) stay as they are.
    const float depth = static_cast<float>(m_depth);
    // Both pointers skip one entry, keeping gain k with the pair at x + 2k, which leaves n - 1
    // pairs. A logarithm of 6 against a maximum of 4.5 gives gain 0.75; at depth 0.5 the bin is
    // multiplied by 0.5 + 0.5 * 0.75 = 0.875.
    mixPairsByGainsFloat(x + 2, x + 2, bins + 1, n - 1, 1.0f - depth, depth);
}
