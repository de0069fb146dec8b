// The module editor panel of the modular plug-in and the plug-in's operations on its panels and
// external editor windows.
#include "hosting/editors/ZeModularPluginPanel.h"

#include "gui/ZeGuiModule.h"
#include "hosting/ZeAudioPluginModular.h"

#include <algorithm>

ZeModularPluginPanel::ZeModularPluginPanel(ZeAudioPluginModular& owner, ZeControl* parent, const ZeString& id)
    : ZePanel(parent, id, true)
    , m_owner(&owner)
{
}

ZeModularPluginPanel::~ZeModularPluginPanel()
{
    ShowPlugin(nullptr);
}

void ZeModularPluginPanel::ShowPlugin(ZeAudioPlugin* plugin)
{
    if (m_plugin == plugin)
        return;
    if (m_plugin != nullptr)
        m_plugin->RemoveEmbeddedEditor();
    m_plugin = plugin;
    if (plugin != nullptr)
        plugin->BuildEmbeddedEditor(this);
}

// [SECTION] the modular plug-in's panels and windows ---------------------------------------------------------------

void ZeAudioPluginModular::ShowModule(ZeModularPluginPanel* panel, Module* module, bool relayout)
{
    if (panel == nullptr)
        return;
    panel->ShowPlugin(module != nullptr ? module->GetPluginPointer() : nullptr);
    if (module != nullptr && relayout)
    {
        panel->ComputeMinimalSize();
        panel->RequestRepaint();
    }
}

void ZeAudioPluginModular::ShowModuleInPanel(ZeModularPluginPanel* panel, Module* module, bool external)
{
    if (panel == nullptr)
        return;
    if (module == nullptr)
    {
        ShowModule(panel, nullptr, false);
        return;
    }
    // A plug-in that shows its editor elsewhere (its own window) is left there. Embedded or
    // external, the editor is built the same way here.
    if (module->GetPlugin().HasEditorWindow())
        return;
    (void)external;
    SetPanelCaption(panel, module);
    ShowModule(panel, module, panel == PluginPanel);
}

void ZeAudioPluginModular::SetPanelCaption(ZeModularPluginPanel* panel, Module* module)
{
    if (panel != nullptr && module != nullptr)
        panel->SetCaption(module->Name, 2);
}

ZeModularPluginPanel* ZeAudioPluginModular::FindExternalEditor(const Module& module) const noexcept
{
    for (const auto& window : ExternalEditors)
        if (window->GetPlugin() == module.GetPluginPointer())
            return window.get();
    return nullptr;
}

ZeModularPluginPanel* ZeAudioPluginModular::OpenExternalEditor(Module& module)
{
    if (PluginPanel != nullptr && &module == GetModuleAt(SelectedLane, SelectedRow))
        ShowModule(PluginPanel, nullptr, false);
    // The operation toggles: a window already open for the module closes.
    if (ZeModularPluginPanel* open = FindExternalEditor(module))
    {
        open->CloseWindow();
        return nullptr;
    }
    ZeString id("ExternalEditor");
    id.Append(module.Caption);
    // A top-level window of the editor's GUI module, owned by the plug-in's editor window.
    ZeControl* container = GetEditorContainer();
    auto* gui = container != nullptr ? dynamic_cast<ZeWindowsModule*>(container->module) : nullptr;
    if (gui == nullptr || gui->GetRootWindow() == nullptr)
        return nullptr;
    auto window = std::make_unique<ZeModularPluginPanel>(*this, gui->GetRootWindow(), id);
    window->controlType = 2;
    ZeModularPluginPanel* raw = window.get();
    window->InitializeAsWindow(GetEditorWindow(), module.Name);
    ShowModuleInPanel(raw, &module, true);
    window->NotifyEvent.AddHandler(this, [this, raw](ZeControlEventArgs&) { OnExternalEditorClosed(*raw); });
    window->ComputeMinimalSize();
    window->ShowWindow();
    ExternalEditors.push_back(std::move(window));
    return raw;
}

ZeModularPluginPanel* ZeAudioPluginModular::ExternalEditor(int32_t lane, int32_t row)
{
    Module* module = GetModuleAt(lane, row);
    return module != nullptr ? OpenExternalEditor(*module) : nullptr;
}

void ZeAudioPluginModular::OnExternalEditorClosed(ZeModularPluginPanel& window)
{
    // The emptied window is deleted by the next periodic update, outside its own event.
    for (const auto& open : ExternalEditors)
        if (open.get() == &window && !window.IsNativeWindowVisible())
        {
            ShowModule(&window, nullptr, false);
            ShowSelectedEditor();
            return;
        }
}

void ZeAudioPluginModular::ClearPanel(ZeModularPluginPanel* panel)
{
    ShowModule(panel, nullptr, false);
    ShowSelectedEditor();
}

void ZeAudioPluginModular::ShowSelectedEditor()
{
    if (PluginPanel == nullptr)
        return;
    Module* module = GetModuleAt(SelectedLane, SelectedRow);
    if (module != nullptr && FindExternalEditor(*module) != nullptr)
        module = nullptr;
    ShowModuleInPanel(PluginPanel, module, false);
    if (module == nullptr)
        ShowModule(PluginPanel, nullptr, false);
}

void ZeAudioPluginModular::CloseModuleEditors(const Module& module)
{
    if (PluginPanel != nullptr && PluginPanel->GetPlugin() == module.GetPluginPointer())
        ShowModule(PluginPanel, nullptr, false);
    auto it = std::find_if(ExternalEditors.begin(), ExternalEditors.end(),
                           [&](const auto& window) { return window->GetPlugin() == module.GetPluginPointer(); });
    if (it != ExternalEditors.end())
        ExternalEditors.erase(it);
}

void ZeAudioPluginModular::ProcessUpdate()
{
    ZeAudioPlugin::ProcessUpdate();
    if (Module* module = GetModuleAt(SelectedLane, SelectedRow))
        module->GetPlugin().ProcessUpdate();
    for (size_t i = 0; i < ExternalEditors.size();)
    {
        if (ZeAudioPlugin* plugin = ExternalEditors[i]->GetPlugin())
        {
            plugin->ProcessUpdate();
            ++i;
        }
        else
            ExternalEditors.erase(ExternalEditors.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
