// The rotary speaker: ZeRotarySpeaker, a cabinet impulse-response convolver fed from the built-in
// response package, and ZeRotarySpeakerProcessor, the rotating loudspeaker effect around four of them.
#pragma once

#include "core/text/ZeString.h"
#include "core/threads/ZeLock.h"
#include "dsp/filters/ZeBiquad.h"
#include "dsp/spectral/ZeIRConvolver.h"

#include <cstdint>
#include <vector>

class ZeResourceLibrary;
class ZeSampleBuffer;

/// A cabinet response from the built-in package (64 recorded-style mono responses at 44.1 kHz),
/// adapted to the sample rate, optionally darkened by a high shelf (tone), optionally shortened
/// with a fade-out (IR length), and loaded into one convolution per channel (channel j uses
/// response channel j mod the response's channels). The package is loaded once per process under a
/// global lock. The name and length are written under the name lock (the build may run on a
/// worker); the tone and the quality flag are plain fields.
class ZeRotarySpeaker : public ZeIRConvolver
{
public:
    ZeRotarySpeaker();
    ~ZeRotarySpeaker() override;

    /// Writes the response id (empty: no response) and the fraction of it to keep, under the name lock.
    void SetIR(const ZeString& name, double length);
    ZeString GetIRName() const;
    double GetIRLength() const;

    /// Fills the set's convolutions with the response, or clears the set for an empty name. Any
    /// failure is logged ("SYSTEM EXCEPTION! ZeRotarySpeaker::GenerateIR") and the set keeps what
    /// was done before it.
    void GenerateIR(ConvolutionSet& set) override;
    /// The response GenerateIR loads for the current settings at a sample rate, as a buffer. Throws
    /// "Cannot find requested resource ({0})." for an unknown id, the WAVE reader's errors otherwise.
    void BuildResponse(double sampleRate, ZeSampleBuffer& out) const;

    /// The built-in package, loaded on first use (thread-safe). Never throws for the built-in data.
    static ZeResourceLibrary& GetPackage();

    /// Amount of high-frequency cut, 0 = none (negative values boost).
    double tone = 0.0;
    bool highQuality = true;

private:
    mutable ZeCriticalSectionLock m_nameLock;
    ZeString m_irName;
    double m_irLength = 1.0;
};

/// The rotating-loudspeaker effect: a direct path through a rotor (amplitude and Doppler
/// modulation of each channel), and a modelled path in which a source circles at the rotor speed
/// and reaches two listening points by four routes (direct, rear, two wall reflections), each with
/// its own distance-dependent delay and attenuation, followed by four cabinet stages (horn A and
/// horn B on the direct route, the second on the reflections, the third on the rear). The two paths
/// are mixed with an equal-power crossfade.
///
/// SetFormat must run before processing and after every change of channels or rate; it rebuilds
/// the four responses on the calling thread. The IR setters rebuild on workers when asked. All on
/// the owner's audio thread except the setters (settings thread). Throws "Could not acquire lock."
/// from a name lock that cannot be taken.
class ZeRotarySpeakerProcessor
{
public:
    static constexpr int32_t kMaxBlock = 256;

    ZeRotarySpeakerProcessor();
    ~ZeRotarySpeakerProcessor();
    ZeRotarySpeakerProcessor(const ZeRotarySpeakerProcessor&) = delete;
    ZeRotarySpeakerProcessor& operator=(const ZeRotarySpeakerProcessor&) = delete;

    void SetFormat(int32_t channels, double sampleRate);
    /// The horn name is a base: the horn nodes load it followed by "A" and "B". The tone goes to
    /// the horn B node only.
    void SetHornIR(ZeString name, double length, double hornBTone, bool requestRebuild);
    void SetSecondIR(ZeString name, double length, bool requestRebuild);
    void SetThirdIR(ZeString name, double length, bool requestRebuild);
    void UpdateIRNames();
    void UpdateControlFilter();
    /// Smooths modulation signal s (0..3) of channel ch in place: a slew-rate limit (mode 1) or a
    /// low-pass clamped to 1 - D .. 0 (mode 2).
    void SmoothControl(int32_t signal, int32_t channel, float* x, int32_t count);

    /// Renders count (at most 256) samples of both channels; add mixes into the outputs.
    void Process(const float* const inputs[2], float* const outputs[2], int32_t count, bool add);

    /// One modulated delay line (power-of-two ring with an interpolation margin). Delays are read
    /// as 0 or below: 0 is the newest sample the interpolator can reach (the base read offset sits
    /// half a margin behind the write position), -d lies d samples further back.
    struct DelayLine
    {
        std::vector<float> buffer;
        int32_t writePosition = 0;
        int32_t usableLength = 0;
        int32_t margin = 5;
        bool highQuality = false;
        double size = 0.0;
        double baseReadOffset = 0.0;

        /// Sizes the ring for delays up to maxDelay samples with the margin of the quality (39 for
        /// the 37-point read, else 5): a changed size clears the ring and restarts it.
        void SetMaxDelay(int32_t maxDelay, bool highQualityRead);
        /// Switches the read between the 37-point and the four-point kind within the ring as sized,
        /// moving the base read offset with the margin; nothing is allocated.
        void SetQuality(bool highQualityRead) noexcept;
        /// The four-point (Catmull-Rom) value at ring index n (any integer, wrapped) plus x (0..1).
        float ReadCubic(int32_t n, float x) const noexcept;
        /// The four-point read at a delay (<= 0).
        float ReadAt(double delay) const noexcept;
        /// The 37-point band-limited read at a delay (<= 0).
        float Read(double delay) const noexcept;
        void Write(float x) noexcept;
    };

    /// The depth of the routes' Doppler delays for the current speed, depth model and shape, in
    /// seconds (at most 0.004).
    double GetDelayDepth() const noexcept;

    DelayLine delays[2];
    double sampleRate = 0.0;
    int32_t channels = 0;
    ZeRotarySpeaker hornA, hornB, second, third;
    ZeString hornIRName, secondIRName, thirdIRName;
    double hornIRLength = 1.0, secondIRLength = 1.0, thirdIRLength = 1.0;
    ZeBiquad controlFilter;
    ZeBiquadSectionState controlStates[4][2] = {};
    float slewStates[4][2] = {};
    bool firstBlock = true;
    double phase = 0.0;   ///< rotor angle in radians, in [0, 2 pi) after every block
    int32_t maxDelay = 0; ///< ceil(0.08 x rate) samples
    double speed = 1.0;   ///< rotations per second
    double listenerDistance = 1.0;
    double listenerSpread = 1.0;
    bool reverse = false;
    double sourceRadius = 0.5;
    double rearOffset = 1.5;
    double depthShape = 0.3;
    int32_t depthModel = 1;
    double absorption = 0.5;
    double filterAmount = 0.5;
    double reflectionGainA = 0.8;
    double reflectionGainB = 0.65;
    double rearGain = 0.5;
    bool highQualityInterpolation = false;
    bool mixIndirectFirst = true;
    float level = 1.0f;
    int32_t smoothingMode = 2;
    double smoothing = 0.0;
    float mix = 1.0f; ///< 0 = direct path only, 1 = modelled path only

private:
    /// Brings the phase back into [0, 2 pi) at the end of a block.
    void WrapPhase() noexcept;
    void RunRotor(int32_t channel, const float* in, float* out, int32_t count, double phaseCycles, double increment);
    DelayLine m_rotorLines[2];
};
