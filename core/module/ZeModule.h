// ZeModule: the object that stands for the running program, its folders, arguments and data paths.
#pragma once

#include "core/ZeEvent.h"
#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <xmmintrin.h>

/// The running program (or one plug-in) inside the framework. Its constructor brings the
/// process-wide services up (the framework globals, denormal handling of the constructing thread)
/// and its destructor takes what it holds down again; Initialize learns where the executable lives
/// and loads the module's resource file; the module answers for the folders in which the program
/// keeps its data.
///
/// The module registry owns the module (see ZeModuleRegistry.h); the program's module class derives
/// from this one and overrides Main. The constructor, Initialize, Main and the destructor run on the
/// main thread; the data-path services and the name services may run on any thread.
/// Failures: the data-path services throw the file services' ZeException when a folder cannot be
/// created or a file copied; GetUserName and GetComputerName throw when the system cannot tell.
/// Initialize never throws.
class ZeModule : public ZeEventReceiver
{
public:
    ZeModule();
    ~ZeModule() override;

    /// Stores the name under which the registry keeps the module.
    virtual void SetName(const ZeString& name);
    /// Takes the executable's path and, when no name is set, the application name from it; then,
    /// unless the resource library already holds resources, loads the resource file beside the
    /// executable (its path with ".zerf" appended). A missing or damaged resource file leaves the
    /// library empty or partly filled; nothing is thrown. Harmless to call twice.
    virtual void Initialize();
    /// The program's work; the result becomes the exit code. The base returns 0.
    virtual int32_t Main();

    /// RunMain under the last-resort guard: any exception that RunMain lets through is shown in
    /// the fatal report and gives -1.
    int32_t Run();
    /// Main; a ZeException from it gives -1 and is not shown.
    int32_t RunMain();

    /// The name the registry keeps the module under.
    const ZeString& GetName() const noexcept { return m_registryName; }
    /// The executable's full path in the uniform form; empty before Initialize.
    const ZeString& GetExecutablePath() const noexcept { return m_executablePath; }
    /// The folder of the executable; empty before Initialize.
    ZeString GetFolder() const;
    /// The name under which the module keeps its data.
    const ZeString& GetApplicationName() const noexcept { return m_applicationName; }
    void SetApplicationName(const ZeString& name) { m_applicationName = name; }
    /// The system id of the thread that constructed the module.
    uint64_t GetMainThreadId() const noexcept { return m_mainThreadId; }
    /// The command-line arguments, filled by ZeWinMain.
    ZeArray<ZeString>& GetArguments() noexcept { return m_arguments; }
    const ZeArray<ZeString>& GetArguments() const noexcept { return m_arguments; }
    /// "Doc" after construction; nothing in the framework reads it.
    const ZeString& GetDocumentWord() const noexcept { return m_documentWord; }

    /// The module's reference count (ZeModuleAddRef / ZeModuleDecRef).
    std::atomic<int32_t>& ReferenceCount() noexcept { return m_referenceCount; }

    /// The application name of an executable's path: its file name up to its last '.' (the whole
    /// file name when it has none).
    static ZeString ApplicationNameFromPath(const ZeString& executablePath);
    /// The path of the module's resource file: the executable's path with ".zerf" appended.
    static ZeString ResourceFilePath(const ZeString& executablePath);

    /// The sub-folder of the per-user data root. When it does not exist: with fallback, the
    /// machine-wide folder of the same name (created); otherwise it is created.
    static ZeString GetDataPath_User(ZeString subFolder, bool fallback);
    /// The sub-folder of the machine-wide data root, created when missing.
    static ZeString GetDataPath_Global(ZeString subFolder);
    /// A file in the application's per-user data folder (the folder is created). With seed, a
    /// missing file is first copied from the application's machine-wide folder when it is there.
    ZeString GetDataPath_File_User(ZeString fileName, bool seed) const;
    /// A file in the application's machine-wide data folder (the folder is created).
    ZeString GetDataPath_File_Global(ZeString fileName) const;
    /// GetDataPath_File_User without a module: directly in the per-user data root.
    static ZeString GetRootDataPath_File_User(ZeString fileName, bool seed);
    /// GetDataPath_File_Global without a module: directly in the machine-wide data root.
    static ZeString GetRootDataPath_File_Global(ZeString fileName);

    /// The name of the user running the process. Throws "Could not resolve current user name.".
    static ZeString GetUserName();
    /// The machine's name. Throws "Could not resolve current computer name.".
    static ZeString GetComputerName();

    /// Sorts the arguments into options (those beginning with '-', without it; sorted ignoring
    /// case) and plain arguments, both appended to. Arguments are trimmed of characters up to
    /// U+0020; empty ones are skipped.
    void SplitArguments(ZeArray<ZeString>& options, ZeArray<ZeString>& plain) const;

private:
    std::atomic<int32_t> m_referenceCount{0};
    ZeString m_registryName;
    ZeString m_executablePath;
    ZeString m_applicationName;
    uint64_t m_mainThreadId = 0;
    ZeArray<ZeString> m_arguments;
    ZeString m_documentWord;
};

/// Hands "SSE enabled" (processor level above 0) or "SSE disabled" to the diagnostic log hook.
void ZeLogProcessorSupport();

/// The text of a DirectSound result code for a report: "DIRECTSOUND ERROR <name> - <context>", or
/// "DIRECTSOUND ERROR <name>" when the context is null. The name is the code's DSERR_ name ("OK"
/// for 0), or "Unknown error <code in upper-case hexadecimal>" for a code the interface does not
/// define. Any thread.
std::string ZeDirectSoundErrorText(uint32_t code, const char* context);

namespace ze::detail
{
/// The control register's denormals-are-zero (bit 6) and flush-to-zero (bit 15) switches.
inline constexpr unsigned kDenormalFlushBits = 0x0040u | 0x8000u;
} // namespace ze::detail

/// Whether the calling thread's flush-to-zero and denormals-are-zero switches are both on, told
/// without reading the control register.
inline bool ZeDenormalFlushLooksOn() noexcept
{
    // Writing the control register stalls the pipeline, and even reading it costs more than the
    // audio thread's block road should pay each block; two multiplications tell as well whether
    // both switches are on: with denormals-are-zero a denormal input counts as zero (its product
    // with 2^20 is a normal number otherwise), and with flush-to-zero a denormal result becomes
    // zero (half the smallest normal number). With both on neither product is slow. Like all
    // processing of tiny numbers, the look assumes the underflow and denormal exceptions masked,
    // as they are unless a program unmasks them.
    float denormal = std::numeric_limits<float>::denorm_min() * 4096.0f;
    float smallest = std::numeric_limits<float>::min();
    // Hidden from the compiler, which would work the products out under the default modes.
    __asm__("" : "+x"(denormal), "+x"(smallest));
    // The products are looked at as bits: a comparison would take a denormal for zero itself.
    return (std::bit_cast<uint32_t>(denormal * 1048576.0f) | std::bit_cast<uint32_t>(smallest * 0.5f)) == 0;
}

/// Switches flush-to-zero and denormals-are-zero on for the calling thread, so that signal
/// processing never slows down on tiny numbers. The module constructor, the frame tick and every
/// audio block of a plug-in's host interface call it.
inline void ZeEnableDenormalFlush() noexcept
{
    // Inline, no call: the audio block's frame then keeps no registers for it.
    if (ZeDenormalFlushLooksOn())
        return;
    const unsigned current = _mm_getcsr();
    const unsigned wanted = current | ze::detail::kDenormalFlushBits;
    if (wanted != current)
        _mm_setcsr(wanted);
}

/// The calling thread's flush-to-zero and denormals-are-zero switches, both on.
bool ZeIsDenormalFlushEnabled() noexcept;
