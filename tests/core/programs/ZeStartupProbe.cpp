// A small program with its own module, run by the start-up tests: its first argument picks what
// the module does, and it reports what it sees on standard output and every message box on
// standard error.
#include "core/ZeException.h"
#include "core/ZeFrameworkGlobals.h"
#include "core/ZeModule.h"
#include "core/ZeModuleRegistry.h"
#include "core/ZeWinMain.h"
#include "platform/ZeMessageBox.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace
{
std::string s_mode;

bool Is(const char* mode)
{
    return s_mode == mode;
}

void Print(const char* key, const ZeString& value)
{
    std::printf("%s %s\n", key, value.ToUTF8().c_str());
}

void WriteBox(const ZeMessageBoxRequest& request)
{
    std::fprintf(stderr, "BOX %s\n", request.text.c_str());
    std::fflush(stderr);
}

class ProbeModule : public ZeModule
{
public:
    ProbeModule()
    {
        if (Is("constructor-throws"))
            throw ZeException("", "WinSock could not be initialized.", ZeErrorCode::WinSock);
    }

    ~ProbeModule() override
    {
        std::printf("MODULE-DELETED\n");
        std::fflush(stdout);
    }

    void Initialize() override
    {
        ZeModule::Initialize();
        // The first call comes from GetOrCreateModule, the second from the main routine.
        if (++m_initializeCalls == 2 && Is("initialize-throws"))
            throw ZeException("", "Initialize failed.", ZeErrorCode::General);
    }

    int32_t Main() override
    {
        std::printf("UNIQUE %d\n", ZeNextUniqueNumber());
        std::printf("INITIALIZE-CALLS %d\n", m_initializeCalls);
        std::printf("LIVE %d\n", ZeFrameworkGlobals::IsLive() ? 1 : 0);
        Print("APP", GetApplicationName());
        Print("EXE", GetExecutablePath());
        for (const ZeString& argument : GetArguments())
            Print("ARG", argument);
        std::fflush(stdout);

        if (Is("main-throws-zeexception"))
            throw ZeException("", "Main failed.", ZeErrorCode::General);
        if (Is("main-throws-other"))
            throw std::runtime_error("not a framework exception");
        if (Is("main-crashes"))
            std::raise(SIGSEGV);
        if (Is("main-returns-42"))
            return 42;
        return 7;
    }

private:
    int m_initializeCalls = 0;
};

bool HasResources()
{
    std::printf("HAS-RESOURCES\n");
    return false;
}

void LoadResources(const ZeString& path)
{
    Print("LOAD", path);
    std::fflush(stdout);
    if (Is("resources-damaged"))
        throw ZeException("", "The resource file is damaged.", ZeErrorCode::InvalidContent);
}
} // namespace

std::unique_ptr<ZeModule> CreateApplicationModule(const ZeString& name)
{
    auto module = std::make_unique<ProbeModule>();
    module->SetName(name);
    return module;
}

int main(int argc, char** argv)
{
    s_mode = argc > 1 ? argv[1] : "";
    ZeMessageBox::SetHook(&WriteBox);
    if (Is("resources") || Is("resources-damaged"))
    {
        ZeResourceLibraryHooks hooks;
        hooks.hasContent = &HasResources;
        hooks.loadFile = &LoadResources;
        ZeFrameworkGlobals::SetResourceLibraryHooks(hooks);
    }
    const int result = ZeWinMainGuarded(argc, argv);
    std::printf("LIVE-AFTER %d\n", ZeFrameworkGlobals::IsLive() ? 1 : 0);
    std::printf("MODULES-AFTER %d\n", ZeModuleCount());
    return result;
}
