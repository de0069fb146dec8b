// ZePluginPanel: a panel that shows one hosted plug-in's editor, and the external editor windows
// a hosting plug-in opens for its modules.
#pragma once

#include "controls/panels/ZePanel.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeCaptionButton;

/// Shows the editor of one plug-in, embedded in the panel, or nothing. The plug-in is borrowed:
/// its host empties the panel before it deletes the plug-in. In caption mode (chosen at
/// construction) the panel carries a caption with the plug-in's caption buttons, a "Maximize"
/// button (MaximizeEvent) and an "Enable" button when asked. GUI thread.
class ZePluginPanel : public ZePanel
{
public:
    ZePluginPanel(ZeControl* parent, const ZeString& id, bool captionMode = false);
    ~ZePluginPanel() override;

    /// Shows the plug-in's editor (null: nothing): the same plug-in again changes nothing;
    /// otherwise the editor shown before is taken down with every control, caption button and
    /// help text of the panel, and the new one is built into it. Without a plug-in the panel is
    /// disabled and has no caption. In caption mode: the plug-in's caption buttons, with
    /// showMaximize the "Maximize" button, with an enable flag (not owned) the "Enable" button
    /// that switches the flag and the panel, first in the caption. With relayout the window lays
    /// the panel out again.
    void SetPlugin(ZeAudioPlugin* plugin, bool* enable, bool showMaximize, bool relayout);
    /// SetPlugin without the caption's buttons.
    void ShowPlugin(ZeAudioPlugin* plugin, bool relayout) { SetPlugin(plugin, nullptr, false, relayout); }
    /// The plug-in shown; null when the panel is empty.
    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }

    /// The root under which top-level windows of the host's editor are made; null without a GUI.
    static ZeControl* WindowRootOf(const ZeAudioPlugin& host);

    bool IsCaptionMode() const noexcept { return m_captionMode; }
    /// A new "Maximize" caption button (the maximize icon, its help: the plug-in in a window of its
    /// own), not yet attached and without a click handler; the caller owns it until it attaches it.
    static ZeCaptionButton* NewMaximizeButton();
    /// The "Enable" caption button of the plug-in shown, or null.
    ZeCaptionButton* GetEnableButton() const noexcept { return m_enableButton; }

    /// Fired by the "Maximize" caption button; the hosting plug-in handles it.
    ZeControlEvent MaximizeEvent;

private:
    /// Takes the editor shown down and empties the panel.
    void Empty();

    ZeAudioPlugin* m_plugin = nullptr;
    ZeCaptionButton* m_enableButton = nullptr;
    bool m_captionMode = false;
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
