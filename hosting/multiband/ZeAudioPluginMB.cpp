// The multiband plug-in: parameters, band operations, latency compensation and the small
// overrides. The crossovers, the store and the block processing have files of their own.
//
// [SECTION] the band limit parameter
// [SECTION] life cycle and parameters
// [SECTION] band operations
// [SECTION] latency
#include "hosting/multiband/ZeAudioPluginMB.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/numeric/ZeNumericHelpers.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/text/format/ZeValueText.h"
#include "hosting/ZeAudioPluginWithFX.h"
#include "hosting/ZeHosting_Internal.h"
#include "hosting/multiband/ZeAudioPluginMB_Internal.h"
#include "modulation/ZeLFO.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZePluginModulation.h"
#include "platform/ZeWindowMessages.h"
#include "plugin/meters/ZeSpectrumAnalyzer.h"
#include "plugin/parameters/kinds/ZeFeatureParameters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using namespace ze::detail::multiband;

namespace
{
/// The temporary element through which a band plug-in's whole state moves to another.
void MoveState(ZeAudioPlugin& from, ZeAudioPlugin& to)
{
    // The source is only saved, so it keeps its state, and the target loads from an element that
    // lives just for this call. Band edits rely on this copying when they shift bands over one
    // another.
    ZeXMLElement temp(ZeString("temp"));
    ZeStoreContext save{ZeStoreContext::kSaving, &temp};
    from.Store(save);
    ZeStoreContext load{0, &temp};
    to.Store(load);
}

void LoadState(ZeAudioPlugin& plugin, ZeXMLElement& state)
{
    ZeStoreContext load{0, &state};
    plugin.Store(load);
}
} // namespace

// [SECTION] the band limit parameter ----------------------------------------------------------------------------

ZeLogFrequencyParameter::ZeLogFrequencyParameter()
    : ZeDoubleParameter(ZeDoubleLaw::Plain)
{
}

double ZeLogFrequencyParameter::GetPosition() const noexcept
{
    return PositionOf(GetValue());
}

void ZeLogFrequencyParameter::SetDisplay(Display display)
{
    if (!TrySetDisplay(display))
        throw ZeException(ZeString("ZeLogFrequencyParameter"), ZeString("Could not acquire lock."));
}

bool ZeLogFrequencyParameter::TrySetDisplay(Display display) noexcept
{
    // The lock attempt does not wait for long-running holders to finish on the caller's behalf: a
    // failure comes back as false here, and SetDisplay turns it into an exception.
    if (!m_lock.Lock(false, 1, false))
        return false;
    m_display = display;
    m_lock.Unlock(1);
    return true;
}

ZeString ZeLogFrequencyParameter::GetValueText()
{
    // The texts work on the position within the range, not on the frequency. For decibels the
    // position is squared: 0.5 gives 0.25, shown as -12.0 dB, and positions under 0.00001 read as
    // silence. For panning, 0.2 becomes -0.6 and shows "60% left".
    const double p = GetPosition();
    switch (m_display)
    {
    case Display::Decibel:
    {
        if (p * p < 1e-10)
            return ZeString("silence");
        ZeString text = ZeString::FromDouble(20.0 * std::log10(p * p), 1);
        text.Append(ZeString(" dB"));
        return text;
    }
    case Display::Percent:
    {
        ZeString text = ZeString::FromInteger(static_cast<int64_t>(std::lround(p * 100.0)));
        text.Append(ZeString("%"));
        return text;
    }
    case Display::Panning:
    {
        const double v = p * 2.0 - 1.0;
        if (std::fabs(v) < 1e-10)
            return ZeString("center");
        ZeString text = ZeString::FromInteger(static_cast<int64_t>(std::lround(std::fabs(v) * 100.0)));
        text.Append(ZeString::FromUTF8(v < 0.0 ? "% left" : "% right"));
        return text;
    }
    case Display::Frequency: break;
    }
    // The stored value is the base-10 logarithm of the frequency, so 3 is shown as 1000 Hz. The
    // clamp keeps rounding at the ends from showing a figure outside 20 to 20000.
    return FormatFrequency(std::clamp(std::exp(2.302585092994046 * GetValue()), 20.0, 20000.0));
}

double ZeLogFrequencyParameter::NormalizedFromText(const ZeString& text)
{
    // Text such as "2 kHz" becomes 2000, whose logarithm is 3.30103; on a range from 1.30103 to
    // 4.30103 that is position 0.667. Zero, negative or unreadable numbers give position 0,
    // because they have no logarithm, and so does an empty range.
    double f = text.ToDouble();
    if (text.FindNoCase(ZeString("kHz")) >= 0)
        f *= 1000.0;
    if (!(f > 0.0))
        return 0.0;
    const double lo = GetMinimum();
    const double hi = GetMaximum();
    return hi > lo ? std::clamp((std::log10(f) - lo) / (hi - lo), 0.0, 1.0) : 0.0;
}

// [SECTION] life cycle and parameters ---------------------------------------------------------------------------

ZeAudioPluginMB::ZeAudioPluginMB()
    : CrossoverAnalysis(std::make_unique<ZeSpectrumAnalyzer>())
{
    // Host values of one band's parameters reach the other bands with Link on.
    m_linkHostValues = true;
}

ZeAudioPluginMB::~ZeAudioPluginMB()
{
    // The host list points at the sub-plug-ins' parameters: forget it before they go.
    ClearParameters();
    Master.reset();
    BandPlugins.clear();
    // The delay lines go with their blocks.
    BandDelayLines.Clear(false, true);
    DryDelayLines.Clear(false, true);
}

void ZeAudioPluginMB::AddBandPlugin(ZeAudioPlugin* plugin)
{
    ZE_ASSERT(BandPlugins.size() < static_cast<size_t>(kMaxBands) && "at most six bands");
    // The list takes ownership of the plug-in, and MaxBands follows its size. All bands must
    // therefore be added before InitializePlugin, because SetUpParameters sizes the band
    // parameters by MaxBands.
    BandPlugins.emplace_back(plugin);
    MaxBands = static_cast<int32_t>(BandPlugins.size());
}

void ZeAudioPluginMB::SetMaster(ZeAudioPlugin* plugin)
{
    Master.reset(plugin);
}

void ZeAudioPluginMB::InitializePlugin()
{
    // The parameters and the starting band count exist before the base class initializes.
    // Recording the count afterwards keeps AnnounceActiveBands quiet until the count really
    // changes.
    SetUpParameters();
    ZeAudioPlugin::InitializePlugin();
    m_announcedBandCount = BandCount;
}

void ZeAudioPluginMB::SetUpParameters()
{
    const ZeString none;
    // The switches for the optional parameters decide what is set up at all, and
    // GetInputGainFactor and GetOutputGainFactor test the same switches. With a separate dry
    // control, the first one is named as the wet level alone.
    if (HasDryWet)
        DryWet.SetupRange(this, ZeString::FromUTF8(HasDryWet2 ? "Wet" : "Dry/Wet"), ZeString("DryWet"), none, 0.0, 1.0,
                          1.0);
    if (HasDryWet2)
        DryWet2.SetupRange(this, ZeString("Dry"), ZeString("DryWet2"), none, 0.0, 1.0, 1.0);
    if (HasInputGain)
        InputGain.SetupRange(this, ZeString("Input gain"), ZeString("InputGain"),
                             ZeString("<name>Input gain</name> defines the power modification applied to the "
                                      "incoming signal, before it is split into bands."),
                             -24.0, 24.0, 0.0);
    if (HasOutputGain)
    {
        OutputGain.SetupRange(this, ZeString("Output gain"), ZeString("OutputGain"),
                              ZeString("<name>Output gain</name> defines the power modification applied to the "
                                       "output signal, right after it is summed from the bands."),
                              -24.0, 24.0, 0.0);
        if (OutputGainOrder != 0)
            OutputGain.SetOrderValue(OutputGainOrder);
        OutputGain.SetFlag(ZeParameterFlag::OutputGain, true);
    }
    if (HasTempGain)
        TempGain.SetupRange(
            this, ZeString("Temporary gain"), ZeString("TempGain"),
            ZeString("<name>Temp gain</name> defines a temporary power modification applied to the input signal and "
                     "then reversed on the output. You can achieve the same effect by setting <reference>Input "
                     "gain</reference> to a value <value>G</value> and <reference>Output gain</reference> to value "
                     "<value>-G</value>."),
            -24.0, 24.0, 0.0);
    CrossoverTypeChoice.SetupChoice(this, ZeString("Crossover type"), ZeString("CrossoverType"), none,
                                    kCrossoverTypeNames, 14, 0);
    CrossoverModeChoice.SetupChoice(this, ZeString("Crossover analog mode"), ZeString("CrossoverMode"), none,
                                    kCrossoverModeNames, 8, 3);
    for (ZeChoiceParameter* choice : {&CrossoverTypeChoice, &CrossoverModeChoice})
    {
        choice->SetOrderValue(110000);
        // The design changes at once on the thread of the change, then the latency follows.
        choice->OnChange.AddHandler(this,
                                    [this](ZeParameterEventArgs&)
                                    {
                                        ReInitializeCrossover(false, false);
                                        UpdateLatency();
                                    });
    }
    CrossoverLevelSlope.SetupRange(this, ZeString("Level crossover slope"), ZeString("CrossoverLevelSlope"), none, 0.0,
                                   1.0, 0.5);
    CrossoverLevelValue.SetupRange(this, ZeString("Level crossover value"), ZeString("CrossoverLevelValue"), none, 0.0,
                                   1.0, 0.0);
    CSSlope.SetupRange(this, ZeString("Crossover tone"), ZeString("CSSlope"), none, -12.0, 12.0, 0.0);
    CSSmoothing.SetupRange(this, ZeString("Crossover smoothing"), ZeString("CSSmoothing"), none, 0.0, 1.0, 0.0);
    CSTransientRelease.SetupRange(this, ZeString("Crossover transient release"), ZeString("CSTransientRelease"), none,
                                  0.0, 1.0, 0.05);
    CSTransientResolution.SetupRange(this, ZeString("Crossover transient resolution"),
                                     ZeString("CSTransientResolution"), none, 0.0, 0.2, 0.05);
    CSSpectralResolution.SetupRange(this, ZeString("Crossover spectral resolution"), ZeString("CSSpectralResolution"),
                                    none, 0.0, 1.0, 0.5);
    // The controls of these show short captions; the short names stay their keys.
    const std::pair<ZeValueParameter*, const char*> captions[] = {{&InputGain, "Input"},
                                                                  {&OutputGain, "Output"},
                                                                  {&CrossoverLevelSlope, "Level slope"},
                                                                  {&CrossoverLevelValue, "Level"},
                                                                  {&CSSlope, "Tone"},
                                                                  {&CSSmoothing, "Smoothing"},
                                                                  {&CSTransientRelease, "Transient release"},
                                                                  {&CSTransientResolution, "Transient resolution"},
                                                                  {&CSSpectralResolution, "Spectral resolution"}};
    // The captions are set after the SetupRange calls that name these parameters, and they change
    // what is displayed without touching the keys.
    for (const auto& [parameter, caption] : captions)
        parameter->SetCaption(ZeString::FromUTF8(caption));
    CrossoverLevelSlope.SetOrderValue(92000);
    CrossoverLevelValue.SetOrderValue(92000);
    for (ZeDoubleParameter* p :
         {static_cast<ZeDoubleParameter*>(&CSSlope), &CSSmoothing, static_cast<ZeDoubleParameter*>(&CSTransientRelease),
          &CSTransientResolution, &CSSpectralResolution})
    {
        p->SetOrderValue(110000);
        // These changes go through a rebuild request, while the crossover type and mode above
        // reinitialize the design directly in their handler.
        p->OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnLimitOrToneChanged(); });
    }
    CSSpectralResolution.OnChange.AddHandler(this,
                                             [this](ZeParameterEventArgs&)
                                             {
                                                 SpectralResolutionSteps = static_cast<int32_t>(
                                                     std::nearbyint(CSSpectralResolution.GetValue() * 0.25));
                                                 // The spectral crossover's latency follows its resolution: the host
                                                 // hears of it a quarter second later, once the rebuilt design has
                                                 // settled.
                                                 RequestLatencyCheck(true);
                                             });
    // The level split follows its slope at every block already.
    CrossoverLevelSlope.OnChange.AddHandler(this,
                                            [this](ZeParameterEventArgs&)
                                            {
                                                if (BuiltCrossoverType != Level)
                                                    RequestCrossoverRebuild();
                                            });

    // There is one limit fewer than there are bands, since a limit lies between two neighbours;
    // the lower bound of 0 covers a plug-in without bands. The lists keep their length from here
    // on, and BandCount says how many entries are in use.
    BandLimits.resize(static_cast<size_t>(std::max(MaxBands - 1, 0)));
    BandPanoramas.resize(static_cast<size_t>(MaxBands));
    GrowBandGains(MaxBands, true);
    GrowBandSwitches(BandMutes, MaxBands, true);
    GrowBandSwitches(BandBypasses, MaxBands, true);
    // The host meets the band parameters in this order: every band gain, every band limit, every
    // band panorama, then each band's mute and bypass. Fixed bands publish none of them.
    ZeAudioPlugin* const bandOwner = FixedBands ? nullptr : this;
    for (int32_t i = 0; i < MaxBands; ++i)
        InitializeBandParameter(*BandGains[i], Numbered("Band gain ", i + 1), Numbered("Gain", i), none);
    for (int32_t i = 0; i < MaxBands - 1; ++i)
    {
        BandLimits[i] = std::make_unique<ZeLogFrequencyParameter>();
        // The range and the default are base-10 logarithms of a frequency: 10^2.6434527 is 440 Hz.
        // SetBandCount or the fixed layout below then replaces the default in the limits that are
        // in use.
        BandLimits[i]->SetupRange(bandOwner, Numbered("Band limit ", i + 1), Numbered("Limit", i), none, kLog20,
                                  kLog20000, 2.6434526764861874);
        BandLimits[i]->OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnLimitOrToneChanged(); });
    }
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        // Shown as "center", "25% left", "60% right".
        BandPanoramas[i] = std::make_unique<ZeValueParameter_Panning>();
        BandPanoramas[i]->SetupRange(bandOwner, Numbered("Band panorama ", i + 1), Numbered("Pan", i), none, -1.0, 1.0,
                                     0.0);
    }
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        InitializeBandParameter(*BandMutes[i], Numbered("Band mute ", i + 1), Numbered("Mute", i), none);
        InitializeBandParameter(*BandBypasses[i], Numbered("Band bypass ", i + 1), Numbered("Bypass", i), none);
        // The solos are the blocks' (a crossover installed in a block works them out too).
        BandMutes[i]->OnChange.AddHandler(this,
                                          [this](ZeParameterEventArgs&)
                                          {
                                              // The processing blocks read the solo flags, so they
                                              // are recomputed under the change locks. SetSolo
                                              // changes mutes while it holds these locks, so they
                                              // must allow being taken again by the same thread.
                                              const ChangeLocks locks(*this);
                                              UpdateSolos();
                                          });
    }
    if (FixedBands)
    {
        BandCount = MaxBands;
        // Fixed bands divide the three decades from 20 Hz to 20 kHz evenly on the logarithmic
        // axis. With three bands, the limits fall at 200 Hz and 2000 Hz.
        for (int32_t k = 1; k < MaxBands; ++k)
            BandLimits[k - 1]->SetValue(kLog20 + 3.0 * k / MaxBands);
    }
    else
    {
        BandCount = std::clamp(DefaultBandCount, 1, std::max(MaxBands, 1));
        // The band plug-ins are not reset here, because DefaultBandState, the state a reset loads,
        // is only captured further down.
        SetBandCount(BandCount, false);
    }
    // This plug-in writes and reads every one of its values itself (its keys and absent-key rules).
    for (ZeValueParameter* p :
         {static_cast<ZeValueParameter*>(&DryWet), static_cast<ZeValueParameter*>(&DryWet2),
          static_cast<ZeValueParameter*>(&InputGain), static_cast<ZeValueParameter*>(&OutputGain),
          static_cast<ZeValueParameter*>(&TempGain), static_cast<ZeValueParameter*>(&CrossoverTypeChoice),
          static_cast<ZeValueParameter*>(&CrossoverModeChoice), static_cast<ZeValueParameter*>(&CrossoverLevelSlope),
          static_cast<ZeValueParameter*>(&CrossoverLevelValue), static_cast<ZeValueParameter*>(&CSSlope),
          static_cast<ZeValueParameter*>(&CSSmoothing), static_cast<ZeValueParameter*>(&CSTransientRelease),
          static_cast<ZeValueParameter*>(&CSTransientResolution),
          static_cast<ZeValueParameter*>(&CSSpectralResolution)})
        p->SetFlag(ZeParameterFlag::Stored, false);
    for (int32_t i = 0; i < MaxBands; ++i)
    {
        BandGains[i]->SetFlag(ZeParameterFlag::Stored, false);
        BandPanoramas[i]->SetFlag(ZeParameterFlag::Stored, false);
        BandMutes[i]->SetFlag(ZeParameterFlag::Stored, false);
        BandBypasses[i]->SetFlag(ZeParameterFlag::Stored, false);
        if (i < MaxBands - 1)
            BandLimits[i]->SetFlag(ZeParameterFlag::Stored, false);
        // The remembered gains and panoramas start at the neutral values of an untouched band:
        // factor 1 and centre.
        m_lastBandGains[i] = 1.0;
        m_lastBandPans[i] = 0.0;
    }
    // The sub-plug-ins have to be initialized before the code below asks the first band for its
    // buses, meters and state.
    for (auto& band : BandPlugins)
        ZeAudioPlugin::InitializeSubPlugin(*this, *band, true);
    if (Master)
        ZeAudioPlugin::InitializeSubPlugin(*this, *Master, true);
    if (!BandPlugins.empty())
    {
        // If the bands take more input buses than the plug-in itself, such as a side chain, the
        // plug-in offers them as well. The first band stands for all of them here.
        SetBusCounts(std::max(GetInputBusCount(), BandPlugins[0]->GetInputBusCount()), GetOutputBusCount());
        // Bands that reduce gain make the plug-in one that reduces gain (its gain meter shows theirs).
        if ((BandPlugins[0]->GetMeterKinds() & kMeterGainReduction) != 0)
            SetMeterKinds(GetMeterKinds() | kMeterGainReduction);
        // The first band's state just after initialization becomes the default that InsertBand and
        // SetBandCount load into bands. Anything that changed the band before this point would
        // become part of that default.
        ZeStoreContext save{ZeStoreContext::kSaving, &DefaultBandState};
        BandPlugins[0]->Store(save);
    }
    // The bus count is read after the bands may have raised it. Exactly two input buses select
    // source 3 and set bit 0x02; any other number selects source 2 and clears the bit.
    CrossoverAnalyzer.Source = GetInputBusCount() == 2 ? 3 : 2;
    uint8_t flags = CrossoverAnalyzer.CapabilityFlags;
    flags = static_cast<uint8_t>((flags & ~0x02) | (GetInputBusCount() == 2 ? 0x02 : 0));
    flags = static_cast<uint8_t>((flags | 0x04 | 0x20) & ~0x10);
    CrossoverAnalyzer.CapabilityFlags = flags;
    CrossoverAnalyzer.Alpha = CrossoverAnalyzer.DefaultAlpha = 0.3f;
    CrossoverAnalyzer.Lock = &GetChangeLock();
    // The crossover view listens to the band under the middle button.
    CrossoverAnalyzer.ListeningOffered = true;
}

void ZeAudioPluginMB::OnLimitOrToneChanged()
{
    // Band limits and tone controls share this handler. It only asks for a rebuild, so the
    // crossover in use is not replaced inside the parameter's change event.
    RequestCrossoverRebuild();
}

void ZeAudioPluginMB::CreateParameters()
{
    // The master's and the bands' parameters come between the plug-in's own and the framework's
    // (bypass, oversampling, modulators, multiparameters, MIDI controllers, arpeggiator, preset
    // triggers, device selector).
    CreateOwnParameters();
    if (Master)
        RegisterSubPluginParameters(*this, *Master, MasterPrefix, false);
    // Each band's parameters are registered under "Band " and a number starting at 1.
    // IsHostParameterActive and CollectBandPeers pick ids apart by that form, so the prefix cannot
    // change without them.
    if (!FixedBands)
        for (int32_t i = 0; i < MaxBands; ++i)
            RegisterSubPluginParameters(*this, *BandPlugins[i], Numbered("Band ", i + 1), false);
    AddStandardParameters();
}

void ZeAudioPluginMB::CollectProcessors(std::vector<ZeAudioPlugin*>& processors)
{
    processors.push_back(this);
    if (Master)
        Master->CollectProcessors(processors);
    for (auto& band : BandPlugins)
        band->CollectProcessors(processors);
}

void ZeAudioPluginMB::Setup_Locked()
{
    ZeAudioPlugin::Setup_Locked();
    SideChainUsed = false;
    // The sub-plug-ins get their configuration first, since the latency lines and the modulation
    // block size below depend on what they report. All bands are configured, not just those in
    // use, so raising the band count finds them ready.
    for (auto& band : BandPlugins)
        CopyProcessingConfiguration(*band, true);
    if (Master)
        CopyProcessingConfiguration(*Master, true);
    ReserveScratch();
    ReInitializeCrossover(false, true);
    PrepareLatencyLines();
    // PrepareLatencyLines keeps what existing lines hold, so they are emptied here; otherwise
    // audio from before the setup would sound at the start.
    ClearDelayLines();
    CrossoverAnalyzer.Lock = &GetChangeLock();
    SetupCrossoverAnalysis();
    ClearCrossoverState();
    // The bands were set up after the base sized the block: size it again with theirs.
    UpdateModulationBlockSize();
    UpdateSideChainUsed();
}

void ZeAudioPluginMB::UpdateSideChainUsed() noexcept
{
    bool used = false;
    // Without a second input bus nothing can use a side chain. Otherwise the master, then the
    // modulators, then the bands in use are asked, and the search ends at the first that needs it.
    // The result is built in a local and stored once, so a reader does not see a half-finished
    // answer.
    if (GetInputBusCount() > 1)
    {
        if (Master && (MasterEnabled || !MasterCanBeDisabled) && Master->GetInputBusCount() > 1)
            used = true;
        const ZeModulatorBank* bank = GetModulatorBank();
        if (!used && bank != nullptr && AreModulatorsEnabled() && bank->IsActive())
        {
            const ZePluginModulation modulation(*this);
            for (int32_t t = 0; t < bank->GetCount() && !used; ++t)
                if (const ZeLFO* modulator = modulation.GetModulator(t))
                    used = modulator->Enabled.IsOn() && modulator->SideChain.IsOn();
        }
        for (int32_t i = 0; i < BandCount && i < MaxBands && !used; ++i)
            used = BandPlugins[i]->GetInputBusCount() > 1;
    }
    SideChainUsed = used;
}

void ZeAudioPluginMB::ReserveScratch()
{
    const int32_t s = std::max(GetStride(), 1);
    const int32_t in = std::max(GetInputBusCount(), 1);
    const int32_t out = std::max(GetOutputBusCount(), 1);
    // Each scratch buffer holds between 64 and 4096 samples whatever the host's block size, so
    // larger blocks have to be worked through in pieces. With a stride of 2, one input bus and one
    // output bus, 2 * (1 + 2) + 1 = 7 such buffers are reserved.
    m_scratchLength = std::clamp(GetMaximumBlockSize(), 64, 4096);
    ze::detail::EnsureScratch(m_scratch, (s * (in + 2 * out) + 1) * m_scratchLength);
    // This buffer only grows; a smaller setup keeps the larger storage.
    if (static_cast<int32_t>(m_levels.size()) < m_scratchLength)
        m_levels.assign(static_cast<size_t>(m_scratchLength), 0.0f);
    // The bypassed blocks run a state per channel through the analog cascade.
    m_bypassStates.resize(static_cast<size_t>(s * in));
    for (auto& state : m_bypassStates)
        state.ReserveBlock(m_scratchLength);
}

int32_t ZeAudioPluginMB::GetProcessingLatency()
{
    // The type and latency are those of the crossover actually built, which can differ from the
    // chosen parameter until a rebuild has happened.
    return LatencyFor(BuiltCrossoverType, CrossoverLatency);
}

int32_t ZeAudioPluginMB::LatencyFor(int32_t type, int32_t crossoverLatency)
{
    // In a serial layout the signal passes through the bands one after another, so their latencies
    // add up; otherwise the bands run side by side and the slowest one counts. Bands of 100, 300
    // and 200 samples give 600 in series and 300 in parallel, before the master and the crossover
    // are added.
    const bool serial = type == Serial;
    int32_t bands = 0;
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        const int32_t l = BandPlugins[i]->GetLatency();
        bands = serial ? bands + l : std::max(bands, l);
    }
    if (Master && MasterEnabled)
        bands += Master->GetLatency();
    return bands + crossoverLatency;
}

int32_t ZeAudioPluginMB::GetProcessingTail()
{
    const bool serial = BuiltCrossoverType == Serial;
    int32_t tail = 0;
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        const int32_t t = BandPlugins[i]->GetProcessingTail();
        // A negative tail from any part makes the whole result -1, since a sum or maximum with it
        // would mean nothing. Bands in series add their tails and parallel bands take the longest,
        // as LatencyFor does with latencies.
        if (t < 0)
            return -1;
        tail = serial ? tail + t : std::max(tail, t);
    }
    if (Master)
    {
        const int32_t t = Master->GetProcessingTail();
        if (t < 0)
            return -1;
        tail += t;
    }
    if (BandCount > 1)
    {
        // A single band needs no split, so the crossover adds nothing then. The analog type gets a
        // fixed allowance of 4096 samples, while the types listed below it add twice their
        // latency: 1000 samples of latency give a tail of 2000.
        switch (BuiltCrossoverType)
        {
        case Analog: tail += 4096; break;
        case AnalogLP:
        case LinearPhase:
        case Hybrid:
        case Spectrum:
        case TonalTransient: tail += 2 * CrossoverLatency; break;
        default: break;
        }
    }
    return tail;
}

int32_t ZeAudioPluginMB::GetTailLength()
{
    // Combines the bands as GetProcessingTail does and gives the same -1 as soon as one part
    // reports a negative tail, but the crossover enters with its latency once, whatever its type.
    const bool serial = BuiltCrossoverType == Serial;
    int32_t tail = 0;
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        const int32_t t = BandPlugins[i]->GetTailLength();
        if (t < 0)
            return -1;
        tail = serial ? tail + t : std::max(tail, t);
    }
    if (Master && MasterEnabled)
    {
        const int32_t t = Master->GetTailLength();
        if (t < 0)
            return -1;
        tail += t;
    }
    return tail + CrossoverLatency;
}

void ZeAudioPluginMB::UpdateModulationBlockSize()
{
    ZeAudioPlugin::UpdateModulationBlockSize();
    // Starts from the block size the base class chose and lowers it to the smallest that the
    // master or a band in use asks for: 64 of its own with a band at 32 gives 32. The floor of 1
    // keeps block loops moving forward. Setup_Locked calls this again once the bands are
    // configured.
    int32_t size = m_effectiveModulationBlock;
    if (Master)
        size = std::min(size, Master->GetEffectiveModulationBlockSize());
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
        size = std::min(size, BandPlugins[i]->GetEffectiveModulationBlockSize());
    m_effectiveModulationBlock = std::max(size, 1);
}

void ZeAudioPluginMB::UpdateSleepOnSilence()
{
    ZeAudioPlugin::UpdateSleepOnSilence();
    // The base class decides first, and the parts can only veto. The loop stops at the first band
    // that cannot sleep, because one sounding part keeps the whole plug-in awake.
    if (!m_sleepEffective)
        return;
    bool on = true;
    for (int32_t i = 0; i < BandCount && i < MaxBands && on; ++i)
    {
        BandPlugins[i]->UpdateSleepOnSilence();
        on = BandPlugins[i]->IsSleepEffective();
    }
    if (on && Master && MasterEnabled)
    {
        Master->UpdateSleepOnSilence();
        on = Master->IsSleepEffective();
    }
    if (!on)
    {
        // The base may already have put the plug-in into its sleeping layout, so the flag is
        // withdrawn, work resumes and the block layout is published again to match.
        m_sleepEffective = false;
        WakeUpWork();
        PublishBlockLayout();
    }
}

void ZeAudioPluginMB::ShutdownPlugin()
{
    ZeAudioPlugin::ShutdownPlugin();
    if (Master)
        Master->ShutdownPlugin();
    for (auto& band : BandPlugins)
        band->ShutdownPlugin();
}

double ZeAudioPluginMB::GetInputGainFactor() const
{
    // Plug-ins without this control get a factor of exactly 1, so callers can multiply without
    // testing the switch themselves.
    return HasInputGain ? std::exp(InputGain.GetValue() * kDecibelFactor) : 1.0;
}

double ZeAudioPluginMB::GetOutputGainFactor() const
{
    // OutputScale applies even when there is no output gain control.
    return HasOutputGain ? std::exp(OutputGain.GetValue() * kDecibelFactor) * OutputScale : OutputScale;
}

void ZeAudioPluginMB::ProcessUpdate()
{
    ZeAudioPlugin::ProcessUpdate();
    NotifyPeriodicUpdate();
    if (m_latencyLinesShort.load())
    {
        // A band's latency outgrew its lines between set-ups: make the room here, off the audio
        // thread; when the locks are busy the next update tries again.
        try
        {
            // LockBoth reports a busy lock by throwing, hence the catch around a routine attempt.
            // PrepareLatencyLines clears the request flag only once it runs, so a failed attempt
            // leaves the request standing.
            BothLocks locks(*this);
            PrepareLatencyLines();
        }
        catch (const ZeException&)
        {
        }
    }
    if (FixedBands || BandCount < 1)
        return;
    // Normally just the selected band gets its periodic update; the switch extends that to all
    // bands in use. The selection is clamped because it may point past the bands in use.
    if (UpdateAllBandPlugins)
    {
        for (int32_t i = 0; i < BandCount; ++i)
            BandPlugins[i]->ProcessUpdate();
    }
    else
        BandPlugins[std::clamp(SelectedBand, 0, BandCount - 1)]->ProcessUpdate();
}

void ZeAudioPluginMB::AfterLoadSetup(bool lock)
{
    ZeAudioPlugin::AfterLoadSetup(lock);
    // A loaded state can bring another band count, so the host is told of the changed names before
    // the bands finish their own setup.
    AnnounceActiveBands();
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
        BandPlugins[i]->AfterLoadSetup(lock);
    if (Master)
        Master->AfterLoadSetup(lock);
}

void ZeAudioPluginMB::RefreshAfterLoad()
{
    ZeAudioPlugin::RefreshAfterLoad();
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
        BandPlugins[i]->RefreshAfterLoad();
    if (Master)
        Master->RefreshAfterLoad();
    // The editor shows the loaded layout switches.
    NotifyStateLoaded();
}

bool ZeAudioPluginMB::IsHostParameterActive(int32_t index) const
{
    const ZeString id = GetParameterID(index);
    // Parameters whose id does not start with "Band " are active whatever the band count.
    if (id.Length() < 5 || id.CompareNoCase(0, ZeString("Band "), 0, 5) != 0)
        return true;
    int32_t k = 5;
    const bool negative = k < id.Length() && id[k] == u'-';
    if (negative)
        ++k;
    int64_t number = 0;
    // With two bands in use, an id with "Band 3" gives 3 <= 2 and is inactive, while "Band 2"
    // stays active. An id without digits gives 0 and counts as active. The bound on the number
    // stops the loop long before the integer could overflow.
    for (; k < id.Length() && id[k] >= u'0' && id[k] <= u'9' && number < 1000000; ++k)
        number = number * 10 + (id[k] - u'0');
    return (negative ? -number : number) <= BandCount;
}

namespace
{
/// Whether the id begins with "Band " (ASCII case ignored) and a band digit above '0'.
bool IsBandID(const std::string& id) noexcept
{
    static constexpr char kPrefix[] = "band ";
    // One digit is enough because there are at most six bands. The letters are lowered by hand, so
    // the result does not depend on the locale.
    if (id.size() < 6 || id[5] <= '0' || id[5] > '9')
        return false;
    for (size_t k = 0; k < 5; ++k)
    {
        const char c = id[k] >= 'A' && id[k] <= 'Z' ? static_cast<char>(id[k] - 'A' + 'a') : id[k];
        if (c != kPrefix[k])
            return false;
    }
    return true;
}
} // namespace

int32_t ZeAudioPluginMB::CollectBandPeers(int32_t index, int32_t* linked, int32_t capacity) const noexcept
{
    const Parameter* source = GetRecord(index);
    if (source == nullptr || !IsBandID(source->id))
        return 0;
    const std::string& id = source->id;
    // The digit is turned into a band index from 0, so "Band 2" is index 1. A source band beyond
    // those in use has no peers, and peers beyond the count are skipped below.
    const int32_t band = id[5] - '1';
    if (band >= BandCount)
        return 0;
    // Peers differ from the source in the band digit alone.
    int32_t count = 0;
    for (int32_t k = 0; k < GetRecordCount() && count < capacity; ++k)
    {
        const Parameter* record = GetRecord(k);
        if (k == index || record == nullptr || record->id.size() != id.size() || !IsBandID(record->id))
            continue;
        const int32_t other = record->id[5] - '1';
        // Everything after the digit must be identical, and so must the prefix to the letter. With
        // three bands in use, "Band 2 Gain" thus finds "Band 1 Gain" and "Band 3 Gain" but no
        // other parameter. At most capacity indices are written, and the return value says how
        // many.
        if (other == band || other >= BandCount || record->id.compare(6, std::string::npos, id, 6) != 0 ||
            record->id.compare(0, 5, id, 0, 5) != 0)
            continue;
        linked[count++] = k;
    }
    return count;
}

int32_t ZeAudioPluginMB::GetLinkedHostParameters(int32_t index, int32_t* linked, int32_t capacity)
{
    return Link ? CollectBandPeers(index, linked, capacity) : 0;
}

void ZeAudioPluginMB::LinkBandParameter(int32_t index, double value, bool force)
{
    // Notifying a peer can lead back into ParameterChanged and from there to this method; the
    // guard turns that inner call away, so linked bands do not set each other off without end. A
    // change arriving from another thread meanwhile is not passed on to the peers either. Every
    // way out after taking the guard must reset it.
    int32_t expected = 0;
    if (!m_linkGuard.compare_exchange_strong(expected, 1))
        return;
    if (Link || force)
    {
        int32_t linked[kMaxLinkedHostValues];
        const int32_t count = CollectBandPeers(index, linked, kMaxLinkedHostValues);
        for (int32_t k = 0; k < count; ++k)
        {
            ZeParameter* parameter = GetRecord(linked[k])->parameter;
            // Peers receive the normalized value, so each one takes the same position within its
            // own range.
            parameter->SetNormalizedValue(value);
            parameter->NotifyChange(true, false, true);
        }
    }
    m_linkGuard.store(0);
}

void ZeAudioPluginMB::ParameterChanged(int32_t index, double value)
{
    ZeAudioPlugin::ParameterChanged(index, value);
    // Holding Alt in a shown editor links this one change even while linking is off; passing alt
    // as force carries that past the check in LinkBandParameter.
    bool alt = false;
    if (IsEditorShown())
        if (const ZeAudioPluginEditorInterface* editor = GetEditor())
            alt = (editor->GetHeldModifierKeys() & kModifierAlt) != 0;
    if (Link || alt)
        LinkBandParameter(index, value, alt);
}

// [SECTION] band operations -------------------------------------------------------------------------------------

void ZeAudioPluginMB::SetBandCount(int32_t count, bool resetPlugins)
{
    // The count stays within the bands that exist and within six, because it also selects a row of
    // the default limits.
    count = std::clamp(count, 1, std::min(std::max(MaxBands, 1), 6));
    // The blocks read the count and run the band plug-ins under the locks: the band states load
    // and the count changes under them (a caller that holds them already takes them again).
    const ChangeLocks locks(*this);
    // Row count - 1 of the table holds the limits for that many bands: three bands use row 2 and
    // its first two entries. The table is in Hz, while the parameter stores the base-10 logarithm.
    for (int32_t i = 0; i + 1 < count && i < MaxBands - 1; ++i)
        BandLimits[i]->SetValue(std::clamp(std::log10(kDefaultLimits[count - 1][i]), kLog20, kLog20000));
    for (int32_t i = 0; i < count && i < MaxBands; ++i)
    {
        BandGains[i]->SetValue(0.0);
        BandPanoramas[i]->SetValue(0.0);
        BandMutes[i]->SetOn(false);
        BandBypasses[i]->SetOn(false);
        if (resetPlugins)
            LoadState(*BandPlugins[i], DefaultBandState);
    }
    // Integer division selects a band near the middle: three bands select index 1, and one band
    // selects index 0.
    SelectedBand = count / 2;
    BandCount = count;
}

void ZeAudioPluginMB::AnnounceActiveBands()
{
    if (m_announcedBandCount == BandCount)
        return;
    // The first count is the one the host met the parameters with; only changes are news.
    if (m_announcedBandCount >= 0)
        ActualiseParameterNames(true);
    m_announcedBandCount = BandCount;
}

void ZeAudioPluginMB::UpdateSolos()
{
    for (int32_t i = 0; i < BandCount && i < MaxBands; ++i)
    {
        // A band is solo when it is the only one not muted: with mutes on, off, on, the second
        // band is solo. A single band is never solo, since there is nothing to set it apart from.
        bool solo = BandCount != 1;
        for (int32_t j = 0; j < BandCount && solo; ++j)
            solo = BandMutes[j]->IsOn() == (j != i);
        BandSolos[i] = solo;
    }
}

void ZeAudioPluginMB::SetSolo(int32_t band, bool on)
{
    const ChangeLocks locks(*this);
    // Solo has no switch of its own; it is expressed as muting all the other bands. Switching it
    // off unmutes every band in use, so mutes set before the solo do not come back.
    for (int32_t i = 0; i < BandCount; ++i)
        BandMutes[i]->SetOn(on && i != band);
    UpdateSolos();
}

void ZeAudioPluginMB::LockBoth()
{
    // The plug-in lock is taken before the process lock and UnlockBoth gives them back in reverse.
    // Code that takes both must keep this order, or two threads could each wait for the lock the
    // other holds. If the second attempt fails, the first lock is released before throwing, so a
    // failure leaves nothing locked.
    if (!GetPluginLock().Lock(true, 1, false))
        throw ZeException(ZeString("ZeAudioPluginMB"), ZeString("Could not acquire lock."));
    if (!GetProcessLock().Lock(true, 1, false))
    {
        GetPluginLock().Unlock(1);
        throw ZeException(ZeString("ZeAudioPluginMB"), ZeString("Could not acquire lock."));
    }
}

void ZeAudioPluginMB::UnlockBoth() noexcept
{
    GetProcessLock().Unlock(1);
    GetPluginLock().Unlock(1);
}

void ZeAudioPluginMB::MoveBand(int32_t from, int32_t to)
{
    // Copies what belongs to a band itself and leaves the source as it was. Limits lie between
    // bands, so InsertBand and DeleteBand shift them separately. The caller must hold the locks.
    BandGains[to]->SetValue(BandGains[from]->GetValue());
    BandPanoramas[to]->SetValue(BandPanoramas[from]->GetValue());
    BandMutes[to]->SetOn(BandMutes[from]->IsOn());
    BandBypasses[to]->SetOn(BandBypasses[from]->IsOn());
    MoveState(*BandPlugins[from], *BandPlugins[to]);
}

void ZeAudioPluginMB::InsertBand(int32_t g, double limit, bool newBandFirst)
{
    if (BandCount >= MaxBands || g < 0 || g >= BandCount)
        return;
    // One undo step for the whole edit, before the plug-in's locks.
    ZeStructuralEdit edit(*this, true);
    {
        BothLocks locks(*this);
        // Works from the top down, so each value is read before its slot is overwritten. Splitting
        // band 1 of three moves limit 1 to 2, puts the new limit at 1, then copies band 2 to 3 and
        // band 1 to 2; going upwards would spread one band over all the rest.
        for (int32_t i = BandCount - 2; i >= g; --i)
            BandLimits[i + 1]->SetValue(BandLimits[i]->GetValue());
        BandLimits[g]->SetValue(limit);
        for (int32_t i = BandCount - 1; i >= g; --i)
            MoveBand(i, i + 1);
        BandGains[g + 1]->SetValue(BandGains[g]->GetValue());
        BandPanoramas[g + 1]->SetValue(BandPanoramas[g]->GetValue());
        // After the shift both slots hold the split band, so the flag decides which of them
        // becomes the new one. It gets the default plug-in state with mute and bypass off but
        // keeps the split band's gain and panorama; the other slot carries on unchanged.
        const int32_t n = newBandFirst ? g : g + 1;
        BandMutes[n]->SetOn(false);
        BandBypasses[n]->SetOn(false);
        LoadState(*BandPlugins[n], DefaultBandState);
        SelectedBand = n;
        ++BandCount;
        // The count goes up before the crossover is rebuilt, so that the new design covers the
        // added band. The band's plug-in is then given the current processing configuration.
        ReInitializeCrossover(true, true);
        CopyProcessingConfiguration(*BandPlugins[n], true);
    }
    // The latency update and the notice to the host run after the inner block has released the
    // locks.
    UpdateLatency();
    AnnounceActiveBands();
}

void ZeAudioPluginMB::DeleteBand(int32_t g)
{
    // The last remaining band cannot be deleted.
    if (BandCount < 2 || g < 0 || g >= BandCount)
        return;
    ZeStructuralEdit edit(*this, true);
    {
        BothLocks locks(*this);
        // Works from the bottom up, the opposite of InsertBand, for the same reason. Deleting band
        // 1 of four moves limit 2 to 1, then band 2 to 1 and band 3 to 2. Deleting the topmost
        // band moves nothing; lowering the count alone takes it and the limit below it out of use.
        for (int32_t j = g; j <= BandCount - 3; ++j)
            BandLimits[j]->SetValue(BandLimits[j + 1]->GetValue());
        for (int32_t i = g; i <= BandCount - 2; ++i)
            MoveBand(i + 1, i);
        --BandCount;
        ReInitializeCrossover(true, true);
    }
    UpdateLatency();
    AnnounceActiveBands();
}

// [SECTION] latency ---------------------------------------------------------------------------------------------

void ZeAudioPluginMB::PrepareLatencyLines()
{
    // Cleared first, because InitMultiBandLatencyCompensation at the end may set it again if the
    // lines still do not fit.
    m_latencyLinesShort.store(false);
    if (!LatencyCompensation)
        return;
    // Every band plug-in's latency, in use or not, bounds what a block may ask of a line: the
    // largest band delay is the slowest band's latency, a dry delay its band's own. A bypass, a
    // band count change or a smaller latency then needs no new storage on the audio thread.
    int32_t room = 1;
    const int32_t plugins = std::min(MaxBands, static_cast<int32_t>(BandPlugins.size()));
    for (int32_t i = 0; i < plugins; ++i)
        room = std::max(room, BandPlugins[i]->GetLatency());
    // Each band needs one line per channel and input bus: two channels and two buses make four.
    const size_t lines = static_cast<size_t>(GetActiveChannelCount() * std::max(GetInputBusCount(), 1));
    auto shape = [lines, room](ZeDelayLineSets& list, int32_t count)
    {
        // Existing lines keep their content; missing ones start empty. No set in use: the sets go,
        // their block stays for the next shape.
        if (count <= 0)
        {
            list.Clear(false, false);
            return;
        }
        list.Resize(static_cast<size_t>(count));
        for (auto& band : list)
        {
            band.resize(std::min(band.size(), lines));
            while (band.size() < lines)
                band.push_back(std::make_unique<ZeSampleDelay>());
            for (auto& line : band)
                line->Reserve(room);
        }
    };
    shape(BandDelayLines, MaxBands);
    shape(DryDelayLines, HasDryWet ? MaxBands : 0);
    // Recorded so that InitMultiBandLatencyCompensation can tell whether a requested delay or line
    // count fits without allocating.
    m_latencyLineRoom = room;
    m_latencyLineCount = static_cast<int32_t>(lines);
    InitMultiBandLatencyCompensation();
}

void ZeAudioPluginMB::GrowBandGains(int32_t n, bool truncate)
{
    n = std::max(n, 0);
    if (truncate && static_cast<int32_t>(BandGains.size()) > n)
        BandGains.resize(static_cast<size_t>(n));
    // Entries are held by pointer, so growing the list leaves the existing parameter objects at
    // their addresses, where the host list and change handlers may refer to them. Without truncate
    // a longer list stays as it is.
    while (static_cast<int32_t>(BandGains.size()) < n)
        BandGains.push_back(std::make_unique<ZeDecibelParameter>());
}

void ZeAudioPluginMB::GrowBandSwitches(std::vector<std::unique_ptr<ZeSwitchParameter>>& list, int32_t n, bool truncate)
{
    n = std::max(n, 0);
    if (truncate && static_cast<int32_t>(list.size()) > n)
        list.resize(static_cast<size_t>(n));
    while (static_cast<int32_t>(list.size()) < n)
        list.push_back(std::make_unique<ZeSwitchParameter>());
}

void ZeAudioPluginMB::InitializeBandParameter(ZeValueParameter& parameter, const ZeString& name,
                                              const ZeString& shortName, const ZeString& help)
{
    // Fixed bands pass no owner, which keeps their parameters from the host, yet the parameters
    // are still set up and usable inside the plug-in.
    ZeAudioPlugin* const owner = FixedBands ? nullptr : this;
    // Both forms name the parameter and put value and processing value at the default.
    if (auto* on = dynamic_cast<ZeSwitchParameter*>(&parameter))
    {
        on->SetupSwitch(owner, name, shortName, help, on->GetNormalisedDefault() >= 0.5);
        on->ClearChanged();
    }
    else
        parameter.Setup_Double(owner, name, shortName, help);
}

void ZeAudioPluginMB::InitMultiBandLatencyCompensation()
{
    if (!LatencyCompensation)
        return;
    const int32_t bands = std::min(BandCount, MaxBands);
    if (bands < 1)
        return;
    int32_t latency[kMaxBands] = {};
    // A bypassed band adds no delay, so it counts as 0. With latencies of 100, 300 and 0, the band
    // lines delay by 200, 0 and 300, so that all bands line up at 300, while the dry lines delay
    // by 100, 300 and 0, each matching its own band.
    for (int32_t i = 0; i < bands; ++i)
        latency[i] = BandBypasses[i]->IsOn() ? 0 : BandPlugins[i]->GetLatency();
    const int32_t most = *std::max_element(latency, latency + bands);
    const int32_t least = *std::min_element(latency, latency + bands);
    // One band needs no band lines; it and more bands need dry lines while any band is late.
    const int32_t bandLists = bands > 1 && most != least ? bands : 0;
    const int32_t dryLists = HasDryWet && (bands > 1 ? most != 0 || least != 0 : latency[0] != 0) ? bands : 0;
    const int32_t lines = GetActiveChannelCount() * std::max(GetInputBusCount(), 1);
    // The lines were made on the control thread; one that would have to grow waits, keeping its
    // delay, until the next set-up or periodic update makes room.
    if ((bandLists > 0 || dryLists > 0) &&
        (most > m_latencyLineRoom || lines > m_latencyLineCount ||
         static_cast<int32_t>(BandDelayLines.size()) < bands || static_cast<int32_t>(DryDelayLines.size()) < dryLists))
    {
        m_latencyLinesShort.store(true);
        return;
    }
    // A list taken out of use counts as released: when it comes back it starts empty.
    auto bringIntoUse = [lines](ZeDelayLineSets& list, int32_t from, int32_t to)
    {
        // Only the lists that were not in use before are emptied: going from two to four clears
        // the third and fourth. Going down clears nothing, because the loop does not run.
        for (int32_t i = from; i < to; ++i)
            for (int32_t k = 0; k < lines; ++k)
                list[static_cast<size_t>(i)][static_cast<size_t>(k)]->Clear();
    };
    bringIntoUse(BandDelayLines, m_bandLinesInUse, bandLists);
    bringIntoUse(DryDelayLines, m_dryLinesInUse, dryLists);
    m_bandLinesInUse = bandLists;
    m_dryLinesInUse = dryLists;
    for (int32_t i = 0; i < bands; ++i)
        for (int32_t k = 0; k < lines; ++k)
        {
            if (i < bandLists)
            {
                ZeSampleDelay& line = *BandDelayLines[static_cast<size_t>(i)][static_cast<size_t>(k)];
                // A line whose delay is already right is left alone, so its audio runs on
                // undisturbed when another band changes.
                if (line.GetRequestedDelay() != most - latency[i])
                    line.SetDelayInPlace(most - latency[i]);
            }
            if (i < dryLists)
            {
                ZeSampleDelay& line = *DryDelayLines[static_cast<size_t>(i)][static_cast<size_t>(k)];
                if (line.GetRequestedDelay() != latency[i])
                    line.SetDelayInPlace(latency[i]);
            }
        }
}

void ZeAudioPluginMB::ClearDelayLines()
{
    // Empties every allocated line, including sets that are not in use at the moment, so none of
    // them can bring back old audio later.
    for (auto* list : {&BandDelayLines, &DryDelayLines})
        for (auto& band : *list)
            for (auto& line : band)
                line->Clear();
}
