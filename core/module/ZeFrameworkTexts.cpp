// The framework's built-in texts: help texts shared by the framework's windows, read through
// ZeFrameworkGlobals::GetText.
#include "core/module/ZeFrameworkGlobals.h"

namespace ze::detail
{
// A const array at namespace scope has internal linkage in C++ unless an earlier declaration says
// otherwise. Declaring it extern first gives the definition below external linkage, so the
// matching extern declaration in ZeFrameworkGlobals.cpp, whose address is the initial value of
// s_builtInTexts, refers to this very array. Without this line the table would be private to its
// translation unit and the program would not link. The namespace, name and element type must stay
// the same in both places.
extern const ZeBuiltInText kFrameworkTexts[];

// SetUp walks this table pair by pair until it meets a null key, so the closing {nullptr, nullptr}
// must stay last: a pair after it is never read, and without it the loop runs past the array. Keys
// are matched by GetText at run time, so a renamed key gives its callers an empty text, not an
// error. Only triple braces mark a reference to another entry; the single ones in "{x*100}" pass
// through ExpandText unchanged. Adjacent literals join with nothing between them, so each piece
// carries its own space at the break.
const ZeBuiltInText kFrameworkTexts[] = {
    {"F_Expressions",
     "<name>Expressions</name> are written as in most programming languages: numbers (<value>0.5</value>, "
     "<value>1e-3</value>), the variables the place offers, brackets and the operators <value>+</value>, "
     "<value>-</value>, <value>*</value>, <value>/</value>, <value>^</value> (power) and <value>%</value> "
     "(remainder). Comparisons (<value>==</value>, <value>!=</value>, <value>&lt;</value>, <value>&lt;=</value>, "
     "<value>&gt;</value>, <value>&gt;=</value>) give 1 or 0 and combine with <value>&amp;&amp;</value>, "
     "<value>||</value> and <value>^^</value>; <value>a ? b : c</value> chooses b when a is not 0.<p>"
     "Functions: <value>sin</value>, <value>cos</value>, <value>tan</value>, <value>asin</value>, "
     "<value>acos</value>, <value>atan</value>, <value>sinh</value>, <value>cosh</value>, <value>tanh</value>, "
     "<value>exp</value>, <value>ln</value>, <value>log10</value>, <value>log(x, base)</value>, "
     "<value>sqrt</value>, <value>sqr</value>, <value>abs</value>, <value>sgn</value>, <value>inv</value>, "
     "<value>floor</value>, <value>ceil</value>, <value>round</value>, <value>rand</value>, "
     "<value>min(a, b)</value>, <value>max(a, b)</value>, <value>limit(x, low, high)</value>, "
     "<value>to01</value>, <value>from01</value>, <value>tom11</value>, <value>fromm11</value> (ranges), "
     "<value>todb</value>, <value>fromdb</value> (decibels) and <value>f01</value>, <value>ffrom01</value> "
     "(frequencies from 20 Hz to 20 kHz on a 0 to 1 scale).<p>"
     "Constants: <value>pi</value>, <value>e</value>, <value>ln2</value>, <value>sqrt2</value>."},
    {"F_SignalGenerator",
     "<p>The <name>signal generator</name> makes one period of the waveform that its owner plays. The "
     "<reference>Normal</reference> and <reference>Harmonics</reference> buttons choose how the period is built; "
     "right-click the waveform picture to choose one of the built-in shapes from a menu."},
    {"F_SignalGenerator_Normal",
     "<name>Normal mode</name> builds the waveform from its shape: the <reference>Shape</reference> knob morphs "
     "between the built-in shapes, and the custom shape, the step sequencer, the smoothing and the settings window "
     "change it further. Drag the waveform picture sideways to move the phase, double-click it to set the phase "
     "back to 0."},
    {"F_SignalGenerator_Harmonics",
     "<name>Harmonics mode</name> adds the waveform up from as many as 256 harmonics, each with a level and a "
     "phase. Draw them in the graph, or let the <reference>Generator</reference> invent them from a few musical "
     "settings; <reference>Convert</reference> turns the current shape into its harmonics."},
    {"F_ADSR",
     "<p>Drag the points of the <name>envelope</name> to change the attack, decay, sustain and release, or type "
     "the values in the knobs beside it. The envelope starts when a key is pressed, rises through the attack, "
     "falls through the decay to the sustain level, stays there while the key is held and fades away through "
     "the release once the key is let go. A line marks where the voice being played is."},
    {"E_EqGraph",
     "<name>Equalizer graph</name> shows the frequency response of the equalizer over the frequency areas. Drag "
     "the point of a band to change its frequency and gain, click it to open or close its band panel and use the "
     "<control>Right mouse button</control> to change the filter type of a band."},
    {"F_ParamLockButton",
     "<name>Lock</name> button keeps the locked parameters as they are while you load presets. Click it to open "
     "the list of locked parameters, use the check box to switch the lock on and off, and right-click it (or "
     "click its menu button) to learn the parameters to lock by moving them."},
    {"F_ParamLock",
     "<name>Parameter lock</name> window lists the parameters that keep their values when a preset is loaded "
     "while the lock is on. Add, delete or learn them here; a parameter whose box is unchecked stays in the list "
     "but is not locked."},
    {"DEV_Export",
     "Do you want to export the current settings as a new device? The multiparameters are set to their default "
     "values first, so the device starts from them when it is loaded."},
    {"DEV_ExportEditable",
     "Do you want to export the current settings as a new device? The multiparameters are set to their default "
     "values first. Mark the device <value>Editable</value> in the next window if its users may open it in edit "
     "mode."},
    {"DEV_Noneditable",
     "The device is not marked <value>Editable</value>, so its users will not be able to edit it. Do you want to "
     "export it anyway?"},
    // The plug-in editor's toolbar and main buttons.
    {"F_PluginRandom",
     "<name>Random</name> button gives the plugin new random settings. Locked parameters keep their values, and "
     "the settings before are kept for undo."},
    {"F_Panic",
     "<name>Panic</name> button sends <value>All notes off</value> on all 16 MIDI channels to the plugin, which "
     "stops notes that hang."},
    {"F_PluginSettings",
     "<name>Settings</name> button opens the plugin settings window with the settings of this instance and those "
     "shared by all plugins on this computer."},
    {"F_PluginInformation",
     "<name>Contact</name> button opens a menu with information about the plugin and ways to reach us."},
    {"F_Presets",
     "<name>Presets</name> button opens the preset browser, where you can load, save, organise and search the "
     "plugin's presets."},
    {"F_DesignerMenu",
     "It also lets you open the custom GUI designer, which builds a custom screen for the current device."},
    {"F_MIDI",
     "<name>MIDI</name> button opens the MIDI settings window, where you assign MIDI controllers and notes to the "
     "plugin's parameters and set how the plugin reacts to MIDI."},
    {"F_MachineLearning",
     "<name>Machine learning</name> searches for plugin settings whose output matches an ideal output that you "
     "give. Choose a dry input file and the ideal output file, then start the search: several threads try "
     "candidate settings at once and the best match found so far can be applied to the plugin."},
    {"F_MachineLearning_ComparisonMode",
     "<name>Comparison mode</name> chooses how the output of a candidate is compared with the ideal output, and so "
     "what the search tries to match."},
    {"F_Devices",
     "<name>Edit</name> button switches the edit mode on and off. In edit mode you see and change the whole "
     "engine of the plugin; without it only the devices' easy screens are shown."},
    {"F_DevicesOnly",
     "<name>Devices</name> are ready-made setups of the plugin, each with an easy screen of its own. Choose a device "
     "in the device selector and adjust it with the controls of its easy screen."},
    {"F_EditMode",
     "<name>Edit mode</name> shows the whole engine of the plugin: every panel, parameter and modulation source "
     "that the devices are built from. Switch it on with the <reference>Edit</reference> button to change a device "
     "beyond what its easy screen offers, and off again to return to the easy screen."},
    {"F_BatchProcessing",
     "<name>WAV</name> button processes audio files offline: choose one or more files and each is run through the "
     "plugin with its current settings at the file's own sample rate and channel count, and saved."},
    {"F_BatchProcessingAnalyse",
     "<name>WAV+</name> button processes audio files offline like the <reference>WAV</reference> button, but lets "
     "the plugin analyse each file first, so that settings that depend on the whole file can adapt to it."},
    {"F_Oversampling",
     "<name>Oversampling</name> button shows the oversampling factor and opens the oversampling settings. "
     "Oversampling runs the processing at a multiple of the sample rate, which reduces aliasing at the cost of CPU "
     "and latency."},
    {"F_HQOversampling",
     "<name>High-quality oversampling</name> uses longer filters for up- and downsampling. They are cleaner but "
     "need more CPU and add latency."},
    {"F_ChannelMode",
     "<name>Channel mode</name> button shows which channels the plugin processes and opens a menu to choose the "
     "mode, for example stereo, mid/side, left or right only."},
    {"F_AGC",
     "<name>AGC</name> (automatic gain compensation) switch keeps the output as loud as the input, so that you hear "
     "what the processing does instead of a change in level."},
    {"F_AGCSet",
     "<name>Set</name> button measures the plugin's loudness and sets its output gain so that the output level "
     "matches the target level."},
    {"F_Limiter",
     "<name>Limiter</name> switch enables a safety limiter on the plugin's output, which keeps the signal from "
     "going above 0 dB."},
    {"F_AuditionDifference",
     "<name>Diff</name> switch lets you hear the difference between the processed and the input signal, that is "
     "just what the plugin adds or removes."},
    {"F_AHPresets",
     "<name>A-H</name> buttons hold eight independent settings of the plugin. Click one to switch to its settings; "
     "the changes you make go to the selected slot."},
    {"F_AB",
     "<name>A/B</name> button switches between the last two slots you used, or between A and B, so that you can "
     "compare two settings quickly."},
    {"F_AHMorphing",
     "<name>Morph</name> button opens ABCD morphing, which mixes the settings of slots A, B, C and D by the "
     "position of a point that you move."},
    // The plug-in settings window.
    {"F_TabletMode",
     "<name>Tablet mode</name> is meant for pens and touch screens: the mouse pointer is never moved by the plugin, "
     "so it stays where your pen or finger is while you drag a control."},
    {"F_ShowConfirmation",
     "<name>Show confirmations for destructive actions</name> makes the plugins ask before actions that throw work "
     "away, such as resetting the settings of a band."},
    {"F_StorageCompatibilityMode",
     "<name>Storage compatibility mode for V15</name> makes the plugins store their settings and projects as plain "
     "XML text instead of the compact binary form, so that older versions can read them. The files get larger."},
    {"F_AutomationCompatibilityMode",
     "<name>Automation compatibility mode for V10</name> keeps the layout of automatable parameters that version "
     "10 had, so that automation in old projects still reaches the right parameters. Assignable parameter ranges "
     "are not offered in this mode."},
    {"F_SampleAccurateEvents",
     "<name>Sample-accurate event processing</name> applies automation and MIDI events at the exact sample where "
     "they happen instead of at the start of the processing block. It is more precise but costs some CPU."},
    {"F_HQSinc",
     "<name>High-quality sinc interpolation</name> uses a longer sinc filter where the plugin resamples audio. It "
     "sounds cleaner but needs more CPU."},
    {"F_SynchronizePhaseBands",
     "<name>Synchronize phase between bands</name> keeps the phase of the bands aligned, so that the bands sum up "
     "to the input cleanly when little processing is applied."},
    {"F_SmartInterpolation",
     "<name>Smart interpolation</name> chooses how often modulators, multiparameters and MIDI controllers update "
     "the parameters they drive. Shorter blocks give smoother changes and need more CPU. <value>For rendering</value> "
     "is used when the host renders offline and can be finer than <value>Normal</value>."},
    // Modulators and multiparameters.
    {"F_ModulatorButton",
     "<name>Modulator</name> button opens the modulator's editor, or closes it when it is open. Click it with the "
     "middle mouse button to learn a target parameter by moving it."},
    {"F_ModulatorSmartLearn",
     "<name>Smart learn</name> button lets the modulator learn its target: click it, then move the parameter that "
     "the modulator should drive."},
    {"F_Modulator",
     "<name>Modulator</name> changes the parameters in its list over time. Choose the kind of signal in the mode "
     "tabs, add target parameters to the list and set, for each target, the range in which the modulator moves "
     "it."},
    {"F_RangeMode",
     "<name>Range mode</name> defines how the source moves the parameter: <value>Up and down</value> swings around "
     "<reference>Value</reference> across <reference>Depth</reference>, <value>Full range</value> does the same but "
     "moves the centre inwards so that the whole swing fits, <value>Up only</value> and <value>Down only</value> "
     "go from <reference>Value</reference> upwards or downwards by <reference>Depth</reference>, and "
     "<value>Interval</value> goes from <reference>Value</reference> to <reference>Max</reference>."},
    {"F_RangeMode_Value",
     "<name>Value</name> is the parameter's value when the source is at rest: the centre of the swing, or its "
     "start in the <value>Up only</value>, <value>Down only</value> and <value>Interval</value> modes."},
    {"F_RangeMode_MaxValue",
     "<name>Max</name> is the value the parameter reaches at the top of the source in the <value>Interval</value> "
     "mode."},
    {"F_RangeMode_Depth",
     "<name>Depth</name> is how far the source moves the parameter from <reference>Value</reference> in every mode "
     "but <value>Interval</value>."},
    {"D_ReleaseMode",
     "<name>Release mode</name> chooses how the release time is found: <value>Manual</value> uses the release "
     "time as set, <value>Automatic</value> and <value>Automatic fast</value> adapt it to the signal between the "
     "shortest and longest release, <value>Linear 1</value> and <value>Linear 2</value> make it depend on the "
     "level, and <value>Opto</value> releases slowly at low levels, as an optical compressor does."},
    {"I_ModulationEditor",
     "<name>Parameter modulation</name> lets other sources drive this parameter: choose up to four rows of "
     "sources, whose outputs are combined row by row, set the <reference>Depth</reference> of the modulation and, "
     "if you like, shape the result with the transformation curve."},
    {"F_MultiParameterButton",
     "<name>Multiparameter button</name> opens the settings of the multiparameter, or closes them when they are "
     "open; its menu button offers learning, the manager and more."},
    {"F_MultiParameterSmartLearn",
     "<name>Menu</name> button opens the multiparameter menu: learning (click it, then move the parameters that the "
     "multiparameter should drive), quick learn, the multiparameter manager, insert and delete. While the "
     "multiparameter is learning, a click ends the learning. A right click on the multiparameter button opens the "
     "same menu."},
    {"F_MultiParameter",
     "<name>Multiparameter settings</name> window edits the behaviour, the look and the parameters of one "
     "multiparameter. Every change applies at once; the preset buttons in the title bar save and load the "
     "multiparameter on its own, and <reference>Copy</reference> and <reference>Paste</reference> carry it through "
     "the clipboard."},
    {"F_MultiParameterMode",
     "<name>Mode</name> chooses how the multiparameter moves its parameters: <value>Normal</value> follows the value "
     "continuously, <value>Switch</value> toggles between minimum and maximum, <value>Trigger</value> gives a short "
     "pulse on each click, <value>Banks</value> travels through a set of stored settings (banks) of all its "
     "parameters, and <value>Meter</value> shows the value of its first parameter instead of setting it."},
    {"F_MultiParameter_ValueMode",
     "<name>Value mode</name> chooses how the value of the multiparameter is shown and typed: as percents (also from "
     "-100% to 100%), in the units of the first parameter, by the bank names or numbers (plain, with percents or "
     "interpolated), or by the two expressions below."},
    {"F_MultiParameter_Expression",
     "<name>Value to text</name> is the expression that turns the value into the text shown for it, used in the "
     "<value>Expression</value> value mode. Parts in braces are computed: {x*100} shows the value in percents; "
     "mp1, mp2 ... read the other multiparameters."},
    {"F_MultiParameter_ExpressionToValue",
     "<name>Text to value</name> is the expression that turns a typed number x back into the value, used in the "
     "<value>Expression</value> value mode; it should undo what <reference>Value to text</reference> does."},
    {"F_MultiParameter_EditorMode",
     "<name>Editor mode</name> chooses the control that shows the multiparameter on the Easy screen: a knob, a "
     "button, a slider, check boxes, a switcher or selector, an XY pad, a meter, bars, an order control or a mere "
     "spacer or delimiter."},
    {"F_MultiParameterInfo",
     "<name>Info</name> button edits the information text of the multiparameter, which its controls show as their "
     "help. In the order editor modes the text before the first \"<\" lists the items, separated by semicolons."},
    {"F_MultiParameter_ExpressionParam",
     "<name>Parameter expression</name> computes the parameter's value from x, the value the link gives it, and "
     "may read the other multiparameters as mp1, mp2 ..."},
    {"F_MultiParameter_BanksControl",
     "<name>Bank control</name> holds one row per bank: its number (lit while the multiparameter's value is at that "
     "bank), buttons to load, save, randomize and move it, its names and the value of each parameter in that bank."},
    {"F_MultiParameter_BanksRandom",
     "<name><img icon=randomize> Random</name> button gives the bank random values of all associated parameters. "
     "With Ctrl held the values only move a little; with Alt held each value is drawn anew on its own."},
    {"F_ArpButton",
     "<name>Arp</name> button opens the arpeggiator, or closes it when it is open. The check box inside switches "
     "the arpeggiator on and off."},
    {"F_Arp",
     "<name>Arpeggiator</name> turns the notes you hold into a sequence of steps. The matrices set which notes "
     "play on each step and their octave, velocity, length and probability; the settings above set the number "
     "of steps, the rate and the octave range."},
    {"F_ArpMatrix",
     "<name>Sequencer matrix</name> sets what each step plays: a note above the lowest held one (rows +12 to A), "
     "one of the held notes (B to E), or a generator that runs over the held notes and octaves (Random, Up, Down "
     "...). Several rows on in one step play together."},
    {"F_ArpOctaveMatrix",
     "<name>Octave matrix</name> moves the notes of each step up or down by whole octaves. Several rows on in one "
     "step play the step's notes in each of those octaves."},
    {"F_ArpVelocityMatrix",
     "<name>Velocity matrix</name> sets the velocity of the notes of each step, from full to a quarter."},
    {"F_ArpLengthMatrix",
     "<name>Length matrix</name> sets the length of the notes of each step, as a part of the note length."},
    {"F_ArpProbabilityMatrix",
     "<name>Probability matrix</name> sets how likely each note of a step is to play. The lowest row leaves most "
     "of the notes out."},
    // The level detector and the meters.
    {"D_Attack",
     "<name>Attack</name> defines how quickly the detected level rises when the input level grows. Short attacks "
     "catch every peak, longer ones smooth them out."},
    {"D_Release", "<name>Release</name> defines how quickly the detected level falls when the input level drops."},
    {"D_PeakHold", "<name>Hold</name> defines how long the detected level stays at a peak before the release starts."},
    {"D_RMSLength",
     "<name>RMS length</name> defines the length of the window over which the input level is averaged. 0 measures "
     "the peaks of the signal."},
    {"D_TrueRMS", "<name>True RMS</name> measures the level as the true root mean square of the signal."},
    {"D_PsychoAcousticPrefiltering",
     "<name>Psycho-acoustic prefiltering</name> weights the detector's signal by the ear's sensitivity."},
    {"D_TrueHold", "<name>True hold</name> holds the true peak of the signal for the hold time."},
    {"D_SpectralSmoothing",
     "<name>Spectral smoothing</name> smooths the detector's signal across phases of its spectrum."},
    {"D_LimitLevel", "<name>Limit level</name> keeps the detected level from exceeding the input level."},
    {"D_AttackShape", "<name>Attack shape</name> defines how the detected level rises."},
    {"D_ReleaseShape", "<name>Release shape</name> defines how the detected level falls."},
    {"FM_Info", "<name>Meters</name> show the levels of the plugin's signals while it processes."},
    {"FM_Input", "<value>IN meter</value> shows the input level of each channel."},
    {"FM_Output", "<value>OUT meter</value> shows the output level of each channel."},
    {"FM_TruePeak",
     "<value>TP meter</value> shows the output's true peak, the level between the samples that a converter may "
     "reach."},
    {"FM_GainReduction", "<value>GR meter</value> shows how much the plugin lowers the level (gain reduction)."},
    {"FM_Gain", "<value>Gain meter</value> shows the gain that the plugin applies at the moment."},
    {"FM_Saturation", "<value>Saturation meter</value> shows how strongly the signal is being saturated."},
    {"FM_StereoWidth",
     "<value>Width meter</value> shows the stereo width of the output, from mono in the middle to wide."},
    {"FM_MS", "<value>M/S meter</value> shows the levels of the mid and side parts of the output."},
    {"FM_Loudness", "Use it to compare the loudness of settings or to reach a loudness target."},
    {"FM_Loudness_Modes",
     "The meter can show the loudness over different time spans; choose the one you need in its settings."},
    {"FM_LoudnessRange", "It shows how much the loudness of the output varies over time."},
    {"FM_PLR",
     "<value>PLR meter</value> shows the peak-to-loudness ratio, how far the peaks stand above the loudness."},
    {"FM_Crest", "<value>Crest meter</value> shows the crest factor, the ratio of the peak level to the RMS level."},
    {"FM_TimeGraphStatic",
     "In static mode the graphs stay in place and the current position moves from left to right."},
    {"FM_ProcessHiddenGraphs", "Hidden graphs keep recording, so that they are complete when they are shown again."},
    // The multiband editor and the analyzer.
    {"F_BandEditor",
     "<name>Band editor</name> shows the bands of the plugin. Drag the limits between the bands to move the "
     "crossovers and drag a band's handles to change its input gain and panorama."},
    {"F_BandMenu",
     "<name>Band configuration</name> holds the settings of one band: its processing, its crossover and actions "
     "to delete, expand, copy and paste bands."},
    {"F_BandMenuCrossover",
     "<name>Crossover</name> chooses the filter type that splits the bands and its slope; the parameters below "
     "tune it."},
    {"F_Analyzer", "<name>Analyzer</name> switch shows the spectrum of the signal behind the graph."},
    {"F_AnalyzerFill", "<name>Fill</name> switch fills the area under the analyzer's curve."},
    {"F_AnalyzerNormalize", "<name>Normalize</name> switch scales the analyzer's curve to the level of the signal."},
    {"F_AnalyzerNormalizeAbove0dB",
     "<name>Normalize above 0dB</name> switch normalizes the analyzer's curve above 0 dB as well."},
    {"F_AnalyzerNormalizeGlobal",
     "<name>Global normalization</name> normalizes all analyzer curves together instead of each on its own."},
    {"F_AnalyzerColor1", "<name>Color</name> button chooses the analyzer's first colour."},
    {"F_AnalyzerColor2", "<name>Color</name> button chooses the analyzer's second colour."},
    {"F_Sonogram",
     "<name>Sonogram</name> switch shows the spectrum over time, with the level of each frequency as a colour."},
    {"FA_SuperResolution",
     "<name>Super-resolution mode</name> makes the analyzer use a fixed FFT size of 2048 instead of the size "
     "chosen above."},
    {nullptr, nullptr},
};
} // namespace ze::detail
