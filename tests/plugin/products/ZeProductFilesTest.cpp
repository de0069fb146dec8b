// Product files: creating a product from an authored tree, installing it into a fresh user folder,
// the refusals of damaged, unchecked and escaping products, and the preset keyword filter.
#include "plugin/products/ZeProductFiles.h"

#include "core/ZeException.h"
#include "core/files/ZeFile.h"
#include "core/files/ZeFile_Internal.h"
#include "core/settings/ZeGlobalSettings.h"
#include "io/ZeFileDigests.h"
#include "io/ZeFileStream.h"
#include "io/ZeMemoryStream.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "io/xml/ZeXMLElement.h"
#include "tests/support/ZeRefusedFileSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Root of the authored tree that the tests package: the presets file ZeTestpresets and the folders
// Devices and Samples. Installed results are compared with these same files.
const std::string kProductData = std::string(ZE_TEST_DATA_DIR) + "/plugin/products";

ZeString ProductPath(const std::string& path)
{
    return ZeString::FromUTF8(path);
}

// Binary mode keeps the "\r\n" line ends and the package bytes unchanged. A file that cannot be
// opened reads as an empty string.
std::string ProductReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

/// Every regular file below folder by its relative path, with its bytes.
std::map<std::string, std::string> ProductTree(const std::string& folder)
{
    // Keyed by relative path, so trees below different roots compare equal when names and bytes
    // agree. Empty folders leave no entry and therefore go unnoticed in a comparison.
    std::map<std::string, std::string> files;
    // A missing folder counts as an empty tree; the iterator below would throw for it.
    if (!fs::exists(folder))
        return files;
    // The iterator does not descend into linked folders, so files reached only through a folder
    // link are not listed under that link.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ProductReadFile(entry.path().string());
    return files;
}

/// A fresh per-user data folder, a sample root inside it and recorded message boxes.
struct ProductScope
{
    // Declared first because homeVariable and sampleRoot are initialised from its path.
    ZeTestTempFolder home;
    ZeTestEnvironment homeVariable{"HOME", home.Path().c_str()};
    ZeTestEnvironment xdg{"XDG_DATA_HOME", nullptr};
    // Read by the member initialiser, before the constructor body replaces the global value; the
    // destructor restores it from here.
    ZeString savedSampleRoot = ZeGetGlobalSettings().sampleRoot;
    // Only a path: the folder is not created here, so a test can tell from its existence whether
    // an installation has written samples.
    std::string sampleRoot = home.Path() + "/SampleRoot";

    ProductScope()
    {
        // Has to follow the change of HOME made by the members above, or a cached path would still
        // lead to another home.
        ze::detail::ResetSpecialPathCache();
        ZeTestMessageBoxes::Install();
        ZeTestMessageBoxes::Clear();
        ZeGetGlobalSettings().sampleRoot = ProductPath(sampleRoot);
    }
    ~ProductScope()
    {
        ZeGetGlobalSettings().sampleRoot = savedSampleRoot;
        ze::detail::ResetSpecialPathCache();
    }
    std::string UserData() const { return home.Path() + "/.local/share/KorvantaProduction"; }
    std::string Devices() const { return UserData() + "/ZeTestDevices"; }
    /// The user's presets file, present and empty, as the plug-in leaves it.
    void MakeUserPresets() const
    {
        // Installing a product that contains presets merges them into this file and fails when it
        // is missing, so such tests call this first.
        fs::create_directories(UserData());
        std::ofstream(UserData() + "/ZeTestpresets") << "<ZeTestpresets/>";
    }
    /// Everything the scope's user folder holds, apart from the presets file.
    std::map<std::string, std::string> Written() const
    {
        // Walks the whole temporary home and not just the data folder, so a file that lands beside
        // the sample root or next to the product shows up as well.
        std::map<std::string, std::string> files = ProductTree(home.Path());
        // The presets file is left out of this snapshot, so tests that must prove it unchanged
        // compare its bytes separately.
        files.erase(".local/share/KorvantaProduction/ZeTestpresets");
        return files;
    }
};

std::unique_ptr<ZeXMLElement> LoadAuthoredPresets()
{
    auto tree = std::make_unique<ZeXMLElement>();
    tree->LoadFromFile(ProductPath(kProductData + "/ZeTestpresets"));
    return tree;
}

/// Creates the product of the whole authored tree at path (the progress record, when given, hears
/// the writing), for the plug-in of that identifier.
void CreateAuthoredProduct(const std::string& path, ZeInstallProgress* progress = nullptr,
                           const ZeString& identifier = ZeString("ZeTest"))
{
    const auto presets = LoadAuthoredPresets();
    ZeProductChoices choices;
    // Presets have to be switched on by hand. Devices and samples are included without it, as the
    // contents list of the first test shows.
    choices.presets.enabled = true;
    ZeProductContents contents;
    // Collecting only gathers the selection; the package, its ".txt" list and its ".md5" side file
    // are made by the write that follows.
    CollectProductContents(identifier, presets.get(), ProductPath(kProductData + "/Devices"),
                           ProductPath(kProductData + "/Samples"), choices, contents);
    WriteProductFile(ProductPath(path), contents, progress);
}

void ExpectProductFailure(const std::function<void()>& call, const std::string& message, int32_t code)
{
    try
    {
        call();
        // Reached only when the call returned normally. An exception of another type is not caught
        // here and fails the test through GoogleTest.
        ADD_FAILURE() << "expected the failure: " << message;
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(), message);
        // The code is compared as well as the text: in the cases here 256 goes with refused file
        // contents, 0 with a missing choice, a cancellation or nothing to include.
        EXPECT_EQ(e.GetCode(), code);
    }
}

// Walks the tree depth first and joins names with "/", ending each preset with ";". A preset
// "Lead" in the folder "Basslines" gives "Basslines/Lead;". Whatever is not a "preset" counts as a
// folder, and a folder without presets adds nothing.
std::string PresetNames(const ZeXMLElement& element, const std::string& prefix = "")
{
    std::string names;
    for (ZeXMLElement* item = element.GetFirstSubItem(); item; item = item->GetNext())
    {
        const std::string name = item->GetAttributeString(ZeHashedString("name"), ZeString()).ToUTF8();
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        if (item->GetName() == ZeString("preset"))
            names += path + ";";
        else
            names += PresetNames(*item, path);
    }
    return names;
}
} // namespace

TEST(ZeProductFiles, CreatedProductInstallsTheSameTreeAndLeavesARecord)
{
    ProductScope scope;
    scope.MakeUserPresets();
    const std::string product = scope.home.Path() + "/Out/All.zeproduct";
    fs::create_directories(scope.home.Path() + "/Out");
    CreateAuthoredProduct(product);

    // Files of one folder come in the file system's order: the lines are compared as a set.
    std::string list = ProductReadFile(product + ".txt");
    // The presets come from one XML tree, so their order is fixed and this part of the list can be
    // compared literally.
    const std::string head =
        "INCLUDING PRESETS\r\n\r\nFactory/Bass 1\r\nFactory/Lead\r\nBasslines/Lead\r\nLead 2\r\n\r\n"
        "INCLUDING DEVICES\r\n";
    EXPECT_EQ(list.substr(0, head.size()), head);
    std::map<std::string, int> lines;
    // Cuts at each "\r\n" and goes on two characters later, counting equal lines. Two line ends in
    // a row give an empty line; text after the last line end would not be counted.
    for (size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos; at = end + 2)
        ++lines[list.substr(at, end - at)];
    // The six empty lines are two for each of the three sections: one after the heading and one
    // after the last entry.
    EXPECT_EQ(lines, (std::map<std::string, int>{{"", 6},
                                                 {"INCLUDING PRESETS", 1},
                                                 {"INCLUDING DEVICES", 1},
                                                 {"INCLUDING SAMPLES", 1},
                                                 {"Factory/Bass 1", 1},
                                                 {"Factory/Lead", 1},
                                                 {"Basslines/Lead", 1},
                                                 {"Lead 2", 1},
                                                 {"Bass/Deep Bass.zedevice", 1},
                                                 {"Bass/Sub.zedevice", 1},
                                                 {"Leads/Saw Lead.zedevice", 1},
                                                 {"Kits/Acoustic/Kick.wav", 1},
                                                 {"Kits/Acoustic/Snare.wav", 1},
                                                 {"Loops/Groove 120.wav", 1}}));
    const std::string side = ProductReadFile(product + ".md5");
    // The side file begins with the package's MD5 as 32 hexadecimal digits.
    EXPECT_EQ(side.substr(0, 32), ComputeFileMD5(ProductPath(product)).ToUTF8());
    // The package ends with the number 19 as four little-endian bytes, the same value other tests
    // here pass to ZeLargeResourceLibrary::Write. The explicit length 4 is needed because the
    // literal contains zero bytes.
    EXPECT_EQ(ProductReadFile(product).substr(fs::file_size(product) - 4), std::string("\x13\0\0\0", 4));

    ZeInstallProgress progress;
    // The result is the identifier stored in the product, which also selects the devices folder
    // and the presets file. The last argument becomes the "name" in the record.
    EXPECT_EQ(InstallProductFile(nullptr, nullptr, ProductPath(product), progress, ZeString("Everything")).ToUTF8(),
              "ZeTest");

    // Comparing whole trees catches missing files, extra files and changed bytes in one step.
    EXPECT_EQ(ProductTree(scope.Devices()), ProductTree(kProductData + "/Devices"));
    EXPECT_EQ(ProductTree(scope.sampleRoot), ProductTree(kProductData + "/Samples"));
    ZeXMLElement merged;
    merged.LoadFromFile(ProductPath(scope.UserData() + "/ZeTestpresets"));
    // The user's file was empty, so after the merge it holds just the four authored presets with
    // their folders.
    EXPECT_EQ(PresetNames(merged), "Lead 2;Factory/Bass 1;Factory/Lead;Basslines/Lead;");

    ZeXMLElement record;
    record.LoadFromFile(ProductPath(scope.UserData() + "/InstalledProducts/All.zeproduct.xml"));
    EXPECT_EQ(record.GetName().ToUTF8(), "Installation");
    EXPECT_EQ(record.GetAttributeString(ZeHashedString("type"), ZeString()).ToUTF8(), "ZeTest");
    EXPECT_EQ(record.GetAttributeString(ZeHashedString("name"), ZeString()).ToUTF8(), "Everything");
    // Three devices and three samples make 6; the four presets are not counted.
    EXPECT_EQ(record.GetAttributeString(ZeHashedString("count"), ZeString()).ToUTF8(), "6");
    // The record has this child although the product's identifier is ZeTest, so the child's name
    // does not follow the identifier.
    ASSERT_NE(record.FindSubItem(ZeString("ZeQuillon")), nullptr);
    ASSERT_NE(record.FindSubItem(ZeString("Samples")), nullptr);
}

namespace
{
/// A display that writes down the stages it is told (not the extraction's per-file lines) and its end.
class StageDisplay final : public ZeInstallDisplay
{
public:
    explicit StageDisplay(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    // The end of the display's life is itself a log entry, which lets a test check that a dialog
    // was closed. The log must therefore outlive the display.
    ~StageDisplay() override { m_log.push_back("closed"); }
    void SetText(const ZeString& text, bool) override
    {
        const std::string line = text.ToUTF8();
        // rfind with position 0 tests only the start of the line, so a text that merely contains
        // "Extracting " further on would still be logged.
        if (!line.empty() && line.rfind("Extracting ", 0) != 0)
            m_log.push_back(line);
    }
    void SetProgressRange(int64_t) override {}
    void AdvanceProgress(int64_t) override {}

private:
    std::vector<std::string>& m_log;
};

// A stage dialog belongs to the installation and is destroyed by it, so its log has to live
// outside the dialog and outside the asker. Tests clear it before each installation they look at.
std::vector<std::string> s_dialogLog;

/// What the tests answer when an installation asks: the chosen sample root, whether a save failure
/// is shown (and what it said), whether an unchecked product may go on (and how often it was asked),
/// and whether the installation's own dialog is a stage display that logs into s_dialogLog.
struct TestAsker final : ZeProductInstallAsker
{
    // Left empty, it stands for a user who chose no folder.
    ZeString chosenRoot;
    bool reportsFailures = false;
    ZeString reported;
    bool confirms = false;
    int asked = 0;
    bool stageDialogs = false;

    ZeString ChooseSampleRoot() override { return chosenRoot; }
    bool ReportSampleRootSaveFailure(const ZeException& error) override
    {
        // The message is kept only when the failure counts as shown. With false the exception goes
        // on to the caller, so there is nothing to remember.
        if (reportsFailures)
            reported = error.GetMessage();
        return reportsFailures;
    }
    bool ConfirmUncheckedProduct(const ZeString&) override
    {
        // Counted before answering, so a test can tell a question answered with no from one that
        // was never asked.
        ++asked;
        return confirms;
    }
    std::unique_ptr<ZeInstallDisplay> MakeInstallDisplay(const ZeString& text) override
    {
        // A null result means the installation runs without a dialog of its own.
        if (!stageDialogs)
            return nullptr;
        // Logged here and not by the display, because the first stage's text arrives as the
        // argument that opens the dialog.
        s_dialogLog.push_back("opened " + text.ToUTF8());
        return std::make_unique<StageDisplay>(s_dialogLog);
    }
};
} // namespace

TEST(ZeProductFiles, AnInstallationWithoutDisplaysShowsItsOwnDialogThroughItsStages)
{
    ProductScope scope;
    scope.MakeUserPresets();
    const std::string product = scope.home.Path() + "/Staged.zeproduct";
    {
        // Writing tells the record's display when the side file is made.
        std::vector<std::string> written;
        // The log is compared inside this block, before the display is destroyed, so "closed" is
        // not yet in it.
        StageDisplay display(written);
        ZeInstallProgress progress;
        progress.m_dialog = &display;
        CreateAuthoredProduct(product, &progress);
        EXPECT_EQ(written, std::vector<std::string>{"Creating security MD5 hash for the product..."});
    }
    TestAsker asker;
    asker.stageDialogs = true;

    // A record without displays: the installation's own dialog, through every stage, closed at the end.
    s_dialogLog.clear();
    ZeInstallProgress bare;
    // Neither m_dialog, m_status nor m_progress is set in this record, which is what makes the
    // installation ask for its own dialog.
    InstallProductFile(&asker, nullptr, ProductPath(product), bare, ZeString());
    // "Installing presets" appears only in the "opened" line, since that text is handed over when
    // the dialog is made; the later stages are set as text on the dialog.
    EXPECT_EQ(s_dialogLog, (std::vector<std::string>{"opened Installing presets", "Installing devices",
                                                     "Installing samples", "closed"}));
    // The record holds a plain pointer and the dialog is gone by now, so the pointer must be
    // cleared. The same record is used again for the failing installation below.
    EXPECT_EQ(bare.m_dialog, nullptr);

    // A record with a display of its own: no second dialog; its display hears the stages.
    s_dialogLog.clear();
    std::vector<std::string> heard;
    {
        StageDisplay status(heard);
        ZeInstallProgress shown;
        // One display in the record is enough to keep the installation from opening a dialog.
        shown.m_status = &status;
        InstallProductFile(&asker, nullptr, ProductPath(product), shown, ZeString());
    }
    EXPECT_TRUE(s_dialogLog.empty());
    // The first stage is absent because its text goes only to a dialog being opened. "closed"
    // comes from the test's own display leaving the block above, not from the installation.
    EXPECT_EQ(heard, (std::vector<std::string>{"Installing devices", "Installing samples", "closed"}));

    // A failure after the dialog opened (the presets file is missing) closes it all the same.
    fs::remove(scope.UserData() + "/ZeTestpresets");
    s_dialogLog.clear();
    // The exception leaves the installation in the middle of its first stage, so the "closed"
    // entry proves that the dialog is released during unwinding as well.
    EXPECT_THROW(InstallProductFile(&asker, nullptr, ProductPath(product), bare, ZeString()), ZeException);
    EXPECT_EQ(s_dialogLog, (std::vector<std::string>{"opened Installing presets", "closed"}));
    EXPECT_EQ(bare.m_dialog, nullptr);
}

TEST(ZeProductFiles, BadProductsAreRefusedBeforeAnythingIsWritten)
{
    enum class Damage
    {
        EscapingEntry,
        FlippedByte,
        WrongDigest,
        NotAPackage,
        NoSideFileDeclined,
    };
    struct Case
    {
        const char* name;
        Damage damage;
        std::string message;
        int32_t code;
    };
    // An empty message has two meanings: for the two digest cases the text is built below from the
    // real digests, and for the last such case it only has to be non-empty.
    const Case cases[] = {
        {"entry leaving its folder", Damage::EscapingEntry,
         "Invalid file contents. The package path \"../escape.wav\" leaves its folder.", 256},
        {"byte changed after the side file", Damage::FlippedByte, "", 256},
        {"side file of another product", Damage::WrongDigest, "", 256},
        {"not a package", Damage::NotAPackage, "", 256},
        {"no side file, not confirmed", Damage::NoSideFileDeclined, "Installation has been cancelled.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new scope for every case, so files of one damaged product cannot hide or cause a
        // result in the next.
        ProductScope scope;
        scope.MakeUserPresets();
        const std::string product = scope.home.Path() + "/Bad.zeproduct";
        std::string message = c.message;
        if (c.damage == Damage::EscapingEntry)
        {
            // A good device first, then a sample whose name climbs out of the sample root.
            ZeXMLElement root(ZeString("Product"));
            root.SetAttribute(ZeHashedString("PluginID"), ZeString("ZeTest"));
            ZeXMLElement* devices = root.AddSubItem(ZeString("Devices"));
            // With a valid device in front, an installer that checked each path only when reaching
            // it would already have written this file before meeting the bad one.
            ZeLargeResourceLibrary::AddRelativePathItem(ZeString("Bass/Sub.zedevice"), *devices,
                                                        ProductPath(kProductData + "/Devices"));
            ZeXMLElement* samples = root.AddSubItem(ZeString("Samples"));
            ZeXMLElement* bad = samples->AddSubItem(ZeString("file"));
            // "path" is the name stored in the package and decides where the file would land;
            // "srcpath" is only where its bytes are read from, so the bad name needs no real file
            // outside.
            bad->SetAttribute(ZeHashedString("path"), ZeString("../escape.wav"));
            bad->SetAttribute(ZeHashedString("srcpath"), ProductPath(kProductData + "/Samples/Loops/Groove 120.wav"));
            {
                ZeFileStream output(ProductPath(product), ZeFileStream::kWrite | ZeFileStream::kCreate);
                ZeLargeResourceLibrary::Write(ZeString(), root, output, 19);
                // Closed before the digest is computed, so that the side file describes the
                // complete package.
                output.Close();
            }
            // The side file matches, so the digest check passes and the refusal has to come from
            // the path check.
            CreateMD5File(ProductPath(product));
        }
        else
        {
            CreateAuthoredProduct(product);
            if (c.damage == Damage::FlippedByte)
            {
                // Opening for both reading and writing keeps the existing contents; opening for
                // output alone would empty the file.
                std::fstream file(product, std::ios::binary | std::ios::in | std::ios::out);
                // Replaces the fourth byte only. The length stays the same, so the digest is what
                // gives the change away.
                file.seekp(3);
                file.put('\x55');
            }
            else if (c.damage == Damage::WrongDigest)
            {
                std::string side = ProductReadFile(product + ".md5");
                // Only the 32 digits are replaced; the size that follows them stays right, so the
                // digest is the only mismatch.
                side.replace(0, 32, std::string(32, '0'));
                std::ofstream(product + ".md5", std::ios::binary) << side;
            }
            else if (c.damage == Damage::NotAPackage)
            {
                std::ofstream(product, std::ios::binary) << std::string(100, 'x');
                // A fresh side file for the new contents, so the file passes the digest check and
                // fails when it is read as a package.
                CreateMD5File(ProductPath(product));
            }
            else
                fs::remove(product + ".md5");
            // The message names the expected digest from the side file first and then the digest
            // of the file as it is now, so both are worked out after the damage was done.
            if (c.damage == Damage::FlippedByte || c.damage == Damage::WrongDigest)
                message = "Product file is corrupt, MD5 does not match, should be " +
                          (c.damage == Damage::WrongDigest ? std::string(32, '0')
                                                           : ProductReadFile(product + ".md5").substr(0, 32)) +
                          " but is " + ComputeFileMD5(ProductPath(product)).ToUTF8() + ".";
        }
        // Taken after the product and its side file exist, so that only what the installation does
        // can make a difference.
        const auto before = scope.Written();
        const std::string presetsBefore = ProductReadFile(scope.UserData() + "/ZeTestpresets");
        ZeInstallProgress progress;
        try
        {
            // No asker is passed, so nobody can confirm a product without a side file; that is why
            // this case ends as cancelled.
            InstallProductFile(nullptr, nullptr, ProductPath(product), progress, ZeString());
            ADD_FAILURE() << "installed";
        }
        catch (const ZeException& e)
        {
            if (!message.empty())
                EXPECT_EQ(e.GetMessage().ToUTF8(), message);
            else
                EXPECT_FALSE(e.GetMessage().IsEmpty());
            EXPECT_EQ(e.GetCode(), c.code);
        }
        EXPECT_EQ(scope.Written(), before);
        EXPECT_EQ(ProductReadFile(scope.UserData() + "/ZeTestpresets"), presetsBefore);
        // The sample root must not even have been created as an empty folder, which Written()
        // would not show.
        EXPECT_FALSE(fs::exists(scope.sampleRoot));
        // "../escape.wav" seen from the sample root leads to the home folder, so this is where the
        // file would have landed.
        EXPECT_FALSE(fs::exists(scope.home.Path() + "/escape.wav"));
    }
}

TEST(ZeProductFiles, EveryFolderTheInstallerDerivesStaysInsideItsFolderOrNothingIsWritten)
{
    // An identifier names folders and files of the user's data folder; links already in the user's
    // folders may not carry a write out of them either. Each case is refused before the first byte.
    enum class Link
    {
        None,
        InstalledProducts, // the records' folder
        DevicesFolder,     // the product's devices folder itself
        InsideDevices,     // a folder inside it
        InsideSamples,     // a folder inside the sample root
        PresetsFile,       // the presets file the product merges into
        RecordFile,        // the record of this very product
    };
    struct Case
    {
        const char* name;
        const char16_t* identifier;
        Link link;
        std::string message; // "{user}", "{samples}" stand for the folders
    };
    const std::string leaves = "Invalid file contents. The product identifier \"";
    const std::string name = "Invalid file contents. The name \"";
    // The identifier is joined with suffixes such as "Devices" and "presets", so a separator, dots
    // alone, a control character or an empty identifier is refused as a whole. The link cases use
    // a plain identifier and differ only in which existing path leads outside.
    const Case cases[] = {
        {"climbs out", u"../../../escape", Link::None, leaves + "../../../escape\" leaves its folder."},
        {"a folder below", u"ZeTest/sub", Link::None, leaves + "ZeTest/sub\" leaves its folder."},
        {"backslash", u"Ze\\Test", Link::None, leaves + "Ze\\Test\" leaves its folder."},
        {"dots alone", u"..", Link::None, leaves + "..\" leaves its folder."},
        {"control character", u"Ze\nTest", Link::None, leaves + "Ze\nTest\" leaves its folder."},
        {"delete character", u"Ze\x7fTest", Link::None, leaves + "Ze\x7fTest\" leaves its folder."},
        {"empty", u"", Link::None, leaves + "\" leaves its folder."},
        {"records folder a link", u"ZeTest", Link::InstalledProducts,
         name + "InstalledProducts/Linked.zeproduct.xml\" does not stay inside the folder \"{user}\"."},
        {"devices folder a link", u"ZeTest", Link::DevicesFolder,
         name + "ZeTestDevices\" does not stay inside the folder \"{user}\"."},
        {"link inside the devices folder", u"ZeTest", Link::InsideDevices,
         "Invalid file contents. The package path \"Bass/Sub.zedevice\" leaves its folder."},
        {"link inside the sample root", u"ZeTest", Link::InsideSamples,
         "Invalid file contents. The package path \"Kits/Acoustic/Kick.wav\" leaves its folder."},
        {"presets file a link", u"ZeTest", Link::PresetsFile,
         name + "ZeTestpresets\" does not stay inside the folder \"{user}\"."},
        {"record a link", u"ZeTest", Link::RecordFile,
         name + "InstalledProducts/Linked.zeproduct.xml\" does not stay inside the folder \"{user}\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProductScope scope;
        scope.MakeUserPresets();
        // Outside the data folder and the sample root but still inside the temporary home, so a
        // stray write stays in the test and is seen by Written().
        const std::string outside = scope.home.Path() + "/outside";
        fs::create_directories(outside);
        // Gives the linked presets file a valid target, so the refusal cannot be put down to a
        // missing or unreadable file.
        std::ofstream(outside + "/ZeTestpresets") << "<ZeTestpresets/>";
        const std::string product = scope.home.Path() + "/Linked.zeproduct";
        // Writing a product accepts these identifiers; the refusal under test belongs to the
        // installation.
        CreateAuthoredProduct(product, nullptr, ZeString::FromUTF16(c.identifier));
        switch (c.link)
        {
        case Link::None: break;
        case Link::InstalledProducts:
            fs::create_directory_symlink(outside, scope.UserData() + "/InstalledProducts");
            break;
        case Link::DevicesFolder: fs::create_directory_symlink(outside, scope.Devices()); break;
        case Link::InsideDevices:
            fs::create_directories(scope.Devices());
            // The product contains "Bass/Sub.zedevice", so a link named "Bass" lies on the path of
            // one of its files. The parent folder has to be created first and must be a real one.
            fs::create_directory_symlink(outside, scope.Devices() + "/Bass");
            break;
        case Link::InsideSamples:
            fs::create_directories(scope.sampleRoot);
            fs::create_directory_symlink(outside, scope.sampleRoot + "/Kits");
            break;
        case Link::PresetsFile:
            // The scope's own presets file goes first, because a link cannot be created over an
            // existing name.
            fs::remove(scope.UserData() + "/ZeTestpresets");
            fs::create_symlink(outside + "/ZeTestpresets", scope.UserData() + "/ZeTestpresets");
            break;
        case Link::RecordFile:
            fs::create_directories(scope.UserData() + "/InstalledProducts");
            // The target does not exist, so the link dangles: a check that only looks at existing
            // files would miss it, and writing through it would create record.xml outside.
            fs::create_symlink(outside + "/record.xml", scope.UserData() + "/InstalledProducts/Linked.zeproduct.xml");
            break;
        }
        std::string message = c.message;
        // Fills in folder names that are known only at run time. A message without the placeholder
        // stays as it is.
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{user}", scope.UserData()},
                                         std::pair<std::string, std::string>{"{samples}", scope.sampleRoot}})
            if (const size_t at = message.find(key); at != std::string::npos)
                message.replace(at, key.size(), value);
        const auto before = scope.Written();
        ZeInstallProgress progress;
        ExpectProductFailure([&] { InstallProductFile(nullptr, nullptr, ProductPath(product), progress, ZeString()); },
                             message, 256);
        EXPECT_EQ(scope.Written(), before);
        EXPECT_EQ(ProductReadFile(outside + "/ZeTestpresets"), "<ZeTestpresets/>");
        // The one file is the presets file put there above; a second one would be a write that
        // followed a link.
        EXPECT_EQ(ProductTree(outside).size(), 1u);
        // Three steps up from the data folder is the home folder, so "../../../escape" with
        // "Devices" or "presets" appended would give these two names.
        EXPECT_FALSE(fs::exists(scope.home.Path() + "/escapeDevices"));
        EXPECT_FALSE(fs::exists(scope.home.Path() + "/escapepresets"));
    }
}

TEST(ZeProductFiles, APipeOrADeviceAsAProductOrDrumPackIsRefusedAtOnce)
{
    // Each installation runs in a child with a 10 s alarm: checking the file against its side file
    // would block on a pipe for ever and read /dev/zero without end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ProductScope scope;
    scope.MakeUserPresets();
    const std::string pipe = scope.home.Path() + "/Pipe.zeproduct";
    // Nothing ever opens the writing end, so opening this pipe for reading in the ordinary way
    // would wait without end.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string zero = scope.home.Path() + "/Zero.zeproduct";
    fs::create_symlink("/dev/zero", zero);
    // Products and drum packs have separate entry points, and each must refuse such a file before
    // reading it.
    const std::function<void(const std::string&)> installers[] = {
        [](const std::string& path)
        {
            ZeInstallProgress progress;
            InstallProductFile(nullptr, nullptr, ProductPath(path), progress, ZeString());
        },
        [](const std::string& path)
        {
            ZeInstallProgress progress;
            InstallDrumPack(nullptr, progress, ProductPath(path), ZeString());
        },
    };
    for (const auto& install : installers)
        for (const std::string& path : {pipe, zero})
        {
            // A well-formed side file is present, so the refusal cannot be explained by a missing
            // one or by the missing confirmation.
            std::ofstream(path + ".md5") << "00000000000000000000000000000000\r\n100\r\n";
            const auto before = scope.Written();
            // The child must end with code 0, which needs the expected message, an unchanged
            // folder and an end within the time limit. The empty pattern accepts whatever the
            // child printed.
            EXPECT_EXIT(ze::test::ExitRefusedWithin([&] { install(path); },
                                                    "Invalid file contents. \"" + path + "\" is not a regular file.",
                                                    [&] { return scope.Written() == before; }),
                        testing::ExitedWithCode(0), "")
                << path;
        }
}

TEST(ZeProductFiles, ProductWithoutSideFileInstallsOnceConfirmed)
{
    ProductScope scope;
    scope.MakeUserPresets();
    const std::string product = scope.home.Path() + "/Unchecked.zeproduct";
    CreateAuthoredProduct(product);
    fs::remove(product + ".md5");
    TestAsker asker;
    asker.confirms = true;
    ZeInstallProgress progress;
    InstallProductFile(&asker, nullptr, ProductPath(product), progress, ZeString());
    // One question for the whole installation, not one for each file.
    EXPECT_EQ(asker.asked, 1);
    EXPECT_EQ(ProductTree(scope.sampleRoot), ProductTree(kProductData + "/Samples"));
}

TEST(ZeProductFiles, NoSampleRootEndsInstallationBeforeAnythingIsWritten)
{
    ProductScope scope;
    const std::string product = scope.home.Path() + "/All.zeproduct";
    CreateAuthoredProduct(product);
    // Cleared only after the product was created, and with no asker below there is nobody who
    // could choose a folder.
    ZeGetGlobalSettings().sampleRoot = ZeString();
    const auto before = scope.Written();
    ZeInstallProgress progress;
    ExpectProductFailure([&] { InstallProductFile(nullptr, nullptr, ProductPath(product), progress, ZeString()); },
                         "Sample root folder needs to be specified first.", 0);
    EXPECT_EQ(scope.Written(), before);
    // A failed installation must not leave some default folder behind in the settings.
    EXPECT_TRUE(ZeGetGlobalSettings().sampleRoot.IsEmpty());
}

TEST(ZeProductFiles, AChosenSampleRootWhoseSettingsCannotBeSavedIsReportedAndKept)
{
    ProductScope scope;
    ZeGetGlobalSettings().sampleRoot = ZeString();
    TestAsker asker;
    asker.chosenRoot = ZeString("/chosen/Samples");
    ZeSetGlobalSettingsSaver([] { throw ZeException(ZeString(), ZeString("Could not write \"GPU.xml\".")); });
    // Puts the saver back even when the test is left early. It is declared after the scope and so
    // is destroyed first, before the sample root is restored.
    struct Restore
    {
        ~Restore() { ZeSetGlobalSettingsSaver(nullptr); }
    } restore;

    // Without a report the failure reaches the caller, the choice made.
    ExpectProductFailure([&] { EnsureSampleRoot(&asker); }, "Could not write \"GPU.xml\".", 0);
    // The folder is set before saving is tried, so it stays in use although the exception reached
    // the caller.
    EXPECT_EQ(ZeGetGlobalSettings().sampleRoot, ZeString("/chosen/Samples"));

    // Emptied again, since a sample root that is already set would leave nothing to choose.
    ZeGetGlobalSettings().sampleRoot = ZeString();
    asker.reportsFailures = true;
    // Returns normally this time: the asker answered that it has shown the failure, so the
    // exception goes no further.
    EnsureSampleRoot(&asker);
    EXPECT_EQ(asker.reported, ZeString("Could not write \"GPU.xml\".")) << "shown in the error box";
    EXPECT_EQ(ZeGetGlobalSettings().sampleRoot, ZeString("/chosen/Samples")) << "and the folder stays in use";
}

TEST(ZeProductFiles, CreationMessagesAndFolderChoices)
{
    ProductScope scope;
    const auto presets = LoadAuthoredPresets();
    {
        ZeProductChoices choices;
        choices.presets.enabled = true;
        choices.presets.folder = ZeString("Nowhere");
        ZeProductContents contents;
        ExpectProductFailure(
            [&]
            { CollectProductContents(ZeString("ZeTest"), presets.get(), ZeString(), ZeString(), choices, contents); },
            "Preset path doesn't exist.", 0);
    }
    {
        ZeProductChoices choices;
        // No presets are passed and the devices folder is empty, so the samples are the only
        // source, and the keyword matches none of them.
        choices.samples.keywordsInclude = ZeString("nothing-matches");
        ZeProductContents contents;
        ExpectProductFailure(
            [&]
            {
                CollectProductContents(ZeString("ZeTest"), nullptr, ZeString(), ProductPath(kProductData + "/Samples"),
                                       choices, contents);
            },
            "No data to include have been found.", 0);
    }
    {
        ZeProductContents contents;
        ExpectProductFailure([&] { WriteProductFile(ProductPath(scope.home.Path() + "/x.zeproduct"), contents); },
                             "No data have been includes.", 0);
        // The refusal comes before any output, so not even the contents list is left behind.
        EXPECT_FALSE(fs::exists(scope.home.Path() + "/x.zeproduct.txt"));
    }
    {
        ZeProductChoices choices;
        choices.presets.enabled = true;
        // Written in lower case on purpose: it selects the folder "Factory", so the choice ignores
        // case.
        choices.presets.folder = ZeString("factory");
        choices.devices.enabled = false;
        // The choice narrows the search, but the entries keep their path from the sample root, so
        // the result still begins with "Kits/".
        choices.samples.folder = ZeString("Kits");
        choices.samples.keywordsExclude = ZeString("snare");
        ZeProductContents contents;
        CollectProductContents(ZeString("ZeTest"), presets.get(), ZeString(), ProductPath(kProductData + "/Samples"),
                               choices, contents);
        // "snare" removes Snare.wav whatever its case, and the folder choice leaves out the loops.
        // The part without entries gets no heading at all.
        EXPECT_EQ(BuildProductContentsText(contents).ToUTF8(),
                  "INCLUDING PRESETS\r\n\r\nFactory/Bass 1\r\nFactory/Lead\r\n\r\n"
                  "INCLUDING SAMPLES\r\n\r\nKits/Acoustic/Kick.wav\r\n\r\n");
    }
}

TEST(ZeProductFiles, DevicesFolderNames)
{
    ProductScope scope;
    // With false a folder that does not exist gives an empty string; with true, as in the next
    // checks, the path is returned although nothing has been created.
    EXPECT_EQ(GetDevicesFolder(ZeString("ZeTest"), false).ToUTF8(), "");
    // The identifier is matched in any case, and this one gets the folder "ZeQuillonInstruments"
    // instead of the usual identifier followed by "Devices".
    EXPECT_EQ(GetDevicesFolder(ZeString("zequillon"), true).ToUTF8(), scope.UserData() + "/ZeQuillonInstruments");
    EXPECT_EQ(GetDevicesFolder(ZeString("ZeVarkul"), true).ToUTF8(),
              scope.UserData() + "/KorvantaProduction ZeVarkul/ActivePresets");
    // A folder only the machine-wide data folder has is copied on the first call.
    fs::create_directories(scope.UserData() + "/Common/ZeSharedDevices/Kit");
    std::ofstream(scope.UserData() + "/Common/ZeSharedDevices/Kit/a.zedevice") << "a";
    // The result is the user's own folder and not the shared one, so later writes do not touch the
    // shared files.
    EXPECT_EQ(GetDevicesFolder(ZeString("ZeShared"), false).ToUTF8(), scope.UserData() + "/ZeSharedDevices");
    EXPECT_EQ(ProductReadFile(scope.UserData() + "/ZeSharedDevices/Kit/a.zedevice"), "a");
}

// The diagnostic files go into the framework's temporary folder of the user's data folder, which
// is there once asked for.
TEST(ZeProductFiles, SpecialFolderFilesLieInTheTemporaryFolder)
{
    ProductScope scope;
    // Only the path is made up here; the folder is created by the request, as the next check
    // shows.
    EXPECT_EQ(GetSpecialFolderFile(ZeString("agc.txt")).ToUTF8(), scope.UserData() + "/!temp/agc.txt");
    EXPECT_TRUE(fs::is_directory(scope.UserData() + "/!temp"));
    EXPECT_EQ(GetSpecialFolderFile(ZeString("ControlStructure_Main.xml")).ToUTF8(),
              scope.UserData() + "/!temp/ControlStructure_Main.xml");
}

TEST(ZeProductFiles, DrumDataPathIsStoredInItsConfigurationFile)
{
    ProductScope scope;
    const std::string drums = scope.home.Path() + "/Drums";
    // False for a folder that does not exist; it counts as drum data once both subfolders created
    // below are there.
    EXPECT_FALSE(IsDrumDataFolder(ProductPath(drums)));
    fs::create_directories(drums + "/RhythmGeneratorSettings");
    fs::create_directories(drums + "/Samples");
    EXPECT_TRUE(IsDrumDataFolder(ProductPath(drums)));
    SetDrumDataPath(ProductPath(drums));
    EXPECT_EQ(GetDrumDataPath().ToUTF8(), drums);
    ZeXMLElement config;
    config.LoadFromFile(ProductPath(scope.UserData() + "/ZeKestrinConfig.xml"));
    EXPECT_EQ(config.GetName().ToUTF8(), "ZeKestrinConfig");
    // A configuration without "Path" gives the default, an absolute folder in the user's home.
    std::ofstream(scope.UserData() + "/ZeKestrinConfig.xml") << "<ZeKestrinConfig/>";
    EXPECT_EQ(GetDrumDataPath().ToUTF8(), scope.home.Path() + "/ZeKestrin");
}

TEST(ZeProductFiles, DrumPackOfTheWrongSizeIsRefused)
{
    ProductScope scope;
    const std::string pack = scope.home.Path() + "/Pack.zeproduct";
    CreateAuthoredProduct(pack);
    std::string side = ProductReadFile(pack + ".md5");
    // The side file holds the digest on its first line and the size on its second. With 32 digits
    // the first line end is at 32, so the size starts at 34 and runs to the next line end.
    const size_t lineEnd = side.find("\r\n");
    const size_t sizeEnd = side.find("\r\n", lineEnd + 2);
    const std::string size = side.substr(lineEnd + 2, sizeEnd - lineEnd - 2);
    // A minus sign in front makes the expected size wrong whatever the real one is, while the
    // digest stays right. The message must repeat the text with its sign.
    side.replace(lineEnd + 2, sizeEnd - lineEnd - 2, "-" + size);
    std::ofstream(pack + ".md5", std::ios::binary) << side;
    ZeInstallProgress progress;
    ExpectProductFailure([&] { InstallDrumPack(nullptr, progress, ProductPath(pack), ZeString()); },
                         "ZeKestrin pack is corrupt, size should be -" + size + " but is " + size + ".", 256);
}

// Testing a drum pack against its side file is a stage of its own: its text names the pack, its
// range is the expected size less one, and every full 1 MiB piece the digest reads moves it on.
TEST(ZeProductFiles, TestingADrumPackIsAProgressStageOverItsSize)
{
    ProductScope scope;
    const std::string pack = scope.home.Path() + "/Big.zeproduct";
    // Two full pieces of 1048576 bytes and 1000 bytes more, 2098152 in all, so the last piece is a
    // partial one.
    const int64_t size = 2 * 1048576 + 1000;
    std::ofstream(pack, std::ios::binary) << std::string(static_cast<size_t>(size), 'k');
    // The size is right and the digest is not, so the pack passes the size check, is read to its
    // end and only then refused.
    std::ofstream(pack + ".md5", std::ios::binary) << "00000000000000000000000000000000\r\n" << size << "\r\n\r\n";
    struct Recording final : ZeInstallDisplay
    {
        void SetText(const ZeString& text, bool) override { log.push_back(text.ToUTF8()); }
        void SetProgressRange(int64_t range) override { log.push_back("range " + std::to_string(range)); }
        void AdvanceProgress(int64_t amount) override { log.push_back("advance " + std::to_string(amount)); }
        std::vector<std::string> log;
    } display;
    ZeInstallProgress progress;
    // Both roles point to one display, so texts, range and steps end up in a single log and their
    // order can be checked.
    progress.m_status = &display;
    progress.m_progress = &display;
    try
    {
        InstallDrumPack(nullptr, progress, ProductPath(pack), ZeString());
        ADD_FAILURE() << "a pack whose digest differs installs";
    }
    catch (const ZeException& error)
    {
        // Only the start is compared, because the rest of the message contains the digests.
        EXPECT_EQ(error.GetMessage().ToUTF8().rfind("ZeKestrin pack is corrupt, MD5 does not match", 0), 0u);
    }
    // The range is 2098151. Two full pieces give two steps; the remaining 1000 bytes give none, so
    // the steps do not reach the end of the range.
    const std::vector<std::string> expected = {"Testing pack Big.zeproduct", "range " + std::to_string(size - 1),
                                               "advance 1048576", "advance 1048576"};
    EXPECT_EQ(display.log, expected);
}

TEST(ZeProductFiles, KeywordFilterOfAPresetTree)
{
    struct Case
    {
        const char* name;
        const char* include;
        const char* exclude;
        const char* kept;
    };
    // A keyword matches anywhere in the path and in any case: "bass" keeps "Factory/Bass 1" by its
    // own name and "Basslines/Lead" by its folder. One matching keyword is enough. An empty text
    // gives no keywords, but an empty part as in "x;;y" is a keyword that matches everything.
    const Case cases[] = {
        {"no keywords", "", "", "Top/Bold;Factory/Bass 1;Factory/Lead;Factory/Old/Bolder;Basslines/Lead;Lead 2;"},
        {"include matches a folder name", "bass", "", "Factory/Bass 1;Basslines/Lead;"},
        {"exclude is a substring in any case", "", "old", "Factory/Bass 1;Factory/Lead;Basslines/Lead;Lead 2;"},
        {"two include keywords", "bass 1;lead 2", "", "Factory/Bass 1;Lead 2;"},
        {"empty include keyword keeps everything", "nothing;;none", "",
         "Top/Bold;Factory/Bass 1;Factory/Lead;Factory/Old/Bolder;Basslines/Lead;Lead 2;"},
        {"empty exclude keyword removes everything", "", "x;;y", ""},
        {"folders emptied on every level go", "", "bold;bolder", "Factory/Bass 1;Factory/Lead;Basslines/Lead;Lead 2;"},
    };
    // Covers presets on the top level, in a folder and two folders deep, plus a folder that is
    // empty from the start.
    const char* tree =
        "<P><preset name=\"Lead 2\"/><Directory name=\"Top\"><preset name=\"Bold\"/></Directory>"
        "<Directory name=\"Factory\"><preset name=\"Bass 1\"/><preset name=\"Lead\"/>"
        "<Directory name=\"Old\"><preset name=\"Bolder\"/></Directory></Directory>"
        "<Directory name=\"Empty\"/><Directory name=\"Basslines\"><preset name=\"Lead\"/></Directory></P>";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeMemoryStream stream;
        stream.Write(tree, static_cast<int64_t>(std::strlen(tree)));
        // Writing leaves the position at the end, so without going back the load would find
        // nothing to read.
        stream.Seek(0, ZeSeekOrigin::Begin);
        ZeXMLElement root;
        root.LoadFromStream(stream);
        FilterPresetTree(SplitProductKeywords(ZeString::FromUTF8(c.include)),
                         SplitProductKeywords(ZeString::FromUTF8(c.exclude)), ZeString(), root);
        const std::string kept = PresetNames(root);
        // Compared as a set of paths: the order is the tree's own.
        std::map<std::string, int> got, want;
        // Each path ends with ";", and getline gives no extra empty part after the last one, so an
        // empty result leaves an empty map. Counting the parts also reveals a preset listed twice.
        std::stringstream a(kept), b(c.kept);
        for (std::string part; std::getline(a, part, ';');)
            ++got[part];
        for (std::string part; std::getline(b, part, ';');)
            ++want[part];
        EXPECT_EQ(got, want);
        // Holds in every case, even without keywords: a folder that has no presets is removed
        // although nothing was filtered from it.
        EXPECT_EQ(root.FindSubItemByAttribute(ZeString("Directory"), ZeString("name"), ZeString("Empty")), nullptr);
    }
}

TEST(ZeProductFiles, AProductWithoutIdentifierInstallsAsZeQuillonAndTwiceOverwrites)
{
    ProductScope scope;
    const std::string product = scope.home.Path() + "/Plain.zeproduct";
    // No "PluginID" is set on the root, and that is the whole point: the installation has to fall
    // back to a default identifier.
    ZeXMLElement root(ZeString("Product"));
    ZeXMLElement* devices = root.AddSubItem(ZeString("Devices"));
    ZeLargeResourceLibrary::AddRelativePathItem(ZeString("Bass/Sub.zedevice"), *devices,
                                                ProductPath(kProductData + "/Devices"));
    // Present but without entries, so the device is the only file in the product.
    root.AddSubItem(ZeString("Samples"));
    {
        ZeFileStream output(ProductPath(product), ZeFileStream::kWrite | ZeFileStream::kCreate);
        ZeLargeResourceLibrary::Write(ZeString(), root, output, 19);
        output.Close();
    }
    CreateMD5File(ProductPath(product));
    // The second pass finds the device and the record of the first already in place and must
    // replace them without an error.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ZeInstallProgress progress;
        EXPECT_EQ(InstallProductFile(nullptr, nullptr, ProductPath(product), progress, ZeString()).ToUTF8(),
                  "ZeQuillon");
        // For this identifier devices go to "ZeQuillonInstruments", the same special name
        // GetDevicesFolder gives.
        EXPECT_EQ(ProductReadFile(scope.UserData() + "/ZeQuillonInstruments/Bass/Sub.zedevice"), "sub device\n");
        ZeXMLElement record;
        record.LoadFromFile(ProductPath(scope.UserData() + "/InstalledProducts/Plain.zeproduct.xml"));
        EXPECT_EQ(record.GetAttributeString(ZeHashedString("type"), ZeString()).ToUTF8(), "ZeQuillon");
        // Still 1 after the second pass, so the record is written anew and does not add up over
        // installations.
        EXPECT_EQ(record.GetAttributeString(ZeHashedString("count"), ZeString()).ToUTF8(), "1");
    }
    // No presets in the product: no presets file was needed.
    EXPECT_FALSE(fs::exists(scope.UserData() + "/ZeQuillonpresets"));
}
