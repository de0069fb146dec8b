// The list hosts' module editors: the parameters panel that shows the selected module and the
// external editor windows of the others.
#include "controls/panels/ZeCollapsiblePanel.h"
#include "controls/panels/ZePanel.h"
#include "controls/panels/ZeScroller.h"
#include "core/threads/ZeLock.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeStyleUnits.h"
#include "gui/layouts/ZeLayout.h"
#include "hosting/ZeAudioPluginListBase.h"
#include "hosting/editors/ZeHostedPluginEditors.h"
#include "hosting/editors/ZeHostingEditors_Internal.h"
#include "hosting/editors/ZeModuleListPanel.h"
#include "hosting/editors/ZePluginPanel.h"

ZeAudioPluginListBaseEditor::ZeAudioPluginListBaseEditor(ZeAudioPluginListBase& plugin)
    : ZeAudioPluginEditor(plugin)
    , m_plugin(plugin)
    , m_externalEditors(std::make_unique<ZeExternalEditors>())
{
}

ZeAudioPluginListBaseEditor::~ZeAudioPluginListBaseEditor() = default;

void ZeAudioPluginListBaseEditor::OnDisplayChanged()
{
    RefreshListControl();
    ZeAudioPluginEditor::OnDisplayChanged();
}

void ZeAudioPluginListBaseEditor::OnPeriodicUpdate()
{
    m_externalEditors->Update();
}

void ZeAudioPluginListBaseEditor::OnSubPluginRemoved(const ZeAudioPlugin* plugin)
{
    ze::detail::CloseEditorsOfRemovedPlugin(plugin, m_plugin, *m_externalEditors, ParametersPanel,
                                            [this](const Module& module) { CloseModuleEditors(module); });
}

void ZeAudioPluginListBaseEditor::SetPanelCaption(ZePluginPanel* panel, Module* module)
{
    if (panel != nullptr && module != nullptr)
        panel->SetCaption(module->Name, 2);
}

void ZeAudioPluginListBaseEditor::ShowModuleInPanel(ZePluginPanel* panel, Module* module, bool /*external*/)
{
    RefreshListControl();
    if (panel == nullptr)
        return;
    if (module == nullptr)
    {
        panel->ShowPlugin(nullptr, true);
        return;
    }
    // A plug-in that shows its editor in a window of its own keeps it there.
    if (module->GetPlugin().HasEditorWindow())
        return;
    SetPanelCaption(panel, module);
    panel->ShowPlugin(module->GetPluginPointer(), true);
    if (panel == ParametersPanel)
        AddMaximizeButton(*panel);
}

void ZeAudioPluginListBaseEditor::AddMaximizeButton(ZePluginPanel& panel)
{
    for (ZeCaptionButton* button : panel.captionButtons)
        if (button->id == ZeString("Maximize"))
            return;
    // The selected module's editor moves into a window of its own.
    ZeCaptionButton* button = ZePluginPanel::NewMaximizeButton();
    button->ClickEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                  { ExternalEditor(m_plugin.PositionToIndex(m_plugin.GetSelected())); });
    panel.AddCaptionButton(button);
}

void ZeAudioPluginListBaseEditor::ShowSelectedEditor()
{
    Module* module = m_plugin.GetSelectedModule();
    RefreshListControl();
    if (ParametersPanel == nullptr)
        return;
    if (module == nullptr)
    {
        ParametersPanel->ShowPlugin(nullptr, true);
        return;
    }
    // An editor shown in an external window stays there; the panel is left as it is.
    if (FindExternalEditor(*module) != nullptr)
        return;
    ShowModuleInPanel(ParametersPanel, module, false);
}

ZePluginPanel* ZeAudioPluginListBaseEditor::FindExternalEditor(const Module& module) const noexcept
{
    return m_externalEditors->Find(module.GetPluginPointer());
}

ZePluginPanel* ZeAudioPluginListBaseEditor::ExternalEditor(int32_t index)
{
    if (index < 0 || index >= m_plugin.GetModuleCount())
        return nullptr;
    Module& module = m_plugin.GetModule(index);
    // The editor moves: out of the parameters panel first.
    if (ParametersPanel != nullptr && &module == m_plugin.GetSelectedModule())
    {
        RefreshListControl();
        ParametersPanel->ShowPlugin(nullptr, true);
    }
    if (ZePluginPanel* open = FindExternalEditor(module))
    {
        // Its editor returns to the parameters panel when the close event arrives.
        open->CloseWindow();
        return nullptr;
    }
    ZeControl* root = ZePluginPanel::WindowRootOf(m_plugin);
    if (root == nullptr || module.GetPlugin().HasEditorWindow())
        return nullptr;
    ZeString id("ExternalEditor");
    id.Append(module.Caption);
    RefreshListControl();
    ZePluginPanel* window =
        m_externalEditors->Open(std::make_unique<ZePluginPanel>(root, id), m_plugin, module.GetPlugin(), module.Name);
    window->NotifyEvent.AddHandler(this, [this, window](ZeControlEventArgs&) { OnExternalEditorClosed(*window); });
    return window;
}

void ZeAudioPluginListBaseEditor::OnExternalEditorClosed(ZePluginPanel& window)
{
    if (!m_externalEditors->Contains(&window) || window.IsNativeWindowVisible())
        return;
    RefreshListControl();
    window.ShowPlugin(nullptr, false);
    ShowSelectedEditor();
}

void ZeAudioPluginListBaseEditor::ClearPanel(ZePluginPanel* panel)
{
    RefreshListControl();
    if (panel != nullptr)
        panel->ShowPlugin(nullptr, true);
    ShowSelectedEditor();
}

void ZeAudioPluginListBaseEditor::ReleaseEditor()
{
    ZeLockGuard lock(m_plugin.GetEditorLock(), true, 1);
    ListPanel = nullptr;
    if (ParametersPanel != nullptr)
        ParametersPanel->ShowPlugin(nullptr, false);
    ParametersPanel = nullptr;
    m_externalEditors->Clear();
}

void ZeAudioPluginListBaseEditor::BuildPluginEditor(ZeControl* client)
{
    // Everything sits in a sideways scroller that fills the editor area, so that a narrow editor
    // scrolls the list and the panel instead of cutting them off.
    auto* scroller = new ZeScroller(client, ZeString("ModularHScroller"), ZeScroller::kHorizontal, 0);
    client->SetOverlayControl(scroller);
    ZeControl* container = scroller->container;
    auto* collapse = new ZeCollapsiblePanel(container, ZeString("ModularCollapse"), ZeString("Module list"), 1, 0,
                                            nullptr, nullptr, true, false);
    collapse->BindCollapsed(ZeBoolBinding::Outside(&m_plugin.m_modularCollapsed));
    ZeSideLayout::ZeSideLayout_Left(container)->AddControl(collapse);
    ListPanel = CreateListPanel(collapse->container);
    if (ListPanel != nullptr)
    {
        collapse->container->SetOverlayControl(ListPanel);
        ListPanel->ChangeEvent.AddHandler(this, [this](ZeControlEventArgs&) { OnListPanelChanged(); });
    }
    auto* panel = new ZePluginPanel(container, ZeString("PluginParameters"), true);
    container->SetOverlayControl(panel);
    panel->MaximizeEvent.AddHandler(this, [this](ZeControlEventArgs&)
                                    { ExternalEditor(m_plugin.PositionToIndex(m_plugin.GetSelected())); });
    ParametersPanel = panel;
    ShowSelectedEditor();
    // The editor opens wide enough for the list and the module's editor as they are now; the
    // scroller scrolls what grows past that later, or a window the user makes narrower.
    container->ComputeMinimalSize();
    scroller->minimalClientSize.width = ZeStyleUnitsFromPixels(*scroller, container->minimalSize.width, false);
}

void ZeAudioPluginListBaseEditor::DestroyEditorContents()
{
    ReleaseEditor();
    ZeAudioPluginEditor::DestroyEditorContents();
}

void ZeAudioPluginListBaseEditor::RefreshListControl()
{
    if (ListPanel != nullptr)
        ListPanel->Refresh();
}

void ZeAudioPluginListBaseEditor::CloseModuleEditors(const Module& module)
{
    if (ParametersPanel != nullptr && ParametersPanel->GetPlugin() == module.GetPluginPointer())
        ParametersPanel->ShowPlugin(nullptr, true);
    m_externalEditors->Remove(module.GetPluginPointer());
}

void ZeAudioPluginListBaseEditor::SetupGUI()
{
    ZeAudioPluginEditor::SetupGUI();
    SetPanelCaption(ParametersPanel, m_plugin.GetSelectedModule());
    for (int32_t i = 0; i < m_plugin.GetModuleCount(); ++i)
        if (ZePluginPanel* window = FindExternalEditor(m_plugin.GetModule(i)))
            window->SetCaption(m_plugin.GetModule(i).Name, 2);
}
