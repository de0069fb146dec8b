// ZeDynamicsProcessor: settings storage, set-up, channel handling and block/sample processing.
// The transfer-curve builder is in ZeDynamicsProcessor_Curve.cpp.
#include "dsp/dynamics/ZeDynamicsProcessor.h"

#include "core/ZeAssert.h"
#include "core/text/search/ZeKeywordSwitch.h"
#include "dsp/ZeBlockVectors.h"
#include "dsp/dynamics/ZeScratchBlock.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeBlendKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeGainKernels.h"
#include "kernels/ZeMapKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePowerKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The order is the mode number itself: ParseShapeMode returns an index into this table and
// SetupShaper and ComputeGain switch on it, so entries cannot be reordered on their own.
const char* const kShapeModes[3] = {"Linear", "Squared", "Logarithmic"};

// memmove allows the two ranges to overlap; the same pointer or a count of 0 or less does nothing.
void Copy(float* dst, const float* src, int32_t n) noexcept
{
    if (dst != src && n > 0)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
}

void Fill(float* dst, float value, int32_t n) noexcept
{
    std::fill(dst, dst + n, value);
}

// Items() is fetched only after the array has grown to n, so the fill stays within the storage.
void FillArray(ZeAlignedArray<float>& a, float value, int32_t n)
{
    ze::detail::GrowFloats(a, n);
    Fill(a.Items(), value, n);
}

// The tolerance absorbs rounding only: a link of 0.999 is still partial and gives each channel its
// own gain.
bool FullyLinked(double link) noexcept
{
    return std::abs(link - 1.0) < 1e-10;
}

} // namespace

// ---- Settings -------------------------------------------------------------------------------------

ZeDynamicsShaperSettings::ZeDynamicsShaperSettings(const ZeDynamicsShaperSettings& other)
    : ZeLevelDetectorSettings(other)
{
    *this = other;
}

// The copy constructor also comes through here, so a new field has to be added to this list by
// hand or copies will not carry it.
ZeDynamicsShaperSettings& ZeDynamicsShaperSettings::operator=(const ZeDynamicsShaperSettings& other)
{
    if (this == &other)
        return *this;
    static_cast<ZeLevelDetectorSettings&>(*this) = other;
    dryWet = other.dryWet;
    gainIn = other.gainIn;
    gainOut = other.gainOut;
    outputFactor = other.outputFactor;
    normalisation = other.normalisation;
    invert = other.invert;
    shapeMode = other.shapeMode;
    secondShapeEnabled = other.secondShapeEnabled;
    shape = other.shape;
    secondShape = other.secondShape;
    return *this;
}

// Text that matches no name gives 1, "Squared", the same fallback GetShapeModeName uses for a
// number out of range.
int32_t ZeDynamicsShaperSettings::ParseShapeMode(const ZeString& text)
{
    static ZeKeywordSwitch<3> s_switch(kShapeModes);
    const int32_t index = s_switch.Find(text);
    return index < 0 ? 1 : index;
}

const char* ZeDynamicsShaperSettings::GetShapeModeName(int32_t mode) noexcept
{
    return mode >= 0 && mode < 3 ? kShapeModes[mode] : kShapeModes[1];
}

// One routine for both directions. When loading, an attribute that is absent leaves its field as
// it was. The shapes, outputFactor, normalisation and invert are not stored here.
void ZeDynamicsShaperSettings::Store(ZeStoreContext& context)
{
    ZeLevelDetectorSettings::Store(context);
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    // Pointers to the fields let the same rows serve saving and loading; another plain number
    // needs only a row.
    struct Number
    {
        const char* key;
        double* value;
    } numbers[] = {{"DryWet", &dryWet}, {"GainIn", &gainIn}, {"GainOut", &gainOut}};
    for (const Number& n : numbers)
    {
        const ZeHashedString name{ZeString::FromUTF8(n.key)};
        if (saving)
            e.SetAttribute(name, ZeVariant(*n.value));
        else if (e.HasAttribute(name))
            *n.value = e.GetAttribute().ToDouble();
    }
    const ZeHashedString mode("ShapeMode");
    // The stored key differs from the field name; changing it would make existing settings lose
    // secondShapeEnabled.
    const ZeHashedString second("EnableShowMode");
    if (saving)
    {
        e.SetAttribute(mode, ZeVariant(ZeString::FromUTF8(GetShapeModeName(shapeMode))));
        e.SetAttribute(second, ZeVariant(secondShapeEnabled));
    }
    else
    {
        // GetAttribute takes no name: it yields the attribute the HasAttribute just before it
        // found, so the two calls must stay together.
        if (e.HasAttribute(mode))
            shapeMode = ParseShapeMode(e.GetAttribute().ToString());
        if (e.HasAttribute(second))
            secondShapeEnabled = e.GetAttribute().ToBool();
    }
}

// ---- Construction and set-up ----------------------------------------------------------------------

ZeDynamicsProcessor::ZeDynamicsProcessor()
{
    shapeMode = 1;
    // SetupShaper leaves both pointers alone for an unknown mode, so they need a valid target
    // before the first set-up.
    gainFunction = &GainLinear;
    secondGainFunction = &GainLinear;
}

// The gain is the shaped level over the level: if the shape turns 0.5 into 0.25, the gain is 0.5.
// The level must not be 0, which is why ProcessSample adds 1e-15 to it.
double ZeDynamicsProcessor::GainLinear(ZeEnvelopeFunction& f, double level) noexcept
{
    return EvaluateShape(f, level) / level;
}

// Matches points that ConvertShapePoints has square-rooted: look up at the root, square the
// result, then divide. A point (0.25, 0.16) is held as (0.5, 0.4), so level 0.25 gives 0.4 * 0.4 /
// 0.25 = 0.64, the ratio of the original point. Only the course between points depends on the
// domain.
double ZeDynamicsProcessor::GainSquared(ZeEnvelopeFunction& f, double level) noexcept
{
    const double v = EvaluateShape(f, std::sqrt(level));
    return v * v / level;
}

// The level goes in as it is, not as a logarithm, although the points of the shape are logarithms
// in this mode.
double ZeDynamicsProcessor::GainLogarithmic(ZeEnvelopeFunction& f, double level) noexcept
{
    return f.GetLogRatio(level);
}

void ZeDynamicsProcessor::ConvertShapePoints(ZeEnvelope& e, int32_t mode) noexcept
{
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
    {
        ZeEnvelopePoint& p = e.GetPoint(i);
        if (mode == 1)
        {
            // Coordinates must be 0 or more here, since the square root of a negative number is
            // NaN.
            p.x = std::sqrt(p.x);
            p.y = std::sqrt(p.y);
        }
        else
        {
            // The floor keeps the logarithm of a zero coordinate finite: ln(1e-30) is about -69.1.
            p.x = std::log(std::max(p.x, 1e-30));
            p.y = std::log(std::max(p.y, 1e-30));
        }
    }
    if (mode == 2)
    {
        // Coordinates below 1 have negative logarithms, so the range has to reach below 0 on both
        // axes.
        e.minX = e.minY = -690;
        e.maxX = e.maxY = 690;
    }
    // The points were edited through references, so the envelope is brought up to date only after
    // the last point and the range are final.
    e.UpdatePointCache();
    e.AdvanceChangeCounter();
}

// Works out the factors first, then converts the shapes to the domain of the mode, and builds the
// lookup functions from them last. The settings are changed on the way, not just read.
void ZeDynamicsProcessor::SetupShaper(ZeDynamicsShaperSettings& s)
{
    ZeLevelDetector::Setup(s);
    dryWet = s.dryWet;
    dryPart = 1.0 - dryWet;
    gainIn = s.gainIn;
    effectiveGainOut = s.gainOut;
    if (s.normalisation > 1e-8 && s.shape.GetPointCount() > 0)
    {
        // Has to read the shape before the conversion below, while x = 1 still means level 1. With
        // a shape value of 0.5 there, full normalisation doubles the output gain (1 / 0.5) and a
        // normalisation of 0.5 gives 0.5 / 0.5 + 0.5 = 1.5. The floor of 1e-5 bounds the division.
        const double v = std::max(1e-5, s.shape.GetValue(1.0));
        effectiveGainOut = (s.normalisation / v + 1.0 - s.normalisation) * effectiveGainOut;
    }
    const double processed = s.outputFactor * gainIn * effectiveGainOut;
    wetFactor = processed * dryWet;
    // Taken before the dry/wet share and the inverted sign come in, so it undoes the processed
    // gain alone. The product has to be non-zero for the inverse to be finite.
    inverseProcessedFactor = 1.0 / processed;
    if (s.invert)
        wetFactor = -wetFactor;

    // An unknown mode keeps the previous one, so the gain computation always has a domain.
    switch (s.shapeMode)
    {
    case 0: gainFunction = secondGainFunction = &GainLinear; break;
    case 1:
    case 2:
        ConvertShapePoints(s.shape, s.shapeMode);
        if (s.secondShapeEnabled)
            ConvertShapePoints(s.secondShape, s.shapeMode);
        gainFunction = secondGainFunction = s.shapeMode == 1 ? &GainSquared : &GainLogarithmic;
        break;
    default: break;
    }
    if (s.shapeMode >= 0 && s.shapeMode <= 2)
        shapeMode = s.shapeMode;

    // Must follow the conversion: the function is built from the points as they are now.
    shapeFunction.Build(s.shape, false, true);
    if (s.secondShapeEnabled)
    {
        // An empty second shape takes over the first one, which is already in the domain of the
        // mode, so it needs no conversion of its own.
        if (s.secondShape.GetPointCount() == 0)
            s.secondShape = s.shape;
        secondShapeFunction.Build(s.secondShape, false, false);
    }
}

// Copies the processor's own options into the settings before SetupShaper hands them to the level
// detector; set later, they would miss this set-up. While bypassed, the side chain is not set up
// and look-ahead is off, so leaving bypass calls for another Setup.
void ZeDynamicsProcessor::Setup(ZeDynamicsShaperSettings& s)
{
    s.trueRMS = sideChainTrueRMS;
    s.minimumLevel = superFastAttack ? s.threshold : 0.0;
    SetupShaper(s);
    if (!bypass)
    {
        sideChain.equalizer.lock = lock;
        sideChain.SetupBandLimits(s.sampleRate);
        useSecondaryChannel = sideChainSecondaryChannel;
        lookAheadActive = lookAheadDelay > 0;
    }
    else
    {
        lookAheadActive = false;
    }
}

// Four attributes are always written and keep the current value when absent on loading. TrueRMS
// and SuperFastAttack are written only when they differ from their defaults.
void ZeDynamicsProcessor::StoreSideChain(ZeStoreContext& context, bool withBand)
{
    ZeXMLElement& e = *context.element;
    const ZeHashedString link("LinkChannels"), play("SideChainPlay"), secondary("SideChainSecondaryChannel"),
        delay("LookAheadDelay"), rms("TrueRMS"), fast("SuperFastAttack");
    if (context.IsSaving())
    {
        e.SetAttribute(link, ZeVariant(linkChannels));
        e.SetAttribute(play, ZeVariant(sideChainPlay));
        e.SetAttribute(secondary, ZeVariant(sideChainSecondaryChannel));
        e.SetAttribute(delay, ZeVariant(lookAheadDelay));
        if (!sideChainTrueRMS)
            e.SetAttribute(rms, ZeVariant(false));
        if (superFastAttack)
            e.SetAttribute(fast, ZeVariant(true));
    }
    else
    {
        if (e.HasAttribute(link))
            linkChannels = e.GetAttribute().ToDouble();
        if (e.HasAttribute(play))
            sideChainPlay = e.GetAttribute().ToBool();
        if (e.HasAttribute(secondary))
            sideChainSecondaryChannel = e.GetAttribute().ToBool();
        // A negative stored delay becomes 0, which turns look-ahead off.
        if (e.HasAttribute(delay))
            lookAheadDelay = std::max(0, e.GetAttribute().ToInt());
        // Absence means the default here, true and then false, rather than "keep": the saving
        // branch leaves the attribute out for exactly those values, so keeping an old value would
        // load the wrong state.
        sideChainTrueRMS = e.HasAttribute(rms) ? e.GetAttribute().ToBool() : true;
        superFastAttack = e.HasAttribute(fast) ? e.GetAttribute().ToBool() : false;
    }
    sideChain.Store(context, withBand);
}

void ZeDynamicsProcessor::InitializeSideChain(void* owner)
{
    sideChainInitialized = true;
    sideChain.Initialize(owner);
}

// ---- Channels -------------------------------------------------------------------------------------

void ZeDynamicsProcessor::ResetChannel(ZeDynamicsChannel& ch)
{
    ZeLevelDetector::ResetChannel(ch);
    // The block arrays reach the longest block here, so that the audio thread never grows them.
    ze::detail::GrowFloats(ch.envelope, maximalBlock);
    ze::detail::GrowFloats(ch.gain, maximalBlock);
    ze::detail::GrowFloats(ch.scratch, maximalBlock);
    ze::detail::GrowFloats(ch.work, maximalBlock);
    sideChain.PrepareChannel(ch.sideChain);
    if (bypass)
        return;
    // A delay of 0 must go to Free, because SetLength raises it to 1 sample. Setting the length
    // already in use keeps the delayed content; another length starts from silence.
    if (lookAheadDelay > 0)
        ch.lookAhead.SetLength(lookAheadDelay);
    else
        ch.lookAhead.Free();
}

// Gives up the look-ahead ring too: its length is then 0 and it copies its input until
// ResetChannel sets a length again.
void ZeDynamicsProcessor::ClearChannel(ZeDynamicsChannel& ch) noexcept
{
    ch.Clear();
    sideChain.ResetChannel(ch.sideChain);
    ch.lookAhead.Free();
}

// Channel 0 leads, so the loop starts at 1. With a full link only channel 0 runs a detector, and
// the state of the others is cleared. Otherwise the others take over its level and release time,
// so that their own detectors go on from where the shared one stood.
void ZeDynamicsProcessor::ClearLinkedFollowers(int32_t count, ZeDynamicsChannel* const* channels,
                                               bool fullyLinked) noexcept
{
    for (int32_t c = 1; c < count; ++c)
    {
        if (fullyLinked)
        {
            ClearChannel(*channels[c]);
        }
        else
        {
            channels[c]->level = channels[0]->level;
            channels[c]->autoReleaseTime = channels[0]->autoReleaseTime;
        }
    }
}

void ZeDynamicsProcessor::SyncLinkedChannels(int32_t count, ZeDynamicsChannel* const* channels) noexcept
{
    if (count > 1)
        ClearLinkedFollowers(count, channels, FullyLinked(linkChannels));
}

// Acts only when the change crosses the border of the full link: 0.3 against 0.7 does nothing,
// while 1.0 against 0.5 does. The direction follows linkChannels, so that member must already hold
// the value that applies from now on.
void ZeDynamicsProcessor::LinkChanged(double otherLink, int32_t count, ZeDynamicsChannel* const* channels) noexcept
{
    if (FullyLinked(linkChannels) == FullyLinked(otherLink) || count <= 1)
        return;
    ClearLinkedFollowers(count, channels, FullyLinked(linkChannels));
}

// A channel is unsettled while its level has fallen by more than 1e-8 since the last remembered
// level and is still at least 1e-5. Although const, it updates lastLevel through the pointers, so
// the answer depends on the call before: with lastLevel 0.5, a level of 0.4 gives false, and
// asking again at 0.4 gives true.
bool ZeDynamicsProcessor::IsSettled(int32_t count, ZeDynamicsChannel* const* channels) const noexcept
{
    if (bypass)
        return true;
    for (int32_t c = 0; c < count; ++c)
    {
        ZeDynamicsChannel& ch = *channels[c];
        if (ch.level < ch.lastLevel - 1e-8)
        {
            ch.lastLevel = ch.level;
            // Returns at the first falling channel; the channels after it keep their lastLevel
            // until a later call reaches them.
            if (ch.level >= 1e-5)
                return false;
        }
    }
    return true;
}

void ZeDynamicsProcessor::ResetChannels(int32_t, int32_t count, ZeDynamicsChannel* const* channels) noexcept
{
    if (bypass)
        return;
    if (sideChain.IsActive())
        for (int32_t c = 0; c < count; ++c)
            sideChain.ResetActiveChannel(channels[c]->sideChain);
    // Under a full link the detector state of channel 0 serves all channels, so it is the one that
    // needs clearing.
    if (FullyLinked(linkChannels))
    {
        gainChannelCount = 1;
        if (count > 0)
            ClearChannel(*channels[0]);
    }
    else
    {
        gainChannelCount = count;
        for (int32_t c = 0; c < count; ++c)
            ClearChannel(*channels[c]);
    }
}

// Leaves what a single channel without dynamics would show: no envelope and a gain of 1.
void ZeDynamicsProcessor::ResetKeptArrays(ZeDynamicsChannel& ch, int32_t n)
{
    gainChannelCount = 1;
    if (keepEnvelope)
        FillArray(ch.envelope, 0.0f, n);
    if (keepGain)
        FillArray(ch.gain, 1.0f, n);
}

// ---- Processing -----------------------------------------------------------------------------------

void ZeDynamicsProcessor::Process(float* const* inputs, float* const* outputs, float* const* sideChainInputs, int32_t n,
                                  int32_t channels, ZeDynamicsChannel* const* states, bool analysisOnly)
{
    if (n < 1 || channels < 1)
        return;
    if (n > maximalBlock)
    {
        ProcessInPieces(inputs, outputs, sideChainInputs, n, channels, states, analysisOnly);
        return;
    }
    if (bypass)
    {
        // This is the usual sum of dry and wet parts with a curve gain of 1, so bypass keeps the
        // level settings: dryWet 0.5 with a processed factor of 2 gives 0.5 + 1 = 1.5. With
        // analysisOnly the outputs receive this gain instead of audio.
        const double k = 1.0 - dryWet + wetFactor;
        const float g = static_cast<float>(k);
        for (int32_t c = 0; c < channels; ++c)
        {
            if (analysisOnly)
                Fill(outputs[c], g, n);
            else if (std::abs(k - 1.0) < 1e-10)
                Copy(outputs[c], inputs[c], n);
            else
                for (int32_t i = 0; i < n; ++i)
                    outputs[c][i] = inputs[c][i] * g;
        }
        lookAheadActive = false;
        gainChannelCount = 1;
        ResetKeptArrays(*states[0], n);
        return;
    }

    // Without side-chain buffers the detector falls back to the main inputs, even if the secondary
    // channel is selected.
    float* const* source = useSecondaryChannel && sideChainInputs ? sideChainInputs : inputs;
    float* detector[64];
    ZE_ASSERT(channels <= 64 && "at most 64 channels");
    channels = std::min(channels, 64);
    if (sideChain.IsActive() || sideChainPlay)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            ZeDynamicsChannel& ch = *states[c];
            ze::detail::GrowFloats(ch.scratch, n);
            ch.sideChain.channelIndex = c;
            // The result goes to the scratch array, so the detector signal survives when the
            // outputs are written below.
            sideChain.Process(ch.sideChain, source[c], ch.scratch.Items(), n, !sideChainPlay);
            detector[c] = ch.scratch.Items();
        }
    }
    else
    {
        for (int32_t c = 0; c < channels; ++c)
            detector[c] = source[c];
    }

    if (lookAheadActive)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            ZeDynamicsChannel& ch = *states[c];
            // When processing in place, the delay line is about to overwrite this buffer with
            // delayed audio. The copy keeps the detector on the undelayed signal, without which
            // the look-ahead would have no effect.
            if (detector[c] == outputs[c])
            {
                ze::detail::GrowFloats(ch.scratch, n);
                Copy(ch.scratch.Items(), detector[c], n);
                detector[c] = ch.scratch.Items();
            }
            // Only the audio is delayed. With a delay of 64, index 100 of the output carries input
            // sample 36 but gets the gain computed at sample 100, so the gain moves before the
            // audio arrives.
            if (!analysisOnly)
                ch.lookAhead.Process(inputs[c], outputs[c], n);
        }
    }
    else if (!analysisOnly)
    {
        for (int32_t c = 0; c < channels; ++c)
            Copy(outputs[c], inputs[c], n);
    }

    // The outputs already hold the dry audio, delayed or not, and are multiplied in place from
    // here on.
    ApplyGain(detector, outputs, n, channels, states, linkChannels, analysisOnly);

    // Listening to the side chain replaces the result only after ApplyGain has run, so the
    // detector state and the kept arrays advance as usual. The detector signal is in scratch in
    // this case, untouched by the gain.
    if (!analysisOnly && sideChain.enabled && sideChainPlay)
        for (int32_t c = 0; c < channels; ++c)
            Copy(outputs[c], detector[c], n);
}

void ZeDynamicsProcessor::ProcessInPieces(float* const* inputs, float* const* outputs, float* const* sideChainInputs,
                                          int32_t n, int32_t channels, ZeDynamicsChannel* const* states,
                                          bool analysisOnly)
{
    // The channel arrays hold the longest block set up; a longer block runs through them a piece at
    // a time, each piece going on from the detector state of the one before, so that the result is
    // the whole block's and nothing grows on the audio thread.
    ZE_ASSERT(channels <= 64 && "at most 64 channels");
    channels = std::min(channels, 64);
    float* in[64];
    float* out[64];
    float* side[64];
    // With maximalBlock 512, a block of 1200 runs as 512, 512 and 176. maximalBlock must be at
    // least 1, as the loop advances by it.
    for (int32_t offset = 0; offset < n; offset += maximalBlock)
    {
        const int32_t m = std::min(maximalBlock, n - offset);
        for (int32_t c = 0; c < channels; ++c)
        {
            in[c] = inputs[c] + offset;
            out[c] = outputs[c] + offset;
            // A null channel stays null instead of becoming an offset from null.
            if (sideChainInputs != nullptr)
                side[c] = sideChainInputs[c] != nullptr ? sideChainInputs[c] + offset : nullptr;
        }
        Process(in, out, sideChainInputs != nullptr ? side : nullptr, m, channels, states, analysisOnly);
        // Set after the piece, so the first one runs as the start of a call and only those after
        // it as continuations.
        for (int32_t c = 0; c < channels; ++c)
            states[c]->continuesBlock = true;
    }
    for (int32_t c = 0; c < channels; ++c)
        states[c]->continuesBlock = false;
}

// Builds the detector input for each gain in S, lets ComputeGain turn it into the gain in place,
// then multiplies it into the outputs, or writes it there for analysis. The link is a parameter,
// so it need not equal linkChannels.
void ZeDynamicsProcessor::ApplyGain(float* const* in, float* const* outputs, int32_t n, int32_t channels,
                                    ZeDynamicsChannel* const* states, double link, bool analysisOnly)
{
    if (n < 1 || channels < 1)
        return;
    // Each channel's gain goes into its own work array (grown on the set-up side), so that linked
    // channels, which read each other's detector input, have every gain before any output changes.
    for (int32_t c = 0; c < channels; ++c)
        ze::detail::GrowFloats(states[c]->work, n);
    float* S = states[0]->work.Items();
    const double k = gainIn;
    // S is captured by reference: apply uses the gain S points to at the time of the call, so S
    // must be set to the right work array first.
    auto apply = [&](int32_t c)
    {
        float* out = outputs[c];
        if (analysisOnly)
            Copy(out, S, n);
        else
            multiplyScaledFloat(out, out, S, n, 1.0f);
    };

    if (FullyLinked(link))
    {
        if (detectorOn && !peakLinking)
        {
            // The mean of the squares, scaled by the squared input gain. Two channels at 0.6 and
            // 0.8 give (0.36 + 0.64) / 2 = 0.5 for k = 1, where peak linking below gives 0.8 * 0.8
            // = 0.64.
            sumSquaresScaledFloat(S, in, channels, n, static_cast<float>(k * k / channels));
        }
        else if (detectorOn)
        {
            for (int32_t i = 0; i < n; ++i)
                S[i] = std::abs(in[0][i]);
            for (int32_t c = 1; c < channels; ++c)
                holdPeakMagnitudeFloat(S, in[c], n);
            // Scaled before squaring, so k counts squared here as well.
            scaleConvertFloatToFloat(S, S, n, static_cast<float>(k));
            squareFloat(S, S, n);
        }
        else
        {
            // Without the detector the input is taken as a level already: it is averaged with its
            // sign and k is not squared.
            const float w = static_cast<float>(k / channels);
            for (int32_t i = 0; i < n; ++i)
                S[i] = in[0][i] * w;
            for (int32_t c = 1; c < channels; ++c)
                for (int32_t i = 0; i < n; ++i)
                    S[i] += in[c][i] * w;
        }
        ComputeGain(*states[0], S, n);
        gainChannelCount = 1;
        for (int32_t c = 0; c < channels; ++c)
            apply(c);
        return;
    }

    gainChannelCount = channels;
    const bool partly = std::abs(link) >= 1e-10 && channels != 1;
    const double w = link / channels;
    for (int32_t c = 0; c < channels; ++c)
    {
        S = states[c]->work.Items();
        const float* x = in[c];
        if (!partly)
        {
            if (detectorOn)
            {
                squareFloat(S, x, n);
                scaleConvertFloatToFloat(S, S, n, static_cast<float>(k * k));
            }
            else
            {
                const float g = static_cast<float>(k);
                for (int32_t i = 0; i < n; ++i)
                    S[i] = g * x[i];
            }
        }
        else if (detectorOn && !peakLinking)
        {
            // The weights add up to 1 before the gain, whatever the link: for link 0.5 and two
            // channels w is 0.25, so the channel's own power counts 0.75 and the other's 0.25.
            const float own = static_cast<float>((1.0 - link + w) * k * k);
            const float other = static_cast<float>(w * k * k);
            for (int32_t i = 0; i < n; ++i)
                S[i] = own * (x[i] * x[i]);
            for (int32_t j = 0; j < channels; ++j)
                if (j != c)
                    for (int32_t i = 0; i < n; ++i)
                        S[i] += other * (in[j][i] * in[j][i]);
        }
        else if (detectorOn)
        {
            const float keep = static_cast<float>(1.0 - link);
            const float share = static_cast<float>(link);
            const float kf = static_cast<float>(k);
            // The peak of all channels, T, goes through stack scratch a piece at a time; the
            // channel's own magnitude and T are mixed by the weighted-mix kernel.
            alignas(32) float T[ZeScratchBlock::kStackFloats];
            for (int32_t offset = 0; offset < n; offset += ZeScratchBlock::kStackFloats)
            {
                const int32_t m = std::min(ZeScratchBlock::kStackFloats, n - offset);
                float* sp = S + offset;
                for (int32_t i = 0; i < m; ++i)
                    sp[i] = std::abs(x[offset + i]);
                std::copy(sp, sp + m, T);
                for (int32_t j = 0; j < channels; ++j)
                    if (j != c)
                        holdPeakMagnitudeFloat(T, in[j] + offset, m);
                // Mixes magnitudes, not powers: own 0.2, peak 0.8 and link 0.5 give 0.5, which
                // becomes 0.25 once squared (k = 1).
                mixInPlaceFloat(sp, T, m, keep, share);
                scaleConvertFloatToFloat(sp, sp, m, kf);
                squareFloat(sp, sp, m);
            }
        }
        else
        {
            // The same weights as for the mean of powers, but on signed levels and with k
            // unsquared.
            const float own = static_cast<float>((1.0 - link + w) * k);
            const float other = static_cast<float>(w * k);
            for (int32_t i = 0; i < n; ++i)
                S[i] = own * x[i];
            for (int32_t j = 0; j < channels; ++j)
                if (j != c)
                    for (int32_t i = 0; i < n; ++i)
                        S[i] += other * in[j][i];
        }
        ComputeGain(*states[c], S, n);
        // An unlinked channel reads only its own input, which is used up by now, so its output may
        // change at once even if both are the same buffer.
        if (!partly)
            apply(c);
    }
    if (partly)
        for (int32_t c = 0; c < channels; ++c)
        {
            // The loop above left S at the last channel.
            S = states[c]->work.Items();
            apply(c);
        }
}

// Works in place: x comes in as the detector input, becomes the envelope, and leaves as the final
// factor for the audio.
void ZeDynamicsProcessor::ComputeGain(ZeDynamicsChannel& ch, float* x, int32_t n)
{
    if (n < 1)
        return;
    if (detectorOn)
    {
        ProcessBlock(ch, x, n);
    }
    else
    {
        // The floor keeps negative or zero input out of the square root, the logarithm and the
        // division. The last value becomes the channel's level, as no detector sets it in this
        // branch.
        for (int32_t i = 0; i < n; ++i)
            x[i] = std::max(x[i], 1e-15f);
        ch.level = x[n - 1];
    }
    if (keepEnvelope)
    {
        ze::detail::GrowFloats(ch.envelope, n);
        // Has to be copied now, since x turns into the gain below.
        std::memcpy(ch.envelope.Items(), x, sizeof(float) * static_cast<size_t>(n));
    }
    // A ramp without slope, adding a constant 1e-15 so that no level is 0 when it is divided by;
    // ProcessSample adds the same amount.
    addRampInPlaceFloat(x, n, 1e-15f, 0.0f);
    // The shape runs through stack scratch a piece at a time (each value reads only its own level).
    alignas(32) float S[ZeScratchBlock::kStackFloats];
    for (int32_t offset = 0; offset < n; offset += ZeScratchBlock::kStackFloats)
    {
        const int32_t m = std::min(ZeScratchBlock::kStackFloats, n - offset);
        float* xp = x + offset;
        switch (shapeMode)
        {
        case 0: shapeFunction.ProcessBuffer(S, xp, m); break;
        case 1:
            // The shape's points are square roots in this mode, so the level goes in as a root and
            // the result is squared back.
            sqrtFloat(S, xp, m);
            shapeFunction.ProcessBuffer(S, S, m);
            squareFloat(S, S, m);
            break;
        default:
            logFloat(S, xp, m);
            shapeFunction.ProcessBuffer(S, S, m);
            exponentialFloat(S, S, m);
            break;
        }
        // xp still holds the level because the shape wrote to S; a shaped level of 0.16 over a
        // level of 0.25 leaves a gain of 0.64.
        divideFloat(xp, S, xp, m);
    }
    if (keepGain)
    {
        ze::detail::GrowFloats(ch.gain, n);
        // The kept gain is the dry/wet mix without output gain or inversion, so it must be taken
        // before x is scaled by wetFactor: a curve gain of 0.64 at dryWet 0.5 is kept as 0.82.
        scaleOffsetFloat(ch.gain.Items(), x, n, static_cast<float>(dryWet), static_cast<float>(dryPart));
    }
    // The product is rounded before the dry part is added (two roundings, not one fused step).
    scaleConvertFloatToFloat(x, x, n, static_cast<float>(wetFactor));
    addRampInPlaceFloat(x, n, static_cast<float>(dryPart), 0.0f);
}

// The single-sample form of ComputeGain: returns the factor and leaves applying it to the caller.
// depth scales the wet part only, so 1 matches the block formula and 0 returns just the dry part.
// The kept arrays are not filled.
double ZeDynamicsProcessor::ProcessSample(ZeDynamicsChannel& ch, double power, double depth) noexcept
{
    const double level = ZeLevelDetector::ProcessSample(ch, power);
    return dryPart + depth * wetFactor * gainFunction(shapeFunction, level + 1e-15);
}

// Lets the detector run on through n zero samples without producing output, so that its envelope
// goes on as if silence had been processed.
void ZeDynamicsProcessor::ProcessSilence(ZeDynamicsChannel& ch, int32_t n)
{
    if (n < 1)
        return;
    if (n > maximalBlock)
    {
        // As Process does with a long block: pieces of the longest block set up, each going on from
        // the detector state of the one before, so that the work array never grows on the audio
        // thread. The kept arrays hold the last piece, as after a long block.
        for (int32_t offset = 0; offset < n; offset += maximalBlock)
        {
            // Each piece is at most maximalBlock long, so the call does not split again.
            ProcessSilence(ch, std::min(maximalBlock, n - offset));
            ch.continuesBlock = true;
        }
        ch.continuesBlock = false;
        return;
    }
    ze::detail::GrowFloats(ch.work, n);
    float* block = ch.work.Items();
    Fill(block, 0.0f, n);
    if (detectorOn)
        ProcessBlock(ch, block, n);
    else
        ch.level = 0;
    // Taken from the block after the detector ran, so the envelope shows the release rather than
    // plain zeros.
    if (keepEnvelope)
    {
        ze::detail::GrowFloats(ch.envelope, n);
        std::memcpy(ch.envelope.Items(), block, sizeof(float) * static_cast<size_t>(n));
    }
    // The kept gain is 1 during silence; the curve is not consulted.
    if (keepGain)
        FillArray(ch.gain, 1.0f, n);
}

// Under a full link only channel 0 advances, matching ApplyGain, which detects in channel 0 alone
// in that case.
void ZeDynamicsProcessor::ProcessSilenceChannels(int32_t n, int32_t count, ZeDynamicsChannel* const* channels,
                                                 double link)
{
    if (count < 1)
        return;
    if (FullyLinked(link))
    {
        gainChannelCount = 1;
        ProcessSilence(*channels[0], n);
        return;
    }
    gainChannelCount = count;
    for (int32_t c = 0; c < count; ++c)
        ProcessSilence(*channels[c], n);
}
