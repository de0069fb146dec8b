// A small program with its own module, run by the start-up tests: its first argument picks what
// the module does, and it reports what it sees on standard output and every message box on
// standard error.
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/module/ZeWinMain.h"
#include "platform/ZeMessageBox.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

// Armed, the next allocation through operator new crashes (once) instead of allocating.
std::atomic<bool> g_crashOnNextNew{false};

void* operator new(size_t size)
{
    if (g_crashOnNextNew.exchange(false))
        std::raise(SIGSEGV);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Out of line, so that the compiler does not pair an inlined new of a known type with free.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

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
    // The report process of a crash can be made to fail, to show what the crashed one does then.
    if (std::getenv("ZE_PROBE_BOX_CRASHES"))
        std::raise(SIGSEGV);
    std::fprintf(stderr, "BOX %s\n", request.text.c_str());
    std::fflush(stderr);
}

// A stream whose every write crashes.
ssize_t CrashOnWrite(void*, const char*, size_t)
{
    std::raise(SIGSEGV);
    return -1;
}

// Crashes with the allocator's lock of the main arena held: malloc_stats writes its report to
// stderr with that lock taken, and stderr is made a stream whose writes crash. A second thread,
// alive meanwhile, makes every allocation take the lock (a single thread's do not).
[[noreturn]] void CrashInsideTheAllocator()
{
    std::thread([] { pause(); }).detach();
    cookie_io_functions_t functions{};
    functions.write = &CrashOnWrite;
    FILE* crashing = fopencookie(nullptr, "w", functions);
    setvbuf(crashing, nullptr, _IONBF, 0);
    stderr = crashing;
    malloc_stats();
    std::abort();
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
        if (Is("crash-divides"))
            std::raise(SIGFPE);
        if (Is("crash-inside-allocator"))
            CrashInsideTheAllocator();
        if (Is("crash-holding-support-lock"))
        {
            // Setting the address forms the report's text under the support lock: the first
            // allocation there crashes with the lock held.
            const ZeString address = "help@example.org";
            g_crashOnNextNew = true;
            SetSupportAddress(address);
        }
        if (Is("crash-after-address-set"))
        {
            SetSupportAddress("help@example.org");
            std::raise(SIGSEGV);
        }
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
