// The system font list: scanning the font folders, the scan cache, the name cache and the lookups
// of font files by face name.
#include "graphics/fonts/ZeFont.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileTypeFilterList.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/format/ZeFormatter.h"
#include "graphics/fonts/ZeFont_Internal.h"
#include "io/ZeFileStream.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeSystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace
{
constexpr const char kScanCacheFile[] = "SystemFonts11all.cache";
constexpr const char kNameCacheFile[] = "SystemFonts11.cache";
constexpr const char kScanCacheRoot[] = "ZeSystemFontCacheAll";
constexpr const char kNameCacheRoot[] = "ZeSystemFontCache";

// The version the caches are written with. A cache of another version (or of none: the first
// builds) was written by other rules, as DejaVu's regular face was once listed as "DejaVu Sans
// Book", and is rebuilt. Raise it whenever what a cache entry holds changes.
// It stands in the sub-item "Version" (attribute "Value"), apart from the entries.
constexpr int32_t kCacheVersion = 2;

// Loads a cache tree; a missing, unreadable or damaged file, a tree of another kind or of another
// version gives the empty tree of that root name, marked with this build's version.
void LoadCacheTree(ZeXMLElement& tree, const ZeString& path, const ZeString& rootName, const char* logText)
{
    bool loaded = false;
    try
    {
        tree.LoadFromFile(path);
        const ZeXMLElement* version = tree.FindSubItem(ZeString("Version"));
        loaded = tree.GetName().EqualsNoCase(rootName) && version != nullptr &&
                 version->GetAttributeString("Value", ZeString()) == ZeString::FromInteger(kCacheVersion);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        DebugLog(ZeString::Borrow(logText));
    }
    if (!loaded)
        tree.Clear();
    tree.SetName(rootName);
    tree.FindOrAddSubItem(ZeString("Version"))->SetAttribute("Value", ZeVariant(ZeString::FromInteger(kCacheVersion)));
}

void SaveCacheTree(const ZeXMLElement& tree, const ZeString& path, const char* logText) noexcept
{
    try
    {
        tree.SaveToFile(path, false);
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        DebugLog(ZeString::Borrow(logText));
    }
}

// Appends the files below folder (at any depth) that the filter accepts, by full path.
void AddFontFiles(const ZeString& folder, const ZeFileTypeFilterList& filter, ZeArray<ZeString>& files)
{
    ZeArray<ZeString> found;
    ZeFile::GetFileList(false, true, ZeString(), folder, true, found, nullptr, nullptr);
    for (ZeString& path : found)
        if (filter.Accepts(path))
            files.Add(std::move(path));
}

struct ByFaceName
{
    int32_t operator()(const std::unique_ptr<ZeFontDescriptor>& item, const ZeString& name) const noexcept
    {
        return item->GetFaceName().CompareNoCase(0, name, 0, 2147483647);
    }
};

// Opens face 0 of a font file and fills the descriptor from it. False when FreeType cannot open
// the file; throws ZeException for an unreadable file or a face without a family name.
bool DescribeFontFile(const ZeString& path, ZeFontDescriptor& descriptor)
{
    ZeMemoryStream data;
    {
        ZeFileStream file(path, ZeFileStream::kRead);
        ZeStream::CopyData(file, data, INT64_MAX);
        file.Close();
    }
    FT_Library library = ze::detail::FontLibrary();
    if (library == nullptr || data.GetSize() <= 0)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data.GetData(), static_cast<FT_Long>(data.GetSize()), 0, &face) != 0 ||
        face == nullptr)
        return false;
    struct FaceCloser
    {
        FT_Face face;
        ~FaceCloser() { FT_Done_Face(face); }
    } closer{face};
    descriptor.SetPath(path);
    descriptor.SetFromFace(face);
    return true;
}
// True for the upright face of regular weight (400) and normal width: the family's regular face,
// whatever its style is called ("Book" in DejaVu). It is the weight by which fontconfig calls a
// face regular; without the name of the style, asking for the family's plain face finds it
// instead of falling back to the bold one.
bool IsRegularFace(FT_Face face) noexcept
{
    if ((face->style_flags & (FT_STYLE_FLAG_ITALIC | FT_STYLE_FLAG_BOLD)) != 0)
        return false;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass == 400 && os2->usWidthClass == 5;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Descriptor services of the list

void ZeFontDescriptor::SetFromFace(FT_FaceRec_* face)
{
    if (face->family_name == nullptr || face->family_name[0] == 0)
        throw ZeException("", "Invalid font family name.", ZeErrorCode::General);
    ZeString name = ZeString::FromLatin1(face->family_name);
    if (face->style_name != nullptr && face->style_name[0] != 0 && !IsRegularFace(face))
    {
        const ZeString style = ZeString::FromLatin1(face->style_name);
        if (!style.EqualsNoCase(ZeString("regular")) && !style.EqualsNoCase(ZeString("italic")) &&
            !style.EqualsNoCase(ZeString("bold")))
        {
            name.AppendChar(u' ');
            name.Append(style);
        }
    }
    m_faceName = name;
    m_italic = (face->style_flags & 1) != 0;
    m_bold = (face->style_flags & 2) != 0;
}

void ZeFontDescriptor::CopyFrom(const ZeFontDescriptor& other)
{
    m_path = other.m_path;
    m_faceName = other.m_faceName;
    m_italic = other.m_italic;
    m_bold = other.m_bold;
}

int32_t ZeFontDescriptor::Compare(const ZeFontDescriptor& other) const noexcept
{
    const int32_t byName = m_faceName.CompareNoCase(0, other.m_faceName, 0, 2147483647);
    if (byName != 0)
        return byName;
    if (m_italic != other.m_italic)
        return m_italic ? 1 : -1;
    if (m_bold != other.m_bold)
        return m_bold ? 1 : -1;
    return 0;
}

void ZeFontDescriptor::Store(ZeStoreContext& context)
{
    ZeXMLElement& element = *context.element;
    if (context.IsSaving())
    {
        element.SetAttribute("Path", ZeVariant(m_path));
        element.SetAttribute("Face", ZeVariant(m_faceName));
        if (m_italic)
            element.SetAttribute("I", ZeVariant(true));
        if (m_bold)
            element.SetAttribute("B", ZeVariant(true));
        return;
    }
    if (const ZeXMLAttribute* path = element.FindAttribute("Path"))
        m_path = path->GetValue().ToString();
    if (const ZeXMLAttribute* face = element.FindAttribute("Face"))
        m_faceName = face->GetValue().ToString();
    const ZeXMLAttribute* italic = element.FindAttribute("I");
    m_italic = italic ? italic->GetValue().ToBool() : false;
    const ZeXMLAttribute* bold = element.FindAttribute("B");
    m_bold = bold ? bold->GetValue().ToBool() : false;
}

ZeString ZeFontDescriptor::MakeCacheKey(const ZeString& faceName, bool bold, bool italic)
{
    ZeString key = faceName;
    key.KeepAlphanumeric();
    key.AppendChar(bold ? u'B' : u'0');
    key.AppendChar(italic ? u'I' : u'0');
    return key;
}

// ---------------------------------------------------------------------------------------------
// The list

void ze::detail::ClearSystemFontList() noexcept
{
    FontGlobals& globals = GetFontGlobals();
    globals.systemFonts.Free();
    globals.scanned = false;
}

const ZeArray<std::unique_ptr<ZeFontDescriptor>>& ZeFont::GetSystemFontList() noexcept
{
    return ze::detail::GetFontGlobals().systemFonts;
}

int32_t ZeFont::GetLastScanOpenCount() noexcept
{
    return ze::detail::GetFontGlobals().lastScanOpenCount;
}

void ZeFont::DisableNameCache() noexcept
{
    ze::detail::GetFontGlobals().nameCacheEnabled = false;
}

void ZeFont::EnsureSystemFontsScanned()
{
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    if (globals.scanned)
        return;
    // Without FreeType no file the scan cache lacks can be described: such a scan lists only the
    // cached files, so it does not count, and the first scan with the library builds the list.
    globals.scanned = globals.library != nullptr;
    ReScanSystemFonts();
}

void ZeFont::ReScanSystemFonts()
{
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    // A second scan replaces the list rather than adding every file again.
    globals.systemFonts.Free();
    globals.lastScanOpenCount = 0;
    try
    {
        ZeFileTypeFilterList filter;
        filter.Add("Fonts", "ttf;otf");

        // The framework's own font folder, then the files of the system's font folders (which
        // fontconfig knows, the user's own fonts among them).
        ZeArray<ZeString> files;
        AddFontFiles(ZeModule::GetDataPath_Global("Fonts"), filter, files);
        for (const ZeInstalledFontFile& file : ZeSystemFonts::ListInstalledFontFiles())
        {
            ZeString path = ZeString::FromUTF8(file.path);
            if (filter.Accepts(path))
                files.Add(std::move(path));
        }
        // A roaming profile keeps per-user fonts beside it; a Linux data folder has none.
        const ZeString userData = ZeFile::GetSpecialPath(ZeSpecialPath::UserData);
        const int32_t roaming = userData.FindNoCase(ZeString("/Roaming"));
        if (roaming >= 0)
        {
            const ZeString userFonts = ZeFile::CombinePath(userData.Mid(0, roaming), "Local/Microsoft/Windows/Fonts");
            if (ZeFile::DirectoryExists(userFonts, false))
                AddFontFiles(userFonts, filter, files);
        }
        files.Sort(ZeCompareNoCase{});

        const ZeString cachePath = ZeModuleUserDataFile(ZeString(kScanCacheFile));
        ZeXMLElement tree(kScanCacheRoot);
        LoadCacheTree(tree, cachePath, kScanCacheRoot, "Load font cache");

        // Entries of files still present are taken as they are; entries of vanished files, and
        // damaged entries (no path or no face name), go, so that their files are opened again.
        ZeXMLSubItemIterator entries;
        entries.Start(tree, "Font");
        while (entries.Next())
        {
            ZeXMLElement* element = entries.GetCurrent();
            auto descriptor = std::make_unique<ZeFontDescriptor>();
            ZeStoreContext context;
            context.element = element;
            descriptor->Store(context);
            const int32_t index = descriptor->GetPath().IsEmpty() || descriptor->GetFaceName().IsEmpty()
                                      ? -1
                                      : files.BinarySearch(descriptor->GetPath(), ZeCompareNoCase{});
            if (index < 0)
            {
                entries.RemoveCurrent();
                continue;
            }
            globals.systemFonts.Add(std::move(descriptor));
            files.RemoveAt(index, false, false);
        }

        bool changed = false;
        for (const ZeString& path : files)
        {
            try
            {
                auto descriptor = std::make_unique<ZeFontDescriptor>();
                ++globals.lastScanOpenCount;
                if (!DescribeFontFile(path, *descriptor))
                    continue;
                ZeStoreContext context;
                context.flags = ZeStoreContext::kSaving;
                context.element = tree.AddSubItem("Font");
                descriptor->Store(context);
                changed = true;
                globals.systemFonts.Add(std::move(descriptor));
            }
            catch (const ZeException&)
            {
                // An unreadable file or a face without a family name: the next file.
            }
        }

        if (changed)
            SaveCacheTree(tree, cachePath, "Save font cache");

        globals.systemFonts.Sort([](const std::unique_ptr<ZeFontDescriptor>& a,
                                    const std::unique_ptr<ZeFontDescriptor>& b) { return a->Compare(*b); });
    }
    catch (const ZeException&)
    {
    }
    catch (...)
    {
        ZeLogSystemException("ZeFont::ReScanSystemFonts");
    }
}

void ZeFont::GetSystemFontDescriptor(const ZeString& name, bool bold, bool italic, bool fallback,
                                     ZeFontDescriptor& descriptor)
{
    ze::detail::FontGlobals& globals = ze::detail::GetFontGlobals();
    const ZeString key = ZeFontDescriptor::MakeCacheKey(name, bold, italic);
    const ZeHashedString keyName(key);
    ZeXMLElement cache(kNameCacheRoot);
    ZeString cachePath;
    if (globals.nameCacheEnabled)
    {
        cachePath = ZeModuleUserDataFile(ZeString(kNameCacheFile));
        LoadCacheTree(cache, cachePath, kNameCacheRoot, "GetSystemFontDescriptor load cache");
        if (const ZeXMLAttribute* entry = cache.FindAttribute(keyName))
        {
            // An entry whose file has gone since is stale: the lookup below answers afresh and
            // replaces it.
            const ZeString path = entry->GetValue().ToString();
            if (!path.IsEmpty() && ZeFile::FileExists(path, false))
            {
                descriptor.SetFaceName(name);
                descriptor.SetBold(bold);
                descriptor.SetItalic(italic);
                descriptor.SetPath(path);
                return;
            }
        }
    }

    EnsureSystemFontsScanned();
    const ZeArray<std::unique_ptr<ZeFontDescriptor>>& list = globals.systemFonts;
    int32_t index = list.BinarySearch(name, ByFaceName{});
    if (index < 0)
        throw ZeException("", ZeFormatter("Font {0} was not found in the system.").AddString(name),
                          ZeErrorCode::General);
    while (index > 0 && list[index - 1]->GetFaceName().EqualsNoCase(name))
        --index;
    const int32_t first = index;
    int32_t chosen = -1;
    for (; index < list.Count() && list[index]->GetFaceName().EqualsNoCase(name); ++index)
    {
        if (list[index]->IsBold() == bold && list[index]->IsItalic() == italic)
        {
            chosen = index;
            break;
        }
    }
    if (chosen < 0)
    {
        if (!fallback)
            throw ZeException("",
                              ZeFormatter("Font {0} was not found in the system with correct styles.").AddString(name),
                              ZeErrorCode::General);
        chosen = first;
    }
    descriptor.CopyFrom(*list[chosen]);

    if (globals.nameCacheEnabled)
    {
        cache.SetAttribute(keyName, ZeVariant(descriptor.GetPath()));
        SaveCacheTree(cache, cachePath, "GetSystemFontDescriptor save cache");
    }
}

void ZeFont::GetSystemFontFamilies(ZeArray<ZeFontFamily>& families)
{
    EnsureSystemFontsScanned();
    const ZeArray<std::unique_ptr<ZeFontDescriptor>>& list = ze::detail::GetFontGlobals().systemFonts;
    ZeFontFamily* current = nullptr;
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        const ZeFontDescriptor& entry = *list[i];
        if (current == nullptr || !entry.GetFaceName().EqualsNoCase(list[i - 1]->GetFaceName()))
        {
            ZeFontFamily family;
            family.faceName = entry.GetFaceName();
            family.path = &entry.GetPath();
            current = &families.Add(std::move(family));
        }
        current->hasBold = current->hasBold || entry.IsBold();
        current->hasItalic = current->hasItalic || entry.IsItalic();
    }
}

bool ZeFont::IsFontFolder(const ZeString& filePath)
{
    const ZeString folder = ZeFile::GetDirectory(filePath);
    // The system's font folders are the folders fontconfig scans.
    for (const std::string& systemFolder : ZeSystemFonts::ListFontFolders())
        if (folder.EqualsNoCase(ZeString::FromUTF8(systemFolder)))
            return true;
    if (folder.EqualsNoCase(ZeModule::GetDataPath_Global("Fonts")))
        return true;
    return folder.EqualsNoCase(ZeModule::GetDataPath_User("Fonts", false));
}
