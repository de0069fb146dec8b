// ZeSystemFonts: where the system keeps its font files, as fontconfig tells.
#pragma once

#include <string>
#include <vector>

/// One font file the system offers, with the family and style names fontconfig gives its first face.
struct ZeInstalledFontFile
{
    std::string path;   ///< absolute UTF-8 path
    std::string family; ///< the first family name fontconfig lists
    std::string style;  ///< the first style name fontconfig lists
};

/// The system's font files and font folders, from fontconfig's current configuration. Paths are UTF-8 and absolute. Any
/// thread (fontconfig is set up once under its own lock). Nothing here throws except std::bad_alloc; a system that
/// cannot answer gives empty lists.
class ZeSystemFonts
{
public:
    ZeSystemFonts() = delete;

    /// Every font file fontconfig knows, once per file (the entry of its first face), in
    /// fontconfig's order.
    static std::vector<ZeInstalledFontFile> ListInstalledFontFiles();

    /// The folders fontconfig scans for fonts, without trailing '/'.
    static std::vector<std::string> ListFontFolders();
};
