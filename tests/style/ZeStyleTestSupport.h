// Helpers of the style tests: a private data folder with fonts in use, and style definitions built from text.
#pragma once

#include "core/files/ZeFile_Internal.h"
#include "core/text/ZeString.h"
#include "graphics/ZeBitmap.h"
#include "graphics/fonts/ZeFont.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeTestSupport.h"

#include <fstream>
#include <map>
#include <memory>
#include <string>

/// HOME and the data folders point into a fresh temporary folder, and FreeType is in use. Declare
/// it before any style, so that the styles' fonts go before the library.
class StyleWorld
{
public:
    StyleWorld()
        : m_home("HOME", m_temp.Path().c_str())
        , m_xdg("XDG_DATA_HOME", nullptr)
    {
        ze::detail::ResetSpecialPathCache();
        ZeFont::InitializeLibrary();
    }
    ~StyleWorld()
    {
        ZeFont::ReleaseLibrary();
        ze::detail::ResetSpecialPathCache();
    }
    StyleWorld(const StyleWorld&) = delete;
    StyleWorld& operator=(const StyleWorld&) = delete;

    const std::string& Home() const noexcept { return m_temp.Path(); }

private:
    ZeTestTempFolder m_temp;
    ZeTestEnvironment m_home;
    ZeTestEnvironment m_xdg;
};

inline void WriteStyleTestFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadStyleTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The fonts element every test definition needs.
inline const char* kTestFonts = "<fonts><normal height=\"13\"><face name=\"DejaVu Sans\"/></normal>"
                                "<bold height=\"13\"/><italic height=\"13\"/><small height=\"10\"/>"
                                "<large1 height=\"16\"/><large2 height=\"20\"/><large3 height=\"20\"/></fonts>";

/// A style library built from the root element's text (the fonts element is added unless the
/// text says "nofonts") and files named by "resource" items, relative to folder.
inline std::string BuildStyleBytes(const std::string& folder, const std::string& rootAttributes,
                                   const std::string& children, const std::map<std::string, std::string>& files = {},
                                   bool withFonts = true)
{
    std::string resources = "<resources>";
    for (const auto& [name, bytes] : files)
    {
        WriteStyleTestFile(folder + "/" + name + ".bin", bytes);
        resources += "<resource id=\"" + name + "\" filename=\"" + name + ".bin\"/>";
    }
    resources += "</resources>";
    // Every style needs its check icons; definitions that do not name them get icons without pictures.
    const std::string icons =
        children.find("<controlcheckbox") == std::string::npos
            ? "<controlcheckbox iconon=\"checkon\" iconoff=\"checkoff\" icongrayed=\"checkgrayed\"/>"
            : "";
    const std::string text =
        "<style " + rootAttributes + ">" + (withFonts ? kTestFonts : "") + children + icons + resources + "</style>";
    ZeMemoryStream source;
    source.Write(text.data(), static_cast<int64_t>(text.size()));
    source.Seek(0, ZeSeekOrigin::Begin);
    ZeXMLElement definition;
    definition.LoadXML(source);
    ZeMemoryStream target;
    ZeResourceLibrary::BuildFromDefinition(ZeString::FromUTF8(folder), definition, target);
    return std::string(reinterpret_cast<const char*>(target.GetData()), static_cast<size_t>(target.GetSize()));
}

/// A memory stream over a copy of the bytes, at position 0.
inline void FillStream(ZeMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.Seek(0, ZeSeekOrigin::Begin);
}

/// An uncompressed 32-bit TGA of the size, every pixel the colour.
inline std::string MakeTGA(int32_t width, int32_t height, ZeColor color)
{
    ZeBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.Fill(color);
    ZeMemoryStream stream;
    bitmap.SaveTGA(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

/// A style of class T loaded from a definition built from the root attributes, elements and files, and
/// prepared.
template <class T>
std::unique_ptr<T> MakePreparedStyle(const std::string& folder, const std::string& attributes,
                                     const std::string& children, const std::map<std::string, std::string>& files = {})
{
    auto style = std::make_unique<T>();
    ZeMemoryStream stream;
    FillStream(stream, BuildStyleBytes(folder, attributes, children, files));
    style->LoadDefinition(stream);
    style->PrepareElements(nullptr);
    return style;
}
