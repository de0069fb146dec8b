// The load-error text and the guarded call through which hosts process a hosted plug-in.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZeStereoKernels.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/// The longest block whose per-sample values are made on the stack.
constexpr int32_t kMovingLength = 4096;

/// Whether the parameter's value moves within the block: an active modulation or a ramp.
bool IsMoving(ZeDoubleParameter& parameter, int32_t n)
{
    // The callers render the values into stack arrays of kMovingLength entries, so a longer block
    // must count as not moving; it then takes one value for its whole length.
    if (n > kMovingLength)
        return false;
    ZeParameterModulation* modulation = parameter.GetModulation();
    // A ramp counts as moving while its start and the processing value differ by at least 1e-10,
    // even without modulation.
    return (modulation != nullptr && modulation->IsActive()) ||
           std::fabs(parameter.GetRampStart() - parameter.GetProcessingValue()) >= 1e-10;
}

/// left' = (h < 0 ? L : L (1 - h)) + R (h < 0 ? -h : 0), right' = (h < 0 ? R (1 + h) : R) + L (h > 0 ? h : 0),
/// both scaled, written or added.
void BalanceSample(double h, double scale, float* const* inputs, float* const* outputs, int32_t k, bool add)
{
    // Both inputs are read before either output is written, so the outputs may be the input
    // buffers themselves.
    const double left = inputs[0][k];
    const double right = inputs[1][k];
    // What one side loses moves to the other. With h = 0.25, L = 1 and R = 0 the results are 0.75
    // and 0.25; with h = -0.25 the right channel is the one that gives up a quarter.
    const double l = ((h < 0 ? left : left * (1.0 - h)) + right * (h < 0 ? -h : 0.0)) * scale;
    const double r = ((h < 0 ? right * (1.0 + h) : right) + left * (h > 0 ? h : 0.0)) * scale;
    outputs[0][k] = static_cast<float>(add ? outputs[0][k] + l : l);
    outputs[1][k] = static_cast<float>(add ? outputs[1][k] + r : r);
}

void CopyOrSkip(const float* in, float* out, int32_t n)
{
    // A null channel is left out, and so is a copy onto itself, since memcpy must not be given
    // overlapping buffers.
    if (in != nullptr && out != nullptr && in != out)
        std::memcpy(out, in, sizeof(float) * static_cast<size_t>(n));
}

/// The stereo forms' unchanged signal: the inputs added to the outputs, or copied into them.
void PassThrough(const ZeAudioPlugin& plugin, float* const* inputs, float* const* outputs, int32_t n, bool add)
{
    if (add)
        plugin.AddDryInput(inputs, outputs, n);
    else
        plugin.CopyChannelBuffers(inputs, outputs, n);
}
} // namespace

// Errors collect in the shared state, parted by a blank line. The context is stored only while the
// text is still empty, so it belongs to the first message and later contexts are dropped.
void ZeAudioPlugin::AddLoadError(const ZeString& message, const ZeString& context)
{
    ZePluginSharedState& state = GetSharedState();
    if (!state.loadErrorText.IsEmpty())
        state.loadErrorText.Append(ZeString("\n\n"));
    else
        state.loadErrorContext = context;
    state.loadErrorText.Append(message);
}

// The base version ignores its arguments and touches no buffer. ProcessHosted passes its result
// on, and uses 0 itself when a lock or the call fails.
int32_t ZeAudioPlugin::ProcessHostedBlock(const void*, float**, void*, float**, int32_t)
{
    return 3;
}

// Takes the plug-in lock first and the process lock second, the order Setup uses too, and releases
// them in reverse. The method is noexcept, so a ZeException from the block becomes the result 0
// instead of reaching the host.
int32_t ZeAudioPlugin::ProcessHosted(ZeAudioPlugin& plugin, const void* configuration, float** inputs, void* extra,
                                     float** outputs, int32_t n, bool countBusy) noexcept
{
    if (!plugin.GetPluginLock().Lock(false, 0, false))
    {
        // Set-up holds the plug-in: its outputs are silent for this block.
        const int32_t stride = plugin.GetStride();
        // Output pointers are laid out bus by bus, stride apart: with a stride of 2, bus 1 channel
        // 0 is entry 2. Null entries are skipped, and a negative n clears nothing.
        for (int32_t b = 0; b < plugin.GetOutputBusCount(); ++b)
            for (int32_t c = 0; c < plugin.GetProcessedChannelCount(); ++c)
                if (float* out = outputs[b * stride + c])
                    std::memset(out, 0, sizeof(float) * static_cast<size_t>(n > 0 ? n : 0));
        return 0;
    }
    // The busy count goes up only once the plug-in lock is held, and comes down before that lock
    // is released.
    if (countBusy)
        plugin.m_hostedBusy.fetch_add(1);
    int32_t result = 0;
    // Remembers whether the process lock was obtained, because the code after the catch also runs
    // when acquiring it failed and must then not unlock it.
    bool processLocked = false;
    try
    {
        if (!plugin.GetProcessLock().Lock(true, 0, false))
            throw ZeException(ZeString("ZeAudioPlugin::ProcessHosted"), ZeString("Could not acquire lock."));
        processLocked = true;
        result = plugin.ProcessHostedBlock(configuration, inputs, extra, outputs, n);
    }
    catch (const ZeException&)
    {
        result = 0;
    }
    if (processLocked)
        plugin.GetProcessLock().Unlock(0);
    if (countBusy)
        plugin.m_hostedBusy.fetch_sub(1);
    plugin.GetPluginLock().Unlock(0);
    return result;
}

// Applies a gain in decibels and a linear factor to at most limit channels. Where nothing moves,
// one gain serves the block; otherwise each sample gets its own.
void ZeAudioPlugin::ApplyGainDecibels(const ZeVoiceContext* context, ZeDoubleParameter& gain, float* const* inputs,
                                      float* const* outputs, int32_t n, float factor, int32_t limit)
{
    const int32_t channels = std::min(limit, GetActiveChannelCount());
    if (!IsMoving(gain, n))
    {
        const double e = gain.GetModulatedValue(context, n);
        // Only when both the gain and the factor are neutral can the multiplication be left out;
        // the signal then still has to be copied if the outputs are other buffers.
        if (std::fabs(e) >= 1e-10 || std::fabs(factor - 1.0) >= 1e-10)
        {
            // The constant is ln(10) / 20, so this is 10^(e / 20) times the factor: 6 dB with
            // factor 1 gives about 1.995, and -6 dB about 0.501.
            const float g = static_cast<float>(std::exp(e * 0.11512925464970228) * factor);
            for (int32_t c = 0; c < channels; ++c)
                applyGainRampFloat(outputs[c], inputs[c], n, g, 0.0);
        }
        else if (inputs != outputs)
        {
            for (int32_t c = 0; c < channels; ++c)
                CopyOrSkip(inputs[c], outputs[c], n);
        }
        return;
    }
    float values[kMovingLength];
    gain.RenderModulatedBuffer(context, n, values);
    for (int32_t k = 0; k < n; ++k)
        values[k] = std::exp(values[k] * 0.115129255f);
    // The product with the gains, then the factor on the product.
    const float scale = std::fabs(factor - 1.0f) >= 1e-10f ? factor : 1.0f;
    for (int32_t c = 0; c < channels; ++c)
        multiplyScaledFloat(outputs[c], inputs[c], values, n, scale);
}

// The parameter's value is squared to give the gain, so 0.5 plays at 0.25. With add set the result
// is summed onto the outputs.
void ZeAudioPlugin::ApplyGainSquared(const ZeVoiceContext* context, ZeDoubleParameter& gain, float* const* inputs,
                                     float* const* outputs, int32_t n, bool add)
{
    const int32_t channels = GetActiveChannelCount();
    if (!IsMoving(gain, n))
    {
        const double x = gain.GetModulatedValue(context, n);
        const float g = static_cast<float>(x * x);
        for (int32_t c = 0; c < channels; ++c)
        {
            // Adding comes before the test for unity gain: a gain of 1 changes nothing in a
            // replacing call, but here the signal must still be added.
            if (add)
                addScaledFloat(outputs[c], inputs[c], n, g);
            else if (std::fabs(x - 1.0) >= 1e-10)
                applyGainRampFloat(outputs[c], inputs[c], n, g, 0.0);
            else if (inputs != outputs)
                CopyOrSkip(inputs[c], outputs[c], n);
        }
        return;
    }
    float values[kMovingLength];
    gain.RenderModulatedBuffer(context, n, values);
    // The values are squared first, then each sample takes its squared gain.
    for (int32_t k = 0; k < n; ++k)
        values[k] *= values[k];
    for (int32_t c = 0; c < channels; ++c)
    {
        if (add)
            multiplyScaledAddFloat(outputs[c], inputs[c], values, n, 1.0f);
        else
            multiplyScaledFloat(outputs[c], inputs[c], values, n, 1.0f);
    }
}

// Balances a stereo pair, through the pan kernel for a constant value and sample by sample for a
// moving one. A channel count other than 2, or a constant balance of about 0, passes the signal on
// unchanged, still adding if asked.
void ZeAudioPlugin::ApplyBalance(const ZeVoiceContext* context, ZeDoubleParameter& balance, float* const* inputs,
                                 float* const* outputs, int32_t n, bool add)
{
    const bool moving = IsMoving(balance, n);
    // While the parameter moves this 0.0 is a mere filler: each test of it is guarded by the
    // moving flag.
    const double constant = moving ? 0.0 : balance.GetModulatedValue(context, n);
    if (GetActiveChannelCount() != 2 || (!moving && std::fabs(constant) < 1e-10))
    {
        PassThrough(*this, inputs, outputs, n, add);
        return;
    }
    if (!moving)
    {
        panStereoFloat(outputs[0], outputs[1], inputs[0], inputs[1], n, 1.0f, static_cast<float>(constant), add ? 1 : 0,
                       nullptr);
        return;
    }
    double values[kMovingLength];
    balance.RenderModulatedBufferDouble(context, n, values);
    for (int32_t k = 0; k < n; ++k)
        BalanceSample(values[k], 1.0, inputs, outputs, k, add);
}

// Works in place on channels 0 and 1; further channels stay as they are, and with fewer than two
// nothing happens.
void ZeAudioPlugin::ApplyStereoWidth(const ZeVoiceContext* context, ZeDoubleParameter& width, float* const* channels,
                                     int32_t n)
{
    if (GetActiveChannelCount() < 2)
        return;
    auto widen = [channels](int32_t from, int32_t count, double v)
    {
        float* const left = channels[0] + from;
        float* const right = channels[1] + from;
        // The kernel takes 1 + v, so v = 0 stands for unchanged width. The compensating gain is
        // computed from the same v and applied to both sides after the widening.
        widenStereoFloat(left, right, left, right, count, static_cast<float>(1.0 + v), 0);
        const float gain = static_cast<float>(StereoWidthCompensation(v));
        applyGainRampFloat(left, left, count, gain, 0.0);
        applyGainRampFloat(right, right, count, gain, 0.0);
    };
    if (!IsMoving(width, n))
    {
        const double v = width.GetModulatedValue(context, n);
        if (std::fabs(v) >= 1e-10)
            widen(0, n, v);
        return;
    }
    double values[kMovingLength];
    width.RenderModulatedBufferDouble(context, n, values);
    // A moving width is held for one step at a time, with the value at the step's start. With n =
    // 100 and a step of 32 the pieces start at 0, 32, 64 and 96, the last one 4 samples long. At
    // least 1 keeps the loop advancing.
    const int32_t step = std::max(1, GetEffectiveModulationBlockSize());
    for (int32_t from = 0; from < n; from += step)
        widen(from, std::min(step, n - from), values[from]);
}

void ZeAudioPlugin::ApplyPanWithLaw(const ZeVoiceContext* context, ZeDoubleParameter& pan, ZeDoubleParameter& law,
                                    float* const* inputs, float* const* outputs, int32_t n, bool add)
{
    // Either parameter in motion sends both down the per-sample path, as each sample there needs a
    // matching pan and law value.
    const bool moving = IsMoving(pan, n) || IsMoving(law, n);
    const double constantPan = moving ? 0.0 : pan.GetModulatedValue(context, n);
    if (GetActiveChannelCount() != 2 || (!moving && std::fabs(constantPan) < 1e-10))
    {
        PassThrough(*this, inputs, outputs, n, add);
        return;
    }
    if (!moving)
    {
        // Both constant: the law's edge gain scales the balance through the pan kernel.
        const double edge = std::exp((law.GetModulatedValue(context, n) - 6.0) * 0.11512925464970228);
        panStereoLawFloat(outputs[0], outputs[1], inputs[0], inputs[1], n, 1.0f, static_cast<float>(constantPan),
                          static_cast<float>(edge), add ? 1 : 0, nullptr);
        return;
    }
    double pans[kMovingLength];
    double laws[kMovingLength];
    pan.RenderModulatedBufferDouble(context, n, pans);
    law.RenderModulatedBufferDouble(context, n, laws);
    for (int32_t k = 0; k < n; ++k)
    {
        const double h = pans[k];
        const double g = std::exp((laws[k] - 6.0) * 0.11512925464970228);
        // The scale runs from 1 at the centre to g at either edge. With a law of 0, g is about
        // 0.501, so h = 0.5 gives about 0.75; a law of 6 gives g = 1 and leaves the plain balance.
        BalanceSample(h, 1.0 + std::fabs(h) * (g - 1.0), inputs, outputs, k, add);
    }
}

void ZeAudioPlugin::ApplyGainSquaredWithBalance(const ZeVoiceContext* context, ZeDoubleParameter& gain,
                                                ZeDoubleParameter& balance, float* const* inputs, float* const* outputs,
                                                int32_t n, bool add)
{
    // Balance is defined for two channels alone, so with another count the squared gain is applied
    // by itself.
    if (GetActiveChannelCount() != 2)
    {
        ApplyGainSquared(context, gain, inputs, outputs, n, add);
        return;
    }
    const bool moving = IsMoving(gain, n) || IsMoving(balance, n);
    if (!moving)
    {
        const double h = balance.GetModulatedValue(context, n);
        // A centred balance also takes the gain-only path, which can turn unity gain into a plain
        // copy.
        if (std::fabs(h) < 1e-10)
        {
            ApplyGainSquared(context, gain, inputs, outputs, n, add);
            return;
        }
        // The balance kernel with the squared gain as its level.
        const double t = gain.GetModulatedValue(context, n);
        panStereoFloat(outputs[0], outputs[1], inputs[0], inputs[1], n, static_cast<float>(t * t),
                       static_cast<float>(h), add ? 1 : 0, nullptr);
        return;
    }
    double gains[kMovingLength];
    double balances[kMovingLength];
    gain.RenderModulatedBufferDouble(context, n, gains);
    balance.RenderModulatedBufferDouble(context, n, balances);
    for (int32_t k = 0; k < n; ++k)
        BalanceSample(balances[k], gains[k] * gains[k], inputs, outputs, k, add);
}

// On entry wet holds the processed signal, and the mix with dry replaces it there. A mix of 0
// gives the dry signal and 1 leaves the wet one untouched.
void ZeAudioPlugin::ApplyDryWetMix(const ZeVoiceContext* context, ZeDoubleParameter& mix, float* const* dry,
                                   float* const* wet, int32_t n, bool equalPower)
{
    const int32_t channels = GetActiveChannelCount();
    if (!IsMoving(mix, n))
    {
        const double d = mix.GetModulatedValue(context, n);
        if (d < 1e-8)
        {
            CopyChannelBuffers(dry, wet, n);
            return;
        }
        if (d > 0.99999999)
            return;
        // Equal power takes the sine and cosine of a quarter turn, whose squares add up to 1: at d
        // = 0.5 both gains are about 0.707, where the linear mix gives 0.5 and 0.5.
        const float g = static_cast<float>(equalPower ? std::sin(d * 1.5707963267948966) : d);
        const float f = static_cast<float>(equalPower ? std::cos(d * 1.5707963267948966) : 1.0 - d);
        for (int32_t c = 0; c < channels; ++c)
            mixInPlaceFloat(wet[c], dry[c], n, g, f);
        return;
    }
    if (!equalPower)
    {
        // The per-sample mix, clamped to 0..1, crossfades every channel from its dry input into its
        // wet output, in place.
        float mixes[kMovingLength];
        mix.RenderModulatedBuffer(context, n, mixes);
        clampFloat(mixes, mixes, n, 0.0f, 1.0f);
        for (int32_t c = 0; c < channels; ++c)
            crossfadeFloat(wet[c], dry[c], wet[c], n, mixes);
        return;
    }
    double values[kMovingLength];
    mix.RenderModulatedBufferDouble(context, n, values);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t k = 0; k < n; ++k)
        {
            const double d = values[k];
            wet[c][k] = static_cast<float>(wet[c][k] * std::sin(d * 1.5707963267948966) +
                                           dry[c][k] * std::cos(d * 1.5707963267948966));
        }
}

// Writes 0.05 + 99.95 v^4: v = 0 gives 0.05, 0.5 about 6.3 and 1 gives 100. The result tells the
// caller how to read out: false means that out[0] alone was written, true that the entries 0,
// stride, 2 * stride and so on were, with those between left as they were.
bool ZeAudioPlugin::ComputeFourthPowerCurve(const ZeVoiceContext* context, ZeDoubleParameter& parameter, float* out,
                                            int32_t stride, int32_t n)
{
    if (stride < 1)
        stride = std::max(1, GetEffectiveModulationBlockSize());
    auto curve = [](double v) { return static_cast<float>(0.05 + 99.95 * v * v * v * v); };
    if (!IsMoving(parameter, n))
    {
        out[0] = curve(parameter.GetModulatedValue(context, n));
        return false;
    }
    double values[kMovingLength];
    parameter.RenderModulatedBufferDouble(context, n, values);
    for (int32_t k = 0; k < n; k += stride)
        out[k] = curve(values[k]);
    return true;
}

// Works out the frequency as a natural logarithm, where octaves, key tracking and the ratio are
// sums, and writes it to out in Hz. A return of false means one value in out[0]; true means one
// value at each stride.
bool ZeAudioPlugin::ComputeFrequency(const FrequencySettings& settings, const ZeVoiceContext* context,
                                     ZeDoubleParameter& parameter, GlideState& glide, float* out, int32_t stride,
                                     int32_t n)
{
    if (stride < 1)
        stride = std::max(1, GetEffectiveModulationBlockSize());
    constexpr double kLn2 = 0.6931471805599453;
    // The upper limit stays just below half the sample rate: at 48000 Hz the 20000 applies, at
    // 32000 Hz it is 15968.
    const double limit = std::min(20000.0, 0.499 * GetSampleRate());
    const double logLow = std::log(10.0);
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const double logHigh = std::log(std::max(10.0, limit));
    const double logBase = std::log(440.0 * settings.ratio);
    // Key tracking scales by (P / K)^t, added here as t (ln P - ln K) so that no power is taken per sample.
    const bool tracking = settings.trackingMode == 1 && settings.baseFrequency > 0.0 && settings.tracking >= 1e-8;
    // Note 69 is 440 Hz and twelve notes make an octave, so a rootNote of 57 puts the root at 220
    // Hz.
    const double logRoot = std::log(440.0) + (settings.rootNote - 69) / 12.0 * kLn2;
    const double logPlayed = tracking ? std::log(settings.baseFrequency) : 0.0;
    auto frequencyLog = [&](double octaves, int32_t k)
    {
        double value = logBase + octaves * kLn2;
        if (tracking)
        {
            double played = logPlayed;
            if (settings.pitchFactor != nullptr && settings.pitchFactor[k] > 0.0f)
                played += std::log(static_cast<double>(settings.pitchFactor[k]));
            // With a root of 440 Hz, a played 880 Hz and tracking 1, ln 2 is added and the
            // frequency doubles; with tracking 0.5 it rises by a factor of about 1.414.
            value += settings.tracking * (played - logRoot);
        }
        return std::clamp(value, logLow, logHigh);
    };
    // A pitch factor per sample forces the per-sample path even when the parameter itself stands
    // still.
    const bool perSamplePitch = tracking && settings.pitchFactor != nullptr;
    double last = 0.0;
    bool perSample = false;
    if (!IsMoving(parameter, n) && !perSamplePitch)
    {
        last = frequencyLog(parameter.GetModulatedValue(context, n), 0);
        out[0] = static_cast<float>(std::exp(last));
    }
    else
    {
        double values[kMovingLength];
        const bool moving = IsMoving(parameter, n);
        // Only a moving parameter reads the stack array, so only then is the length held to its
        // size; a constant one covers the whole block.
        const int32_t length = moving ? std::min(n, kMovingLength) : n;
        const double constant = moving ? 0.0 : parameter.GetModulatedValue(context, n);
        if (moving)
            parameter.RenderModulatedBufferDouble(context, length, values);
        for (int32_t k = 0; k < length; k += stride)
        {
            last = frequencyLog(moving ? values[k] : constant, k);
            out[k] = static_cast<float>(std::exp(last));
        }
        perSample = true;
    }
    // A new target with a glide time set prepares the glide towards it.
    if (settings.glideTime >= 1e-4 && glide.started && std::abs(last - glide.target) > 1e-12)
        glide.coefficient = stride * kLn2 / (settings.glideTime * GetSampleRate());
    // The target is replaced only after the comparison above, which needs the previous one. On the
    // first call started is still false, so no glide coefficient is set.
    glide.target = last;
    glide.lastLog = last;
    glide.started = true;
    return perSample;
}
