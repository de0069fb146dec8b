/*
 * Loads favourite folders from an XML file and offers them as a menu around one current path. Open
 * fills two parallel lists from the tree's Dir elements, GetMenuItems turns them into entries
 * whose values are list indices, and Choose either hands a favourite back or edits the tree and
 * saves it. Open has to run before each menu, since the other two work on what it last read.
 */
#include "plugin/parameters/kinds/ZeFavouriteDirectories.h"

#include "core/ZeException.h"
#include "core/ZeVariant.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/text/ZeHashedString.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/xml/ZeXMLElement.h"

namespace
{
constexpr char kRootName[] = "FavoriteDirectories";
constexpr char kDirName[] = "Dir";

void AddDir(ZeXMLElement& root, const ZeString& path, bool global)
{
    ZeXMLElement* dir = root.AddSubItem(ZeString(kDirName));
    dir->SetAttribute(ZeHashedString(ZeString("Path")), ZeVariant(path));
    dir->SetAttribute(ZeHashedString(ZeString("Global")), ZeVariant(global));
}
} // namespace

ZeFavouriteDirectories::ZeFavouriteDirectories(const ZeString& filePath)
    : m_filePath(filePath.IsEmpty() ? ZeModuleUserDataFile(ZeString("FavoriteDirectories.xml")) : filePath)
    , m_tree(std::make_unique<ZeXMLElement>(ZeString(kRootName)))
{
    // Only the default location gets a fallback. When both paths are equal apart from case,
    // m_oldFilePath stays empty and Open reads m_filePath alone.
    if (filePath.IsEmpty())
    {
        const ZeString oldPath = ZeModule::GetRootDataPath_File_User(ZeString("FavoriteDirectories.xml"), false);
        if (!oldPath.EqualsNoCase(m_filePath))
            m_oldFilePath = oldPath;
    }
}

// Defined here because the header only forward-declares ZeXMLElement, and unique_ptr needs the
// complete type to delete it.
ZeFavouriteDirectories::~ZeFavouriteDirectories() = default;

ZeString ZeFavouriteDirectories::Open(const ZeString& currentPath, bool currentCustomPath)
{
    m_currentPath = currentPath;
    m_currentCustomPath = currentCustomPath;
    m_paths.clear();
    m_globals.clear();
    m_current = -1;
    m_tree = std::make_unique<ZeXMLElement>(ZeString(kRootName));
    ZeString damage;
    // The old file is read only while the new one is absent. Save writes to m_filePath, so the
    // first create or delete ends the fallback.
    const ZeString& readPath =
        ZeFile::FileExists(m_filePath, false) || m_oldFilePath.IsEmpty() ? m_filePath : m_oldFilePath;
    if (ZeFile::FileExists(readPath, false))
    {
        try
        {
            m_tree->LoadFromFile(readPath);
        }
        catch (const ZeException& e)
        {
            // A damaged file counts as no favourites; it is rewritten only by the user's next create.
            m_tree = std::make_unique<ZeXMLElement>(ZeString(kRootName));
            if (!m_damageReported)
                damage = e.GetMessage();
            m_damageReported = true;
        }
    }
    ZeArray<ZeXMLElement*> dirs;
    m_tree->GetSubItems(ZeString(kDirName), dirs);
    for (int32_t k = 0; k < dirs.Count(); ++k)
    {
        ZeXMLElement& dir = *dirs[k];
        // GetAttribute takes no name and relies on the HasAttribute call just before it, so keep
        // the two together. An element without Path supplies its own value as the path.
        const ZeString path = dir.HasAttribute(ZeHashedString(ZeString("Path"))) ? dir.GetAttribute().ToString()
                                                                                 : dir.GetValue().ToString();
        // The index is kept in a signed byte: favourites from 128 on cannot be the current one.
        if (path.EqualsNoCase(currentPath))
            m_current = k < 128 ? static_cast<int8_t>(k) : int8_t{-1};
        m_paths.push_back(path);
        const bool hasGlobal = dir.HasAttribute(ZeHashedString(ZeString("Global")));
        // Only the low byte is kept: 1 stays 1, but 256 becomes 0 and reads as not global.
        m_globals.push_back(hasGlobal ? static_cast<uint8_t>(dir.GetAttribute().ToInt() & 0xFF) : uint8_t{0});
    }
    return damage;
}

std::vector<ZeFavouriteMenuItem> ZeFavouriteDirectories::GetMenuItems() const
{
    std::vector<ZeFavouriteMenuItem> items;
    for (int32_t k = 0; k < GetCount(); ++k)
        items.push_back({k, m_paths[k].IsEmpty() ? ZeString("default") : m_paths[k]});
    items.push_back(
        {kToggleValue, m_current >= 0 ? ZeString("Delete this favorite") : ZeString("Create new favorite")});
    return items;
}

// Does not update the lists or m_current after a create or delete; the next Open reads them back
// from the file.
bool ZeFavouriteDirectories::Choose(int32_t value, ZeString& path, bool& customPath)
{
    if (value >= 0 && value < GetCount())
    {
        customPath = m_globals[value] != 0;
        path = m_paths[value];
        return true;
    }
    if (value != kToggleValue)
        return false;
    if (m_current < 0)
    {
        AddDir(*m_tree, m_currentPath, m_currentCustomPath);
    }
    else
    {
        // Deleting rebuilds all Dir elements from the lists: with paths A, B, C and m_current 1, A
        // and C are added back in that order.
        m_tree->RemoveSubItems(ZeString(kDirName));
        for (int32_t k = 0; k < GetCount(); ++k)
            if (k != m_current)
                AddDir(*m_tree, m_paths[k], m_globals[k] != 0);
    }
    Save();
    return true;
}

void ZeFavouriteDirectories::Save()
{
    // The text is made before the file is touched; the file stream writes a temporary file and
    // renames it over the old one only when it is complete.
    ZeMemoryStream memory;
    m_tree->SaveXML(memory, false, false);
    // The target folder may not exist yet, for instance when the favourites came from the old
    // location.
    ZeFile::CreatePath(ZeFile::GetDirectory(m_filePath));
    ZeFileStream file(m_filePath, ZeFileStream::kWrite | ZeFileStream::kCreate);
    if (memory.GetSize() > 0)
        file.Write(memory.GetData(), memory.GetSize());
    file.Close();
}
