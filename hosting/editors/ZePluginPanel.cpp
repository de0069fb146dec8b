// The hosted plug-in panel and the external editor windows.
#include "hosting/editors/ZePluginPanel.h"

#include "drawing/ZeContent.h"
#include "drawing/ZeContent_Builders.h"
#include "drawing/ZeStandardIconNames.h"
#include "gui/ZeCaptionButton.h"
#include "gui/ZeGuiModule.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"

#include <algorithm>

ZePluginPanel::ZePluginPanel(ZeControl* parent, const ZeString& id, bool captionMode)
    : ZePanel(parent, id, true)
    , m_captionMode(captionMode)
{
    // What the hosted plug-in shows here (its caption buttons' switches among it) belongs to that
    // plug-in, not to the window state of the host that shows it.
    flags.saveSubControlState = false;
}

ZePluginPanel::~ZePluginPanel()
{
    if (m_plugin != nullptr)
        Empty();
}

void ZePluginPanel::Empty()
{
    if (m_plugin != nullptr)
        ZeAudioPluginEditor::Of(m_plugin)->RemoveEmbeddedEditor();
    // Everything the editor built goes with it: controls, layouts, caption buttons and help. The
    // style's caption bar of the panel itself (its first child while the panel has a caption) stays.
    const bool captionBar = !children.IsEmpty() && children[0]->id == ZeString("CaptionPanel");
    DeleteChildren(captionBar ? 1 : 0);
    while (!captionButtons.IsEmpty())
        captionButtons[captionButtons.Count() - 1]->Remove();
    SetHelp(ZeString());
    m_plugin = nullptr;
    m_enableButton = nullptr;
}

void ZePluginPanel::SetPlugin(ZeAudioPlugin* plugin, bool* enable, bool showMaximize, bool relayout)
{
    if (plugin != m_plugin)
    {
        Empty();
        m_plugin = plugin;
        if (plugin == nullptr)
        {
            SetEnabled(false);
            SetCaption(GetCaption(), 0);
        }
        else
        {
            SetEnabled(true);
            if (m_captionMode)
                SetCaption(GetCaption(), 2);
            // The hosted editor learns whether it sits beside its host's list or in a window of
            // its own before it is built: its layout follows.
            plugin->SetListedInHost(window != this);
            ZeAudioPluginEditor::Of(plugin)->BuildEmbeddedEditor(this);
            if (m_captionMode)
            {
                // The hosted plug-in's own caption buttons (Random, Bypass ...) come first, unless
                // its editor has no top bar.
                if (!plugin->GetEditorOptions().noTopBar)
                    ZeAudioPluginEditor::Of(plugin)->AddStandardCaptionButtons(this);
                if (showMaximize)
                {
                    ZeCaptionButton* maximize = NewMaximizeButton();
                    maximize->ClickEvent.AddHandler(this, [this](ZeControlEventArgs& args)
                                                    { MaximizeEvent.ExecuteImmediately(args); });
                    AddCaptionButton(maximize);
                }
                if (enable != nullptr)
                {
                    ZeContentPtr content = ZeContentPtr_LiteralIcon("Enable", kZeIconEnable, 1, 0);
                    m_enableButton =
                        ZeCaptionButton::ZeCaptionButton_Enable(ZeBoolBinding::Outside(enable), this, false, content);
                    // The switch leads the caption, ahead of the plug-in's own buttons.
                    InsertCaptionButton(0, m_enableButton);
                }
            }
        }
    }
    if (relayout)
    {
        ComputeMinimalSize();
        RequestRepaint();
    }
}

ZeCaptionButton* ZePluginPanel::NewMaximizeButton()
{
    ZeContentPtr content = ZeContentPtr_LiteralIcon("Maximize", kZeIconMaximize, 1, 0);
    auto* maximize = new ZeCaptionButton(ZeString("Maximize"), content, false, {});
    maximize->SetHelp(ZeString("<name><img icon=maximize> Show window</name> button displays the plugin in a dedicated "
                               "pop-up window. You can do the same thing by Shift + click on the processor item in "
                               "the modular grid."));
    return maximize;
}

ZeControl* ZePluginPanel::WindowRootOf(const ZeAudioPlugin& host)
{
    ZeControl* container = ZeAudioPluginEditor::Of(host).GetEditorContainer();
    auto* gui = container != nullptr ? dynamic_cast<ZeWindowsModule*>(container->module) : nullptr;
    return gui != nullptr ? gui->GetRootWindow() : nullptr;
}

ZeExternalEditors::ZeExternalEditors() = default;

ZeExternalEditors::~ZeExternalEditors()
{
    Clear();
}

ZePluginPanel* ZeExternalEditors::Open(std::unique_ptr<ZePluginPanel> window, ZeAudioPlugin& host, ZeAudioPlugin& shown,
                                       const ZeString& caption)
{
    window->controlType = 2;
    window->InitializeAsWindow(ZeAudioPluginEditor::Of(host).GetEditorWindow(), caption);
    window->SetCaption(caption, 2);
    window->ShowPlugin(&shown, false);
    window->ComputeMinimalSize();
    window->ShowWindow();
    m_windows.push_back(std::move(window));
    return m_windows.back().get();
}

ZePluginPanel* ZeExternalEditors::Find(const ZeAudioPlugin* plugin) const noexcept
{
    for (const auto& window : m_windows)
        if (window->GetPlugin() == plugin)
            return window.get();
    return nullptr;
}

bool ZeExternalEditors::Contains(const ZePluginPanel* window) const noexcept
{
    return std::any_of(m_windows.begin(), m_windows.end(), [&](const auto& w) { return w.get() == window; });
}

void ZeExternalEditors::Remove(const ZeAudioPlugin* plugin)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const auto& w) { return w->GetPlugin() == plugin; });
    if (it != m_windows.end())
        m_windows.erase(it);
}

void ZeExternalEditors::Clear() noexcept
{
    m_windows.clear();
}

void ZeExternalEditors::Update()
{
    // Emptied windows go here, outside the close event that emptied them.
    for (size_t i = 0; i < m_windows.size();)
    {
        if (ZeAudioPlugin* plugin = m_windows[i]->GetPlugin())
        {
            plugin->ProcessUpdate();
            ++i;
        }
        else
            m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
