// ZeSpectralReducer: a short-time FFT processor that keeps sounds that vanished from coming back,
// and ZeSpectralReducerSettings with the panel that edits it.
#pragma once

#include "dsp/ZeGaussianSmoother.h"
#include "dsp/delays/ZeSampleDelay.h"
#include "dsp/spectral/ZeFFTBlockProcessor.h"
#include "dsp/spectral/ZeSpectrumMapper.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeControl;
class ZeValueBinding;

/// The five user values of a spectral reducer and their bindings (owned by the settings; the
/// controls CreateControls makes use them without owning them, so the settings must outlive the
/// panel). GUI thread.
class ZeSpectralReducerSettings
{
public:
    ZeSpectralReducerSettings();
    ~ZeSpectralReducerSettings();
    ZeSpectralReducerSettings(const ZeSpectralReducerSettings&) = delete;
    ZeSpectralReducerSettings& operator=(const ZeSpectralReducerSettings&) = delete;

    /// Builds the panel in the parent: knobs "Depth" and "Length", then "FFTSize", "Smoothing" and
    /// "LengthByFrequency" in a two-column grid.
    void CreateControls(ZeControl* parent);

    /// Seconds of the sliding window at low frequencies (0.1 .. 30).
    double length = 1.0;
    /// Mix of the reduction (0 .. 1).
    double depth = 1.0;
    /// Smoothing width as a fraction of the FFT size (0 .. 0.05).
    double smoothing = 0.005;
    /// How much shorter the window gets at high frequencies (0 .. 1).
    double lengthByFrequency = 0.5;
    /// The FFT size at 48 kHz is 2 to this power (8 .. 14).
    int32_t fftSize = 10;

    std::unique_ptr<ZeValueBinding> lengthBinding;
    std::unique_ptr<ZeValueBinding> depthBinding;
    std::unique_ptr<ZeValueBinding> smoothingBinding;
    std::unique_ptr<ZeValueBinding> lengthByFrequencyBinding;
    std::unique_ptr<ZeValueBinding> fftSizeBinding;
};

/// For every frequency (points on a logarithmic scale from 20 Hz to 20 kHz) remembers the largest
/// level it allowed during the last window and pulls louder levels down to it; the window is
/// "Length" seconds at 20 Hz and shorter above by "Length by frequency". After a reset the reducer
/// learns for a whole low-frequency window before it reduces. The hook allocates nothing. One thread
/// at a time; Setup and Reset may throw std::bad_alloc.
class ZeSpectralReducer : public ZeSpectralProcessor
{
public:
    ZeSpectralReducer();

    /// Takes the settings' values, sizes the FFT for the rate (2^FFTSize at 48 kHz) and resets.
    void Setup(const ZeSpectralReducerSettings& settings, double sampleRate);
    void Reset() override;
    /// Frames of the sliding window at a frequency (see the class comment), at least 1.
    int32_t WindowFrames(double frequency) const noexcept;
    /// The spectrum hook on a packed spectrum of size floats (DC, Nyquist, then bins 1 .. n - 1).
    void ProcessSpectrum(int32_t size, float* spectrum) noexcept;

    int32_t GetWarmUpFrames() const noexcept { return m_warmUpFrames; }
    const ZeSpectrumMapper& GetMapper() const noexcept { return m_mapper; }

protected:
    void OnSpectrum(int32_t size, float* spectrum) override { ProcessSpectrum(size, spectrum); }

private:
    ZeGaussianSmoother m_smoother;
    ZeSpectrumMapper m_mapper;
    std::vector<ZeSlidingMaximum> m_trackers;
    std::vector<float> m_binValues;
    std::vector<float> m_pointValues;
    int32_t m_warmUpFrames = 0;
    double m_sampleRate = 0.0;
    double m_depth = 1.0;
    double m_length = 1.0;
    double m_lengthByFrequency = 0.5;
};
