// ZeFile: extensions and separators of path texts, the working folder and the special folders.
#include "core/files/ZeFile.h"

#include "core/ZeAssert.h"
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "core/threads/ZeLock.h"
#include "platform/ZeDirectory.h"
#include "platform/ZeFileHandle.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>

namespace
{
constexpr int kSpecialPathCount = 22;

struct SpecialPathCache
{
    ZeCriticalSectionLock lock;
    bool filled = false;
    std::array<ZeString, kSpecialPathCount> slots;
};

SpecialPathCache& GetSpecialPathCache()
{
    static SpecialPathCache cache;
    return cache;
}

ZeString Uniform(const std::string& utf8)
{
    return utf8.empty() ? ZeString() : ZeFile::GetFullPath(ZeString::FromUTF8(utf8));
}

// The XDG user folder of key, else the conventional name in the home folder.
ZeString UserFolder(const char* key, const ZeString& home, const char* fallbackName)
{
    const ZeString named = Uniform(ZeDirectory::UserFolder(key));
    if (!named.IsEmpty() || home.IsEmpty())
        return named;
    return ZeFile::CombinePath(home, ZeString::FromUTF8(fallbackName));
}

void FillSpecialPaths(std::array<ZeString, kSpecialPathCount>& slots)
{
    const ZeString home = Uniform(ZeFileSystem::HomeDirectory());
    const ZeString dataHome = Uniform(ZeFileSystem::UserDataHome());
    const auto slot = [&slots](ZeSpecialPath kind) -> ZeString& { return slots[static_cast<int>(kind)]; };

    if (!dataHome.IsEmpty())
    {
        slot(ZeSpecialPath::UserData) = ZeFile::CombinePath(dataHome, "KorvantaProduction");
        // The machine-wide data live in a sub-folder of the user's: a Linux user has no
        // writable common application-data folder.
        slot(ZeSpecialPath::CommonData) = ZeFile::CombinePath(slot(ZeSpecialPath::UserData), "Common");
        slot(ZeSpecialPath::CommonLibrary) = ZeFile::CombinePath(slot(ZeSpecialPath::CommonData), "LIB");
        slot(ZeSpecialPath::UserTemp) = ZeFile::CombinePath(slot(ZeSpecialPath::UserData), "!temp");
        // The desktop's menus list the programs whose entries lie in the "applications" folders.
        slot(ZeSpecialPath::UserStartMenu) = ZeFile::CombinePath(dataHome, "applications");
        slot(ZeSpecialPath::UserPrograms) = slot(ZeSpecialPath::UserStartMenu);
    }
    slot(ZeSpecialPath::CommonStartMenu) = "/usr/share/applications";
    slot(ZeSpecialPath::CommonPrograms) = slot(ZeSpecialPath::CommonStartMenu);
    slot(ZeSpecialPath::ProgramRoot) = "/opt";
    slot(ZeSpecialPath::Fonts) = "/usr/share/fonts";
    // No machine-wide documents, desktop, shared program files or system folder here: those stay
    // empty, and the common documents fall back to the user's own.
    slot(ZeSpecialPath::UserProfile) = home;
    slot(ZeSpecialPath::UserDocuments) = UserFolder("DOCUMENTS", home, "Documents");
    slot(ZeSpecialPath::CommonDocuments) = slot(ZeSpecialPath::UserDocuments);
    slot(ZeSpecialPath::UserDesktop) = UserFolder("DESKTOP", home, "Desktop");
    slot(ZeSpecialPath::Music) = UserFolder("MUSIC", home, "Music");
    slot(ZeSpecialPath::Videos) = UserFolder("VIDEOS", home, "Videos");
    slot(ZeSpecialPath::Pictures) = UserFolder("PICTURES", home, "Pictures");
    // Always the one in the profile folder, whatever the desktop names as its downloads folder.
    if (!home.IsEmpty())
        slot(ZeSpecialPath::Downloads) = ZeFile::CombinePath(home, "Downloads");
    const char* tmp = std::getenv("TMPDIR");
    slot(ZeSpecialPath::Temp) = Uniform(tmp && tmp[0] == '/' ? tmp : "/tmp");
}

// The file name's last '.' (-1 when none).
int32_t LastDot(const ZeString& name) noexcept
{
    return name.ReverseFindChar(u'.', name.Length() - 1);
}
} // namespace

ZeString ZeFile::GetFileExtension(const ZeString& path)
{
    const ZeString name = GetFileName(path);
    const int32_t dot = LastDot(name);
    return dot < 0 ? ZeString() : name.Mid(dot + 1, name.Length() - dot - 1);
}

ZeString ZeFile::GetFileNameWithoutExtension(const ZeString& path)
{
    const ZeString name = GetFileName(path);
    const int32_t dot = LastDot(name);
    return dot < 0 ? name : name.Mid(0, dot);
}

ZeString ZeFile::ToWindowsPath(ZeString path)
{
    path.ReplaceChar(u'/', u'\\');
    return path;
}

void ZeFile::SetCurrentDirectory(const ZeString& path)
{
    ZeDirectory::SetCurrentDirectory(path.ToUTF8());
}

ZeString ZeFile::GetSpecialPath(ZeSpecialPath kind)
{
    const int index = static_cast<int>(kind);
    ZE_ASSERT(index >= 0 && index < kSpecialPathCount && "unknown special path kind");
    if (index < 0 || index >= kSpecialPathCount)
        return ZeString();
    SpecialPathCache& cache = GetSpecialPathCache();
    ZeString result;
    {
        ZeLockGuard guard(cache.lock, true, 1);
        if (!cache.filled)
        {
            // Set first: the filling runs once whatever its outcome.
            cache.filled = true;
            FillSpecialPaths(cache.slots);
        }
        result = cache.slots[index];
    }
    if (kind == ZeSpecialPath::UserTemp && !result.IsEmpty())
        CreatePath(result);
    return result;
}

namespace
{
std::atomic<bool> g_dataFolderReported{false};
} // namespace

void ze::detail::ReportUnusableDataFolder(const ZeException& failure)
{
    if (!g_dataFolderReported.exchange(true))
        ShowWarningMessage(failure.GetMessage());
}

void ze::detail::ResetSpecialPathCache() noexcept
{
    g_dataFolderReported = false;
    SpecialPathCache& cache = GetSpecialPathCache();
    cache.lock.Lock(true, 1, false);
    cache.filled = false;
    for (ZeString& slot : cache.slots)
        slot.Clear();
    cache.lock.Unlock(1);
}
