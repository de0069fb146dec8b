// Tests of package items and of extracting a large resource library into a folder.
#include "core/ZeArray.h"
#include "io/ZeLargeResourceLibrary.h"
#include "tests/io/ZeIoTestSupport.h"
#include "tests/io/ZeLargeLibraryTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
std::string U(const ZeString& s)
{
    return s.ToUTF8();
}

// Returns the new child, so a caller can nest further items below it or hand it to the writer as
// the index element of an entry.
ZeXMLElement* Item(ZeXMLElement& parent, const char* kind, const char* path)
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
    // The kind is found by looking on disk: "sub" was created as a directory and becomes a "dir"
    // item, while "a.txt" becomes a "file" item. Both must exist before this call.
    ZeLargeResourceLibrary::AddRelativePathItems(names, parent, folder.ZePath());
    ZeLargeResourceLibrary::AddPathItem(folder.ZePath("a.txt"), parent);
    ZeXMLElement* first = parent.GetFirstSubItem();
    EXPECT_EQ(U(first->GetName()), "dir");
    EXPECT_EQ(U(first->GetAttributeString(ZeHashedString("srcpath"), ZeString())), folder.Path("sub"));
    EXPECT_EQ(U(first->GetNext()->GetName()), "file");
    EXPECT_EQ(U(first->GetNext()->GetAttributeString(ZeHashedString("path"), ZeString())), "a.txt");
    // The third item came from AddPathItem, which records no separate source path; its "path"
    // attribute already holds the full path, as the last check below shows.
    EXPECT_EQ(first->GetNext()->GetNext()->FindAttribute(ZeHashedString("srcpath")), nullptr);

    ZeArray<ZeString> files;
    ZeLargeResourceLibrary::GetFilePaths(parent, files);
    ASSERT_EQ(files.Count(), 2);
    // The "dir" item adds no entry, so three items give two paths, in item order.
    EXPECT_EQ(U(files[0]), "a.txt");
    EXPECT_EQ(U(files[1]), folder.Path("a.txt"));
}

TEST(ZePackageExtract, ExtractsNestedItems)
{
    for (uint32_t flags : {ZeLargeResourceLibrary::kCompressedIndex,
                           ZeLargeResourceLibrary::kCompressedIndex | ZeLargeResourceLibrary::kCompressedEntries})
    {
        SCOPED_TRACE(flags);
        ZeTestFolder folder;
        ZeTestLargeLibraryWriter writer(flags, "Files");
        // Because the size divides evenly, the copy ends exactly on a piece boundary, where an end
        // test that relies on a short last piece would go wrong.
        const std::string big(1048576 * 2, 'b'); // a multiple of the copy piece
        writer.AddEntry(*Item(writer.Index(), "file", "top.txt"), "top");
        ZeXMLElement* dir = Item(writer.Index(), "dir", "d");
        // Item paths count from the root of the package even when nested, hence the repeated "d/".
        // No item declares "deeper", so extraction has to create that folder itself.
        writer.AddEntry(*Item(*dir, "file", "d/deeper/inner.bin"), big);
        // An entry without bytes must still produce a file, and its backslash must act as a folder
        // separator on every platform.
        writer.AddEntry(*Item(*dir, "file", "d\\win.txt"), "");
        Item(writer.Index(), "dir", "empty/folder");
        ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
        // The file already in the target must be replaced, not kept or appended to.
        ZeWriteTestFile(folder.Path("out/top.txt"), "old");

        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        library.ExtractAll(folder.ZePath("out"), nullptr);
        EXPECT_EQ(ZeReadTestFile(folder.Path("out/top.txt")), "top");
        EXPECT_TRUE(ZeReadTestFile(folder.Path("out/d/deeper/inner.bin")) == big);
        EXPECT_TRUE(std::filesystem::exists(folder.Path("out/d/win.txt")));
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path("out/empty/folder")));
    }
}

TEST(ZePackageExtract, PathsLeavingTheTargetAreRefusedBeforeWriting)
{
    // The second path goes down one level and up two, so it ends one level above the target. The
    // last one resolves to the target folder itself, which is refused as well.
    const char* paths[] = {"../escape.txt", "a/../../escape.txt", "/tmp/absolute.txt", "..\\escape.txt", "a/.."};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        ZeTestFolder folder;
        ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
        // The acceptable entry comes first on purpose: if paths were checked one by one during
        // writing, good.txt would already be in "out" when the second entry is refused.
        writer.AddEntry(*Item(writer.Index(), "file", "good.txt"), "good");
        writer.AddEntry(*Item(writer.Index(), "file", path), "evil");
        ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
        std::filesystem::create_directories(folder.Path("out"));

        ZeLargeResourceLibrary library;
        library.OpenFile(folder.ZePath("lib.zefs"));
        std::string shown = path;
        // The message shows the path with its separators turned into forward slashes, so
        // "..\\escape.txt" is reported as "../escape.txt".
        for (char& c : shown)
            c = c == '\\' ? '/' : c;
        ZeExpectFailure([&] { library.ExtractAll(folder.ZePath("out"), nullptr); },
                        "Invalid file contents. The package path \"" + shown + "\" leaves its folder.", 256);
        EXPECT_TRUE(folder.Entries() == (std::vector<std::string>{"lib.zefs", "out"}));
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path("out")));
    }

    ZeTestFolder folder;
    ZeTestLargeLibraryWriter writer(ZeLargeResourceLibrary::kCompressedIndex, "Files");
    // An item lacking the attribute altogether fails in the attribute lookup, with code 0 instead
    // of the 256 used for refused paths.
    writer.Index().AddSubItem("file");
    ZeWriteTestFile(folder.Path("lib.zefs"), writer.Finish());
    ZeLargeResourceLibrary library;
    library.OpenFile(folder.ZePath("lib.zefs"));
    ZeExpectFailure([&] { library.ExtractAll(folder.ZePath("out"), nullptr); },
                    "Could not find required attribute (path).", 0);
}
