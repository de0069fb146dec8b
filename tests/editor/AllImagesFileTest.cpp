// Tests of the one-file export and import of an image set: the picture's layout, the cut back into
// images, and the two page actions with their file questions and failures.
#include "editor/AllImagesFile.h"

#include "controls/ZeStatic.h"
#include "dialogs/files/ZeFileSelectorWindow.h"
#include "dialogs/presets/ZePresetMenu.h"
#include "editor/StyleSections.h"
#include "graphics/ZeBitmap.h"
#include "presets/ZePresetManager.h"
#include "tests/editor/StyleEditorTestSupport.h"
#include "tests/io/ZeMemoryLimitSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace editortest;

constexpr uint32_t kRed = 0xFFFF0000u;

// A w x h image whose every pixel tells its position and the image's number; half transparent.
ZeBitmap Pattern(int32_t w, int32_t h, uint32_t number)
{
    ZeBitmap image(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            image.GetPixels()[y * w + x] =
                (uint32_t(0x40 + number * 0x30) << 24) | (number << 16) | (uint32_t(y) << 8) | uint32_t(x);
    return image;
}

uint32_t At(const ZeBitmap& bitmap, int32_t x, int32_t y)
{
    return bitmap.GetPixels()[y * bitmap.GetWidth() + x];
}

std::vector<const ZeBitmap*> Pointers(const std::vector<ZeBitmap>& images)
{
    std::vector<const ZeBitmap*> out;
    for (const ZeBitmap& image : images)
        out.push_back(&image);
    return out;
}

TEST(AllImagesFile, ThreeImagesOf20By20MakeA65By20PictureBetweenRedColumns)
{
    std::vector<ZeBitmap> images;
    for (uint32_t i = 0; i < 3; ++i)
        images.push_back(Pattern(20, 20, i + 1));
    ZeBitmap picture;
    ComposeAllImagesFile(Pointers(images), picture);
    std::filesystem::create_directories("test-output");
    picture.SavePNGFile(ZeString("test-output/all-images-65x20.png"));

    ASSERT_EQ(picture.GetWidth(), 65);
    ASSERT_EQ(picture.GetHeight(), 20);
    for (int32_t y = 0; y < 20; ++y)
    {
        for (int32_t x : {0, 21, 42, 64})
            ASSERT_EQ(At(picture, x, y), kRed) << x << "," << y;
        ASSERT_EQ(At(picture, 63, y), 0u) << y;
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(At(picture, i * 21 + 1 + x, y), At(images[i], x, y)) << i << ":" << x << "," << y;
    }
}

TEST(AllImagesFile, CellsFitCentreAndSkipEmptyImages)
{
    struct Case
    {
        const char* name;
        int32_t firstWidth; // 0: the first image is empty
        int32_t otherWidth; // the second image, square
        int32_t pictureWidth;
    };
    const Case cases[] = {
        {"a wider image is scaled down into its cell", 10, 30, 3 * 10 + 5},
        {"a narrower one is centred with transparent margins", 10, 4, 3 * 10 + 5},
        {"an empty first image: cells from the first with pixels", 0, 12, 3 * 12 + 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ZeBitmap> images;
        images.push_back(c.firstWidth ? Pattern(c.firstWidth, c.firstWidth, 1) : ZeBitmap());
        images.push_back(Pattern(c.otherWidth, c.otherWidth, 2));
        images.push_back(ZeBitmap());
        ZeBitmap picture;
        ComposeAllImagesFile(Pointers(images), picture);
        ASSERT_EQ(picture.GetWidth(), c.pictureWidth);
        const int32_t cell = picture.GetHeight();
        ASSERT_EQ(cell, c.firstWidth ? c.firstWidth : c.otherWidth);
        for (int32_t y = 0; y < cell; ++y)
        {
            for (int32_t i = 0; i < 3; ++i)
                ASSERT_EQ(At(picture, i * (cell + 1), y), kRed);
            ASSERT_EQ(At(picture, picture.GetWidth() - 1, y), kRed);
            ASSERT_EQ(At(picture, picture.GetWidth() - 2, y), 0u);
            // The empty third image leaves its cell transparent.
            for (int32_t x = 0; x < cell; ++x)
                ASSERT_EQ(At(picture, 2 * (cell + 1) + 1 + x, y), 0u);
        }
        // The second cell holds something of the second image, and nothing outside the image's
        // centred square when it is narrower.
        const int32_t left = cell + 2;
        if (c.otherWidth < cell)
        {
            const int32_t margin = (cell - c.otherWidth + 1) / 2;
            EXPECT_EQ(At(picture, left, 0), 0u);
            EXPECT_EQ(At(picture, left + margin, margin), At(images[1], 0, 0));
            EXPECT_EQ(At(picture, left + margin + c.otherWidth, margin), 0u);
        }
        else
            EXPECT_NE(At(picture, left + cell / 2, cell / 2) >> 24, 0u);
    }
}

TEST(AllImagesFile, AnAllEmptySetIsRefused)
{
    std::vector<ZeBitmap> images(3);
    ZeBitmap picture(2, 2);
    try
    {
        ComposeAllImagesFile(Pointers(images), picture);
        ADD_FAILURE() << "an empty set was composed";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(Utf8(failure.GetMessage()), "There is no image to export.");
    }
    EXPECT_EQ(picture.GetWidth(), 2);
}

TEST(AllImagesFile, ImportCutsSquaresOfThePicturesHeightAndCopiesTheirPixels)
{
    // A picture 16 high with room for two cells and 5 columns of the third: the rest stays transparent.
    ZeBitmap picture = Pattern(2 * 17 + 1 + 5, 16, 3);
    ZeBitmap a(4, 4), b, c(30, 2);
    SplitAllImagesFile(picture, {&a, &b, &c});
    for (ZeBitmap* image : {&a, &b, &c})
    {
        ASSERT_EQ(image->GetWidth(), 16);
        ASSERT_EQ(image->GetHeight(), 16);
    }
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            ASSERT_EQ(At(a, x, y), At(picture, 1 + x, y));
            ASSERT_EQ(At(b, x, y), At(picture, 18 + x, y));
            ASSERT_EQ(At(c, x, y), x < 5 ? At(picture, 35 + x, y) : 0u);
        }

    ZeBitmap empty;
    ZeBitmap kept(3, 3);
    EXPECT_THROW(SplitAllImagesFile(empty, {&kept}), ZeException);
    EXPECT_EQ(kept.GetWidth(), 3);
}

TEST(AllImagesFile, SquaresLargerThanASectionKeepsAreRefusedBeforeAnyImageChanges)
{
    // Three squares of 4097 fit the memory limit, but the image buttons would refuse each one when
    // the window's state is read back, and the images would be gone at the next start.
    ZeBitmap picture(8, 4097);
    ZeBitmap a(3, 3), b(3, 3), c(3, 3);
    try
    {
        SplitAllImagesFile(picture, {&a, &b, &c});
        ADD_FAILURE() << "the squares were cut";
    }
    catch (const ZeException& failure)
    {
        EXPECT_EQ(Utf8(failure.GetMessage()),
                  "The image is 4097 x 4097 pixels; a style image may have at most 4096 pixels on each side.");
    }
    for (ZeBitmap* image : {&a, &b, &c})
        EXPECT_EQ(image->GetWidth(), 3);
}

TEST(AllImagesFile, ATallNarrowPictureIsRefusedBeforeTheSquaresAreMade)
{
    // 10 x 20000 cut into 4 squares of 20000 x 20000 would take 6.4 GB; the limit leaves 64 MB.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto cut = []
    {
        const long long mapped = ze::test::MappedBytesNow();
        const rlimit limit = {rlim_t(mapped + (64LL << 20)), rlim_t(mapped + (64LL << 20))};
        if (mapped < 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        ZeBitmap picture(10, 20000);
        ZeBitmap a(3, 3), b(3, 3), c(3, 3), d(3, 3);
        try
        {
            SplitAllImagesFile(picture, {&a, &b, &c, &d});
        }
        catch (const ZeException& failure)
        {
            const bool kept = a.GetWidth() == 3 && d.GetHeight() == 3;
            _exit(kept && Utf8(failure.GetMessage()) == "The picture is too high to be cut into the images: they "
                                                        "would take more than 256 MB."
                      ? 0
                      : 2);
        }
        catch (const std::bad_alloc&)
        {
            _exit(1);
        }
        _exit(2);
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static_cast<void>(cut);
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space, so an address-space limit cannot be set";
#else
    EXPECT_EXIT(cut(), testing::ExitedWithCode(0), "");
#endif
    // The largest accepted: a square of 4096 x 4096 (64 MB), the largest side a section keeps; five
    // of them (320 MB) are more than the cut may take.
    ZeBitmap high(3, 4096);
    ZeBitmap one;
    SplitAllImagesFile(high, {&one});
    EXPECT_EQ(one.GetWidth(), 4096);
    ZeBitmap two, three, four, five;
    EXPECT_THROW(SplitAllImagesFile(high, {&one, &two, &three, &four, &five}), ZeException);
    EXPECT_EQ(two.GetWidth(), 0);
}

TEST(AllImagesFile, ThePageActionsWriteAndReadTheFileAndReportFailures)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* marks = dynamic_cast<CheckMarkImagesSection*>(editor.FindEntry("controlcheckbox"));
    ASSERT_NE(marks, nullptr);
    ASSERT_NE(marks->page->FindControl(ZeString("ExportImage")), nullptr);
    ASSERT_NE(marks->page->FindControl(ZeString("ImportImage")), nullptr);
    std::vector<ZeBitmap> originals;
    for (uint32_t i = 0; i < 3; ++i)
    {
        originals.push_back(Pattern(20, 20, i));
        marks->images[i]->CopyFrom(originals.back());
    }

    // Cancelled: nothing written, nothing said.
    ExportAllImages(*marks);
    EXPECT_TRUE(world.Boxes().empty());

    // Exported and imported back: the same images, semi-transparent pixels included.
    const std::string file = world.home.Path() + "/marks";
    EditorWorld::answer = file;
    ExportAllImages(*marks);
    EXPECT_TRUE(world.Boxes().empty());
    ASSERT_TRUE(std::filesystem::exists(file + ".png"));
    for (const auto& image : marks->images)
        image->Clear();
    EditorWorld::answer = file + ".png";
    ImportAllImages(*marks);
    EXPECT_TRUE(world.Boxes().empty());
    for (size_t i = 0; i < 3; ++i)
    {
        ASSERT_EQ(marks->images[i]->GetWidth(), 20);
        for (int32_t p = 0; p < 400; ++p)
            ASSERT_EQ(marks->images[i]->GetPixels()[p], originals[i].GetPixels()[p]) << i << ":" << p;
    }

    // A file that is no picture: reported, the images stay.
    const std::string junk = world.home.Path() + "/junk.png";
    std::ofstream(junk) << "not a picture";
    EditorWorld::answer = junk;
    ImportAllImages(*marks);
    EXPECT_EQ(world.Boxes().size(), 1u);
    EXPECT_EQ(marks->images[1]->GetPixels()[5], originals[1].GetPixels()[5]);

    // An all-empty set: the message, and no file.
    for (const auto& image : marks->images)
        image->Clear();
    EditorWorld::answer = world.home.Path() + "/none.png";
    ExportAllImages(*marks);
    const auto boxes = world.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("There is no image to export."), std::string::npos) << boxes[0];
    EXPECT_FALSE(std::filesystem::exists(world.home.Path() + "/none.png"));
}
} // namespace

namespace
{
// The page actions through the framework's file selection window, answered in the window.
TEST(AllImagesFile, ThePageActionsAskInTheFileSelectionWindow)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* marks = dynamic_cast<CheckMarkImagesSection*>(editor.FindEntry("controlcheckbox"));
    ASSERT_NE(marks, nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        marks->images[i]->CopyFrom(Pattern(12, 12, i));
    const ZeFileQuestion question = SetFileQuestion(nullptr);
    const std::string file = world.home.Path() + "/all.png";
    std::vector<std::string> windows;
    ZeGetFileSelectorWindowHooks().windowShown = [&](ZeFileSelectorWindow* window)
    {
        windows.push_back(Utf8(window->id) + " " + Utf8(window->GetCaption()));
        window->SetFullFilePath(ZeString::FromUTF8(file), false);
        window->ConfirmAndAccept(1);
    };
    ExportAllImages(*marks);
    for (const auto& image : marks->images)
        image->Clear();
    ImportAllImages(*marks);
    ZeGetFileSelectorWindowHooks().windowShown = nullptr;
    SetFileQuestion(question);
    EXPECT_TRUE(world.Boxes().empty());
    EXPECT_EQ(windows, (std::vector<std::string>{"File_ExportImageFile Export an image file with all images",
                                                 "File_ExportImageFile Import an image file with all images"}));
    ASSERT_EQ(marks->images[2]->GetWidth(), 12);
    EXPECT_EQ(marks->images[2]->GetPixels()[7], Pattern(12, 12, 2).GetPixels()[7]);

    // The page shows the imported images.
    editor.GetTree()->SelectNode(marks, false);
    editor.ShowSelectedPage();
    SavePicture(world, editor, "all-images-imported.png");
}
} // namespace

namespace
{
// A picture loaded through a cell's button on the shown "Bitmaps" page: the cell takes it and the
// page keeps its place (a layout request of the page alone emptied its size, and the page vanished).
// On a real display the cell's new size also refreshed the cells again without end; the editor's
// end-to-end tour loads a picture there.
TEST(AllImagesFile, APictureLoadedIntoACellOfTheShownPageShowsInIt)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    auto* bitmaps = dynamic_cast<MessageImagesSection*>(editor.FindEntry("bitmap"));
    ASSERT_NE(bitmaps, nullptr);
    editor.GetTree()->SelectNode(bitmaps, false);
    editor.ShowSelectedPage();
    SavePicture(world, editor, "bitmaps-before-load.png");
    const ZeSize pageSize = bitmaps->page->GetShownSize();
    const ZeSize windowSize = editor.GetShownSize();
    ASSERT_GT(pageSize.width, 0);
    SetImageFileLoader(
        [](ZeControl*, ZeBitmap& image)
        {
            image.CopyFrom(Pattern(24, 24, 3));
            return true;
        });
    bitmaps->LoadImageFromFile(0);
    SetImageFileLoader(nullptr);
    ASSERT_EQ(bitmaps->images[0]->GetWidth(), 24);
    // The page keeps its place in the window, which keeps its size.
    EXPECT_EQ(bitmaps->page->GetShownSize(), pageSize);
    EXPECT_EQ(editor.GetShownSize(), windowSize);
    ZeStatic* cell = bitmaps->previews[0];
    ASSERT_NE(cell, nullptr);
    EXPECT_GE(cell->minimalSize.width, 24);
    EXPECT_GE(cell->minimalSize.height, 24);
    SavePicture(world, editor, "bitmaps-loaded.png");
    EXPECT_TRUE(world.Boxes().empty());
}

// Selects "Bitmaps" and lays its page out; its section, or null.
MessageImagesSection* ShowBitmapsPage(StyleEditorWindow& editor)
{
    TreeItem* entry = editor.FindEntry("bitmap");
    editor.GetTree()->SelectNode(entry, false);
    editor.ShowSelectedPage();
    editor.LayoutWindow();
    return dynamic_cast<MessageImagesSection*>(entry);
}

// The two whole-set buttons stand in a row right under the cells, side by side, not at the foot of
// the page; on both image pages.
TEST(AllImagesFile, TheWholeSetButtonsStandRightUnderTheCells)
{
    for (const char* key : {"bitmap", "controlcheckbox"})
    {
        SCOPED_TRACE(key);
        EditorWorld world;
        StyleEditorWindow& editor = world.Open();
        auto* section = dynamic_cast<ImageSetSection*>(editor.FindEntry(key));
        ASSERT_NE(section, nullptr);
        editor.GetTree()->SelectNode(section, false);
        editor.ShowSelectedPage();
        SavePicture(world, editor, (std::string("images-page-") + key + ".png").c_str());
        ASSERT_TRUE(section->page && section->page->flags.visible);
        ZeControl* exportAll = section->page->FindControl(ZeString("ExportImage"));
        ZeControl* importAll = section->page->FindControl(ZeString("ImportImage"));
        ASSERT_TRUE(exportAll && importAll);
        int32_t cellsBottom = 0;
        const auto lower = [&cellsBottom](const ZeControl* cell)
        { cellsBottom = std::max(cellsBottom, cell->GetPositionInParent().y + cell->GetShownSize().height - 1); };
        for (const ZeStatic* cell : section->previews)
            lower(cell);
        for (const ImageItemButton* button : section->buttons)
            lower(button);
        const int32_t top = exportAll->GetPositionInParent().y;
        EXPECT_GT(top, cellsBottom);
        EXPECT_LT(top - cellsBottom, exportAll->GetShownSize().height);
        EXPECT_EQ(importAll->GetPositionInParent().y, top);
        EXPECT_GT(importAll->GetPositionInParent().x, exportAll->GetPositionInParent().x);
        EXPECT_TRUE(world.Boxes().empty());
    }
}

// A picture far larger than a cell is shown scaled to the cell's largest size: the page and the
// window keep their sizes, and the image itself stays whole for the export.
TEST(AllImagesFile, AHugePictureInACellShowsScaledAndKeepsTheWindowsSize)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    MessageImagesSection* bitmaps = ShowBitmapsPage(editor);
    ASSERT_TRUE(bitmaps && bitmaps->page && bitmaps->page->flags.visible);
    const ZeSize windowSize = editor.GetShownSize();
    SetImageFileLoader(
        [](ZeControl*, ZeBitmap& image)
        {
            image.CopyFrom(Pattern(2000, 1500, 5));
            return true;
        });
    bitmaps->LoadImageFromFile(1);
    SetImageFileLoader(nullptr);
    editor.LayoutWindow();
    ASSERT_EQ(bitmaps->images[1]->GetWidth(), 2000);
    EXPECT_EQ(editor.GetShownSize(), windowSize);
    ZeStatic* cell = bitmaps->previews[1];
    ASSERT_NE(cell, nullptr);
    EXPECT_LE(cell->minimalSize.width, 200);
    EXPECT_LE(cell->minimalSize.height, 200);
    SavePicture(world, editor, "bitmaps-huge-loaded.png");
    EXPECT_TRUE(world.Boxes().empty());
}

// An image larger than a style keeps (over 4096 pixels on a side) is refused with the system's
// error: the cell keeps the image it had, and neither memory nor the window's state carries it; a
// state that holds one (from an older editor) is reported and the cell starts empty.
TEST(AllImagesFile, AnImageLargerThanAStyleKeepsIsRefusedAndTheOneBeforeStays)
{
    EditorWorld world;
    StyleEditorWindow& editor = world.Open();
    MessageImagesSection* bitmaps = ShowBitmapsPage(editor);
    ASSERT_TRUE(bitmaps && bitmaps->page && bitmaps->page->flags.visible);
    static int32_t s_width = 0;
    SetImageFileLoader(
        [](ZeControl*, ZeBitmap& image)
        {
            image.CopyFrom(Pattern(s_width, 3, 7));
            return true;
        });
    s_width = 30;
    bitmaps->LoadImageFromFile(1);
    ASSERT_EQ(bitmaps->images[1]->GetWidth(), 30);
    s_width = 4097;
    bitmaps->LoadImageFromFile(1);
    SetImageFileLoader(nullptr);
    EXPECT_EQ(bitmaps->images[1]->GetWidth(), 30);
    EXPECT_EQ(world.Boxes(), (std::vector<std::string>{"The image is 4097 x 3 pixels; a style image may have at "
                                                       "most 4096 pixels on each side."}));

    // A stored image of that size is refused when the state is read back.
    ImageItemButton* button = bitmaps->buttons[1];
    ZeXMLElement state;
    bitmaps->images[1]->CopyFrom(Pattern(4097, 2, 3));
    button->SaveState(state);
    button->LoadState(state);
    EXPECT_EQ(bitmaps->images[1]->GetWidth(), 0);
    EXPECT_EQ(world.Boxes(), (std::vector<std::string>{"The image is 4097 x 2 pixels; a style image may have at "
                                                       "most 4096 pixels on each side."}));
}
} // namespace

namespace
{
// Where a cell of the shown "Bitmaps" page stands and how large it shows, with the page's and the
// window's measure.
struct CellPlace
{
    ZePoint position;
    ZeSize shown;
    ZeSize minimal;
    ZeSize pageMinimal;
    ZeSize pageShown;
    ZeSize windowMinimal;
};

CellPlace PlaceOf(MessageImagesSection& bitmaps, int32_t index)
{
    ZeStatic* cell = bitmaps.previews[static_cast<size_t>(index)];
    return CellPlace{cell->position,
                     cell->GetShownSize(),
                     cell->minimalSize,
                     bitmaps.page->minimalSize,
                     bitmaps.page->GetShownSize(),
                     bitmaps.page->window->minimalSize};
}

void ExpectSamePlace(const CellPlace& actual, const CellPlace& expected)
{
    EXPECT_EQ(actual.position, expected.position);
    EXPECT_EQ(actual.shown, expected.shown);
    EXPECT_EQ(actual.minimal, expected.minimal);
    EXPECT_EQ(actual.pageMinimal, expected.pageMinimal);
    EXPECT_EQ(actual.pageShown, expected.pageShown);
    EXPECT_EQ(actual.windowMinimal, expected.windowMinimal);
}

// An image of another size reloaded into one cell of the shown page, by each way a user has: the
// cell's button, the section's preset from its list, and the section's settings pasted from the
// clipboard (a preset file is applied as the paste is). Each way leaves the cell, the page and the
// window measured and placed as a layout of the window from scratch does, at the new size.
TEST(AllImagesFile, AnImageOfAnotherSizeReloadedIntoTheShownPageIsMeasuredAndPlaced)
{
    enum class Way
    {
        Button,
        PresetList,
        ClipboardPaste,
    };
    const struct
    {
        Way way;
        const char* name;
    } cases[] = {{Way::Button, "button"}, {Way::PresetList, "preset list"}, {Way::ClipboardPaste, "clipboard"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorWorld world;
        StyleEditorWindow& editor = world.Open();
        MessageImagesSection* bitmaps = ShowBitmapsPage(editor);
        ASSERT_TRUE(bitmaps && bitmaps->page && bitmaps->page->flags.visible);
        const ZeSize windowSize = editor.GetShownSize();
        const CellPlace before = PlaceOf(*bitmaps, 0);
        ASSERT_LT(before.shown.height, 36);
        if (c.way == Way::Button)
        {
            SetImageFileLoader(
                [](ZeControl*, ZeBitmap& image)
                {
                    image.CopyFrom(Pattern(40, 36, 3));
                    return true;
                });
            bitmaps->LoadImageFromFile(0);
            SetImageFileLoader(nullptr);
        }
        else
        {
            // The settings are taken with the larger image, then the cell is emptied again and
            // the window laid out so, before they come back.
            bitmaps->images[0]->CopyFrom(Pattern(40, 36, 3));
            ZeXMLElement preset;
            preset.SetName(ZeString("ZeVellumar_Images"));
            ASSERT_TRUE(bitmaps->SaveState(preset));
            if (c.way == Way::ClipboardPaste)
            {
                ASSERT_TRUE(ZePresetMenu::ClipboardCopy(*bitmaps->presets, &editor));
            }
            bitmaps->images[0]->Clear();
            bitmaps->buttons[0]->UpdatePreview();
            editor.flags.minimalSizeValid = false;
            editor.LayoutWindow();
            ExpectSamePlace(PlaceOf(*bitmaps, 0), before);
            if (c.way == Way::PresetList)
            {
                ASSERT_TRUE(bitmaps->presets->ApplyPreset(preset, &editor));
            }
            else
            {
                ASSERT_TRUE(ZePresetMenu::ClipboardPaste(*bitmaps->presets, &editor));
            }
        }
        ASSERT_EQ(bitmaps->images[0]->GetWidth(), 40);
        const CellPlace reloaded = PlaceOf(*bitmaps, 0);
        EXPECT_EQ(editor.GetShownSize(), windowSize);
        EXPECT_GE(reloaded.shown.width, 40);
        EXPECT_GE(reloaded.shown.height, 36);
        EXPECT_GT(reloaded.pageMinimal.height, before.pageMinimal.height);

        editor.flags.minimalSizeValid = false;
        editor.LayoutWindow();
        ExpectSamePlace(reloaded, PlaceOf(*bitmaps, 0));
        EXPECT_TRUE(world.Boxes().empty());
    }
}
} // namespace
