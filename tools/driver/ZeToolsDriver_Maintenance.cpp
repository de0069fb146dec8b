// ZeToolsDriver: the "resave-presets", "fix-devices", "auto-gain", "mapping-report", "match", "screenshots",
// "structure" and "cipher-text" commands.
#include "tools/driver/ZeToolsDriver.h"

#include "controls/ZeStandardControls.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/threads/ZeThread.h"
#include "dialogs/ZeMessageDialog.h"
#include "drawing/ZeContent.h"
#include "gui/ZeControlHelp.h"
#include "gui/windowing/ZeWindowSystem.h"
#include "io/ZeCryptoStream.h"
#include "io/ZeTextHelpers.h"
#include "io/xml/ZeXMLElement.h"
#include "modulation/ZePluginModulation.h"
#include "modulation/multiparameters/ZeMultiParameter.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/editors/window/ZeAudioPluginEditor.h"
#include "plugin/products/ZeProductFiles.h"
#include "tools/ZeDocumentationGenerator.h"
#include "tools/ZeScreenshotGenerator.h"
#include "tools/maintenance/ZePluginMaintenance.h"
#include "tools/matcher/ZeParameterMatcher.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
/// The command's words: "--flag" alone for the flags named, "--key value" for the rest; false for
/// a word it does not know or a key without its value.
bool ParseWords(const std::vector<std::string>& arguments, std::initializer_list<const char*> keys,
                std::initializer_list<const char*> flags, std::map<std::string, std::string>& options)
{
    // Word 0 is the command itself ("match", "auto-gain" ...), so the options start at word 1.
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& word = arguments[i];
        bool known = false;
        for (const char* flag : flags)
            if (word == flag)
            {
                // A flag is stored as "1". The callers test an option by whether its text is
                // empty, so a flag needs some text to count as given.
                options[word] = "1";
                known = true;
            }
        // Flags are looked up first and take no value, so the scan goes straight on to the next
        // word.
        if (known)
            continue;
        for (const char* key : keys)
            known = known || word == key;
        // A key that is the last word has no value to take, and fails like an unknown word. The
        // word after a key is taken as it stands, even when it begins with "--".
        if (!known || i + 1 >= arguments.size())
            return false;
        // "--set", "--skip" and "--skip-prefix" may repeat: their values are kept in order, one per line.
        const bool repeats = word == "--set" || word == "--skip" || word == "--skip-prefix";
        // "--set a=1 --set b=2" gives "a=1\nb=2": the second value finds text there and puts a
        // line break before its own. Another key given twice is cleared first, so its last value
        // wins.
        if (repeats && !options[word].empty())
            options[word] += "\n";
        else
            options[word].clear();
        // Stepping the index here consumes the value, so that the loop does not read it as an
        // option word.
        options[word] += arguments[++i];
    }
    return true;
}

// Writes the text as UTF-8 to standard output and ends it with a line break when it has none. An
// empty text prints nothing. The flush hands the lines over at once, also when the output is a
// pipe or a file.
void PrintLines(const ZeString& text)
{
    std::fputs(text.ToUTF8().c_str(), stdout);
    if (!text.IsEmpty() && text[text.Length() - 1] != u'\n')
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Answers the exit code so that a command can return it directly. The code is 2 as in Failed; what
// tells the two apart is the stream, standard error here and standard output there.
int32_t Usage()
{
    std::fputs(
        "usage: resave-presets --plugin <name> [--detach-devices] | resave-presets --all\n"
        "       fix-devices --plugin <name> [--export]\n"
        "       fix-devices --all [--export] [--skip <name>]... [--skip-prefix <name prefix>]...\n"
        "       auto-gain --plugin <name> [--devices]\n"
        "       mapping-report --plugin <name> [--settings <file>] [--fix]\n"
        "       screenshots --plugin <name> [--list <file>] [--name <output>] [--all-styles] [--double]\n"
        "                   [--process] [--document [--doc 0|1|2] [--pdf]] | screenshots --all [--list <file>]\n"
        "                   [--all-styles]"
        " [--double] [--document [--doc 0|1|2] [--pdf]]\n"
        "       structure --plugin <name>\n"
        "       window-screenshot --plugin <name>\n"
        "       match --plugin <name> [--settings <file>] [--dry <wav>] --ideal <wav> [--steps <n> | "
        "--threads <n> --seconds <s>] [--seed <n>] [--set <key>=<value>]... [--output <folder>] [--save <settings "
        "file>]\n"
        "       cipher-text --plugin <name> --encrypt <text> | cipher-text --plugin <name> --decrypt <text>\n",
        stderr);
    return 2;
}

/// The values of a repeated option, one per line, as a list of texts.
ZeArray<ZeString> OptionLines(const std::string& values)
{
    // An empty option text gives an empty list, because the loop is not entered.
    ZeArray<ZeString> lines;
    size_t start = 0;
    while (start < values.size())
    {
        // The last line has no line break after it: find then answers npos, and the minimum turns
        // that into the end of the text. For "a\nb" the ends are 1 and 3, and the next start, 4,
        // ends the loop.
        const size_t end = std::min(values.find('\n', start), values.size());
        lines.Add(ZeString::FromUTF8(values.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// The common end of the commands' catch blocks: the failure becomes an "EXCEPTION: " line among
// the normal output, and the answer is the exit code 2.
int32_t Failed(const ZeException& failure)
{
    PrintLines(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
    return 2;
}
} // namespace

// Runs either over the whole registry, where the maintenance run itself makes the result text, or
// on one plug-in made here, where the number of saved presets is printed.
int32_t ZeToolsDriver::RunResavePresets(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    // Two equal "is empty" answers mean that both of --plugin and --all were given, or neither.
    // Exactly one of them is accepted.
    if (!ParseWords(arguments, {"--plugin"}, {"--all", "--detach-devices"}, options) ||
        options["--plugin"].empty() == options["--all"].empty())
        return Usage();
    try
    {
        if (!options["--all"].empty())
        {
            PrintLines(ZePluginMaintenance::ResavePresetsForAllPlugins(nullptr, m_registry));
            return 0;
        }
        ZeAudioPlugin* plugin = nullptr;
        // The adapter owns the plug-in that the raw pointer is set to, so it has to stay in scope
        // as long as the plug-in is used, although nothing else here names it.
        const std::unique_ptr<ZeAudioPluginInterface> host = MakeToolPlugin(options["--plugin"], std::string(), plugin);
        const int32_t saved = ZePluginMaintenance::ResavePresets(*plugin, !options["--detach-devices"].empty());
        PrintLines(ZeString("OK ").Append(ZeString::FromInteger(saved)).Append(ZeString(" presets")));
        return 0;
    }
    catch (const ZeException& failure)
    {
        return Failed(failure);
    }
}

// Chooses between four runs: one plug-in or all of them, and fixing the assignments or exporting
// settings files. The skip options belong to the runs over all plug-ins and are refused with
// --plugin.
int32_t ZeToolsDriver::RunFixDevices(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments, {"--plugin", "--skip", "--skip-prefix"}, {"--all", "--export"}, options) ||
        options["--plugin"].empty() == options["--all"].empty() ||
        (options["--all"].empty() && !(options["--skip"] + options["--skip-prefix"]).empty()))
        return Usage();
    const bool exportFiles = !options["--export"].empty();
    // The skip lists are static members of the maintenance class. Both are assigned on every run,
    // so a run without skip options starts with empty lists instead of those of an earlier one.
    ZePluginMaintenance::s_deviceRunSkipList.names = OptionLines(options["--skip"]);
    ZePluginMaintenance::s_deviceRunSkipList.prefixes = OptionLines(options["--skip-prefix"]);
    try
    {
        if (!options["--all"].empty())
        {
            const ZeString lines = exportFiles ? ZePluginMaintenance::CreateSettingsFilesForAllPlugins(m_registry)
                                               : ZePluginMaintenance::FixAssignablesForAllPlugins(m_registry);
            PrintLines(lines);
            // The runs over all plug-ins report failures in their text instead of throwing. The
            // exit code is therefore read from the text: 1 when the marker is found in it, else 0.
            return lines.Find(ZeString("MAIN EXCEPTION: ")) < 0 ? 0 : 1;
        }
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host = MakeToolPlugin(options["--plugin"], std::string(), plugin);
        if (exportFiles)
            PrintLines(
                ZeString("OK ")
                    .Append(ZeString::FromInteger(ZePluginMaintenance::CreateSettingsFilesForAllDevices(*plugin)))
                    .Append(ZeString(" files")));
        else
        {
            ZePluginMaintenance::FixAssignablesForAllDevices(*plugin);
            // The fix run has no count to print, so the line names the log file in which its work
            // can be read.
            PrintLines(ZeString("OK ").Append(ZePluginMaintenance::GetFixLogPath()));
        }
        return 0;
    }
    catch (const ZeException& failure)
    {
        return Failed(failure);
    }
}

// Distinguishes two kinds of failure by the exit code: 1 when the run over the devices came to its
// end but reported failures, 2 when an exception stopped the command.
int32_t ZeToolsDriver::RunAutoGain(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments, {"--plugin"}, {"--devices"}, options) || options["--plugin"].empty())
        return Usage();
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host = MakeToolPlugin(options["--plugin"], std::string(), plugin);
        // The gain is measured on processed audio, so the rate is set before either run starts.
        host->SetSampleRate(kSampleRate);
        if (options["--devices"].empty())
        {
            const int32_t saved = ZePluginMaintenance::AutoGainPresets(*plugin);
            PrintLines(ZeString("OK ").Append(ZeString::FromInteger(saved)).Append(ZeString(" presets")));
            return 0;
        }
        // Thrown to the catch block below, so this case prints and exits like any other failure of
        // the command.
        if (!plugin->HasDevices())
            throw ZeException(ZeString(), ZeString("This plugin doesn't have devices."));
        // A device whose presets fail is named with its message; the other devices are done.
        const ZeString failures = ZePluginMaintenance::AutoGainDevices(*plugin);
        if (!failures.IsEmpty())
        {
            PrintLines(ZeString("EXCEPTION: ").Append(failures));
            return 1;
        }
        PrintLines(
            ZeString("OK ").Append(ZeString::FromInteger(plugin->GetDeviceCount())).Append(ZeString(" devices")));
        return 0;
    }
    catch (const ZeException& failure)
    {
        return Failed(failure);
    }
}

// Collects the whole output in one text and prints it at the end. When an exception comes on the
// way, the "OK" already put in that text is never printed, and the output holds just the
// "EXCEPTION: " line.
int32_t ZeToolsDriver::RunMappingReport(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments, {"--plugin", "--settings"}, {"--fix"}, options) || options["--plugin"].empty())
        return Usage();
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host =
            MakeToolPlugin(options["--plugin"], options["--settings"], plugin);
        ZeString lines("OK\n");
        // The repair comes before the report is built, so the report describes the repaired
        // assignments. It is handed the output text, which stands ahead of the report.
        if (!options["--fix"].empty())
            ZePluginMaintenance::FixAssignables(*plugin, &lines);
        // What the settings panel's "Map" button shows in "All current mappings".
        ZeString report;
        ZeString duplicities;
        ZeString warnings;
        // The printed order differs from the order of the parameters: warnings first, then
        // duplicities, then the long list of mappings, so that the problems stand at the top.
        ZePluginModulation(*plugin).BuildMappingReport(report, duplicities, warnings);
        PrintLines(lines.Append(warnings).Append(duplicities).Append(report));
        return 0;
    }
    catch (const ZeException& failure)
    {
        return Failed(failure);
    }
}

// Sets the matcher up from the options, runs it by steps or by time, and puts the best result into
// the plug-in. The printed values and the saved file are both taken from the plug-in after that.
int32_t ZeToolsDriver::RunMatch(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments,
                    {"--plugin", "--settings", "--dry", "--ideal", "--steps", "--threads", "--seconds", "--seed",
                     "--output", "--save", "--set"},
                    {}, options) ||
        options["--plugin"].empty() || options["--ideal"].empty())
        return Usage();
    // A missing or non-numeric --steps reads as 0, and 0 selects the timed run further down.
    const int32_t steps = std::atoi(options["--steps"].c_str());
    // At least one instance runs: a missing --threads reads as 0 and is raised to 1.
    const int32_t threads = std::max(1, std::atoi(options["--threads"].c_str()));
    const double seconds = options["--seconds"].empty() ? 5.0 : std::atof(options["--seconds"].c_str());
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host =
            MakeToolPlugin(options["--plugin"], options["--settings"], plugin);
        host->SetSampleRate(kSampleRate);
        // The folder is a static setting of the matcher class, so it is set before the matcher is
        // made. Without --output it stays as it is.
        if (!options["--output"].empty())
            ZeParameterMatcher::SetOutputFolder(ZeString::FromUTF8(options["--output"]));
        ZeParameterMatcher matcher(*plugin);
        matcher.SetFactory(&m_registry);
        matcher.settings.pathDry = ZeString::FromUTF8(options["--dry"]);
        matcher.settings.pathIdeal = ZeString::FromUTF8(options["--ideal"]);
        // A run by steps uses a single instance even when --threads is given, since it is stepped
        // from this thread in the loop below. With --steps 100 --threads 4 the value is 1.
        matcher.settings.threads = steps > 0 ? 1 : threads;
        matcher.settings.seed = std::strtoull(options["--seed"].c_str(), nullptr, 10);
        if (!options["--set"].empty())
        {
            // The window's stored keys ("IgnoreBeginning=0", "LevelCompensation=None" ...), read as a
            // preset of the window would be; the keys not named keep their values.
            ZeXMLElement stored(ZeString("MachineLearningSettings"));
            // The current settings are written into the element first, then the named keys are
            // replaced, then everything is read back. Without this first pass the element would
            // hold nothing but the named keys when it is loaded.
            ZeStoreContext saving{ZeStoreContext::kSaving, &stored};
            matcher.settings.Store(saving);
            size_t start = 0;
            const std::string& sets = options["--set"];
            // The comparison includes the end of the text, unlike the loop in OptionLines, so an
            // empty last line is looked at too. "--set a=1 --set" with an empty second value gives
            // "a=1\n", whose empty last pair has no "=" and ends in the usage text.
            while (start <= sets.size())
            {
                const size_t end = std::min(sets.find('\n', start), sets.size());
                const std::string pair = sets.substr(start, end - start);
                // The first "=" separates key and value, so a value may hold further ones:
                // "Key=a=b" sets Key to "a=b".
                const size_t equals = pair.find('=');
                if (equals == std::string::npos)
                    return Usage();
                stored.SetAttribute(ZeHashedString(ZeString::FromUTF8(pair.substr(0, equals))),
                                    ZeVariant(ZeString::FromUTF8(pair.substr(equals + 1))));
                start = end + 1;
            }
            // The same Store method works in both directions. Without the saving flag it reads the
            // settings from the element.
            ZeStoreContext loading{0, &stored};
            matcher.settings.Store(loading);
        }
        if (steps > 0)
        {
            // Prepare comes once before the steps, which then run one after another on this
            // thread. No worker threads are started here, which keeps the work of a seeded run in
            // a fixed order.
            matcher.Prepare();
            for (int32_t i = 0; i < steps; ++i)
                matcher.Step();
        }
        else
        {
            // Here the matcher works on its own while this thread waits, looking at the clock
            // about every 20 ms. The run can therefore last slightly longer than the seconds asked
            // for. The steady clock keeps its length independent of changes to the system time.
            matcher.Start();
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end)
                ZeThread::Sleep(20);
            // The matcher is stopped before the results are gathered, so that they are not read
            // while instances still work on them.
            matcher.Stop();
        }
        matcher.GatherResults();
        // The search starts with the first result and changes only for a strictly smaller
        // difference, so the lower index wins a tie. With differences 0.4, 0.2 and 0.2 the answer
        // is index 1, printed below as instance 2.
        int32_t best = 0;
        for (int32_t i = 1; i < matcher.GetResultCount(); ++i)
            if (matcher.GetResult(i).bestDifference < matcher.GetResult(best).bestDifference)
                best = i;
        // With no results the loop above makes no pass, so no result has been accessed yet. This
        // check has to stay ahead of the uses of the best index below.
        if (matcher.GetResultCount() == 0)
            throw ZeException(ZeString(), ZeString("No result."));
        // Puts the winning values into the plug-in. The parameter list printed below and the saved
        // file read them from there, so both have to come after this call.
        matcher.RestoreBest(best);
        ZeMachineLearningResult& record = matcher.GetResult(best);
        ZeString lines("OK instance ");
        lines.Append(ZeString::FromInteger(best + 1)).Append(ZeString(", "));
        lines.Append(ZeString::FromInteger(record.iterations)).Append(ZeString(" iterations\n"));
        lines.Append(record.text).Append(ZeString("\n"));
        for (ZeMultiParameter* multi : matcher.GetLearnList())
            lines.Append(ZeString("    "))
                .Append(multi->Name)
                .Append(ZeString(" = "))
                .Append(multi->Value.GetValueText())
                .Append(ZeString("\n"));
        PrintLines(lines);
        if (!options["--save"].empty())
            plugin->SaveSettingsFile(ZeString::FromUTF8(options["--save"]), false);
        return 0;
    }
    catch (const ZeException& failure)
    {
        return Failed(failure);
    }
}

// Prepares module, plug-in and GUI in the order the editor tools rely on. The error hook set here
// keeps a reference to the caller's text, so the caller has to clear the hook before that text
// goes away. The plug-in pointer it hands out belongs to the returned adapter.
std::unique_ptr<ZeAudioPluginInterface> ZeToolsDriver::StartEditorToolPlugin(const std::string& name,
                                                                             ZeAudioPlugin*& plugin, ZeString& errors)
{
    SetName(ZeString("ZeToolsDriver"));
    SetApplicationName(ZeString("ZeToolsDriver"));
    // The control and dialog types are registered before the plug-in is made and the GUI started,
    // so that they are known by the time an editor is built.
    ZeRegisterStandardControls();
    ZeRegisterStandardDialogs();
    std::unique_ptr<ZeAudioPluginInterface> host = MakeToolPlugin(name, std::string(), plugin);
    // The channel counts and the sample rate are set first, and ApplyChannelConfiguration then
    // puts them into effect.
    plugin->SetHostChannelCount(kChannels);
    host->SetSampleRate(kSampleRate);
    host->SetChannelCounts(kChannels, kChannels);
    host->ApplyChannelConfiguration(false);
    InitializeGUI(nullptr, nullptr, nullptr);
    ZeAudioPluginEditor::s_editorModule = this;
    // Every reported error adds at least a line break, even one without a message object. The text
    // is thus non-empty after any error, which is what RunEditorTool tests to make the command
    // fail.
    GetHelpHooks().showErrorBox = [&errors](ZeControl*, const ZeContentPtr& message, const ZeString&)
    { errors.Append(message.Get() ? message.Get()->text : ZeString()).Append(ZeString("\n")); };
    return host;
}

// Frames the editor commands: it starts the plug-in, runs the body, prints the output and takes
// the window, the module pointer and the GUI down again. The body runs before this method returns,
// so the commands can pass lambdas that refer to their own local variables.
int32_t ZeToolsDriver::RunEditorTool(const std::string& name,
                                     const std::function<int32_t(ZeAudioPlugin&, ZeString&, ZeString&)>& body)
{
    int32_t result = 0;
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        // Without a user at the display, the errors the editor would show in a box are the
        // command's output.
        ZeString errors;
        // The error text is declared before the adapter and so is destroyed after it. Errors shown
        // while an exception unwinds and the adapter goes down still find a living text behind the
        // hook.
        const std::unique_ptr<ZeAudioPluginInterface> host = StartEditorToolPlugin(name, plugin, errors);
        ZeString lines;
        result = body(*plugin, lines, errors);
        // Cleared as soon as the body is done, since the hook refers to a text that lives only in
        // this block. The catch block does the same for the path on which this line is not
        // reached.
        GetHelpHooks().showErrorBox = nullptr;
        // Collected errors override the body's result: a body that answers 0 or 1 still ends with
        // 2. The lines it wrote before are kept and printed ahead of the errors.
        if (!errors.IsEmpty())
        {
            lines.Append(ZeString("EXCEPTION: ")).Append(errors);
            result = 2;
        }
        PrintLines(lines);
        // The window is destroyed while the adapter, and with it the plug-in, still exists.
        plugin->DestroyPluginWindow();
    }
    catch (const ZeException& failure)
    {
        GetHelpHooks().showErrorBox = nullptr;
        result = Failed(failure);
    }
    // Both paths arrive here with the adapter already destroyed, so the windowing is closed after
    // the plug-in is gone.
    ZeAudioPluginEditor::s_editorModule = nullptr;
    CloseZeWindows();
    return result;
}

// Checks the options, then hands one of three jobs to RunEditorTool: the run over all plug-ins,
// the documentation of one plug-in, or its screenshots. --pdf converts the documentation page and
// so is refused without --document.
int32_t ZeToolsDriver::RunScreenshots(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments, {"--plugin", "--list", "--name", "--doc"},
                    {"--all", "--all-styles", "--double", "--document", "--process", "--pdf"}, options) ||
        options["--plugin"].empty() == options["--all"].empty() ||
        (!options["--pdf"].empty() && options["--document"].empty()))
        return Usage();
    const bool pdf = !options["--pdf"].empty();
    const bool allPlugins = !options["--all"].empty();
    // The runs over all plug-ins are started from one plug-in's editor: here the first registered one,
    // whose editor stays closed, so that the runs show no dialog and their result lines are the output.
    if (allPlugins && m_registry.GetCount() > 0)
        options["--plugin"] = m_registry.GetName(0).ToUTF8();
    // A reference into the map, which stays valid when later look-ups add further options to it.
    const std::string& mode = options["--doc"];
    // Accepts one digit from 0 to 2, and only together with --document. The length is tested
    // before the character, and the later subtraction of '0' turns "2" into 2.
    if (!mode.empty() && (options["--document"].empty() || mode.size() != 1 || mode[0] < '0' || mode[0] > '2'))
        return Usage();
    return RunEditorTool(
        options["--plugin"],
        [&](ZeAudioPlugin& toolPlugin, ZeString& lines, ZeString& errors)
        {
            ZeAudioPlugin* plugin = &toolPlugin;
            int32_t result = 0;
            // The list path is replaced only when a list is named; otherwise the generator keeps
            // the path it has.
            if (!options["--list"].empty())
                ZeScreenshotGenerator::s_listPath = ZeString::FromUTF8(options["--list"]);
            ZeScreenshotGenerator::s_settleSteps = 25;
            if (allPlugins)
            {
                // As for one plug-in: each listed plug-in's page and pictures, without
                // the PDF and the desktop's opener, in the mode asked for.
                ZeArray<ZeString> pages;
                // Left empty for a run that takes only screenshots; that run calls the generator
                // method that takes no writer.
                ZeScreenshotGenerator::DocumentWriter writePage;
                if (!options["--document"].empty())
                {
                    ZeDocumentationGenerator::Register();
                    if (!mode.empty())
                        ZeGetGlobalSettings().doc = mode[0] - '0';
                    writePage = [&pages, pdf](ZeControl& editor)
                    {
                        // The page just added is the last in the list, and that is the one
                        // converted. With --pdf the list therefore alternates: page, PDF, page,
                        // PDF.
                        pages.Add(ZeDocumentationGenerator::WriteIndexPage(&editor));
                        if (pdf)
                            pages.Add(
                                ZeDocumentationGenerator::ConvertPageToPDF(&editor, pages[pages.Count() - 1], nullptr));
                    };
                }
                const ZeString results =
                    options["--document"].empty()
                        ? ZeScreenshotGenerator::GenerateAllPluginScreenshots(
                              *plugin, m_registry, !options["--all-styles"].empty(), !options["--double"].empty())
                        : ZeScreenshotGenerator::DocumentAllPlugins(*plugin, m_registry, writePage);
                // The generator's result lines come first and the written files after them, one
                // "OK" line for each path the writer collected during the run.
                lines.Append(results);
                for (const ZeString& page : pages)
                    lines.Append(ZeString("OK ")).Append(page).Append(ZeString("\n"));
                // Failures of single plug-ins are in the result text, not thrown, so the exit code
                // 1 is taken from the marker, as in RunFixDevices.
                if (results.Find(ZeString("MAIN EXCEPTION: ")) >= 0)
                    result = 1;
            }
            else if (!options["--document"].empty())
            {
                plugin->ShowEditor();
                // The pop-ups, pages and plug-in steps of the manual reach the generator only once it
                // is installed.
                ZeDocumentationGenerator::Register();
                if (!mode.empty())
                    ZeGetGlobalSettings().doc = mode[0] - '0';
                ZeString page;
                ZeString document;
                // The writer leaves the two paths in the variables outside it, because
                // DocumentPlugin calls it and the paths are needed after that call.
                const auto writePage = [&page, &document, pdf](ZeControl& editor)
                {
                    page = ZeDocumentationGenerator::WriteIndexPage(&editor);
                    // As the editor's run, without its dialog and without opening the PDF.
                    if (pdf)
                        document = ZeDocumentationGenerator::ConvertPageToPDF(&editor, page, nullptr);
                };
                ZeScreenshotGenerator::DocumentPlugin(*plugin, writePage);
                // The PDF path stays empty without --pdf, and an empty path prints no line.
                for (const ZeString& written : {page, document})
                    if (!written.IsEmpty())
                        lines.Append(ZeString("OK ")).Append(written).Append(ZeString("\n"));
            }
            else
            {
                plugin->ShowEditor();
                const int32_t saved = ZeScreenshotGenerator::GeneratePluginScreenshots(
                    *plugin, ZeString::FromUTF8(options["--name"]), !options["--all-styles"].empty(),
                    !options["--double"].empty(), !options["--process"].empty(), nullptr);
                // The count is reported only for a run without errors. Otherwise RunEditorTool
                // prints the collected errors, and no "OK" line stands before them.
                if (errors.IsEmpty())
                    lines.Append(ZeString("OK "))
                        .Append(ZeString::FromInteger(saved))
                        .Append(ZeString(" pictures in "))
                        .Append(ZeScreenshotGenerator::GetOutputFolder())
                        .Append(ZeString("\n"));
            }
            return result;
        });
}

// Opens the editor and writes the control tree of its window to a file. A failure is reported
// through the error text: RunEditorTool turns that into the exit code 2, although the body answers
// 0.
int32_t ZeToolsDriver::RunControlStructure(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments, {"--plugin"}, {}, options) || options["--plugin"].empty())
        return Usage();
    return RunEditorTool(
        options["--plugin"],
        [&](ZeAudioPlugin& toolPlugin, ZeString& lines, ZeString& errors)
        {
            ZeAudioPlugin* plugin = &toolPlugin;
            plugin->ShowEditor();
            ZeControl* editor = ZeAudioPluginEditor::Of(*plugin).GetEditorWindow();
            if (editor == nullptr)
                errors.Append(ZeString("The plugin has no editor.\n"));
            else
            {
                // The editor may sit inside a window of its own, and then the whole window is
                // described. Without one, the editor control stands for itself.
                ZeControl* window = editor->window != nullptr ? editor->window : editor;
                // Pending messages are handled first, so that the structure is taken from a window
                // that has caught up with its opening.
                window->ProcessMessages();
                ZeDocumentationGenerator::SaveControlStructure(window);
                // The path is put together here because the save call's answer is not used. For a
                // window with the id "Main" it is ControlStructure_Main.xml, and the pattern has
                // to stay in step with the name the generator writes.
                ZeString name("ControlStructure_");
                name.Append(window->id).Append(ZeString(".xml"));
                if (errors.IsEmpty())
                    lines.Append(ZeString("OK ")).Append(GetSpecialFolderFile(name)).Append(ZeString("\n"));
            }
            return 0;
        });
}

// Works like RunControlStructure up to the window, but prints the path that the generator answers,
// since the picture's number is chosen there.
int32_t ZeToolsDriver::RunWindowScreenshot(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseWords(arguments, {"--plugin"}, {}, options) || options["--plugin"].empty())
        return Usage();
    return RunEditorTool(options["--plugin"],
                         [&](ZeAudioPlugin& plugin, ZeString& lines, ZeString& errors)
                         {
                             plugin.ShowEditor();
                             ZeControl* editor = ZeAudioPluginEditor::Of(plugin).GetEditorWindow();
                             if (editor == nullptr)
                             {
                                 errors.Append(ZeString("The plugin has no editor.\n"));
                                 return 0;
                             }
                             ZeControl* window = editor->window != nullptr ? editor->window : editor;
                             window->ProcessMessages();
                             const ZeString path = ZeDocumentationGenerator::SaveWindowScreenshot(window);
                             // An "OK" line needs both a path and an empty error text.
                             if (errors.IsEmpty() && !path.IsEmpty())
                                 lines.Append(ZeString("OK ")).Append(path).Append(ZeString("\n"));
                             return 0;
                         });
}

// Ciphers or deciphers one text with the key of the named plug-in. The plug-in is made just to ask
// it for that key, so no GUI is started.
int32_t ZeToolsDriver::RunCipherText(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    // The two directions are told apart by whether the option is present, not by its text, so an
    // empty text is accepted. Equal counts mean both or neither were given.
    if (!ParseWords(arguments, {"--plugin", "--encrypt", "--decrypt"}, {}, options) || options["--plugin"].empty() ||
        options.count("--encrypt") == options.count("--decrypt"))
        return Usage();
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host = MakeToolPlugin(options["--plugin"], std::string(), plugin);
        // Short texts that travel with a plug-in's devices (an author's address, a product note)
        // are ciphered under the key its device files use: the plug-in's device key text, or its
        // identifier when the plug-in sets none.
        const ZeString key =
            plugin->GetDeviceKeyText().IsEmpty() ? plugin->GetPluginIdentifier() : plugin->GetDeviceKeyText();
        // Presence is read before the look-up in the next line, because the map's [] operator adds
        // a missing key and would change the count.
        const bool encrypt = options.count("--encrypt") != 0;
        const ZeString text = ZeString::FromUTF8(options[encrypt ? "--encrypt" : "--decrypt"]);
        // Both directions use the same key, so a text ciphered for one plug-in has to be
        // deciphered with that plug-in's name.
        PrintLines(ZeString("OK ").Append(encrypt ? EncryptText(text, key) : ZeBlowfishStream::DecryptText(text, key)));
        return 0;
    }
    catch (const ZeException& failure)
    {
        return Failed(failure);
    }
}
