// ZeXMLStyle: the definition (loading, adopting, saving, the styles folder, listing, number ranges), the preparation.
#include "style/ZeXMLStyle.h"

#include "core/ZeException.h"
#include "core/containers/ZeArray.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFileFinder.h"
#include "core/module/ZeModule.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "platform/ZeProcess.h"
#include "style/ZeXMLStyle_Internal.h"

#include <algorithm>
#include <cmath>

namespace
{
// Supplies a style with its definition and finds style files on disk. A definition arrives from a
// stream, from a caller's library, from a library borrowed from elsewhere, or from the built-in
// resource, and each road passes through DropDefinition, because m_definition may hold a pointer
// the style must not delete. The folder functions start from GetStyleFolders, whose order is the
// order of precedence. PrepareElements comes last: it makes sure a definition is present and then
// fills the style's tables from the index root, in an order the later steps depend on.
const ZeString kStylesFolderName("ZeVellumars");

// Accepts the files with the extension given (any case).
class ExtensionFilter final : public ZeFileFilter
{
public:
    // Takes the extension without its dot, as Accept compares only the part behind the dot.
    explicit ExtensionFilter(const char* extension)
        : m_extension(ZeString::FromUTF8(extension))
    {
    }
    bool Accept(const ZeString& name) override
    {
        // The length test keeps an empty name from starting the search at index -1. The last dot
        // counts: in "Dark.v2.ZeStyle" it is at 7, and the seven characters from 8 on, "ZeStyle",
        // match "zestyle".
        const int32_t dot = name.Length() > 0 ? name.ReverseFindChar(u'.', name.Length() - 1) : -1;
        return dot >= 0 && name.Mid(dot + 1, name.Length() - dot - 1).EqualsNoCase(m_extension);
    }

private:
    ZeString m_extension;
};
} // namespace

ZeXMLStyle::ZeXMLStyle()
{
    // The table stays opaque white until LoadColors fills it.
    for (ZeColor& color : m_colors)
        color = ZeColor::FromRGBA(255, 255, 255, 255);
    for (int32_t i = 0; i < kMainColorCount; ++i)
        m_mainColors[i] = m_configuredMainColors[i] = ZeColor::FromRGBA(127, 127, 127, 255);
}

ZeXMLStyle::~ZeXMLStyle()
{
    // Must happen here: the unique_ptr's own destructor would delete a borrowed library too.
    DropDefinition();
}

void ZeXMLStyle::DropDefinition() noexcept
{
    // release() gives the pointer up without deleting, so the reset below finds nothing to delete.
    // The flag is cleared afterwards, so that the next library counts as owned unless
    // BorrowDefinition says otherwise.
    if (m_definitionBorrowed)
        (void)m_definition.release();
    m_definition.reset();
    m_definitionBorrowed = false;
}

void ZeXMLStyle::BorrowDefinition(ZeResourceLibrary& library) noexcept
{
    // An owned library is deleted here, so the one passed in must not be this style's own. The
    // borrowed flag has to be set after this call, which clears it.
    DropDefinition();
    m_definition.reset(&library);
    m_definitionBorrowed = true;
    m_definitionFixed = true;
}

// ---------------------------------------------------------------------------------------------
// Definition

void ZeXMLStyle::LoadDefinition(ZeStream& stream)
{
    // The new library is read completely before it replaces the old one: a damaged stream leaves
    // the style with the definition it had.
    auto library = std::make_unique<ZeResourceLibrary>();
    library->LoadFromStream(stream);
    // Needed although the next line replaces the pointer anyway: the move assignment alone would
    // delete a borrowed library.
    DropDefinition();
    m_definition = std::move(library);
}

// Takes ownership. A null library leaves the style without a definition: GetDefinition then
// throws, and PrepareElements loads the built-in one. Unlike LoadDefinition, this marks the
// definition as fixed.
void ZeXMLStyle::SetDefinition(std::unique_ptr<ZeResourceLibrary> library)
{
    DropDefinition();
    m_definition = std::move(library);
    m_definitionFixed = true;
}

void ZeXMLStyle::SaveDefinition(ZeStream& stream)
{
    GetDefinition().SaveToStream(stream);
}

void ZeXMLStyle::SaveDefinitionToFile(const ZeString& path)
{
    // Fetched before the file is opened, so that a missing definition throws without the disk
    // being touched.
    ZeResourceLibrary& definition = GetDefinition();
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    try
    {
        definition.SaveToStream(file);
        // Closed inside the try block, so that an error while closing abandons the file as an
        // error while writing does.
        file.Close();
    }
    catch (...)
    {
        file.Abandon();
        throw;
    }
}

ZeResourceLibrary& ZeXMLStyle::GetDefinition()
{
    if (!m_definition)
        throw ZeException("", "Style resources have not been loaded.", ZeErrorCode::General);
    return *m_definition;
}

// Walks the folders in order and returns the first that holds a "zestyle" or "zerf" file, else the
// first that exists, else an empty string. With A missing, B present but empty and C holding a
// style, the result is C; without C's style it is B.
ZeString ze::detail::FirstFolderWithStyles(const ZeArray<ZeString>& folders)
{
    ZeString firstExisting;
    for (const ZeString& folder : folders)
    {
        if (folder.IsEmpty() || !ZeFile::Exists(folder, false))
            continue;
        if (firstExisting.IsEmpty())
            firstExisting = folder;
        // A folder that cannot be listed is passed over as a holder of styles, but it may still be
        // returned as the first existing one.
        try
        {
            ZeArray<ZeString> files;
            ExtensionFilter styles("zestyle");
            ZeFile::GetFileList(false, true, ZeString(), folder, false, files, &styles, nullptr);
            // The second extension is tried before moving on, so an earlier folder with only
            // "zerf" files wins over a later one with "zestyle" files.
            if (files.Count() == 0)
            {
                ExtensionFilter resources("zerf");
                ZeFile::GetFileList(false, true, ZeString(), folder, false, files, &resources, nullptr);
            }
            if (files.Count() > 0)
                return folder;
        }
        catch (const ZeException&)
        {
        }
    }
    return firstExisting;
}

void ZeXMLStyle::GetStyleFolders(ZeArray<ZeString>& folders)
{
    if (!GetStylesFolderOverride().IsEmpty())
    {
        folders.Add(GetStylesFolderOverride());
        return;
    }
    // A data folder that cannot be created (read-only file system, no permission) is passed over.
    try
    {
        folders.Add(ZeModule::GetDataPath_Global(kStylesFolderName));
    }
    catch (const ZeException&)
    {
    }
    // Has its own try block, so that a failure for the machine-wide folder does not cost the
    // user's folder.
    try
    {
        folders.Add(ZeModule::GetDataPath_User(kStylesFolderName, false));
    }
    catch (const ZeException&)
    {
    }
    // Without a module, or with one whose executable path is empty, the path of the running
    // process decides.
    const ZeString programFolder = GetModule() && !GetModule()->GetExecutablePath().IsEmpty()
                                       ? ZeFile::GetDirectory(GetModule()->GetExecutablePath())
                                       : ZeFile::GetDirectory(ZeString::FromUTF8(ZeProcess::ExecutablePath()));
    // The build and the installation put the styles into their folder beside the program.
    folders.Add(ZeFile::CombinePath(programFolder, kStylesFolderName));
    // Added without any condition, so the list is never empty; GetStylesFolder relies on that when
    // it takes the last element.
    folders.Add(programFolder);
}

ZeString ZeXMLStyle::GetStylesFolder()
{
    // The override is returned as it stands, whether or not it exists or holds a style.
    if (!GetStylesFolderOverride().IsEmpty())
        return GetStylesFolderOverride();
    // The data folders are made when missing, so an empty one would always win and hide the
    // styles installed beside the program: the first candidate that holds a style is taken, and
    // only when none does the first that exists.
    ZeArray<ZeString> candidates;
    GetStyleFolders(candidates);
    const ZeString chosen = ze::detail::FirstFolderWithStyles(candidates);
    // An empty result means that no candidate exists; the last one, the program's folder, is then
    // the answer.
    return chosen.IsEmpty() ? candidates[candidates.Count() - 1] : chosen;
}

ZeString ZeXMLStyle::FindStyleFile(const ZeString& name)
{
    ZeArray<ZeString> folders;
    GetStyleFolders(folders);
    return ze::detail::FindStyleFileIn(folders, name);
}

// Adds to whatever names already holds and compares with those entries too, then sorts the whole
// list. Folders that are missing or cannot be listed contribute nothing.
void ze::detail::ListStylesIn(const ZeArray<ZeString>& folders, ZeArray<ZeString>& names)
{
    for (const ZeString& folder : folders)
    {
        if (folder.IsEmpty() || !ZeFile::Exists(folder, false))
            continue;
        ZeArray<ZeString> files;
        try
        {
            ExtensionFilter styles("zestyle");
            ZeFile::GetFileList(false, true, ZeString(), folder, false, files, &styles, nullptr);
        }
        catch (const ZeException&)
        {
            continue;
        }
        for (const ZeString& path : files)
        {
            const ZeString name = ZeFile::GetFileNameWithoutExtension(path);
            bool known = false;
            // Compared without regard to case: after "Dark" from one folder, "dark" from a later
            // one is left out, and the earlier spelling stays.
            for (const ZeString& listed : names)
                known = known || listed.EqualsNoCase(name);
            if (!known)
                names.Add(name);
        }
    }
    names.Sort([](const ZeString& a, const ZeString& b) { return a.CompareNoCase(0, b, 0, 2147483647); });
}

ZeString ze::detail::FindStyleFileIn(const ZeArray<ZeString>& folders, const ZeString& name)
{
    // An empty name would otherwise look for a file called just ".zestyle".
    if (name.IsEmpty())
        return ZeString();
    ZeString file(name);
    file.Append(ZeString(".zestyle"));
    for (const ZeString& folder : folders)
    {
        if (folder.IsEmpty())
            continue;
        const ZeString path = ZeFile::CombinePath(folder, file);
        // The first hit ends the search, so the order of the folders decides between files of the
        // same name.
        if (ZeFile::FileExists(path, false))
            return path;
    }
    return ZeString();
}

void ZeXMLStyle::ListFilesSorted(const ZeString& folder, const char* extension, ZeArray<ZeString>& files)
{
    // Errors from listing the folder reach the caller here, unlike in ListStylesIn, which skips
    // such a folder.
    ExtensionFilter filter(extension);
    ZeFile::GetFileList(false, true, ZeString(), folder, false, files, &filter, nullptr);
    files.Sort([](const ZeString& a, const ZeString& b) { return a.CompareNoCase(0, b, 0, 2147483647); });
}

void ZeXMLStyle::ListStyles(ZeArray<ZeString>& names)
{
    // Every candidate folder's styles: a style the user put into the data folder never hides the
    // ones installed beside the program.
    ZeArray<ZeString> folders;
    GetStyleFolders(folders);
    ze::detail::ListStylesIn(folders, names);
}

void ZeXMLStyle::LoadBuiltInDefinition()
{
    try
    {
        // A missing entry and an unreadable one both end in the handler below, as long as the
        // error is a ZeException. What LoadSettings throws there is not caught again.
        ZeResourceEntry& entry = ZeResourceLibrary::BuiltIn().GetResource(ZeString("zestyle"));
        LoadDefinition(entry.GetStream());
    }
    catch (const ZeException&)
    {
        ZeXMLElement empty;
        LoadSettings(empty);
    }
}

// ---------------------------------------------------------------------------------------------
// The ranges of a definition's numbers

int32_t ze::detail::StyleLengthAttribute(ZeXMLElement& element)
{
    // Read as ToInt reads it (rounded, NaN the lowest), but held before the conversion to 32 bits,
    // so that a number beyond them gives the nearer end instead of a wrapped value.
    const ZeVariant& value = element.GetAttribute();
    // Reads the element's current attribute, so the caller must have selected it with HasAttribute
    // first. With the usual rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives
    // 4.
    if (value.GetType() == ZeVariantType::Float || value.GetType() == ZeVariantType::Double)
    {
        const double rounded = std::nearbyint(value.ToDouble());
        // Tested separately because clamp lets NaN through and converting NaN to an integer is
        // undefined.
        return std::isnan(rounded)
                   ? -kMaxStyleLength
                   : static_cast<int32_t>(std::clamp<double>(rounded, -kMaxStyleLength, kMaxStyleLength));
    }
    // Goes through 64 bits: 5000000000 is held at the upper limit, where a cut to 32 bits would
    // give 705032704.
    return static_cast<int32_t>(std::clamp<int64_t>(value.ToInt64(), -kMaxStyleLength, kMaxStyleLength));
}

double ze::detail::StyleFactorAttribute(ZeXMLElement& element, double fallback)
{
    const double value = element.GetAttribute().ToDouble();
    // Infinities are held at the limits; only NaN takes the fallback, since clamp would return it
    // unchanged.
    return std::isnan(value) ? fallback : std::clamp(value, -kMaxStyleFactor, kMaxStyleFactor);
}

// ---------------------------------------------------------------------------------------------
// Preparation

void ZeXMLStyle::PrepareElements(ZeModule* module)
{
    // Set first, because GetStyleFolders takes the program's folder from the module.
    SetModule(module);
    // A definition already present is kept, so preparing again reads the same one.
    if (!m_definition)
        LoadBuiltInDefinition();
    ZeXMLElement& root = GetDefinition().GetIndex();
    // Has to precede LoadColors, which may derive the text colours from main colour 2.
    LoadMainColors(root);
    m_defaultLayoutBorders[0][0] = m_defaultLayoutBorders[0][1] = 0;
    m_defaultLayoutBorders[1][0] = m_defaultLayoutBorders[1][1] = 0;
    m_defaultLayoutBorders[2][0] = m_defaultLayoutBorders[2][1] = 0;
    // Also has to precede LoadColors, which chooses between derived and fixed text colours by one
    // of these values.
    LoadStyleValues(root);
    ChooseStandardIcons();
    LoadMessageBitmaps(root);
    LoadFonts(root);
    LoadColors(root);
    LoadTextShadowAlphas(root);
}
