// ZeEditorKit: the one object through which a program's editor libraries make its plug-ins' editors.
#pragma once

#include <memory>

class ZeAudioPlugin;
class ZeAudioPluginEditorInterface;

/// The editors a program links, seen from the headless model: the one maker of the editor objects
/// of every plug-in kind. A program installs one kit, once, before it makes plug-ins
/// (ZeEditorKit::Install with an object of the highest kit class it links: ZePluginEditorKit,
/// ZeModulationEditorKit, ZeHostingEditorKit, or a kit of its own derived from one of them that
/// makes the editors of its own plug-in kinds). Each editor library's kit makes the editors of the
/// kinds it knows and hands the others to the kit it derives from. Without a kit every plug-in is
/// headless: its editor object makes no window.
///
/// Between the model and its editors there are two ways only: this kit, which makes editors, and
/// the editor interface (ZeAudioPluginEditorInterface), through which a plug-in tells its editor
/// object what changed. The kit is not owned by anyone here; it outlives every plug-in. GUI thread.
class ZeEditorKit
{
public:
    virtual ~ZeEditorKit() = default;

    /// The editor object of the plug-in: the editor of its kind.
    virtual std::unique_ptr<ZeAudioPluginEditorInterface> MakeEditor(ZeAudioPlugin& plugin) const = 0;

    /// Installs the program's kit (null: none, every plug-in headless), then lets it install what
    /// its libraries bring besides editors (OnInstall). The kit lives at least as long as the
    /// plug-ins; installing is done once at start, before any plug-in is made.
    static void Install(const ZeEditorKit* kit) noexcept;
    /// The installed kit, or null.
    static const ZeEditorKit* GetInstalled() noexcept;

protected:
    /// What installing this kit installs besides it, for every plug-in of the program: the model
    /// parts of an editor library's own model (the modulation editors' kit installs the modulation
    /// library's part maker, ZeAudioPlugin::SetPartMaker). Nothing here. A kit above calls its base
    /// kit's first. Installing the kit again runs it again; it must be idempotent.
    virtual void OnInstall() const noexcept {}
};
