// Tests of the GUI data installer against hostile packages and folders: a package that is a pipe,
// a device or huge, a small package inflating to a huge file, links in the templates folder, and
// the folder reads of an installation of many files.
#include "templates/ZeGUIDataInstaller.h"

#include "ZeTemplateTestSupport.h"
#include "core/ZeException.h"
#include "io/resources/ZeResourceLibrary.h"
#include "tests/support/ZeRefusedFileSupport.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using templatetest::TemplateScope;

// Every opening of a folder in this program is counted (the installer's, the file stream's), so
// that a test can tell how often a folder is read.
std::atomic<int32_t> g_folderReads{0};
std::string g_countedFolder;
} // namespace

extern "C" DIR* opendir(const char* name)
{
    using Open = DIR* (*)(const char*);
    static const Open s_next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "opendir"));
    // The C library declares the name non-null, so it is not tested for null.
    if (!g_countedFolder.empty() && std::string_view(name).starts_with(g_countedFolder))
        g_folderReads.fetch_add(1);
    return s_next(name);
}

namespace
{
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

/// Builds a package in stage from (id, file name, compressed) entries whose files are in stage.
std::string BuildPackage(const std::string& stage, const std::vector<std::string>& resources)
{
    std::string definition = "<d><resources>";
    for (const std::string& resource : resources)
        definition += resource;
    definition += "</resources></d>";
    std::ofstream(stage + "/def.xml") << definition;
    const std::string package = stage + "/package.zerf";
    ZeResourceLibrary::BuildToFile(ZeString::FromUTF8(stage + "/def.xml"), ZeString::FromUTF8(package));
    return package;
}

std::string Resource(const std::string& id, const std::string& file, bool compressed)
{
    return "<resource id=\"" + id + "\" filename=\"" + file + "\"" + (compressed ? " compressed=\"1\"" : "") + "/>";
}

struct InstallerScope : TemplateScope
{
    std::string stage = folder + "/../stage";
    InstallerScope() { fs::create_directories(stage); }
    ~InstallerScope() { g_countedFolder.clear(); }
};
} // namespace

TEST(ZeGUIDataInstaller, AHugeFileInASmallPackageIsRefusedBeforeItIsInflatedWhole)
{
    InstallerScope scope;
    // One byte past the bound of one file, all zeros: the package stays small.
    fs::resize_file((std::ofstream(scope.stage + "/zeros.png"), scope.stage + "/zeros.png"),
                    ZeGUIDataInstaller::kMaxFileBytes + 1);
    std::ofstream(scope.stage + "/A.xml") << "<knobs/>";
    const std::string package =
        BuildPackage(scope.stage, {Resource("A.xml", "A.xml", true), Resource("Images/Zeros.png", "zeros.png", true)});
    ASSERT_LT(fs::file_size(package), uintmax_t{1} << 20);
    try
    {
        ZeGUIDataInstaller::Install(ZeString::FromUTF8(package), ZeString::FromUTF8(scope.folder));
        ADD_FAILURE() << "installed";
    }
    catch (const ZeException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8(),
                  "Invalid file contents. \"" + package + "\": a packed file is larger than the installer takes.");
        EXPECT_EQ(e.GetCode(), 256);
    }
    EXPECT_TRUE(FilesBelow(scope.folder).empty());
}

TEST(ZeGUIDataInstaller, InstallingManyFilesReadsTheFolderAFixedNumberOfTimes)
{
    // Each file used to be written through the file stream's safe replacement, which looks through
    // the whole folder for stale temporaries: a folder read per file, time quadratic in the files.
    InstallerScope scope;
    std::ofstream(scope.stage + "/bytes.xml") << "<templates/>";
    std::vector<std::string> resources;
    constexpr int32_t kFiles = 300;
    for (int32_t i = 0; i < kFiles; ++i)
        resources.push_back(Resource("T" + std::to_string(i) + ".xml", "bytes.xml", false) +
                            Resource("Images/I" + std::to_string(i) + ".png", "bytes.xml", false));
    const std::string package = BuildPackage(scope.stage, resources);
    g_countedFolder = scope.folder;
    g_folderReads = 0;
    EXPECT_EQ(ZeGUIDataInstaller::Install(ZeString::FromUTF8(package), ZeString::FromUTF8(scope.folder)), 2 * kFiles);
    EXPECT_LE(g_folderReads.load(), 2);
    g_countedFolder.clear();
    const std::vector<std::string> files = FilesBelow(scope.folder);
    EXPECT_EQ(files.size(), size_t{2 * kFiles + 1}); // and the folder "Images"
    for (const std::string& file : files)
        EXPECT_EQ(file.find(".installing"), std::string::npos) << file;
}

TEST(ZeGUIDataInstaller, LinksInTheTemplatesFolderDoNotCarryAFileOutOfIt)
{
    enum class Link
    {
        ImagesFolder,    // "Images" leads elsewhere: refused
        File,            // a packed file's name is a link to a file elsewhere not made yet: kept as it is
        TemporaryFile,   // the temporary sibling's name is such a link: removed, never written through
        ExistingOutside, // a packed file's name is a link to an existing file elsewhere: kept as it is
    };
    struct Case
    {
        const char* name;
        Link link;
        bool refused;
        std::vector<std::string> outside; // what the folder elsewhere holds afterwards
    };
    const Case cases[] = {
        {"Images a link", Link::ImagesFolder, true, {}},
        {"file a link", Link::File, false, {}},
        {"temporary a link", Link::TemporaryFile, false, {}},
        {"existing file a link", Link::ExistingOutside, false, {"Stock.png"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstallerScope scope;
        const std::string outside = scope.stage + "/outside";
        fs::create_directories(outside);
        std::ofstream(scope.stage + "/bytes.xml") << "<knobs/>";
        const std::string package = BuildPackage(
            scope.stage, {Resource("KNOBS.xml", "bytes.xml", true), Resource("Images/Stock.png", "bytes.xml", false)});
        fs::create_directories(scope.folder + "/Images");
        switch (c.link)
        {
        case Link::ImagesFolder:
            fs::remove(scope.folder + "/Images");
            fs::create_directory_symlink(outside, scope.folder + "/Images");
            break;
        case Link::File: fs::create_symlink(outside + "/KNOBS.xml", scope.folder + "/KNOBS.xml"); break;
        case Link::TemporaryFile:
            fs::create_symlink(outside + "/KNOBS.xml", scope.folder + "/KNOBS.xml.installing");
            break;
        case Link::ExistingOutside:
            std::ofstream(outside + "/Stock.png") << "elsewhere";
            fs::create_symlink(outside + "/Stock.png", scope.folder + "/Images/Stock.png");
            break;
        }
        const std::vector<std::string> before = FilesBelow(scope.folder);
        try
        {
            ZeGUIDataInstaller::Install(ZeString::FromUTF8(package), ZeString::FromUTF8(scope.folder));
            EXPECT_FALSE(c.refused) << "installed";
            EXPECT_EQ(FilesBelow(scope.folder), (std::vector<std::string>{"Images", "Images/Stock.png", "KNOBS.xml"}));
            EXPECT_EQ(fs::is_symlink(scope.folder + "/KNOBS.xml"), c.link == Link::File);
        }
        catch (const ZeException& e)
        {
            EXPECT_TRUE(c.refused) << e.GetMessage().ToUTF8();
            EXPECT_EQ(e.GetMessage().ToUTF8(),
                      "Invalid file contents. \"" + package + "\": a packed file name leaves the data folder.");
            EXPECT_EQ(FilesBelow(scope.folder), before);
        }
        EXPECT_EQ(FilesBelow(outside), c.outside);
        if (c.link == Link::ExistingOutside)
        {
            std::ifstream in(outside + "/Stock.png");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "elsewhere");
        }
    }
}

TEST(ZeGUIDataInstaller, APipeADeviceOrAHugePackageIsRefusedAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InstallerScope scope;
    const std::string zero = scope.stage + "/zero.zerf";
    fs::create_symlink("/dev/zero", zero);
    const std::string pipe = scope.stage + "/pipe.zerf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = scope.stage + "/huge.zerf";
    fs::resize_file((std::ofstream(huge), huge), ZeGUIDataInstaller::kMaxPackageBytes + 1);
    const std::pair<std::string, std::string> cases[] = {
        {zero, "\" is not a regular file."},
        {pipe, "\" is not a regular file."},
        {huge, "\" is larger than " + std::to_string(ZeGUIDataInstaller::kMaxPackageBytes) + " bytes."},
    };
    const std::string folder = scope.folder;
    for (const auto& [path, ending] : cases)
        EXPECT_EXIT(ze::test::ExitRefusedWithin(
                        [&] { ZeGUIDataInstaller::Install(ZeString::FromUTF8(path), ZeString::FromUTF8(folder)); },
                        "Invalid file contents. \"" + path + ending, [&] { return FilesBelow(folder).empty(); }),
                    testing::ExitedWithCode(0), "")
            << path;
}
