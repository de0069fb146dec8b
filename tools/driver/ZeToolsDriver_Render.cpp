// ZeToolsDriver: the "render-test", "render-tests", "batch", "ir" and "benchmark" commands, which need no
// display.
#include "tools/driver/ZeToolsDriver.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "io/ZeTextHelpers.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "tools/render/ZePluginOfflineTools.h"
#include "tools/render/ZePluginRenderTest.h"

#include <cstdio>
#include <map>

namespace
{
/// The "--key value" pairs after the command (a repeated key keeps every value, in order); false for
/// a word without its value or a key outside the allowed ones.
bool ParseRenderOptions(const std::vector<std::string>& arguments, std::initializer_list<const char*> allowed,
                        std::map<std::string, std::vector<std::string>>& options)
{
    // Word 0 is the command itself, so pairs start at 1 and the index moves by two. For {"batch",
    // "--file", "a.wav", "--file", "b.wav"} the passes at 1 and 3 leave options["--file"] holding
    // a.wav, then b.wav.
    for (size_t i = 1; i < arguments.size(); i += 2)
    {
        // This test comes before the read of i + 1 below, so a key at the very end of the line
        // never reads past the vector.
        if (i + 1 >= arguments.size())
            return false;
        bool known = false;
        for (const char* key : allowed)
            known = known || arguments[i] == key;
        if (!known)
            return false;
        // The value is taken as it stands, even when it looks like a key: "--plugin --file" stores
        // "--file" as the plug-in name.
        options[arguments[i]].push_back(arguments[i + 1]);
    }
    return true;
}

/// The last value of the option; empty when it was not given.
std::string OptionValue(std::map<std::string, std::vector<std::string>>& options, const char* key)
{
    // operator[] adds an empty list for a key that was not given, which is why the map cannot be
    // const here. An option given with an empty value also reads as not given.
    const std::vector<std::string>& values = options[key];
    return values.empty() ? std::string() : values.back();
}

// Flushing after each line lets a program reading the output through a pipe see it at once, not
// when the buffer fills.
void PrintRenderLine(const ZeString& text)
{
    std::fputs(text.ToUTF8().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// The test folder of --folder (else the setting's), with its test signal.
void UseRenderFolder(std::map<std::string, std::vector<std::string>>& options)
{
    // The folder is chosen before EnsureTestSignal runs, so the signal is ensured with the
    // requested folder already in force. Without the option the current setting stays untouched.
    if (!OptionValue(options, "--folder").empty())
        ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(OptionValue(options, "--folder")));
    ZePluginRenderTest::EnsureTestSignal();
}

/// Why "render-tests" found nothing to run in the test folder, and how to give it something: empty
/// when a registered plug-in's sub-folder holds a settings file.
std::string DescribeMissingRenderTests(const ZeString& folder, const ZePluginFactoryRegistry& registry)
{
    // Collects the plug-ins that could have had tests, for the message. It is dropped as soon as
    // one settings file turns up.
    std::string names;
    for (int32_t i = 0; i < registry.GetCount(); ++i)
    {
        const ZeString name = registry.GetName(i);
        // Skipped plug-ins neither count as having tests nor appear in the message. The list must
        // therefore be filled before this function is called, as RunRenderTests does.
        if (ZePluginRenderTest::s_neverTested.Skips(name, ZePluginSkipList::PrefixRule::NameItselfToo))
            continue;
        const ZeString sub = ZeFile::CombinePath(folder, name);
        if (ZeFile::DirectoryExists(sub, false))
        {
            ZeArray<ZeString> files;
            ZeFile::GetFileList(false, true, ZeString(), sub, false, files, nullptr, nullptr);
            // The count below is only meaningful after this filter: a sub-folder holding nothing
            // but .wav references still counts as having no tests.
            ZeFile::FilterByExtensions(files, ZeString("FXP;zesettings"), false);
            if (files.Count() > 0)
                return std::string();
        }
        // The separator goes in front of every name but the first, so A and B give "A, B".
        names += (names.empty() ? "" : ", ") + name.ToUTF8();
    }
    const std::string where = folder.ToUTF8();
    return "No render tests in \"" + where + "\": it needs a sub-folder per plug-in, named as the plug-in (" + names +
           "), holding settings files (.zesettings) saved with\n"
           "    edit --plugin <name> --save \"" +
           where +
           "/<name>/<test>.zesettings\"\n"
           "The first run of each settings file makes its reference (<test>.zesettings.wav); later runs compare "
           "with it.\n";
}

// Shared by all the commands here. It goes to stderr with exit code 2, while results and exception
// texts go to stdout.
constexpr char kRenderUsage[] =
    "usage: render-test --plugin <name> --reference <file> [--settings <file>] [--folder <test folder>]\n"
    "       render-tests [--folder <test folder>] [--skip <name>]...\n"
    "       batch --plugin <name> [--settings <file>] [--analyse <seconds from>:<seconds long>] --file <audio "
    "file>...\n"
    "       ir --plugin <name> [--settings <file>] --output <file>\n"
    "       benchmark --plugin <name> [--settings <file>]\n";
} // namespace

// Builds a plug-in inside a fresh host. The caller gets the host as owner and the plug-in as a
// plain pointer through the last parameter, so it must keep the host alive for as long as it uses
// the plug-in and must not delete the plug-in itself.
std::unique_ptr<ZeAudioPluginInterface>
ZeToolsDriver::MakeToolPlugin(const std::string& name, const std::string& settings, ZeAudioPlugin*& plugin)
{
    std::unique_ptr<ZeAudioPluginInterface> host = m_hostFactory();
    const ZeString pluginName = ZeString::FromUTF8(name);
    std::unique_ptr<ZeAudioPlugin> made = m_registry.CreatePluginForHost(pluginName, host.get());
    // Taken before release() below empties the unique_ptr; afterwards this pointer is the only way
    // to reach the plug-in from here.
    plugin = made.get();
    if (plugin->GetName().IsEmpty())
        plugin->SetName(pluginName);
    host->AttachPlugin(made.release(), ZeString("Test"));
    // Settings are loaded once the plug-in is named and attached to its host. With no file given
    // it keeps the state it was created with.
    if (!settings.empty())
        plugin->LoadSettingsFile(ZeString::FromUTF8(settings));
    return host;
}

// Returns 0 when the render matches, 1 when the test reports a problem, and 2 for wrong usage or
// an exception.
int32_t ZeToolsDriver::RunRenderTest(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::vector<std::string>> options;
    if (!ParseRenderOptions(arguments, {"--plugin", "--reference", "--settings", "--folder"}, options) ||
        OptionValue(options, "--plugin").empty() || OptionValue(options, "--reference").empty())
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        // Inside the try block, so a failure to prepare the folder or signal also ends as a
        // printed line and code 2.
        UseRenderFolder(options);
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host =
            MakeToolPlugin(OptionValue(options, "--plugin"), OptionValue(options, "--settings"), plugin);
        const ZeString result =
            ZePluginRenderTest::RunRenderTest(*plugin, ZeString::FromUTF8(OptionValue(options, "--reference")));
        // An empty result means success; any other text is the explanation to print.
        if (result.IsEmpty())
        {
            PrintRenderLine(ZeString("OK"));
            return 0;
        }
        PrintRenderLine(result);
        // The render test can also hand back an exception as text. Only a result starting with the
        // prefix (position 0) gives 2; the same words further in give 1.
        return result.Find(ZeString("EXCEPTION: ")) == 0 ? 2 : 1;
    }
    catch (const ZeException& failure)
    {
        // The same prefix as in a returned result, so both kinds of failure read alike in the
        // output.
        PrintRenderLine(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
        return 2;
    }
}

int32_t ZeToolsDriver::RunBatch(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::vector<std::string>> options;
    double start = 0.0;
    double length = 3600.0;
    const std::string region =
        (ParseRenderOptions(arguments, {"--plugin", "--settings", "--analyse", "--file"}, options)
             ? OptionValue(options, "--analyse")
             : std::string());
    // Both numbers must convert: "1.5:2" gives start 1.5 and length 2, while "5" converts only one
    // and leads to the usage text. Without --analyse the defaults above stay.
    if (OptionValue(options, "--plugin").empty() || options["--file"].empty() ||
        (!region.empty() && std::sscanf(region.c_str(), "%lf:%lf", &start, &length) != 2))
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host =
            MakeToolPlugin(OptionValue(options, "--plugin"), OptionValue(options, "--settings"), plugin);
        ZeArray<ZeString> files;
        for (const std::string& file : options["--file"])
            files.Add(ZeString::FromUTF8(file));
        // The plug-in itself decides whether processed files are written. The region flag is
        // passed separately from start and length, since those hold values even when no region was
        // asked for.
        const ZeString result = ZePluginOfflineTools::ProcessAudioFiles(*plugin, files, plugin->WritesProcessedFiles(),
                                                                        !region.empty(), start, length);
        PrintRenderLine(result);
        // 0 when every file went through; a file listed twice goes through once.
        const int32_t expected = ZePluginOfflineTools::CountDistinctFiles(files);
        // The exit code depends on the wording of the summary. For a.wav, b.wav and a.wav again,
        // expected is 2 and the text must start with "2 files have been"; "12 files have been"
        // contains that too, but at position 1, so it does not pass.
        return result.Find(ZeString::FromInteger(expected).Append(ZeString(" files have been"))) == 0 ? 0 : 1;
    }
    catch (const ZeException& failure)
    {
        PrintRenderLine(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
        return 2;
    }
}

int32_t ZeToolsDriver::RunImpulseResponse(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::vector<std::string>> options;
    if (!ParseRenderOptions(arguments, {"--plugin", "--settings", "--output"}, options) ||
        OptionValue(options, "--plugin").empty() || OptionValue(options, "--output").empty())
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host =
            MakeToolPlugin(OptionValue(options, "--plugin"), OptionValue(options, "--settings"), plugin);
        // Set after the plug-in is attached and its settings loaded, and before the response is
        // generated from it.
        host->SetSampleRate(kSampleRate);
        // Nothing is returned to check, so "OK" is printed unless an exception leaves this call.
        ZePluginOfflineTools::GenerateImpulseResponse(*plugin, ZeString::FromUTF8(OptionValue(options, "--output")));
        PrintRenderLine(ZeString("OK"));
        return 0;
    }
    catch (const ZeException& failure)
    {
        PrintRenderLine(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
        return 2;
    }
}

int32_t ZeToolsDriver::RunBenchmark(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::vector<std::string>> options;
    if (!ParseRenderOptions(arguments, {"--plugin", "--settings"}, options) || OptionValue(options, "--plugin").empty())
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        ZeAudioPlugin* plugin = nullptr;
        const std::unique_ptr<ZeAudioPluginInterface> host =
            MakeToolPlugin(OptionValue(options, "--plugin"), OptionValue(options, "--settings"), plugin);
        host->SetSampleRate(kSampleRate);
        ZePluginOfflineTools::Benchmark result;
        ZePluginOfflineTools::BenchmarkWorker(*plugin, result);
        // The worker reports failure through the result, as a negative time with a message.
        // Throwing it here sends it through the same handler as other failures, giving the prefix
        // and code 2.
        if (result.seconds.load() < 0.0)
            throw ZeException(ZeString(), result.failure);
        // The result box's text without its markup, a line per paragraph.
        ZeString text = ZePluginOfflineTools::FormatBenchmarkResult(result.seconds.load());
        // Must come before the conversion to plain text, while the markers are still there to be
        // found: "a<p><p>b" becomes "a" and "b" on two lines.
        text.ReplaceAll(ZeString("<p><p>"), ZeString("\n"), true);
        PrintRenderLine(ZeString("OK ").Append(ZeHTMLToTextCopy(text)));
        return 0;
    }
    catch (const ZeException& failure)
    {
        PrintRenderLine(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
        return 2;
    }
}

int32_t ZeToolsDriver::RunRenderTests(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::vector<std::string>> options;
    if (!ParseRenderOptions(arguments, {"--folder", "--skip"}, options))
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        UseRenderFolder(options);
        // The list is static and is replaced, not extended, so without --skip no plug-in is left
        // out. It is filled before the run and before DescribeMissingRenderTests, which reads it.
        ZePluginRenderTest::s_neverTested.names.Clear();
        for (const std::string& name : options["--skip"])
            ZePluginRenderTest::s_neverTested.names.Add(ZeString::FromUTF8(name));
        const ZeString summary = ZePluginRenderTest::RunRenderTestsForAllPlugins(nullptr, m_registry, false);
        std::fputs(summary.ToUTF8().c_str(), stdout);
        const std::string missing = DescribeMissingRenderTests(ZePluginRenderTest::GetTestFolder(), m_registry);
        std::fputs(missing.c_str(), stdout);
        std::fflush(stdout);
        // A run that had nothing to test counts as a failure, so a wrong folder cannot pass as
        // success.
        if (!missing.empty())
            return 1;
        // Success is read from the summary text: at least one ": OK" line, no line ending in a
        // bare colon, and no main exception. "Gain: OK\n" passes, as its colon is followed by a
        // space; one "Gain:\n" among other OK lines gives 1.
        return summary.Find(ZeString(": OK\n")) >= 0 && summary.Find(ZeString(":\n")) < 0 &&
                       summary.Find(ZeString("MAIN EXCEPTION")) < 0
                   ? 0
                   : 1;
    }
    catch (const ZeException& failure)
    {
        PrintRenderLine(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
        return 2;
    }
}
