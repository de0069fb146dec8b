// ZeAudioPluginModularEditor: the modular plug-in's editor object: its module panels, the external
// editor windows of its modules and the banks button's window.
#include "drawing/ZeContent.h"
#include "gui/ZeCaptionButton.h"
#include "hosting/ZeAudioPluginModular.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeHostingEditors_Internal.h"
#include "hosting/editors/ZeModularBanksWindow.h"
#include "hosting/editors/ZeModularPluginPanel.h"

ZeAudioPluginModularEditor::ZeAudioPluginModularEditor(ZeAudioPluginModular& plugin)
    : ZeAudioPluginEditor(plugin)
    , m_plugin(plugin)
    , m_externalEditors(std::make_unique<ZeExternalEditors>())
{
}

ZeAudioPluginModularEditor::~ZeAudioPluginModularEditor() = default;

void ZeAudioPluginModularEditor::OnPeriodicUpdate()
{
    m_externalEditors->Update();
}

void ZeAudioPluginModularEditor::OnSubPluginRemoved(const ZeAudioPlugin* plugin)
{
    ze::detail::CloseEditorsOfRemovedPlugin(plugin, m_plugin, *m_externalEditors, PluginPanel,
                                            [this](const Module& module) { CloseModuleEditors(module); });
}

void ZeAudioPluginModularEditor::ShowModule(ZePluginPanel* panel, Module* module, bool relayout)
{
    if (panel == nullptr)
        return;
    // A banks window belongs to the module shown before: it goes whatever comes next.
    auto* modular = dynamic_cast<ZeModularPluginPanel*>(panel);
    if (modular != nullptr)
    {
        modular->SetModule(module);
        modular->CloseBanksWindow();
    }
    // The designer's panel offers the module's own window ("Maximize"); an external window does not.
    panel->SetPlugin(module != nullptr ? module->GetPluginPointer() : nullptr, nullptr,
                     modular != nullptr && panel == PluginPanel, module != nullptr && relayout);
    if (modular != nullptr && module != nullptr)
        modular->AddBanksButton();
}

void ZeAudioPluginModularEditor::OnBanksButton(ZeModularPluginPanel& panel)
{
    panel.OpenBanksWindow();
}

void ZeAudioPluginModularEditor::ShowModuleInPanel(ZePluginPanel* panel, Module* module, bool external)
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

void ZeAudioPluginModularEditor::SetPanelCaption(ZePluginPanel* panel, Module* module)
{
    if (panel != nullptr && module != nullptr)
        panel->SetCaption(module->Name, 2);
}

ZePluginPanel* ZeAudioPluginModularEditor::FindExternalEditor(const Module& module) const noexcept
{
    return m_externalEditors->Find(module.GetPluginPointer());
}

ZePluginPanel* ZeAudioPluginModularEditor::OpenExternalEditor(Module& module)
{
    if (PluginPanel != nullptr && &module == m_plugin.GetModuleAt(m_plugin.SelectedLane, m_plugin.SelectedRow))
        ShowModule(PluginPanel, nullptr, false);
    // The operation toggles: a window already open for the module closes.
    if (ZePluginPanel* open = FindExternalEditor(module))
    {
        open->CloseWindow();
        return nullptr;
    }
    ZeControl* root = ZePluginPanel::WindowRootOf(m_plugin);
    if (root == nullptr || module.GetPlugin().HasEditorWindow())
        return nullptr;
    ZeString id("ExternalEditor");
    id.Append(module.Caption);
    ZePluginPanel* window = m_externalEditors->Open(std::make_unique<ZeModularPluginPanel>(m_plugin, root, id),
                                                    m_plugin, module.GetPlugin(), module.Name);
    window->NotifyEvent.AddHandler(this, [this, window](ZeControlEventArgs&) { OnExternalEditorClosed(*window); });
    return window;
}

ZePluginPanel* ZeAudioPluginModularEditor::ExternalEditor(int32_t lane, int32_t row)
{
    Module* module = m_plugin.GetModuleAt(lane, row);
    return module != nullptr ? OpenExternalEditor(*module) : nullptr;
}

void ZeAudioPluginModularEditor::OnExternalEditorClosed(ZePluginPanel& window)
{
    // The emptied window is deleted by the next periodic update, outside its own event.
    if (!m_externalEditors->Contains(&window) || window.IsNativeWindowVisible())
        return;
    window.ShowPlugin(nullptr, false);
    ShowSelectedEditor();
}

void ZeAudioPluginModularEditor::ClearPanel(ZePluginPanel* panel)
{
    ShowModule(panel, nullptr, false);
    ShowSelectedEditor();
}

void ZeAudioPluginModularEditor::ShowSelectedEditor()
{
    if (PluginPanel == nullptr)
        return;
    Module* module = m_plugin.GetModuleAt(m_plugin.SelectedLane, m_plugin.SelectedRow);
    if (module != nullptr && FindExternalEditor(*module) != nullptr)
        module = nullptr;
    ShowModuleInPanel(PluginPanel, module, false);
    if (module == nullptr)
        ShowModule(PluginPanel, nullptr, false);
}

void ZeAudioPluginModularEditor::CloseModuleEditors(const Module& module)
{
    if (PluginPanel != nullptr && PluginPanel->GetPlugin() == module.GetPluginPointer())
        ShowModule(PluginPanel, nullptr, false);
    m_externalEditors->Remove(module.GetPluginPointer());
}

void ZeAudioPluginModularEditor::SetupGUI()
{
    ZeAudioPluginEditor::SetupGUI();
    SetPanelCaption(PluginPanel, m_plugin.GetModuleAt(m_plugin.SelectedLane, m_plugin.SelectedRow));
    for (int32_t i = 0; i < m_plugin.GetModuleCount(); ++i)
        if (ZePluginPanel* window = FindExternalEditor(m_plugin.GetModule(i)))
            window->SetCaption(m_plugin.GetModule(i).Name, 2);
}
