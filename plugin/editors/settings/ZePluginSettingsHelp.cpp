// The help texts of the plug-in settings window, looked up by the name they open with.
#include "plugin/editors/settings/ZePluginSettingsWindow.h"

#include <cstring>

namespace
{
// Holds the settings window's help as one constant table and answers a lookup by name with the
// matching text. ZePluginSettingsHelp walks the table in order, compares each key as a whole
// string and returns a fresh ZeString made from the entry's text, or an empty one when nothing
// matches. The texts carry markup tags such as name, value, reference and p, which the lookup
// passes on unparsed. There is no state beyond the table, which nothing writes to, so the lookup
// needs no set-up and no order of calls.
struct HelpText
{
    // The lookup key, compared byte for byte, so case, spaces and punctuation count. The window's
    // code passes these keys as literals; changing one here without changing the caller gives that
    // control an empty help text, with no error at build time or run time. It points at a string
    // literal, which lives as long as the program, so nothing is freed.
    const char* name;
    // The help itself, with its markup still in place. It opens with the key inside a name tag, so
    // renaming an entry means changing both strings: the key is what the lookup finds, the tagged
    // copy is what the reader of the help sees. Both fields have the same type, so an entry with
    // key and text swapped would still build and would simply never be found by its name.
    const char* text;
};

// Each entry gives the key first and the text second, and the order of the entries matters only if
// a key appears twice, in which case the first one wins. Long texts are split into adjacent
// literals that the language joins without adding anything, so the space between two words has to
// stand inside one of the pieces. A comma slipped in between two pieces would end the text early.
// Some keys equal the caption of their control and others do not: the box captioned "Enable high
// DPI support" uses the key "Enable high DPI / retina support".
const HelpText kHelpTexts[] = {
    {"Plugin settings window",
     "<name>Plugin settings window</name> offers more advanced settings and is available via the Settings button."},
    {"GUI & Style panel", "<name>GUI & Style panel</name> lets you configure the plugin's style (and potentially "
                          "styles of other plugins) and other GUI properties."},
    {"Style", "<name>Style</name> button lets you change the style for this particular plugin."},
    {"Random style", "<name>Random style</name> button selects a random style with random editor mode."},
    {"Default style",
     "<name>Default style</name> button reverts to the default style and default size of the GUI. Hold the Ctrl key "
     "while clicking to revert all KorvantaProduction software products, not just the current plugin."},
    {"Select current style as default",
     "<name>Select current style as default</name> button stores the current style as the default for all "
     "KorvantaProduction software. This is used for the other plugins that are currently using the default style; that "
     "is, those plugins for which you have NOT selected a specific style. Please note that if you have already "
     "selected a specific style for a particular plugin, then it won't be changed until you use the <reference>Default "
     "style button</reference>.<p><p>To set a default style for all KorvantaProduction plugins, follow these "
     "steps:<p><p>1. Open any KorvantaProduction plugin, select a style you prefer. You can also customize it to suit "
     "your needs. Then, click the <reference>Select Current Style as Default button</reference>.<p>2. While holding "
     "the Ctrl/Cmd key, click the <reference>Default Style button</reference>. This action will delete the style "
     "settings in all KorvantaProduction plugins. All plugins will adopt your new default style upon "
     "startup.<p><p>Note: Step 2 is not necessary, unless you set some other default style from each plugin. Step 2 "
     "opearation is destructive, as it removes all custom style settings from all plugins, so proceed with caution!"},
    {"GPU acceleration",
     "<name>GPU acceleration</name> controls how much the GPU is used for visual rendering to save CPU power. "
     "<p><value>Enabled mode</value> provides maximum speed and lets the GPU perform as many drawing operations as "
     "possible.<p><value>Compatibility mode</value> uses the GPU for drawing, but doesn't use modern technologies for "
     "maximum performance. Use it if you experience occasional problems with drawing, the usual case for older ATI "
     "graphics cards. With Pro Tools on OSX this mode is always used instead of Enabled mode due to compatibility "
     "problems with this host.<p><value>Disabled mode</value> disables GPU acceleration completely, drawing is then "
     "performed by the CPU. Use only if you experience technical difficulties.<p>A known problem may occur when using "
     "multiple displays with multiple graphical interfaces. When moving the plugin window from one display to another, "
     "it may stop displaying correctly until you move it back to the original display."},
    {"Frames per second", "<name>Frames per second</name> controls the refresh rate of the visual engine. The higher "
                          "the number is the smoother everything is, but the more CPU it requires. You might want to "
                          "lower this value if your computer is running out of CPU power."},
    {"Enable high DPI / retina support",
     "<name>Enable high DPI / retina support</name> enables the plugin to use the high resolution on high DPI "
     "(Windows) and retina (OSX) devices. It is enabled by default and detected automatically, if the host allows it. "
     "If you run into any problems, you can disable it using this option. It may be desired if you use multiple "
     "displays where only some of them feature the high resolution making the image on the low resolution ones look "
     "ugly. <p><p>If you disable this option, on Windows the high DPI device detection will be ignored and the plugin "
     "will probably appear very small. You can manually compensate for it by using a bigger style. On OSX disabling "
     "this option will disable the high DPI rendering, resulting in the classic blurry look of non-compliant "
     "applications. Changes take effect after you restart the host."},
    {"Enable colorization",
     "<name>Enable colorization</name> enables the plugin to change the colors of certain elements overriding your "
     "style settings. Plugins use that to highlight different parts of the graphics interface for easier workflow. You "
     "may want to disable it if you just feel it's not for you. This particular option is relevant only for controls - "
     "knobs, sliders, checkboxes etc."},
    {"Enable colorization for panels",
     "<name>Enable colorization for panels</name> enables the plugin to change the colors of certain elements "
     "overriding your style settings. Plugins use that to highlight different parts of the graphics interface for "
     "easier workflow. You may want to disable it if you just feel it's not for you. This particular option is "
     "relevant only for containers - panels, graphs etc."},
    {"Allow default colors by plugin type",
     "<name>Allow default colors by plugin type</name> is on by default and makes the plugin select its default colors "
     "depending on the type of the Plugin. Hence for instance equalizer will always be green. This is done by "
     "selecting one of the first 8 color presets for the current style, so the actual colors depend on selected style "
     "and its presets. You may want to disable this if you for example want all plugins to look the same including the "
     "style and colors. It is necessary to restart your host for a change to this option to take effect."},
    {"Allow style changes if the editor is too big",
     "<name>Allow style changes if the editor is too big</name> is on by default and makes the plugin change its "
     "style, editor mode and other settings if it finds out it is too big to fit the current screen resolution."},
    {"Clear window settings cache",
     "<name>Clear window settings cache</name> button deletes stored states of all popup windows on all "
     "KorvantaProduction software. The window settings mostly contain positions and sizes, but in some cases also the "
     "data inside the popup windows. You can use this feature if something goes wrong, a window doesn't appear at all, "
     "problems like that. While this shouldn't happen and it's generally better to contract our support, this button "
     "provides a potential quick fix."},
    {"Plugin settings panel",
     "<name>Plugin settings panel</name> contains settings that control the behaviour of this plugin instance. These "
     "are properties that rarely need to be changed, so they have been moved here."},
    {"Intelligent sleep on silence",
     "<name>Intelligent sleep on silence</name> option provides a huge CPU saver by automatically disabling the plugin "
     "processing if the input is silent and if the plugin doesn't generate some signal on its own. This makes the "
     "plugins take virtually no CPU if there is no need for them to actually process anything. Disable this if you run "
     "into any problems with them."},
    {"Randomizer loudness compensation",
     "<name>Randomizer loudness compensation</name> enables the automatic detection of loudness after new settings "
     "have been generated using the main <reference>Random</reference> button and using the output gain of the plugin "
     "to get some predefined level. This is useful in most cases since normally randomized settings can produce "
     "various output levels, so this can mitigate the problem."},
    {"Smart bypass",
     "<name>Smart bypass</name> enables the high quality crossfading bypass system, which ensures a smooth transition "
     "between the processed and dry signals. You may want to disable it if you are using settings with latency on a "
     "plugin, which demands lots of CPU power, which would otherwise need to perform processing even when bypassed, "
     "which is pretty much the only downside of the smart bypassing algorithm."},
    {"MIDI thru", "<name>MIDI thru</name> makes the plugin pass all input MIDI through to its MIDI output. That is "
                  "often advantageous in DAWs such as Reaper, which naturally pass MIDI from one plugin to the next."},
    {"Latency reporting",
     "<name>Latency reporting</name> makes the plugin report latency to the DAW, if any. Normally this is enabled, but "
     "in certain live situations you may want to disable this, so that the DAW stops compensating the latency on other "
     "tracks. It has no effect if the plugin is placed on master track."},
    {"Custom GUI for devices", "<name>Custom GUI for devices</name> enables displaying custom GUIs for the easy screen "
                               "devices. You can disable it if you like the generic GUI better."},
    {"Sampler panel", "<name>Sampler panel</name> contains settings of the sampler module."},
    {"Root", "<name>Root</name> defines the main path for samples and samples banks. By placing all factory content in "
             "a single folder the plugin always knows where the data is, since these may be referenced from various "
             "places. It is recommended to use a high-speed SSD drive for this data for optimal performance."},
    {"Preload",
     "<name>Preload</name> controls how much of the samples are loaded initially when loading an instrument/project. "
     "Increasing this value makes the loading slower and increases memory consumption, but avoids possibility of "
     "required samples not being loaded in time producing audible clicks and lags. Lower this value if your computer "
     "(and specifically your hard drives) is fast enough. The compression algorithm organizes the samples typically in "
     "64kB blocks and this value controls the number of blocks being loaded."},
    {"Max memory",
     "<name>Max memory</name> controls the maximum memory occupied by samples above which the engine starts releasing "
     "the unused ones. Please note that this value is only a hint, the consumed memory may exceed this value when the "
     "samples are needed. Lowering this value will reduce the memory usage, however it will also require additional "
     "CPU/disk processing to reload the samples when needed. Therefore it is best to keep this value as high as "
     "possible. If the OS runs out of system memory, it should still be able to operate properly using the so-called "
     "virtual memory, which means that unused memory blocks are swapped to HDD."},
    {"Parallel loading threads",
     "<name>Parallel loading threads</name> controls the number of threads that can perform loading. This option "
     "allows the sampling engine to exploit the modern fast SSDs to load big sample libraries. However if you have an "
     "old system using a hard drive, set this to 1 for optimal performance. Otherwise, the faster your SSD is, the "
     "higher you can set this value to. But please note that at some point it may start interfering with the actual "
     "audio processing. Therefore it is recommended to keep this default unless you experience glitches."},
    {"Minimize sample size", "<name>Minimize sample size</name> makes the sampling engine lower the memory overhead by "
                             "keeping the samples in a semicompressed form. Note that this will lower the memory "
                             "consumption at the expense of potentially slightly higher CPU consumption."},
    {"Global system settings panel",
     "<name>Global system settings panel</name> contains settings which are applied to all plugins on this computer."},
    {"Intelligent sleep on silence (global)",
     "<name>Intelligent sleep on silence (global)</name> is a global switch, which disables the <reference>Auto "
     "disable on silence</reference> feature in all plugins on the system. It is provided \"just in case\" something "
     "goes wrong."},
    {"Right click sets default value",
     "<name>Right click sets default value</name> makes the engine set default value to a parameter when you right "
     "click on it. By default, a menu is displayed instead, with an option to set the default value, but potentially "
     "with more features. When this is disabled, you can still set a default value by holding ctrl/cmd when right "
     "clicking the control."},
    {"Enable keyboard input",
     "<name>Enable keyboard input</name> enables the keyboard input for the main plugin window. You may want to "
     "disable if the plugin intercepts spacebar key (often used by the host for playback enable/disable and your host "
     "doesn't allow for the problem itself."},
    {"Enable scrolling without ctrl/cmd",
     "<name>Enable scrolling without ctrl/cmd</name> allows you to scroll anywhere in scrollable fields using mouse "
     "wheel. By default this is off, so that you have to hold ctrl/cmd while using the mouse wheel. That protects you "
     "from accidentally changing parameters."},
    {"Collapse plugin toolbar",
     "<name>Collapse plugin toolbar</name> makes all plugins collapse the plugin toolbar containing more advanced "
     "features such as channel modes, A-H presets, oversampling, safety limiter etc. It is enabled by default to make "
     "the user interfaces cleaner and easier to grasp for beginners."},
    {"Set default settings",
     "<name>Set default settings</name> button stores the current plugin settings as the defaults, so that when you "
     "open a new instance of the plugin, these settings will be loaded automatically."},
    {"Reset default settings", "<name>Reset default settings</name> button removes the defaults that you set using "
                               "<reference>Set default settings</reference> button, so that when you open a new "
                               "instance of the plugin, the factory defaults will be loaded."},
    {"Advanced global settings panel", "<name>Advanced global settings panel</name> contains advanced settings which "
                                       "are applied to all plugins on this computer."},
    {"Saturation antialiasing",
     "<name>Saturation antialiasing</name> enables a global support for antialiasing in saturation algorithms "
     "available in many of the plugins. These require additional CPU processing, however significantly reduce aliasing "
     "artifacts without a need for oversampling."},
    {"Forward unused keyboard input to DAW",
     "<name>Forward unused keyboard input to DAW</name> makes the plugin forward unused keyboard events to the DAW "
     "from its popups. If this is disabled, pressing say spacebar commonly used to start/stop playback won't work if a "
     "popup window is active. Enabling this makes this work and it is optional just in case your DAW does something "
     "unexpected."},
    {"Silence when busy",
     "<name>Silence when busy</name> makes all plugins silence the output when something time consuming is being "
     "performed in background and the plugin needs to wait for it. For instance, in modular plugins such as ZeVarkul, "
     "adding a module requires lots of changes in the entire engine, so it is performed in background and while the "
     "plugin is inconsistent state, it is temporarily bypassed. Sometimes however, when performing live, bypassing "
     "makes the dry signal go through and that may not be wanted. So you can enable this option, and the plugin will "
     "silence the output instead."},
    {"Store resampled files",
     "<name>Store resampled files</name> allows the plugins create audio files for sampling rates being used if they "
     "differ from the original file sampling rate. It is used only by a few plugins, but it can improve the loading "
     "performance a lot at the cost of some additional storage on the hard drive. Disable this option if you are short "
     "on free space."},
    {"Use performance cores",
     "<name>Use performance cores</name> instructs the plugin to use performance cores for audio processing. On "
     "systems with both efficiency and performance cores, this provides more efficient CPU utilization. Disabling this "
     "option may help when running modern operating systems on legacy hardware.<p>Note: Changing this option requires "
     "restarting the DAW!"},
    {"Online check for updates and tutorials",
     "<name>Online check for updates and tutorials</name> lets the plugin ask about once a week if there is a new "
     "version or tutorial available so you can be easily kept up to date."},
    {"Anonymous online platform reporting",
     "<name>Anonymous online platform reporting</name> helps us maximize compatibility with your operating system and "
     "host. If enabled, our plugins will send information about the system and host that you are using. We can use "
     "this information to find out which plugins and platforms are used the most and maximize testing and support "
     "there. Platform reporting is completely anonymous and requires only minimal internet connection time (a few kB "
     "once a week)."},
    {"CPU benchmark",
     "<name>CPU benchmark</name> button calculates the performance of the plugin with the current settings."},
    {"System info",
     "<name>System info</name> button displays some technical information about the build and the machine."},
    {"Compatibility settings panel",
     "<name>Compatibility settings panel</name> contains advanced settings you rarely need unless you run into some "
     "problems when using multiple versions or old projects."},
};
} // namespace

// Finds a help text by its exact key. The name must be a valid zero-terminated string, because
// strcmp reads it without a check. An unknown or empty key is no error and gives an empty string;
// the smart interpolation panel relies on this when it is created with an empty key and gets its
// help from the framework's texts right afterwards. Keys beginning "F_" are not in this table;
// HelpOf in the window's code sends those elsewhere before it would call this function.
ZeString ZePluginSettingsHelp(const char* name)
{
    // A linear search is enough, since it runs when controls are built and not while drawing or
    // processing. Whole strings are compared, so a key that is the beginning of another one does
    // not match it: "Intelligent sleep on silence" finds the plug-in's own option, and
    // "Intelligent sleep on silence (global)" passes over that entry, because the strings differ
    // at the space before the bracket, and goes on to the later one.
    for (const HelpText& help : kHelpTexts)
        if (std::strcmp(help.name, name) == 0)
            return ZeString::FromUTF8(help.text);
    // Reached when no key matched. A mistyped key therefore shows up only as a control without
    // help, so a new row should be checked by looking at its help once.
    return ZeString();
}
