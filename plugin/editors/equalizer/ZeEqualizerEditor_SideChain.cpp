// ZeEqualizerEditor as the editor of a level detector's side-chain equalizer: the makers the level
// detector panels of the plug-in editor are given, and the editor made on a side chain.
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"

#include "graphs/panels/ZeLevelDetectorPanel.h"

ZeSideChainEqualizerEditorHooks ZeEqualizerEditor::SideChainEditorHooks() noexcept
{
    // The detector panels edit the side chain's equalizer only while the plug-in base makes it.
    if (!ZeEqualizer::IsDetectorContentInstalled())
        return ZeSideChainEqualizerEditorHooks{};
    ZeSideChainEqualizerEditorHooks hooks;
    hooks.create = [](ZeControl* parent, ZeSideChainFilter& filter, ZeLock* lock) -> ZeControl*
    {
        ZeEqualizer* equalizer = ZeEqualizer::Of(filter);
        return equalizer != nullptr ? CreateSideChainEditor(*equalizer, parent, filter, lock) : nullptr;
    };
    hooks.release = [](ZeSideChainFilter& filter, ZeControl* editor) noexcept
    {
        // A later panel on the same detector may have taken the equalizer's editor over meanwhile.
        ZeEqualizer* equalizer = ZeEqualizer::Of(filter);
        if (equalizer != nullptr && Of(*equalizer) == editor)
            equalizer->ReleaseEditor();
    };
    return hooks;
}

ZeEqualizerEditor* ZeEqualizerEditor::CreateSideChainEditor(ZeEqualizer& equalizer, ZeControl* parent,
                                                            ZeSideChainFilter& filter, ZeLock* lock)
{
    equalizer.AttachSideChain(filter, lock);
    ZeEqualizerEditor* editor = CreateEditor(equalizer, parent);
    // A side chain's editor reads out the frequency under the pointer, as a detector's user tunes it.
    editor->cursorReadout = true;
    // Its band panel opens on a Ctrl-click or a right click; a plain click only selects and drags.
    editor->bandGestures = BandGestures::SideChain;
    return editor;
}
