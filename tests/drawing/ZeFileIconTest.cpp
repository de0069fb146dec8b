// Tests of ZeFileIcons::GetFileIcon and the built-in file and folder pictures.
#include "core/ZeException.h"
#include "core/files/ZeFile_Internal.h"
#include "drawing/ZeFileIcons.h"
#include "graphics/ZeBitmap.h"
#include "tests/support/ZeTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// Checks which picture a path is given by comparing the pointer from GetFileIcon with the built-in
// one from Get, or with a picture decoded from a folder's .directoryicon file. The fixture points
// HOME into a temporary folder before it drops the remembered special paths, so lookups find the
// test's own documents, downloads and desktop folders. Each fixture test then lays out files and
// folders below that root with Write, WritePicture or MakeFolder and asks for icons by absolute
// path. The built-in pictures are tested without the fixture, as they need no files.
ZeString Z(const std::string& utf8)
{
    return ZeString::FromUTF8(utf8);
}

ZeBitmap* Builtin(ZeFileIconKind kind)
{
    return ZeFileIcons::Get(kind);
}

// A home folder of the test's own with its documents, downloads and desktop folders; the special
// folders are asked again on entry and on exit.
class ZeFileIconTest : public ::testing::Test
{
protected:
    // m_home takes its value from m_temp.Path(), so m_temp has to stay declared before it: members
    // are built in the order of their declaration, whatever the order of this list.
    ZeFileIconTest()
        : m_home("HOME", (m_temp.Path() + "/home").c_str())
        , m_config("XDG_CONFIG_HOME", nullptr)
        , m_data("XDG_DATA_HOME", nullptr)
    {
        for (const char* folder : {"home/Documents", "home/Downloads", "home/Desktop", "home/Music"})
            std::filesystem::create_directories(P(folder));
        // Comes after the environment is set and the folders exist, so that the next lookup sees
        // this home and not one remembered from an earlier test.
        ze::detail::ResetSpecialPathCache();
    }
    // The body runs before the members are destroyed: the cache is dropped first, then the
    // environment objects go, and the temporary folder goes last.
    ~ZeFileIconTest() override { ze::detail::ResetSpecialPathCache(); }

    std::string P(const std::string& relative) const { return m_temp.Path() + "/" + relative; }
    ZeString ZP(const std::string& relative) const { return Z(P(relative)); }

    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(P(relative)); }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        // An ofstream creates a file but no folders, so the parents are made first. This is also
        // how writing "folder.wav/inner.png" makes folder.wav a folder.
        std::filesystem::create_directories(std::filesystem::path(P(relative)).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a lookup right after it can read the whole content.
        std::ofstream(P(relative), std::ios::binary) << bytes;
    }
    // A PNG of one colour at relative.
    void WritePicture(const std::string& relative, int32_t width, uint32_t argb) const
    {
        std::filesystem::create_directories(std::filesystem::path(P(relative)).parent_path());
        ZeBitmap picture(width, width);
        picture.Fill(ZeColor::FromUInt32(argb));
        picture.SavePNGFile(ZP(relative));
    }

private:
    ZeTestTempFolder m_temp;
    ZeTestEnvironment m_home;
    ZeTestEnvironment m_config;
    ZeTestEnvironment m_data;
};

TEST(ZeFileIconsTest, BuiltinPicturesAreDistinctSharedAndHalfSize)
{
    std::set<std::vector<uint32_t>> seen;
    // The cast needs the kinds to be numbered from 0 to kKindCount - 1 without gaps.
    for (int32_t index = 0; index < ZeFileIcons::kKindCount; ++index)
    {
        SCOPED_TRACE(index);
        const ZeFileIconKind kind = static_cast<ZeFileIconKind>(index);
        ZeBitmap* picture = ZeFileIcons::Get(kind);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(ZeFileIcons::Get(kind), picture);
        // The size checks are ASSERTs because the pixel at (31, 31) and the copy of 32 * 32 = 1024
        // pixels below rely on this size.
        ASSERT_EQ(picture->GetWidth(), 32);
        ASSERT_EQ(picture->GetHeight(), 32);
        EXPECT_FALSE(picture->IsPaletteMode());
        EXPECT_EQ(picture->GetResolution(), 2);
        // Transparent around the shape, opaque inside it.
        EXPECT_EQ(picture->GetPixel(0, 0).ToUInt32() >> 24, 0u);
        EXPECT_EQ(picture->GetPixel(31, 31).ToUInt32() >> 24, 0u);
        EXPECT_EQ(picture->GetPixel(16, 26).ToUInt32() >> 24, 255u);
        const uint32_t* pixels = picture->GetPixels();
        // insert() gives false in second when an equal pixel vector is already in the set, so two
        // kinds with the same drawing fail at the later one.
        EXPECT_TRUE(seen.insert(std::vector<uint32_t>(pixels, pixels + 32 * 32)).second) << "same as another";

        // Painting again gives the same pixels: the pictures are fixed data, not state.
        ZeBitmap again;
        ZeFileIcons::Paint(kind, again);
        // std::equal takes its length from the first range, so Paint has to leave at least 1024
        // pixels in the empty bitmap it was given.
        EXPECT_TRUE(std::equal(pixels, pixels + 32 * 32, again.GetPixels()));
    }
}

TEST_F(ZeFileIconTest, DirectoryIconServesItsFolderAndEveryFolderBelow)
{
    // The two widths lie on either side of the limit of 20. The second colour has alpha 0x80, so
    // its exact comparison below also shows that half-transparent pixels survive saving and
    // decoding.
    WritePicture("pics/.directoryicon", 24, 0xFF112233);
    WritePicture("pics/own/.directoryicon", 16, 0x80445566);
    MakeFolder("pics/a/b/c");
    Write("pics/a/song.wav", "RIFF");

    ZeBitmap* picture = ZeFileIcons::GetFileIcon(ZP("pics"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 24);
    EXPECT_EQ(picture->GetPixel(5, 5).ToUInt32(), 0xFF112233u);
    EXPECT_EQ(picture->GetResolution(), 2) << "at least 20 pixels wide: shown at half size";
    EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP("pics")), picture) << "decoded once";
    EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP("pics/a")), picture);
    EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP("pics/a/b/c")), picture);
    // Another spelling of a folder below finds the same file.
    EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP("pics/a/b/c/")), picture);

    // pics/own lies below pics but has an icon file itself, and the nearest one wins.
    ZeBitmap* own = ZeFileIcons::GetFileIcon(ZP("pics/own"));
    ASSERT_NE(own, picture);
    EXPECT_EQ(own->GetWidth(), 16);
    EXPECT_EQ(own->GetPixel(0, 0).ToUInt32(), 0x80445566u);
    EXPECT_EQ(own->GetResolution(), 1) << "narrower than 20 pixels: shown at its size";

    // Files never take a folder's picture.
    EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP("pics/a/song.wav")), Builtin(ZeFileIconKind::AudioFile));
    EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP("pics/missing")), Builtin(ZeFileIconKind::File));
}

TEST_F(ZeFileIconTest, UnreadableDirectoryIconThrowsAndIsTriedAgain)
{
    Write("bad/.directoryicon", "not a picture");
    MakeFolder("bad/below");
    // The folder below has no icon file, so the search goes up, meets the broken one and throws
    // instead of falling back to the shared folder picture.
    EXPECT_THROW(ZeFileIcons::GetFileIcon(ZP("bad/below")), ZeException);
    EXPECT_THROW(ZeFileIcons::GetFileIcon(ZP("bad")), ZeException);

    // The same path now holds a real PNG. Getting its colour shows that the failed attempts above
    // left no remembered result for this file.
    WritePicture("bad/.directoryicon", 8, 0xFF00FF00);
    ZeBitmap* picture = ZeFileIcons::GetFileIcon(ZP("bad/below"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPixel(0, 0).ToUInt32(), 0xFF00FF00u);
}

TEST_F(ZeFileIconTest, FoldersGetTheirSpecialOrTheSharedPicture)
{
    MakeFolder("home/Documents/letters");
    MakeFolder("elsewhere");
    std::string backslashed = P("home/Documents");
    // The replacement covers the whole absolute path, the temporary folder's part included, so no
    // '/' is left.
    for (char& c : backslashed)
        c = c == '/' ? '\\' : c;
    struct Case
    {
        const char* name;
        ZeString path;
        ZeFileIconKind expected;
    };
    const Case cases[] = {
        {"profile", ZP("home"), ZeFileIconKind::ProfileFolder},
        {"documents", ZP("home/Documents"), ZeFileIconKind::DocumentsFolder},
        {"downloads", ZP("home/Downloads"), ZeFileIconKind::DownloadsFolder},
        {"desktop", ZP("home/Desktop"), ZeFileIconKind::DesktopFolder},
        // Only the four folders have pictures of their own; the music folder is a plain one.
        {"music", ZP("home/Music"), ZeFileIconKind::Folder},
        {"inside documents", ZP("home/Documents/letters"), ZeFileIconKind::Folder},
        {"other folder", ZP("elsewhere"), ZeFileIconKind::Folder},
        {"root", Z("/"), ZeFileIconKind::Folder},
        // Paths are compared as written: another spelling of the documents folder is not it. With a
        // trailing separator it is still a folder; with '\' separators it names no folder here.
        {"trailing separator", ZP("home/Documents/"), ZeFileIconKind::Folder},
        {"backslashes", Z(backslashed), ZeFileIconKind::File},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeFileIcons::GetFileIcon(c.path), Builtin(c.expected));
    }
}

TEST_F(ZeFileIconTest, FilesGetThePictureOfTheirExtensionsGroup)
{
    // All names get the same content, which is no real sound or picture, so the expected kinds can
    // come from the names alone.
    for (const char* name : {"song.wav", "SONG.WAV", "loop.Flac", "photo.JPG", "pic.zimg", "notes.txt", "book.pdf",
                             "archive.zip", "README", "folder.wav/inner.png"})
        Write(name, "x");
    struct Case
    {
        const char* name;
        ZeFileIconKind expected;
    };
    // The extension is taken from the last part of the path: inner.png is an image although its
    // folder's name ends in .wav.
    const Case cases[] = {
        {"song.wav", ZeFileIconKind::AudioFile},
        {"SONG.WAV", ZeFileIconKind::AudioFile},
        {"loop.Flac", ZeFileIconKind::AudioFile},
        {"photo.JPG", ZeFileIconKind::ImageFile},
        {"pic.zimg", ZeFileIconKind::ImageFile},
        {"notes.txt", ZeFileIconKind::TextFile},
        {"book.pdf", ZeFileIconKind::TextFile},
        {"archive.zip", ZeFileIconKind::File},
        {"README", ZeFileIconKind::File},
        // A folder named like a file is a folder.
        {"folder.wav", ZeFileIconKind::Folder},
        {"folder.wav/inner.png", ZeFileIconKind::ImageFile},
        // Paths that do not exist are judged by their extension alone.
        {"missing.aiff", ZeFileIconKind::AudioFile},
        {"missing.rtf", ZeFileIconKind::TextFile},
        {"missing", ZeFileIconKind::File},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZeFileIcons::GetFileIcon(ZP(c.name)), Builtin(c.expected));
    }
}
} // namespace
