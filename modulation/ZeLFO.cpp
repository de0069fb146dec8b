// ZeLFO: construction, the parameter set-up, and the block computation of the five
// kinds with the application to the targets.
//
// [SECTION] helpers
// [SECTION] the meters' feed
// [SECTION] construction and parameters
// [SECTION] resets
// [SECTION] preparation and detectors
// [SECTION] the block
// [SECTION] notes, target edits and switching
#include "modulation/ZeLFO.h"

#include "core/module/ZeFrameworkGlobals.h"
#include "core/settings/ZeGlobalDefaults.h"
#include "core/threads/ZeLock.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZeModulatorBank.h"
#include "modulation/ZeModulatorDetectors.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "presets/ZePresetManager.h"
#include "presets/ZePresetObject.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

const char* const ZeLFO::kPitchModeNames[3] = {"Robust", "Spectrum", "Loudest frequency"};

// [SECTION] helpers

namespace
{
ZeString Text(const char* text)
{
    return ZeString::FromUTF8(text);
}

// A host group and a name under it: "group - name".
ZeString Join(ZeString group, const char* name)
{
    group.Append(Text(" - "));
    group.Append(Text(name));
    return group;
}

// A knob captioned by its name: a set-up clears what an earlier one chose for the control.
void KnobLook(ZeDoubleParameter& p)
{
    p.SetControlKind(0);
    p.SetControlFlags(static_cast<uint8_t>(p.GetControlFlags() & ~0x04));
    p.SetCaption(ZeString());
}

// The display name is the only name ("~" as short name).
void Range(ZeDoubleParameter& p, const char* name, double minimum, double maximum, double value, const char* help = "")
{
    p.SetupRange(nullptr, Text(name), ZeString("~"), Text(help), minimum, maximum, value);
    KnobLook(p);
}

// A band-pass frequency: the range is the frequency parameter's own (20 Hz to 20 kHz).
void BandFrequency(ZeFrequencyParameter& p, const char* name, double value, const char* help)
{
    p.SetupDefault_Frequency(nullptr, Text(name), ZeString("~"), Text(help), value);
    KnobLook(p);
}

// A parameter whose help is a framework text ("D_..." keys).
void RangeKey(ZeDoubleParameter& p, const char* name, double minimum, double maximum, double value, const char* key)
{
    p.SetupRange(nullptr, Text(name), ZeString("~"), ZeFrameworkGlobals::Get().GetText(Text(key)), minimum, maximum,
                 value);
    KnobLook(p);
}

// Shown as a value button with a label of its own beside it (the given short label, else the name).
void ValueButton(ZeDoubleParameter& p, const char* label = nullptr)
{
    p.SetControlKind(0x01);
    p.SetControlFlags(static_cast<uint8_t>(p.GetControlFlags() | 0x04));
    if (label != nullptr)
        p.SetCaption(Text(label));
}

// The short label of a knob's caption.
void Label(ZeDoubleParameter& p, const char* label)
{
    p.SetCaption(Text(label));
}

// Where the control's arc starts (0 at the minimum, 1 at the maximum).
void Origin(ZeDoubleParameter& p, double position)
{
    p.SetReferencePosition(position);
}

void Origin(ZeValueParameter_Int& p, double position)
{
    if (auto* binding = dynamic_cast<ZeValueBindingInt*>(p.GetBinding()))
        binding->SetCenterPosition(position);
}

void Switch(ZeSwitchParameter& p, const char* name, int32_t option, const char* help = "")
{
    p.Setup_Switch(nullptr, Text(name), ZeString("~"), Text(help), false, option, 0);
}

// The hash of a step key: 16 bits of a multiplicative mix, in 0..1.
double Hash(uint64_t k) noexcept
{
    const uint64_t s = k * 0x7F902C850237D73Dull;
    return static_cast<double>((s ^ (s >> 19) ^ (s >> 37)) & 0xFFFFu) / 65535.0;
}

double DecibelsToGain(double dB) noexcept
{
    return std::exp(0.11512925464970228 * dB);
}

// Runs work under the lock when no other thread holds it (a missing lock counts as free); false,
// with nothing done, when another thread holds it. The block never waits.
template <typename Work> bool UnderTriedLock(ZeLock* lock, Work&& work)
{
    if (lock != nullptr && !lock->Lock(false, 1, false))
        return false;
    work();
    if (lock != nullptr)
        lock->Unlock(1);
    return true;
}
} // namespace

// [SECTION] the meters' feed

ZeLFOMeterFeed::ZeLFOMeterFeed() = default;

ZeLFOMeterFeed::~ZeLFOMeterFeed() = default;

void ZeLFOMeterFeed::Feed(ZeLock& lock, double level, double value, float* const* inputs, int32_t n,
                          int32_t channels) noexcept
{
    if (n <= 0 || !lock.Lock(false, 1, false))
        return;
    // The display is attached and taken away under the lock: only here is it safe to look at.
    if (m_display != nullptr)
        m_display->Feed(level, value, inputs, n, channels);
    lock.Unlock(1);
}

void ZeLFOMeterFeed::Store(ZeStoreContext& context)
{
    if (m_display != nullptr)
    {
        m_display->Store(context);
        return;
    }
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        if (!m_kept)
            return;
        // The kept settings under the element's own name.
        const ZeString name = element.GetName();
        element.Assign(*m_kept);
        element.SetName(name);
        return;
    }
    auto kept = std::make_unique<ZeXMLElement>(ZeString("Meters"));
    kept->Assign(element);
    m_kept = std::move(kept);
}

void ZeLFOMeterFeed::ResetDisplay()
{
    if (m_display != nullptr)
        m_display->ResetDisplay();
}

void ZeLFOMeterFeed::Prepare(double sampleRate)
{
    if (m_display != nullptr)
        m_display->Prepare(sampleRate);
}

void ZeLFOMeterFeed::KeepSettings(std::unique_ptr<ZeXMLElement> settings) noexcept
{
    m_kept = std::move(settings);
}

// [SECTION] construction and parameters

ZeLFO::ZeLFO(ZeAudioPlugin* owner, int32_t index)
    : m_owner(owner)
    , m_index(index)
{
    for (std::unique_ptr<float[]>& table : m_tables)
        table = std::make_unique<float[]>(kTableLength + 2);
    m_publishedRenders = m_generator.GetRenderCount();
    std::copy(m_generator.GetTable(), m_generator.GetTable() + kTableLength + 2, m_tables[0].get());
    m_blockTable = m_tables[0].get();
    Sync.Options = ZeHostSync::kPhase | ZeHostSync::kCount;
    Sync.Setup(nullptr);
    Sync.UpdateFactor();
    // The envelope generator works on the plug-in's change lock (the plug-in lock, then the process
    // lock) from the start, so that the parts its first build makes (the tremolo's shape) share it,
    // and a block meeting a GUI-side rebuild skips at its try of the plug-in lock.
    ZeADSR& adsr = m_envelope.adsr;
    if (owner != nullptr)
        adsr.lock = &owner->GetChangeLock();
    // Blocks write the shape generator's settings (the host's values for its parameters) under the
    // plug-in lock: every render of them takes the change lock, whoever asks for it (an editor's
    // picture of the waveform as much as UpdateShape), so that none reads them while a block writes.
    if (owner != nullptr)
        m_generator.lock = &owner->GetChangeLock();
    adsr.sampleRate = owner != nullptr && owner->GetSampleRate() >= 1.0 ? owner->GetSampleRate() : 48000.0;
    adsr.PrepareVoice(m_envelope.run);
    SetupParameters();
    CreateLinkParameters();
    Enabled.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnEnabledChanged(); });
    // While the modulator writes its output into "Automated value" the host records it, on the GUI
    // side, from the change the block announced.
    AutomatedValue.OnChange.AddHandler(this,
                                       [this](ZeParameterEventArgs&)
                                       {
                                           ZeAudioPluginInterface* host =
                                               m_owner != nullptr ? m_owner->GetHostInterface() : nullptr;
                                           const int32_t index = AutomatedValue.GetHostIndex();
                                           if (AutomationW && host != nullptr && index >= 0)
                                               host->SendAutomation(index, AutomatedValue.GetNormalisedValue());
                                       });
}

ZeLFO::~ZeLFO() = default;

void ZeLFO::SetupAfterCreation()
{
    m_shape.OrderValue = std::max(5, m_hostOrderBase);
    m_shape.Attach(m_owner, &m_generator, Join(GetHostGroup(), "Shape"));
    // The envelope's parameters follow the layout the plug-in keeps for its hosts: the tremolo
    // members came with 91900, the reserved placeholders went with 120000.
    // The placeholders keep the host numbering of older layouts, which only the automation
    // compatibility mode keeps: outside it the layout is pinned below 120000 for every plug-in.
    const int32_t layout = m_owner != nullptr ? m_owner->GetParameterLayoutVersion() : 120000;
    const bool compatibility = m_owner != nullptr && m_owner->GetAutomationCompatibilityV10();
    ZeEnvelopeParameterBlock& block = m_envelope.block;
    block.flags =
        static_cast<uint8_t>((layout >= 91900 ? ZeEnvelopeParameterBlock::kTremoloMembers : 0) |
                             (compatibility && layout < 120000 ? ZeEnvelopeParameterBlock::kReservedPlaceholders : 0));
    // The block reaches the host list with the modulator's own parameters, not through the
    // plug-in's parameter blocks.
    block.Setup(m_owner, Join(GetHostGroup(), "Envelope"), false, nullptr);
}

void ZeLFO::UpdateShape()
{
    if (m_generator.IsChanged())
    {
        // A shape parameter moved by the host or a link wrote the edited settings: they become the
        // working ones and the table is rendered, as an edit in the generator's editor does. Blocks
        // write those settings (the host's values for the shape parameters) only while they hold the
        // plug-in lock, so the copy and the render that reads them take it too: a block that meets
        // them skips at its refused try and keeps its values for the next block.
        std::optional<ZeAudioPluginBase::ChangeLocks> locks;
        if (m_owner != nullptr)
            locks.emplace(*m_owner);
        m_generator.ApplySettings();
        m_generator.UpdateIfChanged();
    }
    // Editors and loading render the generator's table too: whatever rendered it, the blocks get it here.
    PublishTable();
}

void ZeLFO::PublishTable()
{
    // Every write of the generator's table counts a render (its own members are its only writers),
    // so an idle tick that finds the count it saw last skips the compare of the whole table. The
    // count is read before the table: a render that ends during the copy below counts again.
    const uint32_t renders = m_generator.GetRenderCount();
    if (renders == m_publishedRenders)
        return;
    m_publishedRenders = renders;
    const float* rendered = m_generator.GetTable();
    const size_t count = kTableLength + 2;
    if (std::equal(rendered, rendered + count, m_blockTable))
        return;
    // The table the blocks do not read is filled without a lock: a block reads only the one handed
    // over before it started, and the swap waits for the block in progress. The plug-in lock comes
    // first, as in every set-up, so that a block that meets the swap skips on its refused try of that
    // lock instead of waiting for the processing lock.
    float* aside = m_tables[m_blockTable == m_tables[0].get() ? 1 : 0].get();
    std::copy(rendered, rendered + count, aside);
    ZeLockGuard plugin(m_owner != nullptr ? &m_owner->GetPluginLock() : nullptr, true, 1);
    ZeLockGuard process(m_owner != nullptr ? &m_owner->GetProcessLock() : nullptr, true, 1);
    m_blockTable = aside;
}

ZeString ZeLFO::GetHostGroup() const
{
    ZeString group = Text("Modulators - Mod ");
    group.Append(ZeString::FromInteger(m_index + 1));
    return group;
}

void ZeLFO::RegisterHostParameters()
{
    ZeAudioPlugin* plugin = m_owner;
    if (plugin == nullptr)
        return;
    int32_t base = m_hostOrderBase;
    if (plugin->GetLegacyModulatorOrderBase() > 0 && plugin->GetLegacyModulatorCount() >= 0 &&
        m_index >= plugin->GetLegacyModulatorCount())
        base = std::max(base, plugin->GetLegacyModulatorOrderBase());
    const ZeString group = GetHostGroup();
    const auto kindGroup = [&group](const char* kind) { return Join(group, kind); };
    // Every value is raised to the base; a parameter whose order value is already higher keeps it.
    const auto add = [plugin, base](ZeParameter& parameter, const ZeString& under, int32_t minimum)
    { plugin->RegisterParameter(&parameter, under, std::max(minimum, base), -1, true); };
    const bool audio = HasAudioInput();

    add(Enabled, group, base);
    if (LinkParameterBlock* links = GetLinkParameters())
        for (int32_t set = 0; set < kLinkParameterSets; ++set)
            for (int32_t j = 0; j < 3; ++j)
                add((*links)[static_cast<size_t>(set)].parameters[j], group, set > 0 ? 71 : j == 1 ? 3 : base);
    add(Frequency, group, base);
    add(Sync.Header, group, 110000);
    add(Sync.Length, group, 75);
    add(Sync.Type, group, 75);
    add(Sync.Phase, group, 75);
    // Automatable whatever the layout, at exactly its order value.
    plugin->RegisterParameter(&Sync.Count, group, 100200, 1, false);
    add(MIDIResetParameter, group, 120000);
    m_shape.RegisterParameters(plugin);
    if (audio)
        add(SideChain, group,
            plugin->GetParameterLayoutVersion() >= 712 && plugin->GetAutomationCompatibilityV10() ? 800 : 61);
    if (plugin->HasAutomatableModulatorOutput())
        add(AutomatedValue, group, 76);

    if (audio)
    {
        const ZeString follower = kindGroup("Follower");
        Follower& f = m_follower;
        add(f.LFOModulation, follower, 10);
        add(f.Attack, follower, 5);
        add(f.Release, follower, 5);
        add(f.Hold, follower, 62);
        add(f.RMSLength, follower, 62);
        add(f.Delay, follower, 100300);
        add(f.Phase, follower, 5);
        add(f.IntervalSize, follower, 5);
        add(f.Threshold, follower, 5);
        add(f.LevelMin, follower, 9);
        add(f.LevelMax, follower, 9);
        add(f.BandpassMin, follower, 6);
        add(f.BandpassMax, follower, 6);
        add(f.BandpassQ, follower, 6);
        add(PitchModulation, group, 90000);
        add(TransientModulation, group, 90000);
    }

    const ZeString envelope = kindGroup("Envelope");
    Envelope& e = m_envelope;
    add(e.LFOModulation, envelope, 10);
    add(e.Trigger, envelope, 140000);
    if (audio)
    {
        add(e.ThresholdOn, envelope, 5);
        add(e.ThresholdOff, envelope, 5);
        add(e.DetectorAttack, envelope, 90000);
        add(e.DetectorRelease, envelope, 90000);
        add(e.DetectorHold, envelope, 90000);
        add(e.RMSLength, envelope, 5);
        add(e.BandpassMin, envelope, 90000);
        add(e.BandpassMax, envelope, 90000);
        add(e.BandpassQ, envelope, 90000);
    }
    add(e.Phase, envelope, 5);
    add(e.IntervalSize, envelope, 5);
    // Before the tremolo members' layout the envelope's parameters start at 5.
    const bool tremolo = (e.block.flags & ZeEnvelopeParameterBlock::kTremoloMembers) != 0;
    e.block.RegisterParameters(plugin, envelope, tremolo ? base : std::max(5, base));

    const ZeString randomizer = kindGroup("Randomizer");
    for (ZeDoubleParameter* parameter :
         {&m_random.LFOModulation, &m_random.Speed, &m_random.Smoothness, &m_random.Phase, &m_random.IntervalSize})
        add(*parameter, randomizer, 10);

    if (audio)
    {
        const ZeString pitch = kindGroup("Pitch");
        ZePitchDetectorParameters& p = m_pitch;
        for (ZeParameter* parameter :
             {static_cast<ZeParameter*>(&p.LFOModulation), static_cast<ZeParameter*>(&p.ShiftOctaves),
              static_cast<ZeParameter*>(&p.ShiftSemitones), static_cast<ZeParameter*>(&p.ShiftCents),
              static_cast<ZeParameter*>(&p.MinFrequency), static_cast<ZeParameter*>(&p.MaxFrequency)})
            add(*parameter, pitch, 50);
        add(p.MinRecognized, pitch, 54);
        add(p.MaxRecognized, pitch, 54);
        plugin->RegisterParameter(&p.DetectionMode, pitch, 160500, -1, true);
        add(p.Stabilization, pitch, 55);
        add(p.Speed, pitch, 74);
        add(p.Threshold, pitch, 51);
        add(p.Accuracy, pitch, 51);
        add(p.FFTSize, pitch, 150000);
        add(p.AutoTuneSpeed, pitch, 50);
        add(p.AutoTuneDepth, pitch, 50);
    }
}

bool ZeLFO::HasAudioInput() const noexcept
{
    return m_owner != nullptr && m_owner->GetInputBusCount() > 0;
}

void ZeLFO::SetupParameters()
{
    m_links.clear();
    Switch(Enabled, "Enabled", 0);
    m_enabledPrevious = false;
    RestoreWhenDisabled = false;
    PhaseSyncGroup = 0;
    Range(Frequency, "Frequency", 0.001, 100.0, 1.0, "<name>Frequency</name> defines the modulation speed.");
    m_phase = 1.0;
    m_followerLevel = 0.0;
    m_envelopeLevel = 0.0;
    m_learning = false;
    Switch(SideChain, "Side-chain", 1,
           "<name>Side-chain input</name> makes the modulator analyze the side-chain input instead of the regular "
           "input.");
    FeedbackChannel = 0;
    AutomationR = false;
    AutomationW = false;
    Range(AutomatedValue, "Automated value", 0.0, 1.0, 0.5);
    Switch(MIDIResetParameter, "MIDI reset parameter", 0);
    m_midiResetPrevious = false;
    ArpReset = false;
    Mode = 0;
    TransientMode = 0;
    Range(PitchModulation, "Pitch modulation", 0.0, 1.0, 0.0,
          "<name>Pitch modulation</name> lets you employ the pitch detector (configurable from the <reference>Pitch "
          "tab</reference>) in the detector. The higher it is, the more the detected pitch takes the place of the "
          "level, so that higher notes give higher values.");
    Range(TransientModulation, "Transient modulation", 0.0, 1.0, 0.0,
          "<name>Transient modulation</name> lets you detect transients and blend that detection with the control "
          "signal. The higher it is, the more each transient raises the value; the transient mode sets how they are "
          "detected.");
    ValueButton(PitchModulation);
    ValueButton(TransientModulation);
    if (HasAudioInput())
    {
        // A detector made earlier goes back to its defaults with the rest, so a reset modulator
        // does not keep the advanced settings and shapes it had (the audio thread reads them too).
        if (m_detectors != nullptr)
        {
            ZeLockGuard guard(m_lock, true, 1);
            m_detectors->ResetLevelDefaults();
        }
        ResetFollower();
        m_follower.FollowerMode = 2;
        m_follower.Project = false;
    }
    ResetEnvelope(HasAudioInput());
    ResetEnvelopeGenerator();
    m_envelope.Project = false;
    m_envelope.AudioTrigger = HasAudioInput() ? 1 : 0;
    ResetRandom();
    m_random.Project = false;
    ResetPitch();
    m_editingSuspended = false;
}

// [SECTION] resets

namespace
{
constexpr const char* kPhaseHelp =
    "<name>Phase</name> defines the offset from zero of the signal curve. By default it is 75%, because the default "
    "LFO shape is a sine, which has its minimum at 75% of its period: a modulator value of 0% then gives the lowest "
    "point of the shape and rising values climb along it.";
constexpr const char* kIntervalHelp =
    "<name>Interval</name> defines the size of the interval from the oscillator shape in addition to "
    "<control>Phase</control>. 50% takes half a period of the shape, so with the default sine and phase the values "
    "go from the minimum to the maximum of the shape; larger intervals go further along the shape.";
constexpr const char* kBandpassQHelp = "<name>Q</name> defines the bandwidth for the high-pass and low-pass filters.";
} // namespace

void ZeLFO::ResetFollower()
{
    Follower& f = m_follower;
    Range(f.LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
          "<name>LFO modulation</name> defines the amount of LFO modulation to be applied in addition to the "
          "follower. 0% means that only the follower drives the output, 100% that the LFO fully modulates it. The LFO "
          "parameters are set in the normal mode.");
    f.Maximize = false;
    Range(f.LevelMin, "Level min", -120.0, 0.0, -50.0,
          "<name>Level min</name> defines the minimum input level that is transformed into a modulator value of 0%. "
          "For example with level min at -50dB and level max at 0dB, an input at -50dB or below gives 0%, an input at "
          "-25dB gives 50% and an input at 0dB gives 100%.");
    Origin(f.LevelMax, 1.0);
    Range(f.LevelMax, "Level max", -120.0, 0.0, 0.0,
          "<name>Level max</name> defines the maximum input level that is transformed into a modulator value of "
          "100%. For example with level min at -50dB and level max at 0dB, an input at -50dB or below gives 0%, an "
          "input at -25dB gives 50% and an input at 0dB gives 100%.");
    RangeKey(f.Attack, "Attack", 0.0, 1.0, 0.01, "D_Attack");
    RangeKey(f.Release, "Release", 0.0, 10.0, 0.1, "D_Release");
    f.ReleaseTimeMode = 0;
    RangeKey(f.Hold, "Hold", 0.0, 10.0, 0.0, "D_PeakHold");
    RangeKey(f.RMSLength, "RMS length", 0.0, 1.0, 0.01, "D_RMSLength");
    ValueButton(f.RMSLength);
    Range(f.Delay, "Delay", 0.0, 10.0, 0.0,
          "<name>Delay</name> defines how much the follower output should be delayed. It is a powerful way to keep "
          "attacks intact for example.");
    ValueButton(f.Delay);
    Range(f.Phase, "Phase", 0.0, 1.0, 0.75, kPhaseHelp);
    Range(f.IntervalSize, "Interval size", 0.0, 2.0, 0.5, kIntervalHelp);
    ValueButton(f.Phase);
    ValueButton(f.IntervalSize);
    Range(f.Threshold, "Threshold", 0.0, 1.0, 0.025,
          "<name>Maximize</name> enables threshold-based maximization. Each input sample below the threshold is "
          "treated as 0 and each sample above it as 1, so the follower reacts to whether the signal is present rather "
          "than to its level.");
    BandFrequency(
        f.BandpassMin, "Bandpass min", 20.0,
        "<name>Minimum</name> defines the high-pass filter cut-off frequency. The band-pass is disabled if both the "
        "minimum and maximum frequencies are set to their limits, thus from 20Hz to 20kHz.");
    BandFrequency(
        f.BandpassMax, "Bandpass max", 20000.0,
        "<name>Maximum</name> defines the low-pass filter cut-off frequency. The band-pass is disabled if both the "
        "minimum and maximum frequencies are set to their limits, thus from 20Hz to 20kHz.");
    Range(f.BandpassQ, "Bandpass Q", 0.05, 10.0, 0.7071067811865476, kBandpassQHelp);
    ValueButton(f.BandpassMin, "Min");
    ValueButton(f.BandpassMax, "Max");
    Origin(f.BandpassMax, 1.0);
    ValueButton(f.BandpassQ, "Q");
    f.Project = true;
    f.FollowerMode = 0;
}

void ZeLFO::ResetEnvelope(bool audioRows)
{
    Envelope& e = m_envelope;
    Range(e.LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
          "<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the envelope. 0% "
          "means that only the envelope drives the output, 100% that the LFO fully modulates it.");
    ValueButton(e.LFOModulation);
    e.ActionOn = 0;
    e.ActionOff = 4;
    Switch(e.Trigger, "Trigger", 0,
           "<name>Trigger</name> button servers for manual triggering. It can be associated to other modulators as "
           "well for example, so it enables you to trigger the envelope pretty much any way.");
    if (audioRows)
    {
        Range(e.ThresholdOn, "Threshold on", -80.0, 0.0, -40.0,
              "<name>Threshold On</name> defines the note-on level. When the input level rises above it, the "
              "envelope receives a note-on event.");
        Range(e.ThresholdOff, "Threshold off", -80.0, 0.0, -60.0,
              "<name>Threshold Off</name> defines the note off level. When the input level falls below it, the "
              "envelope receives a note-off event. Keep it below the note-on level to avoid rapid retriggering.");
        RangeKey(e.DetectorAttack, "Detector Attack", 0.0, 1.0, 0.01, "D_Attack");
        RangeKey(e.DetectorRelease, "Detector Release", 0.0, 10.0, 0.01, "D_Release");
        RangeKey(e.DetectorHold, "Detector Hold", 0.0, 10.0, 0.02, "D_PeakHold");
        Range(e.RMSLength, "RMS length", 0.0, 1.0, 0.02,
              "<name>RMS length</name> defines the window length used for smoothing the input. Longer windows give "
              "a steadier level but react later.");
        BandFrequency(
            e.BandpassMin, "Bandpass min", 20.0,
            "<name>Minimum</name> defines the high-pass filter cut-off frequency. The bandpass is disabled if both "
            "frequencies are set to their limits, thus from 20Hz to 20kHz.");
        BandFrequency(
            e.BandpassMax, "Bandpass max", 20000.0,
            "<name>Maximum</name> defines the low-pass filter cut-off frequency.The bandpass is disabled if both "
            "frequencies are set to their limits, thus from 20Hz to 20kHz");
        Range(e.BandpassQ, "Bandpass Q", 0.05, 10.0, 0.7071067811865476, kBandpassQHelp);
        Label(e.DetectorAttack, "Attack");
        Label(e.DetectorRelease, "Release");
        ValueButton(e.BandpassMin, "Min");
        ValueButton(e.BandpassMax, "Max");
        Origin(e.BandpassMax, 1.0);
        ValueButton(e.BandpassQ, "Q");
    }
    Range(e.Phase, "Phase", 0.0, 1.0, 0.75, kPhaseHelp);
    Range(e.IntervalSize, "Interval size", 0.0, 2.0, 0.5, kIntervalHelp);
    ValueButton(e.Phase);
    ValueButton(e.IntervalSize);
    e.ReleaseTimeMode = 0;
    e.AudioTrigger = 1;
    e.Project = true;
}

void ZeLFO::ResetEnvelopeGenerator()
{
    ZeADSR& adsr = m_envelope.adsr;
    std::optional<ZeLockGuard> guard;
    if (adsr.lock != nullptr)
        guard.emplace(*adsr.lock, true, 1);
    // A modulator's envelope attacks in 20 ms to full level, holds it while triggered and
    // releases in 200 ms; a stop waits for the attack to finish (not percussive).
    adsr.settings = ZeADSRSettings{};
    adsr.settings.Attack = 0.02;
    adsr.settings.Release = 0.2;
    adsr.settings.Sustain = 1.0;
    adsr.immediateRelease = false;
    adsr.customShape = false;
    adsr.ResetCustomEnvelopes();
    adsr.tremoloInDecayStage = false;
    adsr.tremoloInReleaseStage = false;
    adsr.tremoloRandomPhase = false;
    adsr.tremoloBySustain = false;
    adsr.tremoloSync = 0;
    adsr.adsrTempoSync = 0;
    adsr.effective = adsr.settings;
    adsr.dirty = false;
    StopEnvelopeRun();
    adsr.Update();
}

void ZeLFO::StopEnvelopeRun() noexcept
{
    m_envelope.run.Reset();
}

void ZeLFO::ResetRandom()
{
    Random& r = m_random;
    Range(r.LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
          "<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the random "
          "generator. 0% means that only the random generator drives the output.");
    Range(r.Speed, "Speed", -10.0, 10.0, 0.0,
          "<name>Speed</name> defines the speed of the random changes proportional to the current tempo. 0% means "
          "that the speed is the same as your song's tempo.");
    Origin(r.Speed, 0.5);
    Range(r.Smoothness, "Smoothness", 0.0, 1.0, 1.0,
          "<name>Smoothness</name> defines the amount of smoothing of the randomizer curve in order to minimize "
          "abrupt edges.");
    r.Mode = 0;
    r.EachTargetDifferent = false;
    r.SyncToLFO = false;
    r.Project = true;
    Range(r.Phase, "Phase", 0.0, 1.0, 0.75, kPhaseHelp);
    Range(r.IntervalSize, "Interval size", 0.0, 2.0, 0.5, kIntervalHelp);
    ValueButton(r.Phase);
    ValueButton(r.IntervalSize);
    r.TrueRandom = false;
    r.lastStep = 0;
}

void ZeLFO::ResetPitch()
{
    ZePitchDetectorParameters& p = m_pitch;
    Range(p.LFOModulation, "LFO modulation", 0.0, 1.0, 0.0,
          "<name>LFO modulation</name> defines the amount of LFO modulation applied in addition to the pitch "
          "detector. 0% means that only the detected pitch drives the output.");
    p.ShiftOctaves.SetupRange_Int(
        nullptr, Text("Shift octaves"), ZeString("~"),
        Text("<name>Octaves</name> shifts the detected pitch by the specified number of octaves."), -10, 10, 0);
    Origin(p.ShiftOctaves, 0.5);
    p.ShiftSemitones.SetupRange_Int(
        nullptr, Text("Shift semitones"), ZeString("~"),
        Text("<name>Semitones</name> shifts the detected pitch by the specified number of semitones."), -24, 24, 0);
    Origin(p.ShiftSemitones, 0.5);
    Range(p.ShiftCents, "Shift cents", -100.0, 100.0, 0.0,
          "<name>Cents</name> shifts the detected pitch by the specified number of cents of a semitone. The actual "
          "pitch change is the sum of these 3 control values.");
    p.ShiftCents.SetFormat(ZeString("{+0.1}"));
    Range(p.MinFrequency, "Min frequency", 1.3010299956639813, 4.301029995663981, 1.3010299956639813,
          "<name>Min frequency</name> defines the frequency, which will cause the modulated parameters to have their "
          "minimum values. Lower detected pitches give the minimum as well.");
    Range(p.MaxFrequency, "Max frequency", 1.3010299956639813, 4.301029995663981, 4.301029995663981,
          "<name>Max frequency</name> defines the frequency, which will cause the modulated parameters to have their "
          "maximum values. Higher detected pitches give the maximum as well.");
    Origin(p.MaxFrequency, 1.0);
    p.MinRecognized.SetupRange(
        nullptr, Text("Min recognized frequency"), Text("Min recognized"),
        Text("<name>Min frequency</name> defines the minimum recognizable frequency. Pitches below it are ignored; "
             "narrowing the range makes the detection more reliable."),
        1.3010299956639813, 4.301029995663981, 1.6989700043360187);
    ValueButton(p.MinRecognized);
    p.MaxRecognized.SetupRange(
        nullptr, Text("Max recognized frequency"), Text("Max recognized"),
        Text("<name>Max frequency</name> defines the maximum recognizable frequency. Pitches above it are ignored; "
             "narrowing the range makes the detection more reliable."),
        1.3010299956639813, 4.301029995663981, 3.0);
    ValueButton(p.MaxRecognized);
    Origin(p.MaxRecognized, 1.0);
    // The choice's binding is made with it: once made (controls may show it) only its index
    // goes back to the default.
    if (!p.DetectionMode.GetNameText().IsEmpty())
        p.DetectionMode.SetIndex(0);
    else
        p.DetectionMode.SetupChoice(
            nullptr, Text("Pitch detection mode"), ZeString("PitchDetectionMode"),
            Text("<name>Pitch detection mode</name> controls the way the pitch is detected. <value>Robust</value>, the "
                 "default algorithm, weighs properties of the spectrum and of the time signal. For inharmonic sounds "
                 "such "
                 "as bells try <value>Spectrum</value> or <value>Loudest frequency</value>."),
            kPitchModeNames, 3, 0);
    Range(p.Stabilization, "Stabilization", 0.0, 1.0, 0.01,
          "<name>Stabilization</name> specifies how quickly can the pitch make bigger changes. Longer times keep "
          "short jumps of the detected pitch out of the output.");
    Range(p.Speed, "Speed", 0.0, 1.0, 0.75,
          "<name>Speed</name> specifies how quickly the pitch can change. Lower speeds glide between notes.");
    Range(p.Threshold, "Threshold", 0.0, 1.0, 0.1,
          "<name>Threshold</name> controls the minimum input level for the pitch to change. Below it the last "
          "detected pitch is kept.");
    Range(p.Accuracy, "Detection accuracy", 0.0, 1.0, 0.8,
          "<name>Accuracy</name> defines how quickly and accurately the detector will work at the expense of higher "
          "CPU usage.");
    for (ZeDoubleParameter* parameter : {static_cast<ZeDoubleParameter*>(&p.Stabilization),
                                         static_cast<ZeDoubleParameter*>(&p.Speed), &p.Threshold, &p.Accuracy})
        ValueButton(*parameter);
    if (!p.FFTSize.GetNameText().IsEmpty())
        p.FFTSize.SetValue(12);
    else
        p.FFTSize.SetupRange_Int(
            nullptr, Text("FFT size"), ZeString("~"),
            Text("<name>FFT size</name> defines the resolution of the pitch detector (for 44/48kHz sampling rates, "
                 "automatically converted when needed). The higher it is, the more accurate the pitch will be, but "
                 "its response will also be slower."),
            8, 14, 12);
    p.AutoTuneEnable = false;
    Range(p.AutoTuneSpeed, "Auto-tune speed", 0.0, 1.0, 0.5,
          "<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed. Higher speed makes "
          "the results immediately in tune, but can cause less natural results.");
    Range(p.AutoTuneDepth, "Auto-tune depth", 0.0, 1.0, 0.5,
          "<name>Depth</name> defines how accurate the output should be. With 100% depth the output of the detector "
          "shall be exactly in tune. With a lower depth the plugin tolerates more deviation.");
}

// [SECTION] preparation and detectors

void ZeLFO::ResetDisplays()
{
    for (ZeLFOMeterFeed& meters : m_meters)
        meters.ResetDisplay();
}

void ZeLFO::Prepare()
{
    PublishTable();
    m_phase = 1.0;
    std::fill(std::begin(m_heldNotes), std::end(m_heldNotes), 0);
    m_followerLevel = 0.0;
    m_envelopeLevel = 0.0;
    {
        // The envelope generator at the plug-in's rate, not started, rebuilt.
        ZeADSR& adsr = m_envelope.adsr;
        const double rate = m_owner->GetSampleRate();
        adsr.lock = &m_owner->GetChangeLock();
        ZeLockGuard guard(*adsr.lock, true, 1);
        adsr.sampleRate = rate >= 1.0 ? rate : 48000.0;
        StopEnvelopeRun();
        adsr.dirty = false;
        adsr.Update();
    }
    m_envelope.gate = 0;
    m_envelope.heldNotes = 0;
    m_envelope.previousTrigger = m_envelope.Trigger.IsOn();
    m_random.time = 0.0;
    const uint32_t first = ZeRandom::Next();
    for (uint32_t& value : m_random.window)
        value = first;
    m_random.noteValue = ZeRandom::Next() / 4294967296.0;
    m_pitch.LastValue = 0.0;
    if (HasAudioInput())
        for (ZeLFOMeterFeed& meters : m_meters)
            meters.Prepare(m_owner->GetSampleRate());
    ConfigureDetectors();
    // Settings that did not change keep the detectors; their pitch frames and note start over.
    if (m_detectors != nullptr)
    {
        ZeLockGuard guard(m_lock, true, 1);
        m_detectors->ClearPitch();
    }
}

void ZeLFO::ConfigureDetectors()
{
    const double rate = m_owner != nullptr ? m_owner->GetSampleRate() : 0.0;
    const bool level = Mode == static_cast<int32_t>(ZeModulatorKind::Envelope) ||
                       Mode == static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope);
    // The level kinds keep the pitch detector ready too, for their "Pitch modulation".
    const bool pitch = Mode == static_cast<int32_t>(ZeModulatorKind::Pitch) || level;
    if (!HasAudioInput() || rate < 1.0 || !(level || pitch))
        return;
    // The advanced window's settings first; the modulator's parameters give the rest.
    ZeLevelDetectorSettings levelSettings =
        m_detectors != nullptr ? m_detectors->GetAdvancedSettings() : ZeLevelDetectorSettings{};
    levelSettings.sampleRate = rate;
    // The envelope's detector rows for the triggered envelope, the follower's otherwise.
    const bool envelope = Mode == static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope);
    const Envelope& e = m_envelope;
    const Follower& f = m_follower;
    levelSettings.attack = (envelope ? e.DetectorAttack : f.Attack).GetValue();
    levelSettings.release = (envelope ? e.DetectorRelease : f.Release).GetValue();
    levelSettings.peakHold = (envelope ? e.DetectorHold : f.Hold).GetValue();
    levelSettings.rmsLength = (envelope ? e.RMSLength : f.RMSLength).GetValue();
    levelSettings.releaseTimeMode = envelope ? e.ReleaseTimeMode : f.ReleaseTimeMode;
    const ZePitchDetectorParameters& p = m_pitch;
    ZeModulatorDetectors::PitchSettings pitchSettings;
    pitchSettings.sampleRate = rate;
    pitchSettings.blockSizeAt48k = 1 << std::clamp(p.FFTSize.GetValue(), 8, 14);
    const double inaccuracy = 1.0 - p.Accuracy.GetValue();
    pitchSettings.overlap = 0.995 - 0.295 * inaccuracy * inaccuracy;
    pitchSettings.minimumLevel = p.Threshold.GetValue() * p.Threshold.GetValue();
    pitchSettings.minimumFrequency = std::pow(10.0, p.MinRecognized.GetValue());
    pitchSettings.maximumFrequency = std::pow(10.0, p.MaxRecognized.GetValue());
    pitchSettings.mode = p.DetectionMode.GetIndex();
    pitchSettings.stabilisation = p.Stabilization.GetValue();
    pitchSettings.smoothing = p.Speed.GetValue();
    // The follower and the triggered envelope each hear the band of their own settings.
    const double bandMinimum = envelope ? e.BandpassMin.GetValue() : f.BandpassMin.GetValue();
    const double bandMaximum = envelope ? e.BandpassMax.GetValue() : f.BandpassMax.GetValue();
    const double bandQ = envelope ? e.BandpassQ.GetValue() : f.BandpassQ.GetValue();
    // The follower's level comes "Delay" seconds late; the triggered envelope's at once.
    const int32_t delay = envelope ? 0 : static_cast<int32_t>(std::lround(rate * f.Delay.GetValue()));
    // Compared first without the lock (only this thread writes the settings in use), so that an
    // unchanged modulator never makes the audio thread's try fail.
    if (m_detectors != nullptr && (!level || m_detectors->IsLevelConfigured(levelSettings)) &&
        (!level || m_detectors->IsBandpassConfigured(rate, bandMinimum, bandMaximum, bandQ)) &&
        (!level || m_detectors->GetDelay() == delay) && (!pitch || m_detectors->IsPitchConfigured(pitchSettings)))
        return;
    auto made = m_detectors == nullptr ? std::make_unique<ZeModulatorDetectors>() : nullptr;
    if (made != nullptr)
        made->SetLock(&m_lock);
    ZeLockGuard guard(m_lock, true, 1);
    if (made != nullptr)
        m_detectors = std::move(made);
    if (level)
    {
        m_detectors->ConfigureLevel(levelSettings);
        m_detectors->ConfigureBandpass(rate, bandMinimum, bandMaximum, bandQ);
        m_detectors->ConfigureDelay(delay);
    }
    if (pitch)
        m_detectors->ConfigurePitch(pitchSettings);
}

ZeModulatorDetectors& ZeLFO::EnsureLevelDetector()
{
    if (m_detectors != nullptr)
        return *m_detectors;
    {
        // Made outside the lock, so that the audio thread's try never waits on an allocation.
        auto made = std::make_unique<ZeModulatorDetectors>();
        made->SetLock(&m_lock);
        ZeLockGuard guard(m_lock, true, 1);
        m_detectors = std::move(made);
    }
    ConfigureDetectors();
    return *m_detectors;
}

// [SECTION] the block

float ZeLFO::Lookup(double p) const noexcept
{
    const float* table = m_blockTable;
    const double scaled = p * kTableLength;
    const int64_t i = static_cast<int64_t>(scaled);
    const int32_t k = static_cast<int32_t>(((i % kTableLength) + kTableLength) % kTableLength);
    const float fraction = static_cast<float>(scaled - static_cast<double>(i));
    return table[k] + (table[k + 1] - table[k]) * fraction;
}

double ZeLFO::Project(double v, bool project, const ZeDoubleParameter& phase,
                      const ZeDoubleParameter& size) const noexcept
{
    if (project)
        return Lookup(v * size.GetValue() + phase.GetValue());
    return std::max(std::min(2.0 * v - 1.0, 1.0), -1.0);
}

void ZeLFO::ProcessBlock(float** inputs, int32_t n, int32_t channels)
{
    const double sampleRate = std::max(m_owner->GetSampleRate(), 1.0);
    const ZeAudioTimeInfo& time = m_owner->GetTimeInfo();
    double out = 0.0;
    double values[kMaxTargetValues];
    bool multi = false;
    if (AutomationR && !AutomationW)
    {
        out = 2.0 * AutomatedValue.GetValue() - 1.0;
    }
    else
    {
        multi = Mode == static_cast<int32_t>(ZeModulatorKind::Random) && m_random.EachTargetDifferent;
        m_increment = Frequency.GetValue() / sampleRate;
        Sync.UpdateFactor();
        const double m = Sync.GetFactor();
        ZeModulatorBank* bank = m_owner->GetModulatorBank();
        if (PhaseSyncGroup >= 1 && PhaseSyncGroup <= ZeModulatorBank::kPhaseGroups && !Sync.IsOn() && bank != nullptr)
            ZeModulatorBank::SyncModulatorPhase(bank->GetSyncTable(), PhaseSyncGroup - 1, m_phase, m_increment, n);
        if (Sync.IsOn() && time.tempo >= 0.0)
        {
            m_increment = time.tempo * m / (240.0 * sampleRate);
            const bool playing = (time.flags & ZeAudioTimeInfo::kPlaying) != 0;
            // With the MIDI reset the notes place the oscillator, not the host's position.
            if (playing && time.beatPosition >= 0.0 && !MIDIReset.enabled)
                m_phase = Sync.GetPhaseOffset() + m * time.beatPosition / 4.0;
        }
        const bool singleShot = MIDIReset.enabled && MIDIReset.singleShot;
        if (MIDIReset.enabled)
        {
            const bool reset = MIDIResetParameter.IsOn();
            if (reset && !m_midiResetPrevious)
                m_phase = MIDIReset.phase;
            m_midiResetPrevious = reset;
        }
        // A single shot runs the shape once from the reset and then holds its end.
        const double h = singleShot ? std::max(0.0, std::min(m_phase, MIDIReset.GetSingleShotEndPhase()))
                                    : m_phase - std::floor(m_phase);
        const double lfo = Lookup(h);
        m_displayPhase = h;
        if (!HasAudioInput() && (Mode == 1 || Mode == 4))
            Mode = 0;
        // With "Side-chain" the kinds that listen analyse the side-chain bus, one bus (a stride of
        // channel pointers) on in the block's input table.
        if (inputs != nullptr && SideChain.IsOn() && m_owner->GetInputBusCount() == 2 &&
            (Mode == 1 || Mode == 2 || Mode == 4))
            inputs += std::max(m_owner->GetStride(), 1);
        float* feedback[2] = {nullptr, nullptr};
        const int32_t analysed = RouteFeedbackInput(inputs, n, channels, feedback);
        switch (static_cast<ZeModulatorKind>(Mode))
        {
        case ZeModulatorKind::Envelope:
            out = ProcessFollower(inputs, analysed, channels, lfo);
            m_meters[0].Feed(m_owner->GetMeterLock(), m_followerRaw, out, inputs, analysed, channels);
            break;
        case ZeModulatorKind::MIDIEnvelope:
            out = ProcessEnvelope(inputs, n, analysed, channels, lfo);
            m_meters[1].Feed(m_owner->GetMeterLock(), m_envelopeDetected, out, inputs, analysed, channels);
            break;
        case ZeModulatorKind::Random:
        {
            const int32_t count = multi ? std::min(GetLinkCount(), kMaxTargetValues) : 1;
            ProcessRandom(n, lfo, values, std::max(count, 1));
            out = values[0];
            break;
        }
        case ZeModulatorKind::Pitch:
        {
            // The detected pitch blended with the oscillator.
            const double v = DetectPitch(inputs, analysed);
            out = v + (lfo - v) * m_pitch.LFOModulation.GetValue();
            break;
        }
        default: out = lfo; break;
        }
        m_phase += m_increment * n;
        // The output written into "Automated value" is announced (posted from the block), and the
        // announcement hands it to the host.
        if (AutomationW)
        {
            AutomatedValue.SetValue(std::clamp(0.5 * out + 0.5, 0.0, 1.0));
            AutomatedValue.PostChangeEvent();
        }
    }
    m_output = out;
    ApplyToTargets(out, values, multi);
}

void ZeLFO::ApplyToTargets(double out, const double* values, bool multi)
{
    // The audio thread only tries the lock: while the editor changes the links the targets keep
    // their values, and the next block moves them (a raised error would allocate here).
    if (!m_lock.TryLockInline())
        return;
    for (size_t i = 0; i < m_links.size(); ++i)
    {
        ZeParameterLink& link = *m_links[i];
        if (!link.m_enabled)
            continue;
        const double v = multi ? values[i % kMaxTargetValues] : out;
        const ZeParameterLink& range = i > 0 && link.m_useFirstRange ? *m_links[0] : link;
        link.ApplyTo(link.MapBipolar(v, range));
    }
    m_lock.UnlockInline();
}

double ZeLFO::ProcessFollower(float** inputs, int32_t n, int32_t channels, double lfo)
{
    Follower& f = m_follower;
    const double y = Project(m_followerLevel, f.Project, f.Phase, f.IntervalSize);
    const double out = y + (lfo - y) * f.LFOModulation.GetValue();
    if (inputs == nullptr || n <= 0 || channels <= 0)
        return out;
    double level = m_followerRaw;
    if (f.FollowerMode == 3)
    {
        // Bipolar: the middle of the block's smallest and largest sample, nothing else runs.
        double lowest = 0.0;
        double highest = 0.0;
        for (int32_t c = 0; c < channels; ++c)
            if (const float* in = inputs[c])
                for (int32_t k = 0; k < n; ++k)
                {
                    lowest = std::min(lowest, static_cast<double>(in[k]));
                    highest = std::max(highest, static_cast<double>(in[k]));
                }
        level = (lowest + highest) * 0.5;
    }
    else if (const ZeInputModulation modulation = ReadInputModulation(inputs, n);
             m_detectors != nullptr && m_lock.TryLockInline())
    {
        // The detector is set up by the GUI thread under the lock; a busy lock keeps the level.
        level = m_detectors->DetectLevel(inputs, n, channels, f.Maximize, f.Threshold.GetValue(), nullptr, &modulation);
        m_lock.UnlockInline();
    }
    m_followerRaw = level;
    const double lo = DecibelsToGain(f.LevelMin.GetValue());
    const double maxDb = std::max(f.LevelMax.GetValue(), f.LevelMin.GetValue() + 1.0);
    const double hi = DecibelsToGain(maxDb);
    switch (f.FollowerMode)
    {
    case 0: level = std::clamp((level - lo) / (hi - lo), 0.0, 1.0); break;
    case 1: level = std::sqrt(std::clamp((level - lo) / (hi - lo), 0.0, 1.0)); break;
    case 2:
    {
        const double dB = 8.685889638065037 * std::log(std::clamp(level, lo, hi));
        level = std::clamp((dB - f.LevelMin.GetValue()) / (maxDb - f.LevelMin.GetValue()), 0.0, 1.0);
        break;
    }
    default: level = std::clamp((level + lo) / (hi + lo), 0.0, 1.0); break;
    }
    m_followerLevel = level;
    return out;
}

void ZeLFO::RunAction(int32_t action)
{
    Envelope& e = m_envelope;
    ZeADSR& adsr = e.adsr;
    switch (action)
    {
    case 2: StopEnvelopeRun(); [[fallthrough]];
    case 0:
    case 1:
    case 3:
        // The edited settings become current for this start; a generator loaded since the last
        // one is rebuilt. While another thread holds the lock the start takes the settings the
        // generator had. A running envelope continues from its level.
        UnderTriedLock(adsr.lock,
                       [&adsr]
                       {
                           adsr.effective = adsr.settings;
                           if (adsr.dirty)
                           {
                               adsr.dirty = false;
                               adsr.Update();
                           }
                       });
        adsr.StartVoice(e.run, 0.0, nullptr);
        break;
    case 4:
    case 5: adsr.ReleaseVoice(e.run, 0.0, true, nullptr); break;
    default: break;
    }
}

void ZeLFO::GateEnvelope(bool on)
{
    RunAction(on ? m_envelope.ActionOn : m_envelope.ActionOff);
}

ZeInputModulation ZeLFO::ReadInputModulation(float** inputs, int32_t n)
{
    ZeInputModulation modulation;
    modulation.pitchAmount = PitchModulation.GetValue();
    if (std::fabs(modulation.pitchAmount) >= 1e-10)
        modulation.pitch = DetectPitch(inputs, n, PitchScale::Linear);
    modulation.transientAmount = TransientModulation.GetValue();
    modulation.transientMode = TransientMode;
    return modulation;
}

double ZeLFO::DetectPitch(float** inputs, int32_t n, PitchScale scale)
{
    if (m_detectors == nullptr || inputs == nullptr || inputs[0] == nullptr || n <= 0 || !m_lock.TryLockInline())
        return m_pitch.LastValue;
    const ZePitchDetectorParameters& p = m_pitch;
    double u = m_detectors->DetectFrequency(inputs[0], n);
    if (u >= 20.0 && p.AutoTuneEnable)
    {
        // Corrected as a note number (12 / ln 2 semitones per natural-log unit above A4).
        const double note = 69.0 + 17.31234049066756 * std::log(u / 440.0);
        const double corrected =
            m_detectors->CorrectNote(note, n, p.AutoTuneSpeed.GetValue(), p.AutoTuneDepth.GetValue());
        u = 440.0 * std::exp2((corrected - 69.0) / 12.0);
    }
    m_lock.UnlockInline();
    if (u < 20.0)
        return m_pitch.LastValue;
    u *= std::exp2(p.ShiftOctaves.GetValue() + p.ShiftSemitones.GetValue() / 12.0 + p.ShiftCents.GetValue() / 1200.0);
    double low = p.MinFrequency.GetValue();
    double high = p.MaxFrequency.GetValue();
    if (!(high > low + 1e-10))
    {
        low = 1.3010299956639813;
        high = 4.301029995663981;
    }
    if (scale == PitchScale::Linear)
    {
        const double bottom = std::pow(10.0, low);
        const double top = std::max(std::pow(10.0, high), bottom + 1e-5);
        m_pitch.LastValue = std::clamp((u - bottom) * 0.9999 / (top - bottom) + 0.0001, 0.0, 1.0);
    }
    else
        m_pitch.LastValue = std::clamp((std::log10(u) - low) / (high - low), 0.0, 1.0) * 2.0 - 1.0;
    return m_pitch.LastValue;
}

int32_t ZeLFO::RouteFeedbackInput(float**& inputs, int32_t n, int32_t& channels, float** feedback) noexcept
{
    const bool signalKind = Mode == 1 || Mode == 2 || Mode == 4;
    if (FeedbackChannel < 1 || !signalKind || !HasAudioInput() || !m_owner->HasFeedbackChannels())
        return n;
    // The channel is consumed whether or not it held samples; an empty one runs no detector.
    const float* taken[2] = {nullptr, nullptr};
    int32_t count = 0;
    const int32_t length = m_owner->TakeFeedbackChannel(FeedbackChannel - 1, taken, count);
    // The detectors only read their input; the pointer table is non-const for the audio inputs.
    feedback[0] = const_cast<float*>(taken[0]);
    feedback[1] = const_cast<float*>(taken[1]);
    inputs = length > 0 ? feedback : nullptr;
    channels = length > 0 ? count : 0;
    return length;
}

double ZeLFO::ProcessEnvelope(float** inputs, int32_t n, int32_t analysed, int32_t channels, double lfo)
{
    Envelope& e = m_envelope;
    // The audio trigger: the detected level opens the gate above "Threshold on" and closes it below
    // "Threshold off" (the first change of the block counts).
    if (analysed > 0 && e.AudioTrigger == 1 && HasAudioInput() && inputs != nullptr && m_detectors != nullptr)
    {
        const ZeInputModulation modulation = ReadInputModulation(inputs, analysed);
        ZeModulatorDetectors::Gate gate{DecibelsToGain(e.ThresholdOn.GetValue()),
                                        DecibelsToGain(e.ThresholdOff.GetValue()), e.gate != 0, false};
        if (m_lock.TryLockInline())
        {
            m_envelopeDetected = m_detectors->DetectLevel(inputs, analysed, channels, false, 0.0, &gate, &modulation);
            m_lock.UnlockInline();
        }
        if (gate.changed)
        {
            e.gate = gate.open ? 1 : 0;
            GateEnvelope(gate.open);
        }
    }
    else if (n > 0 && (e.AudioTrigger != 1 || !HasAudioInput()))
    {
        // Notes or the "Trigger" switch start the envelope: nothing listens to the input, so the
        // page's level meter reads silence instead of the last level the audio trigger saw.
        m_envelopeDetected = 0.0;
    }
    const bool trigger = e.Trigger.IsOn();
    if (trigger != e.previousTrigger)
        GateEnvelope(trigger);
    e.previousTrigger = trigger;
    // The generator follows the host's tempo (a loaded or tempo-synced one is rebuilt here, the
    // lock only tried), then runs on by the block's n samples.
    ZeADSR& adsr = e.adsr;
    const double tempo = m_owner->GetTimeInfo().tempo;
    UnderTriedLock(adsr.lock,
                   [&]
                   {
                       if (adsr.dirty)
                       {
                           adsr.dirty = false;
                           adsr.Update();
                       }
                       adsr.UpdateVoiceTremolo(e.run, tempo, nullptr, n);
                   });
    double level = 0.0;
    if (e.run.position > -1e10)
    {
        if (n > 0)
            adsr.NextValue(e.run, static_cast<double>(n));
        level = adsr.NextValue(e.run, 0.0);
    }
    m_envelopeLevel = std::clamp(level, 0.0, 1.0);
    const double y = Project(m_envelopeLevel, e.Project, e.Phase, e.IntervalSize);
    return y + (lfo - y) * e.LFOModulation.GetValue();
}

void ZeLFO::ProcessRandom(int32_t n, double lfo, double* values, int32_t count)
{
    Random& r = m_random;
    if (r.Mode == 2)
    {
        values[0] = r.noteValue;
        for (int32_t i = 1; i < count; ++i)
            values[i] = Hash(static_cast<uint64_t>(std::llround(values[0] * 2147483647.0)) + 256u * i);
    }
    else
    {
        double w = 0.0;
        if (r.SyncToLFO)
        {
            w = m_phase * std::exp2(1.0 + r.Speed.GetValue());
        }
        else
        {
            const ZeAudioTimeInfo& time = m_owner->GetTimeInfo();
            double t = r.time;
            if ((time.flags & ZeAudioTimeInfo::kPlaying) != 0 && time.beatPosition >= 0.0)
                t = time.beatPosition;
            else
                r.time += 2.0 * n / std::max(m_owner->GetSampleRate(), 1.0);
            w = std::max(t, 0.0) * std::exp2(r.Speed.GetValue());
        }
        const uint64_t k = static_cast<uint64_t>(std::floor(w));
        uint64_t keys[4] = {k, k + 1, k + 2, k + 3};
        if (r.TrueRandom)
        {
            if (k != r.lastStep)
            {
                r.window[0] = r.window[1];
                r.window[1] = r.window[2];
                r.window[2] = r.window[3];
                r.window[3] = ZeRandom::Next();
                r.lastStep = k;
            }
            for (int32_t j = 0; j < 4; ++j)
                keys[j] = r.window[j];
        }
        const double smoothness = r.Smoothness.GetValue();
        const double f = w - std::floor(w);
        for (int32_t i = 0; i < count; ++i)
        {
            const uint64_t offset = 256u * static_cast<uint64_t>(i);
            const double p0 = Hash(keys[0] + offset);
            const double p1 = Hash(keys[1] + offset);
            const double p2 = Hash(keys[2] + offset);
            const double p3 = Hash(keys[3] + offset);
            double value = 0.0;
            if (r.Mode == 0)
            {
                const double linear = p1 + f * (p2 - p1);
                const double cubic = p1 + 0.5 * f * (p2 - p0) + f * f * (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
                                     0.5 * f * f * f * (3.0 * (p1 - p2) - p0 + p3);
                value = std::max(linear + (cubic - linear) * smoothness, 0.0);
            }
            else
            {
                value = p0;
                if (std::fabs(smoothness - 1.0) >= 1e-10)
                {
                    const double q = std::nearbyint(100.0 * smoothness);
                    const double l = q < 2.0 ? 1.0 : q - 1.0;
                    value = std::nearbyint(l * p0) / l;
                }
            }
            values[i] = value;
        }
    }
    const double modulation = r.LFOModulation.GetValue();
    for (int32_t i = 0; i < count; ++i)
    {
        const double y = Project(values[i], r.Project, r.Phase, r.IntervalSize);
        values[i] = y + (lfo - y) * modulation;
    }
}

// [SECTION] notes, target edits and switching

void ZeLFO::ProcessNote(int32_t channel, int32_t key, bool on, double velocity)
{
    if (!Enabled.IsOn() || m_editingSuspended)
        return;
    // The MIDI reset first: it reads the notes held on the channel after this one.
    int32_t& held = m_heldNotes[channel & 15];
    held = on ? held + 1 : std::max(0, held - 1);
    ZeMIDINoteEvent event;
    event.channel = static_cast<uint8_t>(channel & 15);
    event.note = static_cast<uint8_t>(key & 127);
    event.kind = on ? ZeMIDINoteEvent::kNoteOn : ZeMIDINoteEvent::kNoteOff;
    event.value = velocity;
    event.channelCount = held;
    MIDIReset.ProcessNote(event);
    if (Mode == static_cast<int32_t>(ZeModulatorKind::Random) && m_random.Mode == 2 && on)
        m_random.noteValue = ZeRandom::Next() / 4294967296.0;
    Envelope& e = m_envelope;
    if (Mode != static_cast<int32_t>(ZeModulatorKind::MIDIEnvelope) || e.AudioTrigger != 0)
        return;
    if ((e.MIDIChannel != 0 && e.MIDIChannel != channel + 1) || key < e.MIDINoteMin || key > e.MIDINoteMax)
        return;
    if (on)
    {
        const int32_t action = e.ActionOn;
        if (action == 0 || action == 4)
        {
            if (e.heldNotes++ == 0)
                RunAction(action);
        }
        else if (action == 3)
        {
            if (++e.heldNotes > 1)
                RunAction(action);
        }
        else
        {
            e.heldNotes = 0;
            RunAction(action);
        }
        return;
    }
    const int32_t action = e.ActionOff;
    if (action == 0 || action == 4)
    {
        e.heldNotes = std::max(e.heldNotes - 1, 0);
        if (e.heldNotes == 0)
            RunAction(action);
    }
    else
    {
        e.heldNotes = 0;
        RunAction(action);
    }
}

void ZeLFO::BeginTargetEdit(int32_t parameterIndex)
{
    if (!Enabled.IsOn() || m_editingSuspended || m_learning)
        return;
    for (const std::unique_ptr<ZeParameterLink>& link : m_links)
        if (link->GetTargetIndex() == parameterIndex)
        {
            m_editingSuspended = true;
            return;
        }
}

void ZeLFO::EndTargetEdit(int32_t parameterIndex, double value)
{
    if (!m_editingSuspended)
        return;
    m_editingSuspended = false;
    for (const std::unique_ptr<ZeParameterLink>& link : m_links)
        if (link->GetTargetIndex() == parameterIndex)
        {
            link->m_value.SetValue(value);
            link->m_value.PostChangeEvent();
            return;
        }
}

void ZeLFO::OnEnabledChanged()
{
    const bool on = Enabled.IsOn();
    if (on == m_enabledPrevious)
        return;
    m_enabledPrevious = on;
    if (!RestoreWhenDisabled)
        return;
    ZeLockGuard guard(m_lock, true, 1);
    if (on)
        RememberOriginalValues();
    else
        RestoreOriginalValues();
}

void ZeLFO::RestartPosition() noexcept
{
    if (Enabled.IsOn() && !m_learning)
        m_phase = 1.0;
}
