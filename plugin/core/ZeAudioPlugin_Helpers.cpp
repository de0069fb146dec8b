// ZeAudioPlugin: small helpers that look through the chain of parents or the parameter records, and
// the per-voice mapping report over the records.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "drawing/ZeContent.h"
#include "plugin/parameters/modulation/ZeParameterModulation.h"
#include "plugin/products/ZeProductFiles.h"

#include <algorithm>
#include <vector>

// Answers questions about a plug-in from its parent, its root or its own parameter records, and
// carries oversampling changes up the chain of parents. A name the parent supplies wins over the
// plug-in's own display name, and the plug-in name is the last fallback. Searches over the records
// run upwards from index 0 and skip records that are null or hold no parameter. The oversampling
// handlers end in UpdateLatency, which runs a whole set-up, so within an audio thread scope they
// defer the work. CopyProcessingConfiguration hands the rates and channel counts down to a hosted
// plug-in.
ZeString ZeAudioPlugin::GetDisplayName() const
{
    if (m_parent != nullptr)
    {
        ZeString hosted = m_parent->GetHostedName(*this);
        if (!hosted.IsEmpty())
            return hosted;
    }
    return m_displayName.IsEmpty() ? m_pluginName : m_displayName;
}

ZeContentPtr ZeAudioPlugin::GetContent() const
{
    ZeContentPtr content(GetDisplayName(), 24);
    if (IsListActive())
        content.Edit().textColorIndex = 2;
    return content;
}

// The same parameter can sit at different indices here and in the root, so the index is translated
// through the parameter object. An unknown index, or an object the root doesn't list, gives an
// empty name.
ZeString ZeAudioPlugin::GetParameterNameFromRoot(int32_t hostIndex)
{
    ZeAudioPlugin& root = GetRoot();
    if (&root == this)
        return GetParameterName(hostIndex, true);
    const Parameter* record = GetRecord(hostIndex);
    if (record == nullptr)
        return ZeString();
    const int32_t rootIndex = root.FindParameterObject(record->parameter);
    return rootIndex >= 0 ? root.GetParameterName(rootIndex, true) : ZeString();
}

// Acts while the plug-in isn't offline; OnOfflineOversamplingChanged takes the offline case, so a
// change to the setting not in use triggers no set-up.
void ZeAudioPlugin::OnOversamplingChanged(ZeParameterEventArgs&)
{
    if (m_offline)
        return;
    if (ZeAudioThreadScope::IsActive())
    {
        // A set-up inside the block would free the buffers the block is using.
        m_oversamplingChangePost.Defer();
        return;
    }
    UpdateLatency();
    // The root is set up after this plug-in, so that it works from the latency this one has just
    // settled.
    if (m_parent != nullptr)
    {
        ZeParameterEventArgs args{nullptr};
        GetRoot().OnOversamplingChanged(args);
    }
}

void ZeAudioPlugin::OnOfflineOversamplingChanged(ZeParameterEventArgs&)
{
    if (!m_offline)
        return;
    if (ZeAudioThreadScope::IsActive())
    {
        m_oversamplingChangePost.Defer();
        return;
    }
    UpdateLatency();
    if (m_parent != nullptr)
    {
        ZeParameterEventArgs args{nullptr};
        GetRoot().OnOfflineOversamplingChanged(args);
    }
}

// Being noexcept, this must catch everything: an exception that escaped would end the process.
void ZeAudioPlugin::PostOversamplingChange(void* plugin) noexcept
{
    // Called under the global event lock: the set-up takes the plug-in's locks, so it runs from the
    // queue's entry (outside that lock) rather than here.
    try
    {
        static_cast<ZeAudioPlugin*>(plugin)->m_oversamplingChange.Post(ZeParameterEventArgs{nullptr});
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::PostOversamplingChange");
    }
}

void ZeAudioPlugin::ConfigureAsStereoGenerator()
{
    m_inputBusCount = 0;
    m_minimalChannels = 2;
    m_maximalChannels = 2;
    m_hqOversampling.SetDefault(true);
    m_hqOversampling.SetOn(false);
}

void ZeAudioPlugin::CopyProcessingConfiguration(ZeAudioPlugin& other, bool setUp)
{
    // The hosted plug-in's maximum can only shrink here, so repeated calls never widen it again.
    other.m_maximalChannels = std::min(other.m_maximalChannels, m_maximalChannels);
    other.m_stride = m_stride;
    other.m_offline = m_offline;
    // A hosted plug-in runs inside this plug-in's (oversampled) processing.
    other.m_hostSampleRate = m_processingSampleRate;
    other.m_processingSampleRate = m_processingSampleRate;
    // With 1 active channel here and a minimum of 2 in the hosted plug-in, all three of its counts
    // become 2.
    const int32_t channels = std::max(m_activeChannels, other.m_minimalChannels);
    other.m_hostChannels = channels;
    other.m_processedChannels = channels;
    other.m_activeChannels = channels;
    other.UpdateRoadLayout();
    if (setUp)
        other.Setup();
}

// The first entry not below the factor wins, so a factor without an exact entry is met by a larger
// one.
int32_t FindUpsamplingIndex(int32_t factor) noexcept
{
    for (int32_t i = 0; i < 15; ++i)
        if (ZeAudioPlugin::kOversamplingFactors[i] >= factor)
            return i;
    return 0;
}

// Keeps ASCII letters and digits alone: "Bass 2!" becomes "Bass2". The result can be empty, and
// different texts can give the same id, as "A-1" and "A1" do.
ZeString MakeAlphanumericId(const ZeString& text)
{
    ZeString id;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            id.AppendChar(c);
    }
    return id;
}

// The position in the list is the result, so "vst3" gives 1 and the order of the names must stay.
// The whole text has to match, apart from case.
int32_t ParsePluginFormat(const ZeString& text)
{
    static const char* const kFormats[] = {"VST", "VST3", "AU", "AAX"};
    for (int32_t i = 0; i < 4; ++i)
        if (text.EqualsNoCase(ZeString::FromLatin1(kFormats[i])))
            return i;
    return -1;
}

void ZeAudioPlugin::ProcessBasicPlugin(float** /*inputs*/, float** /*outputs*/, int32_t /*n*/)
{
}

int32_t ZeAudioPlugin::FindFlaggedOutputGain() const noexcept
{
    for (int32_t index = 0; index < GetRecordCount(); ++index)
        if (Parameter* record = GetRecord(index); record != nullptr && record->parameter != nullptr &&
                                                  record->parameter->HasFlag(ZeParameterFlag::OutputGain))
            return index;
    return -1;
}

bool ZeAudioPlugin::HasOutputGain()
{
    return FindFlaggedOutputGain() >= 0;
}

bool ZeAudioPlugin::HasDrumContent()
{
    return IsDrumDataFolder(GetDrumDataPath());
}

// The per-voice mapping report (the editor shows it: ZeAudioPluginEditor::ShowPerVoiceMappings).
ZeString ZeAudioPlugin::BuildPerVoiceMappingReport()
{
    std::vector<ZeString> lines;
    for (int32_t i = 0; i < GetRecordCount(); ++i)
    {
        const Parameter* record = GetRecord(i);
        if (record == nullptr || record->parameter == nullptr)
            continue;
        if (const ZeParameterModulation* modulation = record->parameter->GetModulation())
            modulation->ListMappings(lines, GetParameterName(i, true));
    }
    // Sorted as the framework's text lists are: ignoring case, lines that compare equal in their order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ZeString& a, const ZeString& b) { return ZeCompareNoCase()(a, b) < 0; });
    ZeString text;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // The break goes before each line but the first, so the report has no trailing newline and
        // stays empty without mappings.
        if (i > 0)
            text.Append(ZeString("\n"));
        text.Append(lines[i]);
    }
    return text;
}
