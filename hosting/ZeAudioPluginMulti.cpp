// The multi-effect host: the module chain in processing order, the globals section and the store.
#include "hosting/ZeAudioPluginMulti.h"

#include "core/ZeException.h"
#include "hosting/ZeHosting_Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using ze::detail::Key;
// Bounds the two pointer lists that ProcessBasicPlugin keeps on the stack, one slot per channel of
// each input bus. With a stride of 2, 128 buses just fit.
constexpr int32_t kMaxPointers = 256;

// Rebuilds the target in place, element by element. The audio block reads ProcessingOrder without
// a lock of its own, so Store calls this with the change locks held.
void SetOrder(ZeAlignedArray<int32_t>& order, const ZeAlignedArray<int32_t>& from)
{
    order.Truncate(0, false);
    order.Reserve(from.Count());
    for (int32_t i = 0; i < from.Count(); ++i)
        order.Add(from[i]);
}
} // namespace

// [SECTION] modules ---------------------------------------------------------------------------------------------

ZeAudioPluginMulti::Module::Module(ZeAudioPluginMulti& host, const ZeString& caption, const ZeString& id,
                                   Factory factory)
    : SubPlugin(host, caption, caption, id, factory, true)
{
}

void ZeAudioPluginMulti::Module::SetUp(int32_t index)
{
    // Records the switch state this set-up runs with; SetModuleEnabled writes PluginEnabled before
    // it calls here.
    PreviousEnabled = PluginEnabled;
    SubPlugin::SetUp(index);
}

// Works on the module's own element, which the host picks by Id. On load the switch has to be read
// before the settings, because it decides whether they are read at all.
void ZeAudioPluginMulti::Module::Store(ZeStoreContext& context, bool storeDisabled)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        // Only the on state is written, so on load a missing attribute means off, although a new
        // module starts switched on.
        if (PluginEnabled)
            element.SetAttribute(Key<"PluginEnabled">(), ZeVariant(true));
    }
    else
    {
        ZeXMLAttribute* enabled = element.FindAttribute(Key<"PluginEnabled">());
        PluginEnabled = enabled != nullptr && enabled->GetValue().ToBool();
    }
    if (storeDisabled || PluginEnabled)
        GetPlugin().StoreSettingsFull(context);
    // Read after the settings, so that this attribute has the last word over a bypass state they
    // bring.
    if (!context.IsSaving())
        if (ZeXMLAttribute* bypass = element.FindAttribute(Key<"PluginBypass">()))
        {
            GetPlugin().GetBypassParameter().SetOn(bypass->GetValue().ToBool());
            GetPlugin().GetBypassParameter().NotifyChange(true, false, true);
        }
}

// [SECTION] the host --------------------------------------------------------------------------------------------

ZeAudioPluginMulti::ZeAudioPluginMulti()
{
    // Has to be set up before the parameters below, because those that follow it form its group.
    m_globals.Setup(
        this, ZeString("Globals"), ZeString("Globals"),
        ZeString("<name>Globals panel</name> contains global parameters such as output volume or panorama."), false);
    m_volume.SetupRange(this, ZeString("Volume"), ZeString("Volume"),
                        ZeString("<name>Volume</name> defines the input volume adjustment, which is an alternative to "
                                 "gain with a different range."),
                        0.0, 1.0, 1.0);
    m_output.SetupRange(this, ZeString("Output"), ZeString("Gain"),
                        ZeString("<name>Output gain</name> defines the output gain."), -24.0, 24.0, 0.0);
    // The automatic gain tools correct the level through this parameter; the random settings leave it.
    m_output.SetFlag(ZeParameterFlag::OutputGain, true);
    m_output.SetFlag(ZeParameterFlag::Randomizable, false);
    m_panorama.SetupRange(this, ZeString("Panorama"), ZeString("panorama"),
                          ZeString("<name>Panorama</name> defines the panorama applied to the output."), -1.0, 1.0,
                          0.0);
    m_dryWet.SetupRange(this, ZeString("Dry/Wet"), ZeString("DryWet"),
                        ZeString("<name>Dry/Wet</name> defines ratio between dry and wet signals. 100% means fully "
                                 "processed, 0% means no processing at all."),
                        0.0, 1.0, 1.0);
    m_mid.SetupSwitch(this, ZeString("Mid"), ZeString("Mid"),
                      ZeString("<name>Mid</name> button lets you audition the mid signal only, that is the mono part "
                               "of the output. You can use it to check for potential phase cancellations and to get "
                               "your ears adjusted to the actual center."),
                      false);
    m_side.SetupSwitch(this, ZeString("Side"), ZeString("Side"),
                       ZeString("<name>Side</name> button lets you audition only side signal the, that is the stereo "
                                "part of the output."),
                       false);
    m_sideStereo.SetupSwitch(this, ZeString("Side as stereo"), ZeString("SideStereo"),
                             ZeString("<name>Side as stereo</name> switch makes the <reference>Side</reference> button "
                                      "audition the side (aka stereo) signal in a stereo way as it originally is."),
                             false);
    m_storeDisabled.SetupSwitch(
        this, ZeString("Store disabled modules"), ZeString("StoreDisabled"),
        ZeString("<name>Store disabled modules</name> makes the plugins store settings even for disabled modules, "
                 "which are not really used. It may be useful when designing presets and you are not sure which "
                 "modules you will use and you don't want to loose any settings. Keeping this disabled can "
                 "significantly reduce storage and loading times."),
        false);
    m_mid.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnMidChanged(); });
    m_side.OnChange.AddHandler(this, [this](ZeParameterEventArgs&) { OnSideChanged(); });
}

ZeAudioPluginMulti::~ZeAudioPluginMulti()
{
    // The parameters are members of this class and are gone by the time the base destructor runs,
    // so they are unregistered here while they still exist.
    ClearParameters();
}

void ZeAudioPluginMulti::OnMidChanged()
{
    int32_t expected = 0;
    // Turning the other switch off notifies its own handler, which would find this switch on and
    // turn it off again. The busy flag makes that nested call return at once. Example: Side is on
    // and the user turns Mid on; Side goes off, OnSideChanged returns here, and Mid stays on.
    if (!m_midSideBusy.compare_exchange_strong(expected, 1))
        return;
    // Any change of one switch turns the other off, so that at most one is on after a user change.
    if (m_side.IsOn())
    {
        m_side.SetOn(false);
        m_side.NotifyChange(true, false, false);
    }
    m_midSideBusy.store(0);
}

void ZeAudioPluginMulti::OnSideChanged()
{
    int32_t expected = 0;
    // Shares one flag with OnMidChanged; a flag per handler would not stop the echo between the
    // two.
    if (!m_midSideBusy.compare_exchange_strong(expected, 1))
        return;
    if (m_mid.IsOn())
    {
        m_mid.SetOn(false);
        m_mid.NotifyChange(true, false, false);
    }
    m_midSideBusy.store(0);
}

// Puts both orders back to the list order, so an order chosen earlier is dropped. Store applies a
// saved one afterwards.
void ZeAudioPluginMulti::InitializePlugin()
{
    ProcessingOrder.Truncate(0, false);
    TabOrder.Truncate(0, false);
    // Starting at 1 gives a host without modules one bus in each direction.
    int32_t inputs = 1;
    int32_t outputs = 1;
    for (int32_t i = 0; i < GetSubPluginCount(); ++i)
    {
        GetModule(i).Index = i;
        ProcessingOrder.Add(i);
        TabOrder.Add(i);
        // The host takes the widest module: with modules of 1 and 2 input buses it gets 2, so a
        // side chain can reach the one that wants it.
        inputs = std::max(inputs, GetSubPlugin(i).GetPlugin().GetInputBusCount());
        outputs = std::max(outputs, GetSubPlugin(i).GetPlugin().GetOutputBusCount());
    }
    SetBusCounts(inputs, outputs);
    ZeAudioPluginWithFX::InitializePlugin();
}

void ZeAudioPluginMulti::Setup_Locked()
{
    ZeAudioPluginWithFX::Setup_Locked();
    // The chain writes one output bus, whatever count InitializePlugin gathered from the modules.
    // The input buses stay, as the extra ones feed the side chains.
    SetBusCounts(GetInputBusCount(), 1);
    const int32_t slots = std::max(1, GetInputBusCount()) * std::max(1, GetStride());
    // The scratch keeps its block while the shape stays: 4096 samples per slot, longer blocks in
    // pieces.
    m_scratchLength = 4096;
    // Two buses with a stride of 2 make 4 slots, so 16384 floats. ProcessBasicPlugin addresses
    // slot i at i * m_scratchLength and relies on this size.
    ze::detail::EnsureScratch(m_scratch, slots * m_scratchLength);
}

// The modules run in series, so their delays add up. A module that is switched off drops out of
// the sum at once, even while its fade still runs.
int32_t ZeAudioPluginMulti::GetProcessingLatency()
{
    int32_t latency = 0;
    for (int32_t k = 0; k < ProcessingOrder.Count(); ++k)
    {
        const int32_t index = ProcessingOrder[k];
        if (index >= 0 && index < GetSubPluginCount() && GetModule(index).PluginEnabled)
            latency += GetModule(index).GetPlugin().GetLatency();
    }
    return latency;
}

void ZeAudioPluginMulti::SetModuleEnabled(int32_t index, bool on)
{
    Module& module = GetModule(index);
    module.PluginEnabled = on;
    {
        // The plug-in lock is taken before the process lock, and the block ends before the latency
        // event below, so its handlers run after both are released.
        ZeLockGuard plugin(GetPluginLock(), true, 1);
        ZeLockGuard process(GetProcessLock(), true, 1);
        module.SetUp(index);
    }
    OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{&module.GetPlugin(), 0});
    RequestLatencyCheck(false);
}

void ZeAudioPluginMulti::ApplyTabOrder()
{
    // The plug-in lock first: a block that meets the change skips instead of waiting for it.
    const ChangeLocks locks(*this);
    // TabOrder has to name each module once; a repeated index would run one module twice and leave
    // another out.
    for (int32_t i = 0; i < TabOrder.Count() && i < ProcessingOrder.Count(); ++i)
        ProcessingOrder[i] = TabOrder[i];
}

bool ZeAudioPluginMulti::IsSubPluginRunning(const ZeAudioPlugin& child) noexcept
{
    const int32_t index = FindSubPlugin(&child);
    // A plug-in that is not one of the modules is not governed by the chain, so it counts as
    // running.
    if (index < 0)
        return true;
    const Module& module = GetModule(index);
    return module.Fade.Runs(module.PluginEnabled);
}

// Runs the modules between two sets of buffers that swap roles after each one, then applies output
// gain, volume, panorama, dry/wet and the mid or side audition, in that order. The outputs serve
// as one of the two sets, so after an even number of modules the result already lies there, and
// after an odd number it lies in the scratch.
void ZeAudioPluginMulti::ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
{
    const int32_t c = GetActiveChannelCount();
    const int32_t s = GetStride();
    const int32_t buses = std::max(1, GetInputBusCount());
    if (buses * s > kMaxPointers)
        return;
    // Each piece passes through this whole method again. A gain or volume change therefore ramps
    // over the first piece, and the later ones find the last value already equal to the target.
    if (n > m_scratchLength)
    {
        ze::detail::ProcessInPieces(inputs, buses * s, outputs, s, n, m_scratchLength,
                                    [this](float** in, float** out, int32_t length)
                                    { ProcessBasicPlugin(in, out, length); });
        return;
    }
    float* w[kMaxPointers] = {};
    float* a[kMaxPointers] = {};
    for (int32_t i = 0; i < buses * s; ++i)
        w[i] = m_scratch.Items() + static_cast<size_t>(i) * m_scratchLength;
    // Without inputs the chain starts from silence, so modules that generate sound still run.
    if (inputs != nullptr)
        CopyChannels(inputs, c, outputs, c, n);
    else
        ClearChannels(outputs, c, n);
    for (int32_t i = 0; i < c; ++i)
        a[i] = outputs[i];
    // Both lists point at the caller's side-chain buffers, so the modules see them whichever list
    // is current. With a stride of 2, channel 0 of bus 1 is slot 2.
    for (int32_t b = 1; b < buses && inputs != nullptr; ++b)
        for (int32_t i = 0; i < c; ++i)
            a[b * s + i] = w[b * s + i] = inputs[b * s + i];
    float** current = a;
    float** other = w;
    for (int32_t k = 0; k < ProcessingOrder.Count(); ++k)
    {
        const int32_t index = ProcessingOrder[k];
        if (index < 0 || index >= GetSubPluginCount())
            continue;
        Module& module = GetModule(index);
        // Read once per module, so that the skip test and the fade below agree even if the switch
        // changes during the block.
        const bool on = module.PluginEnabled;
        // A skipped module must not swap the lists, because nothing was written to the other one.
        if (module.Fade.IsOut(on))
            continue;
        module.MeterInput(current, n, c);
        module.GetPlugin().ProcessBlock(current, other, n, GetTimeInfo());
        // A module switched on or off in the running chain fades between its input and output.
        if (module.Fade.IsFading(on))
            module.Fade.Apply(current, other, c, n, on, GetProcessingSampleRate());
        // Measured after the fade, so the meter shows what the next module receives.
        module.MeterOutput(other, n, c);
        std::swap(current, other);
    }
    // The output gain, while the result moves back into the outputs when it lies in the scratch.
    // A change of the gain ramps over the block from the last block's factor.
    const double output = std::exp(m_output.GetValue() * 0.11512925464970228);
    double start = output;
    double step = 0.0;
    // The factor is exponential in the parameter: 0 gives 1, 20 gives 10 and -20 gives 0.1. A move
    // from 1 to 2 over 512 samples uses a step of 1/512.
    if (std::fabs(output - m_lastOutput) >= 1e-10)
    {
        start = m_lastOutput;
        step = (output - m_lastOutput) / n;
        m_lastOutput = output;
    }
    // With a factor of 1 this call still serves as the copy out of the scratch. It is skipped when
    // the result is already in the outputs and the gain is steady at 1.
    if (current == w || step != 0.0 || std::fabs(output - 1.0) >= 1e-10)
        ApplyGainRampToChannels(current, outputs, c, n, start, step);
    // Volume (ramped from the last block's) and panorama.
    const double volume = m_volume.GetValue();
    if (std::fabs(volume - m_lastVolume) >= 1e-10)
    {
        ApplyGainRampToChannels(outputs, outputs, c, n, m_lastVolume, (volume - m_lastVolume) / n);
        m_lastVolume = volume;
    }
    else if (std::fabs(volume - 1.0) >= 1e-10)
        ScaleChannels(outputs, c, n, volume);
    if (c >= 2)
        ApplyBalance(m_panorama, m_lastPanorama, outputs[0], outputs[1], outputs[0], outputs[1], n, false);
    // The dry side is the host's input, so gain, volume and panorama above shape the processed
    // signal alone. Without inputs there is nothing to mix in.
    if (inputs != nullptr)
        MixDryWet(m_dryWet, m_lastDryWet, inputs, outputs, n, false);
    if (c >= 2)
    {
        float* left = outputs[0];
        float* right = outputs[1];
        // Mid wins if both switches are on.
        if (m_mid.IsOn())
        {
            for (int32_t k = 0; k < n; ++k)
                left[k] = right[k] = (left[k] + right[k]) * 0.5f;
        }
        else if (m_side.IsOn())
        {
            const bool stereo = m_sideStereo.IsOn();
            for (int32_t k = 0; k < n; ++k)
            {
                // The right channel is built from the left value just written, so the order
                // matters. Left 0.8 and right 0.2 give 0.3 on the left, and -0.3 (stereo) or 0.3
                // on the right.
                left[k] = (left[k] - right[k]) * 0.5f;
                right[k] = stereo ? -left[k] : left[k];
            }
        }
        // The audition concerns the first pair, so further channels are silenced.
        if (m_mid.IsOn() || m_side.IsOn())
            ClearChannels(outputs + 2, c - 2, n);
    }
}

void ZeAudioPluginMulti::Store(ZeStoreContext& context)
{
    ZeAudioPlugin::Store(context);
    ZeXMLElement& element = *context.element;
    const bool storeDisabled = m_storeDisabled.IsOn();
    // Elements are matched by Id and not by position, so the Ids must differ within a host.
    for (int32_t i = 0; i < GetSubPluginCount(); ++i)
    {
        ZeStoreContext sub = context.Sub(element.FindOrAddSubItem(GetModule(i).Id));
        GetModule(i).Store(sub, storeDisabled);
    }
    if (context.IsSaving())
    {
        element.SetAttribute(Key<"SelectedPlugin">(), ZeVariant(SelectedPlugin));
        // Each Id is followed by a semicolon, as in "A;B;", so an Id must not contain one.
        ZeString order;
        for (int32_t k = 0; k < ProcessingOrder.Count(); ++k)
        {
            order.Append(GetModule(ProcessingOrder[k]).Id);
            order.Append(ZeString(";"));
        }
        element.SetAttribute(Key<"MultiPluginOrder">(), ZeVariant(order));
        return;
    }
    if (ZeXMLAttribute* selected = element.FindAttribute(Key<"SelectedPlugin">()))
        SelectedPlugin = selected->GetValue().ToInt();
    const ZeString text = element.GetAttributeString(Key<"MultiPluginOrder">(), ZeString());
    if (text.IsEmpty())
        return;
    // Unknown parts are ignored, a repeated id matches one record only, and the records the text
    // does not name follow in their order.
    const int32_t count = GetSubPluginCount();
    // Holds the modules not yet placed. With modules A, B, C and the text "C;X;A;", C gives 2, X
    // matches nothing, A gives 0 and the leftover B follows: 2, 0, 1. The result names each module
    // exactly once.
    ZeAlignedArray<int32_t> tabs;
    for (int32_t i = 0; i < count; ++i)
        tabs.Add(i);
    ZeAlignedArray<int32_t> processing;
    int32_t start = 0;
    while (start < text.Length())
    {
        int32_t end = start;
        while (end < text.Length() && text[end] != u';')
            ++end;
        const ZeString part = text.Mid(start, end - start);
        for (int32_t t = 0; t < tabs.Count(); ++t)
            if (GetModule(tabs[t]).Id.CompareNoCase(0, part, 0, 2147483647) == 0)
            {
                processing.Add(tabs[t]);
                tabs.RemoveAt(t, false, false);
                break;
            }
        // Steps over the semicolon. A last part without one ends at the text's length, which also
        // ends the loop.
        start = end + 1;
    }
    for (int32_t t = 0; t < tabs.Count(); ++t)
        processing.Add(tabs[t]);
    // The new order is built in local arrays first, so the locks are held just for the two copies.
    const ChangeLocks locks(*this);
    SetOrder(ProcessingOrder, processing);
    SetOrder(TabOrder, processing);
}
