// ZeEditorRecord: the editor's state that the plug-in's stored state keeps.
#pragma once

#include <cstdint>

/// The editor record: the sizes, collapsed panels and splitter positions of a plug-in's editor,
/// which the plug-in's whole state stores ("EditorSize", "CollapsedRightPanel", "LRSplitterSize1"
/// ...) so that a reopened editor looks as the user left it. The editor reads and writes it
/// (ZeAudioPlugin::GetEditorRecord); the plug-in loads and saves it. GUI thread.
struct ZeEditorRecord
{
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    int32_t editorWidthEasy = 0;
    int32_t editorHeightEasy = 0;
    bool editorSizeLoaded = false;
    /// The panel states of the editor that the editor record keeps.
    bool pluginToolbarCollapsed = false;
    bool pianoViewCollapsed = true;
    /// Collapsed: the IO, stereo, loudness, PLR, crest and gain sections (crest starts collapsed).
    bool metersCollapsed[6] = {false, false, false, false, true, false};
    bool rightPanelCollapsed = false;
    bool multiParametersCollapsed = true;
    bool multiParamLFOPanelCollapsed = false;
    double splitterSize1 = 0.0;
    double splitterSize2 = 0.0;
};
