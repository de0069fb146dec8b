// ZeCustomPluginEditor: the windows of a plug-in's custom GUI part: the custom editor window, the
// designer and the presets window, and the action that opens the presets window.
#pragma once

#include "core/ZeEvent.h"

#include <memory>
#include <vector>

class ZeAudioPlugin;
class ZeControl;
class ZeCustomEditor;
class ZeCustomPlugin;
struct ZeCustomPluginPresetID;

/// The editor object of a custom GUI part (ZeCustomPlugin): it owns the part's windows. Made on
/// request (Of) and owned by its part, which keeps no window of its own; its destruction closes the
/// custom editor window. GUI thread.
class ZeCustomPluginEditor : public ZeEventReceiver
{
public:
    explicit ZeCustomPluginEditor(ZeCustomPlugin& custom);
    ~ZeCustomPluginEditor() override;
    ZeCustomPluginEditor(const ZeCustomPluginEditor&) = delete;
    ZeCustomPluginEditor& operator=(const ZeCustomPluginEditor&) = delete;

    /// The part's editor object, made when it has none yet.
    static ZeCustomPluginEditor& Of(ZeCustomPlugin& custom);
    /// The editor object of the plug-in's custom GUI part (the part made when there is none).
    static ZeCustomPluginEditor& Of(ZeAudioPlugin& plugin);

    /// The presets window of the preset ID over the parent's window: closes the one shown (of any
    /// preset ID), else replaces it by a new one and shows it; failures go to an error box.
    void ShowPresetsWindow(ZeAudioPlugin& plugin, ZeControl* parent, ZeCustomPluginPresetID& presetID);

    /// Closes, forgets and deletes the custom plug-in window; nothing when none is open. The window
    /// is forgotten at once (editorWindow is null afterwards) and closed and deleted from the global
    /// event queue, after the action that asked has returned: that action may be one of the
    /// window's own. The editor object's end closes a window still waiting.
    void CloseEditorWindowLater();

    /// Starts a mail to the custom plug-in's contact address (its description's "email", else the
    /// maker's support address setting) with the plug-in's identifier text as subject; false when
    /// no mail program could be started.
    bool OpenContactMail(const ZeAudioPlugin& plugin) const;

    /// The custom plug-in window, while it is open.
    std::unique_ptr<ZeCustomEditor> editorWindow;
    /// The custom GUI designer window, once made (see ZeCustomEditorWindow::ShowDesigner).
    std::unique_ptr<ZeControl> designerWindow;
    /// The presets window (ZeDevicePresetsWindow), once made; at most one per plug-in.
    std::unique_ptr<ZeControl> presetsWindow;

private:
    void CloseForgottenWindows();

    ZeCustomPlugin& m_custom;
    /// Windows forgotten by CloseEditorWindowLater and not closed yet.
    std::vector<std::unique_ptr<ZeCustomEditor>> m_closing;
    ZeEvent<int32_t> m_closeEvent;
};
