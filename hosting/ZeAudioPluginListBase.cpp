// The list-hosting base: adding and removing modules under the root's locks, names and the store.
#include "hosting/ZeAudioPluginListBase.h"

#include "core/ZeException.h"
#include "core/text/format/ZeFormatter.h"
#include "hosting/ZeHosting_Internal.h"

namespace
{
using ze::detail::Key;
} // namespace

// [SECTION] modules ---------------------------------------------------------------------------------------------

ZeAudioPluginListBase::Module::Module(ZeAudioPluginListBase& owner, const ZeProcessorType& type, const ZeString& name)
    : SubPlugin(owner, type.displayName, name, type.typeName, type.factory, true)
    , m_type(&type)
{
    // Kept out of the stores (the owner stores it by name), on, counted among the host parameters.
    Enabled.SetupHiddenSwitch(nullptr, ZeString("Enabled"), nullptr, true, {}, nullptr, true, 0);
    Enabled.OnChange.AddHandler(this,
                                [o = &owner](ZeParameterEventArgs&)
                                {
                                    o->OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{o, 0});
                                    o->RefreshEditorPanel();
                                });
    GetPlugin().GetBypassParameter().OnChange.AddHandler(this, [o = &owner](ZeParameterEventArgs&)
                                                         { o->RefreshEditorPanel(); });
    // A module whose latency changed has the list re-check its own (the list's latency events are
    // not linked to its modules').
    GetPlugin().OnLatencyCheck.AddHandler(this,
                                          [o = &owner](ZePluginEventArgs& args) { o->OnLatencyCheckRequest(args); });
    type.LoadInitialPreset(GetPlugin());
}

void ZeAudioPluginListBase::Module::RegisterMeters(ZeAudioPluginWithFX& target, const ZeString& prefix)
{
    SubPlugin::RegisterMeters(target, prefix);
    target.AddParameter(&Enabled, prefix);
}

void ZeAudioPluginListBase::Module::StoreModule(ZeStoreContext& context)
{
    const bool named = !context.IsSaving() && context.element->FindAttribute(Key<"Name">()) != nullptr;
    StoreModuleNames(context, *this);
    if (named)
        Caption = Id;
    Enabled.StoreNamed_Bool(context, ZeString("Enabled"));
    Store(context);
}

// [SECTION] the list --------------------------------------------------------------------------------------------

ZeAudioPluginListBase::ZeAudioPluginListBase()
{
    m_linkLatencyEvents = false;
    m_metersAsParameters = true;
}

ZeAudioPluginListBase::~ZeAudioPluginListBase()
{
    // The editor shows the modules: it lets them go before they are deleted.
    NotifySubPluginRemoved(nullptr);
}

ZeAudioPluginListBase::Module* ZeAudioPluginListBase::AddModule(const ZeProcessorType& type, bool notify)
{
    ZeStructuralEdit edit(*this, notify);
    if (notify)
        OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    // The host's records point at the modules' parameters: the list is made again afterwards.
    ClearParameters();
    auto* module = new Module(*this, type, MakeUniqueName(type.baseName));
    // Inserted by the user into a running chain, the module fades in from its input; one added
    // before the plug-in is set up plays from its first block.
    if (notify && IsInitialized())
        module->Fade.Reset(false);
    SetSelected(GetModuleCount() - 1);
    if (notify)
        NotifyListChanged();
    else if (IsInitialized())
        InitializeParameters(true);
    return module;
}

void ZeAudioPluginListBase::RemoveModule(int32_t position, bool notify)
{
    ZeStructuralEdit edit(*this, notify);
    if (notify)
        OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    const int32_t index = PositionToIndex(position);
    if (index < 0 || index >= GetModuleCount())
        throw ZeException(ZeString("ZeAudioPluginListBase::RemoveModule"), ZeString("Index out of range."));
    NotifySubPluginRemoved(GetModule(index).GetPluginPointer());
    ClearParameters();
    DeleteSubPlugin(index);
    OnPositionRemoved(position);
    if (notify)
        NotifyListChanged();
    else if (IsInitialized())
        InitializeParameters(true);
}

void ZeAudioPluginListBase::ClearModules() noexcept
{
    // No editor may show a module's plug-in once the modules go.
    NotifySubPluginRemoved(nullptr);
    ClearParameters();
    DeleteSubPlugins();
    // Voices built for the old list no longer match it.
    m_configurationStamp.fetch_add(1);
}

void ZeAudioPluginListBase::NotifyListChanged()
{
    m_configurationStamp.fetch_add(1);
    OnAfterChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    if (IsInitialized())
        InitializeParameters(true);
    const int32_t before = m_reportedNetworkLatency;
    Setup();
    m_reportedNetworkLatency = GetProcessingLatency();
    if (m_reportedNetworkLatency != before)
    {
        OnLatencyChangedEvent.ExecuteImmediately(ZePluginEventArgs{this, 0});
        RequestLatencyCheck(false);
    }
}

void ZeAudioPluginListBase::Teardown()
{
    ZeAudioPluginProcessorHost::Teardown();
    ClearModules();
}

void ZeAudioPluginListBase::LoadModules(ZeXMLElement& plugins)
{
    // Everything that can be found wrong with the element is found before the list changes.
    ZeArray<ZeXMLElement*> items;
    plugins.GetSubItems(ZeString("Plugin"), items);
    for (ZeXMLElement* item : items)
        item->GetRequiredAttribute(Key<"Name">());
    ZeString left;
    int32_t loaded = 0;
    ClearModules();
    for (ZeXMLElement* item : items)
    {
        const ZeString name = item->GetRequiredAttribute(Key<"Name">()).ToString();
        const ZeProcessorType* type = FindTypeWithAliases(name);
        if (type == nullptr)
            continue;
        if (loaded >= GetModuleLimit())
        {
            // The list holds no more: the modules left out are named in the load report.
            if (!left.IsEmpty())
                left.Append(ZeString(", "));
            left.Append(item->GetAttributeString(Key<"FullName">(), name));
            continue;
        }
        auto* module = new Module(*this, *type, MakeUniqueName(type->baseName));
        ZeStoreContext sub{0, item};
        module->StoreModule(sub);
        ++loaded;
    }
    OnModulesLoaded(loaded);
    if (!left.IsEmpty())
        AddLoadError(ZeFormatter(ZeString("The list holds at most {0} modules; not loaded: {1}."))
                         .AddInteger(GetModuleLimit())
                         .AddString(left)
                         .GetText(),
                     ZeString("ZeAudioPluginListBase::Store"));
}

void ZeAudioPluginListBase::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    const bool restricted = element.GetRootFlag() != 0;
    if (context.IsSaving())
    {
        if (m_modularCollapsed)
            element.SetAttribute(Key<"ModularCollapsed">(), ZeVariant(true));
        ZeXMLElement* plugins = element.FindOrAddSubItem(ZeString("Plugins"));
        plugins->RemoveAllSubItems();
        for (int32_t i = 0; i < GetModuleCount(); ++i)
        {
            ZeStoreContext sub = context.Sub(plugins->AddSubItem(ZeString("Plugin")));
            GetModule(i).StoreModule(sub);
        }
        element.SetAttribute(Key<"SelectedPlugin">(), ZeVariant(GetSelected()));
        ZeAudioPlugin::Store(context);
        return;
    }
    // The links of the plug-in's own multiparameters and modulators go before the modules do: none
    // may name a module's parameter while the list is rebuilt. The base store below finds them gone.
    ClearLinksForLoad(context);
    if (!restricted)
    {
        ZeXMLAttribute* collapsed = element.FindAttribute(Key<"ModularCollapsed">());
        m_modularCollapsed = collapsed != nullptr && collapsed->GetValue().ToBool();
    }
    OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    ZeString errorMessage;
    ZeString errorContext;
    if (ZeXMLElement* plugins = element.FindSubItem(ZeString("Plugins")))
    {
        // What the list held, to go back to when the load fails half-way.
        ZeXMLElement previous(ZeString("Plugins"));
        for (int32_t i = 0; i < GetModuleCount(); ++i)
        {
            ZeStoreContext sub{ZeStoreContext::kSaving, previous.AddSubItem(ZeString("Plugin"))};
            GetModule(i).StoreModule(sub);
        }
        const int32_t previousSelection = GetSelected();
        try
        {
            LoadModules(*plugins);
            ZeXMLAttribute* selected = element.FindAttribute(Key<"SelectedPlugin">());
            SetSelected(selected != nullptr ? selected->GetValue().ToInt() : 0);
        }
        catch (const ZeException& e)
        {
            errorMessage = e.GetMessage();
            errorContext = e.GetContext();
            try
            {
                LoadModules(previous);
            }
            catch (const ZeException&)
            {
                ClearModules();
            }
            SetSelected(previousSelection);
        }
    }
    // Names repeated by the stored list (or by hand) get the next free name of their type.
    RepairRepeatedNames();
    OnAfterChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    if (!errorMessage.IsEmpty())
        AddLoadError(errorMessage, errorContext);
    if (IsInitialized())
        InitializeParameters(true);
    ZeAudioPlugin::Store(context);
}

void ZeAudioPluginListBase::RenameModule(Module& module, const ZeString& name)
{
    ZeStructuralEdit edit(*this, true);
    OnBeforeChange.ExecuteImmediately(ZePluginEventArgs{this, 0});
    ClearParameters();
    module.Name = name.IsEmpty() ? MakeUniqueName(module.GetType().baseName) : name;
    module.Renamed = true;
    NotifyListChanged();
    // The editor shows the selected module's editor again.
    NotifyStructureChanged();
}

// [SECTION] what the editor is told ----------------------------------------------------------------------------

void ZeAudioPluginListBase::RefreshEditorPanel()
{
    // The list editor lists the rows anew before the window is painted.
    NotifyDisplayChanged();
}

void ZeAudioPluginListBase::ProcessUpdate()
{
    // Only the modules whose editors are visible are updated.
    ZeAudioPlugin::ProcessUpdate();
    if (Module* module = GetSelectedModule())
        module->GetPlugin().ProcessUpdate();
    NotifyPeriodicUpdate();
}

void ZeAudioPluginListBase::RefreshAfterLoad()
{
    ZeAudioPluginProcessorHost::RefreshAfterLoad();
    NotifyStateLoaded();
}
