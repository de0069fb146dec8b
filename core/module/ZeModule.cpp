// The module object: services up and down, executable path and name, resource file, data folders.
#include "core/module/ZeModule.h"

#include "core/ZeException.h"
#include "core/containers/ZeBufferPool.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "core/module/ZeFrameworkGlobals.h"
#include "core/system/ZeProcessorLevel.h"
#include "core/text/codecs/ZeTextCodec.h"
#include "core/text/format/ZeFormatter.h"
#include "platform/ZeFileHandle.h"
#include "platform/ZeProcess.h"

#include <bit>
#include <cstdio>
#include <limits>
#include <xmmintrin.h>

namespace
{
// A data folder that cannot be made (a read-only home, say) is reported once with its path and the
// system's reason; the program then goes on with its defaults: reading finds no files there and what
// it would save is lost, each failure handled where the file is written.
void CreateDataFolder(const ZeString& path)
{
    // Only a ZeException is absorbed here; any other exception passes on to the caller. Since
    // nothing is returned, the data-path methods hand out their path whether or not the folder now
    // exists.
    try
    {
        ZeFile::CreatePath(path);
    }
    catch (const ZeException& e)
    {
        ze::detail::ReportUnusableDataFolder(e);
    }
}
} // namespace

namespace
{
// The exception code of a thrown object that no handler of the framework knows.
constexpr uint32_t kThrownObjectCode = 0xE06D7363u;

ZeString UserRoot()
{
    return ZeFile::GetSpecialPath(ZeSpecialPath::UserData);
}

ZeString MachineRoot()
{
    return ZeFile::GetSpecialPath(ZeSpecialPath::CommonData);
}

// A copy trimmed of leading and trailing characters up to U+0020.
ZeString Trimmed(const ZeString& text)
{
    // Works on UTF-16 units with a half-open range: for "  -x " the loops stop at first = 2 and
    // last = 4, so substr(2, 2) gives "-x". Text made up of blanks alone ends with first == last
    // and yields an empty string.
    const std::u16string units = text.ToUTF16();
    size_t first = 0;
    size_t last = units.size();
    while (first < last && units[first] <= u' ')
        ++first;
    while (last > first && units[last - 1] <= u' ')
        --last;
    return ZeString::FromUTF16(std::u16string_view(units).substr(first, last - first));
}

// The per-user file of a folder, seeded from the machine-wide folder's file when asked.
ZeString UserFile(const ZeString& userFolder, const ZeString& machineSubFolder, const ZeString& fileName, bool seed)
{
    // The existence test comes before the copy, so a file the user already has is never replaced
    // by the machine-wide one. The returned path may name a file that does not exist, when seeding
    // is off or there is nothing to copy.
    const ZeString result = ZeFile::CombinePath(userFolder, fileName);
    if (seed && !ZeFile::Exists(result, true))
    {
        // Looking up the machine-wide folder through GetDataPath_Global also creates it, even when
        // it then holds no file to copy.
        const ZeString machineFile = ZeFile::CombinePath(ZeModule::GetDataPath_Global(machineSubFolder), fileName);
        if (ZeFile::Exists(machineFile, true))
            ZeFile::Copy(machineFile, result);
    }
    return result;
}
} // namespace

void ZeLogProcessorSupport()
{
    DebugLog(ZeFormatter("SSE {0}")
                 .AddString(detectInstructionSet() > 0 ? ZeString("enabled") : ZeString("disabled"))
                 .GetText());
}

std::string ZeDirectSoundErrorText(uint32_t code, const char* context)
{
    struct Name
    {
        uint32_t code;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {0x00000000u, "OK"},
        {0x80004001u, "DSERR_UNSUPPORTED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x80070005u, "DSERR_ACCESSDENIED"},
        {0x8007000Eu, "DSERR_OUTOFMEMORY"},
        {0x80070057u, "DSERR_INVALIDPARAM"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x8878001Eu, "DSERR_CONTROLUNAVAIL"},
        {0x88780032u, "DSERR_INVALIDCALL"},
        {0x88780046u, "DSERR_PRIOLEVELNEEDED"},
        {0x88780064u, "DSERR_BADFORMAT"},
        {0x88780078u, "DSERR_NODRIVER"},
        {0x88780082u, "DSERR_ALREADYINITIALIZED"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887800A0u, "DSERR_OTHERAPPHASPRIO"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
    };
    // An empty name marks a code not found in the table. The codes in the table are distinct, so
    // the loop needs no early exit: at most one entry matches.
    std::string name;
    for (const Name& entry : kNames)
        if (entry.code == code)
            name = entry.name;
    if (name.empty())
    {
        // The longest text is 14 characters of "Unknown error ", 8 hexadecimal digits and the
        // terminator, 23 bytes in all, so 32 cannot be cut short.
        char unknown[32];
        std::snprintf(unknown, sizeof unknown, "Unknown error %X", static_cast<unsigned>(code));
        name = unknown;
    }
    std::string text = "DIRECTSOUND ERROR " + name;
    if (context != nullptr)
        text.append(" - ").append(context);
    return text;
}

bool ZeIsDenormalFlushEnabled() noexcept
{
    // Compared with the whole mask, not with zero: one switch on its own counts as not enabled.
    // This reads the control register itself, where ZeDenormalFlushLooksOn infers the state from
    // two products.
    return (_mm_getcsr() & ze::detail::kDenormalFlushBits) == ze::detail::kDenormalFlushBits;
}

// ---------------------------------------------------------------------------------------------
// Life

ZeModule::ZeModule()
{
    // The system's socket and component libraries need no start on Linux, and the vector
    // primitives pick their code on first use.
    m_documentWord = "Doc";
    ZeFrameworkGlobals::Get().SetUp();
    // Taken from the calling thread, so the module has to be constructed on the thread that is to
    // count as the main one.
    m_mainThreadId = ZeProcess::CurrentThreadId();
    // The control register belongs to each thread, so this covers the constructing thread alone;
    // another thread that processes signals must make the call itself.
    ZeEnableDenormalFlush();
    // The subsystems come up last; one that fails to start does not stop the module.
    try
    {
        // A null hook means there is nothing to start. A ZeException from it is dropped silently,
        // while anything else is logged.
        if (const auto acquire = ZeFrameworkGlobals::GetFontLibraryHooks().acquire)
            acquire();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("InitZeLibrarySubSystems");
    }
}

ZeModule::~ZeModule()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program; both
    // handlers keep it inside. A step that throws skips the ones after it.
    try
    {
        // Called even when acquire threw, because the constructor swallows that failure and the
        // module still counts as constructed.
        if (const auto release = ZeFrameworkGlobals::GetFontLibraryHooks().release)
            release();
        ZeBufferPool::Shared().FreeAll();
        ZeTextCodec::ReleaseCodecs();
        ZeFrameworkGlobals::Get().ReleaseTranslation();
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeModule::ZeModule");
    }
}

void ZeModule::SetName(const ZeString& name)
{
    m_registryName = name;
}

void ZeModule::Initialize()
{
    try
    {
        // The path is stored first because both the application name and the resource file path
        // are derived from it. A name set earlier through SetApplicationName is kept.
        std::string executable = ZeProcess::ExecutablePath();
        m_executablePath = ZeFile::GetFullPath(ZeString::FromUTF8(executable));
        if (m_applicationName.IsEmpty())
            m_applicationName = ApplicationNameFromPath(m_executablePath);

        // Each hook may be null: without hasContent the library is taken as empty and loading goes
        // on, without loadFile nothing is loaded.
        const ZeResourceLibraryHooks& resources = ZeFrameworkGlobals::GetResourceLibraryHooks();
        if (resources.hasContent && resources.hasContent())
            return;
        const ZeString file = ResourceFilePath(m_executablePath);
        if (resources.loadFile && ZeFile::Exists(file, true))
            resources.loadFile(file);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeModule::Initialize");
    }
}

int32_t ZeModule::Main()
{
    return 0;
}

int32_t ZeModule::Run()
{
    try
    {
        // RunMain has already turned a ZeException into -1, so only foreign exceptions reach the
        // handler below. The report gets a fixed code, not the details of what was thrown.
        return RunMain();
    }
    catch (...)
    {
        ShowFatalExceptionMessage(kThrownObjectCode);
        return -1;
    }
}

int32_t ZeModule::RunMain()
{
    try
    {
        return Main();
    }
    catch (const ZeException&)
    {
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Names and folders

ZeString ZeModule::GetFolder() const
{
    return ZeFile::GetDirectory(m_executablePath);
}

ZeString ZeModule::ApplicationNameFromPath(const ZeString& executablePath)
{
    const std::u16string name = ZeFile::GetFileName(executablePath).ToUTF16();
    // "Synth.v2.bin" gives "Synth.v2". With no dot, rfind returns npos and substr(0, npos) keeps
    // the whole name; a name whose only dot comes first, such as ".synth", gives an empty one.
    const size_t dot = name.rfind(u'.');
    return ZeString::FromUTF16(std::u16string_view(name).substr(0, dot));
}

ZeString ZeModule::ResourceFilePath(const ZeString& executablePath)
{
    // A Linux executable has no extension to replace: the resource file's extension is appended.
    ZeString path = executablePath;
    // An extension that is present stays: "Synth.bin" becomes "Synth.bin.zerf", although the
    // application name drops ".bin".
    path.Append(ZeString(".zerf"));
    return path;
}

ZeString ZeModule::GetDataPath_User(ZeString subFolder, bool fallback)
{
    const ZeString path = ZeFile::GetFullPath(ZeFile::CombinePath(UserRoot(), subFolder));
    // An existing per-user folder wins whatever fallback says. With fallback set, a missing one is
    // not created; the machine-wide folder is created and returned instead.
    if (ZeFile::Exists(path, true))
        return path;
    if (fallback)
        return GetDataPath_Global(subFolder);
    CreateDataFolder(path);
    return path;
}

ZeString ZeModule::GetDataPath_Global(ZeString subFolder)
{
    const ZeString path = ZeFile::GetFullPath(ZeFile::CombinePath(MachineRoot(), subFolder));
    CreateDataFolder(path);
    return path;
}

ZeString ZeModule::GetDataPath_File_User(ZeString fileName, bool seed) const
{
    // Fallback is off so that the file always lands under the per-user root, never in the
    // machine-wide folder. The application name must be set by now, since an empty one gives the
    // same arguments as GetRootDataPath_File_User.
    return UserFile(GetDataPath_User(m_applicationName, false), m_applicationName, fileName, seed);
}

ZeString ZeModule::GetDataPath_File_Global(ZeString fileName) const
{
    return ZeFile::CombinePath(GetDataPath_Global(m_applicationName), fileName);
}

ZeString ZeModule::GetRootDataPath_File_User(ZeString fileName, bool seed)
{
    // The empty sub-folder stands for the root itself, for the per-user folder and for the
    // machine-wide one that seeds it.
    return UserFile(GetDataPath_User(ZeString(), false), ZeString(), fileName, seed);
}

ZeString ZeModule::GetRootDataPath_File_Global(ZeString fileName)
{
    return ZeFile::CombinePath(GetDataPath_Global(ZeString()), fileName);
}

ZeString ZeModule::GetUserName()
{
    // An empty result is how the lookup signals failure; it becomes an exception so that callers
    // never receive an empty name.
    const std::string name = ZeFileSystem::UserName();
    if (name.empty())
        throw ZeException("", "Could not resolve current user name.", ZeErrorCode::General);
    return ZeString::FromUTF8(name);
}

ZeString ZeModule::GetComputerName()
{
    const std::string name = ZeFileSystem::HostName();
    if (name.empty())
        throw ZeException("", "Could not resolve current computer name.", ZeErrorCode::General);
    return ZeString::FromUTF8(name);
}

void ZeModule::SplitArguments(ZeArray<ZeString>& options, ZeArray<ZeString>& plain) const
{
    for (const ZeString& argument : m_arguments)
    {
        // Trimming precedes the dash test, so " -x" still counts as an option, and the emptiness
        // check makes text[0] valid.
        const ZeString text = Trimmed(argument);
        if (text.IsEmpty())
            continue;
        if (text[0] == u'-')
        {
            // Exactly one dash is removed: "-x" gives "x", "--x" gives "-x", and a lone "-" adds
            // an empty option.
            const std::u16string units = text.ToUTF16();
            options.Add(ZeString::FromUTF16(std::u16string_view(units).substr(1)));
        }
        else
            plain.Add(text);
    }
    // Sorts the whole array, including entries the caller had in it before; the plain arguments
    // keep their command-line order.
    options.Sort(ZeCompareNoCase());
}
