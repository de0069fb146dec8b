// ZeFavouriteDirectories: the user's favourite folders of path parameters ("FavoriteDirectories.xml"
// in the per-user data folder), the menu they make and its create and delete actions.
#pragma once

#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZeXMLElement;

/// One entry of the favourites menu: the value the menu reports and its text.
struct ZeFavouriteMenuItem
{
    int32_t value = 0;
    ZeString text;
};

/// The favourites of a path panel. Every Open re-reads the file; a create or delete rewrites it
/// from the tree read at that opening (children other than "Dir" are kept). The file is written as
/// XML text through a temporary file that replaces the old one only when complete, so a failed
/// save loses nothing. A damaged file reads as no favourites; its error is handed out once (for the
/// error box) and the file is left alone until the user creates a favourite. GUI thread.
class ZeFavouriteDirectories
{
public:
    /// The value of the last menu item ("Create new favorite" or "Delete this favorite").
    static constexpr int32_t kToggleValue = 10000;

    /// Uses the file at filePath; empty means "FavoriteDirectories.xml" in the per-user data folder.
    explicit ZeFavouriteDirectories(const ZeString& filePath = ZeString());
    ~ZeFavouriteDirectories();
    ZeFavouriteDirectories(const ZeFavouriteDirectories&) = delete;
    ZeFavouriteDirectories& operator=(const ZeFavouriteDirectories&) = delete;

    /// Reads the file for a menu around the parameter's current path. Returns the message of a
    /// damaged file the first time this object meets it; empty otherwise (also for a missing file).
    ZeString Open(const ZeString& currentPath, bool currentCustomPath);
    /// The favourites (an empty path reads "default"), then the create or delete item.
    std::vector<ZeFavouriteMenuItem> GetMenuItems() const;
    /// Acts on a chosen value: a favourite sets path and customPath (nothing is written); the last
    /// item creates or deletes the current favourite and saves. True when path or the file changed.
    /// Throws ZeException when the file cannot be written (the tree keeps the change).
    bool Choose(int32_t value, ZeString& path, bool& customPath);

    int32_t GetCount() const noexcept { return static_cast<int32_t>(m_paths.size()); }
    /// The favourite equal to the current path (the last such), -1 when none (or past 127).
    int32_t GetCurrent() const noexcept { return m_current; }
    const ZeString& GetFilePath() const noexcept { return m_filePath; }

private:
    void Save();

    ZeString m_filePath;
    // Where earlier versions kept the file (the data root shared by every product): read while
    // the application's own file does not exist yet, so existing favourites carry over.
    ZeString m_oldFilePath;
    ZeString m_currentPath;
    bool m_currentCustomPath = false;
    std::vector<ZeString> m_paths;
    std::vector<uint8_t> m_globals;
    int8_t m_current = -1;
    std::unique_ptr<ZeXMLElement> m_tree;
    bool m_damageReported = false;
};
