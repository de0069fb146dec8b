// ZeAudioPluginWindow: the top-level editor window of a plug-in.
#pragma once

#include "gui/ZeControl.h"

class ZeAudioPlugin;
class ZeAudioPluginEditor;

/// The window that shows a plug-in's editor. It knows its editor object and plug-in, runs the
/// editor's tick at every frame tick of ZeWindows, tells the host when its size changes, loads
/// settings files dropped on it into the plug-in and adds modulation sources dropped on parameters.
///
/// Ownership: created and owned by its editor object (ZeAudioPluginEditor::CreateEditorWindow),
/// which outlives it, as the plug-in does; the window owns its controls and caption buttons. GUI
/// thread.
class ZeAudioPluginWindow : public ZeControl
{
public:
    ZeAudioPluginWindow(ZeControl* parent, const ZeString& id, ZeAudioPluginEditor* editor);
    ~ZeAudioPluginWindow() override;

    /// A changed size goes to the host's resize request and becomes the remembered editor size
    /// (only with a host interface); it is the last reported size in any case.
    void OnSizeChanged(ZeSize newSize, ZeSize oldSize) override;
    /// "zesettings" files load into the plug-in (the first that loads wins).
    bool AcceptFiles(const ZeArray<ZeString>& paths) override;
    /// A modulation source dragged over the window: every control takes it.
    bool DragOver(ZeControl* source, const ZeString& text, ZePoint point) override;
    /// A modulation source dropped on a control of the window modulates the parameter that the
    /// control under the pointer shows (ZeDropModulationSource, a failure in the error box); the
    /// drop is taken whatever it changed. Other drops go to the base.
    bool Drop(ZeControl* source, const ZeString& text, ZePoint point) override;
    /// The reset of the subtree, then the plug-in's main-view documentation step (which acts only
    /// while the documentation generator documents a window).
    void ResetState() override;
    /// The documentation run's hook (the argument is its context): the plug-in's edit-view and
    /// editor-window step, then its device step.
    void DocumentationHook(void* argument) override;

    ZeAudioPlugin* GetPlugin() const noexcept { return m_plugin; }
    ZeAudioPluginEditor* GetEditor() const noexcept { return m_editor; }
    ZeSize GetLastReportedSize() const noexcept { return m_lastSize; }

private:
    ZeAudioPluginEditor* m_editor;
    ZeAudioPlugin* m_plugin;
    ZeSize m_lastSize{0, 0};
};
