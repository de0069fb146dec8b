// Helpers shared by the font tests: the installed test fonts and a scope with its own data folders.
#pragma once

#include "core/files/ZeFile_Internal.h"
#include "core/text/ZeString.h"
#include "graphics/fonts/ZeFont.h"
#include "io/ZeMemoryStream.h"
#include "platform/ZeSystemFonts.h"
#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>

namespace ze::test
{

/// The file fontconfig lists for a family and style ("DejaVu Sans", "Book"); empty when missing.
inline ZeString InstalledFontPath(const char* family, const char* style)
{
    for (const ZeInstalledFontFile& file : ZeSystemFonts::ListInstalledFontFiles())
        if (file.family == family && file.style == style)
            return ZeString::FromUTF8(file.path);
    return ZeString();
}

/// DejaVu Sans (Book), which the set-up installs.
inline ZeString DejaVuSansPath()
{
    return InstalledFontPath("DejaVu Sans", "Book");
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Gives font a private face of DejaVu Sans at the height, read from the installed file; false when
/// the file is missing.
inline bool LoadDejaVuSans(ZeFont& font, double height)
{
    const ZeString path = DejaVuSansPath();
    if (path.IsEmpty())
        return false;
    const std::string bytes = ReadWholeFile(path.ToUTF8());
    ZeMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
    font.LoadFaceFromStream(stream, false, false, height, 0);
    return true;
}

/// A test's font world: HOME points at a fresh temporary folder (so the per-user data folder and
/// both font caches live there) and the FreeType library is in use. Declare it before any font,
/// so that the fonts go first and the library's release then finds only its own faces.
class FontWorld
{
public:
    FontWorld()
        : m_home("HOME", m_temp.Path().c_str())
        , m_xdg("XDG_DATA_HOME", nullptr)
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
    }
    ~FontWorld()
    {
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    FontWorld(const FontWorld&) = delete;
    FontWorld& operator=(const FontWorld&) = delete;

    const std::string& Home() const noexcept { return m_temp.Path(); }
    /// The per-user data root, where the font caches go when no application module is registered.
    std::string DataRoot() const { return m_temp.Path() + "/.local/share/KorvantaProduction"; }
    std::string ScanCachePath() const { return DataRoot() + "/SystemFonts11all.cache"; }
    std::string NameCachePath() const { return DataRoot() + "/SystemFonts11.cache"; }

private:
    ZeTestTempFolder m_temp;
    ZeTestEnvironment m_home;
    ZeTestEnvironment m_xdg;
};

} // namespace ze::test
