// Product files: content folders, the preset keyword filter, writing, checking and installing.
#include "plugin/products/ZeProductFiles.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/module/ZeModule.h"
#include "core/module/ZeModuleRegistry.h"
#include "core/settings/ZeGlobalSettings.h"
#include "core/text/format/ZeFormatter.h"
#include "io/ZeFileDigests.h"
#include "io/ZeFileStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/resources/ZeResourceLibrary_Internal.h"
#include "io/xml/ZeXMLElement.h"
#include "presets/ZePresetManager.h"

#include <atomic>
#include <limits>
#include <memory>
#include <string>

namespace
{
/// The dialog an installation shows itself while its progress record has none: the record's
/// dialog until the installation ends, whichever way, then closed.
class OwnInstallDialog
{
public:
    // Builds product files from chosen presets, devices and samples, and checks and installs such
    // files and drum packs. CollectProductContents gathers the lists that WriteProductFile packs,
    // adding a readable list beside the product and a checksum at the end. Installation runs in a
    // fixed order: checksum, identifier and paths, then presets, devices and samples, and last the
    // installation record. Whatever can be refused is tested before the first product data is
    // written. The sample root and the drum data folder come from stored settings, which the path
    // helpers read and update.
    OwnInstallDialog(ZeProductInstallAsker* asker, ZeInstallProgress& progress, const ZeString& text)
        : m_progress(progress)
    {
        // Without an asker, or with a display already attached to the record, no dialog is made;
        // m_dialog then stays empty and the destructor leaves the record alone.
        if (asker == nullptr || progress.m_dialog || progress.m_status || progress.m_progress)
            return;
        m_dialog = asker->MakeInstallDisplay(text);
        m_progress.m_dialog = m_dialog.get();
    }
    // The record's pointer is cleared here, before the member that owns the dialog is destroyed,
    // so it never points to a closed dialog.
    ~OwnInstallDialog()
    {
        if (m_dialog)
            m_progress.m_dialog = nullptr;
    }
    OwnInstallDialog(const OwnInstallDialog&) = delete;
    OwnInstallDialog& operator=(const OwnInstallDialog&) = delete;

private:
    // Not owned: the progress record must outlive this object, whose destructor writes to it.
    ZeInstallProgress& m_progress;
    std::unique_ptr<ZeInstallDisplay> m_dialog;
};

ZeString Text(const char* utf8)
{
    return ZeString::FromUTF8(utf8);
}

bool NamedNoCase(const ZeXMLElement& element, const char* name)
{
    return element.GetName().EqualsNoCase(Text(name));
}

ZeString NameOf(const ZeXMLElement& element)
{
    return element.GetAttributeString(ZeHashedString("name"), ZeString());
}

// No separator is put before a first part: "" and "Bass" give "Bass", "Keys" and "Soft" give
// "Keys/Soft".
ZeString JoinPath(const ZeString& prefix, const ZeString& name)
{
    if (prefix.IsEmpty())
        return name;
    ZeString joined = prefix;
    joined.AppendChar(u'/');
    joined.Append(name);
    return joined;
}

bool HoldsAny(const ZeString& path, const ZeArray<ZeString>& keywords)
{
    for (int32_t i = 0; i < keywords.Count(); ++i)
        if (keywords[i].IsEmpty() || path.FindNoCase(keywords[i]) >= 0) // the empty text occurs everywhere
            return true;
    return false;
}

// An empty include list lets everything in, and exclusion wins over inclusion. With include "bass"
// and exclude "old", "Bass/Sub" passes while "Bass/Old 1" does not; case is ignored.
bool Passes(const ZeString& path, const ZeArray<ZeString>& include, const ZeArray<ZeString>& exclude)
{
    return (include.Count() == 0 || HoldsAny(path, include)) && !HoldsAny(path, exclude);
}

/// The preset entries of a tree in pre-order: the names of a preset's folders and its own, joined.
void ListPresets(const ZeXMLElement& element, const ZeString& prefix, ZeArray<ZeString>& list)
{
    for (ZeXMLElement* item = element.GetFirstSubItem(); item; item = item->GetNext())
    {
        const ZeString name = NameOf(*item);
        // An element without a name adds nothing to the path, so its presets are listed under the
        // folder above it.
        const ZeString path = name.IsEmpty() ? prefix : JoinPath(prefix, name);
        if (NamedNoCase(*item, "preset"))
            list.Add(path);
        ListPresets(*item, path, list);
    }
}

/// Keeps only the chosen folder (at its full path) of a preset tree.
void PrunePresetFolder(ZeXMLElement& presets, const ZeString& folder)
{
    // Walks down one path part at a time and removes the siblings at each level. The folders above
    // the chosen one stay, so its presets keep their full paths. The tree is changed in place,
    // even when a later part turns out to be missing, so callers pass a copy.
    ZeArray<ZeString> parts;
    folder.SplitByChar(u'/', parts);
    ZeXMLElement* current = &presets;
    for (int32_t i = 0; i < parts.Count(); ++i)
    {
        // Empty parts are skipped: "/Keys//Soft/" selects the same folder as "Keys/Soft".
        if (parts[i].IsEmpty())
            continue;
        ZeXMLElement* match = nullptr;
        for (ZeXMLElement* item = current->GetFirstSubItem(); item;)
        {
            // Fetched first, because the item may be removed before the loop moves on.
            ZeXMLElement* next = item->GetNext();
            if (item->GetName() == Text("Directory") && NameOf(*item).EqualsNoCase(parts[i]))
                match = item;
            else
                current->RemoveSubItem(item);
            item = next;
        }
        if (!match)
            throw ZeException("", Text("Preset path doesn't exist."));
        current = match;
    }
}

void WriteUTF8File(const ZeString& path, const std::string& bytes)
{
    ZeFileStream file(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
    file.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    file.Close();
}

void AddEntries(ZeXMLElement& root, const char* kind, const ZeArray<ZeString>& list, const ZeString& folder)
{
    // The element is added even for an empty list, so a written product carries both "Devices" and
    // "Samples".
    ZeXMLElement* element = root.AddSubItem(Text(kind));
    for (int32_t i = 0; i < list.Count(); ++i)
        ZeLargeResourceLibrary::AddRelativePathItem(list[i], *element, folder);
}

/// The text of a side file's line (without its end), or empty past the end.
ZeString SideFileLine(const std::string& text, int32_t index)
{
    // Skips index line ends, then cuts out the next line. For "abc", a line end and "123", index 1
    // gives "123" and index 2 gives the empty text.
    size_t start = 0;
    for (int32_t i = 0; i < index; ++i)
    {
        start = text.find('\n', start);
        if (start == std::string::npos)
            return ZeString();
        ++start;
    }
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Drops a carriage return and trailing spaces, which would otherwise make an equal digest
    // compare as different.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return ZeString::FromUTF8(line);
}

std::string ReadSmallFile(const ZeString& path)
{
    // Limits the file to 1 << 20 = 1048576 bytes before its size is used to allocate the buffer.
    ZeFileStream::CheckUserFile(path, 1 << 20);
    ZeFileStream file(path, ZeFileStream::kRead);
    const int64_t size = file.GetSize();
    std::string bytes(static_cast<size_t>(size), '\0');
    // An empty file skips the read and gives an empty text; a read that comes up short is an
    // error, not a shorter result.
    if (size > 0 && file.Read(bytes.data(), size) != size)
        throw ZeException("", Text("Could not read the required data from stream."), ZeErrorCode::InvalidContent);
    return bytes;
}

/// Compares a file with its side file's first two lines (MD5, size); prefix names the kind in the
/// messages ("Product file", "ZeKestrin pack"). With a progress record, the check is its stage
/// (stage, over the expected size), advanced by every full piece the digest reads.
void VerifyAgainstSideFile(const ZeString& path, const ZeString& sideFile, const char* prefix,
                           ZeInstallProgress* progress = nullptr, const ZeString& stage = ZeString())
{
    const std::string side = ReadSmallFile(sideFile);
    const ZeString expectedDigest = SideFileLine(side, 0);
    const int64_t expectedSize = SideFileLine(side, 1).ToInt64();
    if (progress != nullptr)
        progress->SetStage(stage, expectedSize - 1, 0, true);
    // The size is compared first because it costs no reading: a truncated file is refused before a
    // digest has to run over it.
    const int64_t size = ZeFile::GetFileSize(path);
    if (size != expectedSize)
    {
        // The prefix becomes part of the format text, giving for instance "Product file is
        // corrupt, size should be 100 but is 90." It must therefore hold no braces of its own.
        ZeString message = Text(prefix);
        message.Append(Text(" is corrupt, size should be {0} but is {1}."));
        throw ZeException("", ZeFormatter(message).AddInteger(expectedSize).AddInteger(size),
                          ZeErrorCode::InvalidContent);
    }
    const ZeString digest = progress == nullptr
                                ? ComputeFileMD5(path)
                                : ComputeFileMD5(path, [progress](int64_t piece) { progress->Advance(piece); });
    // Case is ignored, since hexadecimal digits may be written either way.
    if (!digest.EqualsNoCase(expectedDigest))
    {
        ZeString message = Text(prefix);
        message.Append(Text(" is corrupt, MD5 does not match, should be {0} but is {1}."));
        throw ZeException("", ZeFormatter(message).AddString(expectedDigest).AddString(digest),
                          ZeErrorCode::InvalidContent);
    }
}

// The ending is added to the full name, extension included: "Pads.bin" gives "Pads.bin.md5".
ZeString SideFilePath(const ZeString& path)
{
    ZeString side = path;
    side.Append(Text(".md5"));
    return side;
}

/// Refuses a product identifier that is no plain folder name, before anything is written: it names
/// folders and files of the per-user data folder, so a separator, "..", or a control character
/// would lead out of it or make names no one can type.
void CheckProductIdentifier(const ZeString& identifier)
{
    // Two dots are refused wherever they stand, so "a..b" fails as well as "..". The loop then
    // stops at the first bad character; a plain space, code 0x20, is allowed.
    bool bad = identifier.IsEmpty() || identifier.Find(Text("..")) >= 0;
    for (int32_t i = 0; i < identifier.Length() && !bad; ++i)
    {
        const char16_t c = identifier[i];
        bad = c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F;
    }
    if (bad)
        throw ZeException("",
                          ZeFormatter("Invalid file contents. The product identifier \"{0}\" leaves its folder.")
                              .AddString(identifier),
                          ZeErrorCode::InvalidContent);
}

/// Refuses folder/relative when a part of it that exists already (a link) resolves outside folder:
/// a write must stay where its path says, even through links made in the user's data folder.
void CheckStaysInside(const ZeString& folder, const ZeString& relative)
{
    // Complements the checks on the text of a path: that text can look harmless while a link on
    // the disk leads elsewhere. It throws, so callers run it before they write.
    if (!ze::detail::ConfinedFolder(folder, ze::detail::ConfinedFolder::Missing::Leave).Contains(relative))
        ze::detail::ThrowInvalidContent(ZeFormatter("The name \"{0}\" does not stay inside the folder \"{1}\".")
                                            .AddString(relative)
                                            .AddString(folder)
                                            .GetText());
}

/// The devices folder's name inside the per-user data folder.
ZeString DevicesFolderName(const ZeString& identifier)
{
    // Two identifiers have folder names of their own, one of them nested, so the result can be a
    // relative path of two parts. Other identifiers get "Devices" appended: "Foo" gives
    // "FooDevices".
    if (identifier.EqualsNoCase(Text("ZeQuillon")))
        return Text("ZeQuillonInstruments");
    if (identifier.EqualsNoCase(Text("ZeVarkul")))
        return Text("KorvantaProduction ZeVarkul/ActivePresets");
    ZeString name = identifier;
    name.Append(Text("Devices"));
    return name;
}

/// Where the installation record of the product file at path goes, checked to stay inside the
/// folder that holds "InstalledProducts".
ZeString InstallationRecordPath(const ZeString& path)
{
    // Keeps the product's extension, so "Pads.bin" is recorded as "Pads.bin.xml". Installing a
    // file of the same name again replaces its record.
    ZeString name = ZeFile::GetFileName(path);
    name.Append(Text(".xml"));
    const ZeString folder = GetInstalledProductsPath();
    // The check starts one level up and includes the records folder in the relative part, so a
    // link in place of that folder is noticed too.
    CheckStaysInside(ZeFile::GetDirectory(folder), ZeFile::CombinePath(ZeFile::GetFileName(folder), name));
    return ZeFile::CombinePath(folder, name);
}
} // namespace

// ---- Sample root and content folders -------------------------------------------------------------

void EnsureSampleRoot(ZeProductInstallAsker* asker)
{
    // A root that is already set is taken as it is, without asking. Otherwise the function returns
    // with a chosen folder or throws, so callers can rely on a root that is not empty.
    ZeGlobalSettings& settings = ZeGetGlobalSettings();
    if (!settings.sampleRoot.IsEmpty())
        return;
    // Without an asker nobody can choose, which ends in the same exception as an empty choice.
    const ZeString chosen = asker != nullptr ? asker->ChooseSampleRoot() : ZeString();
    if (chosen.IsEmpty())
        throw ZeException("", Text("Sample root folder needs to be specified first."));
    // Set before the save, so the choice holds for this run even if it cannot be stored.
    settings.sampleRoot = chosen;
    try
    {
        ZeSaveGlobalSettings();
    }
    catch (const ZeException& error)
    {
        // The folder is chosen and in use; only its lasting copy failed, which the user is told.
        if (asker == nullptr || !asker->ReportSampleRootSaveFailure(error))
            throw;
    }
}

ZeString GetSpecialFolderFile(const ZeString& name)
{
    return ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserTemp), name);
}

// Looks in the user's data first, then in the shared data, and creates a folder last and just on
// request. The order matters: an existing user folder hides the shared one, so the user's own
// changes are not overwritten.
ZeString GetDevicesFolder(const ZeString& identifier, bool create)
{
    const ZeString name = DevicesFolderName(identifier);
    const ZeString user = ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserData), name);
    if (ZeFile::DirectoryExists(user, false))
        return user;
    const ZeString shared = ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::CommonData), name);
    if (ZeFile::DirectoryExists(shared, false))
    {
        // The shared folder is copied once; later calls find the user's copy. This happens even
        // when create is false, which governs just the making of a new, empty folder.
        ZeFile::Copy(shared, user);
        return user;
    }
    // The empty text tells the caller that neither place has the folder.
    if (!create)
        return ZeString();
    ZeFile::CreatePath(user);
    return user;
}

// Existence alone is not enough: both subfolders must be there, so an unrelated folder is not
// taken for drum data.
bool IsDrumDataFolder(const ZeString& path)
{
    return !path.IsEmpty() && ZeFile::DirectoryExists(path, false) &&
           ZeFile::DirectoryExists(ZeFile::CombinePath(path, Text("RhythmGeneratorSettings")), false) &&
           ZeFile::DirectoryExists(ZeFile::CombinePath(path, Text("Samples")), false);
}

ZeString GetDrumDataPath()
{
    try
    {
        // A missing file, an unreadable one and one without "Path" all throw here and end in the
        // default below.
        ZeXMLElement root;
        root.LoadFromFile(ZeModuleUserDataFile(Text("ZeKestrinConfig.xml")));
        return ZeFile::GetFullPath(root.GetRequiredAttribute(ZeHashedString("Path")).ToString());
    }
    catch (const ZeException&)
    {
        // The default sits at the top of the user's own space, as the samples folder does: the folder
        // above the programs folder is the root here, which is not the user's to write in (and whose
        // uniform form, the empty text, would make the default a relative name).
        return ZeFile::CombinePath(ZeFile::GetSpecialPath(ZeSpecialPath::UserProfile), Text("ZeKestrin"));
    }
}

void SetDrumDataPath(const ZeString& path)
{
    const ZeString file = ZeModuleUserDataFile(Text("ZeKestrinConfig.xml"));
    ZeXMLElement root;
    // The existing file is loaded first so that its other content is kept when the path changes.
    try
    {
        root.LoadFromFile(file);
    }
    catch (const ZeException&)
    {
        // A failed load may leave part of a tree behind; the new file starts from an empty element
        // instead.
        root.Clear();
    }
    root.SetName(Text("ZeKestrinConfig"));
    root.SetAttribute(ZeHashedString("Path"), ZeFile::GetFullPath(path));
    root.SaveXMLToFile(file, false);
}

// ---- The keyword filter --------------------------------------------------------------------------

ZeArray<ZeString> SplitProductKeywords(const ZeString& text)
{
    ZeArray<ZeString> list;
    // An empty text must give an empty list, not a list of one empty keyword. HoldsAny treats an
    // empty keyword as found everywhere, so as an exclusion it would drop every preset.
    if (!text.IsEmpty())
        text.SplitByChar(u';', list);
    return list;
}

void FilterPresetTree(const ZeArray<ZeString>& include, const ZeArray<ZeString>& exclude, const ZeString& path,
                      ZeXMLElement& element)
{
    // Presets go in a first pass and folders in a second, so that a folder is judged by what is
    // left in it. The next item is fetched before a removal, which would cut the walk short.
    for (ZeXMLElement* item = element.GetFirstSubItem(); item;)
    {
        ZeXMLElement* next = item->GetNext();
        if (item->GetName() == Text("preset") && !Passes(JoinPath(path, NameOf(*item)), include, exclude))
            element.RemoveSubItem(item);
        item = next;
    }
    for (ZeXMLElement* item = element.GetFirstSubItem(); item;)
    {
        ZeXMLElement* next = item->GetNext();
        if (item->GetName() == Text("Directory"))
        {
            // The recursion comes before the emptiness test, so removal works upwards: if the sole
            // preset in "Keys/Soft" fails the filter, "Soft" goes first and then "Keys", now empty
            // too.
            FilterPresetTree(include, exclude, JoinPath(path, NameOf(*item)), *item);
            if (item->GetSubItemCount() == 0)
                element.RemoveSubItem(item);
        }
        item = next;
    }
}

// ---- Creating products ---------------------------------------------------------------------------

ZeProductContents::ZeProductContents()
    : root(new ZeXMLElement(ZeString::FromUTF8("Product")))
{
}

ZeProductContents::~ZeProductContents()
{
    // The contents own this tree; pointers to its elements end with it.
    delete root;
}

void CollectProductFiles(const ZeString& root, const ZeString& folder, const ZeString& include, const ZeString& exclude,
                         ZeArray<ZeString>& list)
{
    // Serves devices and samples alike. The keywords go to the file search as lists, where an
    // empty text means no keywords.
    const ZeArray<ZeString> includeList = SplitProductKeywords(include);
    const ZeArray<ZeString> excludeList = SplitProductKeywords(exclude);
    ZeFile::SearchFiles(includeList, excludeList, root, folder, list, true, nullptr);
}

void CollectProductContents(const ZeString& identifier, const ZeXMLElement* presetTree, const ZeString& devicesFolder,
                            const ZeString& sampleRoot, const ZeProductChoices& choices, ZeProductContents& contents)
{
    // InstallProductFile reads this attribute to choose the target folders and the preset file.
    contents.root->SetAttribute(ZeHashedString("PluginID"), identifier);
    contents.devicesFolder = devicesFolder;
    contents.sampleRoot = sampleRoot;
    if (choices.presets.enabled && presetTree)
    {
        ZeXMLElement* presets = contents.root->AddSubItem(Text("Presets"));
        // Works on a copy, so the pruning and filtering below leave the caller's tree untouched.
        presets->Assign(*presetTree);
        // Set after the copy, because the installation finds this section by exactly this name.
        presets->SetName(Text("Presets"));
        if (!choices.presets.folder.IsEmpty())
            PrunePresetFolder(*presets, choices.presets.folder);
        // Runs after the pruning but still sees paths from the top of the tree, so a keyword can
        // also match the name of a folder above the chosen one.
        if (!choices.presets.keywordsInclude.IsEmpty() || !choices.presets.keywordsExclude.IsEmpty())
            FilterPresetTree(SplitProductKeywords(choices.presets.keywordsInclude),
                             SplitProductKeywords(choices.presets.keywordsExclude), ZeString(), *presets);
        // Listed last, so the names match what is left in the tree and will be written.
        ListPresets(*presets, ZeString(), contents.presets);
    }
    if (choices.devices.enabled && !devicesFolder.IsEmpty())
        CollectProductFiles(devicesFolder, choices.devices.folder, choices.devices.keywordsInclude,
                            choices.devices.keywordsExclude, contents.devices);
    if (choices.samples.enabled && !sampleRoot.IsEmpty())
        CollectProductFiles(sampleRoot, choices.samples.folder, choices.samples.keywordsInclude,
                            choices.samples.keywordsExclude, contents.samples);
    // Counts presets and files, not elements: a preset tree with nothing but folders in it does
    // not make a product.
    if (contents.presets.Count() == 0 && contents.devices.Count() == 0 && contents.samples.Count() == 0)
        throw ZeException("", Text("No data to include have been found."));
}

ZeString BuildProductContentsText(const ZeProductContents& contents)
{
    ZeString text;
    // Writes a heading, the entries and a blank line for one kind; a kind without entries leaves
    // no trace in the text.
    const auto section = [&text](const char* title, const ZeArray<ZeString>& list)
    {
        if (list.Count() == 0)
            return;
        text.Append(Text("INCLUDING "));
        text.Append(Text(title));
        text.Append(Text("\r\n\r\n"));
        for (int32_t i = 0; i < list.Count(); ++i)
        {
            text.Append(list[i]);
            text.Append(Text("\r\n"));
        }
        text.Append(Text("\r\n"));
    };
    section("PRESETS", contents.presets);
    section("DEVICES", contents.devices);
    section("SAMPLES", contents.samples);
    return text;
}

void WriteProductFile(const ZeString& path, ZeProductContents& contents, ZeInstallProgress* progress)
{
    // Tested again here, since the contents may have been filled in other ways than by
    // CollectProductContents.
    if (contents.presets.Count() == 0 && contents.devices.Count() == 0 && contents.samples.Count() == 0)
        throw ZeException("", Text("No data have been includes."));
    // The readable list goes beside the product: "Pads.bin" gets "Pads.bin.txt".
    ZeString listPath = path;
    listPath.Append(Text(".txt"));
    WriteUTF8File(listPath, BuildProductContentsText(contents).ToUTF8());

    ZeXMLElement& root = *contents.root;
    // Entries from an earlier write of the same contents are dropped first, or a second call would
    // list each file twice. The presets were put into the tree when they were collected and stay.
    root.RemoveSubItems(Text("Devices"));
    root.RemoveSubItems(Text("Samples"));
    AddEntries(root, "Devices", contents.devices, contents.devicesFolder);
    AddEntries(root, "Samples", contents.samples, contents.sampleRoot);
    {
        // The inner block ends the stream's life before the checksum below reads the file.
        ZeFileStream output(path, ZeFileStream::kWrite | ZeFileStream::kCreate);
        // Every entry carries its absolute "srcpath": no base folder.
        ZeLargeResourceLibrary::Write(ZeString(), root, output,
                                      ZeLargeResourceLibrary::kCompressedEntries |
                                          ZeLargeResourceLibrary::kCompressedIndex |
                                          ZeLargeResourceLibrary::kScrambled);
        output.Close();
    }
    if (progress)
        progress->SetText(Text("Creating security MD5 hash for the product..."), true);
    // Comes last, because the checksum has to cover the finished file.
    CreateMD5File(path);
}

// ---- Checking and installing ---------------------------------------------------------------------

ZeProductCheck CheckProductFile(const ZeString& path)
{
    // There are three outcomes: no side file gives NoChecksum, a match gives Verified, and a
    // mismatch leaves through the exception of the comparison.
    const ZeString side = SideFilePath(path);
    if (!ZeFile::FileExists(side, false))
        return ZeProductCheck::NoChecksum;
    VerifyAgainstSideFile(path, side, "Product file");
    return ZeProductCheck::Verified;
}

ZeString InstallProductFile(ZeProductInstallAsker* asker, ZePresetManager* presetManager, const ZeString& path,
                            ZeInstallProgress& progress, const ZeString& displayName)
{
    // Done first because the sample paths are checked against this root further down; it is
    // required even for a product without samples.
    EnsureSampleRoot(asker);
    // Checking reads the whole file: a pipe or a device is refused before that.
    ZeFileStream::CheckUserFile(path, std::numeric_limits<int64_t>::max());
    // A product without a checksum needs the user's consent, and without an asker it is refused. A
    // wrong checksum never gets this far, since the check throws.
    if (CheckProductFile(path) == ZeProductCheck::NoChecksum)
    {
        if (asker == nullptr || !asker->ConfirmUncheckedProduct(path))
            throw ZeException("", Text("Installation has been cancelled."));
    }
    ZeLargeResourceLibrary library;
    library.OpenFile(path);
    // A reference into the library: the section pointers below stay usable as long as the library
    // object lives.
    ZeXMLElement& tree = library.GetIndex();
    const ZeString identifier = tree.GetAttributeString(ZeHashedString("PluginID"), Text("ZeQuillon"));
    // Must come before the identifier becomes part of a folder or file name.
    CheckProductIdentifier(identifier);
    ZeXMLElement* devices = nullptr;
    ZeXMLElement* samples = nullptr;
    ZeXMLElement* presets = nullptr;
    // Created after the questions above, and closed by its destructor on a normal return as well
    // as on an exception.
    const OwnInstallDialog dialog(asker, progress, Text("Installing presets"));
    // Sections are recognised by their exact names and others are ignored. If a name occurs twice,
    // the later one is used.
    for (ZeXMLElement* item = tree.GetFirstSubItem(); item; item = item->GetNext())
    {
        if (item->GetName() == Text("Devices"))
            devices = item;
        else if (item->GetName() == Text("Samples"))
            samples = item;
        else if (item->GetName() == Text("Presets"))
            presets = item;
    }

    // Every folder and file the product names is checked before its first byte is written: by the
    // text of its path, then by where the disk resolves it (a link may not carry a write outside).
    const ZeString sampleRoot = ZeGetGlobalSettings().sampleRoot;
    const ZeString userData = ZeFile::GetSpecialPath(ZeSpecialPath::UserData);
    if (devices)
    {
        // Looks at the item paths by themselves first; the devices folder is then checked against
        // the user's data, and finally the items against that folder.
        ZeLargeResourceLibrary::CheckItemPaths(*devices);
        CheckStaysInside(userData, DevicesFolderName(identifier));
        ZeLargeResourceLibrary::CheckItemPaths(*devices, ZeFile::CombinePath(userData, DevicesFolderName(identifier)));
    }
    if (samples)
        ZeLargeResourceLibrary::CheckItemPaths(*samples, sampleRoot);
    ZeString presetsPath;
    // The merge takes place in memory. If loading or merging throws, the preset file on the disk
    // is still unchanged.
    ZeXMLElement mergedPresets;
    if (presets)
    {
        ZeString fileName = identifier;
        fileName.Append(Text("presets"));
        // The plug-in's own preset file when its manager is given, so that the presets reach the
        // file it reads.
        presetsPath = presetManager ? presetManager->GetPresetFilePath(false) : ZeModuleUserDataFile(fileName);
        CheckStaysInside(ZeFile::GetDirectory(presetsPath), ZeFile::GetFileName(presetsPath));
        mergedPresets.LoadFromFile(presetsPath);
        ZePresetManager::MergePresets(mergedPresets, *presets, -1, 0, false, false);
    }
    // Worked out now although it is used last, because its check can throw and must do so before
    // something is written.
    const ZeString recordPath = InstallationRecordPath(path);

    // The first step that can touch the disk for the product, as it may create or copy the folder;
    // the checks above have to be complete by then.
    const ZeString devicesFolder = devices ? GetDevicesFolder(identifier, true) : ZeString();
    if (presets)
    {
        mergedPresets.SaveToFile(presetsPath, true);
        // The manager still holds the presets from before the merge; without the reload it would
        // not show the new ones.
        if (presetManager)
            presetManager->ReloadXML();
    }
    ZeXMLElement record(Text("Installation"));
    record.SetAttribute(ZeHashedString("type"), identifier);
    record.SetAttribute(ZeHashedString("name"), displayName);
    if (devices)
    {
        progress.SetText(Text("Installing devices"), true);
        library.Install(devicesFolder, &progress, devices, record.FindOrAddSubItem(Text("ZeQuillon")), true);
    }
    if (samples)
    {
        progress.SetText(Text("Installing samples"), true);
        library.Install(sampleRoot, &progress, samples, record.FindOrAddSubItem(Text("Samples")), false);
    }
    // Written after both installs, so one that fails with an exception leaves no new record
    // claiming success.
    record.SaveXMLToFile(recordPath, false);
    return identifier;
}

void InstallDrumPack(ZeProductInstallAsker* asker, ZeInstallProgress& progress, const ZeString& path,
                     const ZeString& displayName)
{
    (void)asker;
    ZeFileStream::CheckUserFile(path, std::numeric_limits<int64_t>::max());
    // The comparison runs just when a side file lies beside the pack. It is given the progress
    // record, as reading a large pack takes time.
    const ZeString side = SideFilePath(path);
    if (ZeFile::FileExists(side, false))
    {
        VerifyAgainstSideFile(path, side, "ZeKestrin pack", &progress,
                              ZeFormatter("Testing pack {0}").AddString(ZeFile::GetFileName(path)).GetText());
    }
    progress.SetStage(ZeFormatter("Installing pack {0}").AddString(ZeFile::GetFileName(path)).GetText(), 1, 0, true);
    const ZeString target = GetDrumDataPath();
    ZeLargeResourceLibrary library;
    library.OpenFile(path);
    // The whole index is checked against the target before the install below, which is given no
    // single section and so works on the pack as a whole.
    ZeLargeResourceLibrary::CheckItemPaths(library.GetIndex(), target);
    // Determined before the install for the same reason as with products: a bad record name must
    // stop the work before files are written.
    const ZeString recordPath = InstallationRecordPath(path);
    ZeXMLElement record(Text("Installation"));
    record.SetAttribute(ZeHashedString("type"), Text("ZeKestrin"));
    record.SetAttribute(ZeHashedString("name"), displayName);
    library.Install(target, &progress, nullptr, record.FindOrAddSubItem(Text("ZeKestrin")), false);
    // Saved last, so the record appears after the install has returned without an exception.
    record.SaveXMLToFile(recordPath, false);
}
