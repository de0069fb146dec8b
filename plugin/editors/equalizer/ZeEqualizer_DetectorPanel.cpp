// ZeEqualizer as the level detector's side-chain equalizer in the editor: the hooks through which the
// detector's panel opens and releases the equalizer's editor (ZeShowDetectorEditors, which
// ZeEqualizer::InstallDetectorContent calls), and that editor made on a side chain.
#include "plugin/parameters/equalizer/ZeEqualizer.h"

#include "graphs/panels/ZeLevelDetectorPanel.h"
#include "plugin/editors/equalizer/ZeEqualizerEditor.h"
#include "plugin/editors/panel/ZeParameterControls.h"

namespace
{
// The rate the editor draws its curves at while the side chain has none yet.
constexpr double kDisplaySampleRate = 48000.0;
} // namespace

void ZeShowDetectorEditors(bool shown) noexcept
{
    if (!shown)
    {
        ZeLevelDetectorPanel::SetEqualizerEditorHooks(ZeSideChainEqualizerEditorHooks{});
        return;
    }
    ZeSideChainEqualizerEditorHooks hooks;
    hooks.create = [](ZeControl* parent, ZeSideChainFilter& filter, ZeLock* lock) -> ZeControl*
    {
        ZeEqualizer* equalizer = ZeEqualizer::Of(filter);
        return equalizer != nullptr ? equalizer->CreateSideChainEditor(parent, filter, lock) : nullptr;
    };
    hooks.release = [](ZeSideChainFilter& filter, ZeControl* editor) noexcept
    {
        // A later panel on the same detector may have taken the equalizer's editor over meanwhile.
        ZeEqualizer* equalizer = ZeEqualizer::Of(filter);
        if (equalizer != nullptr && equalizer->GetEditor() == editor)
            equalizer->ReleaseEditor();
    };
    ZeLevelDetectorPanel::SetEqualizerEditorHooks(hooks);
}

ZeEqualizerEditor* ZeEqualizer::CreateSideChainEditor(ZeControl* parent, ZeSideChainFilter& filter, ZeLock* lock)
{
    m_sideChain = &filter;
    m_sideChainLock = lock;
    SetSampleRate(filter.sampleRate >= 1.0 ? filter.sampleRate : kDisplaySampleRate);
    m_loading = true;
    UpdateFilters(false);
    m_loading = false;
    ZeEqualizerEditor* editor = CreateEditor(parent);
    // A side chain's editor reads out the frequency under the pointer, as a detector's user tunes it.
    editor->cursorReadout = true;
    return editor;
}
