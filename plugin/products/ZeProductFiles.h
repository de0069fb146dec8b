// Product files: the sample root and content folders, the framework's temporary folder, the preset
// keyword filter, writing, checking and installing product files and drum packs.
#pragma once

#include "core/containers/ZeArray.h"
#include "core/text/ZeString.h"

#include <cstdint>
#include <memory>

class ZeException;
class ZePresetManager;
class ZeInstallDisplay;
class ZeXMLElement;
struct ZeInstallProgress;

// ---- What an installation asks of the user ---------------------------------------------------------

/// What the installations and the sample root ask of the user, through the editor that started them
/// (the plug-in editor's windows over its own window). A caller without one passes null: nothing is
/// asked, no dialog is shown, a product without a checksum is refused and a failure to save the
/// settings passes to the caller. GUI thread.
class ZeProductInstallAsker
{
public:
    virtual ~ZeProductInstallAsker() = default;

    /// The sample root the user chooses, or the empty text when none was chosen.
    virtual ZeString ChooseSampleRoot() = 0;
    /// Shows a failure to save the global settings after a sample root was chosen; false lets the
    /// failure pass on.
    virtual bool ReportSampleRootSaveFailure(const ZeException& error) = 0;
    /// Asked before a product without an MD5 side file is installed; true lets the installation go on.
    virtual bool ConfirmUncheckedProduct(const ZeString& path) = 0;
    /// The processing dialog (first line: text) that an installation shows while its progress record
    /// has no display; the caller owns it and closes it by deleting it. Null: none.
    virtual std::unique_ptr<ZeInstallDisplay> MakeInstallDisplay(const ZeString& text) = 0;
};

// ---- Sample root and content folders -------------------------------------------------------------

/// Returns at once when the global "SampleRoot" is set; otherwise lets the asker choose, stores and
/// saves the chosen folder. A failure of that save is reported through the asker and the chosen
/// folder stays in use. Throws "Sample root folder needs to be specified first." when no folder was
/// chosen (the setting stays empty). GUI thread.
void EnsureSampleRoot(ZeProductInstallAsker* asker);

/// The devices folder of the plug-in with that identifier in the per-user data folder:
/// "ZeQuillonInstruments" for "ZeQuillon", "KorvantaProduction ZeVarkul/ActivePresets" for
/// "ZeVarkul" (case ignored), else the identifier followed by "Devices". Copied whole from the
/// machine-wide data folder the first time when only that one has it; created when create is set;
/// else the empty text when it exists nowhere. File-system failures throw as ZeFile's.
ZeString GetDevicesFolder(const ZeString& identifier, bool create);
/// The file of that name in the framework's temporary folder ("!temp" of the per-user data folder,
/// created on demand), where the diagnostic and test-feature files go.
ZeString GetSpecialFolderFile(const ZeString& name);
/// True for an existing folder holding both "RhythmGeneratorSettings" and "Samples".
bool IsDrumDataFolder(const ZeString& path);
/// The drum instrument's data folder from "ZeKestrinConfig.xml" (its root's "Path"); any failure to
/// read it gives the default, "ZeKestrin" beside the program-root folder.
ZeString GetDrumDataPath();
/// Stores the drum instrument's data folder (made absolute) in "ZeKestrinConfig.xml" as UTF-8 XML
/// text, replacing the file once the new one is complete. Write failures throw.
void SetDrumDataPath(const ZeString& path);

// ---- The keyword filter of a preset tree ---------------------------------------------------------

/// Splits a keyword text at ';' (an empty part stays an empty keyword); the empty text gives none.
ZeArray<ZeString> SplitProductKeywords(const ZeString& text);
/// Removes from element every "preset" whose path (path, '/', its "name") holds none of include
/// (when include is not empty) or any of exclude, ASCII case ignored, then filters every "Directory"
/// the same way with its own path and removes those left without sub-items.
void FilterPresetTree(const ZeArray<ZeString>& include, const ZeArray<ZeString>& exclude, const ZeString& path,
                      ZeXMLElement& element);

// ---- Creating products ---------------------------------------------------------------------------

/// What the "Create a product" dialog asks: one group per kind of content. A folder text holds
/// folder names separated by '/'; a keywords text keywords separated by ';'.
struct ZeProductChoices
{
    struct Group
    {
        bool enabled = false;
        ZeString folder;
        ZeString keywordsInclude;
        ZeString keywordsExclude;
    };
    Group presets;
    Group devices{true, {}, {}, {}};
    Group samples{true, {}, {}, {}};
};

/// The content of a product being made: its content tree (root "Product") and the lists shown to
/// the user. Device and sample entries are relative to devicesFolder and sampleRoot.
struct ZeProductContents
{
    ZeProductContents();
    ~ZeProductContents();
    ZeProductContents(const ZeProductContents&) = delete;
    ZeProductContents& operator=(const ZeProductContents&) = delete;

    ZeXMLElement* root;
    ZeString devicesFolder;
    ZeString sampleRoot;
    ZeArray<ZeString> presets;
    ZeArray<ZeString> devices;
    ZeArray<ZeString> samples;
};

/// Fills contents from the plug-in's global preset tree (null: no presets), its devices folder and
/// the sample root by the choices. Throws "Preset path doesn't exist." for a preset folder part with
/// no directory and "No data to include have been found." when all three lists stay empty.
void CollectProductContents(const ZeString& identifier, const ZeXMLElement* presetTree, const ZeString& devicesFolder,
                            const ZeString& sampleRoot, const ZeProductChoices& choices, ZeProductContents& contents);
/// Appends to list the files below root/folder (files before sub-folders' contents) by their paths
/// relative to root, keeping those that hold one of include (when not empty) and none of exclude.
void CollectProductFiles(const ZeString& root, const ZeString& folder, const ZeString& include, const ZeString& exclude,
                         ZeArray<ZeString>& list);
/// Writes the contents list path + ".txt", the product file (resource package, flags 19) and its MD5
/// side file path + ".md5", each replacing an old file only once complete. Throws "No data have been
/// includes." when all three lists are empty, and the file and package failures. The progress
/// record, when given, shows "Creating security MD5 hash for the product..." while the side file is made.
void WriteProductFile(const ZeString& path, ZeProductContents& contents, ZeInstallProgress* progress = nullptr);
/// The contents list text: a section per non-empty list, lines ended by CR LF.
ZeString BuildProductContentsText(const ZeProductContents& contents);

// ---- Checking and installing ---------------------------------------------------------------------

/// How a product file stands against its MD5 side file.
enum class ZeProductCheck
{
    Verified,
    NoChecksum,
};

/// Checks path against path + ".md5" before anything is installed. Throws "Product file is corrupt,
/// size should be {0} but is {1}." or "Product file is corrupt, MD5 does not match, should be {0} but
/// is {1}." (code 256) on a mismatch, and the side file's read failures.
ZeProductCheck CheckProductFile(const ZeString& path);

/// Installs one product file: refuses a pipe or device at once, checks its side file (without one,
/// asks the asker; a "no" raises "Installation has been cancelled."), opens it, and before anything is written
/// refuses an identifier that is no plain folder name ("Invalid file contents. The product
/// identifier \"{0}\" leaves its folder.", code 256), and checks every device and sample path
/// against its folder, and every folder and file it will write (devices folder, preset file, record)
/// against links that lead out of their folder ("Invalid file contents. The name \"{0}\" does not
/// stay inside the folder \"{1}\"."). It shows the asker's "Installing presets" dialog while the progress
/// record has no display (its texts follow the stages), merges its presets into the preset manager's file (and reloads
/// it), or without one into the "<identifier>presets" file of the per-user data folder, extracts devices and samples,
/// and writes the record "<file name>.xml" in "InstalledProducts". Returns the identifier of the product. Throws
/// ZeException on failure.
ZeString InstallProductFile(ZeProductInstallAsker* asker, ZePresetManager* presetManager, const ZeString& path,
                            ZeInstallProgress& progress, const ZeString& displayName);
/// Checks a drum pack against its side file (when there is one) and installs the whole package
/// into GetDrumDataPath with its record. Throws "ZeKestrin pack is corrupt, ..." before anything
/// is written.
void InstallDrumPack(ZeProductInstallAsker* asker, ZeInstallProgress& progress, const ZeString& path,
                     const ZeString& displayName);
