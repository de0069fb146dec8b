// ZeLargeResourceLibrary: the file vocabulary of packages ("dir" and "file" items) and extraction into a folder.
#include "io/resources/ZeLargeResourceLibrary.h"

#include "core/ZeDateTime.h"
#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "platform/ZeClock.h"
#include "platform/ZeDirectory.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace
{
constexpr int64_t kCopyPiece = 1048576;

bool IsNamed(const ZeXMLElement& element, const char* name)
{
    return element.GetName().EqualsNoCase(ZeString::FromUTF8(name));
}

/// The item's path with '\' as '/'; raises when it is absolute or any part of it is "..", since
/// such a path would reach outside the folder it is written into.
[[noreturn]] void ThrowLeavesFolder(const ZeString& path)
{
    throw ZeException("",
                      ZeFormatter("Invalid file contents. The package path \"{0}\" leaves its folder.").AddString(path),
                      ZeErrorCode::InvalidContent);
}

ZeString ContainedPath(ZeXMLElement& item)
{
    const ZeString given = item.GetRequiredAttribute(ZeHashedString("path")).ToString();
    ZeString path;
    for (int32_t i = 0; i < given.Length(); ++i)
        path.AppendChar(given[i] == u'\\' ? u'/' : given[i]);
    bool bad = path.IsEmpty() || path[0] == u'/';
    int32_t start = 0;
    while (!bad && start <= path.Length())
    {
        int32_t end = path.FindChar(u'/', start);
        if (end < 0)
            end = path.Length();
        bad = end - start == 2 && path[start] == u'.' && path[start + 1] == u'.';
        start = end + 1;
    }
    if (bad)
        ThrowLeavesFolder(path);
    return path;
}

/// folder/relative (relative checked by ContainedPath) once every part of it that exists already is
/// known to lie inside the folder; parts that do not exist yet will be made inside.
ZeString Join(const ze::detail::ConfinedFolder& folder, const ZeString& relative)
{
    if (!folder.Contains(relative))
        ThrowLeavesFolder(relative);
    return ZeFile::CombinePath(folder.GetFolder(), relative);
}

/// Checks every "dir" and "file" item that match takes from root (by the text of its path, then by
/// where the disk resolves it inside target) before anything is written, the target not even made:
/// a link already in the target that leads out of it refuses the whole package.
template <class Walk> void CheckResolvedPaths(const ZeString& target, ZeXMLElement& root, Walk&& walk)
{
    walk(root, [](ZeXMLElement& item) { ContainedPath(item); });
    const ze::detail::ConfinedFolder check(target, ze::detail::ConfinedFolder::Missing::Leave);
    walk(root, [&check](ZeXMLElement& item) { Join(check, ContainedPath(item)); });
}

/// Calls visit for every "dir" and "file" item below root (all levels) or among its sub-items.
void EveryItemBelow(ZeXMLElement& root, const std::function<void(ZeXMLElement&)>& visit)
{
    for (ZeXMLTreeIterator walk(root); walk.Next();)
        if (IsNamed(*walk.GetCurrent(), "dir") || IsNamed(*walk.GetCurrent(), "file"))
            visit(*walk.GetCurrent());
}

void EverySubItem(ZeXMLElement& root, const std::function<void(ZeXMLElement&)>& visit)
{
    for (ZeXMLElement* item = root.GetFirstSubItem(); item; item = item->GetNext())
        if (IsNamed(*item, "dir") || IsNamed(*item, "file"))
            visit(*item);
}

/// Copies an entry into a file in pieces of kCopyPiece bytes (the file replaced safely on Close);
/// each piece read is reported to progress. Returns the bytes written.
template <class Progress> int64_t CopyEntry(ZeStream& entry, const ZeString& path, uint8_t* buffer, Progress&& progress)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    int64_t total = 0, n = 0;
    do
    {
        n = entry.Read(buffer, kCopyPiece);
        if (n > 0)
        {
            file.Write(buffer, n);
            total += n;
        }
        progress(n);
    } while (n == kCopyPiece);
    file.Close();
    return total;
}

/// A decimal integer with an optional leading '-'; digits up to the first other character; empty: 0.
int64_t ParseDecimal(const ZeString& text)
{
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative)
        i = 1;
    uint64_t value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
    // Negated as an unsigned value: "-9223372036854775808" is INT64_MIN, not an overflow.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

int64_t AttributeNumber(const ZeXMLElement& element, const char* name)
{
    return ParseDecimal(element.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString()));
}

void AppendLogItem(ZeXMLElement& log, const char* name, const ZeString& path)
{
    log.AddSubItem(ZeString::FromUTF8(name))->SetValue(ZeVariant(path));
}

std::atomic<ZePresetMergeHook> s_presetMerge{nullptr};

/// The name of the package that stores a whole folder inside itself.
const char kFolderPackageName[] = ".zefiles.zefs";

/// Appends an item per entry of folder/relative: "dir" items (holding their own items) for
/// sub-folders, "file" items for the rest, each with "path" relative to folder; the folder package
/// itself is left out.
void AddFolderItems(const ZeString& folder, const ZeString& relative, ZeXMLElement& parent)
{
    ZeArray<ZeString> names;
    const ZeString listed = relative.IsEmpty() ? folder : ZeFile::CombinePath(folder, relative);
    ZeFile::GetFileList(true, true, folder, listed, false, names, nullptr, nullptr);
    const ZeString package = ZeString::FromUTF8(kFolderPackageName);
    for (int32_t i = 0; i < names.Count(); ++i)
    {
        if (names[i] == package)
            continue;
        const bool isFolder = ZeFile::DirectoryExists(ZeFile::CombinePath(folder, names[i]), false);
        ZeXMLElement* item = parent.AddSubItem(ZeString::FromUTF8(isFolder ? "dir" : "file"));
        item->SetAttribute(ZeHashedString("path"), ZeVariant(names[i]));
        if (isFolder)
            AddFolderItems(folder, names[i], *item);
    }
}

void AddItem(const ZeString& full, const ZeString& path, const ZeString* source, ZeXMLElement& parent)
{
    ZeXMLElement* item = parent.AddSubItem(ZeString::FromUTF8(ZeFile::DirectoryExists(full, true) ? "dir" : "file"));
    item->SetAttribute(ZeHashedString("path"), ZeVariant(path));
    if (source)
        item->SetAttribute(ZeHashedString("srcpath"), ZeVariant(*source));
}
} // namespace

void ZeLargeResourceLibrary::AddPathItem(const ZeString& path, ZeXMLElement& parent)
{
    AddItem(path, path, nullptr, parent);
}

void ZeLargeResourceLibrary::AddRelativePathItem(const ZeString& name, ZeXMLElement& parent, const ZeString& base)
{
    const ZeString full = ZeFile::CombinePath(base, name);
    AddItem(full, name, &full, parent);
}

void ZeLargeResourceLibrary::AddPathItems(const ZeArray<ZeString>& paths, ZeXMLElement& parent)
{
    for (int32_t i = 0; i < paths.Count(); ++i)
        AddPathItem(paths[i], parent);
}

void ZeLargeResourceLibrary::AddRelativePathItems(const ZeArray<ZeString>& names, ZeXMLElement& parent,
                                                  const ZeString& base)
{
    for (int32_t i = 0; i < names.Count(); ++i)
        AddRelativePathItem(names[i], parent, base);
}

void ZeLargeResourceLibrary::GetFilePaths(ZeXMLElement& element, ZeArray<ZeString>& list)
{
    ZeXMLSubItemIterator walk;
    walk.Start(element, "file");
    while (walk.Next())
        list.Add(walk.GetCurrent()->GetRequiredAttribute(ZeHashedString("path")).ToString());
}

void ZeLargeResourceLibrary::PackFolder(const ZeString& folder, bool compress)
{
    ZeXMLElement index(ZeString::FromUTF8("Files"));
    AddFolderItems(folder, ZeString(), index);
    // The listing is complete before the new package (and its temporary file) appears in the
    // folder, so neither is packed into itself.
    ZeFileStream package(ZeFile::CombinePath(folder, ZeString::FromUTF8(kFolderPackageName)),
                         ZeFileStream::kWrite | ZeFileStream::kCreate);
    ZeFileResourceProvider files;
    Write(folder, index, package, files, compress ? kCompressedEntries | kCompressedIndex : kCompressedIndex);
    package.Close();
    // The registry of package folders may know this folder as an ordinary one (or by an earlier
    // package): it looks again at its next look-up.
    if (const auto forget = ZeFile::GetVirtualFileHooks().forgetFolder)
        forget(ZeFile::GetFullPath(folder));
}

void ZeLargeResourceLibrary::ExtractAll(const ZeString& target, ZeXMLElement* element)
{
    ZeXMLElement& root = element ? *element : m_index;
    // Every path is checked before the first byte is written.
    CheckResolvedPaths(target, root, &EveryItemBelow);

    const ze::detail::ConfinedFolder confined(target);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyPiece]);
    for (ZeXMLTreeIterator walk(root); walk.Next();)
    {
        ZeXMLElement& item = *walk.GetCurrent();
        if (IsNamed(item, "dir"))
        {
            ZeFile::CreatePath(Join(confined, ContainedPath(item)));
            continue;
        }
        if (!IsNamed(item, "file"))
            continue;
        const ZeString relative = ContainedPath(item);
        const ZeString folder = ZeFile::GetDirectory(ZeFile::CombinePath(target, relative));
        Join(confined, relative);
        if (!folder.IsEmpty())
            ZeFile::CreatePath(folder);
        std::unique_ptr<ZeLargeResourceStream> entry = OpenEntry(item);
        CopyEntry(*entry, Join(confined, relative), buffer.get(), [](int64_t) {});
    }
}

void ZeInstallProgress::SetStatus(const ZeString& text, bool force)
{
    if (!m_status)
        return;
    const uint64_t now = ZeClock::MonotonicMilliseconds();
    const bool repaint = force || now - m_lastRepaint >= 100;
    m_status->SetText(text, repaint);
    if (repaint)
        m_lastRepaint = now;
}

void ZeInstallProgress::SetText(const ZeString& text, bool force)
{
    if (m_dialog)
        m_dialog->SetText(text, force);
    SetStatus(text, force);
}

void ZeInstallProgress::SetStage(const ZeString& text, int64_t range, int64_t position, bool force)
{
    SetText(text, force);
    for (ZeInstallDisplay* display : {m_dialog, m_progress})
        if (display)
        {
            display->SetProgressRange(range);
            if (position != 0)
                display->AdvanceProgress(position);
        }
}

void ZeInstallProgress::Advance(int64_t amount)
{
    for (ZeInstallDisplay* display : {m_dialog, m_progress})
        if (display)
            display->AdvanceProgress(amount);
}

ZeString GetInstalledProductsPath()
{
    return ZeModule::GetDataPath_User(ZeString::FromUTF8("InstalledProducts"), false);
}

void ZeLargeResourceLibrary::SetPresetMergeHook(ZePresetMergeHook hook) noexcept
{
    s_presetMerge.store(hook, std::memory_order_relaxed);
}

void ZeLargeResourceLibrary::CheckItemPaths(ZeXMLElement& element, const ZeString& target)
{
    if (target.IsEmpty())
        EverySubItem(element, [](ZeXMLElement& item) { ContainedPath(item); });
    else
        CheckResolvedPaths(target, element, &EverySubItem);
}

void ZeLargeResourceLibrary::Install(const ZeString& target, ZeInstallProgress* progress, ZeXMLElement* element,
                                     ZeXMLElement* log, bool merge)
{
    ZeXMLElement& root = element ? *element : m_index;
    ZeInstallDisplay* dialog = progress ? progress->m_dialog : nullptr;
    ZeInstallDisplay* bar = progress ? progress->m_progress : nullptr;

    // Every path is checked before the first byte is written.
    CheckResolvedPaths(target, root, &EverySubItem);

    if (progress && (dialog || progress->m_status || bar))
    {
        int64_t total = 0;
        for (ZeXMLElement* item = root.GetFirstSubItem(); item; item = item->GetNext())
            if (IsNamed(*item, "file"))
            {
                // Declared sizes are the package's word: their sum saturates instead of overflowing.
                const int64_t size = AttributeNumber(*item, "filesize");
                if (__builtin_add_overflow(total, size, &total))
                    total = size > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
            }
        const int64_t range = std::max<int64_t>(1, total);
        progress->SetStatus(ZeString(), true);
        if (dialog)
        {
            dialog->SetText(ZeString(), false);
            dialog->SetProgressRange(range);
        }
        if (bar)
            bar->SetProgressRange(range);
    }

    const ze::detail::ConfinedFolder confined(target);
    for (ZeXMLElement* item = root.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (!IsNamed(*item, "dir"))
            continue;
        const ZeString relative = ContainedPath(*item);
        ZeFile::CreatePath(Join(confined, relative));
        if (log)
            AppendLogItem(*log, "dir", item->GetRequiredAttribute(ZeHashedString("path")).ToString());
    }

    std::unique_ptr<uint8_t[]> buffer;
    int64_t bytes = 0;
    int32_t files = 0;
    for (ZeXMLElement* item = root.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (!IsNamed(*item, "file"))
            continue;
        const ZeString path = item->GetRequiredAttribute(ZeHashedString("path")).ToString();
        const ZeString status = ZeFormatter("Extracting {0}").AddString(path);
        if (progress)
            progress->SetStatus(status, false);
        if (dialog)
            dialog->SetText(status, false);

        const ZeString relative = ContainedPath(*item);
        const ZeString full = Join(confined, relative);
        const ZeString folder = ZeFile::GetDirectory(full);
        if (log)
        {
            AppendLogItem(*log, "file", path);
            if (!folder.IsEmpty() && !ZeFile::DirectoryExists(folder, false))
                AppendLogItem(*log, "dir", ZeFile::GetDirectory(path));
        }
        if (!folder.IsEmpty())
            ZeFile::CreatePath(folder);
        std::unique_ptr<ZeLargeResourceStream> entry = OpenEntry(*item);

        if (merge && ZeFile::FileExists(full, false) &&
            ZeFile::GetFileExtension(full).EqualsNoCase(ZeString::FromUTF8("presets")))
        {
            ZeMemoryStream incoming;
            if (!buffer)
                buffer.reset(new uint8_t[kCopyPiece]);
            for (int64_t n = kCopyPiece; n == kCopyPiece;)
            {
                n = entry->Read(buffer.get(), kCopyPiece);
                if (n > 0)
                    incoming.Write(buffer.get(), n);
            }
            incoming.Seek(0, ZeSeekOrigin::Begin);
            const ZeDateTime stamp = ZeDateTime::GetLocalTime();
            ZeInstallDisplay* owner = dialog ? dialog : bar;
            if (!owner)
                throw ZeException("", "Error retrieving progress control.");
            // Without a preset manager in the program the user's presets are kept as they are.
            if (const ZePresetMergeHook mergeFile = s_presetMerge.load(std::memory_order_relaxed))
                mergeFile(owner, full, incoming, stamp);
        }
        else
        {
            if (!buffer)
                buffer.reset(new uint8_t[kCopyPiece]);
            bytes += CopyEntry(*entry, full, buffer.get(),
                               [&](int64_t n)
                               {
                                   if (dialog)
                                       dialog->AdvanceProgress(n);
                                   if (bar)
                                       bar->AdvanceProgress(n);
                               });
        }
        ++files;
    }

    for (ZeXMLElement* node = log; node; node = node->GetParent())
    {
        node->SetAttribute(ZeHashedString("size"), ZeVariant(AttributeNumber(*node, "size") + bytes));
        node->SetAttribute(ZeHashedString("count"),
                           ZeVariant(static_cast<int32_t>(AttributeNumber(*node, "count") + files)));
    }
}
