// ZeSideChainFilter and the side-chain equalizer: settings storage, set-up and block processing.
#include "dsp/dynamics/ZeSideChainFilter.h"

#include "core/threads/ZeLock.h"
#include "dsp/dynamics/ZeLevelDetector.h"
#include "dsp/dynamics/ZeScratchBlock.h"
#include "dsp/filters/ZeCrossoverFilter.h"
#include "io/xml/ZeXMLElement.h"
#include "kernels/ZeBiquadKernels.h"
#include "kernels/ZeElementKernels.h"
#include "kernels/ZeMixKernels.h"
#include "kernels/ZePrecisionKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
// memmove rather than memcpy, because the two buffers may overlap. The test for n also keeps a
// negative count from turning into a huge size_t.
void CopyBlock(float* dst, const float* src, int32_t n) noexcept
{
    if (dst != src && n > 0)
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
}

// A value within 1e-10 of its default is not written, and a load puts the default where the
// attribute is missing. The defaults passed by Store must therefore equal those of ResetSettings,
// or an unsaved default would load as another value.
void StoreNumber(ZeXMLElement& e, bool saving, const char* key, double& value, double defaultValue)
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    if (saving)
    {
        if (std::abs(value - defaultValue) >= 1e-10)
            e.SetAttribute(name, ZeVariant(value));
    }
    else
    {
        // GetAttribute takes no name and relies on the lookup HasAttribute has just made, so no
        // other lookup may come between the two.
        value = e.HasAttribute(name) ? e.GetAttribute().ToDouble() : defaultValue;
    }
}

// Absence stands for false: only true is written, and a load clears the flag when the attribute is
// missing.
void StoreFlag(ZeXMLElement& e, bool saving, const char* key, bool& value)
{
    const ZeHashedString name{ZeString::FromUTF8(key)};
    if (saving)
    {
        if (value)
            e.SetAttribute(name, ZeVariant(true));
    }
    else
    {
        value = e.HasAttribute(name) && e.GetAttribute().ToBool();
    }
}
} // namespace

// ---- Side-chain equalizer -------------------------------------------------------------------------

void ZeSideChainSections::SetBandCount(int32_t count)
{
    // A negative count is taken as 0; otherwise the loop below would call pop_back on an empty
    // vector.
    if (count < 0)
        count = 0;
    // Sections leave from the end, so those that stay keep their index, which is what pairs a
    // section with its entry in ZeSideChainSectionsState::sections.
    while (static_cast<int32_t>(bands.size()) > count)
        bands.pop_back();
    while (static_cast<int32_t>(bands.size()) < count)
        bands.push_back(std::make_unique<ZeSideChainSection>());
}

// Zeroes the states in place. The vector keeps its size, so the room made by PrepareChannel
// survives a reset.
void ZeSideChainSectionsState::Clear() noexcept
{
    for (ZeBiquadSectionState& s : sections)
        s = ZeBiquadSectionState{};
    psychoAcoustic.Clear();
    itu.Clear();
}

// Each stage that runs reads current, writes output and then points current at output, so the
// following stage works in place. The two prefilter cascades depend on their own flags and run
// even when the sections are switched off.
void ZeLevelDetector::ProcessSideChain(ZeSideChainSections& eq, int32_t channelIndex, ZeSideChainSectionsState& state,
                                       const float* input, float* output, int32_t n)
{
    if (n < 1)
        return;
    const int32_t count = eq.GetBandCount();
    // Only the bands the state has room for are filtered; the others (an editor gave them after
    // the owner's last set-up) pass through this block as bands for the other channels do.
    const int32_t stated = static_cast<int32_t>(std::min(state.sections.size(), static_cast<size_t>(count)));
    const float* current = input;
    const bool odd = (channelIndex & 1) != 0;
    if (eq.enabled && count > 0)
    {
        // Parity comes from the channel index: channel 0 looks at evenChannels, channel 3 at
        // oddChannels. With 104 sections and a state for 102, sections 102 and 103 never apply in
        // this block.
        auto applies = [&](int32_t i)
        { return i < stated && (odd ? eq.bands[i]->oddChannels : eq.bands[i]->evenChannels); };
        // Parallel with mode 0 still runs in series, in the branch below.
        if (eq.parallel && eq.mode != 0)
        {
            // The bands' sum goes through stack scratch a piece at a time; each band's state runs on
            // across the pieces as over one block.
            constexpr int32_t kPiece = ZeScratchBlock::kStackFloats;
            // The bands all need the unfiltered input. Summing here and writing the output piece
            // last keeps that true when input and output are the same buffer.
            alignas(32) float sum[kPiece];
            alignas(32) float part[kPiece];
            for (int32_t offset = 0; offset < n; offset += kPiece)
            {
                const int32_t m = std::min(kPiece, n - offset);
                for (int32_t i = 0; i < count; ++i)
                {
                    // The first band writes straight into sum, which therefore needs no clearing;
                    // later bands go through part and are added.
                    float* target = i == 0 ? sum : part;
                    // A band that doesn't apply still contributes the unfiltered signal, so it
                    // counts in the sum. With four bands of which one applies, mode 1 gives
                    // (filtered + 3 x input) / 4.
                    if (applies(i))
                        filterBiquadFloat(&eq.bands[i]->section, &state.sections[i], input + offset, target, m);
                    else
                        std::memcpy(target, input + offset, sizeof(float) * static_cast<size_t>(m));
                    if (i > 0)
                        for (int32_t k = 0; k < m; ++k)
                            sum[k] += part[k];
                }
                // Each mode that gets here and isn't 2 averages. The divisor is the number of all
                // bands, including those that passed the input through.
                if (eq.mode != 2)
                {
                    scaleConvertFloatToFloat(sum, sum, m, 1.0f / static_cast<float>(count));
                }
                std::memcpy(output + offset, sum, sizeof(float) * static_cast<size_t>(m));
            }
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                const float* from = i == 0 ? input : output;
                // A skipped first section has to copy the input, because the next section reads
                // output. A later skipped section needs nothing: output already holds the signal
                // so far.
                if (applies(i))
                    filterBiquadFloat(&eq.bands[i]->section, &state.sections[i], from, output, n);
                else if (i == 0)
                    CopyBlock(output, input, n);
            }
        }
        current = output;
    }
    if (eq.psychoAcoustic)
    {
        eq.psychoAcousticCascade.Process(state.psychoAcoustic, current, output, n);
        current = output;
    }
    // The last stage also guarantees that output is filled: if nothing ran before, the copy moves
    // the input there, and if something did, current is output and the copy does nothing.
    if (eq.itu1770)
        eq.ituCascade.Process(state.itu, current, output, n);
    else
        CopyBlock(output, current, n);
}

// ---- Side-chain filter ----------------------------------------------------------------------------

namespace
{
// Atomic, so that Initialize can read it while another thread installs a factory. Contents already
// created are not affected by a new one.
std::atomic<ZeSideChainEqualizerContentFactory> contentFactory{nullptr};
} // namespace

// Constructor and destructor are defined here because the header only forward-declares
// ZeXMLElement, and the unique_ptr to it needs the complete type to delete it.
ZeSideChainFilter::ZeSideChainFilter() = default;
ZeSideChainFilter::~ZeSideChainFilter() = default;

void ZeSideChainFilter::SetContentFactory(ZeSideChainEqualizerContentFactory factory) noexcept
{
    contentFactory.store(factory);
}

// Comes before SetSampleRate and Store: the content made here is what a load fills, and the rate
// of 0 lasts until SetSampleRate gives the real one.
void ZeSideChainFilter::Initialize(void* newOwner)
{
    owner = newOwner;
    ResetSettings();
    equalizer.SetBandCount(kEqualizerBands);
    equalizer.enabled = true;
    equalizerChanged = false;
    const ZeSideChainEqualizerContentFactory factory = contentFactory.load();
    content = factory != nullptr ? factory() : nullptr;
    sampleRate = 0;
}

// Touches settings only. Coefficients and the active flags of the band limits keep their values
// until SetupBandLimits runs again.
void ZeSideChainFilter::ResetSettings() noexcept
{
    enabled = false;
    minimumFrequency = 20;
    maximumFrequency = 20000;
    resonance = kDefaultResonance;
    maximumQ = 0.5;
    gain = 1.0;
    psychoAcoustic = false;
    itu1770 = false;
    threePhase = false;
    equalizerEnabled = false;
}

// The band limits count through the flags of the last SetupBandLimits, not through enabled, so the
// answer follows a changed frequency only after that call. The gain threshold is the one Process
// uses.
bool ZeSideChainFilter::IsActive() const noexcept
{
    return psychoAcoustic || itu1770 || threePhase || lowPassActive || highPassActive || equalizerEnabled ||
           std::abs(gain - 1.0) >= 1e-10;
}

// Loading changes the settings but not the band-limit coefficients; these follow at the next
// SetupBandLimits or SetSampleRate. Without withBand the five band values keep what they had.
void ZeSideChainFilter::Store(ZeStoreContext& context, bool withBand)
{
    ZeXMLElement& e = *context.element;
    const bool saving = context.IsSaving();
    StoreFlag(e, saving, "EnabledSideChain", enabled);
    if (withBand)
    {
        StoreNumber(e, saving, "SideChainMinF", minimumFrequency, 20);
        StoreNumber(e, saving, "SideChainMaxF", maximumFrequency, 20000);
        StoreNumber(e, saving, "SideChainResonance", resonance, kDefaultResonance);
        StoreNumber(e, saving, "SideChainMaxQ", maximumQ, 0.5);
        StoreNumber(e, saving, "SideChainGain", gain, 1.0);
    }
    StoreFlag(e, saving, "DynamicsPsychoAcousticPrefiltering", psychoAcoustic);
    StoreFlag(e, saving, "DynamicsPsychoAcousticPrefilteringITU1770", itu1770);
    StoreFlag(e, saving, "ThreePhaseFiltering", threePhase);
    StoreFlag(e, saving, "SideChainEqEnabled", equalizerEnabled);
    // The flag has just been stored or loaded above, so the test is valid in both directions.
    // While the equalizer is off its element is neither read nor written, and the content stays as
    // it is.
    if (!equalizerEnabled)
        return;
    ZeXMLElement* sub = e.FindOrAddSubItem(ZeString("SideChainEq"));
    if (content)
    {
        ZeStoreContext inner = context.Sub(sub);
        content->Store(inner);
        // A loaded content reaches the running sections only through this call.
        if (!saving)
            ApplyContent();
        return;
    }
    if (saving)
    {
        if (storedEqualizer)
            sub->Assign(*storedEqualizer);
    }
    else
    {
        auto copy = std::make_unique<ZeXMLElement>(ZeString("SideChainEq"));
        copy->Assign(*sub);
        storedEqualizer = std::move(copy);
        equalizerChanged = true;
    }
}

void ZeSideChainFilter::SetupThreePhaseNetwork(ZeBiquad* sections)
{
    static constexpr double kTable[8][2] = {
        {11629.519168, 0.089854}, {14284.124297, 0.186869}, {13678.52373, 0.282245}, {16529.744963, 0.106929},
        {10391.091572, 0.365443}, {15265.468762, 0.432385}, {72.411621, 0.289566},   {222.787805, 0.342432},
    };
    for (int32_t i = 0; i < 8; ++i)
        sections[i].Setup(ZeBiquad::AllPass, 0.0, kTable[i][0], 44100.0, kTable[i][1]);
}

// A rate below 1 Hz is stored but sets up nothing, so the earlier coefficients stay.
void ZeSideChainFilter::SetSampleRate(double fs)
{
    sampleRate = fs;
    if (fs < 1)
        return;
    SetupPsychoAcousticFilter(psychoAcousticCascade, fs);
    ZeKWeightingFilter::Setup(ituCascade.sections, fs);
    // Setup is given only the section array, so the cascade's count is set here for its two
    // sections.
    ituCascade.count = 2;
    SetupThreePhaseNetwork(threePhaseNetwork);
    SetupBandLimits(fs);
    ApplyContent();
}

void ZeSideChainFilter::ApplyContent()
{
    if (!content)
        return;
    // Held while the sections are replaced, so that a block on another thread never reads a band
    // list that is being resized; the block itself only tries the lock.
    ZeLockGuard guard(equalizer.lock, true, 1);
    content->ApplyTo(equalizer, sampleRate);
    equalizerChanged = true;
}

// Both flags are cleared first, so a limit that no longer qualifies is off after the call. Note
// the Q values: resonance belongs to the low-pass, maximumQ to the high-pass.
void ZeSideChainFilter::SetupBandLimits(double fs)
{
    sampleRate = fs;
    lowPassActive = false;
    highPassActive = false;
    if (!enabled)
        return;
    const double guard = 0.499 * fs;
    // A limit within 1 Hz of 20000 counts as none. At 32000 Hz the guard is 15968, so 15000 is
    // filtered and 16000 is not; at 96000 Hz a limit of 24000 is filtered too.
    if (std::abs(maximumFrequency - 20000) >= 1 && maximumFrequency <= guard)
    {
        lowPassActive = true;
        lowPass.Setup(ZeBiquad::LowPass, 0.0, maximumFrequency, fs, resonance);
    }
    if (std::abs(20 - minimumFrequency) >= 1 && minimumFrequency <= guard)
    {
        highPassActive = true;
        highPass.Setup(ZeBiquad::HighPass, 0.0, minimumFrequency, fs, maximumQ);
    }
}

void ZeSideChainFilter::ResetChannel(ZeSideChainChannel& ch) noexcept
{
    ch.lowPass = {};
    ch.highPass = {};
    ch.psychoAcoustic.Clear();
    ch.itu.Clear();
    if (ch.equalizer)
        ch.equalizer->Clear();
    for (ZeBiquadSectionState& s : ch.threePhase)
        s = {};
}

// The state only grows: existing entries keep their values and new ones start at zero. Growing may
// reallocate, so it must not happen while a block runs on this channel.
void ZeSideChainFilter::PrepareChannel(ZeSideChainChannel& ch)
{
    if (!ch.equalizer)
        ch.equalizer = std::make_unique<ZeSideChainSectionsState>();
    const size_t count = static_cast<size_t>(equalizer.GetBandCount());
    if (ch.equalizer->sections.size() < count)
        ch.equalizer->sections.resize(count, ZeBiquadSectionState{});
}

// Goes by the current flags, so call it after the settings and SetupBandLimits are up to date.
void ZeSideChainFilter::ResetActiveChannel(ZeSideChainChannel& ch) noexcept
{
    if (psychoAcoustic)
        ch.psychoAcoustic.Clear();
    if (itu1770)
        ch.itu.Clear();
    if (lowPassActive)
        ch.lowPass = {};
    if (highPassActive)
        ch.highPass = {};
    if (threePhase)
        for (ZeBiquadSectionState& s : ch.threePhase)
            s = {};
}

// The stages run in a fixed order, each reading current and writing output. The first one that is
// on moves the signal into output and the later ones work in place, so a separate input buffer is
// never written.
void ZeSideChainFilter::Process(ZeSideChainChannel& ch, const float* input, float* output, int32_t n,
                                bool allowThreePhase)
{
    if (n < 1)
        return;
    const float* current = input;
    if (psychoAcoustic)
    {
        psychoAcousticCascade.Process(ch.psychoAcoustic, current, output, n);
        current = output;
    }
    if (itu1770)
    {
        ituCascade.Process(ch.itu, current, output, n);
        current = output;
    }
    if (lowPassActive)
    {
        filterBiquadFloat(&lowPass, &ch.lowPass, current, output, n);
        current = output;
    }
    if (highPassActive)
    {
        filterBiquadFloat(&highPass, &ch.highPass, current, output, n);
        current = output;
    }
    // A channel whose owner dropped its equalizer state passes the equalizer through unfiltered
    // rather than having the block allocate one.
    if (equalizerEnabled && ch.equalizer)
    {
        // The sections change under the owner's lock (ApplyContent); the block only tries it, and
        // while an editor holds it the equalizer passes this block through unfiltered.
        ZeLock* const sectionsLock = equalizer.lock;
        if (sectionsLock == nullptr || sectionsLock->Lock(false, 1, false))
        {
            // Cleared only under the lock and only when the sections run; a block that failed to
            // get the lock leaves the mark set for the next one.
            if (equalizerChanged)
                equalizerChanged = false;
            ZeLevelDetector::ProcessSideChain(equalizer, ch.channelIndex, *ch.equalizer, current, output, n);
            if (sectionsLock != nullptr)
                sectionsLock->Unlock(1);
            current = output;
        }
    }
    // Turns the signal into a non-negative level. A and B come from the all-pass network, and the
    // result is the scaled sum of |A|, |B|, |A + B| x 0.7071 and |A - B| x 0.7071. For A = 1, B =
    // 0 that is (1 + 0 + 0.7071 + 0.7071) x 0.35355 = 0.854, and A = B = 0.7071 gives the same.
    if (allowThreePhase && threePhase)
    {
        // The three phases go through stack scratch a piece at a time (the network's state runs on
        // across the pieces); a piece of the input is read before the same piece of the output,
        // which may be it, is written.
        constexpr int32_t kPiece = ZeScratchBlock::kStackFloats;
        alignas(32) float A[kPiece];
        alignas(32) float B[kPiece];
        alignas(32) float C[kPiece];
        for (int32_t offset = 0; offset < n; offset += kPiece)
        {
            const int32_t m = std::min(kPiece, n - offset);
            float* out = output + offset;
            RunSectionChainPair(threePhaseNetwork, ch.threePhase, current + offset, A, B, m);
            constexpr float k = 0.70710677f;
            mixFloat(C, A, B, m, k, k);
            // The first term overwrites the piece and the others add to it, so this call has to
            // stay ahead of the addAbsFloat calls.
            absFloat(out, C, m);
            mixFloat(C, A, B, m, k, -k);
            addAbsFloat(out, C, m);
            addAbsFloat(out, A, m);
            addAbsFloat(out, B, m);
            scaleConvertFloatToFloat(out, out, m, 0.35355338f);
        }
        current = output;
    }
    // This step also fills output when no stage ran; after an active stage with a gain of 1 the
    // copy finds equal pointers and does nothing.
    if (std::abs(gain - 1.0) >= 1e-10)
    {
        scaleConvertFloatToFloat(output, current, n, static_cast<float>(gain));
    }
    else
    {
        CopyBlock(output, current, n);
    }
}
