// The framework's main routine, its guard and GetOrCreateModule.
#include "core/module/ZeWinMain.h"

#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/threads/ZeLock.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeProcess.h"

#include <cstdlib>
#include <string>

namespace
{
// The exception code of a thrown object that no handler of the framework knows.
constexpr uint32_t kThrownObjectCode = 0xE06D7363u;

// Arguments arrive in UTF-8. A start without arguments stores the executable's path alone, as the
// system's command-line splitter does for an empty command line.
void StoreArguments(ZeModule& module, int argc, char** argv)
{
    ZeArray<ZeString>& arguments = module.GetArguments();
    if (argc <= 1)
    {
        std::string path = ZeProcess::ExecutablePath();
        if (path.empty() && argc == 1 && argv[0])
            path = argv[0];
        arguments.Add(ZeString::FromUTF8(path));
        return;
    }
    for (int i = 1; i < argc; ++i)
        arguments.Add(ZeString::FromUTF8(argv[i] ? argv[i] : ""));
}
} // namespace

ZeModule* GetOrCreateModule(ZeString name)
{
    ZeLockGuard guard(ZeFrameworkGlobals::Get().GetRegistryLock(), true, 1);
    if (ZeModule* module = ZeModuleFind(name))
        return module;
    std::unique_ptr<ZeModule> created = CreateApplicationModule(name);
    ZeModule* module = created.get();
    ZeModuleRegister(name, std::move(created));
    module->Initialize();
    return module;
}

void ZeModuleEnsure(ZeString name)
{
    GetOrCreateModule(std::move(name));
}

int ZeWinMain(int argc, char** argv)
{
    ZeModule* module = GetOrCreateModule(ZeString());
    int result = -1;
    StoreArguments(*module, argc, argv);
    try
    {
        // A second time for a module just created; the resource library is then already filled.
        module->Initialize();
        result = module->Run();
    }
    catch (const ZeException& e)
    {
        ShowWarningMessage(e.GetMessage());
    }
    ZeFrameworkShutdown();
    return result;
}

int ZeWinMainGuarded(int argc, char** argv)
{
    // A program that crashed starts itself again to show its report: only the boxes, then the end.
    std::string report;
    if (ZeCrashGuard::IsReportRun(argc, argv, report))
    {
        ShowFatalReport(ZeString::FromUTF8(report));
        std::exit(0);
    }
    ZeInstallCrashReport();
    try
    {
        return ZeWinMain(argc, argv);
    }
    catch (...)
    {
        // Start-up failed: the registry and the globals are left to the static destructors.
        ShowFatalExceptionMessage(kThrownObjectCode);
        return -1;
    }
}
