// ZeToolsDriver: the "render-test" and "render-tests" commands, which need no display.
#include "tools/driver/ZeToolsDriver.h"

#include "core/ZeException.h"
#include "plugin/core/ZeAudioPlugin.h"
#include "plugin/core/ZeAudioPluginInterface.h"
#include "plugin/core/ZePluginFactoryRegistry.h"
#include "tools/render/ZePluginRenderTest.h"

#include <cstdio>
#include <map>

namespace
{
/// The "--key value" pairs after the command; false for a word without its value or a key outside
/// the allowed ones.
bool ParseRenderOptions(const std::vector<std::string>& arguments, std::initializer_list<const char*> allowed,
                        std::map<std::string, std::string>& options)
{
    for (size_t i = 1; i < arguments.size(); i += 2)
    {
        if (i + 1 >= arguments.size())
            return false;
        bool known = false;
        for (const char* key : allowed)
            known = known || arguments[i] == key;
        if (!known)
            return false;
        options[arguments[i]] = arguments[i + 1];
    }
    return true;
}

void PrintRenderLine(const ZeString& text)
{
    std::fputs(text.ToUTF8().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// The test folder of --folder (else the setting's), with its test signal.
void UseRenderFolder(std::map<std::string, std::string>& options)
{
    if (!options["--folder"].empty())
        ZePluginRenderTest::SetTestFolder(ZeString::FromUTF8(options["--folder"]));
    ZePluginRenderTest::EnsureTestSignal();
}

constexpr char kRenderUsage[] =
    "usage: render-test --plugin <name> --reference <file> [--settings <file>] [--folder <test folder>]\n"
    "       render-tests [--folder <test folder>]\n";
} // namespace

int32_t ZeToolsDriver::RunRenderTest(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseRenderOptions(arguments, {"--plugin", "--reference", "--settings", "--folder"}, options) ||
        options["--plugin"].empty() || options["--reference"].empty())
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        UseRenderFolder(options);
        std::unique_ptr<ZeAudioPluginInterface> host = m_hostFactory();
        const ZeString name = ZeString::FromUTF8(options["--plugin"]);
        std::unique_ptr<ZeAudioPlugin> made = m_registry.CreatePluginForHost(name, host.get());
        ZeAudioPlugin* plugin = made.get();
        if (plugin->GetName().IsEmpty())
            plugin->SetName(name);
        host->AttachPlugin(made.release(), ZeString("Test"));
        if (!options["--settings"].empty())
            plugin->LoadSettingsFile(ZeString::FromUTF8(options["--settings"]));
        const ZeString result = ZePluginRenderTest::RunRenderTest(*plugin, ZeString::FromUTF8(options["--reference"]));
        if (result.IsEmpty())
        {
            PrintRenderLine(ZeString("OK"));
            return 0;
        }
        PrintRenderLine(result);
        return result.Find(ZeString("EXCEPTION: ")) == 0 ? 2 : 1;
    }
    catch (const ZeException& failure)
    {
        PrintRenderLine(ZeString("EXCEPTION: ").Append(failure.GetMessage()));
        return 2;
    }
}

int32_t ZeToolsDriver::RunRenderTests(const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> options;
    if (!ParseRenderOptions(arguments, {"--folder"}, options))
    {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    try
    {
        UseRenderFolder(options);
        const ZeString summary = ZePluginRenderTest::RunRenderTestsForAllPlugins(nullptr, m_registry, false);
        std::fputs(summary.ToUTF8().c_str(), stdout);
        std::fflush(stdout);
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
