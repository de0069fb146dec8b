// ZeToolsDriver: the command line, and the "edit" command's editor window, real-time audio feed and MIDI inbox.
#include "tools/driver/ZeToolsDriver.h"

#include "audio/midi/ZeMIDIStatus.h"
#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeTimer.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeFileStream.h"
#include "platform/ZeMessageQueue.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/editors/window/ZeAudioPluginWindow.h"
#include "tools/driver/ZeEditPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>
#include <utility>

namespace
{
constexpr char kUsage[] =
    "usage: --list-plugins\n"
    "       edit --plugin <name> [--load <settings file>] [--save <settings file>] [--peak <report file>]\n"
    "            [--toolbar open|collapsed] [--meters standard] [--modulators <count>] [--midi <inbox file>]\n"
    "            [--input <audio file>] [--device <name> | --no-sound] [--places <report file>]\n"
    "       edit --list-devices\n"
    "       render-test --plugin <name> --reference <file> [--settings <file>] [--folder <test folder>]\n"
    "       render-tests [--folder <test folder>] [--skip <name>]...\n"
    "       batch --plugin <name> [--settings <file>] [--analyse <from>:<length>] --file <audio file>...\n"
    "       ir --plugin <name> [--settings <file>] --output <file>\n"
    "       benchmark --plugin <name> [--settings <file>]\n"
    "       screenshots --plugin <name> [--list <file>] [--name <output>] [--all-styles] [--double]\n"
    "                   [--process] [--document [--doc 0|1|2] [--pdf]]\n"
    "       screenshots --all [--list <file>] [--all-styles] [--double] [--document [--doc 0|1|2] [--pdf]]\n"
    "       structure --plugin <name>\n"
    "       window-screenshot --plugin <name>\n"
    "       resave-presets --plugin <name> [--detach-devices] | resave-presets --all\n"
    "       fix-devices --plugin <name> [--export]\n"
    "       fix-devices --all [--export] [--skip <name>]... [--skip-prefix <name prefix>]...\n"
    "       auto-gain --plugin <name> [--devices]\n"
    "       mapping-report --plugin <name> [--settings <file>] [--fix]\n"
    "       match --plugin <name> [--settings <file>] [--dry <wav>] --ideal <wav> [--steps <n> | --threads <n>\n"
    "             --seconds <s>] [--seed <n>] [--set <key>=<value>]... [--output <folder>] [--save <file>]\n"
    "       cipher-text --plugin <name> --encrypt <text> | cipher-text --plugin <name> --decrypt <text>\n";

void ReportFailure(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

/// The output's peak as one line of text ("peak 0.786"), written through a temporary file.
void WritePeakReport(const std::string& path, float peak)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "peak %.6f\n", static_cast<double>(peak));
    try
    {
        ZeFileStream out(ZeString::FromUTF8(path), 6);
        out.Write(line, length);
        out.Close();
    }
    catch (const ZeException& failure)
    {
        ReportFailure(failure.GetMessage().ToUTF8());
    }
}

/// The options of "edit"; false for a command line it does not understand.
struct EditOptions
{
    std::string plugin;
    std::string load;
    std::string save;
    std::string peak;
    std::string toolbar;
    /// "standard": the editor shows the level, stereo and loudness meters.
    std::string meters;
    /// The plug-in gets this many modulators (1 to 16; 0: as the plug-in has them).
    int32_t modulators = 0;
    /// The file through which another program hands the plug-in MIDI messages.
    std::string midi;
    /// The audio file played in a loop into the plug-in (empty: the test signal).
    std::string input;
    /// The sound device ("jack" or an ALSA PCM; empty: JACK when a server runs, else ALSA's default).
    std::string device;
    /// The file that always lists the places of the editor window's named controls.
    std::string places;
    /// Plays silently, as tests and CI do.
    bool noSound = false;
    /// Lists the sound devices and ends.
    bool listDevices = false;

    bool Parse(const std::vector<std::string>& arguments)
    {
        for (size_t i = 1; i < arguments.size(); ++i)
        {
            const std::string& word = arguments[i];
            if (word == "--no-sound" || word == "--list-devices")
            {
                (word == "--no-sound" ? noSound : listDevices) = true;
                continue;
            }
            if (i + 1 >= arguments.size())
                return false;
            const std::string& value = arguments[++i];
            if (word == "--plugin")
                plugin = value;
            else if (word == "--load")
                load = value;
            else if (word == "--save")
                save = value;
            else if (word == "--peak")
                peak = value;
            else if (word == "--toolbar" && (value == "open" || value == "collapsed"))
                toolbar = value;
            else if (word == "--meters" && value == "standard")
                meters = value;
            else if (word == "--modulators" && !value.empty() &&
                     value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 2 &&
                     std::stoi(value) >= 1 && std::stoi(value) <= 16)
                modulators = std::stoi(value);
            else if (word == "--midi")
                midi = value;
            else if (word == "--input" && !value.empty())
                input = value;
            else if (word == "--device" && !value.empty())
                device = value;
            else if (word == "--places" && !value.empty())
                places = value;
            else
                return false;
        }
        return listDevices || !plugin.empty();
    }
};

/// Polls the MIDI inbox file on the GUI thread: a file that is there is read whole, deleted and
/// its messages played through the plug-in's editor MIDI queue (the one writer of that queue, as
/// the editor's keyboard runs on this thread too).
class MIDIInbox : public ZeTimer
{
public:
    static constexpr int64_t kMaxBytes = 65536;

    MIDIInbox(ZeAudioPlugin& plugin, const std::string& path)
        : m_plugin(plugin)
        , m_path(ZeString::FromUTF8(path))
    {
        Start(20);
    }

    void OnTimer() override
    {
        if (!ZeFile::FileExists(m_path, false))
            return;
        std::string text;
        try
        {
            ZeFileStream::CheckUserFile(m_path, kMaxBytes);
            ZeFileStream in(m_path, ZeFileStream::kRead);
            text.resize(static_cast<size_t>(std::clamp<int64_t>(in.GetSize(), 0, kMaxBytes)));
            text.resize(
                static_cast<size_t>(std::max<int64_t>(in.Read(text.data(), static_cast<int64_t>(text.size())), 0)));
            in.Close();
            ZeFile::Delete(m_path);
        }
        catch (const ZeException& failure)
        {
            ReportFailure("MIDI inbox: " + failure.GetMessage().ToUTF8());
            Stop();
            return;
        }
        std::vector<std::array<uint8_t, 4>> messages;
        std::string error;
        if (!ZeToolsDriver::ParseMIDIText(text, messages, error))
            ReportFailure("MIDI inbox: " + error + " is not a MIDI channel message");
        for (const std::array<uint8_t, 4>& message : messages)
            if (!m_plugin.SendEditorMIDI(message.data()))
                ReportFailure("MIDI inbox: the plug-in's MIDI queue is full");
    }

private:
    ZeAudioPlugin& m_plugin;
    ZeString m_path;
};
/// Keeps a text file listing the editor window's shown controls that have an id, one a line:
/// the ids from the window down, joined by "/", then the control's left, top, width and height in
/// the window. A program that drives the editor from outside (a test, a script) finds a button by
/// its id instead of by a place that moves with the layout. The file is written again, through a
/// temporary file, whenever the list changes.
class PlacesReport : public ZeTimer
{
public:
    PlacesReport(ZeAudioPlugin& plugin, const std::string& path)
        : m_plugin(plugin)
        , m_path(ZeString::FromUTF8(path))
    {
        Start(50);
    }

    void OnTimer() override
    {
        ZeAudioPluginEditor* editor = ZeAudioPluginEditor::Of(&m_plugin);
        ZeControl* window = editor != nullptr ? editor->GetPluginWindow() : nullptr;
        if (window == nullptr || !window->flags.visible)
            return;
        std::string text;
        List(*window, std::string(), text);
        if (text == m_written)
            return;
        try
        {
            ZeFileStream out(m_path, ZeFileStream::kWrite | ZeFileStream::kCreate);
            out.Write(text.data(), static_cast<int64_t>(text.size()));
            out.Close();
            m_written = std::move(text);
        }
        catch (const ZeException& failure)
        {
            ReportFailure("places: " + failure.GetMessage().ToUTF8());
            Stop();
        }
    }

private:
    static void List(const ZeControl& control, const std::string& path, std::string& text)
    {
        for (const ZeControl* child : control.children)
        {
            if (!child->flags.visible)
                continue;
            std::string childPath = path;
            if (!child->id.IsEmpty())
            {
                childPath += (path.empty() ? "" : "/") + child->id.ToUTF8();
                const ZeSize size = child->GetShownSize();
                text += childPath + " " + std::to_string(child->windowPosition.x) + " " +
                        std::to_string(child->windowPosition.y) + " " + std::to_string(size.width) + " " +
                        std::to_string(size.height) + "\n";
            }
            // A child window's controls have places in their own window.
            if (child->window == control.window)
                List(*child, childPath, text);
        }
    }

    ZeAudioPlugin& m_plugin;
    ZeString m_path;
    std::string m_written;
};
} // namespace

bool ZeToolsDriver::ParseMIDIText(const std::string& text, std::vector<std::array<uint8_t, 4>>& messages,
                                  std::string& error)
{
    const auto hex = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    bool good = true;
    size_t start = 0;
    for (int32_t line = 1; start <= text.size(); ++line)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string row = text.substr(start, end - start);
        start = end + 1;
        std::array<uint8_t, 4> message{};
        int32_t count = 0;
        bool valid = true;
        size_t i = 0;
        while (valid && i < row.size())
        {
            const char c = row[i];
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++i;
                continue;
            }
            if (c == '#' && count == 0)
                break;
            const int high = hex(c);
            const int low = i + 1 < row.size() ? hex(row[i + 1]) : -1;
            const bool separated = i + 2 >= row.size() || row[i + 2] == ' ' || row[i + 2] == '\t' || row[i + 2] == '\r';
            if (high < 0 || low < 0 || !separated || count >= 3)
                valid = false;
            else
                message[static_cast<size_t>(count++)] = static_cast<uint8_t>(high * 16 + low);
            i += 2;
        }
        if (valid && count == 0)
            continue;
        const uint8_t status = message[0];
        const int32_t kind = status & kMidiKindMask;
        const int32_t length = kind == kMidiProgramChange || kind == kMidiChannelPressure ? 2 : 3;
        valid = valid && status >= kMidiNoteOff && status < kMidiSystem && count == length && message[1] < 0x80 &&
                (length == 2 || message[2] < 0x80);
        if (valid)
        {
            messages.push_back(message);
        }
        else if (good)
        {
            good = false;
            error = "line " + std::to_string(line);
        }
    }
    return good;
}

ZeToolsDriver::ZeToolsDriver(const ZePluginFactoryRegistry& registry, HostFactory hostFactory)
    : m_registry(registry)
    , m_hostFactory(std::move(hostFactory))
{
}

ZeToolsDriver::~ZeToolsDriver() = default;

float ZeToolsDriver::TestSignal(int64_t sample) noexcept
{
    const int64_t loop = static_cast<int64_t>(2 * kSampleRate);
    const int64_t i = sample % loop;
    const int32_t step = static_cast<int32_t>(i / static_cast<int64_t>(kSampleRate / 2));
    // -12, -18, -24 and -30 dBFS.
    const double level = std::pow(10.0, (-12.0 - 6.0 * step) / 20.0);
    return static_cast<float>(level * std::sin(2.0 * 3.141592653589793 * 220.0 * static_cast<double>(i) / kSampleRate));
}

int32_t ZeToolsDriver::Main()
{
    std::vector<std::string> arguments;
    for (const ZeString& argument : GetArguments())
        arguments.push_back(argument.ToUTF8());
    // Without arguments the module holds the executable's path alone.
    if (arguments.size() == 1 && arguments[0] == GetExecutablePath().ToUTF8())
        arguments.clear();
    using Command = int32_t (ZeToolsDriver::*)(const std::vector<std::string>&);
    static constexpr std::pair<const char*, Command> kCommands[] = {
        {"--list-plugins", &ZeToolsDriver::RunListPlugins},
        {"render-test", &ZeToolsDriver::RunRenderTest},
        {"render-tests", &ZeToolsDriver::RunRenderTests},
        {"batch", &ZeToolsDriver::RunBatch},
        {"ir", &ZeToolsDriver::RunImpulseResponse},
        {"benchmark", &ZeToolsDriver::RunBenchmark},
        {"resave-presets", &ZeToolsDriver::RunResavePresets},
        {"fix-devices", &ZeToolsDriver::RunFixDevices},
        {"auto-gain", &ZeToolsDriver::RunAutoGain},
        {"mapping-report", &ZeToolsDriver::RunMappingReport},
        {"match", &ZeToolsDriver::RunMatch},
        {"screenshots", &ZeToolsDriver::RunScreenshots},
        {"structure", &ZeToolsDriver::RunControlStructure},
        {"window-screenshot", &ZeToolsDriver::RunWindowScreenshot},
        {"cipher-text", &ZeToolsDriver::RunCipherText},
    };
    for (const auto& [name, command] : kCommands)
        if (!arguments.empty() && arguments[0] == name)
            return (this->*command)(arguments);
    if (arguments.empty() || arguments[0] != "edit")
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try
    {
        return RunEdit(arguments);
    }
    catch (const ZeException& failure)
    {
        ReportFailure(failure.GetMessage().ToUTF8());
    }
    catch (const std::exception& failure)
    {
        ReportFailure(failure.what());
    }
    ZeAudioPluginEditor::s_editorModule = nullptr;
    CloseZeWindows();
    return 1;
}

int32_t ZeToolsDriver::RunListPlugins(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (int32_t i = 0; i < m_registry.GetCount(); ++i)
        std::printf("%s\n", m_registry.GetName(i).ToUTF8().c_str());
    std::fflush(stdout);
    return 0;
}

int32_t ZeToolsDriver::RunEdit(const std::vector<std::string>& arguments)
{
    EditOptions options;
    if (!options.Parse(arguments))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.listDevices)
    {
        for (const std::string& device : ZeEditPlayer::ListDevices())
            std::printf("%s\n", device.c_str());
        std::fflush(stdout);
        return 0;
    }
    SetName(ZeString("ZeToolsDriver"));
    SetApplicationName(ZeString("ZeToolsDriver"));
    ZeRegisterStandardControls();
    ZeRegisterStandardDialogs();

    std::unique_ptr<ZeAudioPluginInterface> host = m_hostFactory();
    const ZeString name = ZeString::FromUTF8(options.plugin);
    std::unique_ptr<ZeAudioPlugin> made;
    try
    {
        made = m_registry.CreatePluginForHost(name, host.get());
    }
    catch (const ZeException& failure)
    {
        ReportFailure(failure.GetMessage().ToUTF8());
        return 3;
    }
    ZeAudioPlugin* plugin = made.get();
    if (plugin->GetName().IsEmpty())
        plugin->SetName(name);
    plugin->SetHostChannelCount(kChannels);
    // The modulators and their panel, in the editor's right panel.
    if (options.modulators > 0)
    {
        plugin->CreateModulators(options.modulators);
        plugin->GetEditorOptions().hasRightPanel = true;
    }
    // The standard meters, in the editor's right panel under its user controls.
    if (options.meters == "standard")
    {
        plugin->GetEditorOptions().hasRightPanel = true;
        plugin->GetEditorOptions().metersInRightPanel = true;
        plugin->SetMeterKinds(ZeAudioPlugin::kMeterInput | ZeAudioPlugin::kMeterOutput | ZeAudioPlugin::kMeterTruePeak |
                              ZeAudioPlugin::kMeterMidSide | ZeAudioPlugin::kMeterWidth |
                              ZeAudioPlugin::kMeterLoudness | ZeAudioPlugin::kMeterLoudnessRange |
                              ZeAudioPlugin::kMeterPLR);
    }
    host->AttachPlugin(made.release(), ZeString("Test"));
    host->SetSampleRate(kSampleRate);
    host->SetChannelCounts(kChannels, kChannels);
    host->ApplyChannelConfiguration(false);
    // The toolbar open or collapsed, whatever the global setting gives a new instance.
    if (!options.toolbar.empty())
    {
        plugin->GetEditorOptions().showToolbar = true;
        plugin->GetEditorRecord().pluginToolbarCollapsed = options.toolbar == "collapsed";
    }
    // A settings file that does not load is the loader's own report; the editor opens as it is.
    if (!options.load.empty())
        plugin->LoadSettingsFile(ZeString::FromUTF8(options.load));

    // An input file that does not load ends the command before any window opens.
    ZeEditPlayer player(*host);
    if (!options.input.empty())
        player.LoadInput(ZeString::FromUTF8(options.input));

    InitializeGUI(nullptr, nullptr, nullptr);
    ZeAudioPluginEditor::s_editorModule = this;
    int32_t exitCode = 0;
    float peak = 0.0f;
    {
        if (options.noSound)
            player.StartSilent();
        else if (const std::string failure = player.Start(options.device); !failure.empty())
            ReportFailure(failure);
        std::unique_ptr<MIDIInbox> inbox =
            options.midi.empty() ? nullptr : std::make_unique<MIDIInbox>(*plugin, options.midi);
        std::unique_ptr<PlacesReport> places =
            options.places.empty() ? nullptr : std::make_unique<PlacesReport>(*plugin, options.places);
        plugin->ShowEditor();
        // The modal run ends when the user (or the window manager) closes the window.
        ZeAudioPluginEditor::Of(plugin)->GetPluginWindow()->RunModal();
        ZeWindowSystem* system = ZeWindowSystem::GetCurrent();
        exitCode = system != nullptr ? system->GetQueue().GetTerminationCode() : 0;
        peak = player.GetPeak();
        player.Stop();
    }
    if (!options.peak.empty())
        WritePeakReport(options.peak, peak);
    if (!options.save.empty())
        plugin->SaveSettingsFile(ZeString::FromUTF8(options.save), true);
    plugin->DestroyPluginWindow();
    host.reset();
    ZeAudioPluginEditor::s_editorModule = nullptr;
    CloseZeWindows();
    return exitCode;
}
