// The system's font files and font folders through fontconfig.
#include "platform/ZeSystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>
#include <set>

namespace
{
// fontconfig's current configuration, loaded once for the process.
FcConfig* CurrentConfig()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = FcInit() == FcTrue; });
    return ready ? FcConfigGetCurrent() : nullptr;
}

struct PatternDeleter
{
    void operator()(FcPattern* p) const noexcept { FcPatternDestroy(p); }
};
struct ObjectSetDeleter
{
    void operator()(FcObjectSet* s) const noexcept { FcObjectSetDestroy(s); }
};
struct FontSetDeleter
{
    void operator()(FcFontSet* s) const noexcept { FcFontSetDestroy(s); }
};
struct StrListDeleter
{
    void operator()(FcStrList* l) const noexcept { FcStrListDone(l); }
};

std::string StringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return {};
    return reinterpret_cast<const char*>(value);
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::vector<ZeInstalledFontFile> ZeSystemFonts::ListInstalledFontFiles()
{
    std::vector<ZeInstalledFontFile> result;
    FcConfig* config = CurrentConfig();
    if (config == nullptr)
        return result;
    std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(
        FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, static_cast<char*>(nullptr)));
    if (!pattern || !objects)
        return result;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config, pattern.get(), objects.get()));
    if (!fonts)
        return result;

    // A collection or a variable font appears once per face or instance; keep one entry per file,
    // preferring the entry of face 0.
    std::set<std::string> seen;
    std::vector<std::pair<int, FcPattern*>> entries;
    for (int i = 0; i < fonts->nfont; ++i)
    {
        int index = 0;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        entries.emplace_back(index, fonts->fonts[i]);
    }
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const auto& [index, font] : entries)
        {
            if ((pass == 0) != (index == 0))
                continue;
            std::string path = StringOf(font, FC_FILE);
            if (path.empty() || path[0] != '/' || !seen.insert(path).second)
                continue;
            result.push_back({std::move(path), StringOf(font, FC_FAMILY), StringOf(font, FC_STYLE)});
        }
    }
    return result;
}

std::vector<std::string> ZeSystemFonts::ListFontFolders()
{
    std::vector<std::string> result;
    FcConfig* config = CurrentConfig();
    if (config == nullptr)
        return result;
    std::unique_ptr<FcStrList, StrListDeleter> folders(FcConfigGetFontDirs(config));
    if (!folders)
        return result;
    while (FcChar8* folder = FcStrListNext(folders.get()))
        result.push_back(WithoutTrailingSlash(reinterpret_cast<const char*>(folder)));
    return result;
}
