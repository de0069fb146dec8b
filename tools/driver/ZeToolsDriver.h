// ZeToolsDriver: the developer tools' command-line driver, and its "edit" command.
#pragma once

#include "gui/ZeGuiModule.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZeAudioPlugin;
class ZeAudioPluginInterface;
class ZePluginFactoryRegistry;

/// The module of the developer tools' command-line program. The program hands it the plug-ins it
/// knows (a factory registry) and the host adapter the plug-ins run in, then runs it as its module:
///
///     --list-plugins
///
/// prints the names of the registered plug-ins, one a line in registration order, and ends with 0.
///
///     edit --plugin <name> [--load <settings file>] [--save <settings file>] [--input <audio file>]
///          [--device <name> | --no-sound]
///     edit --list-devices
///
/// starts the GUI, opens the plug-in's editor as a top-level window and plays the plug-in in real
/// time (ZeEditPlayer), with a looped test signal or the --input file at its inputs, through the
/// sound device (--device: "jack" or an ALSA PCM; without it the JACK server when one runs, else
/// ALSA's "default"; a device that does not open is reported and the plug-in plays silently, as it
/// does with --no-sound), until the window is closed; then the plug-in's settings are saved when
/// asked and the program ends with 0. --list-devices prints the names --device takes. With --midi <inbox file>
/// the program plays MIDI that another program hands it: whenever a file of that name is there
/// (written whole, for example under another name and then renamed), it is read and deleted, and
/// its messages (ParseMIDIText) reach the plug-in at the start of the next block, as the editor's
/// own keyboard plays them. Lines that are not MIDI messages are reported on standard error.
///
///     render-test --plugin <name> --reference <file> [--settings <file>] [--folder <test folder>]
///     render-tests [--folder <test folder>]
///
/// run without a display: "render-test" renders the plug-in (with the settings loaded) twice and
/// compares with the reference (made by a first run), printing the result text; it ends with 0 when
/// the renderings match, 1 when they differ and 2 on an error. "render-tests" runs the render tests
/// of every plug-in that has a folder in the test folder and prints one line per plug-in.
///
///     batch --plugin <name> [--settings <file>] [--analyse <from>:<length>] --file <audio file>...
///     ir --plugin <name> [--settings <file>] --output <file>
///
/// process audio files through the plug-in (written back as WAVE; with --analyse the plug-in first
/// hears the region, in seconds) and write its impulse response at 48 kHz; both print the result.
///
///     benchmark --plugin <name> [--settings <file>]
///
/// measures the plug-in's processing of 30 s of audio at 48 kHz on one thread (the settings window's
/// "CPU benchmark") and prints "OK" with the result box's text.
///
///     resave-presets --plugin <name> [--detach-devices] | resave-presets --all
///     fix-devices --plugin <name> [--export] | fix-devices --all [--export]
///     match --plugin <name> [--settings <file>] [--dry <wav>] --ideal <wav>
///           [--steps <n> | --threads <n> --seconds <s>] [--seed <n>] [--set <key>=<value>]...
///           [--output <folder>] [--save <file>]
///
/// run the maintenance runs without a display: every preset of the plug-in's list loaded and saved
/// again (devices detached with --detach-devices; --all over every registered plug-in), the
/// assignments of every device fixed (in the device list or in each device file) or (--export) one
/// settings file per device written to the render-test folder, and the parameter matcher: --steps
/// iterations on one instance (repeatable with --seed), or --threads instances for --seconds, with
/// the settings window's keys set by --set; the best result is applied, printed and saved with --save.
///
///     auto-gain --plugin <name> [--devices]
///     mapping-report --plugin <name> [--settings <file>] [--fix]
///
/// auto-gain every preset of the plug-in (the AGC Set button's bulk run) or, with --devices, the
/// presets of every device ("Autogain all device presets"), and print the settings panel's "Map"
/// report (warnings, duplicities, then every mapping), after repairing the assignments as "Fix
/// assignables" does with --fix.
/// They print "OK" lines (exit 0) or "EXCEPTION: " and the message (exit 2).
///
///     screenshots --plugin <name> [--list <screenshots.xml>] [--name <output>] [--all-styles] [--double]
///                 [--document [--doc 0|1|2]]
///
/// opens the plug-in's editor on the display and takes its screenshot series (or, with --document,
/// writes its documentation page with its pictures, in the documentation mode --doc when given,
/// else in the "Doc" of the global settings), printing where they went.
///
///     screenshots --all [--list <screenshots.xml>] [--all-styles] [--double] [--document]
///
/// does the same for every registered plug-in that has an entry in the list ("Screenshots all
/// plugins", "Documentation all plugins"), printing one result line per registered plug-in; exit 1
/// when one failed.
///
/// Exit codes of "edit": 0 done, 2 a command line it does not understand (the usage goes to standard error),
/// 3 an unknown plug-in, 1 any other failure (its message on standard error). Ownership: the
/// registry is borrowed and must outlive the module; the adapters the factory makes are owned by
/// the command. Main thread, but for the audio thread of "edit".
class ZeToolsDriver : public ZeWindowsModule
{
public:
    using HostFactory = std::function<std::unique_ptr<ZeAudioPluginInterface>()>;

    ZeToolsDriver(const ZePluginFactoryRegistry& registry, HostFactory hostFactory);
    ~ZeToolsDriver() override;

    int32_t Main() override;

    /// The sample rate, block length and channel count the "edit" command runs the plug-in at.
    static constexpr double kSampleRate = 48000.0;
    static constexpr int32_t kBlockLength = 256;
    static constexpr int32_t kChannels = 2;

    /// The looped test signal: a 220 Hz sine at -12 dBFS whose level steps down by 6 dB every half
    /// second over two seconds, so that meters move (sample i of the loop, channel-independent).
    static float TestSignal(int64_t sample) noexcept;

    /// The messages of a MIDI inbox text: one a line, each byte as two hexadecimal digits, the
    /// bytes separated by blanks ("B0 4A 40"); empty lines and lines starting with "#" are skipped.
    /// Only channel messages (status 0x80 to 0xEF) with as many data bytes (below 0x80) as their
    /// status takes are messages. Appends every message; false when a line is none, with "line N"
    /// of the first such line in error.
    static bool ParseMIDIText(const std::string& text, std::vector<std::array<uint8_t, 4>>& messages,
                              std::string& error);

private:
    int32_t RunListPlugins(const std::vector<std::string>& arguments);
    int32_t RunEdit(const std::vector<std::string>& arguments);
    int32_t RunRenderTest(const std::vector<std::string>& arguments);
    int32_t RunRenderTests(const std::vector<std::string>& arguments);
    int32_t RunBatch(const std::vector<std::string>& arguments);
    int32_t RunImpulseResponse(const std::vector<std::string>& arguments);
    int32_t RunBenchmark(const std::vector<std::string>& arguments);
    int32_t RunResavePresets(const std::vector<std::string>& arguments);
    int32_t RunFixDevices(const std::vector<std::string>& arguments);
    int32_t RunAutoGain(const std::vector<std::string>& arguments);
    int32_t RunMappingReport(const std::vector<std::string>& arguments);
    int32_t RunMatch(const std::vector<std::string>& arguments);
    int32_t RunScreenshots(const std::vector<std::string>& arguments);
    /// The control-structure file of a plug-in's editor window, as Ctrl+Shift+Alt on its caption's
    /// Collapse button writes it.
    int32_t RunControlStructure(const std::vector<std::string>& arguments);
    /// The next numbered screenshot of a plug-in's editor window, as Ctrl+Shift on its caption's
    /// Help or Collapse button saves it.
    int32_t RunWindowScreenshot(const std::vector<std::string>& arguments);
    /// The named plug-in set up as the editor tools run it (stereo at the tools' rate, the GUI and
    /// the editor module ready); the error boxes its editor would show are appended to errors.
    std::unique_ptr<ZeAudioPluginInterface> StartEditorToolPlugin(const std::string& name, ZeAudioPlugin*& plugin,
                                                                  ZeString& errors);
    /// Runs body on the named plug-in started as above, with the command's output lines and the
    /// collected errors; prints the lines (an "EXCEPTION: " line and result 2 when errors came),
    /// closes the editor and the windows. Answers body's result, or the failure's.
    int32_t RunEditorTool(const std::string& name,
                          const std::function<int32_t(ZeAudioPlugin&, ZeString&, ZeString&)>& body);
    int32_t RunCipherText(const std::vector<std::string>& arguments);
    /// A plug-in of the registry attached to a new host adapter (which owns it), with the settings
    /// file loaded when one is named.
    std::unique_ptr<ZeAudioPluginInterface> MakeToolPlugin(const std::string& name, const std::string& settings,
                                                           ZeAudioPlugin*& plugin);

    const ZePluginFactoryRegistry& m_registry;
    HostFactory m_hostFactory;
};
