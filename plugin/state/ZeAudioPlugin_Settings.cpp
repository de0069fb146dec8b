// The settings store sequence of ZeAudioPlugin, the after-load steps, the replacement log and
// missing-resource report, settings snapshots and files, and the A-H slots.
#include "plugin/core/ZeAudioPlugin.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "plugin/core/ZeAudioPluginEditorInterface.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginPart.h"
#include "plugin/core/ZePluginSharedState.h"
#include "plugin/core/base/ZeUndoHistory.h"
#include "plugin/state/ZeAudioPlugin_Internal.h"
#include "plugin/state/ZeDevices.h"
#include "presets/ZeCategorizer.h"
#include "presets/ZePresetManager.h"

#include <algorithm>
#include <string>
#include <vector>

bool ZeAudioPlugin::s_secretFeatures = false;

void ZePluginSharedState::BeginReplacementLog()
{
    const std::lock_guard<std::mutex> guard(replacementLogLock);
    if (replacementLogNesting == 0)
        replacementLog = ZeString();
    ++replacementLogNesting;
}

bool ZePluginSharedState::EndReplacementLog() noexcept
{
    const std::lock_guard<std::mutex> guard(replacementLogLock);
    const bool outermost = --replacementLogNesting <= 0;
    if (outermost)
        replacementLogNesting = 0;
    return outermost;
}

void ZePluginSharedState::ClearReplacementLogOutsideStores()
{
    const std::lock_guard<std::mutex> guard(replacementLogLock);
    if (replacementLogNesting == 0)
        replacementLog = ZeString();
}

void ZePluginSharedState::ClearReplacementLog()
{
    const std::lock_guard<std::mutex> guard(replacementLogLock);
    replacementLog = ZeString();
}

void ZePluginSharedState::AppendToReplacementLog(const ZeString& text)
{
    const std::lock_guard<std::mutex> guard(replacementLogLock);
    replacementLog.Append(text);
}

ZeString ZePluginSharedState::TakeReplacementLog()
{
    const std::lock_guard<std::mutex> guard(replacementLogLock);
    ZeString taken = std::move(replacementLog);
    replacementLog = ZeString();
    return taken;
}

ZeReplacementLogGuard::ZeReplacementLogGuard(ZePluginSharedState& state)
    : m_state(&state)
{
    state.BeginReplacementLog();
}

bool ZeReplacementLogGuard::Release() noexcept
{
    if (m_state == nullptr)
        return false;
    const bool outermost = m_state->EndReplacementLog();
    m_state = nullptr;
    return outermost;
}

void ze::detail::LoadTreeFromText(ZeXMLElement& tree, const ZeString& text)
{
    const std::string utf8 = text.ToUTF8();
    ZeMemoryStream stream;
    if (!utf8.empty())
        stream.Write(utf8.data(), static_cast<int64_t>(utf8.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    try
    {
        tree.LoadFromStream(stream);
    }
    catch (...)
    {
        tree.Clear();
        throw;
    }
}

void ze::detail::LoadPastedSettings(ZeAudioPlugin& plugin, ZeXMLElement& tree, bool allSlots)
{
    if (allSlots)
        for (int32_t i = 0; i < 8; ++i)
        {
            ZeXMLElement& slot = plugin.GetAHSlot(i);
            slot.Clear();
            slot.Assign(tree);
        }
    if (tree.GetAttributeCount() > 0 || tree.GetSubItemCount() > 0)
    {
        ZeStoreContext context{0, &tree};
        plugin.StoreSettingsSnapshot(context);
    }
}

// [SECTION] store sequence -------------------------------------------------------------------------------

void ZeAudioPlugin::CheckParameterLinkCount(int64_t count)
{
    if (count > kMaxParameterLinks)
        throw ZeException("",
                          ZeFormatter("A list of parameter links holds {0} links; at most {1} are allowed.")
                              .AddInteger(count)
                              .AddInteger(kMaxParameterLinks),
                          ZeErrorCode::InvalidContent);
}

void ZeAudioPlugin::CheckStoredLinkCounts(const ZeXMLElement& tree)
{
    // A walk without recursion, so that a deep tree costs no stack.
    const ZeString linkName("Parameter");
    std::vector<const ZeXMLElement*> pending{&tree};
    while (!pending.empty())
    {
        const ZeXMLElement* element = pending.back();
        pending.pop_back();
        int64_t links = 0;
        for (const ZeXMLElement* sub = element->GetFirstSubItem(); sub != nullptr; sub = sub->GetNext())
        {
            links += sub->GetName().EqualsNoCase(linkName) ? 1 : 0;
            if (sub->GetFirstSubItem() != nullptr)
                pending.push_back(sub);
        }
        CheckParameterLinkCount(links);
    }
}

void ZeAudioPlugin::StoreSettings(ZeStoreContext& context, bool resetUndo, bool hooks)
{
    const bool loading = !context.IsSaving();
    ZeAudioPlugin& root = GetRoot();
    // A hostile link count is refused before anything changes (the outermost load checks the
    // sub-plug-ins' trees with its own).
    if (loading && root.m_storeNesting == 0 && context.element != nullptr)
        CheckStoredLinkCounts(*context.element);
    // A nested store (a hosted plug-in inside its host's load) adds to the log of the outermost one.
    ZeReplacementLogGuard replacementLog(GetSharedState());
    m_autoOversamplingDone = true;
    if (loading && m_editor != nullptr)
        m_editor->BeforeStateLoad(!m_keepPopupEditorsOnLoad);
    if (loading && m_parent == nullptr)
        GetSharedState().noticeText = ZeString();
    const bool wasInProgress = m_storeInProgress;
    m_storeInProgress = true;
    if (loading)
    {
        if (root.m_storeNesting == 0)
            root.m_missingResources.clear();
        ++root.m_storeNesting;
    }
    struct Ending
    {
        ZeAudioPlugin& plugin;
        ZeAudioPlugin& root;
        bool loading;
        bool wasInProgress;
        ~Ending()
        {
            if (loading && --root.m_storeNesting < 0)
                root.m_storeNesting = 0;
            plugin.m_storeInProgress = wasInProgress;
        }
    } ending{*this, root, loading, wasInProgress};

    // The locks, in the order host parameters, plug-in, process; a refusal throws before anything
    // is loaded and releases the ones already taken. The host-parameter lock is taken by every
    // load, not only by one that shares its root's locks: the load empties and rebuilds the list
    // under it, and taking it there, after the other two, would turn the order around against a
    // reset on another thread.
    const bool sharesLocks = m_parent != nullptr && !m_readWriteLocksForSubPlugins;
    ZeAudioPlugin& holder = sharesLocks ? root : *this;
    ZeLockGuard hostParameters(loading ? &holder.GetHostParameterLock() : nullptr, true, 1);
    ZeLockGuard pluginLock(loading ? &holder.GetPluginLock() : nullptr, true, 1);
    ZeLockGuard processLock(loading ? &holder.GetProcessLock() : nullptr, true, 1);

    const bool deferred = m_deferParameterRebuild;
    const bool refreshDeferred = m_deferValueRefresh;
    // The after-load hooks run for a load of an initialised plug-in that no ancestor is storing.
    auto afterLoadDue = [&]()
    {
        bool ancestorStoring = false;
        for (ZeAudioPlugin* p = m_parent; p != nullptr; p = p->m_parent)
            ancestorStoring = ancestorStoring || p->m_storeInProgress;
        return hooks && loading && root.m_initialized && !ancestorStoring;
    };
    bool undoRaised = false;
    bool depthRaised = false;
    bool lockBracketOpen = false;
    bool rootLockBracketOpen = false;
    auto restoreDeferred = [&]()
    {
        m_deferParameterRebuild = deferred;
        if (!deferred)
            InitializeParameters(true);
    };
    try
    {
        if (loading)
            m_deferParameterRebuild = true;
        // The after-load set-up ends by refreshing the records' last values: a list built before
        // it leaves them to that refresh.
        if (afterLoadDue())
            m_deferValueRefresh = true;
        m_automationDepth.fetch_add(1);
        depthRaised = true;
        // The locked parameters keep their values across the store, on the plug-in and on its root.
        ParamLockSaveValues();
        lockBracketOpen = true;
        if (&root != this)
        {
            root.ParamLockSaveValues();
            rootLockBracketOpen = true;
        }
        if (!resetUndo && loading && root.m_undoSuspension.load() <= 0 && s_globalUndoSuspension.load() <= 0)
        {
            root.UndoStoreSettings(false);
            root.m_undoSuspension.fetch_add(1);
            undoRaised = true;
        }
        SetParametersChanged(true);
        StorePresetContent(context);
        if (loading)
            ClearMIDIState();
        if (resetUndo && loading)
            ClearUndoHistory();
        if (afterLoadDue())
        {
            restoreDeferred();
            AfterLoadSetup(false);
            RefreshAfterLoad();
        }
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("StoreLock");
    }
    if (undoRaised)
        root.m_undoSuspension.fetch_sub(1);
    if (depthRaised && m_automationDepth.fetch_sub(1) - 1 < 0)
        m_automationDepth.store(0);
    if (loading)
    {
        try
        {
            restoreDeferred();
        }
        catch (const ZeException&)
        {
        }
        // A set-up that did not come (a failure, an override) leaves the refresh to here.
        m_deferValueRefresh = refreshDeferred;
        if (!refreshDeferred && m_valueRefreshPending)
            RefreshParameterValues();
    }
    // The locked parameters get their values back over whatever the load gave them.
    if (lockBracketOpen)
        ParamLockRestoreValues();
    if (rootLockBracketOpen)
        root.ParamLockRestoreValues();
    processLock.Release();
    pluginLock.Release();
    hostParameters.Release();
    if (loading && m_editor != nullptr)
        m_editor->UpdateMissingFilesIndicator();
    m_storeInProgress = wasInProgress;
    if (replacementLog.Release())
        FlushParameterReplacementLog(false, ZeString());
    if (loading && m_parent == nullptr)
    {
        ZePluginSharedState& shared = GetSharedState();
        if (!shared.noticeText.IsEmpty())
        {
            m_noticeText = shared.noticeText;
            m_noticeLink = shared.linkText;
            shared.noticeText = ZeString();
        }
    }
}

void ZeAudioPlugin::StoreSettingsFull(ZeStoreContext& context)
{
    ZeXMLElement* root = context.element;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    const uint8_t flags = root->GetFlags();
    if ((flags & 0x02) != 0)
    {
        StoreSettings(context, true, true);
        return;
    }
    root->SetFlags(static_cast<uint8_t>(flags & ~ZeXMLElement::kRootFlag));
    try
    {
        StoreSettings(context, true, true);
    }
    catch (...)
    {
        root->SetFlags(flags);
        throw;
    }
    root->SetFlags(flags);
}

void ZeAudioPlugin::AfterLoadSetup(bool lock)
{
    ZeAudioPlugin& root = GetRoot();
    if (!root.m_initialized)
        return;
    if (lock)
    {
        ZeLockGuard pluginLock(root.GetPluginLock(), true, 1);
        ZeLockGuard processLock(root.GetProcessLock(), true, 1);
        Setup();
    }
    else
    {
        Setup();
    }
    OnSetupFinished.ExecutePendingEvent();
    if (m_hostInterface != nullptr)
        SetHostRestartFlag(true);
    ZeAudioPluginInterface::SendAllAutomation(*this, true);
    RefreshParameterValues();
}

void ZeAudioPlugin::RefreshAfterLoad()
{
    if (HasEditorWindow())
    {
        EnsureEditor().RefreshAfterLoad();
        ReportMissingResources();
        if (m_editor != nullptr)
            m_editor->UpdateMissingFilesIndicator();
    }
    // A device switch refreshes the device view itself once the device's values are back.
    if (!m_deviceSwitchRunning)
        ActualiseDevicesAfterLoading();
}

bool ZeAudioPlugin::LoadPreset(ZeXMLElement& element)
{
    ZeStoreContext context{0, &element};
    StoreSettings(context, false, true);
    if (m_parent == nullptr)
        NotifyPresetLoaded();
    return true;
}

void ZeAudioPlugin::StorePresetContent(ZeStoreContext& context)
{
    // A plug-in whose presets are its multiparameters' values keeps them with its devices; the
    // multiparameter part stores them (a tree without their block loads through Store).
    if (m_multiParameterPresets)
        if (const ZePluginPartMaker* maker = GetPartMaker())
        {
            maker->StoreMultiParameterPreset(*this, context, true);
            return;
        }
    Store(context);
}

bool ZeAudioPlugin::SavePresetContent(ZeXMLElement& element)
{
    try
    {
        ZeStoreContext context{ZeStoreContext::kSaving, &element};
        StorePresetContent(context);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeAudioPlugin::SavePreset");
    }
    return true;
}

void ZeAudioPlugin::NotifyPresetLoaded()
{
    if (m_parent != nullptr)
        return;
    if (m_hostInterface != nullptr)
        m_hostInterface->HostSettingsLoaded();
    NotifyDisplayChanged();
}

// [SECTION] replacement log and missing resources ---------------------------------------------------

void ZeAudioPlugin::FlushParameterReplacementLog(bool force, const ZeString& message)
{
    // Taken whole (the log is empty afterwards): the window may load again, and it shows what was
    // collected up to here.
    ZeString log = GetSharedState().TakeReplacementLog();
    if (!message.IsEmpty())
    {
        ZeString text(message);
        text.Append(log);
        log = text;
    }
    if (log.IsEmpty())
        return;
    if ((force || s_secretFeatures) && HasEditorWindow() && m_showReplacementLog)
        EnsureEditor().ShowReplacementLog(log);
}

void ZeAudioPlugin::AddMissingResource(const ZeString& name)
{
    std::vector<ZeString>& list = GetRoot().m_missingResources;
    for (const ZeString& known : list)
        if (known.EqualsNoCase(name))
            return;
    list.push_back(name);
}

void ZeAudioPlugin::ReportMissingResources()
{
    ZeAudioPlugin& root = GetRoot();
    if (root.m_storeNesting > 0 || root.m_missingResources.empty())
        return;
    ZeString text("Could not find following resources. Please make sure the plugin and resources are properly "
                  "installed and paths to samples and other resources are set correctly. The engine will now "
                  "search for the missing files, just in case you moved them manually. If the samples are not "
                  "found after this process, or if you cancel the search, you will be prompted to launch "
                  "ZeTrovalin, which will automatically install the missing samples.\n\n");
    for (size_t i = 0; i < root.m_missingResources.size(); ++i)
    {
        if (i > 0)
            text.AppendChar(u'\n');
        text.Append(root.m_missingResources[i]);
    }
    const bool find = EnsureEditor().ShowMissingResourcesViewer(text);
    bool searched = false;
    if (find)
    {
        searched = EnsureEditor().FindMissingFiles();
        if (searched)
            root.m_missingResources.clear();
    }
    // A search that was cancelled after the list emptied itself leaves nothing to install.
    if (!(find && !searched && root.m_missingResources.empty()))
        EnsureEditor().CheckDeviceRequirements(root.m_missingResources);
    root.m_missingResources.clear();
}

// [SECTION] settings snapshots and files ------------------------------------------------------------

ZeString ZeAudioPlugin::SettingsRootName(const ZeString& text)
{
    ZeString name;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            name.AppendChar(c);
    }
    name.Append(ZeString("settings"));
    return name;
}

ZeString ZeAudioPlugin::GetSettingsRootName() const
{
    return SettingsRootName(GetIdentifierText());
}

void ZeAudioPlugin::StoreSettingsSnapshot(ZeStoreContext& context)
{
    const bool mark = m_snapshotMark;
    m_snapshotMark = true;
    try
    {
        StoreSettings(context, false, true);
    }
    catch (...)
    {
        m_snapshotMark = mark;
        throw;
    }
    m_snapshotMark = mark;
    if (context.IsSaving())
        context.element->SetAttribute(ZeHashedString(ZeString("Plugin")), ZeVariant(GetIdentifierText()));
}

void ZeAudioPlugin::WriteSettingsFile(const ZeString& path, bool xmlForm)
{
    // The whole file is made in memory first; the file stream writes a temporary file beside
    // the old one and renames it into place only once it is complete.
    ZeXMLElement tree(GetSettingsRootName());
    ZeStoreContext context{ZeStoreContext::kSaving, &tree};
    StoreSettingsSnapshot(context);
    ZeMemoryStream memory;
    if (xmlForm)
    {
        tree.SaveXML(memory, false, false);
    }
    else
    {
        memory.WriteLine(tree.SaveToString(), false);
    }
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    file.Write(memory.GetData(), memory.GetSize());
    file.Close();
}

void ZeAudioPlugin::SaveSettingsFile(const ZeString& path, bool xmlForm)
{
    try
    {
        WriteSettingsFile(path, xmlForm);
    }
    catch (const ZeException& e)
    {
        EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
    }
}

void ZeAudioPlugin::ApplySettingsFile(const ZeString& path)
{
    ZeXMLElement tree;
    tree.LoadFromFile(path);
    ZeStoreContext context{0, &tree};
    StoreSettingsSnapshot(context);
    ZeAudioPluginInterface::SendAllAutomation(*this, false);
}

void ZeAudioPlugin::LoadSettingsFile(const ZeString& path)
{
    try
    {
        ApplySettingsFile(path);
    }
    catch (const ZeException& e)
    {
        EnsureEditor().ShowErrorMessage(e.GetMessage(), ZeErrorBoxPlace::OverEditor);
    }
}

void ZeAudioPlugin::SettingsToText(ZeString& out)
{
    ZeXMLElement tree(GetSettingsRootName());
    ZeStoreContext context{ZeStoreContext::kSaving, &tree};
    StoreSettingsSnapshot(context);
    out = tree.SaveToString();
}

void ZeAudioPlugin::SettingsFromText(const ZeString& text)
{
    ZeXMLElement tree;
    ze::detail::LoadTreeFromText(tree, text);
    ZeStoreContext context{0, &tree};
    StoreSettingsSnapshot(context);
}

void ZeAudioPlugin::LoadPastedSettingsText(const ZeString& text, bool allSlots)
{
    // The whole text is parsed before anything changes.
    ZeXMLElement tree(GetSettingsRootName());
    ze::detail::LoadTreeFromText(tree, text);
    ze::detail::LoadPastedSettings(*this, tree, allSlots);
}

// [SECTION] A-H slots -----------------------------------------------------------------------------

void ZeAudioPlugin::InitializeAHSlots()
{
    ZeXMLElement& slotA = m_ahSlots[0];
    if (slotA.GetAttributeCount() == 0 && slotA.GetSubItemCount() == 0)
    {
        slotA.SetName(GetSettingsRootName());
        slotA.SetFlags(static_cast<uint8_t>(slotA.GetFlags() | ZeXMLElement::kRootFlag));
        ZeStoreContext context{ZeStoreContext::kSaving, &slotA};
        Store(context);
    }
    m_ahInitial.Assign(slotA);
    m_ahInitial.SetFlags(static_cast<uint8_t>(m_ahInitial.GetFlags() | ZeXMLElement::kRootFlag));
}

void ZeAudioPlugin::SaveCurrentAHSlot()
{
    ZeXMLElement& slot = m_ahSlots[m_ahCurrent & 7];
    slot.Clear();
    slot.SetName(GetSettingsRootName());
    slot.SetFlags(static_cast<uint8_t>(slot.GetFlags() | ZeXMLElement::kRootFlag));
    ZeStoreContext context{ZeStoreContext::kSaving, &slot};
    StoreSettingsSnapshot(context);
}

void ZeAudioPlugin::LoadCurrentAHSlot()
{
    ZeXMLElement& slot = m_ahSlots[m_ahCurrent & 7];
    ZeXMLElement& source = (slot.GetAttributeCount() == 0 && slot.GetSubItemCount() == 0) ? m_ahInitial : slot;
    source.SetFlags(static_cast<uint8_t>(source.GetFlags() | ZeXMLElement::kRootFlag));
    ZeStoreContext context{0, &source};
    StoreSettingsSnapshot(context);
    ZeAudioPluginInterface::SendAllAutomation(*this, false);
}

void ZeAudioPlugin::PerformChangeAHPreset()
{
    if (m_ahRequested == m_ahCurrent)
        return;
    SaveCurrentAHSlot();
    m_ahPrevious = m_ahCurrent;
    m_ahCurrent = m_ahRequested & 7;
    LoadCurrentAHSlot();
    EnsureEditor().OnPresetsChanged();
}

void ZeAudioPlugin::SelectAHSlot(int32_t index)
{
    m_ahRequested = index & 7;
    PerformChangeAHPreset();
}

void ZeAudioPlugin::OnAHPresetAB()
{
    const int32_t target = m_ahPrevious >= 0 ? m_ahPrevious : (m_ahRequested == 0 ? 1 : 0);
    SelectAHSlot(target);
}

bool ZeAudioPlugin::SelectCategorizerProgram(int32_t program, int32_t channel)
{
    // Bank and program pick a device of the browser's list and one of its presets.
    ZeCategorizer& categorizer = GetDeviceBrowserState().categorizer;
    const int32_t count = categorizer.GetItemCount();
    if (count == 0)
        return false;
    const ZeString name = categorizer.GetItem(std::clamp(GetMIDIBank(channel), 0, count - 1))->name;
    if (!ZeFile::CombinePath(GetDeviceFolder(), name).EqualsNoCase(GetDevicePath()))
        LoadDevice(name, true);
    try
    {
        GetDevicePresetManager().SelectPresetByIndex(m_editor != nullptr ? m_editor->GetEditorWindow() : nullptr,
                                                     program);
    }
    catch (const ZeException&)
    {
        // A preset that cannot be loaded leaves the device as it was loaded.
    }
    return true;
}

void ZeAudioPlugin::ProcessProgramChange(int32_t program, int32_t channel)
{
    if (m_isSubPlugin)
        return;
    if (m_midiOptions.programChangeCategorizer && !m_defaultDeviceFromConfiguration && !m_deviceList &&
        SelectCategorizerProgram(program, channel))
        return;
    if (m_midiOptions.programChangeFromFolder &&
        (m_midiOptions.programChangeChannel == 0 || m_midiOptions.programChangeChannel == channel + 1))
    {
        // Folder presets belong to the plug-in's preset manager.
        EnsureEditor().SelectProgramInFolder(program);
        return;
    }
    // A plug-in without slots has no slot states to switch to: loading one would put its
    // parameters back to their defaults.
    if (!m_hasAHSlots)
        return;
    const int32_t slot = ((program % 8) + 8) % 8;
    if (slot != m_ahRequested)
        SelectAHSlot(slot);
}
