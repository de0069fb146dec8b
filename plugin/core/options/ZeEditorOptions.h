// ZeEditorOptions: what a plug-in's editor shows and how it lays itself out.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>

/// The options of a plug-in's editor: which buttons, panels and meters it shows, and how it lays
/// them out. A plug-in class sets them in its constructor (m_editorOptions, or SetEditorOptions);
/// a hosting plug-in sets them for the plug-ins it hosts; the model sets the few that follow its
/// configuration (the multiparameter panel's size). The editor only reads them
/// (ZeAudioPlugin::GetEditorOptions). None of them is stored. A value: copy it freely.
struct ZeEditorOptions
{
    /// The editor's multiparameter rows use large buttons (a touch-friendly product sets it).
    bool largeMultiParameterButtons = false;
    /// The editor lays the multiparameters out for a count raised to a minimum.
    bool multiParameterLayout = false;
    /// The multiparameter panel's size flags: more than 15 multiparameters (CreateMultiParameters)
    /// take the larger panel, 32 and more the largest.
    bool largerMultiParameterPanel = false;
    bool largestMultiParameterPanel = false;
    /// Editor features of the settings window's "Plugin settings" and "Smart interpolation" panels.
    bool offersLoudnessCompensation = false;
    bool offersMIDIThru = false;
    bool offersSmartInterpolation = false;
    bool hidePhaseSynchronisation = false;
    /// The highest oversampling factor the oversampling window offers; the high-quality switch.
    int32_t maximalOversampling = 1024;
    bool offersHQOversampling = false;
    /// The plug-in's editor keeps its own height in a host's external editor window, which
    /// otherwise asks for at least 300.
    bool noDefaultEditorHeight = false;
    /// The plug-in's editor shows no top bar: a host's panel that shows it adds none of its top-bar
    /// buttons to its caption. A hosted plug-in takes it from its parent (InitializeSubPlugin).
    bool noTopBar = false;
    /// The key of the built-in text that is the editor's own help (its container's help text);
    /// empty: the editor adds no help of its own. Set by each plug-in class.
    ZeString helpKey;
    bool scrollerLayout = false;
    bool metersBeside = true;
    int32_t deviceColumns = 1;
    int32_t deviceMinWidth = 600;
    int32_t deviceMinHeight = 200;
    bool swapPanelAndControl = false;
    /// Plug-in options of the device-folder panel: the browser's randomize button gets its help
    /// text; the browser's panel sits on the left.
    bool deviceRandomizeHelp = false;
    bool deviceBrowserAtLeft = false;
    /// The gain meter's range in dB and its axis step count (0: automatic).
    int32_t gainMeterMinimum = -24;
    int32_t gainMeterMaximum = 24;
    int32_t gainMeterSteps = 0;
    bool hasRightPanel = false;
    bool rightPanelCollapsedByDefault = false;
    bool hasMultiParameterPanel = false;
    bool multiParamLFOPanelCollapsedByDefault = false;
    bool showChannelModeButton = true;
    /// Surround counts as enabled for this plug-in, and the menu offers no surround switch.
    bool surroundAlwaysOn = true;
    /// Editor features the plug-in class sets in its constructor.
    bool showBypassButton = true;
    bool sleepSupported = false;
    bool sleepIndicatorInSubPlugin = false;
    bool multiCoreCapable = false;
    bool showMIDIButton = true;
    bool showPianoView = false;
    bool randomButton = false;
    bool randomIcon = false;
    /// The plug-in can run its rate and phase in step with other processors of a host's group.
    bool supportsPhaseSynchronisation = false;
    /// Editor features of the toolbar (the plug-in class sets them in its constructor). The full
    /// toolbar is opt-in: without m_showToolbar the editor keeps the compact caption form.
    bool showToolbar = true;
    bool showOversamplingButton = true;
    bool showAutoGainButton = true;
    bool showLimiterButton = true;
    bool showDiffButton = false;
    bool showAHPresets = true;
    bool showMorphButton = true;
    bool midiButtonInCaption = false;
    bool showArpButton = false;
    bool showBatchProcessing = true;
    bool showImpulseResponse = false;
    bool twoButtonsPerRow = false;
    /// The "WAV" and "WAV+" buttons ask for files to write, and ask before files dropped on them
    /// are rewritten.
    bool batchSaveMode = false;
    bool zeQuillonEssentialsRequired = false;
    bool zeKestrinEssentialsRequired = false;
    /// Layout options of the editor (the plug-in class sets them in its constructor).
    bool parameterEditorOnly = false;
    bool rightPanelFixed = false;
    bool rightPanelSplitter = false;
    bool rightPanelCollapsible = false;
    bool userControlsLeft = false;
    bool metersInRightPanel = false;
    bool utilitiesHorizontal = false;
    bool multiParametersRight = false;
    bool multiParametersScroller = false;
    /// A multiparameter whose stored form has no "GUISameRow" shares its row (and one without the
    /// legacy "GUISize" is not big).
    bool multiParametersSameRow = false;
    bool menuButton = false;
    bool subPluginMenu = false;
    bool subPluginClipboard = false;
    bool noPresetSave = false;
    int32_t multiParameterColumns = 2;
    int32_t modulatorColumns = 2;
};
