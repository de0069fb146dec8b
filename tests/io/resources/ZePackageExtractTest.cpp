// Tests of package items and of extracting a large resource library into a folder.
#include "core/containers/ZeArray.h"
#include "io/resources/ZeLargeResourceLibrary.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/resources/ZeLargeLibraryTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Gives checks a UTF-8 std::string, which gtest compares with plain literals and prints readably
// when they differ.
std::string PackageExtractU(const ZeString& s)
{
    return s.ToUTF8();
}

// The new item stays in the parent's tree. Callers use the returned pointer to nest more items
// under it or to pass it to AddEntry, and they never delete it.
ZeXMLElement* PackageExtractItem(ZeXMLElement& parent, const char* kind, const char* path)
{
    ZeXMLElement* item = parent.AddSubItem(ZeString::FromUTF8(kind));
    item->SetAttribute(ZeHashedString("path"), ZeVariant(ZeString::FromUTF8(path)));
    return item;
}
} // namespace

TEST(ZePackageExtract, PathItems)
{
    ZeTestFolder folder;
    std::filesystem::create_directories(folder.Path("sub"));
    ZeWriteTestFile(folder.Path("a.txt"), "a");
    ZeXMLElement parent;
    ZeArray<ZeString> names;
    names.Add("sub");
    names.Add("a.txt");
    // The names are relative to the folder given last, and both entries must already exist on
    // disk. "sub" becomes a "dir" item and "a.txt" a "file" item, each with the short name in
    // "path"; the full location of "sub" is checked in "srcpath".
    ZeLargeResourceLibrary::AddRelativePathItems(names, parent, folder.ZePath());
    // Here the full path itself goes into "path", so the item needs no "srcpath"; the third item
    // below is checked for exactly that.
    ZeLargeResourceLibrary::AddPathItem(folder.ZePath("a.txt"), parent);
    ZeXMLElement* first = parent.GetFirstSubItem();
    EXPECT_EQ(PackageExtractU(first->GetName()), "dir");
    EXPECT_EQ(PackageExtractU(first->GetAttributeString(ZeHashedString("srcpath"), ZeString())), folder.Path("sub"));
    EXPECT_EQ(PackageExtractU(first->GetNext()->GetName()), "file");
    EXPECT_EQ(PackageExtractU(first->GetNext()->GetAttributeString(ZeHashedString("path"), ZeString())), "a.txt");
    EXPECT_EQ(first->GetNext()->GetNext()->FindAttribute(ZeHashedString("srcpath")), nullptr);

    ZeArray<ZeString> files;
    ZeLargeResourceLibrary::GetFilePaths(parent, files);
    // Three items give two paths because the "dir" item adds none. ASSERT stops the test here,
    // since the lines below index both elements.
    ASSERT_EQ(files.Count(), 2);
    // The relative item reports its "path" as stored, not its source location on disk.
    EXPECT_EQ(PackageExtractU(files[0]), "a.txt");
    EXPECT_EQ(PackageExtractU(files[1]), folder.Path("a.txt"));
}

TEST(ZePackageExtract, ExtractsNestedItems)
{
    // The same tree is extracted twice, once with only the index compressed and once with the
    // entries compressed too, so both ways of reading entry data are covered.
    for (uint32_t flags : {ZeLargeResourceLibrary::kCompressedIndex,
                           ZeLargeResourceLibrary::kCompressedIndex | ZeLargeResourceLibrary::kCompressedEntries})
    {
        SCOPED_TRACE(flags);
        ZeTestFolder folder;
        ZeTestLargeLibraryWriter writer(flags, "Files");
        const std::string big(1048576 * 2, 'b'); // a multiple of the copy piece
        writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "top.txt"), "top");
        ZeXMLElement* dir = PackageExtractItem(writer.Index(), "dir", "d");
        // An item's path counts from the package root, not from the item that holds it: this lands
        // in out/d/deeper, not out/d/d/deeper. No item lists "deeper", so extraction has to make
        // that folder itself.
        writer.AddEntry(*PackageExtractItem(*dir, "file", "d/deeper/inner.bin"), big);
        // Covers two edge cases at once: a backslash as separator, which must yield the folder d
        // and the file win.txt, and an entry of zero bytes, which must still produce a file.
        writer.AddEntry(*PackageExtractItem(*dir, "file", "d\\win.txt"), "");
        // A folder without any files below it, two levels deep; both levels have to appear
        // although no file asks for them.
        PackageExtractItem(writer.Index(), "dir", "empty/folder");
        ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
        // Puts an older file in the way, so the later check for "top" also shows that extraction
        // replaces existing files.
        ZeWriteTestFile(folder.Path("out/top.txt"), "old");

        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        library.ExtractAll(folder.ZePath("out"), nullptr);
        EXPECT_EQ(ZeReadTestFile(folder.Path("out/top.txt")), "top");
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings of two megabytes
        // on a mismatch.
        EXPECT_TRUE(ZeReadTestFile(folder.Path("out/d/deeper/inner.bin")) == big);
        EXPECT_TRUE(std::filesystem::exists(folder.Path("out/d/win.txt")));
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path("out/empty/folder")));
    }
}

TEST(ZePackageExtract, PathsLeavingTheTargetAreRefusedBeforeWriting)
{
    // Depth decides: "a/../../escape.txt" goes one level down, back to the target, then one above
    // it. "a/.." ends exactly at the target folder, which is refused as well because it names
    // nothing inside it.
    const char* paths[] = {"../escape.txt", "a/../../escape.txt", "/tmp/absolute.txt", "..\\escape.txt", "a/.."};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        ZeTestFolder folder;
        ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
        // The acceptable item comes first, so a check made item by item while writing would leave
        // good.txt behind. The empty "out" folder at the end shows that all paths are checked
        // beforehand.
        writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "good.txt"), "good");
        writer.AddEntry(*PackageExtractItem(writer.Index(), "file", path), "evil");
        ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
        std::filesystem::create_directories(folder.Path("out"));

        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        // The message shows the path with forward slashes, so "..\\escape.txt" is expected as
        // "../escape.txt".
        std::string shown = path;
        for (char& c : shown)
            c = c == '\\' ? '/' : c;
        ZeExpectFailure([&] { library.ExtractAll(folder.ZePath("out"), nullptr); },
                        "Invalid file contents. The package path \"" + shown + "\" leaves its folder.", 256);
        // An item "../escape.txt" extracted into "out" would land right here beside lib.zefs, so
        // the exact list of entries reveals it.
        EXPECT_TRUE(folder.Entries() == (std::vector<std::string>{"lib.zefs", "out"}));
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path("out")));
    }

    ZeTestFolder folder;
    ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
    // An item with no "path" at all fails with a different message and code than a path that leads
    // out.
    writer.Index().AddSubItem("file");
    ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
    ZeLargeResourceLibrary library;
    library.OpenFile(folder.ZePath("lib.zefs"));
    ZeExpectFailure([&] { library.ExtractAll(folder.ZePath("out"), nullptr); },
                    "Could not find required attribute (path).", 0);
}

namespace
{
/// A display that records what the installation shows.
class RecordingDisplay : public ZeInstallDisplay
{
public:
    std::vector<std::string> m_texts;
    int32_t m_forced = 0;
    // Starts at -1, which none of the tests expect as a range, so a range that was never set
    // cannot pass for a real one.
    int64_t m_range = -1;
    int64_t m_advanced = 0;
    int32_t m_advances = 0;

    void SetText(const ZeString& text, bool force) override
    {
        m_texts.push_back(text.ToUTF8());
        m_forced += force ? 1 : 0;
    }
    void SetProgressRange(int64_t range) override { m_range = range; }
    // Keeps the sum and the number of calls apart, so a test can check the bytes reported as well
    // as how many pieces they came in.
    void AdvanceProgress(int64_t amount) override
    {
        m_advanced += amount;
        ++m_advances;
    }
};

/// A package with a folder, a nested file, a preset file and a file of exactly one copy piece.
std::string Package(const std::string& big)
{
    ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
    PackageExtractItem(writer.Index(), "dir", "docs");
    writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "a.txt"), "alpha");
    // The package has no "dir" item for "sub"; installing this file has to create the folder and
    // log it.
    writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "sub/b.txt"), "beta");
    // Its 11 bytes are the only content that depends on the merge flag; the other files are simply
    // overwritten.
    writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "my.presets"), "new presets");
    writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "big.bin"), big);
    // Installation takes the direct items only.
    writer.AddEntry(*PackageExtractItem(*PackageExtractItem(writer.Index(), "dir", "skip"), "file", "skip/c.txt"),
                    "gamma");
    return writer.Finish();
}

// A missing attribute reads as an empty string, so comparing it with an expected number fails
// instead of throwing.
std::string Attribute(ZeXMLElement& e, const char* name)
{
    return e.GetAttributeString(ZeHashedString(ZeString::FromUTF8(name)), ZeString()).ToUTF8();
}

// Holds what the last merge call received, plus a count of the calls.
struct MergeCall
{
    std::string path, content;
    ZeInstallDisplay* owner = nullptr;
    int32_t calls = 0;
};
// Global because the hook is a plain function pointer and cannot carry state of its own. A test
// has to reset it before installing, or calls from earlier runs are counted too.
MergeCall g_merge;

// Stands in for a preset manager: it notes its arguments and writes nothing, so whatever is in the
// target file afterwards is the installation's doing.
void RecordMerge(ZeInstallDisplay* owner, const ZeString& path, ZeStream& incoming, const ZeDateTime&)
{
    ++g_merge.calls;
    g_merge.owner = owner;
    g_merge.path = path.ToUTF8();
    char bytes[64] = {};
    // Read runs while the arguments are evaluated, so the buffer is filled before assign copies
    // from it. Only the first 64 bytes are kept, enough for the 11 of "new presets".
    g_merge.content.assign(bytes, static_cast<size_t>(incoming.Read(bytes, sizeof(bytes))));
}
} // namespace

TEST(ZePackageInstall, InstallsDirectItemsLogsThemAndAddsTotalsUpTheLog)
{
    ZeTestFolder folder;
    const std::string big(1048576, 'x');
    ZeWriteTestFile(folder.Path("lib.zefs"), Package(big));
    ZeLargeResourceLibrary library;
    library.OpenFile(folder.ZePath("lib.zefs"));

    // A log three levels deep: items are logged in the innermost element, while the totals must
    // also reach both elements above it.
    ZeXMLElement logRoot;
    ZeXMLElement* middle = logRoot.AddSubItem("product");
    ZeXMLElement* log = middle->AddSubItem("install");
    library.Install(folder.ZePath("out"), nullptr, nullptr, log, false);

    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("out/docs")));
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/a.txt")), "alpha");
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/sub/b.txt")), "beta");
    EXPECT_TRUE(ZeReadTestFile(folder.Path("out/big.bin")) == big);
    // The "skip" folder is a direct item and is made; the file nested in it is not installed.
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("out/skip")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out/skip/c.txt")));

    std::vector<std::string> logged;
    for (ZeXMLElement* e = log->GetFirstSubItem(); e; e = e->GetNext())
        logged.push_back(PackageExtractU(e->GetName()) + ":" + PackageExtractU(e->GetValue().ToString()));
    // Folder items come first, even "skip", which is last in the package. The files follow in
    // package order, and a folder made for a file is logged right after that file, as "dir:sub"
    // is.
    EXPECT_EQ(logged, (std::vector<std::string>{"dir:docs", "dir:skip", "file:a.txt", "file:sub/b.txt", "dir:sub",
                                                "file:my.presets", "file:big.bin"}));
    // The sum is 1048596 bytes for four files. Folders add nothing to the size or the count, and
    // the nested "gamma" is left out.
    const std::string size = std::to_string(5 + 4 + 11 + 1048576);
    for (ZeXMLElement* e : {log, middle, &logRoot})
    {
        EXPECT_EQ(Attribute(*e, "size"), size);
        EXPECT_EQ(Attribute(*e, "count"), "4");
    }

    // A second installation overwrites the files and doubles the totals.
    ZeWriteTestFile(folder.Path("out/a.txt"), "changed");
    // Using the same log again adds to the totals already there: 2 * 1048596 = 2097192 bytes and 8
    // files.
    library.Install(folder.ZePath("out"), nullptr, nullptr, log, false);
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/a.txt")), "alpha");
    EXPECT_EQ(Attribute(logRoot, "size"), std::to_string(2 * (5 + 4 + 11 + 1048576)));
    EXPECT_EQ(Attribute(logRoot, "count"), "8");
}

TEST(ZePackageInstall, ReportsProgressInBytes)
{
    ZeTestFolder folder;
    const std::string big(1048576, 'x');
    ZeWriteTestFile(folder.Path("lib.zefs"), Package(big));
    ZeLargeResourceLibrary library;
    library.OpenFile(folder.ZePath("lib.zefs"));

    // One recorder for each role, so the test can tell which display gets the range, the advances
    // and the texts. Progress keeps only their addresses, so they have to outlive the
    // installation.
    RecordingDisplay dialog, status, bar;
    ZeInstallProgress progress;
    progress.m_dialog = &dialog;
    progress.m_status = &status;
    progress.m_progress = &bar;
    library.Install(folder.ZePath("out"), &progress, nullptr, nullptr, false);

    const int64_t total = 5 + 4 + 11 + 1048576;
    EXPECT_EQ(dialog.m_range, total);
    EXPECT_EQ(bar.m_range, total);
    EXPECT_EQ(dialog.m_advanced, total);
    EXPECT_EQ(bar.m_advanced, total);
    // One read per small file, two for the file of exactly one piece (the last returns 0 bytes).
    EXPECT_EQ(bar.m_advances, 5);
    // One empty text at the start, then one for each of the four files. ASSERT protects the
    // indexing below.
    ASSERT_EQ(status.m_texts.size(), 5u);
    EXPECT_EQ(status.m_texts[0], "");
    EXPECT_GE(status.m_forced, 1);
    EXPECT_EQ(status.m_texts[1], "Extracting a.txt");
    EXPECT_EQ(dialog.m_texts.back(), "Extracting big.bin");

    // Nothing to show: no total is computed and the installation still runs.
    ZeInstallProgress empty;
    // A fresh target folder, so a.txt cannot be left over from the installation above.
    library.Install(folder.ZePath("out2"), &empty, nullptr, nullptr, false);
    EXPECT_EQ(ZeReadTestFile(folder.Path("out2/a.txt")), "alpha");
}

TEST(ZePackageInstall, DeclaredSizesThatOverflowSaturateTheProgressRange)
{
    // The sizes are the package's word: their sum must not wrap around (undefined behaviour, and
    // a range of 1 for a package that claims exabytes).
    const struct
    {
        const char* name;
        std::vector<std::string> sizes;
        // The expected range. 5 + 9223372036854775806 is 4 more than int64_t can hold, so the
        // range stops at the maximum; a negative size gives 1.
        int64_t range;
    } cases[] = {
        {"two huge files", {"9223372036854775807", "9223372036854775807"}, std::numeric_limits<int64_t>::max()},
        {"huge after small", {"5", "9223372036854775806"}, std::numeric_limits<int64_t>::max()},
        {"the smallest number", {"-9223372036854775808"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestFolder folder;
        ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            ZeXMLElement* item = PackageExtractItem(writer.Index(), "file", ("f" + std::to_string(i)).c_str());
            writer.AddEntry(*item, "data");
            // Set after AddEntry, so this number is the one that stands, and before Finish, which
            // turns the index into the package's bytes.
            item->SetAttribute("filesize", ZeVariant(ZeString::FromUTF8(c.sizes[i])));
        }
        ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        RecordingDisplay bar;
        ZeInstallProgress progress;
        progress.m_progress = &bar;
        // The range has to be announced before any entry is read: Install may throw on these
        // sizes, and m_range is checked either way.
        try
        {
            library.Install(folder.ZePath("out"), &progress, nullptr, nullptr, false);
        }
        catch (const ZeException&)
        {
            // Entries whose declared sizes lie may not be readable; only the range matters here.
        }
        EXPECT_EQ(bar.m_range, c.range);
    }
}

TEST(ZePackageInstall, ExistingPresetFilesAreMergedNotOverwritten)
{
    ZeTestFolder folder;
    ZeWriteTestFile(folder.Path("lib.zefs"), Package("x"));
    ZeLargeResourceLibrary library;
    library.OpenFile(folder.ZePath("lib.zefs"));
    std::filesystem::create_directories(folder.Path("out"));
    ZeWriteTestFile(folder.Path("out/my.presets"), "user presets");
    ZeWriteTestFile(folder.Path("out/a.txt"), "old");

    RecordingDisplay bar;
    ZeInstallProgress progress;
    progress.m_progress = &bar;
    // Clears what an earlier test may have recorded, so the count of calls below starts at 0.
    g_merge = MergeCall();
    // The hook is static and stays set for later installations in this process until it is
    // replaced; this test sets it back to null further down.
    ZeLargeResourceLibrary::SetPresetMergeHook(&RecordMerge);
    library.Install(folder.ZePath("out"), &progress, nullptr, nullptr, true);
    EXPECT_EQ(g_merge.calls, 1);
    // No dialog is set here, so the progress bar becomes the owner of the merge.
    EXPECT_EQ(g_merge.owner, &bar);
    EXPECT_EQ(g_merge.path, folder.Path("out/my.presets"));
    EXPECT_EQ(g_merge.content, "new presets");
    // RecordMerge does not touch the file, so the old text shows that the installation leaves an
    // existing preset file entirely to the hook.
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/my.presets")), "user presets");
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/a.txt")), "alpha"); // other files are overwritten
    EXPECT_EQ(bar.m_advanced, 5 + 4 + 1);                         // the merged bytes are not counted

    // Neither a dialog nor a progress bar to own the merge's questions.
    ZeExpectFailure([&] { library.Install(folder.ZePath("out"), nullptr, nullptr, nullptr, true); },
                    "Error retrieving progress control.", 0);
    // Without a preset manager the user's file stays; without the merge flag it is overwritten.
    ZeLargeResourceLibrary::SetPresetMergeHook(nullptr);
    library.Install(folder.ZePath("out"), &progress, nullptr, nullptr, true);
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/my.presets")), "user presets");
    library.Install(folder.ZePath("out"), &progress, nullptr, nullptr, false);
    EXPECT_EQ(ZeReadTestFile(folder.Path("out/my.presets")), "new presets");
    // Still 1: the installation without an owner failed before reaching the hook, and the later
    // two ran without one.
    EXPECT_EQ(g_merge.calls, 1);
}

// A link inside the target must not carry a package item out of it, neither through a folder link
// nor through a link in place of a file.
TEST(ZePackageInstall, LinksInsideTheTargetCannotLeadOut)
{
    // The three ways out: a file behind a folder link, a link in place of the file itself, and a
    // folder that would have to be created behind a link.
    for (const char* path : {"link/evil.txt", "filelink.txt", "link/new/deeper.txt"})
        for (bool install : {false, true})
        {
            SCOPED_TRACE(std::string(path) + (install ? " install" : " extract"));
            ZeTestFolder folder;
            std::filesystem::create_directories(folder.Path("outside"));
            ZeWriteTestFile(folder.Path("outside/victim.txt"), "keep");
            std::filesystem::create_directories(folder.Path("out"));
            // As text, "link/evil.txt" stays below "out"; only resolving this link shows that it
            // ends in "outside".
            std::filesystem::create_directory_symlink(folder.Path("outside"), folder.Path("out/link"));
            std::filesystem::create_symlink(folder.Path("outside/victim.txt"), folder.Path("out/filelink.txt"));

            ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
            // A harmless item first: the whole package is checked, links resolved, before it is written.
            writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "first.txt"), "first");
            writer.AddEntry(*PackageExtractItem(writer.Index(), "file", path), "evil");
            ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
            ZeLargeResourceLibrary library;
            library.OpenFile(folder.ZePath("lib.zefs"));
            const std::string message =
                std::string("Invalid file contents. The package path \"") + path + "\" leaves its folder.";
            if (install)
                ZeExpectFailure([&] { library.Install(folder.ZePath("out"), nullptr, nullptr, nullptr, false); },
                                message, 256);
            else
                ZeExpectFailure([&] { library.ExtractAll(folder.ZePath("out"), nullptr); }, message, 256);
            // Writing to filelink.txt would follow the link and replace this content.
            EXPECT_EQ(ZeReadTestFile(folder.Path("outside/victim.txt")), "keep");
            EXPECT_FALSE(std::filesystem::exists(folder.Path("outside/evil.txt")));
            // Creating the parent folders for "link/new/deeper.txt" would already change the
            // outside folder, even if the file itself were refused later.
            EXPECT_FALSE(std::filesystem::exists(folder.Path("outside/new")));
            EXPECT_FALSE(std::filesystem::exists(folder.Path("out/first.txt")));
        }
}

TEST(ZePackageInstall, InstalledProductsFolderIsMadeInTheUserDataFolder)
{
    ZeTestFolder folder;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
    const std::string path = GetInstalledProductsPath().ToUTF8();
    // A variable that was not set before is removed again rather than set to an empty string, so
    // other tests find the environment as it was.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(path, folder.Path("KorvantaProduction/InstalledProducts"));
    // Nothing in this test creates the folder, so asking for the path must have made it.
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(ZePackageInstall, BadItemsAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        const char* kind;
        const char* path; // null: no "path" attribute
        const char* message;
        int32_t code;
    };
    const Case cases[] = {
        {"parent", "file", "../escape.txt",
         "Invalid file contents. The package path \"../escape.txt\" leaves its folder.", 256},
        {"absolute folder", "dir", "/tmp/x", "Invalid file contents. The package path \"/tmp/x\" leaves its folder.",
         256},
        {"no path", "file", nullptr, "Could not find required attribute (path).", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZeTestFolder folder;
        ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
        writer.AddEntry(*PackageExtractItem(writer.Index(), "file", "good.txt"), "good");
        // A proper folder item also precedes the bad one, so neither files nor folders may be
        // created before the check has passed.
        PackageExtractItem(writer.Index(), "dir", "folder");
        // Built by hand because PackageExtractItem sets a "path" every time, and one case needs an
        // item without it.
        ZeXMLElement* bad = writer.Index().AddSubItem(ZeString::FromUTF8(c.kind));
        if (c.path)
            bad->SetAttribute(ZeHashedString("path"), ZeVariant(ZeString::FromUTF8(c.path)));
        // Only file items carry entry data. The kind is turned into a std::string because == on
        // two char pointers would compare addresses.
        if (std::string(c.kind) == "file")
            writer.AddEntry(*bad, "evil");
        ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
        // Made beforehand because is_empty throws for a folder that does not exist.
        std::filesystem::create_directories(folder.Path("out"));
        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        ZeXMLElement log;
        ZeExpectFailure([&] { library.Install(folder.ZePath("out"), nullptr, nullptr, &log, false); }, c.message,
                        c.code);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path("out")));
        // A refused package leaves the log untouched as well: no items, and no "size" total.
        EXPECT_EQ(log.GetFirstSubItem(), nullptr);
        EXPECT_EQ(log.FindAttribute(ZeHashedString(ZeString::FromUTF8("size"))), nullptr);
    }
}
