// The hosting base: its records, their meters and store, and the forwarding of requests.
#include "hosting/ZeAudioPluginWithFX.h"

#include "core/ZeException.h"
#include "hosting/ZeHosting_Internal.h"
#include "kernels/ZeMeasureKernels.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <cmath>

namespace
{
/// The largest absolute sample over the channels (0 for a length that is not positive).
double PeakOf(const float* const* buffers, int32_t n, int32_t channels) noexcept
{
    double peak = 0.0;
    // Checked before any channel is looked at, since the vector maximum is given n as it stands.
    if (n <= 0)
        return peak;
    for (int32_t c = 0; c < channels; ++c)
    {
        // A missing channel adds nothing to the peak. With channel maxima 0.2, null and 0.7 the
        // result is 0.7.
        const float* channel = buffers[c];
        if (channel == nullptr)
            continue;
        // One vector maximum per channel; a NaN sample is passed over.
        peak = std::max(peak, static_cast<double>(maxAbsFloat(channel, n)));
    }
    return peak;
}
} // namespace

// [SECTION] the record ----------------------------------------------------------------------------------------

ZeAudioPluginWithFX::SubPlugin::SubPlugin(ZeAudioPluginWithFX& host, const ZeString& caption, const ZeString& name,
                                          const ZeString& id, Factory factory, bool add)
    : Caption(caption)
    , Name(name)
    , Id(id)
    , m_owner(&host)
{
    ZePluginCreationContext context;
    context.host = host.GetHostInterface();
    context.name = id;
    // Owned from the moment the factory returns it, so an exception further on still frees the
    // plug-in.
    std::unique_ptr<ZeAudioPlugin> plugin(factory(context));
    // Throwing here means the record's destructor never runs. Only the members built so far are
    // destroyed, and the host's list has not been touched.
    if (plugin == nullptr)
        throw ZeException(ZeString("ZeAudioPluginWithFX::SubPlugin"), ZeString("Could not create the plugin."));
    Attach(std::move(plugin), add);
}

// The plug-in must not be null: there is no check as in the factory constructor, and Attach
// dereferences it at once.
ZeAudioPluginWithFX::SubPlugin::SubPlugin(ZeAudioPluginWithFX& host, const ZeString& caption, const ZeString& name,
                                          const ZeString& id, std::unique_ptr<ZeAudioPlugin> plugin, bool add)
    : Caption(caption)
    , Name(name)
    , Id(id)
    , m_owner(&host)
{
    Attach(std::move(plugin), add);
}

void ZeAudioPluginWithFX::SubPlugin::Attach(std::unique_ptr<ZeAudioPlugin> plugin, bool add)
{
    // The slot's switch: out of the generic stores, on, counted among the host parameters.
    Enabled.SetupHiddenSwitch(nullptr, ZeString("Enabled"), nullptr, true, {}, nullptr, true, 0);
    Renamed = false;
    // The plug-in is tied to its host while the local pointer still owns it. If this throws, the
    // plug-in is freed as the parameter goes out of scope and m_plugin stays null.
    ZeAudioPlugin::InitializeSubPlugin(*m_owner, *plugin, m_owner->m_linkLatencyEvents);
    m_plugin = std::move(plugin);
    // An inactive host leaves the meters without names and ranges. RegisterMeters turns away an
    // inactive target for its part, so such a host never lists them.
    if (!m_owner->IsInactiveInstance())
        SetUpMeters();
    // With add set, the host's list owns the record from here on. Without it, whoever made the
    // record keeps it until it is appended.
    if (add)
        m_owner->AppendSubPlugin(this);
    // A device picked in the sub-plug-in names the record after it.
    m_plugin->OnDeviceChanged.AddHandler(this, [this](ZePluginEventArgs&) { AdoptDeviceName(); });
}

void ZeAudioPluginWithFX::SubPlugin::SetUpMeters()
{
    const ZeString hidden("~");
    MeterIn.SetupRange(nullptr, ZeString("Meters - In"), hidden, ZeString(), 0.0, 1.0, 0.0);
    MeterInDB.SetupRange(nullptr, ZeString("Meters - In dB"), hidden, ZeString(), -80.0, 0.0, -80.0);
    MeterOut.SetupRange(nullptr, ZeString("Meters - Out"), hidden, ZeString(), 0.0, 1.0, 0.0);
    MeterOutDB.SetupRange(nullptr, ZeString("Meters - Out dB"), hidden, ZeString(), -80.0, 0.0, -80.0);
    // Gain reduction rests at 0 dB, the top of its range, because no reduction is its idle state.
    // The level meters rest at the bottom of theirs.
    MeterGainReduction.SetupRange(nullptr, ZeString("Meters - Gain reduction"), hidden, ZeString(), -40.0, 0.0, 0.0);
    MeterLevel.SetupRange(nullptr, ZeString("Meters - Level detector"), hidden, ZeString(), 0.0, 1.0, 0.0);
}

ZeAudioPluginWithFX::SubPlugin::~SubPlugin()
{
    if (m_plugin != nullptr)
    {
        // The sub-plug-in clears its parameter list while it is still whole, and only then is
        // deleted. Parameter entries that the host holds for it must already be gone by this
        // point.
        m_plugin->ClearParameters();
        m_plugin.reset();
    }
    UnsubscribeAll();
}

void ZeAudioPluginWithFX::SubPlugin::SetUp(int32_t)
{
    // The index is not used here; it is there for overriding records that need their position.
    m_owner->SetupSubPlugin(*m_plugin, true);
}

void ZeAudioPluginWithFX::SubPlugin::RegisterMeters(ZeAudioPluginWithFX& target, const ZeString& prefix)
{
    // Tests the target and not the owner, as a record can be asked to register with another host.
    if (target.IsInactiveInstance() || !target.m_metersAsParameters)
        return;
    target.AddParameter(&MeterIn, prefix);
    target.AddParameter(&MeterInDB, prefix);
    target.AddParameter(&MeterOut, prefix);
    target.AddParameter(&MeterOutDB, prefix);
    // A sub-plug-in that shows a gain-reduction or level-detector meter has that signal to report.
    if ((m_plugin->GetMeterKinds() & ZeAudioPlugin::kMeterGainReduction) != 0)
        target.AddParameter(&MeterGainReduction, prefix);
    if ((m_plugin->GetMeterKinds() & ZeAudioPlugin::kMeterLevelDetector) != 0)
        target.AddParameter(&MeterLevel, prefix);
}

bool ZeAudioPluginWithFX::SubPlugin::IsActive() const
{
    // Active refers to the sub-plug-in's instance, not to the Enabled switch. A switched-off
    // record therefore still counts in the latency and tail, while block size and sleep test the
    // switch separately.
    return !m_plugin->IsInactiveInstance();
}

bool ZeAudioPluginWithFX::SubPlugin::IsActiveEffect() const
{
    return m_plugin->GetInputBusCount() > 0;
}

void ZeAudioPluginWithFX::SubPlugin::AdoptDeviceName()
{
    // A device without a name leaves the record's name, which prefixes its parameters.
    if (m_plugin->GetCurrentDeviceName().IsEmpty())
        return;
    // Parameter prefixes already registered keep the old name; CreateParameters reads Name afresh
    // when it next runs.
    Name = m_plugin->GetCurrentDeviceName();
    Renamed = true;
    // Captions that show the name follow it, in the host's window when one is open.
    if (m_owner->HasEditorWindow())
        m_owner->EnsureEditor().SetupGUI();
}

void ZeAudioPluginWithFX::SubPlugin::Process(float** inputs, float** outputs, int32_t n)
{
    const int32_t channels = m_plugin->GetActiveChannelCount();
    // Inputs may be null, in which case only the input meters are skipped. Metering comes before
    // the block runs, so it reads the true input even if the outputs share the same buffers.
    if (inputs != nullptr)
        MeterInput(inputs, n, channels);
    m_plugin->ProcessBlock(inputs, outputs, n, m_owner->GetTimeInfo());
    MeterOutput(outputs, n, channels);
}

void ZeAudioPluginWithFX::SubPlugin::MeterInput(float* const* buffers, int32_t n, int32_t channels)
{
    // With metering off this returns before any sample is read, which keeps the peak search out of
    // the audio path.
    if (!m_owner->m_metersAsParameters || buffers == nullptr || buffers[0] == nullptr)
        return;
    const double peak = PeakOf(buffers, n, channels);
    // The square root spreads low levels over more of the 0 to 1 scale: a peak of 0.25 shows as
    // 0.5.
    m_plugin->UpdateMeterPeak(MeterIn, std::sqrt(std::max(peak, 0.0)), n);
    // The factor is 20 / ln 10, turning a natural logarithm into decibels: a peak of 0.5 gives
    // about -6.02 dB. The floor of 1e-10 keeps silence finite at -200 dB, well under the meter's
    // lower end of -80.
    m_plugin->UpdateMeterFall(MeterInDB, std::log(std::max(peak, 1e-10)) * 8.685889638065037, n);
}

void ZeAudioPluginWithFX::SubPlugin::MeterOutput(float* const* buffers, int32_t n, int32_t channels)
{
    if (!m_owner->m_metersAsParameters || buffers == nullptr || buffers[0] == nullptr)
        return;
    // Same scales as in MeterInput, so the in and out meters of a record can be compared directly.
    const double peak = PeakOf(buffers, n, channels);
    m_plugin->UpdateMeterPeak(MeterOut, std::sqrt(std::max(peak, 0.0)), n);
    m_plugin->UpdateMeterFall(MeterOutDB, std::log(std::max(peak, 1e-10)) * 8.685889638065037, n);
}

void ZeAudioPluginWithFX::SubPlugin::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        // Written only when true; on loading, a missing attribute reads as false.
        if (Renamed)
            element.SetAttribute(ze::detail::Key<"Renamed">(), ZeVariant(true));
    }
    else
    {
        // The preset the sub-plug-in had comes back first, so that what its settings load may
        // still change it. Making the manager reads no preset file; missing keys load as empty.
        m_plugin->GetPluginPresetManager().GetCurrentPreset().Store(context);
        ZeXMLAttribute* renamed = element.FindAttribute(ze::detail::Key<"Renamed">());
        Renamed = renamed != nullptr && renamed->GetValue().ToBool();
    }
    // On a load this adds an empty element when none was stored, so the sub-plug-in still runs its
    // settings load and has an element to read from.
    ZeStoreContext sub = context.Sub(element.FindOrAddSubItem(ZeString("PluginSettings")));
    m_plugin->StoreSettingsFull(sub);
}

// [SECTION] the host --------------------------------------------------------------------------------------------

ZeAudioPluginWithFX::ZeAudioPluginWithFX() = default;

ZeAudioPluginWithFX::~ZeAudioPluginWithFX()
{
    // The host's records point at parameters of the sub-plug-ins: forget them before those go.
    ClearParameters();
    DeleteSubPlugins();
}

void ZeAudioPluginWithFX::AppendSubPlugin(SubPlugin* record)
{
    // Append a record once only: DeleteSubPlugins deletes every entry, so a second entry would
    // delete the same record twice.
    m_subPlugins.Reserve(m_subPlugins.Count() + 1);
    m_subPlugins.Add(record);
}

void ZeAudioPluginWithFX::DeleteSubPlugin(int32_t index)
{
    if (index < 0 || index >= m_subPlugins.Count())
        throw ZeException(ZeString("ZeAudioPluginWithFX::DeleteSubPlugin"), ZeString("Index out of range."));
    SubPlugin* record = m_subPlugins[index];
    // The record leaves the list before it is deleted, so nothing its destructor sets off can find
    // it there. The host's parameter list is left alone: entries that point into this record must
    // be dropped by the caller beforehand.
    m_subPlugins.RemoveAt(index, true, true);
    delete record;
}

void ZeAudioPluginWithFX::DeleteSubPlugins() noexcept
{
    // Last record first. The list keeps the pointers of deleted records until Free, so nothing a
    // record's destructor triggers may walk it. Teardown followed by the destructor runs this
    // twice, the second time on an empty list.
    for (int32_t i = m_subPlugins.Count() - 1; i >= 0; --i)
        delete m_subPlugins[i];
    m_subPlugins.Free();
}

int32_t ZeAudioPluginWithFX::FindSubPlugin(const ZeAudioPlugin* plugin) const noexcept
{
    // Compares addresses among direct records only; a plug-in inside a nested host is not found.
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        if (m_subPlugins[i]->GetPluginPointer() == plugin)
            return i;
    return -1;
}

ZeString ZeAudioPluginWithFX::GetHostedName(const ZeAudioPlugin& hosted) const
{
    const int32_t index = FindSubPlugin(&hosted);
    return index >= 0 ? m_subPlugins[index]->Name : ZeString();
}

ZeString ZeAudioPluginWithFX::MakeUniqueName(const ZeString& base) const
{
    // Ends at the latest one past the number of records, since each can block only one number.
    // With "Delay 1" and "delay 3" present, the base "Delay" gives "Delay 2": gaps are filled.
    for (int32_t n = 1;; ++n)
    {
        ZeString candidate(base);
        candidate.Append(ZeString(" ")).Append(ZeString::FromInteger(n));
        bool taken = false;
        for (int32_t i = 0; i < m_subPlugins.Count() && !taken; ++i)
            taken = m_subPlugins[i]->Name.CompareNoCase(0, candidate, 0, 2147483647) == 0;
        if (!taken)
            return candidate;
    }
}

void ZeAudioPluginWithFX::StoreSubPlugins(ZeStoreContext& context)
{
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
    {
        SubPlugin& record = *m_subPlugins[i];
        // Records are matched by Id and not by position, so reordering them does not mix up their
        // settings. Ids must differ within a host, or two records share one element.
        ZeString name("SubPlugin");
        name.Append(record.Id);
        ZeXMLElement* element =
            context.IsSaving() ? context.element->FindOrAddSubItem(name) : context.element->FindSubItem(name);
        if (element == nullptr)
            continue;
        // On a load, an element with neither attributes nor children counts as nothing stored, and
        // the record keeps its present settings.
        if (context.IsSaving() || element->GetAttributeCount() > 0 || element->GetSubItemCount() > 0)
        {
            ZeStoreContext sub = context.Sub(element);
            record.Store(sub);
        }
    }
}

void ZeAudioPluginWithFX::SetupSubPlugin(ZeAudioPlugin& plugin, bool setUp)
{
    CopyProcessingConfiguration(plugin, setUp);
}

void ZeAudioPluginWithFX::Setup_Locked()
{
    // The host is set up first because each record's SetUp copies the host's processing
    // configuration.
    ZeAudioPlugin::Setup_Locked();
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
    {
        // A nested host learns its index before its own set-up runs, so that set-up can already
        // rely on it.
        if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(m_subPlugins[i]->GetPluginPointer()))
            host->m_indexInParent = i;
        m_subPlugins[i]->SetUp(i);
    }
    // Must follow the loop, as it takes the minimum over block sizes the sub-plug-ins have only
    // now settled. The hook comes last and sees the finished result.
    UpdateMaxBlockSize();
    OnSubPluginsSetUp();
}

void ZeAudioPluginWithFX::ProcessUpdate()
{
    ZeAudioPlugin::ProcessUpdate();
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().ProcessUpdate();
}

void ZeAudioPluginWithFX::AfterLoadSetup(bool lock)
{
    // Sub-plug-ins go first here, so the host finishes its own load on top of children that are
    // already set up.
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().AfterLoadSetup(lock);
    ZeAudioPlugin::AfterLoadSetup(lock);
}

void ZeAudioPluginWithFX::RefreshAfterLoad()
{
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().RefreshAfterLoad();
    ZeAudioPlugin::RefreshAfterLoad();
}

void ZeAudioPluginWithFX::CreateParameters()
{
    // The registration order is the host's own parameters, then for each record its meters
    // followed by its sub-plug-in's parameters. Changing the record order changes the order of the
    // host's parameters.
    ZeAudioPlugin::CreateParameters();
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
    {
        SubPlugin& record = *m_subPlugins[i];
        record.RegisterMeters(*this, record.Name);
        if (m_exposeSubPluginParameters)
            RegisterSubPluginParameters(*this, record.GetPlugin(), record.Name, false);
    }
}

void ZeAudioPluginWithFX::ClearMIDIState()
{
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().ClearMIDIState();
    ZeAudioPlugin::ClearMIDIState();
}

int32_t ZeAudioPluginWithFX::GetProcessingLatency()
{
    // Adds up as for a serial chain: an own latency of 0 with active records of 64 and 128 samples
    // gives 192.
    int32_t latency = GetOwnLatency();
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        if (m_subPlugins[i]->IsActive())
            latency += m_subPlugins[i]->GetPlugin().GetLatency();
    return latency;
}

int32_t ZeAudioPluginWithFX::GetProcessingTail()
{
    // The longest tail wins instead of the sum: 1000 and 4000 samples give 4000.
    int32_t tail = 0;
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        if (m_subPlugins[i]->IsActive())
            tail = std::max(tail, m_subPlugins[i]->GetPlugin().GetTailLength());
    return tail;
}

int32_t ZeAudioPluginWithFX::ReplaceFilePaths(const std::vector<ZeFileReplacement>& replacements,
                                              ZeProcessingDialog* progress)
{
    // Counts what the sub-plug-ins replaced; the host adds nothing of its own.
    int32_t count = 0;
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        count += m_subPlugins[i]->GetPlugin().ReplaceFilePaths(replacements, progress);
    return count;
}

void ZeAudioPluginWithFX::CollectMissingFiles(std::vector<ZeString>& files)
{
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().CollectMissingFiles(files);
}

void ZeAudioPluginWithFX::CollectProcessors(std::vector<ZeAudioPlugin*>& processors)
{
    // The host comes first, then its direct sub-plug-ins. A nested host is one entry and its
    // records are not expanded.
    processors.push_back(this);
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        processors.push_back(m_subPlugins[i]->GetPluginPointer());
}

void ZeAudioPluginWithFX::Teardown()
{
    ClearParameters();
    DeleteSubPlugins();
}

void ZeAudioPluginWithFX::ResetPlaybackState()
{
    // Only nested hosts have a playback state to reset; plain sub-plug-ins are reached by
    // ClearMIDIState below, which goes through every record.
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(m_subPlugins[i]->GetPluginPointer()))
            host->ResetPlaybackState();
    ClearMIDIState();
}

bool ZeAudioPluginWithFX::ResetState()
{
    bool changed = ResetParameters();
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
    {
        ZeAudioPlugin& plugin = m_subPlugins[i]->GetPlugin();
        auto* host = dynamic_cast<ZeAudioPluginWithFX*>(&plugin);
        // The reset stands left of the OR on purpose: with changed first, short-circuiting would
        // skip the remaining resets after the first change.
        changed = (host != nullptr ? host->ResetState() : plugin.ResetParameters()) || changed;
    }
    return changed;
}

bool ZeAudioPluginWithFX::OwnsParameterObject(const ZeParameter* parameter) const
{
    if (parameter == nullptr)
        return false;
    // Ownership is decided by address, cheapest test first: the host's own, then each record's
    // switch and meters, then the sub-plug-in's, recursing into nested hosts. Sub-plug-in
    // parameters are thus found even when they are not exposed.
    if (ZeAudioPlugin::OwnsParameterObject(parameter))
        return true;
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
    {
        const SubPlugin& record = *m_subPlugins[i];
        const ZeParameter* meters[] = {&record.Enabled,           &record.MeterIn,   &record.MeterOut,
                                       &record.MeterLevel,        &record.MeterInDB, &record.MeterOutDB,
                                       &record.MeterGainReduction};
        for (const ZeParameter* meter : meters)
            if (meter == parameter)
                return true;
        ZeAudioPlugin& plugin = record.GetPlugin();
        if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(&plugin))
        {
            if (host->OwnsParameterObject(parameter))
                return true;
        }
        else
        {
            for (const ZeParameter* own : plugin.GetParameterList())
                if (own == parameter)
                    return true;
        }
    }
    return false;
}

void ZeAudioPluginWithFX::OnLatencyChanged()
{
    ZePluginEventArgs args{this, 0};
    // This host's listeners are told before the nested hosts are; the call travels down the tree,
    // not up.
    OnLatencyChangedEvent.ExecuteImmediately(args);
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(m_subPlugins[i]->GetPluginPointer()))
            host->OnLatencyChanged();
}

void ZeAudioPluginWithFX::RestartSilenceDetection()
{
    m_skipSilence = GetPluginSettings().sleepOnSilence;
    // One refusal settles the answer, so the loop stops there.
    for (int32_t i = 0; i < m_subPlugins.Count() && m_skipSilence; ++i)
    {
        if (!m_subPlugins[i]->IsActive())
            continue;
        ZeAudioPlugin& plugin = m_subPlugins[i]->GetPlugin();
        bool allows = plugin.GetPluginSettings().sleepOnSilence;
        if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(&plugin))
        {
            // A nested host must recompute its flag before it is read, since it depends on its own
            // records.
            host->RestartSilenceDetection();
            allows = host->m_skipSilence;
        }
        if (!allows)
            m_skipSilence = false;
    }
}

int32_t ZeAudioPluginWithFX::PreferredBlockSizeOf(ZeAudioPlugin& plugin)
{
    if (auto* host = dynamic_cast<ZeAudioPluginWithFX*>(&plugin))
    {
        // Refreshed first, so the value returned reflects the nested host's present switches and
        // not its last set-up.
        host->UpdateMaxBlockSize();
        return host->m_maxBlockSize;
    }
    return plugin.GetMaximalModulationBlock();
}

bool ZeAudioPluginWithFX::UpdateMaxBlockSize()
{
    // With no preference and a modulation block of 512, switched-on records of 256 and 128 give
    // 128; switching the latter off gives 256. A result of zero or less becomes 1, so block loops
    // can always advance.
    int32_t m = m_preferredBlockSize > 0 ? m_preferredBlockSize : m_maximalModulationBlock;
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        if (m_subPlugins[i]->Enabled.IsOn())
            m = std::min(m, PreferredBlockSizeOf(m_subPlugins[i]->GetPlugin()));
    m_maxBlockSize = m > 0 ? m : 1;
    return true;
}

bool ZeAudioPluginWithFX::IsReadyToSleep()
{
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
    {
        SubPlugin& record = *m_subPlugins[i];
        // Records that are inactive, switched off or bypassed have no say. A host without records
        // is ready.
        if (!record.IsActive() || !record.Enabled.IsOn() || record.GetPlugin().IsBypassed())
            continue;
        ZeAudioPlugin& plugin = record.GetPlugin();
        // A nested host answers for its own records through the same method; a plain sub-plug-in
        // is ready when it already sleeps or says it may.
        const bool ready = dynamic_cast<ZeAudioPluginWithFX*>(&plugin) != nullptr
                               ? static_cast<ZeAudioPluginWithFX&>(plugin).IsReadyToSleep()
                               : plugin.IsSleepingFlag() || plugin.MaySleep();
        if (!ready)
            return false;
    }
    return true;
}

void ZeAudioPluginWithFX::ResetSettings()
{
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        ZeAudioPlugin::Reset(m_subPlugins[i]->GetPlugin(), true);
    ZeAudioPlugin::Reset(*this, true);
}

void ZeAudioPluginWithFX::ReportGainReduction(ZeAudioPlugin& child, const float* const* gains, int32_t n,
                                              int32_t channels) noexcept
{
    if (m_subPlugins.IsEmpty())
        return;
    // Starts at 1, meaning no reduction, which is also what null gains or an empty block report.
    // Gains of 1.0, 0.5 and 0.8 report 0.5, the deepest reduction. A NaN fails the comparison and
    // leaves g as it was.
    double g = 1.0;
    if (gains != nullptr && n > 0)
        for (int32_t c = 0; c < channels; ++c)
            if (gains[c] != nullptr)
                for (int32_t k = 0; k < n; ++k)
                    g = std::min(g, static_cast<double>(gains[c][k]));
    const int32_t index = FindSubPlugin(&child);
    // A child that is not a direct record is ignored.
    if (index >= 0)
        m_subPlugins[index]->GetPlugin().UpdateMeterReduction(m_subPlugins[index]->MeterGainReduction, g, n);
}

void ZeAudioPluginWithFX::ReportLevelDetector(ZeAudioPlugin& child, const float* const* levels, int32_t n,
                                              int32_t channels) noexcept
{
    if (m_subPlugins.IsEmpty())
        return;
    // The detector level goes to the meter as it is, without the square root used for the in and
    // out meters.
    const double d = levels != nullptr ? PeakOf(levels, n, channels) : 0.0;
    const int32_t index = FindSubPlugin(&child);
    if (index >= 0)
        m_subPlugins[index]->GetPlugin().UpdateMeterPeak(m_subPlugins[index]->MeterLevel, d, n);
}

void ZeAudioPluginWithFX::GenerateRandomSettings(double amount)
{
    // Every sub-plug-in randomises itself too, hosting or not (its own randomiser, its modulators
    // after a full random), whether or not its parameters are the host's.
    ZeAudioPlugin::GenerateRandomSettings(amount);
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().GenerateRandomSettings(amount);
}

void ZeAudioPluginWithFX::GenerateRandomSettingsSmart()
{
    ZeAudioPlugin::GenerateRandomSettingsSmart();
    for (int32_t i = 0; i < m_subPlugins.Count(); ++i)
        m_subPlugins[i]->GetPlugin().GenerateRandomSettingsSmart();
}

// [SECTION] structural edits ------------------------------------------------------------------------------------

ZeStructuralEdit::ZeStructuralEdit(ZeAudioPlugin& plugin, bool undoStep)
    : m_root(plugin.GetRoot())
{
    // While undo is suspended, by an enclosing edit or globally, no further step is stored, so
    // nested edits merge into the outermost one. m_undoRaised then stays false and Release leaves
    // the counter alone.
    if (undoStep && m_root.m_undoSuspension.load() <= 0 && ZeAudioPluginBase::s_globalUndoSuspension.load() <= 0)
    {
        // Stored before the counter goes up and before anything is edited, so the step holds the
        // state to return to.
        m_root.UndoStoreSettings(false);
        m_root.m_undoSuspension.fetch_add(1);
        m_undoRaised = true;
    }
    m_root.m_automationDepth.fetch_add(1);
    // Always taken in this order on the root, whichever plug-in in the tree is edited. Code that
    // needs several of these locks must keep the same order, or two threads can block each other.
    ZeLock* locks[3] = {&m_root.GetHostParameterLock(), &m_root.GetPluginLock(), &m_root.GetProcessLock()};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (!locks[i]->Lock(true, 1, false))
        {
            // A constructor that throws gets no destructor call, so the locks and counters taken
            // so far are given back by hand.
            Release();
            throw ZeException(ZeString("ZeStructuralEdit"), ZeString("Could not acquire lock."));
        }
        m_locks[i] = true;
    }
}

ZeStructuralEdit::~ZeStructuralEdit()
{
    Release();
}

// Runs once per object, from the destructor or from the failed constructor. The lock and undo
// flags would bear a second call, but the automation counter would be lowered again.
void ZeStructuralEdit::Release() noexcept
{
    ZeLock* locks[3] = {&m_root.GetHostParameterLock(), &m_root.GetPluginLock(), &m_root.GetProcessLock()};
    for (int32_t i = 2; i >= 0; --i)
        if (m_locks[i])
        {
            locks[i]->Unlock(1);
            m_locks[i] = false;
        }
    // fetch_sub returns the old value, hence the extra 1: from 1 the counter goes to 0 and stays,
    // from 0 it would reach -1 and is set back to 0.
    if (m_root.m_automationDepth.fetch_sub(1) - 1 < 0)
        m_root.m_automationDepth.store(0);
    if (m_undoRaised)
    {
        m_undoRaised = false;
        m_root.m_undoSuspension.fetch_sub(1);
    }
}
