/*
 * Keeps a path as a parameter value and, in the file-list presentation, maps the files of its
 * folder to positions from 0 to 1. SetPath, TakePathFromControl and SetNormalizedValue replace
 * m_path and then announce it; a load in Store replaces it without an announcement. Methods that
 * read the list take m_listLock and call RefreshListLocked first, which scans only when the folder
 * from GetFullPath differs from the last one listed. Whether m_path resolves against the base
 * folder depends on m_absolute, so the two have to be set before a refresh.
 */
#include "plugin/parameters/kinds/ZeFileParameter.h"

#include "core/ZeVariant.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeAcceptor.h"
#include "core/text/ZeHashedString.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeDirectory.h"

#include <algorithm>
#include <cmath>

namespace
{
// True when text is base itself or lies below it ("base/..."), ignoring case.
bool IsInside(const ZeString& text, const ZeString& base)
{
    // The length test also keeps the index in the last line within the text.
    if (base.IsEmpty() || text.Length() < base.Length())
        return false;
    if (text.CompareNoCase(0, base, 0, base.Length()) != 0)
        return false;
    // A shared prefix is not enough: with base "/home/u", "/home/user" is refused because 's'
    // follows the prefix, while "/home/u/a" passes. A base that ends in '/' has already matched
    // its separator.
    return text.Length() == base.Length() || text[base.Length()] == u'/' || base[base.Length() - 1] == u'/';
}

// True when a path has a ".." component, which could climb out of the folder it is relative to.
bool ClimbsOut(const ZeString& path)
{
    int32_t start = 0;
    const int32_t length = path.Length();
    // Running to i == length treats the end of the text as a separator, so a final ".." is checked
    // too. "a/.." is caught; "a..b" and "..." are not, as only a component of exactly two dots
    // counts.
    for (int32_t i = 0; i <= length; ++i)
    {
        if (i < length && path[i] != u'/' && path[i] != u'\\')
            continue;
        if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.')
            return true;
        start = i + 1;
    }
    return false;
}

// True when a loaded path stands alone: an absolute one, or none. A stored path that was kept under
// the base folder is relative to it, and nothing else marks it so after a load.
bool StandsAlone(const ZeString& path)
{
    return path.IsEmpty() || path[0] == u'/';
}

// Returns the text from start onwards, or an empty string when start is at or past the end.
ZeString Substring(const ZeString& text, int32_t start)
{
    ZeString out;
    for (int32_t i = start; i < text.Length(); ++i)
        out.AppendChar(text[i]);
    return out;
}
} // namespace

ZeFileParameter::ZeFileParameter() = default;
ZeFileParameter::~ZeFileParameter() = default;

void ZeFileParameter::Setup(ZeAudioPluginBase* owner, const ZeString& name, const ZeString& shortName,
                            const ZeString& help, const ZeString& defaultPath, ZeFilePresentation presentation,
                            const ZeFileTypeFilterList* fileTypes)
{
    Initialize(owner, name, shortName, help);
    m_path = defaultPath;
    m_customPath = 0;
    // -1 stands until a scan sets an index; GetNormalisedValue reads it as 0.
    m_currentIndex = -1;
    m_presentation = presentation;
    m_fileTypes = fileTypes;
    // Only the file list has positions a host could automate.
    SetFlag(ZeParameterFlag::Automatable, presentation == ZeFilePresentation::FileList);
}

ZeString ZeFileParameter::GetDocumentsFolder() const
{
    if (!m_documentsFolder.IsEmpty())
        return m_documentsFolder;
    // The folder the user's XDG user-dirs names as documents, else the home folder itself (as
    // xdg-user-dir answers when none is named).
    const ZeString named = ZeString::FromUTF8(ZeDirectory::UserFolder("DOCUMENTS"));
    return named.IsEmpty() ? ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile) : named;
}

void ZeFileParameter::RefreshList()
{
    if (!IsFileList())
        return;
    ZeLockGuard guard(m_listLock, true, 1);
    RefreshListLocked();
}

void ZeFileParameter::RescanList()
{
    if (!IsFileList())
        return;
    ZeLockGuard guard(m_listLock, true, 1);
    // Without this reset, RefreshListLocked would return early for an unchanged folder and miss
    // files added or removed since the last scan.
    m_listed = false;
    RefreshListLocked();
}

// The caller must hold m_listLock. Being separate from RefreshList, it lets a method refresh and
// then use the list under one hold of the lock.
void ZeFileParameter::RefreshListLocked()
{
    const ZeString folder = ZeFile::GetDirectory(GetFullPath());
    if (m_listed && folder.EqualsNoCase(m_listedFolder))
        return;
    m_listed = true;
    m_listedFolder = folder;
    const ZeString name = ZeFile::GetFileName(m_path);
    m_files.Clear();
    if (!folder.IsEmpty())
    {
        ze::detail::ZeFileTypeAcceptor accept(m_fileTypes);
        ZeFile::GetFileList(false, true, folder, folder, false, m_files, &accept, nullptr);
    }
    // Index 0 remains when the path's file name is not in the folder, and also when the list is
    // empty.
    m_currentIndex = 0;
    for (int32_t i = 0; i < m_files.Count(); ++i)
        if (m_files[i].EqualsNoCase(name))
        {
            m_currentIndex = i;
            break;
        }
}

// Rounds to the nearest file: with 5 files, position 0.6 gives 4 x 0.6 = 2.4 and so index 2.
// Positions beyond the range end at the first or last file. Needs at least one file, which both
// callers check first.
int32_t ZeFileParameter::IndexAt(double position) const noexcept
{
    const int32_t count = m_files.Count();
    const double index = std::nearbyint((count - 1) * position);
    // Written as a negated test so that NaN also ends up at index 0.
    if (!(index >= 0.0))
        return 0;
    return index > count - 1 ? count - 1 : static_cast<int32_t>(index);
}

double ZeFileParameter::GetNormalisedValue()
{
    if (!IsFileList())
        return 0.0;
    ZeLockGuard guard(m_listLock, true, 1);
    RefreshListLocked();
    const int32_t count = m_files.Count();
    // The inverse of IndexAt: index 2 of 5 files gives 2 / 4 = 0.5. A single file would divide by
    // zero, hence the count test.
    return count > 1 ? static_cast<double>(std::max(m_currentIndex, 0)) / (count - 1) : 0.0;
}

bool ZeFileParameter::SetNormalizedValue(double position)
{
    if (!IsFileList())
        return false;
    bool changed = false;
    {
        ZeLockGuard guard(m_listLock, true, 1);
        RefreshListLocked();
        if (m_files.Count() > 0)
        {
            const int32_t index = IndexAt(position);
            if (index != m_currentIndex)
            {
                m_currentIndex = std::max(index, 0);
                // Only the file name is exchanged. The directory part of m_path and m_absolute
                // stay, so a relative path remains relative.
                m_path = ZeFile::CombinePath(ZeFile::GetDirectory(m_path), m_files[m_currentIndex]);
                changed = true;
            }
        }
    }
    // Announced after the guard's scope has ended, so listeners run without this call holding the
    // list lock.
    if (changed)
        NotifyChange(false, false, true);
    return changed;
}

int32_t ZeFileParameter::GetStepCount()
{
    // Steps are the gaps between files: 5 files give 4, and an empty folder gives 0 instead of -1.
    return IsFileList() ? std::max(GetFileCount() - 1, 0) : 0;
}

int32_t ZeFileParameter::GetFileCount()
{
    ZeLockGuard guard(m_listLock, true, 1);
    if (IsFileList())
        RefreshListLocked();
    return m_files.Count();
}

int32_t ZeFileParameter::GetCurrentIndex()
{
    ZeLockGuard guard(m_listLock, true, 1);
    if (IsFileList())
        RefreshListLocked();
    return m_currentIndex;
}

ZeString ZeFileParameter::GetValueText()
{
    return m_path;
}

ZeString ZeFileParameter::GetValueTextAt(double position)
{
    if (!IsFileList())
        return ZeString();
    ZeLockGuard guard(m_listLock, true, 1);
    RefreshListLocked();
    if (m_files.Count() == 0)
        return ZeString("Undefined");
    return ZeFile::GetFileNameWithoutExtension(m_files[IndexAt(position)]);
}

void ZeFileParameter::SetPath(const ZeString& text)
{
    // With an empty base folder IsInside is false, so the text is kept as given and marked
    // absolute.
    if (IsInside(text, m_baseFolder))
    {
        m_path = ZeFile::MakeRelativePath(text, m_baseFolder);
        m_absolute = false;
    }
    else
    {
        m_path = text;
        m_absolute = true;
    }
    // The list is refreshed before the announcement, so listeners that look at it find the new
    // folder's files.
    RefreshList();
    NotifyChange(true, false, true);
}

// The force argument has no effect: a file list writes its path on each save that passes the two
// checks below, the other presentations write theirs whenever it is not empty.
void ZeFileParameter::Store(ZeStoreContext& context, bool force)
{
    (void)force;
    if (!HasFlag(ZeParameterFlag::Stored) || context.element == nullptr)
        return;
    if (!HasFlag(ZeParameterFlag::AlwaysStored) && context.element->GetRootFlag() != 0)
        return;
    ZeXMLElement& element = *context.element;
    const ZeString key = GetReferenceText(context.IsSaving() || context.HasCompactNames());
    const ZeHashedString hashedKey(key);
    ZeString customKey = key;
    customKey.Append(ZeString("CustomPath"));
    const ZeHashedString hashedCustomKey(customKey);

    if (!IsFileList())
    {
        if (context.IsSaving())
        {
            // An empty path writes no attribute, and a missing attribute loads as an empty path,
            // so the round trip holds.
            if (!m_path.IsEmpty())
                element.SetAttribute(hashedKey, ZeVariant(m_path));
            return;
        }
        // GetAttribute takes no key; it relies on the HasAttribute call just before it.
        m_path = element.HasAttribute(hashedKey) ? element.GetAttribute().ToString() : ZeString();
        m_absolute = StandsAlone(m_path);
        return;
    }

    const ZeString documents = GetDocumentsFolder();
    if (context.IsSaving())
    {
        // Works on a copy, so the live path keeps its full form. With documents at "/home/u/Docs",
        // "/home/u/Docs/x/a.wav" is stored as "~/x/a.wav"; a path outside is stored unchanged.
        ZeString stored = m_path;
        if (IsInside(m_path, documents))
        {
            stored = ZeString("~");
            stored.Append(Substring(m_path, documents.Length()));
        }
        element.SetAttribute(hashedKey, ZeVariant(stored));
        // Written only when set; a load takes a missing attribute as off.
        if (m_customPath)
            element.SetAttribute(hashedCustomKey, ZeVariant(true));
        return;
    }
    ZeString loaded;
    if (element.HasAttribute(hashedKey))
    {
        loaded = element.GetAttribute().ToString();
        if (!loaded.IsEmpty() && loaded[0] == u'~')
        {
            // "~" stands for this machine's documents folder; a record may not use it to reach
            // anything outside that folder.
            const ZeString rest = Substring(loaded, 1);
            // A refused record, such as "~/../x", loads as an empty path. The test for an empty
            // documents folder also protects the look at its last character below.
            if (documents.IsEmpty() || ClimbsOut(rest))
                loaded = ZeString();
            else
            {
                ZeString resolved = documents;
                // A documents folder saved with a trailing '/' yields "~a.wav" without a
                // separator. Joined to "/home/u/Docs" as it is, that would name
                // "/home/u/Docsa.wav", outside the folder.
                if (!rest.IsEmpty() && rest[0] != u'/' && resolved[resolved.Length() - 1] != u'/')
                    resolved.AppendChar(u'/');
                resolved.Append(rest);
                loaded = resolved;
            }
        }
    }
    m_path = loaded;
    m_absolute = StandsAlone(m_path);
    m_customPath = element.HasAttribute(hashedCustomKey) && element.GetAttribute().ToInt() != 0 ? 1 : 0;
    RefreshList();
}

ZeString ZeFileParameter::GetFullPath() const
{
    // In the uniform form: absolute, with no backslash and no trailing separator, whatever the base
    // folder and the path were given as.
    return ZeFile::GetFullPath(ZeFile::CombinePath(m_absolute ? ZeString() : m_baseFolder, m_path));
}

void ZeFileParameter::TakePathFromControl(const ZeString& path, bool absolute)
{
    // The control shows the announced value again; an unchanged text announces nothing.
    if (path == m_path && (m_absolute || !absolute))
        return;
    m_path = path;
    // The flag is only ever raised here: passing false leaves a path that is already absolute
    // marked so.
    if (absolute)
        m_absolute = true;
    RefreshList();
    NotifyChange(true, false, true);
}
