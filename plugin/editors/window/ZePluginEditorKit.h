// ZePluginEditorKit: the plug-in editor library's editor kit, and the editor-side pieces that the
// editor libraries above it make for the plug-in editor.
#pragma once

#include "plugin/core/ZeEditorKit.h"

/// The editor kit of a program that links the plug-in editor: every plug-in gets the plug-in editor
/// (ZeAudioPluginEditor). The editor libraries above derive from it (ZeModulationEditorKit,
/// ZeHostingEditorKit): they make the editors of their own kinds and the pieces below, which the
/// plug-in editor asks for through Get() and which do nothing here. A program installs one object
/// of the highest kit class it links, once, at start (ZeEditorKit::Install). GUI thread.
class ZePluginEditorKit : public ZeEditorKit
{
public:
    std::unique_ptr<ZeAudioPluginEditorInterface> MakeEditor(ZeAudioPlugin& plugin) const override;

    /// The installed kit as the editors see it: a plug-in editor kit with none of the pieces above
    /// it when the program installed no kit or one that is no plug-in editor kit.
    static const ZePluginEditorKit& Get() noexcept;

    // ---- the parameters' controls ----

    // ---- the modulation editors' pieces ----

    // ---- the hosting, custom GUI and developer tool pieces ----

    // ---- the plug-in editor's own menus and windows ----
};
