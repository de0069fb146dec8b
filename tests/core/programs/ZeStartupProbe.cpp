// A small program with its own module, run by the start-up tests: its first argument picks what
// the module does, and it reports what it sees on standard output and every message box on
// standard error.
#include "core/ZeException.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/module/ZeWinMain.h"
#include "core/threads/ZeThread.h"
#include "core/threads/ZeThreadPool.h"
#include "platform/ZeCrashGuard.h"
#include "platform/ZeMessageBox.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// The form that answers null instead of throwing goes the same way: left to the runtime (a
// sanitizer's among them), its blocks would come from an allocator other than the malloc that
// the delete below frees them with.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    if (g_crashOnNextNew.exchange(false))
        std::raise(SIGSEGV);
    return std::malloc(size ? size : 1);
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

// Called when a constructor throws after the form above allocated.
void operator delete(void* p, const std::nothrow_t&) noexcept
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

// How many threads of the process are inside a crash handler: those with SIGSEGV blocked (the
// handler blocks every crash signal while it runs). -1 when the process is gone.
int ThreadsInTheCrashHandler(pid_t process)
{
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
    {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 7, "SigBlk:") == 0)
                count += (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGSEGV - 1))) != 0 ? 1 : 0;
    }
    return error ? -1 : count;
}

void WriteBox(const ZeMessageBoxRequest& request)
{
    // The report process of a crash can be made to fail, to show what the crashed one does then.
    if (std::getenv("ZE_PROBE_BOX_CRASHES"))
        std::raise(SIGSEGV);
    // Or wait, before its first box, until a second thread of the crashed process has crashed too
    // (or the process has ended, as it did when the second crash took the system's way out).
    static bool waited = false;
    if (std::getenv("ZE_PROBE_REPORT_WAITS_FOR_SECOND_CRASH") && !waited)
    {
        waited = true;
        const pid_t crashed = getppid();
        while (getppid() == crashed && ThreadsInTheCrashHandler(crashed) == 1)
            usleep(1000);
    }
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

// Recurses until the thread's stack overflows; the volatile room keeps every frame.
[[gnu::noinline]] int Recurse(volatile char* previous, int depth)
{
    volatile char room[1024];
    room[0] = static_cast<char>(previous[0] + 1);
    if (depth == -1)
        return room[0];
    return Recurse(room, depth + 1) + room[1];
}

// A write through a null pointer the compiler cannot see (a local one it drops as undefined).
int* volatile g_nowhere = nullptr;

// The undefined-behaviour checker would report the write instead of letting it fault.
[[gnu::no_sanitize_undefined]] void FaultHere()
{
    *g_nowhere = 1;
}

// Overflows the stack of a thread the framework starts: a ZeThread, or a worker of a thread pool.
[[noreturn]] void OverflowOnAThread(bool pool)
{
    volatile char start[1] = {0};
    if (pool)
    {
        struct Overflow : ZeTask
        {
            volatile char* start = nullptr;
            void Execute(ZeThreadPool*, ZeThreadPool::Worker*) override { Recurse(start, 0); }
        };
        static ZeThreadPool workers;
        static Overflow task;
        task.start = start;
        workers.SetWorkerCount(false, 1);
        workers.AddTask(&task, 0, false);
    }
    else
    {
        static ZeThread thread;
        thread.SetBody(
            [&start]
            {
                Recurse(start, 0);
                return 0;
            });
        thread.Start();
    }
    for (;;)
        pause();
}

// Two threads that crash at once.
[[noreturn]] void CrashOnTwoThreads()
{
    static std::atomic<bool> go{false};
    static ZeThread threads[2];
    for (ZeThread& thread : threads)
    {
        thread.SetBody(
            []
            {
                while (!go.load())
                {
                }
                FaultHere();
                return 0;
            });
        thread.Start();
    }
    go = true;
    for (;;)
        pause();
}

// Whether the threads the framework starts have an alternate signal stack, and a plain std::thread.
void PrintAlternateStacks()
{
    std::printf("MAIN %d\n", ZeCrashGuard::ThreadHasAlternateStack() ? 1 : 0);
    std::atomic<int> seen{-1};
    ZeThread thread;
    thread.SetBody(
        [&seen]
        {
            seen = ZeCrashGuard::ThreadHasAlternateStack() ? 1 : 0;
            return 0;
        });
    thread.Start();
    thread.Stop(ZeThread::kInfinite);
    std::printf("ZETHREAD %d\n", seen.load());
    std::thread([&seen] { seen = ZeCrashGuard::ThreadHasAlternateStack() ? 1 : 0; }).join();
    std::printf("PLAIN %d\n", seen.load());
    std::thread(
        [&seen]
        {
            ZeCrashGuard::PrepareThread();
            seen = ZeCrashGuard::ThreadHasAlternateStack() ? 1 : 0;
        })
        .join();
    std::printf("PREPARED %d\n", seen.load());
    std::fflush(stdout);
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
        if (Is("crash-overflow-on-thread"))
            OverflowOnAThread(false);
        if (Is("crash-overflow-on-pool-worker"))
            OverflowOnAThread(true);
        if (Is("crash-on-two-threads"))
            CrashOnTwoThreads();
        if (Is("alternate-stacks"))
            PrintAlternateStacks();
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
