// Tests of image files by extension: the loading chain and its fallbacks, saving, loading by base name.
#include "graphics/ZeBitmap.h"
#include "tests/graphics/ZeGraphicsTestSupport.h"
#include "tests/graphics/codecs/ZeCodecTestSupport.h"
#include "tests/support/ZeTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace ze::test;

namespace
{

class ZeImageFilesTest : public ::testing::Test
{
protected:
    std::string File(const std::string& name) const { return m_folder.Path() + "/" + name; }
    ZeString Path(const std::string& name) const { return ZeString::FromUTF8(File(name)); }
    size_t FileCount() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_folder.Path()), {}));
    }

    ZeTestTempFolder m_folder;
};

std::vector<uint8_t> PNGBytes(ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    bitmap.SavePNG(stream);
    return BytesOf(stream);
}

std::vector<uint8_t> TGABytes(ZeBitmap& bitmap)
{
    ZeMemoryStream stream;
    bitmap.SaveTGA(stream);
    return BytesOf(stream);
}

} // namespace

TEST_F(ZeImageFilesTest, SaveAndLoadByExtensionIgnoringCase)
{
    ZeBitmap pattern = MakePattern(6, 5, false);
    for (const char* name : {"a.png", "IMAGE.PNG", "b.tga", "c.Tga", "small.zimg"})
    {
        SCOPED_TRACE(name);
        pattern.Save(Path(name));
        ZeBitmap loaded;
        loaded.Load(Path(name));
        EXPECT_EQ(Words(loaded), Words(pattern));
    }
    // The PNG file really is PNG.
    EXPECT_EQ(ReadFileBytes(File("IMAGE.PNG"))[1], 'P');

    ZeBitmap opaque = MakePattern(16, 16, true);
    opaque.Save(Path("d.jpg"));
    EXPECT_EQ(ReadFileBytes(File("d.jpg"))[0], 0xFF);
    std::filesystem::copy_file(File("d.jpg"), File("e.JPEG"));
    for (const char* name : {"d.jpg", "e.JPEG"})
    {
        ZeBitmap loaded;
        loaded.Load(Path(name));
        EXPECT_EQ(loaded.GetWidth(), 16);
    }
    // A colour-mapped TGA under an unknown extension stays in palette mode.
    ZeBitmap palette = MakePaletteBitmap(4, 4, 255);
    palette.Save(Path("f.tga"));
    std::filesystem::rename(File("f.tga"), File("f.whatever"));
    ZeBitmap loaded;
    loaded.Load(Path("f.whatever"));
    EXPECT_TRUE(loaded.IsPaletteMode());
}

TEST_F(ZeImageFilesTest, LoadingFallsBackToTheTGADecoder)
{
    ZeBitmap pattern = MakePattern(3, 3, false);
    // TGA bytes under a png name: the PNG decoder refuses, the TGA decoder takes them.
    WriteFileBytes(File("tga.png"), TGABytes(pattern));
    ZeBitmap loaded;
    loaded.Load(Path("tga.png"));
    EXPECT_EQ(Words(loaded), Words(pattern));

    // PNG bytes under a bmp name reach only the TGA decoder, which refuses them.
    WriteFileBytes(File("png.bmp"), PNGBytes(pattern));
    ExpectZeFailure([&] { loaded.Load(Path("png.bmp")); }, "Could not load image \"" + File("png.bmp") + "\".", 0);
    // A missing file is one more failed step.
    ExpectZeFailure([&] { loaded.Load(Path("none.png")); }, "Could not load image \"" + File("none.png") + "\".", 0);
    // A file that its own decoder refuses falls through to the TGA decoder as well.
    for (const char* name : {"x.zimg", "x.gif", "x.tif", "x.tiff"})
    {
        SCOPED_TRACE(name);
        WriteFileBytes(File(name), TGABytes(pattern));
        ZeBitmap other;
        other.Load(Path(name));
        EXPECT_EQ(Words(other), Words(pattern));
    }
}

TEST_F(ZeImageFilesTest, SavingRefusesUnknownFormatsBeforeTouchingAFile)
{
    ZeBitmap pattern = MakePattern(3, 3, false);
    for (const char* name : {"a.jpeg", "a.bmp", "a.tif", "noextension"})
    {
        SCOPED_TRACE(name);
        ExpectZeFailure([&] { pattern.Save(Path(name)); }, "Unknown format to save image \"" + File(name) + "\".", 0);
    }
    ExpectZeFailure([&] { pattern.Save(Path("a.gif")); },
                    "Image must be palletized in order to convert it to a GIF file.", 0);
    EXPECT_EQ(FileCount(), 0u);
    // A palette-mode bitmap is saved as GIF and loaded back by the chain.
    ZeBitmap palette = MakePaletteBitmap(2, 2, 255);
    palette.Save(Path("a.gif"));
    ZeBitmap loaded;
    loaded.Load(Path("a.gif"));
    EXPECT_EQ(IndexesOf(loaded), IndexesOf(palette));
}

TEST_F(ZeImageFilesTest, AFailedSaveLeavesTheOldFileAndNothingElse)
{
    for (const char* name : {"old.png", "old.tga", "old.jpg"})
    {
        SCOPED_TRACE(name);
        WriteFileBytes(File(name), {9, 8, 7});
        ZeBitmap empty;
        EXPECT_THROW(empty.Save(Path(name)), ZeException);
        EXPECT_EQ(ReadFileBytes(File(name)), (std::vector<uint8_t>{9, 8, 7}));
    }
    EXPECT_EQ(FileCount(), 3u);
    // Nor does a failed save create a file that was not there.
    ZeBitmap empty;
    EXPECT_THROW(empty.Save(Path("new.png")), ZeException);
    EXPECT_FALSE(std::filesystem::exists(File("new.png")));
}

TEST_F(ZeImageFilesTest, LoadByBaseNameTakesTheFirstExistingCandidate)
{
    ZeBitmap bitmap = MakePattern(2, 2, false);
    const ZeBitmap before = bitmap;
    EXPECT_FALSE(bitmap.LoadByBaseName(Path("pic")));
    EXPECT_EQ(Words(bitmap), Words(before));

    ZeBitmap opaque = MakePattern(8, 8, true);
    opaque.Save(Path("pic.jpg"));
    ZeBitmap loaded;
    EXPECT_TRUE(loaded.LoadByBaseName(Path("pic")));
    EXPECT_EQ(loaded.GetWidth(), 8);

    ZeBitmap small = MakePattern(3, 1, false);
    small.Save(Path("pic.png"));
    EXPECT_TRUE(loaded.LoadByBaseName(Path("pic")));
    EXPECT_EQ(Words(loaded), Words(small));

    // A .zimg file comes first, and its decoding errors propagate.
    ZeBitmap other = MakePattern(5, 2, false);
    other.Save(Path("pic.zimg"));
    EXPECT_TRUE(loaded.LoadByBaseName(Path("pic")));
    EXPECT_EQ(Words(loaded), Words(other));
    WriteFileBytes(File("pic.zimg"), {1});
    EXPECT_THROW(loaded.LoadByBaseName(Path("pic")), ZeException);
}
