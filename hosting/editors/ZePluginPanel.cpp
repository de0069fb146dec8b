// The hosted plug-in panel and the external editor windows.
#include "hosting/editors/ZePluginPanel.h"

#include "gui/ZeGuiModule.h"
#include "plugin/core/ZeAudioPlugin.h"

#include <algorithm>

ZePluginPanel::ZePluginPanel(ZeControl* parent, const ZeString& id)
    : ZePanel(parent, id, true)
{
}

ZePluginPanel::~ZePluginPanel()
{
    ShowPlugin(nullptr, false);
}

void ZePluginPanel::ShowPlugin(ZeAudioPlugin* plugin, bool relayout)
{
    if (m_plugin != plugin)
    {
        if (m_plugin != nullptr)
            m_plugin->RemoveEmbeddedEditor();
        m_plugin = plugin;
        if (plugin != nullptr)
            plugin->BuildEmbeddedEditor(this);
    }
    if (relayout)
    {
        ComputeMinimalSize();
        RequestRepaint();
    }
}

ZeControl* ZePluginPanel::WindowRootOf(const ZeAudioPlugin& host)
{
    ZeControl* container = host.GetEditorContainer();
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
    window->InitializeAsWindow(host.GetEditorWindow(), caption);
    window->SetCaption(caption, 2);
    window->ShowPlugin(&shown, false);
    window->minimalClientSize.height = std::max(window->minimalClientSize.height, 300);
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
