// ZePluginPanel: a panel that shows one hosted plug-in's editor, and the external editor windows
// a hosting plug-in opens for its modules.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;

/// Shows the editor of one plug-in, embedded in the panel, or nothing. The plug-in is borrowed:
/// its host empties the panel before it deletes the plug-in. GUI thread.
class ZePluginPanel : public ZePanel
{
public:
    ZePluginPanel(ZeControl* parent, const ZeString& id);
    ~ZePluginPanel() override;

    /// Shows the plug-in's editor (null: nothing), removing the one shown before; with relayout the
    /// panel is measured again and repainted.
    void ShowPlugin(ZeAudioPlugin* plugin, bool relayout);
    /// The plug-in shown; null when the panel is empty.
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }

    /// The root under which top-level windows of the host's editor are made; null without a GUI.
    static ZeControl* WindowRootOf(const ZeAudioPlugin& host);

private:
    ZeAudioPlugin* m_plugin = nullptr;
};

/// The external editor windows of a host's modules: top-level panels owned by the host's editor
/// window, each showing one module's plug-in. A closed window is emptied by its host and deleted by
/// the next Update. Owns the windows. GUI thread.
class ZeExternalEditors
{
public:
    ZeExternalEditors();
    ~ZeExternalEditors();
    ZeExternalEditors(const ZeExternalEditors&) = delete;
    ZeExternalEditors& operator=(const ZeExternalEditors&) = delete;

    /// Makes the window (made under WindowRootOf(host)) a top-level window owned by the host's
    /// editor window, captioned (type 2), showing the plug-in, at least 300 units high, measured and
    /// shown; lists it and answers it.
    ZePluginPanel* Open(std::unique_ptr<ZePluginPanel> window, ZeAudioPlugin& host, ZeAudioPlugin& shown,
                        const ZeString& caption);
    /// The first window that shows the plug-in; null when none does.
    ZePluginPanel* Find(const ZeAudioPlugin* plugin) const noexcept;
    bool Contains(const ZePluginPanel* window) const noexcept;
    /// Deletes the window that shows the plug-in (nothing when none does).
    void Remove(const ZeAudioPlugin* plugin);
    void Clear() noexcept;
    /// The periodic update of the plug-ins shown; windows that show nothing any more are deleted.
    void Update();

    int32_t Count() const noexcept { return static_cast<int32_t>(m_windows.size()); }
    ZePluginPanel& Get(int32_t index) const noexcept { return *m_windows[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<ZePluginPanel>> m_windows;
};
